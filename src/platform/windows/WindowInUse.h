#pragma once

#include "platform/windows/BoxTitleScope.h"

#include <QObject>
#include <QPointer>
#include <QString>

class QWidget;

#include <functional>

namespace rolvek {

// The window in use: the window a box shown without a title belongs to, and the window the main
// window names when the user comes back to it. A window takes part once it has a message title.

// The property a window keeps its message title in.
inline constexpr char MsgTitleProperty[] = "msgTitle";

// Gives the window its message title and makes it the window in use: from then on it is the window in
// use again whenever it is shown or activated, until it is hidden.
void setWindowMsgTitle(QWidget* window, const QString& title);
// The message title of the window, or of the nearest of its parents that has one; empty with none.
QString windowMsgTitle(const QWidget* window);

// As setWindowMsgTitle, for the window that stands for the start of the program: it is in use only
// until the main window is registered (setMainForm), whatever the window system activates later.
void setStartWindowMsgTitle(QWidget* window, const QString& title);

// The title of the boxes that no window is left to own (after every window has been unloaded).
void setProgramBoxTitle(const QString& title);

// Whom a box shown now without a title belongs to: its title and the window to centre it on (none:
// the active window).
struct BoxOwner
{
    QString title;
    QPointer<QWidget> window;
};

// The rule, first match:
// 1. the innermost scope alive (BoxTitleScope, BoxOwnerScope, WindowLoadScope) that names a title;
//    a window opened modally inside a window's scope owns its own boxes;
// 2. the active modal window;
// 3. the titled window most recently titled, shown or activated and not hidden since (the start
//    window only until the main window is registered);
// 4. the program's title (setProgramBoxTitle), else the application name.
BoxOwner boxOwner();
QString boxTitle();

// While it lives, boxes shown without a title belong to the window: a procedure of that window that
// lets events run (a wait) keeps its boxes when the user clicks another window meanwhile.
class BoxOwnerScope
{
public:
    explicit BoxOwnerScope(QWidget* window);
    ~BoxOwnerScope();
    BoxOwnerScope(const BoxOwnerScope&) = delete;
    BoxOwnerScope& operator=(const BoxOwnerScope&) = delete;
};

// A window loading: the first window given its title while the scope lives owns the boxes shown
// meanwhile, over the modal window it loads from and the window the user clicks during its load.
class WindowLoadScope
{
public:
    WindowLoadScope();
    ~WindowLoadScope();
    WindowLoadScope(const WindowLoadScope&) = delete;
    WindowLoadScope& operator=(const WindowLoadScope&) = delete;
};

// The title a window names as it comes into use again: that of the window in use before it (which
// may be gone by now); its own when it was given its title since (its load), or with none before.
QString titleComingFrom(const QWidget* window);

// A window comes into use as it is shown (first, or again after it was hidden) and each time the user
// comes back to it: a modal window it opened has closed (ShowModal tells it as it returns), or the
// user went to another window of the program (one with a message title, or one marked with
// setProgramWindow) and now activates this one. A box, a window of another program, or the toolkit's
// dialogs are no leaving it, and a hidden window is told nothing. Told once per coming back, from the
// event loop or from ShowModal's return, never from inside the toolkit's activation: the window's own
// activation may show boxes and wait.
class WindowUse final : public QObject
{
    Q_OBJECT
public:
    static WindowUse* instance();

Q_SIGNALS:
    void inUseAgain(QWidget* window);

private:
    using QObject::QObject;
};

// Runs `activate` each time the window comes into use (WindowUse::inUseAgain), for the window's life.
// A window connects its activation once, as it loads.
void onInUseAgain(QWidget* window, const std::function<void()>& activate);

// A window of the program that bears no message title (the About box, the search dialog): going to it
// and back is coming back to the window left. It owns no boxes and names no title.
void setProgramWindow(QWidget* window);

// A modal window's showing, as it begins: the window it is opened from (the one that came into use
// last), and how far the comings into use had got.
struct ModalOpening
{
    QPointer<QWidget> opener;
    quint64 uses = 0;
};
ModalOpening openingModalWindow(const QWidget* modal);
// As the modal showing ends: the window it was opened from, if still shown, is in use again, told at
// once; the window system's activation of it, before the showing ended or after, is no second one.
void backFromModalWindow(const ModalOpening& opening);

} // namespace rolvek
