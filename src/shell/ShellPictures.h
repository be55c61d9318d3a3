#pragma once

namespace rolvek {

// Registers the pictures compiled into the shell library, which, being static, must do so itself.
void initShellPictures();

} // namespace rolvek
