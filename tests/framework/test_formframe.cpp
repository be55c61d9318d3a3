// The standard frame of a window: size, caption, centring, status-bar panels, help and web menus.
#include "common/FatalError.h"
#include "common/ProgramIdentity.h"
#include "data/modOpenControlDB.h"
#include "framework/FormFrame.h"
#include "framework/ModalWindow.h"
#include "framework/modDataControls.h"
#include "framework/modFormControls.h"
#include "platform/dialogs/Help.h"
#include "platform/dialogs/MsgBox.h"
#include "platform/windows/Twips.h"
#include "platform/windows/WindowFrame.h"

#include "TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <algorithm>

using namespace rolvek;

namespace {

// Calls CloseAllDAO before it reads the log, so a test that asks for the entries has run that step
// as well. The path is AppFolder, ExeName and ".log" joined with nothing between them, which means
// AppFolder has to end in a slash.
QStringList logEntries()
{
    CloseAllDAO();
    return test::logEntries(program().AppFolder + program().ExeName + ".log");
}

// A main window with the standard Help menu as the windows design it.
class FramedWindow : public QMainWindow
{
public:
    // The number of panels given here is in the bar before SetupFormFrame runs, standing for
    // panels the window was designed with. The default of 0 leaves the bar empty, so every panel
    // found later was added by the setup.
    explicit FramedWindow(int designedPanels = 0)
    {
        // SetupFormFrame writes this object name into the log as "Form Loaded: frmFramed", and the
        // test of the log looks for it.
        setObjectName("frmFramed");
        // Larger than preset 1 on purpose: 9630 by 7260 twips are 642 by 484 pixels at 96 dpi, so
        // the preset has to shrink the window and cannot pass by leaving it alone.
        resize(800, 700);
        auto* bar = new QStatusBar(this);
        bar->setObjectName("StatusBar1");
        setStatusBar(bar);
        for (int i = 0; i < designedPanels; ++i)
            addStatusPanel(bar);
        QMenu* help = menuBar()->addMenu("&Help");
        help->setObjectName("mnuHelp");
        // The designed visibility is chosen so that a change shows: Contents starts visible and
        // has to be hidden without a help file, while the separator mnuD30 starts hidden and has
        // to be shown with one.
        item(help, "mnuContents", "Help &Topics", true);
        item(help, "mnuIndex", "&Index...", false);
        item(help, "mnuSearchHelp", "&Search...", false);
        item(help, "mnuD30", "", false)->setSeparator(true);
        item(help, "mnuWeb1", "Web1", false);
        item(help, "mnuWeb2", "Web2", false);
        item(help, "mnuD31", "", true)->setSeparator(true);
        item(help, "mnuAbout", "&About Program", true);
    }

    // Adds an entry under the object name by which action() finds it again. The menu lists the
    // action, but the window owns it.
    QAction* item(QMenu* menu, const char* name, const QString& caption, bool visible)
    {
        QAction* a = menu->addAction(caption);
        a->setObjectName(name);
        // Changing the parent leaves the action in the menu, because a widget's list of actions
        // does not depend on who owns them.
        a->setParent(this);
        a->setVisible(visible);
        return a;
    }

    // Gives null for a name that no entry bears. The tests use the result unchecked, so an entry
    // renamed in the constructor must be renamed in them too.
    QAction* action(const char* name) const { return findChild<QAction*>(name); }
};

} // namespace

// Each test builds a window, runs SetupFormFrame on it and reads the result back from the widgets,
// the log or the last scripted message box. Settings, help file, default status text and cursor
// are global to the program, so init() and cleanup() bring them back to a known state around every
// test and every data row.
class TestFormFrame : public QObject
{
    Q_OBJECT

private:
    // Made once in initTestCase() and kept for the whole run, since the program identity points
    // into this folder.
    std::unique_ptr<test::TempProgramFolder> m_folder;
    // Lives for one test only: made in init() and dropped in cleanup().
    std::unique_ptr<test::Seams> m_seams;

private Q_SLOTS:
    void initTestCase()
    {
        m_folder = std::make_unique<test::TempProgramFolder>();
        test::setProgramIdentity(m_folder->path());
    }

    // Clears what an earlier test may have set. Rows such as "no help file" set nothing themselves
    // and rely on the empty values from here.
    void init()
    {
        m_seams = std::make_unique<test::Seams>();
        Help::setHelpFile(QString());
        settings().Web1URL = settings().Web1Name = settings().Web2URL = settings().Web2Name = QString();
        StatusDefault.clear();
    }

    void cleanup()
    {
        // Dropped here and not left to the assignment in init(), which would build the new object
        // while the old one still existed.
        m_seams.reset();
        // SetupFormFrame leaves a wait cursor for its caller to take back, and here the test is
        // the caller. With no override cursor set the call does nothing, so it also suits tests
        // that set up no window.
        QApplication::restoreOverrideCursor();
    }

    // A default QSize is invalid (-1 by -1) and means that there is no preset size. Preset 0 and a
    // number beyond the known ones, such as 7, give the same answer.
    void presets_data()
    {
        QTest::addColumn<int>("preset");
        QTest::addColumn<QSize>("twips");
        // clang-format off
        QTest::newRow("0 keeps the window's own") << 0 << QSize();
        QTest::newRow("1") << 1 << QSize(9630, 7260);
        QTest::newRow("2") << 2 << QSize(12030, 9060);
        QTest::newRow("3") << 3 << QSize(15390, 11580);
        QTest::newRow("out of range") << 7 << QSize();
        // clang-format on
    }
    void presets()
    {
        QFETCH(int, preset);
        QFETCH(QSize, twips);
        QCOMPARE(framePresetTwips(preset), twips);
    }

    void sizeCaptionCentringAndLog()
    {
        FramedWindow w;
        SetupFormFrame(&w, "Envelope Maintenance", 1);
        QCOMPARE(w.windowTitle(), QString("Rolvek Address Book - Envelope Maintenance"));
        QCOMPARE(w.size(), twipsToPixels(QSize(9630, 7260))); // designed larger, shrunk to the preset
        // The whole screen counts here, not the area left free by task bars.
        const QRect screen = w.screen()->geometry();
        // The frame with its borders is centred, not the client area. With a frame 642 wide on a
        // screen 1920 wide, x is (1920 - 642) / 2 = 639 from the screen's left edge.
        QCOMPARE(w.x(), screen.x() + (screen.width() - w.frameGeometry().width()) / 2);
        QCOMPARE(w.y(), screen.y() + (screen.height() - w.frameGeometry().height()) / 2);
        QVERIFY(logEntries().contains("Form Loaded: frmFramed"));
        QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor); // left for the caller
    }

    // A window of fixed border takes the preset's size and holds it.
    void fixedBorderTakesThePreset()
    {
        FramedWindow w;
        // Set before SetupFormFrame, so the preset has to get past a border that is already fixed.
        // Equal minimum, maximum and current size afterwards show that the window was resized and
        // then held.
        setWindowFrame(&w, FixedFrame);
        SetupFormFrame(&w, "Envelope Maintenance", 1);
        QCOMPARE(w.size(), twipsToPixels(QSize(9630, 7260)));
        QCOMPARE(w.minimumSize(), w.size());
        QCOMPARE(w.maximumSize(), w.size());
    }

    void presetZeroKeepsTheSize()
    {
        FramedWindow w;
        // Differs from the 800 by 700 of the constructor, so the check proves that the current
        // size is kept and no default is put in its place.
        w.resize(500, 300);
        SetupFormFrame(&w, "Envelope Maintenance", 0);
        QCOMPARE(w.size(), QSize(500, 300));
    }

    void fivePanels()
    {
        FramedWindow w;
        // Has to be set before SetupFormFrame, which copies it into the first panel.
        StatusDefault = "Press 'F1' for help on this Form or Highlighted Field";
        SetupFormFrame(&w, "Envelope Maintenance", 1);
        auto* bar = w.findChild<QStatusBar*>("StatusBar1");
        const QList<QLabel*> panels = statusPanels(bar);
        QCOMPARE(panels.size(), 5);
        const QList<int> styles{PanelStyle::Text, PanelStyle::NumLock, PanelStyle::CapsLock, PanelStyle::Date,
                                PanelStyle::Time};
        // Minimum widths in twips, in the order of the styles above. The 0 marks the text panel,
        // which has no minimum and takes what the others leave; those need 530 + 570 + 1000 + 880
        // = 2980 twips together.
        const QList<int> widths{0, 530, 570, 1000, 880};
        for (int i = 0; i < 5; ++i) {
            QCOMPARE(panelStyle(panels[i]), styles[i]);
            QCOMPARE(panels[i]->minimumWidth(), twipsToPixels(widths[i]));
        }
        // Shown, the status text takes the rest of the bar, and no other panel clips its text.
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // A loose lower bound that leaves room for margins and fonts: 9630 - 3390 = 6240 twips, or
        // 416 pixels at 96 dpi, of which the text must get more than half, 208.
        QVERIFY(panels[0]->width() > twipsToPixels(9630 - 3390) / 2);
        for (QLabel* panel : panels.mid(1))
            QVERIFY2(panel->isVisible() && panel->width() >= panel->sizeHint().width(), qPrintable(panel->text()));
        // QRect::right() is left + width - 1, so a panel that ends on the bar's last pixel still
        // passes.
        QVERIFY(panels[4]->geometry().right() < bar->width());
        // Checked again after showing, because the minimum widths of the panels could otherwise
        // push the window wider in the layout.
        QCOMPARE(w.size(), twipsToPixels(QSize(9630, 7260)));
        QCOMPARE(panels[0]->text(), StatusDefault);
        QCOMPARE(panels[3]->text(), QLocale().toString(QDate::currentDate(), QLocale::ShortFormat));
        // The time may move on between setup and check, so only its presence is tested.
        QVERIFY(!panels[4]->text().isEmpty());
        // 375 twips are 25 pixels at 96 dpi.
        QCOMPARE(bar->height(), twipsToPixels(375));
        QVERIFY(!bar->font().bold());
        // Offscreen there is no keyboard to ask: the lock panels stay blank.
        if (!numLockOn())
            QCOMPARE(panels[1]->text(), QString());
        if (!capsLockOn())
            QCOMPARE(panels[2]->text(), QString());
    }

    // A small window leaves the status text little room: a text wider than its panel is cut there,
    // and the lock, date and time panels keep their places beside it.
    void statusTextTooWideForItsPanelIsCut_data()
    {
        QTest::addColumn<QSize>("twips");
        QTest::addColumn<bool>("straightIntoPanel");
        // clang-format off
        QTest::newRow("small window, through SetStatusBar") << QSize(5880, 3495) << false;
        QTest::newRow("small window, put into the panel")   << QSize(5880, 3495) << true;
        QTest::newRow("preset 1, through SetStatusBar")     << QSize(9630, 7260) << false;
        // clang-format on
    }
    // The same checks run before the long text, after it and after a short one, so the panels must
    // neither be squeezed by the text nor move when it goes.
    void statusTextTooWideForItsPanelIsCut()
    {
        QFETCH(QSize, twips);
        QFETCH(bool, straightIntoPanel);
        FramedWindow w;
        setWindowFrame(&w, FixedFrame);
        SetupFormFrame(&w, "Envelope Maintenance", 1);
        // Has to follow SetupFormFrame, which would set the size of preset 1 again. The small size
        // of 5880 by 3495 twips is 392 by 233 pixels at 96 dpi.
        setWindowSize(&w, twipsToPixels(twips));
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QStatusBar* bar = w.findChild<QStatusBar*>("StatusBar1");
        const QList<QLabel*> panels = statusPanels(bar);
        const QString hint = "Enter the current Postal rate for the first ounce of postage (e.g., .32) "
                             "and the rate of each ounce after it";
        // True when each panel after the first is visible, at least as wide as its text needs and
        // inside the bar, and the first ends before the second begins. It reads the labels fetched
        // above, so the texts have to change within these same labels.
        const auto panelsKept = [&] {
            for (const QLabel* p : panels.mid(1)) {
                if (!p->isVisible() || p->width() < p->sizeHint().width() || p->geometry().right() >= bar->width())
                    return false;
            }
            return panels.first()->geometry().right() < panels.at(1)->geometry().left();
        };
        QVERIFY(panelsKept());
        const QString date = panels.at(3)->text();

        // Text put straight into the label passes by SetStatusBar, so the panel itself has to keep
        // a long text from widening it.
        if (straightIntoPanel)
            panels.first()->setText(hint);
        else
            SetStatusBar(&w, hint);
        // Lets the posted layout events run; without it the old positions would be measured.
        QTest::qWait(20);
        // The label keeps the full text and only its display is cut. The next check makes sure
        // that the text really is wider than the panel, since otherwise the test would prove
        // nothing.
        QCOMPARE(panels.first()->text(), hint);
        QVERIFY(panels.first()->fontMetrics().horizontalAdvance(hint) > panels.first()->contentsRect().width());
        QVERIFY(panelsKept());
        QCOMPARE(panels.at(3)->text(), date);
        QVERIFY(!panels.at(4)->text().isEmpty());

        SetStatusBar(&w, "Ready");
        QVERIFY(panelsKept());
    }

    // Missing panels are added up to five, and surplus ones stay: 1 and 4 both become 5, while 6
    // remains 6.
    void designedPanelsAreKept_data()
    {
        QTest::addColumn<int>("designed");
        QTest::addColumn<int>("after");
        // clang-format off
        QTest::newRow("one") << 1 << 5;
        QTest::newRow("four") << 4 << 5;
        QTest::newRow("six") << 6 << 6;
        // clang-format on
    }
    void designedPanelsAreKept()
    {
        QFETCH(int, designed);
        QFETCH(int, after);
        FramedWindow w(designed);
        SetupFormFrame(&w, "Envelope Maintenance", 1);
        const QList<QLabel*> panels = statusPanels(w.findChild<QStatusBar*>("StatusBar1"));
        QCOMPARE(int(panels.size()), after);
        // Holds in every row: the fifth panel shows the time whether it was designed or added.
        QCOMPARE(panelStyle(panels[4]), PanelStyle::Time);
        if (after > 5)
            QCOMPARE(panelStyle(panels[5]), PanelStyle::Text); // not restyled
    }

    void helpMenu_data()
    {
        QTest::addColumn<bool>("withHelp");
        // clang-format off
        QTest::newRow("no help file") << false;
        QTest::newRow("help file") << true;
        // clang-format on
    }
    void helpMenu()
    {
        QFETCH(bool, withHelp);
        if (withHelp)
            Help::setHelpFile(m_folder->file("HelpFiles/rolvek.html"));
        FramedWindow w;
        SetupFormFrame(&w, "Envelope Maintenance", 1);
        QCOMPARE(w.action("mnuContents")->isVisible(), withHelp);
        QCOMPARE(w.action("mnuD30")->isVisible(), withHelp);
        // Index and Search are designed hidden and stay so, with a help file or without.
        QVERIFY(!w.action("mnuIndex")->isVisible());
        QVERIFY(!w.action("mnuSearchHelp")->isVisible());
        // The caption is replaced only when there is a help file; otherwise the designed one
        // remains on the hidden entry.
        QCOMPARE(w.action("mnuContents")->text(), withHelp ? QString("&Contents...") : QString("Help &Topics"));
    }

    void helpFileThatIsGoneCountsAsNone()
    {
        // The path is not empty but names no file, so Contents, which is designed visible, has to
        // be hidden because of the missing file.
        Help::setHelpFile(m_folder->file("HelpFiles/missing.html"));
        FramedWindow w;
        SetupFormFrame(&w, "Envelope Maintenance", 1);
        QVERIFY(!w.action("mnuContents")->isVisible());
    }

    // The first link needs both address and name; if either is empty, it stays hidden with its
    // designed caption "Web1". The second is shown in every row although its address stays empty
    // from init(), and an empty name leaves the bare suffix " on the Web" with its leading space.
    void webLinks_data()
    {
        QTest::addColumn<QString>("url1");
        QTest::addColumn<QString>("name1");
        QTest::addColumn<QString>("name2");
        QTest::addColumn<bool>("web1Shown");
        QTest::addColumn<QString>("web1Caption");
        QTest::addColumn<QString>("web2Caption");
        // clang-format off
        QTest::newRow("both") << "http://a.example" << "Alpha" << "Beta" << true << "Alpha on the Web" << "Beta on the Web";
        QTest::newRow("url without name") << "http://a.example" << "" << "Beta" << false << "Web1" << "Beta on the Web";
        QTest::newRow("name without url") << "" << "Alpha" << "" << false << "Web1" << " on the Web";
        // clang-format on
    }
    void webLinks()
    {
        QFETCH(QString, url1);
        QFETCH(QString, name1);
        QFETCH(QString, name2);
        QFETCH(bool, web1Shown);
        QFETCH(QString, web1Caption);
        QFETCH(QString, web2Caption);
        settings().Web1URL = url1;
        settings().Web1Name = name1;
        settings().Web2Name = name2;
        FramedWindow w;
        SetupFormFrame(&w, "Envelope Maintenance", 1);
        QCOMPARE(w.action("mnuWeb1")->isVisible(), web1Shown);
        QCOMPARE(w.action("mnuWeb1")->text(), web1Caption);
        QVERIFY(w.action("mnuWeb2")->isVisible());
        QCOMPARE(w.action("mnuWeb2")->text(), web2Caption);
        QVERIFY(w.action("mnuD31")->isVisible());
    }

    void bookmarksAreEmptied()
    {
        // A plain widget instead of a main window, so the setup finds neither status bar nor menu
        // bar here.
        QWidget bare;
        bare.setObjectName("frmBare");
        bare.resize(400, 300);
        // A reference, not a copy: the checks below see what SetupFormFrame did to the window's
        // own state. Both places must still exist afterwards, each holding an invalid value.
        RecordState& state = recordState(&bare);
        state.RecBookmark = {12, 34};
        SetupFormFrame(&bare, "Envelope Maintenance", 0);
        QVERIFY(!state.RecBookmark[0].isValid());
        QVERIFY(!state.RecBookmark[1].isValid());
        // A window without status bar or menus still gets its caption and log entry.
        QCOMPARE(bare.windowTitle(), QString("Rolvek Address Book - Envelope Maintenance"));
        QVERIFY(logEntries().contains("Form Loaded: frmBare"));
    }

    void narrowWindowGetsEveryPanel()
    {
        FramedWindow w;
        // 3000 twips are 200 pixels at 96 dpi, hardly more than the 2980 twips the four fixed
        // panels need. Preset 0 keeps this width, yet no panel may be left out or given a smaller
        // minimum.
        w.resize(twipsToPixels(3000), 300);
        SetupFormFrame(&w, "Envelope Maintenance", 0);
        const QList<QLabel*> panels = statusPanels(w.findChild<QStatusBar*>("StatusBar1"));
        QCOMPARE(panels.size(), 5);
        QCOMPARE(panels[1]->minimumWidth(), twipsToPixels(530));
    }

    // A box shown without a title bears the title of the window that shows it: a window opened over
    // another, modal, gives its own, and once it has closed the window beneath gives its own again.
    void boxesBearTheTitleOfTheirWindow()
    {
        FramedWindow first;
        SetupFormFrame(&first, "Envelope Maintenance", 1);
        // The title for boxes is the bare caption, without the program name that the window title
        // puts before it.
        QCOMPARE(MsgTitle(&first), QString("Envelope Maintenance"));
        first.show();
        QVERIFY(QTest::qWaitForWindowActive(&first));
        MsgBox("Before", vbInformation);
        QCOMPARE(MsgBoxScript::last().title, QString("Envelope Maintenance"));

        FramedWindow second;
        second.setObjectName("frmSecond");
        SetupFormFrame(&second, "Stamp Inventory", 0);
        QStringList inSecond;
        // The timer fires once ShowModal runs its event loop, so the boxes appear while the second
        // window is open. The lambda may hold locals by reference because ShowModal does not
        // return before the window closes.
        QTimer::singleShot(0, &second, [&] {
            MsgBox("Over", vbExclamation);
            inSecond << MsgBoxScript::last().title;
            InputBox("Name?");
            inSecond << MsgBoxScript::last().title;
            // A dialog of the window without a title of its own takes the window's.
            QWidget part(&second, Qt::Dialog);
            // Set before show(), because Qt does not apply a change of modality to a window
            // already visible.
            part.setWindowModality(Qt::ApplicationModal);
            part.show();
            QVERIFY(QTest::qWaitForWindowActive(&part));
            MsgBox("Part");
            inSecond << MsgBoxScript::last().title;
            part.hide();
            MsgBox("Explicit", vbOKOnly, "Dialer Program");
            inSecond << MsgBoxScript::last().title;
            // Ends the modal loop, so that ShowModal returns and the first window is in use again.
            second.close();
        });
        ShowModal(&second);
        QCOMPARE(inSecond, (QStringList{"Stamp Inventory", "Stamp Inventory", "Stamp Inventory", "Dialer Program"}));
        MsgBox("After", vbInformation);
        QCOMPARE(MsgBoxScript::last().title, QString("Envelope Maintenance"));
    }

    // Beside each other, the window just shown (before the window system activates it) and then the
    // window the user activates give the title; a hidden window gives it no longer.
    void boxesFollowTheWindowInUse()
    {
        FramedWindow first;
        SetupFormFrame(&first, "Calculate Postage", 1);
        first.show();
        QVERIFY(QTest::qWaitForWindowActive(&first));
        FramedWindow second;
        SetupFormFrame(&second, "Setup Postage/Com", 0);
        QWidget plain; // a window that gives no title is not in use for the boxes
        plain.show();
        second.show();
        // No wait after show(), on purpose: the title has to change with the showing itself,
        // before any activation arrives.
        MsgBox("Shown");
        QCOMPARE(MsgBoxScript::last().title, QString("Setup Postage/Com"));
        QVERIFY(QTest::qWaitForWindowActive(&second));
        first.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&first));
        MsgBox("Activated");
        QCOMPARE(MsgBoxScript::last().title, QString("Calculate Postage"));
        second.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&second));
        // The second window was the last one active, so the box below must fall back to the first,
        // which is still visible.
        second.hide();
        MsgBox("Hidden");
        QCOMPARE(MsgBoxScript::last().title, QString("Calculate Postage"));
    }
};

// Supplies a main() with a QApplication, which widgets need. The moc file is included below
// because the class with Q_OBJECT is declared in this source file.
QTEST_MAIN(TestFormFrame)
#include "test_formframe.moc"
