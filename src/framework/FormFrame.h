#pragma once

#include <QSize>
#include <QString>

#include <optional>

class QLabel;
class QStatusBar;
class QWidget;

namespace rolvek {

// The styles of the status-bar panels.
namespace PanelStyle {
constexpr int Text = 0;
constexpr int CapsLock = 1;
constexpr int NumLock = 2;
constexpr int Time = 5;
constexpr int Date = 6;
} // namespace PanelStyle

// The size of a preset in twips: 1 is 9630 x 7260, 2 12030 x 9060, 3 15390 x 11580; 0 (the
// window's own size) and any other value give an invalid size.
QSize framePresetTwips(int preset);

// The standard frame of a window, from its load: the hourglass (left on for the caller to restore),
// the window's message title (MsgTitle), the preset's size, the caption "<ProgramTitle> - <MsgTitle>",
// centring, the five panels of StatusBar1, the help and web menu items, empty saved bookmarks and
// the log entry "Form Loaded: <window name>". A window that lacks a control does without its step.
void SetupFormFrame(QWidget* form, const QString& msgTitle, int preset);

// The title of the boxes a window shows (the title it was framed with, or its parent's): a box shown
// without a title while the window is in use bears it.
QString MsgTitle(const QWidget* window);
// Gives a window that takes no frame of its own its message title.
void setMsgTitle(QWidget* window, const QString& msgTitle);

// The panel's style (PanelStyle) and the text it shows now: the lock keys' "NUM"/"CAPS" while the
// platform tells their state (empty where it does not), today's date, the time of day.
void setPanelStyle(QLabel* panel, int style);
int panelStyle(const QLabel* panel);
void refreshStatusPanels(QStatusBar* bar);

// The lock keys' state where the platform reports it (X11 through XKB); nothing elsewhere.
std::optional<bool> capsLockOn();
std::optional<bool> numLockOn();

} // namespace rolvek
