#include "platform/windows/WindowInUse.h"

#include "platform/windows/MainForm.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <QWindow>

#include <optional>
#include <vector>

namespace rolvek {

namespace {

constexpr char StartWindowProperty[] = "startWindow";
constexpr char WatchedProperty[] = "inUseWatched";

// One turn of a titled window in use: the window (null once gone), its title then, and whether it came
// into use by being given its title (its load) rather than shown or activated.
struct TitledUse
{
    QPointer<QWidget> window;
    QString title;
    bool titled = false;
};

// A scope alive: a fixed title, or a window (for a load, the first window titled inside it).
struct Scope
{
    enum class Kind { Title, Owner, Load } kind;
    QString title;
    QPointer<QWidget> window;
    QPointer<QWidget> modalAtStart;
};

struct State
{
    std::vector<Scope> scopes;
    // The titled windows in use, the latest first.
    QList<QPointer<QWidget>> inUse;
    TitledUse current;
    TitledUse before;
    QString programTitle;
    // The window of the program that came into use last, and how many times one did.
    QPointer<QWidget> lastUsed;
    quint64 uses = 0;
    // The last coming into use told.
    quint64 told = 0;
};

State& state()
{
    static State s;
    return s;
}

// The start window gives way for good once the main window is there.
bool takesPart(const QWidget* window)
{
    return window && !(window->property(StartWindowProperty).toBool() && mainForm());
}

void forgetWindow(const QWidget* window)
{
    state().inUse.removeIf([window](const QPointer<QWidget>& w) { return !w || w == window; });
}

void putInUse(QWidget* window, bool titled)
{
    if (!takesPart(window))
        return;
    State& s = state();
    forgetWindow(window);
    s.inUse.prepend(window);
    const QString title = windowMsgTitle(window);
    if (s.current.window == window && !titled) {
        s.current.title = title;
        return;
    }
    if (s.current.window != window)
        s.before = s.current;
    s.current = {window, title, titled};
}

void tellInUse(const QPointer<QWidget>& window, quint64 use)
{
    State& s = state();
    if (!window || !window->isVisible() || s.uses != use || s.told == use)
        return;
    s.told = use;
    Q_EMIT WindowUse::instance()->inUseAgain(window);
}

// The window comes into use, unless it is the one in use already. Shown or activated, it is told
// from the event loop once the toolkit is through with the showing or the activation; a newer
// coming into use before then (another window, shown on the way) overrides it.
void comeIntoUse(QWidget* window)
{
    State& s = state();
    if (s.lastUsed == window)
        return;
    s.lastUsed = window;
    const quint64 use = ++s.uses;
    const QPointer<QWidget> guard(window);
    QMetaObject::invokeMethod(
        WindowUse::instance(), [guard, use] { tellInUse(guard, use); }, Qt::QueuedConnection);
}

// A window hidden and shown again before the window system told of the focus leaving it is still the
// toolkit's focus window, and the window system's activation on its showing changes nothing then: the
// toolkit counts no window active. It is the active one again, as the window system has it.
void takeBackActivation(QWidget* window)
{
    const QWindow* handle = window->windowHandle();
    if (handle && !QApplication::activeWindow() && QGuiApplication::focusWindow() == handle)
        QApplication::setActiveWindow(window);
}

bool titled(const QWidget* window)
{
    return window->property(MsgTitleProperty).isValid();
}

// Keeps a window's place among the windows in use as it is shown, activated and hidden: a titled
// window's for its boxes, and any watched window's for its coming into use.
class InUseWatch : public QObject
{
public:
    explicit InUseWatch(QWidget* window) : QObject(window), m_window(window) { window->installEventFilter(this); }

    static void watch(QWidget* window)
    {
        if (window->property(WatchedProperty).toBool())
            return;
        window->setProperty(WatchedProperty, true);
        new InUseWatch(window);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Show)
            takeBackActivation(m_window);
        // The window system may report an activation after the window has been hidden again.
        if (event->type() == QEvent::Show || (event->type() == QEvent::WindowActivate && m_window->isVisible())) {
            if (titled(m_window))
                putInUse(m_window, false);
            comeIntoUse(m_window);
        } else if (event->type() == QEvent::Hide) {
            forgetWindow(m_window);
            // Whatever comes up next is coming into use, this window too when it is shown again.
            if (state().lastUsed == m_window)
                state().lastUsed = nullptr;
        }
        return false;
    }

private:
    QWidget* m_window;
};

// The owner a scope names now, if any.
std::optional<BoxOwner> ownerOf(const Scope& scope)
{
    if (scope.kind == Scope::Kind::Title)
        return BoxOwner{scope.title, nullptr};
    const QString title = windowMsgTitle(scope.window);
    if (title.isEmpty())
        return std::nullopt;
    // A window opened modally inside the scope owns its own boxes.
    QWidget* modal = QApplication::activeModalWidget();
    if (modal && modal != scope.modalAtStart && modal != scope.window) {
        if (const QString own = windowMsgTitle(modal); !own.isEmpty())
            return BoxOwner{own, modal};
    }
    return BoxOwner{title, scope.window};
}

void pushScope(Scope::Kind kind, const QString& title, QWidget* window)
{
    state().scopes.push_back({kind, title, window, QApplication::activeModalWidget()});
}

void popScope()
{
    state().scopes.pop_back();
}

} // namespace

void setWindowMsgTitle(QWidget* window, const QString& title)
{
    if (!window)
        return;
    InUseWatch::watch(window);
    window->setProperty(MsgTitleProperty, title);
    // The window a load scope waits for.
    for (auto it = state().scopes.rbegin(); it != state().scopes.rend(); ++it) {
        if (it->kind == Scope::Kind::Load && !it->window) {
            it->window = window;
            break;
        }
    }
    putInUse(window, true);
}

QString windowMsgTitle(const QWidget* window)
{
    for (; window; window = window->parentWidget()) {
        const QVariant title = window->property(MsgTitleProperty);
        if (title.isValid())
            return title.toString();
    }
    return {};
}

void setStartWindowMsgTitle(QWidget* window, const QString& title)
{
    if (!window)
        return;
    window->setProperty(StartWindowProperty, true);
    setWindowMsgTitle(window, title);
}

void setProgramBoxTitle(const QString& title)
{
    state().programTitle = title;
}

BoxOwner boxOwner()
{
    const State& s = state();
    for (auto it = s.scopes.rbegin(); it != s.scopes.rend(); ++it) {
        if (auto owner = ownerOf(*it))
            return *owner;
    }
    QWidget* modal = QApplication::activeModalWidget();
    if (const QString title = windowMsgTitle(modal); !title.isEmpty())
        return {title, modal};
    forgetWindow(nullptr);
    for (const QPointer<QWidget>& window : s.inUse) {
        if (!takesPart(window))
            continue;
        if (const QString title = windowMsgTitle(window); !title.isEmpty())
            return {title, nullptr};
    }
    return {s.programTitle.isEmpty() ? QCoreApplication::applicationName() : s.programTitle, nullptr};
}

QString boxTitle()
{
    return boxOwner().title;
}

BoxTitleScope::BoxTitleScope(const QString& title)
{
    pushScope(Scope::Kind::Title, title, nullptr);
}

BoxTitleScope::~BoxTitleScope()
{
    popScope();
}

BoxOwnerScope::BoxOwnerScope(QWidget* window)
{
    pushScope(Scope::Kind::Owner, {}, window);
}

BoxOwnerScope::~BoxOwnerScope()
{
    popScope();
}

WindowLoadScope::WindowLoadScope()
{
    pushScope(Scope::Kind::Load, {}, nullptr);
}

WindowLoadScope::~WindowLoadScope()
{
    popScope();
}

QString titleComingFrom(const QWidget* window)
{
    const State& s = state();
    const TitledUse& from = s.current.window == window && !s.current.titled ? s.before : s.current;
    return from.title.isEmpty() ? windowMsgTitle(window) : from.title;
}

WindowUse* WindowUse::instance()
{
    static QPointer<WindowUse> signaller;
    if (!signaller)
        signaller = new WindowUse(qApp);
    return signaller;
}

void onInUseAgain(QWidget* window, const std::function<void()>& activate)
{
    QObject::connect(WindowUse::instance(), &WindowUse::inUseAgain, window, [window, activate](QWidget* now) {
        if (now == window)
            activate();
    });
}

void setProgramWindow(QWidget* window)
{
    if (window)
        InUseWatch::watch(window);
}

ModalOpening openingModalWindow(const QWidget* modal)
{
    const State& s = state();
    return {s.lastUsed == modal ? nullptr : s.lastUsed, s.uses};
}

void backFromModalWindow(const ModalOpening& opening)
{
    QWidget* opener = opening.opener;
    if (!opener || !opener->isVisible())
        return;
    State& s = state();
    // Activated again already while the modal loop ended: told now, unless told there.
    if (s.lastUsed == opener && s.uses > opening.uses) {
        tellInUse(opener, s.uses);
        return;
    }
    // The modal window may never have counted as a window in use (a toolkit dialog): the opener
    // comes back all the same.
    s.lastUsed = opener;
    tellInUse(opener, ++s.uses);
}

} // namespace rolvek
