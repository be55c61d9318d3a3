#pragma once

namespace rolvek {

// The check mark of the main window's menu item of that name; false before the main window loads
// or where it has no such item.
bool mainFormItemChecked(const char* name);

} // namespace rolvek
