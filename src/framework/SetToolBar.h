#pragma once

#include <QString>

#include <functional>

class QAction;
class QWidget;

namespace rolvek {

// The 32-bit mask of toolbar and menu items a data window offers; bit &H8000, bit &H1 and the
// bits above &H8000 name no item.
using ToolbarItemMask = qint32;

namespace ToolbarItem {
constexpr ToolbarItemMask New = 0x2000;
constexpr ToolbarItemMask Open = 0x1000;
constexpr ToolbarItemMask Modify = 0x4000;
constexpr ToolbarItemMask Save = 0x800;
constexpr ToolbarItemMask Cancel = 0x400;
constexpr ToolbarItemMask Delete = 0x200;
constexpr ToolbarItemMask Edit = 0x100; // cut, copy, paste
constexpr ToolbarItemMask Print = 0x80;
constexpr ToolbarItemMask Preview = 0x40;
constexpr ToolbarItemMask Navigation = 0x20; // movefirst, moveprior, movenext, movelast
constexpr ToolbarItemMask Search = 0x10;     // search, findnext
constexpr ToolbarItemMask Return = 0x8;
constexpr ToolbarItemMask Exit = 0x4;
constexpr ToolbarItemMask Help = 0x2;
} // namespace ToolbarItem

// Builds the buttons of the target's Toolbar1 for the items of the mask, with the pictures of the
// icon source's imgPicture array, and shows the menu items that mirror them. A button and the
// window's menu item of the same command are one QAction, so they can never disagree. Call once
// per window, from its load, before it first applies a record mode.
void SetToolbars(QWidget* iconSource, QWidget* target, ToolbarItemMask mask, int imageSize);

// Records the window's unsaved-changes flag and switches its buttons and menu items for its
// TabMode(tab). The only writer of DataChanged. A tab outside 0..20 throws RtError 9 after the
// flag has been set.
void SetDataChanged(QWidget* window, bool changed, int tab);

// Applies the mode table for a record mode in a tab (called by SetDataChanged).
void SetToolbarMode(QWidget* window, int mode, int tab);

// Sets the items of the mask to the value their class gives for enabled in the tab.
void EnableDisableToolbars(QWidget* window, bool enabled, ToolbarItemMask mask, int tab);

// The action of the toolbar button with the key ("new", "movefirst", …); nullptr when the
// window's toolbar has none.
QAction* ToolbarButton(const QWidget* window, const QString& key);
// The key of a toolbar button's action; empty for any other action.
QString ToolbarKey(const QAction* action);

// Runs onButton with the key whenever a toolbar button, or the menu item that shares its action,
// is chosen: the window's Toolbar1_ButtonClick. A window connects its shared menu items this way
// only, never a second time on their own.
void ConnectToolbar(QWidget* window, std::function<void(const QString& key)> onButton);

} // namespace rolvek
