// The main window and the splash window as the user meets them.
#include "common/FatalError.h"
#include "common/InstallSettings.h"
#include "common/ProgramIdentity.h"
#include "common/Services.h"
#include "data/modOpenControlDB.h"
#include "data/modOpenDatabases.h"
#include "envelopes/frmEnvelope.h"
#include "framework/FormFrame.h"
#include "framework/ModalWindow.h"
#include "framework/modFormControls.h"
#include "labels/frmLabels.h"
#include "phonebook/frmDial.h"
#include "platform/dialogs/CommonDialog.h"
#include "platform/dialogs/Help.h"
#include "platform/dialogs/MsgBox.h"
#include "platform/print/Printer.h"
#include "platform/RtError.h"
#include "platform/system/Shell.h"
#include "platform/windows/Twips.h"
#include "reports/frmReports.h"
#include "reports/modReports.h"
#include "shell/MainMenu.h"
#include "shell/Module1.h"
#include "shell/SplashScreen.h"
#include "shell/frmLogoff.h"

#include "QueuedInput.h"
#include "ScopedValue.h"
#include "TestSupport.h"
#include "WindowDriver.h"

#include <QAction>
#include <QComboBox>
#include <QApplication>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTimer>
#include <QToolButton>
#include <QWindow>
#include <QtTest>

#include <algorithm>
#include <functional>
#include <tuple>
#include <utility>

using namespace rolvek;

namespace {

// Returns the whole log, which grows from test to test, so callers compare counts before and after
// or look at the last entries. The qualified call goes to the helper that reads a given path.
QStringList logEntries()
{
    CloseAllDAO();
    return test::logEntries(program().AppFolder + program().ExeName + ".log");
}

// Lists the object names in menu order, with hidden items and separators included, so a comparison
// also catches an item that has moved. The menu must not be null.
QStringList actionNames(const QMenu* menu)
{
    QStringList names;
    for (const QAction* a : menu->actions())
        names << a->objectName();
    return names;
}

// Whether a picture looks enabled: drawn with some stroke darker than mid-grey, or in colour; a
// picture all pale and grey looks disabled.
bool looksEnabled(const QImage& picture)
{
    // One known format with an alpha channel lets the loop below judge pictures of any source
    // format alike.
    const QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    int drawn = 0;
    int coloured = 0;
    int darkest = 255;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Pixels less than half opaque count as background. They must not enter the total, or
            // a small drawing on a large clear area would fail the share of colour asked for
            // below.
            if (c.alpha() < 128)
                continue;
            ++drawn;
            darkest = std::min(darkest, qGray(c.rgb()));
            coloured += c.hsvSaturation() > 80 ? 1 : 0;
        }
    // Colour counts from one drawn pixel in twenty: with 400 drawn, 20 coloured give 400 and pass,
    // while 19 give 380 and fail. The test for drawn pixels comes first because an empty picture
    // would otherwise pass with 0 >= 0.
    return drawn > 0 && (darkest < 128 || coloured * 20 >= drawn);
}

} // namespace

// Runs the action when a window of the name is shown, inside its showing.
class ShownWatch : public QObject
{
public:
    ShownWatch(QString name, std::function<void()> action) : m_name(std::move(name)), m_action(std::move(action))
    {
        // A filter on the application object sees the events of the widgets in it, so the watch
        // can be set before the window it waits for exists. Qt drops the filter when this object
        // is destroyed.
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Windows are matched by object name. The Show event comes while the window is being
        // shown, before the window system has put it on the screen.
        if (event->type() == QEvent::Show && watched->objectName() == m_name && m_action) {
            // The exchange empties m_action before the action runs, so a further Show event, even
            // one caused by the action itself, cannot run it twice. The temporary keeps the
            // function alive until the call returns.
            std::exchange(m_action, nullptr)();
        }
        // Returning false lets the event go on to its receiver, so watching does not change how
        // the window is shown.
        return false;
    }

private:
    QString m_name;
    std::function<void()> m_action;
};

// The tests share one program folder, one set of seams and, for the most part, one main window,
// and Qt Test runs them in the order they are declared. Several rely on that order: labels are
// checked empty before a printer is chosen, and the two tests that unload the main window stand at
// the end. A test that opens a database or shows a window has to undo it for those that follow.
class TestMainMenu : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<test::TempProgramFolder> m_folder;
    std::unique_ptr<test::Seams> m_seams;
    // Not deleted by this class. After the main window has been unloaded this pointer no longer
    // leads to a window, which is why the last tests ask MainMenu::instance() again.
    MainMenu* m_main = nullptr;

    // Finds a menu item by its object name and gives null when there is none.
    QAction* item(const QString& name) const { return m_main->findChild<QAction*>(name); }

private Q_SLOTS:
    void initTestCase()
    {
        // The folder comes first because the program identity set next points into it.
        m_folder = std::make_unique<test::TempProgramFolder>();
        test::setProgramIdentity(m_folder->path(), {.version = "1.00.0001"});
        // A failure in initTestCase stops the whole run, so a title that differs between the
        // settings and the identity shows up here and not as many wrong captions later.
        QCOMPARE(InstallSetting("Program", "Title"), program().ProgramTitle);
        // Done before the main window is made, since the help menu rows below expect the captions
        // of a program that has a help file.
        SetHelpFile();
        // The seams must be in place before the window exists, as they count the requests to end
        // the program and keep the exit code that the tests read.
        m_seams = std::make_unique<test::Seams>();
        m_main = MainMenu::instance();
    }

    // Lets the seams go while the program folder still exists; the folder follows when the test
    // object is destroyed.
    void cleanupTestCase() { m_seams.reset(); }

    void loadsOnceHiddenWithItsCaption()
    {
        // A second request gives the window made in initTestCase and does not build another.
        QCOMPARE(MainMenu::instance(), m_main);
        QCOMPARE(m_main->objectName(), QString("MainMenu"));
        QCOMPARE(m_main->windowTitle(), QString("Rolvek Address Book - Main Menu"));
        QCOMPARE(MsgTitle(m_main), QString("Main Menu"));
        // Sizes are given in twips, 1440 to the inch. At 96 dpi a pixel is 15 twips, so 9630 by
        // 7260 comes to 642 by 484 pixels.
        QCOMPARE(m_main->size(), twipsToPixels(QSize(9630, 7260)));
        QVERIFY(!(m_main->windowFlags() & Qt::WindowMaximizeButtonHint));
        // The array is read from index 1, so that an index matches the number in the setting's
        // name: CompanyLines[5] is Line5.
        QCOMPARE(program().CompanyLines[1], InstallSetting("Company", "Line1"));
        QCOMPARE(program().CompanyLines[5], InstallSetting("Company", "Line5"));
        const QStringList log = logEntries();
        // indexOf gives -1 for a missing entry, so the position is checked before it is used. The
        // slice of three then demands that the entries follow one another with nothing logged
        // between them.
        const qsizetype loaded = log.indexOf("Form Loaded: MainMenu");
        QVERIFY(loaded >= 0);
        QCOMPARE(log.mid(loaded, 3), (QStringList{"Form Loaded: MainMenu", "Initializing Program...",
                                                  "Please select an item from the menu bar"}));
    }

    void buttonsLabelsAndTooltips_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("caption");
        // The number ends the label's object name, Label1_0 to Label1_9. It does not follow the
        // order of the rows: cmdLabels belongs to label 9 and cmdExit to label 8.
        QTest::addColumn<int>("label");
        QTest::addColumn<QString>("description");
        QTest::addColumn<bool>("enabled");
        // clang-format off
        QTest::newRow("cmdAddress") << "cmdAddress" << "Address an Envelope" << 0 << "Address an envelope" << true;
        QTest::newRow("cmdPostage") << "cmdPostage" << "Calculate Postage" << 1 << "Calculate first class postage" << true;
        QTest::newRow("cmdPhonebook") << "cmdPhonebook" << "Phonebook" << 2 << "Edit Phone/Address book" << true;
        QTest::newRow("cmdDialer") << "cmdDialer" << "Dialer" << 3 << "Dial a phone number" << true;
        QTest::newRow("cmdStamps") << "cmdStamps" << "Stamp Inventory" << 4 << "Edit Stamp Inventory" << true;
        QTest::newRow("cmdEnvelopes") << "cmdEnvelopes" << "Envelopes" << 5 << "Edit/Add an envelope description" << true;
        QTest::newRow("cmdSetup") << "cmdSetup" << "SETUP" << 6 << "Setup postal rates/modem" << true;
        QTest::newRow("cmdReport") << "cmdReport" << "REPORTS" << 7 << "Print a report list" << true;
        QTest::newRow("cmdLabels") << "cmdLabels" << "Mailing Labels" << 9 << "Print Labels" << true;
        QTest::newRow("cmdExit") << "cmdExit" << "EXIT" << 8 << "Exit Rolvek Address Book" << true;
        // clang-format on
    }
    void buttonsLabelsAndTooltips()
    {
        QFETCH(QString, button);
        QFETCH(QString, caption);
        QFETCH(int, label);
        QFETCH(QString, description);
        QFETCH(bool, enabled);
        auto* b = m_main->findChild<QToolButton*>(button);
        // findChild gives null for an unknown name, and this check ends the row before the pointer
        // is used.
        QVERIFY(b);
        QCOMPARE(b->text(), caption);
        auto* l = m_main->findChild<QLabel*>(QString("Label1_%1").arg(label));
        QVERIFY(l);
        QCOMPARE(l->text(), description);
        // The tooltip is compared with the label and not with the table, so the two cannot drift
        // apart.
        QCOMPARE(b->toolTip(), l->text());
        QCOMPARE(b->isEnabled(), enabled);
        QVERIFY(!b->icon().isNull());
        // At 96 dpi, 1095 by 975 twips is 73 by 65 pixels.
        QCOMPARE(b->size(), twipsToPixels(QSize(1095, 975)));
    }

    void menuBar()
    {
        // Two lists are kept because the Database menu exists but is hidden: it belongs in the
        // first and must be absent from the second.
        QStringList titles;
        QStringList visible;
        for (QAction* a : m_main->menuBar()->actions()) {
            titles << a->text();
            if (a->isVisible())
                visible << a->text();
        }
        QCOMPARE(titles, (QStringList{"&File", "&Edit", "&Lookup", "&Setup ", "&Database", "&Help"}));
        QCOMPARE(visible, (QStringList{"&File", "&Edit", "&Lookup", "&Setup ", "&Help"}));
        auto menu = [this](const char* name) { return m_main->findChild<QMenu*>(name); };
        // Separators have object names too, so the lists check where the dividing lines stand as
        // well as the commands.
        QCOMPARE(actionNames(menu("mnuFile")), (QStringList{"mnuD2_0", "mnuSetupPrinter", "mnuD3_0", "mnuExit"}));
        QCOMPARE(actionNames(menu("mnuEditMain")), (QStringList{"mnuPhonebook", "mnuEnvelopes", "mnuStamps"}));
        QCOMPARE(actionNames(menu("mnuLookup")),
                 (QStringList{"mnuDialer", "mnuD5", "mnuAddress", "mnuPostage", "mnuD4", "mnuOneEnvelope"}));
        QCOMPARE(actionNames(menu("mnuSetup")), (QStringList{"mnuModem", "mnuRates"}));
        QCOMPARE(actionNames(menu("mnuDatabase")), (QStringList{"mnuDatabaseOption_0", "mnuDatabaseOption_1"}));
        QCOMPARE(actionNames(menu("mnuHelp")),
                 (QStringList{"mnuContents", "mnuIndex", "mnuSearchHelp", "mnuD30", "mnuUpdateCheck", "mnuAutoUpdate",
                              "mnuSupport", "mnuWeb1", "mnuWeb2", "mnuD31", "mnuAbout"}));
    }

    void menuItems_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("visible");
        QTest::addColumn<bool>("separator");
        // clang-format off
        QTest::newRow("mnuD2_0") << "mnuD2_0" << "" << true << true;
        QTest::newRow("mnuSetupPrinter") << "mnuSetupPrinter" << "Setup P&rinter" << true << false;
        QTest::newRow("mnuExit") << "mnuExit" << "E&xit" << true << false;
        QTest::newRow("mnuPhonebook") << "mnuPhonebook" << "Edit &Phonebook" << true << false;
        QTest::newRow("mnuEnvelopes") << "mnuEnvelopes" << "Edit &Envelopes" << true << false;
        QTest::newRow("mnuStamps") << "mnuStamps" << "Edit &Stamp Inventory" << true << false;
        QTest::newRow("mnuDialer") << "mnuDialer" << "&Dial a Phone Number" << true << false;
        QTest::newRow("mnuD5") << "mnuD5" << "" << true << true;
        QTest::newRow("mnuAddress") << "mnuAddress" << "Lookup &Address" << true << false;
        QTest::newRow("mnuPostage") << "mnuPostage" << "&Calculate Postage" << true << false;
        QTest::newRow("mnuOneEnvelope") << "mnuOneEnvelope" << "Print &One Envelope" << true << false;
        QTest::newRow("mnuModem") << "mnuModem" << "Setup &Modem" << true << false;
        QTest::newRow("mnuRates") << "mnuRates" << "Setup &Postal Rates" << true << false;
        QTest::newRow("mnuDatabaseOption_0") << "mnuDatabaseOption_0" << "Local Database" << true << false;
        QTest::newRow("mnuDatabaseOption_1") << "mnuDatabaseOption_1" << "Network Database" << true << false;
        // With a help file the frame renames the first help item and shows its separator.
        QTest::newRow("mnuContents") << "mnuContents" << "&Contents..." << true << false;
        // Hidden items keep a row of their own, so a change that brings one of them into view
        // fails here.
        QTest::newRow("mnuIndex") << "mnuIndex" << "&Index..." << false << false;
        QTest::newRow("mnuSearchHelp") << "mnuSearchHelp" << "&Search..." << false << false;
        QTest::newRow("mnuD30") << "mnuD30" << "" << true << true;
        QTest::newRow("mnuUpdateCheck") << "mnuUpdateCheck" << "Check for updates" << true << false;
        // The load sets the caption from the automatic-update setting, which is off here.
        QTest::newRow("mnuAutoUpdate") << "mnuAutoUpdate" << "&Enable Automatic Updates" << true << false;
        QTest::newRow("mnuSupport") << "mnuSupport" << "&Technical Support" << false << false;
        QTest::newRow("mnuWeb1") << "mnuWeb1" << "Web1" << false << false;
        QTest::newRow("mnuWeb2") << "mnuWeb2" << " on the Web" << true << false;
        QTest::newRow("mnuD31") << "mnuD31" << "" << true << true;
        QTest::newRow("mnuAbout") << "mnuAbout" << "&About Program" << true << false;
        // clang-format on
    }
    void menuItems()
    {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(bool, visible);
        QFETCH(bool, separator);
        QAction* a = item(name);
        QVERIFY(a);
        QCOMPARE(a->text(), caption);
        // This is the action's own flag. The two database items are expected to be visible
        // although the menu that holds them is hidden.
        QCOMPARE(a->isVisible(), visible);
        QCOMPARE(a->isSeparator(), separator);
    }

    void everyFeatureIsEnabled_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("enabled");
        // The list leaves out the separators, the hidden help items and the two database items.
        // The name serves both as the row's tag and as its data.
        for (const char* name : {"mnuAddress", "mnuOneEnvelope", "mnuPhonebook", "mnuEnvelopes", "mnuSetupPrinter",
                                 "mnuExit", "mnuContents", "mnuWeb2", "mnuUpdateCheck", "mnuAutoUpdate", "mnuAbout",
                                 "mnuDialer", "mnuPostage", "mnuStamps", "mnuModem", "mnuRates"})
            QTest::newRow(name) << name << true;
    }
    void everyFeatureIsEnabled()
    {
        QFETCH(QString, name);
        QFETCH(bool, enabled);
        QCOMPARE(item(name)->isEnabled(), enabled);
    }

    // The calculator opens beside the main window; asking again brings the same one forward.
    void calculatePostageOpensOneCalculator()
    {
        // The password comes from the installation settings. The connection is closed again at the
        // end, so that the next test can open the database afresh.
        DataConn.OpenLocal(m_folder->file("RolvekDB.mdb"), InstallSetting("Database", "DefaultDbPassword"));
        auto calculators = [] {
            QList<QWidget*> found;
            // Windows that are loaded but hidden are top-level widgets too, so visibility is asked
            // for as well as the name.
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->objectName() == "frmPostage" && w->isVisible())
                    found << w;
            return found;
        };
        auto* b = m_main->findChild<QToolButton*>("cmdPostage");
        QTest::mouseClick(b, Qt::LeftButton);
        // Checked without waiting, so the calculator has to be up by the time the click returns.
        QCOMPARE(calculators().size(), 1);
        QPointer<QWidget> calculator = calculators().first();
        QCOMPARE(calculator->windowTitle(), program().ProgramTitle + " - Calculate Postage");
        QTRY_VERIFY(b->isEnabled()); // once the calculator is on the screen
        item("mnuPostage")->trigger();
        // Comparing the list with the first calculator's pointer proves both that there is still
        // one and that it is the same window.
        QCOMPARE(calculators(), QList<QWidget*>{calculator.data()});
        calculator->close();
        // The QPointer turns null when the window is deleted, not when it is merely hidden, so
        // this waits for the close to be complete.
        QTRY_VERIFY(!calculator);
        DataConn.Close();
    }

    // SETUP shows a fresh setup window with both frames; the Setup menu's items one frame each.
    void setupOpensWithItsFrames_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("rates");
        QTest::addColumn<bool>("modem");
        // clang-format off
        QTest::newRow("SETUP") << "cmdSetup" << true << true;
        QTest::newRow("Setup Modem") << "mnuModem" << false << true;
        QTest::newRow("Setup Postal Rates") << "mnuRates" << true << false;
        // clang-format on
    }
    void setupOpensWithItsFrames()
    {
        QFETCH(QString, command);
        // Remembered because the setup window's return shows the main window, and the visibility
        // is put back at the end.
        const bool mainShown = m_main->isVisible();
        DataConn.OpenLocal(m_folder->file("RolvekDB.mdb"), InstallSetting("Database", "DefaultDbPassword"));
        // The setup window's field rules are in the control database, open as in the program.
        ControlDb.OpenLocal(m_folder->file("rolvek.CFG"), InstallSetting("Database", "ControlDbPassword"));
        // A menu item's name matches no tool button, so the lookup gives null for it and the
        // command is taken as a menu item. That lets one column hold both kinds of name.
        if (auto* b = m_main->findChild<QToolButton*>(command))
            QTest::mouseClick(b, Qt::LeftButton);
        else
            item(command)->trigger();
        QPointer<QWidget> setup;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == "frmSetup" && w->isVisible())
                setup = w;
        QVERIFY(setup);
        // QTEST compares with the column of the name given last. isHidden() asks whether the frame
        // itself was hidden, whatever the state of the window around it.
        QTEST(!setup->findChild<QWidget*>("Rates_Frame")->isHidden(), "rates");
        QTEST(!setup->findChild<QWidget*>("Modem_Frame")->isHidden(), "modem");
        setup->close();
        // The main window comes back as part of the setup window's going, so its visibility can be
        // checked once the pointer is null.
        QTRY_VERIFY(!setup);
        // The setup's return shows the main window; the tests after this one start from it hidden.
        QVERIFY(m_main->isVisible());
        m_main->setVisible(mainShown);
        ControlDb.Close();
        DataConn.Close();
    }

    void databaseMenuHoldsTheLocalCheck()
    {
        QVERIFY(item("mnuDatabaseOption_0")->isChecked());
        QVERIFY(!item("mnuDatabaseOption_1")->isChecked());
    }

    void iconStore()
    {
        for (int i = 0; i < MainMenu::PictureCount; ++i) {
            auto* picture = m_main->findChild<QLabel*>(QString("imgPicture_%1").arg(i));
            QVERIFY2(picture, qPrintable(QString::number(i)));
            const QIcon stored = storedPicture(picture);
            QVERIFY(!stored.isNull());
            // The main window may itself be hidden here, which would make a plain isVisible()
            // false for any child. isVisibleTo() asks whether the label would show if the main
            // window did.
            QVERIFY(!picture->isVisibleTo(m_main));
            // The picture kept with the label and the one handed out by index must be equal pixel
            // for pixel.
            QCOMPARE(stored.pixmap(48).toImage(), MainMenu::imgPicture(i).toImage());
        }
        // The first index past the end gives a null picture, so a caller with a number out of
        // range gets an empty result.
        QVERIFY(MainMenu::imgPicture(MainMenu::PictureCount).isNull());
        // The toolbar commands each have a picture of their own.
        QSet<QByteArray> distinct;
        // These are 22 indexes: 0 to 15, then 17 to 19 and 21 to 23. Numbers 16 and 20 are left
        // out, so they may repeat another picture without failing the test.
        for (int i : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 17, 18, 19, 21, 22, 23}) {
            const QImage image = MainMenu::imgPicture(i).toImage();
            // This constructor copies the pixels, which the set needs because the image goes away
            // at the end of each turn. Equal pictures give equal bytes and merge into one entry,
            // lowering the count.
            distinct.insert(QByteArray(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes()));
        }
        QCOMPARE(distinct.size(), 22);
    }

    void labelsStartEmpty()
    {
        // Holds only while no printer has been chosen, so this test has to stay ahead of the one
        // that sets up a printer.
        QCOMPARE(m_main->findChild<QLabel*>("Current_Printer")->text(), QString());
        // Index 0 is the caption and index 1 the location under it, each with a label of its own.
        m_main->setDatabaseLabel(0, "Local Database Location:");
        m_main->setDatabaseLabel(1, m_folder->file("RolvekDB.mdb"));
        QCOMPARE(m_main->findChild<QLabel*>("lblDatabase_0")->text(), QString("Local Database Location:"));
        QCOMPARE(m_main->findChild<QLabel*>("lblDatabase_1")->text(), m_folder->file("RolvekDB.mdb"));
    }

    void setupPrinterShowsTheActivePrinter()
    {
        QTemporaryDir dir;
        // With the script enabled, the dialog takes its answers from a queue. An answer must be
        // queued before each trigger.
        CommonDialogScript::enable();
        PrinterTarget office = PrinterTarget::pdf(dir.filePath("office.pdf"));
        // A PDF target under a name of its own gives the label a known text on any machine,
        // whatever printers are installed.
        office.deviceName = "Office Laser";
        CommonDialogScript::queuePrinter(office);
        item("mnuSetupPrinter")->trigger();
        QCOMPARE(CommonDialogScript::shown().size(), 1);
        QCOMPARE(m_main->findChild<QLabel*>("Current_Printer")->text(), QString("Active Printer: Office Laser"));
        // A cancelled dialog keeps the printer, and the label still names it.
        CommonDialog1().CancelError = true;
        CommonDialogScript::queueCancel();
        item("mnuSetupPrinter")->trigger();
        QCOMPARE(m_main->findChild<QLabel*>("Current_Printer")->text(), QString("Active Printer: Office Laser"));
        QCOMPARE(m_seams->endCount(), 0);
        // The dialog object is shared by the program, so its flag and the script are put back for
        // the tests that follow.
        CommonDialog1().CancelError = false;
        CommonDialogScript::disable();
    }

    // The button and the menu item open the one envelope size editor beside the main window.
    void envelopesOpensTheSizeEditor()
    {
        ControlDb.OpenLocal(m_folder->file("rolvek.CFG"), InstallSetting("Database", "ControlDbPassword"));
        DataConn.OpenLocal(m_folder->file("RolvekDB.mdb"), InstallSetting("Database", "DefaultDbPassword"));
        m_main->findChild<QToolButton*>("cmdEnvelopes")->click();
        // Checked straight after the click: the editor is loaded and shown before the button's
        // handler returns.
        frmEnvelope* editor = frmEnvelope::loaded();
        QVERIFY(editor);
        QVERIFY(editor->isVisible());
        // As the window is not modal, the main window stays usable, and the menu item can be
        // triggered below while the editor is open.
        QVERIFY(!editor->isModal());
        QCOMPARE(editor->windowTitle(), QString("Rolvek Address Book - Envelope Maintenance"));
        QTRY_VERIFY(m_main->findChild<QToolButton*>("cmdEnvelopes")->isEnabled()); // once the editor is on the screen
        QVERIFY(logEntries().contains("Loading Edit Envelope Formats Screen"));
        item("mnuEnvelopes")->trigger();
        // The menu item finds the editor already loaded and must not replace it.
        QCOMPARE(frmEnvelope::loaded(), editor);
        editor->close();
        QTRY_VERIFY(!frmEnvelope::loaded());
        QCOMPARE(m_seams->endCount(), 0);
        // The shared recordset outlives the editor. It is replaced by an empty one before the
        // databases are closed, so that it does not stay open on a closed database.
        sharedRecordsets().EnvelopesRecordset = Recordset();
        DataConn.Close();
        ControlDb.Close();
    }

    // Lookup Address offers the home and office choice; Print One Envelope opens the same window without it.
    void addressingWindowOffersTheChoiceByItem_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("offered");
        // clang-format off
        QTest::newRow("mnuAddress") << "mnuAddress" << true;
        QTest::newRow("mnuOneEnvelope") << "mnuOneEnvelope" << false;
        // clang-format on
    }

    void addressingWindowOffersTheChoiceByItem()
    {
        QFETCH(QString, command);
        QFETCH(bool, offered);
        ControlDb.OpenLocal(m_folder->file("rolvek.CFG"), InstallSetting("Database", "ControlDbPassword"));
        DataConn.OpenLocal(m_folder->file("RolvekDB.mdb"), InstallSetting("Database", "DefaultDbPassword"));
        // An empty optional means that the window never appeared. It differs from both true and
        // false, so that case cannot pass for a disabled frame.
        std::optional<bool> seen;
        QTimer poll;
        // Triggering the item does not return while the modal window is up, so the window is
        // examined from a timer, which fires in the modal window's own event loop.
        connect(&poll, &QTimer::timeout, [&] {
            QWidget* window = QApplication::activeModalWidget();
            // The timer goes on firing every 20 ms. The test of seen makes the first sighting
            // count and keeps a window on its way out from being read again.
            if (seen || !window || window->objectName() != "frmAddress" || !window->isVisible())
                return;
            seen = window->findChild<QWidget*>("FrameOptions")->isEnabled();
            // Closing the window lets the trigger below return; without it the test would hang.
            window->close();
        });
        // Started before the trigger, since nothing after the trigger runs until the window has
        // closed.
        poll.start(20);
        item(command)->trigger();
        QCOMPARE(seen, std::optional<bool>(offered));
        QTRY_VERIFY(!QApplication::activeModalWidget());
        QVERIFY(m_main->isVisible()); // the main window comes back when the addressing window has gone
        // Later tests expect to find the main window as it was, so it is hidden again.
        m_main->hide();
        DataConn.Close();
        ControlDb.Close();
    }

    // The button opens the report window of the main window's reports, modally, and stays off meanwhile.
    void reportsOpensTheReportWindow()
    {
        ControlDb.OpenLocal(m_folder->file("rolvek.CFG"), InstallSetting("Database", "ControlDbPassword"));
        auto* button = m_main->findChild<QToolButton*>("cmdReport");
        bool seen = false;
        bool disabled = false;
        int listed = 0;
        QString caller;
        QTimer poll;
        // The same arrangement as for the addressing window: the click blocks, and the timer looks
        // at the report window, notes what it sees and leaves it by its own Return command.
        connect(&poll, &QTimer::timeout, [&] {
            frmReports* window = frmReports::loaded();
            if (seen || !window || !window->isVisible())
                return;
            seen = true;
            // Has to be read here, as the button is enabled again by the time the click returns.
            disabled = !button->isEnabled();
            listed = window->findChild<QComboBox*>("cboReportNames")->count();
            caller = window->ListedFormKey;
            window->mnuReturn_Click();
        });
        poll.start(20);
        button->click();
        // If the window never came up, the other values would still be at their starting state, so
        // this is checked first.
        QVERIFY(seen);
        QVERIFY(disabled);
        QCOMPARE(listed, 3);
        QCOMPARE(caller, QString("MainMenu"));
        QVERIFY(button->isEnabled());
        QVERIFY(!frmReports::loaded());
        QCOMPARE(m_seams->endCount(), 0);
        ControlDb.Close();
    }

    // The report window's toolbar shows its enabled commands in the icon store's pictures, none of
    // them looking greyed.
    void reportWindowPicturesLookEnabled()
    {
        ControlDb.OpenLocal(m_folder->file("rolvek.CFG"), InstallSetting("Database", "ControlDbPassword"));
        // The pdf and text commands are expected to be enabled below, so both options are switched
        // on. The scoped values put the old settings back even when a check ends the test early.
        const test::ScopedValue pdf(settings().Opt1, true);
        const test::ScopedValue text(settings().Opt2, true);
        QStringList greyed;
        QStringList seen;
        QTimer poll;
        connect(&poll, &QTimer::timeout, [&] {
            frmReports* window = frmReports::loaded();
            // The list of buttons seen also tells whether the window has been examined, so a
            // second tick changes nothing.
            if (!seen.isEmpty() || !window || !window->isVisible())
                return;
            // A report is chosen first, so that the commands are looked at with something to work
            // on.
            window->findChild<QComboBox*>("cboReportNames")->setCurrentIndex(0);
            for (const char* key : {"print", "view", "pdf", "text", "return"}) {
                auto* button = window->findChild<QToolButton*>(key);
                // A missing or disabled button is passed over here but not forgiven: its key is
                // then absent from the list compared at the end.
                if (!button || !button->isEnabled())
                    continue;
                seen << key;
                if (!looksEnabled(button->icon().pixmap(32, QIcon::Normal).toImage()))
                    greyed << key;
            }
            window->mnuReturn_Click();
        });
        poll.start(20);
        m_main->findChild<QToolButton*>("cmdReport")->click();
        // Without this comparison the next check would pass when no button had been examined at
        // all.
        QCOMPARE(seen, (QStringList{"print", "view", "pdf", "text", "return"}));
        QVERIFY2(greyed.isEmpty(), qPrintable("greyed: " + greyed.join(", ")));
        ControlDb.Close();
    }

    void activationFromAnotherWindowOfTheProgram()
    {
        m_main->show();
        QVERIFY(QTest::qWaitForWindowActive(m_main));
        // The splash window serves as another window of the program. Its title ends in "Program
        // initialization", and that part of the title appears in the log entry expected below.
        SplashScreen splash;
        splash.show();
        QVERIFY(QTest::qWaitForWindowActive(&splash));
        // Counted beforehand because earlier tests may have left the same entry in the log.
        const qsizetype before = logEntries().count("Loading Program initialization Screen");
        QVERIFY(test::activate(m_main));
        QTRY_COMPARE(logEntries().count("Loading Program initialization Screen"), before + 1);
        QCOMPARE(logEntries().last(), QString("Please select an item from the menu bar"));
        QCOMPARE(statusPanel(m_main, 1)->text(), QString("Please select an item from the menu bar"));
        // No wait cursor may be left behind after the activation.
        QVERIFY(!QApplication::overrideCursor());

        // Coming back from something that is not one of the program's windows changes nothing.
        QWidget other;
        other.show();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        const QStringList quiet = logEntries();
        QVERIFY(test::activate(m_main));
        // That nothing is logged cannot be waited for, so a fixed 50 ms gives a late entry time to
        // appear before the log is compared.
        QTest::qWait(50);
        QCOMPARE(logEntries(), quiet);
    }

    void helpTopicsOpensTheMainWindowsPage()
    {
        m_main->show();
        // The main window is made active first, since the page expected below is the one that
        // belongs to it.
        QVERIFY(test::activate(m_main));
        item("mnuContents")->trigger();
        QVERIFY(HelpWindow::openWindow());
        QCOMPARE(QFileInfo(HelpWindow::openWindow()->currentPage().toLocalFile()).fileName(), QString("MainMenu.html"));
        // Removed so that no help window stays open in front of the tests that follow.
        delete HelpWindow::openWindow();
    }

    void webLinkOpensItsAddress()
    {
        settings().Web2URL = "http://www.rolvek.example";
        // Calls recorded by earlier tests are dropped, so the count of 1 below belongs to this
        // trigger alone.
        Shell::Script::clear();
        item("mnuWeb2")->trigger();
        QCOMPARE(Shell::Script::calls().size(), 1);
        QCOMPARE(Shell::Script::calls().first().kind, QString("openUrl"));
        QCOMPARE(Shell::Script::calls().first().target, settings().Web2URL);
    }

    void exitEndsTheProgram_data()
    {
        QTest::addColumn<QString>("how");
        // clang-format off
        QTest::newRow("EXIT button") << "cmdExit";
        QTest::newRow("File, Exit") << "mnuExit";
        QTest::newRow("close box") << "close";
        // clang-format on
    }
    void exitEndsTheProgram()
    {
        QFETCH(QString, how);
        m_main->show();
        // The seams count requests to end the program instead of letting the process stop. The
        // total runs on over the tests, hence the comparison with the value before.
        const int before = m_seams->endCount();
        if (how == "cmdExit")
            QTest::mouseClick(m_main->findChild<QToolButton*>("cmdExit"), Qt::LeftButton);
        else if (how == "mnuExit")
            item("mnuExit")->trigger();
        else
            m_main->close();
        // Exactly one more: a way out that also closes the window must not ask for the end twice.
        QCOMPARE(m_seams->endCount(), before + 1);
        QCOMPARE(m_seams->lastExitCode(), 0);
        // A button is switched off while its command runs. As the process lives on under the
        // seams, it must be usable again for the next test.
        QVERIFY(m_main->findChild<QToolButton*>("cmdExit")->isEnabled());
    }

    void splashWindow()
    {
        SplashScreen splash;
        QCOMPARE(splash.windowTitle(), QString("Rolvek Address Book - Program initialization"));
        QCOMPARE(splash.findChild<QLabel*>("SubTitle")->text(), QString("Rolvek Address Book "));
        // The setting is not shown as stored, so the expected text goes through the same
        // conversion. The next check makes sure that the conversion left its separator in the
        // result.
        QCOMPARE(splash.findChild<QLabel*>("CompanyName")->text(),
                 SplashScreen::companyDisplayText(InstallSetting("Company", "CompanyText")));
        QVERIFY(splash.findChild<QLabel*>("CompanyName")->text().contains(" * "));
        QCOMPARE(splash.size(), twipsToPixels(QSize(9630, 7260)));
        // Equal minimum and maximum sizes mean that the user cannot resize the window.
        QCOMPARE(splash.minimumSize(), splash.maximumSize());
        QVERIFY(!splash.findChild<QStatusBar*>("StatusBar1")->isVisibleTo(&splash));
        QVERIFY(!(splash.windowFlags() & Qt::WindowMaximizeButtonHint));
        QVERIFY(!(splash.windowFlags() & Qt::WindowMinimizeButtonHint));
        // The company line keeps its distance from the bottom edge as the frame enlarges the window.
        QLabel* company = splash.findChild<QLabel*>("CompanyName");
        // A label at 368 with a height of 20 has its bottom at 387, because QRect counts the last
        // row as inside. In a window 420 high that leaves 33 pixels, and the same 33 must remain
        // in the taller one.
        QCOMPARE(splash.height() - company->geometry().bottom(), 420 - (368 + 20 - 1));
        QVERIFY(logEntries().contains("Form Loaded: SplashScreen"));
    }

    // Start-up reads the background picture ahead, beside its other work; a splash window made
    // without that reads it itself.
    void splashWindowShowsItsBackground_data()
    {
        QTest::addColumn<bool>("readAhead");
        // clang-format off
        QTest::newRow("read ahead") << true;
        QTest::newRow("read by the window") << false;
        // clang-format on
    }
    void splashWindowShowsItsBackground()
    {
        QFETCH(bool, readAhead);
        if (readAhead)
            SplashScreen::readBackgroundAhead();
        SplashScreen splash;
        const QImage shown = splash.findChild<QLabel*>("imgBackground")->pixmap().toImage();
        const QImage picture(":/pictures/splash.png");
        // Two null images would compare as equal, so the resource must be proved to load before
        // the comparison means anything.
        QVERIFY(!picture.isNull());
        // Both are brought to one format, since a picture that has passed through a pixmap may be
        // stored differently from one read directly.
        QCOMPARE(shown.convertToFormat(QImage::Format_RGB32), picture.convertToFormat(QImage::Format_RGB32));
    }

    // The Dialer button opens the phone dialer in place of the main window, which comes back after.
    void dialerButtonOpensThePhoneDialer()
    {
        // The current main window is fetched here instead of using m_main, and is shown first so
        // that its hiding can be observed.
        MainMenu* mainWindow = MainMenu::instance();
        mainWindow->show();
        QVERIFY(QTest::qWaitForWindowExposed(mainWindow));
        DataConn.OpenLocal(m_folder->file("RolvekDB.mdb"), InstallSetting("Database", "DefaultDbPassword"));
        QTest::mouseClick(mainWindow->findChild<QToolButton*>("cmdDialer"), Qt::LeftButton);
        QVERIFY(formLoaded<frmDial>());
        QCOMPARE(boxTitle(), QString("Personal Phone List"));
        QVERIFY(!mainWindow->isVisible());
        QTRY_VERIFY(mainWindow->findChild<QToolButton*>("cmdDialer")->isEnabled()); // once the dialer is on the screen
        QVERIFY(logEntries().contains("Loading Personal Phone List Screen"));
        formSlot<frmDial>()->close();
        // The close is completed in the event loop, so the form's slot is polled until it is
        // empty.
        QTRY_VERIFY(!formLoaded<frmDial>());
        QVERIFY(mainWindow->isVisible());
        // The second round goes through the menu item and also shows that the dialer can be opened
        // again after it has been closed.
        mainWindow->findChild<QAction*>("mnuDialer")->trigger();
        QVERIFY(formLoaded<frmDial>());
        formSlot<frmDial>()->close();
        QTRY_VERIFY(!formLoaded<frmDial>());
        DataConn.Close();
    }

    // Each feature window shows the main window again at its Return, or leaves it showing beside it;
    // the main window's activation then names the window it comes back from ("Loading <its title>
    // Screen") and invites a choice from its menu, whatever the window left in its status bar.
    void featureWindowsReturnToTheMenuInvitation_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("window");
        QTest::addColumn<bool>("hidesMain");
        QTest::addColumn<QString>("loading");
        // clang-format off
        QTest::newRow("contact editor")  << "cmdPhonebook" << "frmPersonal" << true  << "Loading Kestrove Maintenance Screen";
        QTest::newRow("dialer")          << "cmdDialer"    << "frmDial"     << true  << "Loading Personal Phone List Screen";
        QTest::newRow("stamp inventory") << "cmdStamps"    << "frmStamps"   << true  << "Loading Stamp Inventory Screen";
        QTest::newRow("label window")    << "cmdLabels"    << "frmLabels"   << true  << "Loading Label Addresser Screen";
        QTest::newRow("envelope sizes")  << "cmdEnvelopes" << "frmEnvelope" << false << "Loading Envelope Maintenance Screen";
        QTest::newRow("calculator")      << "cmdPostage"   << "frmPostage"  << false << "Loading Calculate Postage Screen";
        QTest::newRow("setup window")    << "cmdSetup"     << "frmSetup"    << false << "Loading Setup Postage/Com Screen";
        // clang-format on
    }
    void featureWindowsReturnToTheMenuInvitation()
    {
        QFETCH(QString, button);
        QFETCH(QString, window);
        QFETCH(bool, hidesMain);
        QFETCH(QString, loading);
        MainMenu* mainWindow = MainMenu::instance();
        mainWindow->show();
        // Shown already, behind what the test before left active: a window manager raises it only when asked.
        QVERIFY(test::activate(mainWindow));
        // No feature window may ask for the program's end, so the count taken here must be
        // unchanged at the end of the row.
        const int ends = m_seams->endCount();
        // A result of 0 means that the control database opened.
        QCOMPARE(OpenControlDatabase(), 0); // the windows' field rules
        DataConn.OpenLocal(m_folder->file("RolvekDB.mdb"), InstallSetting("Database", "DefaultDbPassword"));
        QTest::mouseClick(mainWindow->findChild<QToolButton*>(button), Qt::LeftButton);
        QPointer<QWidget> feature;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == window && w->isVisible())
                feature = w;
        QVERIFY(feature);
        // The feature window has to be the active one before it closes; otherwise the main window
        // would have nothing to come back from and would log no entry.
        QVERIFY(QTest::qWaitForWindowActive(feature));
        QCOMPARE(mainWindow->isVisible(), !hidesMain);
        // Clearing the text brings back the default. The invitation found later can then come only
        // from the activation and is not left over from before.
        SetStatusBar(mainWindow, QString()); // what a feature window's load may leave there
        QCOMPARE(statusPanel(mainWindow, 1)->text(), StatusDefault);
        // Taken after the window has opened, so that an entry written by its own loading is not
        // counted as the one for the return.
        const qsizetype before = logEntries().count(loading);
        feature->close();
        QTRY_VERIFY(!feature);
        if (!hidesMain)
            mainWindow->activateWindow(); // what the window manager does as the window beside it closes
        QVERIFY(QTest::qWaitForWindowActive(mainWindow));
        QTRY_COMPARE(statusPanel(mainWindow, 1)->text(), QString("Please select an item from the menu bar"));
        const QStringList log = logEntries();
        QCOMPARE(log.count(loading), before + 1);
        // The order matters as well: first the window just left is named, then the invitation
        // follows as the last entry.
        QCOMPARE(log.mid(log.size() - 2), (QStringList{loading, "Please select an item from the menu bar"}));
        QCOMPARE(m_seams->endCount(), ends);
        DataConn.Close();
        ControlDb.Close();
    }

    // One command of the main window at a time: what the user clicks or chooses on the main window
    // while the contact editor loads is dropped, and the editor alone opens. Back from it, the main
    // window names it and invites a choice.
    void commandsDuringTheEditorsLoadAreDropped_data()
    {
        QTest::addColumn<QString>("control"); // a button clicked, or a menu item chosen
        // clang-format off
        QTest::newRow("Dialer")                << "cmdDialer";
        QTest::newRow("Stamp Inventory")       << "cmdStamps";
        QTest::newRow("Envelopes")             << "cmdEnvelopes";
        QTest::newRow("Calculate Postage")     << "cmdPostage";
        QTest::newRow("SETUP")                 << "cmdSetup";
        QTest::newRow("Mailing Labels")        << "cmdLabels";
        QTest::newRow("Address an Envelope")   << "cmdAddress";
        QTest::newRow("REPORTS")               << "cmdReport";
        QTest::newRow("EXIT")                  << "cmdExit";
        QTest::newRow("Phonebook again")       << "cmdPhonebook";
        QTest::newRow("menu, Dial")            << "mnuDialer";
        QTest::newRow("menu, Print One")       << "mnuOneEnvelope";
        QTest::newRow("menu, Setup Modem")     << "mnuModem";
        QTest::newRow("menu, Exit")            << "mnuExit";
        // clang-format on
    }
    void commandsDuringTheEditorsLoadAreDropped()
    {
        QFETCH(QString, control);
        MainMenu* mainWindow = MainMenu::instance();
        mainWindow->show();
        QVERIFY(test::activate(mainWindow));
        const int ends = m_seams->endCount();
        QCOMPARE(OpenControlDatabase(), 0);
        DataConn.OpenLocal(m_folder->file("RolvekDB.mdb"), InstallSetting("Database", "DefaultDbPassword"));
        // The feature windows that must not open. The contact editor, frmPersonal, is absent
        // because it is the one window expected.
        const QStringList others{"frmDial",  "frmStamps", "frmEnvelope", "frmPostage",
                                 "frmSetup", "frmLabels", "frmAddress",  "frmReports"};
        // A modal window that opened all the same is closed again, so that a failure does not hang.
        QStringList opened;
        QTimer closer;
        connect(&closer, &QTimer::timeout, this, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (modal && others.contains(modal->objectName())) {
                // The name is noted as well as the window closed, so the comparison with an empty
                // list below still reports the failure.
                opened << modal->objectName();
                modal->close();
            }
        });
        closer.start(100);
        // The user's click comes while the first status text of the load shows.
        bool sent = false;
        // Ends with this test function, even one that fails before the click is sent.
        QTimer clicker;
        clicker.setSingleShot(true);
        // With a delay of 0 the timer fires as soon as the load first processes events, which puts
        // the click in the middle of the command.
        connect(&clicker, &QTimer::timeout, this, [&] {
            sent = true;
            // Buttons get a queued mouse click, the way real input arrives, while a menu item is
            // triggered directly.
            if (control.startsWith("cmd"))
                test::queueMouseClick(mainWindow->findChild<QToolButton*>(control));
            else
                mainWindow->findChild<QAction*>(control)->trigger();
        });
        clicker.start(0);
        // Returns after the editor's load, during which the timer above must have fired.
        QTest::mouseClick(mainWindow->findChild<QToolButton*>("cmdPhonebook"), Qt::LeftButton);
        // If the load never processed events, no click was sent and the row would prove nothing.
        QVERIFY(sent);
        // A click still waiting in the queue is delivered now, and a short wait gives a window it
        // might open time to appear before the windows are listed.
        test::deliverQueuedInput();
        QTest::qWait(50);
        closer.stop();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (others.contains(w->objectName()) && w->isVisible())
                opened << w->objectName();
        QCOMPARE(opened, QStringList());
        QCOMPARE(m_seams->endCount(), ends);
        QPointer<QWidget> editor;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == "frmPersonal" && w->isVisible())
                editor = w;
        QVERIFY(editor);
        QVERIFY(!mainWindow->isVisible());
        // Enabled again once the editor is on the screen.
        QTRY_VERIFY(editor->windowHandle() && editor->windowHandle()->isExposed());
        // All tool buttons are looked at, not just Phonebook, because the whole window is barred
        // from commands during a load.
        for (QToolButton* b : mainWindow->findChildren<QToolButton*>())
            QTRY_VERIFY2(b->isEnabled(), qPrintable(b->objectName()));

        editor->close();
        QTRY_VERIFY(!editor);
        QVERIFY(QTest::qWaitForWindowActive(mainWindow));
        QTRY_COMPARE(statusPanel(mainWindow, 1)->text(), QString("Please select an item from the menu bar"));
        const QStringList log = logEntries();
        QCOMPARE(log.mid(log.size() - 2),
                 (QStringList{"Loading Kestrove Maintenance Screen", "Please select an item from the menu bar"}));
        for (QWidget* w : QApplication::topLevelWidgets())
            if (others.contains(w->objectName()))
                w->close();
        // Polls until none of the named windows is visible, so the next row starts with a clear
        // screen.
        QTRY_VERIFY(std::none_of(others.begin(), others.end(), [](const QString& name) {
            const QList<QWidget*> all = QApplication::topLevelWidgets();
            return std::any_of(all.begin(), all.end(),
                               [&](QWidget* w) { return w->objectName() == name && w->isVisible(); });
        }));
        DataConn.Close();
        ControlDb.Close();
    }

    // A click that comes as a window is shown beside this one (the calculator, the setup window, the
    // envelope sizes), before it is on the screen, belongs to the command still loading it: dropped,
    // and that window stays the one opened. So is a click that comes once the command's handler has
    // returned while the window system has yet to map the window (where it has mapped it by then, the
    // click is the user's next command).
    void commandsDuringTheLoadOfAWindowBesideAreDropped_data()
    {
        QTest::addColumn<QString>("opener");
        QTest::addColumn<QString>("opened");
        QTest::addColumn<QString>("control");
        QTest::addColumn<bool>("afterTheHandler");
        // Pairs of a readable name for the row's tag and the button's object name.
        const std::pair<const char*, const char*> buttons[] = {
            {"Dialer", "cmdDialer"}, {"Stamp Inventory", "cmdStamps"},    {"Envelopes", "cmdEnvelopes"},
            {"SETUP", "cmdSetup"},   {"Mailing Labels", "cmdLabels"},     {"Phonebook", "cmdPhonebook"},
            {"EXIT", "cmdExit"},     {"Calculate Postage", "cmdPostage"},
        };
        // These three windows open beside the main window, which therefore stays visible and can
        // still be clicked.
        const std::tuple<const char*, const char*, const char*> openers[] = {
            {"calculator", "cmdPostage", "frmPostage"},
            {"setup", "cmdSetup", "frmSetup"},
            {"envelope sizes", "cmdEnvelopes", "frmEnvelope"},
        };
        for (const auto& [window, opener, opened] : openers) {
            for (const auto& [name, control] : buttons) {
                // A window's own button is skipped. With 7 of the 8 buttons left for each of 3
                // openers and two moments for the click, the table has 42 rows. The conversion to
                // QString makes this compare text and not pointers.
                if (QString(control) == opener)
                    continue;
                // Gives tags such as "calculator: Dialer, as it is shown", which are unique within
                // the table.
                const QString row = QString("%1: %2, ").arg(window, name);
                QTest::newRow(qPrintable(row + "as it is shown")) << opener << opened << control << false;
                QTest::newRow(qPrintable(row + "before it is mapped")) << opener << opened << control << true;
            }
        }
    }
    void commandsDuringTheLoadOfAWindowBesideAreDropped()
    {
        QFETCH(QString, opener);
        QFETCH(QString, opened);
        QFETCH(QString, control);
        QFETCH(bool, afterTheHandler);
        MainMenu* mainWindow = MainMenu::instance();
        mainWindow->show();
        QVERIFY(test::activate(mainWindow));
        const int ends = m_seams->endCount();
        QCOMPARE(OpenControlDatabase(), 0);
        DataConn.OpenLocal(m_folder->file("RolvekDB.mdb"), InstallSetting("Database", "DefaultDbPassword"));
        // Windows already visible are remembered by name, so that the later list holds just what
        // this command brought up.
        const QSet<QString> before = [] {
            QSet<QString> names;
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->isVisible())
                    names << w->objectName();
            return names;
        }();
        bool sent = false;
        const auto click = [&] {
            sent = true;
            test::queueMouseClick(mainWindow->findChild<QToolButton*>(control));
        };
        // Has to exist before the opener is clicked. In the first kind of row the click is queued
        // inside the Show event, while the opener's handler is still running.
        ShownWatch shown(opened, [&] {
            if (!afterTheHandler)
                click();
        });
        QTest::mouseClick(mainWindow->findChild<QToolButton*>(opener), Qt::LeftButton);
        if (afterTheHandler) {
            // Stays null when the expected window did not appear. The row then takes the branch
            // that sends no click, and the comparison of the names below reports the failure.
            const QWindow* window = nullptr;
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->objectName() == opened && w->isVisible())
                    window = w->windowHandle();
            // isExposed() is false until the window system has put the window on the screen, which
            // is the span this kind of row is about.
            if (window && !window->isExposed())
                click();
            else
                sent = true; // on the screen already: no click can come before it
        }
        QVERIFY(sent);
        // Whatever was queued is handled here, before the windows are listed; a click that got
        // through would add a second name or replace the first.
        test::deliverQueuedInput();
        QStringList shownNow;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && !before.contains(w->objectName()))
                shownNow << w->objectName();
        QCOMPARE(shownNow, QStringList{opened});
        QCOMPARE(m_seams->endCount(), ends);
        QVERIFY(mainWindow->isVisible());
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == opened)
                w->close();
        // The opener is enabled again once its command is over. Waiting for that keeps the next
        // row from clicking a disabled button.
        QTRY_VERIFY(mainWindow->findChild<QToolButton*>(opener)->isEnabled());
        DataConn.Close();
        ControlDb.Close();
    }

    // Mailing Labels opens the label window in place of the main window, which comes back when it closes.
    void mailingLabelsOpensTheLabelWindow()
    {
        MainMenu* mainWindow = MainMenu::instance();
        mainWindow->show();
        QVERIFY(QTest::qWaitForWindowExposed(mainWindow));
        DataConn.OpenLocal(m_folder->file("RolvekDB.mdb"), InstallSetting("Database", "DefaultDbPassword"));
        QToolButton* labels = mainWindow->findChild<QToolButton*>("cmdLabels");
        QTest::mouseClick(labels, Qt::LeftButton);
        QVERIFY(formLoaded<frmLabels>());
        frmLabels* window = formSlot<frmLabels>();
        QVERIFY(window->isVisible());
        QVERIFY(!window->isModal());
        // The label window has two label formats to offer from the database in the test folder.
        QCOMPARE(window->findChild<QComboBox*>("cboLabelName")->count(), 2);
        QVERIFY(!mainWindow->isVisible());
        QTRY_VERIFY(labels->isEnabled()); // once the label window is on the screen
        window->close();
        QTRY_VERIFY(!formLoaded<frmLabels>());
        QVERIFY(mainWindow->isVisible());
        DataConn.Close();
    }

    // A program the shell waits for shows "Processing..." in the active window's status bar.
    void waitingShowsInTheActiveWindow()
    {
        // Connects the common services with the shell. The status call below goes through
        // common::services and knows nothing of the main window.
        registerShellServices();
        MainMenu* mainWindow = MainMenu::instance();
        // Hidden before and shown again, it is the active window again, whatever the window system told.
        QVERIFY(test::activate(mainWindow));
        common::services.showStatus("Processing...");
        QCOMPARE(statusPanel(mainWindow, 1)->text(), QString("Processing..."));
    }

    void fatalErrorEndsWithItsOwnStatus()
    {
        registerShellServices();
        MainMenu* mainWindow = MainMenu::instance();
        mainWindow->show();
        const int before = m_seams->endCount();
        ReportUnexpectedError("MainMenu:Test", RtError(Err::InvalidProcedureCall));
        // The unloading must not add an end of its own: a second request would make the count two
        // higher, or leave the exit code of an ordinary exit.
        QCOMPARE(m_seams->endCount(), before + 1); // the main window's unloading does not end it first
        // An ordinary exit gives 0, so 1 lets whoever started the program tell the two apart.
        QCOMPARE(m_seams->lastExitCode(), 1);
        // The main window is gone after this, so the next test has a new one made by instance().
        QTRY_VERIFY(!MainMenu::loaded());
    }

    // Last: the logoff unloads the main window for good.
    void logoffUnloadsWithoutEnding()
    {
        // Made anew here, since the fatal error before has unloaded the earlier window.
        MainMenu* mainWindow = MainMenu::instance();
        mainWindow->show();
        const int before = m_seams->endCount();
        frmLogoff logoff;
        // Called directly on a window that is never shown, so no countdown has to run.
        logoff.DoLogoff();
        // Closing the main window by its close box adds one to this count. Under a logoff the same
        // window must go without asking for the end of the program.
        QCOMPARE(m_seams->endCount(), before);
        QTRY_VERIFY(!MainMenu::loaded());
    }
};

// Supplies a main function with a QApplication and runs the tests. The include after it is needed
// because the class with Q_OBJECT is declared in a source file and not in a header.
QTEST_MAIN(TestMainMenu)
#include "test_mainmenu.moc"
