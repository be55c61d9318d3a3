// Every window the program opens, made as the program makes it and shown offscreen in the fonts it
// starts with: each must hold its own texts in the frame it is designed with, and leave the
// program's database connections their locks. A new window joins by one row of windows().
#include "common/FatalError.h"
#include "common/InstallSettings.h"
#include "common/Messages.h"
#include "data/Services.h"
#include "envelopes/frmAddress.h"
#include "envelopes/frmEnvelope.h"
#include "envelopes/frmLookup.h"
#include "labels/frmLabels.h"
#include "phonebook/SearchScreen.h"
#include "phonebook/frmDial.h"
#include "phonebook/frmPersonal.h"
#include "postage/frmPostage.h"
#include "postage/frmSetup.h"
#include "postage/frmStamps.h"
#include "reports/frmReports.h"
#include "data/modOpenControlDB.h"
#include "data/modOpenDatabases.h"
#include "framework/FieldStates.h"
#include "framework/modFormControls.h"
#include "platform/dialogs/Help.h"
#include "platform/windows/WindowFrame.h"
#include "shell/MainMenu.h"
#include "shell/SplashScreen.h"
#include "shell/frmAbout.h"
#include "shell/frmDatabase.h"
#include "shell/frmLogoff.h"
#include "shell/frmSystemInfo.h"

#include "DatabaseLocks.h"
#include "StartedProgram.h"
#include "TestSupport.h"
#include "TextFit.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTextEdit>
#include <QToolBar>
#include <QRadioButton>
#include <QTabWidget>
#include <QFont>
#include <QFontInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QPointer>
#include <QtTest>

#include <algorithm>
#include <functional>

using namespace rolvek;

namespace {

struct WindowRow
{
    const char* name;
    WindowFrame frame;              // its border and title-bar boxes as designed
    std::function<QWidget*()> open; // the window, loaded as the program loads it
};

// The frames the windows are designed with.
constexpr WindowFrame Fixed{BorderStyle::FixedSingle, true, false, false};
constexpr WindowFrame FixedNoMax{BorderStyle::FixedSingle, true, true, false};
constexpr WindowFrame SizableNoMinMax{BorderStyle::Sizable, true, false, false};
constexpr WindowFrame SizableAllBoxes{BorderStyle::Sizable, true, true, true};

template <class W> QWidget* topLevel()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* found = qobject_cast<W*>(w))
            return found;
    return nullptr;
}

// The calculator with its grid of combinations, as "Show Stamps" leaves it.
QWidget* withCombinations(QWidget* calculator)
{
    calculator->findChild<QToolButton*>("cmdStamps")->click();
    return calculator;
}

// The label window with addressees queued.
QWidget* withQueue(QWidget* labels)
{
    const QStringList entries[] = {
        {"Mrs. Carol Ann Whitehouse", "1234 Birchwood Lane North", "Boulder, CO  80302-1234"},
        {"Mr. and Mrs. Robert Smith", "PO Box 77", "Denver, CO  80201"},
        {"Dr. Jane Doe", "500 Elm St", "Golden, CO  80401"},
    };
    for (const QStringList& entry : entries) {
        for (int n = 1; n <= 3; ++n)
            labels->findChild<QLineEdit*>(QString("MLine_%1").arg(n))->setText(entry[n - 1]);
        labels->findChild<QPushButton*>("cmdAddList")->click();
    }
    return labels;
}

// clang-format off
const std::vector<WindowRow>& windows()
{
    static const std::vector<WindowRow> rows = {
        {"SplashScreen",  Fixed,           [] { return new SplashScreen; }},
        {"MainMenu",      FixedNoMax,      [] { return MainMenu::instance(); }},
        {"frmAbout",      Fixed,           [] { frmAbout::showFor(nullptr); return topLevel<frmAbout>(); }},
        {"frmSystemInfo", SizableNoMinMax, [] { return new frmSystemInfo; }},
        {"frmDatabase",   Fixed,           [] { return new frmDatabase; }},
        {"frmLogoff",     Fixed,           [] { MsgText = "The program is being updated.  "; return new frmLogoff; }},
        {"HelpWindow",    SizableAllBoxes, [] { Help::showContents(); return HelpWindow::openWindow(); }},
        {"frmPersonal",   Fixed,           [] { return frmPersonal::open(MainMenu::instance()); }},
        {"SearchScreen",  Fixed,           [] { return SearchScreen::load(); }},
        {"frmDial",       Fixed,           [] { return new frmDial; }},
        {"frmAddress",    Fixed,           [] { return frmAddress::load(); }},
        {"frmLookup",     Fixed,           [] { return new frmLookup; }},
        {"frmEnvelope",   Fixed,           [] { return frmEnvelope::showModeless(MainMenu::instance()); }},
        {"frmLabels",     Fixed,           [] { return withQueue(frmLabels::showModeless()); }},
        {"frmLabels, no entries yet", Fixed, [] { return frmLabels::showModeless(); }},
        {"frmPostage",    Fixed,           [] { return withCombinations(frmPostage::instance()); }},
        {"frmStamps",     Fixed,           [] { return LoadForm<frmStamps>(); }},
        {"frmSetup",      Fixed,           [] { return frmSetup::instance(); }},
        {"frmReports",    Fixed,           [] { return new frmReports; }},
    };
    return rows;
}
// clang-format on

// Where a window's title-bar boxes or its sizing differ from its designed frame.
QStringList frameFaults(const QWidget* window, const WindowFrame& designed)
{
    QStringList faults;
    const Qt::WindowFlags flags = window->windowFlags();
    const auto box = [&](const char* name, Qt::WindowType hint, bool wanted) {
        if (flags.testFlag(hint) != wanted)
            faults << QString("%1 %2, designed %3")
                          .arg(name, flags.testFlag(hint) ? "shown" : "left out", wanted ? "shown" : "left out");
    };
    box("title bar", Qt::WindowTitleHint, designed.borderStyle != BorderStyle::None);
    box("close box", Qt::WindowCloseButtonHint, designed.controlBox);
    box("minimise box", Qt::WindowMinimizeButtonHint, designed.controlBox && designed.minButton);
    box("maximise box", Qt::WindowMaximizeButtonHint, designed.controlBox && designed.maxButton);
    const bool fixed = window->minimumSize() == window->maximumSize();
    if (fixed != designed.fixedSize())
        faults << QString("size: %1, designed %2")
                      .arg(fixed ? "fixed" : "sizable", designed.fixedSize() ? "fixed" : "sizable");
    else if (fixed && window->size() != window->minimumSize())
        faults << QString("size: %1 x %2, fixed at %3 x %4")
                      .arg(window->width())
                      .arg(window->height())
                      .arg(window->minimumWidth())
                      .arg(window->minimumHeight());
    return faults;
}

// ---- Tab order ----

// A control Tab stops at: it takes the focus itself (not through another) and shows. A field locked for
// browsing keeps only the click, and takes Tab again when it opens.
bool takesTab(const QWidget* w, const QWidget* window)
{
    return w->window() == window && w->focusPolicy() != Qt::NoFocus && !w->focusProxy() && w->isVisibleTo(window);
}

// The controls in the order Tab visits them, whether or not each is enabled now.
QList<QWidget*> tabChain(QWidget* window)
{
    QList<QWidget*> chain;
    for (QWidget* w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain())
        if (takesTab(w, window) && !chain.contains(w))
            chain << w;
    return chain;
}

bool isCommandButton(const QWidget* w)
{
    return qobject_cast<const QAbstractButton*>(w) && !qobject_cast<const QCheckBox*>(w) &&
           !qobject_cast<const QRadioButton*>(w);
}

// The child of the container that holds the control (or is it).
QWidget* blockOf(QWidget* control, const QWidget* container)
{
    QWidget* w = control;
    while (w->parentWidget() != container)
        w = w->parentWidget();
    return w;
}

QString nameOf(const QWidget* w)
{
    return w->objectName().isEmpty() ? QString(w->metaObject()->className()) : w->objectName();
}

// Whether Tab going from a to b reads on, as a person reads: right along the same line, down to a
// later line, or up only into a column of its own further right. Neighbours that touch by a pixel
// stand on lines of their own.
bool readsOn(const QRect& a, const QRect& b)
{
    if (b.center().y() > a.bottom())
        return true;
    if (b.center().y() < a.top())
        return b.center().x() > a.right();
    return b.left() > a.left();
}

// Where Tab, going through the controls of a container in the order given, does not read on: a frame
// is gone through whole where it stands, and within it again.
void readingFaults(const QWidget* container, const QList<QWidget*>& controls, QStringList& faults)
{
    QList<QWidget*> blocks;
    for (QWidget* c : controls) {
        QWidget* block = blockOf(c, container);
        if (!blocks.isEmpty() && blocks.constLast() == block)
            continue;
        if (blocks.contains(block))
            faults
                << QString("Tab leaves %1 and comes back to it from %2").arg(nameOf(block), nameOf(blocks.constLast()));
        else if (!blocks.isEmpty() && !readsOn(blocks.constLast()->geometry(), block->geometry()))
            faults << QString("Tab goes back from %1 to %2").arg(nameOf(blocks.constLast()), nameOf(block));
        blocks << block;
    }
    for (QWidget* block : std::as_const(blocks)) {
        QList<QWidget*> inside;
        for (QWidget* c : controls)
            if (c != block && block->isAncestorOf(c))
                inside << c;
        if (!inside.isEmpty())
            readingFaults(block, inside, faults);
    }
}

// Where Tab does not go through the fields as they read and then through the buttons as they read.
QStringList tabOrderFaults(QWidget* window)
{
    const QList<QWidget*> chain = tabChain(window);
    QList<QWidget*> fields;
    QList<QWidget*> buttons;
    QStringList faults;
    for (QWidget* w : chain) {
        if (isCommandButton(w))
            buttons << w;
        else if (!buttons.isEmpty())
            faults
                << QString("Tab reaches the field %1 after the button %2").arg(nameOf(w), nameOf(buttons.constLast()));
        else
            fields << w;
    }
    readingFaults(window, fields, faults);
    readingFaults(window, buttons, faults);
    if (!faults.isEmpty()) {
        QStringList names;
        for (const QWidget* w : chain)
            names << nameOf(w);
        faults.prepend("Tab order " + names.join(" → "));
    }
    return faults;
}

// A check's faults on every page of the window's tab controls.
QStringList onEveryPage(QWidget* window, const std::function<QStringList(QWidget*)>& check)
{
    QStringList faults = check(window);
    for (QTabWidget* tabs : window->findChildren<QTabWidget*>()) {
        const int shown = tabs->currentIndex();
        for (int page = 0; page < tabs->count(); ++page) {
            if (page == shown)
                continue;
            tabs->setCurrentIndex(page);
            faults << check(window);
        }
        tabs->setCurrentIndex(shown);
    }
    return faults;
}

// ---- Tab reaches every control ----

// A control the user works with from the keyboard: shown, enabled, and no field locked for browsing
// (which keeps only the click). Toolbar buttons, a grid's corner button and a tab strip's scroll
// arrows are the mouse's.
bool wantsTab(const QWidget* w, const QWidget* window)
{
    if (w->window() != window || !w->isVisibleTo(window) || !w->isEnabled() || w->focusProxy() || isLocked(w))
        return false;
    const QWidget* parent = w->parentWidget();
    if (qobject_cast<const QToolBar*>(parent) || qobject_cast<const QAbstractItemView*>(parent) ||
        qobject_cast<const QTabBar*>(parent) || qobject_cast<const QComboBox*>(parent))
        return false;
    if (const auto* line = qobject_cast<const QLineEdit*>(w))
        return !line->isReadOnly();
    if (const auto* plain = qobject_cast<const QPlainTextEdit*>(w))
        return !plain->isReadOnly();
    if (const auto* rich = qobject_cast<const QTextEdit*>(w))
        return !rich->isReadOnly();
    return qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QComboBox*>(w) ||
           qobject_cast<const QTabBar*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
           (qobject_cast<const QAbstractItemView*>(w) && !qobject_cast<const QHeaderView*>(w));
}

// The controls the user works with, as the window shows them now.
QList<QWidget*> wantedControls(QWidget* window)
{
    QList<QWidget*> wanted;
    for (QWidget* w : window->findChildren<QWidget*>())
        if (wantsTab(w, window))
            wanted << w;
    return wanted;
}

// Tab comes to an option button's group as one stop, on its chosen button; the arrows go on within.
bool reached(const QWidget* w, const QList<QWidget*>& visited)
{
    if (visited.contains(w))
        return true;
    const auto* option = qobject_cast<const QRadioButton*>(w);
    if (!option || !option->autoExclusive())
        return false;
    for (const QWidget* other : visited) {
        const auto* sibling = qobject_cast<const QRadioButton*>(other);
        if (sibling && sibling->autoExclusive() && sibling->parentWidget() == option->parentWidget())
            return true;
    }
    return false;
}

// Where Tab, pressed from the control the window puts the focus in, never comes to a control the
// user works with: a control without a tab stop, or one Tab does not get past (a grid that takes
// Tab for its own cells, a tab strip with nothing after it). A text's links take a press each.
// Once round, Tab comes back to where it started: no control keeps it.
QStringList tabReachFaults(QWidget* window)
{
    if (wantedControls(window).isEmpty())
        return {};
    window->activateWindow();
    if (!QTest::qWaitForWindowActive(window))
        return {"the window did not become active"};
    QStringList faults;
    QWidget* focus = QApplication::focusWidget();
    if (!focus || focus->window() != window) {
        faults << "the window puts the focus in no control";
        const QList<QWidget*> chain = tabChain(window);
        focus = chain.isEmpty() ? wantedControls(window).constFirst() : chain.constFirst();
        focus->setFocus(Qt::TabFocusReason);
    }
    QList<QWidget*> visited{focus};
    QStringList walk{nameOf(focus)};
    const auto allReached = [&] {
        const QList<QWidget*> wanted = wantedControls(window);
        return std::all_of(wanted.begin(), wanted.end(), [&](const QWidget* w) { return reached(w, visited); });
    };
    QWidget* trapping = nullptr;
    // A text's links hold Tab a press each: a control keeps it once its presses outnumber its window's.
    int held = 0;
    const int mostHeld = 50;
    bool round = false;
    for (int step = 0; step < 400 && !trapping && !(round && allReached()); ++step) {
        QWidget* at = QApplication::focusWidget();
        if (!at || at->window() != window)
            break;
        QTest::keyClick(at, Qt::Key_Tab);
        QWidget* next = QApplication::focusWidget();
        held = next == at ? held + 1 : 0;
        if (held >= mostHeld && wantedControls(window).size() > 1)
            trapping = at;
        if (next == focus && at != focus)
            round = true;
        if (!next || visited.contains(next))
            continue;
        visited << next;
        walk << nameOf(next);
    }
    if (trapping)
        faults << QString("Tab stays in %1").arg(nameOf(trapping));
    // What is still shown at the end: leaving a field may hide what it filled in.
    for (QWidget* w : wantedControls(window))
        if (!reached(w, visited))
            faults << QString("Tab never reaches %1").arg(nameOf(w));
    if (!faults.isEmpty())
        faults.prepend("Tab goes " + walk.join(" → "));
    return faults;
}

} // namespace

class TestTextFit : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<test::StartedProgram> m_program;

    // What the check finds in the row's window, opened and shown.
    QStringList faultsShown(int row, const std::function<QStringList(QWidget*)>& check)
    {
        m_program->openDatabases();
        QPointer<QWidget> window = windows()[row].open();
        if (!window)
            return {"the window did not open"};
        window->show();
        if (!QTest::qWaitForWindowExposed(window))
            return {"the window was not shown"};
        const QStringList faults = check(window);
        window->hide();
        if (window != MainMenu::instance())
            window->deleteLater();
        return faults;
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_program = std::make_unique<test::StartedProgram>(test::ProgramIdentity{.fileDate = "12/31/2026"});
        SetHelpFile();
    }

    void cleanupTestCase() { m_program.reset(); }

    // The designed fonts are drawn in their metric-compatible stand-ins.
    void designedFontsHaveTheirStandIns_data()
    {
        QTest::addColumn<QString>("designed");
        QTest::addColumn<QString>("drawn");
        // clang-format off
        QTest::newRow("MS Sans Serif")   << "MS Sans Serif"   << "Liberation Sans";
        QTest::newRow("Arial")           << "Arial"           << "Liberation Sans";
        QTest::newRow("Times New Roman") << "Times New Roman" << "Liberation Serif";
        QTest::newRow("Courier New")     << "Courier New"     << "Liberation Mono";
        // clang-format on
    }
    void designedFontsHaveTheirStandIns()
    {
        QFETCH(QString, designed);
        QFETCH(QString, drawn);
        QCOMPARE(QFontInfo(QFont(designed)).family(), drawn);
        QCOMPARE(QFontInfo(QApplication::font()).family(), QString("Liberation Sans"));
    }

    void windowAsDesigned_data()
    {
        QTest::addColumn<int>("row");
        for (int i = 0; i < int(windows().size()); ++i)
            QTest::newRow(windows()[i].name) << i;
    }
    void windowAsDesigned()
    {
        QFETCH(int, row);
        const QStringList faults = faultsShown(row, [row](QWidget* window) {
            return test::textFitFaults(window) + frameFaults(window, windows()[row].frame);
        });
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
    }

    // Every captioned frame holds its controls below its caption and inside its border.
    void framesHoldTheirControlsClearOfTheirCaptions_data() { windowAsDesigned_data(); }
    void framesHoldTheirControlsClearOfTheirCaptions()
    {
        QFETCH(int, row);
        const QStringList faults = faultsShown(row, [](QWidget* window) { return test::frameCaptionFaults(window); });
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
    }

    // The program's connections still hold their locks on the database files once the window is
    // open, whatever the window opened and closed on them.
    void windowLeavesTheDatabaseLocks_data() { windowAsDesigned_data(); }
    void windowLeavesTheDatabaseLocks()
    {
        QFETCH(int, row);
        const QStringList faults = faultsShown(row, [](QWidget*) {
            QStringList missing;
            for (const Connection& c : {ControlDb, DataConn})
                if (c.isOpen() && c.isLocal())
                    if (const QString locks = test::missingSqliteLocks(c.databaseFile()); !locks.isEmpty())
                        missing << c.databaseFile() + ": " + locks;
            return missing;
        });
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
    }

    // Tab goes through the fields as a person reads them and then through the buttons.
    void tabFollowsReadingOrder_data() { windowAsDesigned_data(); }
    void tabFollowsReadingOrder()
    {
        QFETCH(int, row);
        const QStringList faults =
            faultsShown(row, [](QWidget* window) { return onEveryPage(window, tabOrderFaults); });
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
    }

    // Tab, pressed on and on from where the window puts the focus, comes to every control the user
    // works with.
    void tabReachesEveryControl_data() { windowAsDesigned_data(); }
    void tabReachesEveryControl()
    {
        QFETCH(int, row);
        const QStringList faults =
            faultsShown(row, [](QWidget* window) { return onEveryPage(window, tabReachFaults); });
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
    }
};

QTEST_MAIN(TestTextFit)
#include "test_textfit.moc"
