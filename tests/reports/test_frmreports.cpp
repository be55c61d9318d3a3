/*
 * Drives the report window through its modal run and checks its list, calendars, commands, outputs
 * and closing. A test sets options or fills the Reports table of the control database, then calls
 * withReportWindow, which opens the window through ShowReportMenu and runs the test's checks from
 * a timer while that call is still waiting. init builds the fixture, the control database
 * connection and the icon store anew for each test, and cleanup closes the database and drops the
 * fixture. Options and catalogue rows therefore have to be set inside the test, before the window
 * opens.
 */
#include "PdfReadBack.h"
#include "ReportsFixture.h"
#include "TestSupport.h"

#include "common/InstallSettings.h"
#include "common/ProgramIdentity.h"
#include "common/RunLog.h"
#include "data/modOpenControlDB.h"
#include "framework/ModalWindow.h"
#include "framework/modFormControls.h"
#include "platform/dialogs/CommonDialog.h"
#include "platform/dialogs/MsgBox.h"
#include "platform/print/Printer.h"
#include "platform/windows/Twips.h"
#include "reports/frmReports.h"
#include "reports/modReports.h"

#include <QAction>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QPointer>
#include <QStandardPaths>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

using namespace rolvek;
using namespace rolvek::test;

namespace {

// A catalogue row: window, number, name, active, range code, start date, end date.
struct CatalogueRow
{
    QString form;
    int number;
    // A QVariant so that a row can have a null name.
    QVariant name;
    bool active;
    int range;
    bool start;
    bool end;
};

// Opens the report window for the caller and runs `inside` once the window is active; the window is
// closed afterwards if `inside` left it open. The result is ShowReportMenu's.
bool withReportWindow(const QString& caller, const std::function<void(frmReports*)>& inside)
{
    bool ran = false;
    // ShowReportMenu returns only when the window has closed, so the checks have to run from this
    // timer inside its event loop. If no window opens, the timer ends with this function and
    // inside is not called.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        frmReports* w = frmReports::loaded();
        // A loaded window may not be active yet; the timer then tries again 20 ms later. The
        // checks on focus and shortcuts need the active window.
        if (ran || !w || !w->isActiveWindow())
            return;
        // The flag is set and the timer stopped before inside runs, because inside may process
        // events and a further tick would start it a second time.
        ran = true;
        poll.stop();
        // A failed QCOMPARE within inside returns from this call alone. The window is still closed
        // below, and the calling test goes on, already marked as failed.
        inside(w);
        if (frmReports::loaded())
            frmReports::loaded()->mnuReturn_Click();
    });
    poll.start(20);
    return ShowReportMenu(caller);
}

QComboBox* list(frmReports* w)
{
    return w->findChild<QComboBox*>("cboReportNames");
}

QStringList entries(frmReports* w)
{
    QStringList names;
    for (int i = 0; i < list(w)->count(); ++i)
        names << list(w)->itemText(i);
    return names;
}

// Children are found by object name, and a name the window does not have gives null.
QAction* command(frmReports* w, const char* name)
{
    return w->findChild<QAction*>(name);
}

QCalendarWidget* calendar(frmReports* w, const char* name)
{
    return w->findChild<QCalendarWidget*>(name);
}

QString caption(frmReports* w, const char* name)
{
    return w->findChild<QLabel*>(name)->text();
}

void pick(frmReports* w, const QString& name)
{
    const int index = list(w)->findText(name);
    // A combo box reports no change when it is set to the index it already has, so a repeated pick
    // sends activated by hand. pickingAReportSetsItsCalendars needs this to pick the Christmas
    // list twice in a row.
    if (index == list(w)->currentIndex())
        emit list(w)->activated(index);
    else
        list(w)->setCurrentIndex(index);
    // A person's next pick comes after the window has taken this one.
    QCoreApplication::processEvents();
}

} // namespace

class TestFrmReports : public QObject
{
    Q_OBJECT

    Seams m_seams;
    // Receives the PDF that takes the place of paper in everyOutputFromTheWindow.
    QTemporaryDir m_out;
    QTemporaryDir m_home;
    std::unique_ptr<ReportsFixture> m_fixture;
    // Owns the picture labels handed to setIconStore; it is a member so that they outlive init.
    std::unique_ptr<QWidget> m_icons;

    ReportsFixture& f() { return *m_fixture; }

    // Replaces the whole catalogue. levels goes by position with rows, and a row beyond its end
    // gets level 0. Ask for withUserLevel at most once in a test, as adding the same column a
    // second time fails.
    void setCatalogue(const QList<CatalogueRow>& rows, bool withUserLevel = false, const QList<int>& levels = {})
    {
        ControlDb.Execute("DELETE FROM Reports");
        if (withUserLevel)
            ControlDb.Execute("ALTER TABLE Reports ADD COLUMN UserLevel SMALLINT");
        for (int i = 0; i < rows.size(); ++i) {
            const CatalogueRow& r = rows[i];
            // The yes/no columns take -1 for true and 0 for false.
            ControlDb.Execute("INSERT INTO Reports (ReportForm, ReportNumber, ReportName, IsActive, DateRange, "
                              "UseStartDate, UseEndDate) VALUES (?, ?, ?, ?, ?, ?, ?)",
                              {r.form, r.number, r.name, r.active ? -1 : 0, r.range, r.start ? -1 : 0, r.end ? -1 : 0});
            // The row is found again by form and number, so that pair must be unique among the
            // rows.
            if (withUserLevel)
                ControlDb.Execute("UPDATE Reports SET UserLevel = ? WHERE ReportForm = ? AND ReportNumber = ?",
                                  {levels.value(i), r.form, r.number});
        }
    }

private Q_SLOTS:
    // The text file goes to the home folder: a throwaway one.
    void initTestCase()
    {
        qputenv("HOME", m_home.path().toUtf8());
        // On Linux, Qt looks up the documents folder in a file under XDG_CONFIG_HOME, so HOME
        // alone is not enough. textFileThroughTheSaveBox deletes that whole folder at its end, and
        // without these two settings it would be the user's own.
        qputenv("XDG_CONFIG_HOME", (m_home.path() + "/.config").toUtf8());
    }
    void init()
    {
        m_fixture = std::make_unique<ReportsFixture>();
        // The run log of each test is in its own program folder.
        resetLogForNewRun();
        // The database file is the one in this test's fixture, so the fixture has to exist first.
        ControlDb.OpenLocal(f().file("rolvek.CFG"), InstallSetting("Database", "ControlDbPassword"));
        m_icons = std::make_unique<QWidget>();
        // Twenty-four pictures in distinct colours, hue 0 to 345 in steps of 15, named
        // imgPicture_0 to imgPicture_23. The labels belong to m_icons and go with it.
        for (int i = 0; i < 24; ++i) {
            QPixmap picture(32, 32);
            picture.fill(QColor::fromHsv(i * 15, 255, 255));
            auto* label = new QLabel(m_icons.get());
            label->setObjectName(QString("imgPicture_%1").arg(i));
            label->setPixmap(picture);
        }
        setIconStore(m_icons.get());
        QFile::remove(QDir::home().filePath("ROLVEK.TXT"));
        // Both options are off unless a test turns them on, which keeps the PDF and text commands
        // hidden.
        settings().Opt1 = settings().Opt2 = false;
        MsgBoxScript::clear();
        CommonDialogScript::enable();
        CommonDialogScript::clear();
        CommonDialog1() = CommonDialog();
        // The output tests look for this contact in the finished reports as "Adams, Amy".
        f().addContact({{"LastName", "Adams"},
                        {"FirstName", "Amy"},
                        {"Street", "1 Elm"},
                        {"HomePhone", "555-0001"},
                        {"Codes", 1}});
    }
    void cleanup()
    {
        CommonDialogScript::disable();
        printer().setTarget(PrinterTarget());
        // Closed before the fixture goes, since the open database file is the fixture's.
        ControlDb.Close();
        m_fixture.reset();
        // The checks stand last because a failing one returns at once and would leave out any
        // teardown after it.
        QCOMPARE(m_seams.endCount(), 0);
        // The window may be deleted a little after it closes, so this waits for it.
        QTRY_VERIFY(!frmReports::loaded());
    }

    void eachCallingWindowGetsItsReports_data()
    {
        QTest::addColumn<QString>("caller");
        // clang-format off
        QTest::newRow("main window") << "MainMenu";
        QTest::newRow("contact editor") << "frmPersonal";
        // clang-format on
    }
    void eachCallingWindowGetsItsReports()
    {
        QFETCH(QString, caller);
        bool modal = false;
        const bool shown = withReportWindow(caller, [&](frmReports* w) {
            // Either sign of being modal will do. The value is kept outside the lambda and checked
            // once the window has closed.
            modal = QApplication::activeModalWidget() == w || w->isModal();
            QCOMPARE(w->windowTitle(), QString("Rolvek Address Book - Report Menu"));
            QCOMPARE(entries(w), (QStringList{"Address List", "Christmas List", "Phone List"}));
            QCOMPARE(list(w)->currentIndex(), -1);
            // With several reports listed none is chosen on opening, so there is nothing to print
            // or view yet.
            QVERIFY(!command(w, "mnuPrint")->isEnabled());
            QVERIFY(!command(w, "mnuView")->isEnabled());
            // This is the height without calendars; pickingAReportSetsItsCalendars expects 6450
            // twips as soon as one shows.
            QCOMPARE(w->height(), twipsToPixels(2655));
            QCOMPARE(w->width(), twipsToPixels(6720));
            QVERIFY(!calendar(w, "calStartDate")->isVisible());
            QVERIFY(!calendar(w, "calEndDate")->isVisible());
            // The toolbar's buttons, left to right, with their tips.
            QStringList tips;
            // Hidden actions are left out, so with both options off the PDF and text buttons do
            // not appear among the tips.
            for (QAction* a : w->findChild<QToolBar*>("Toolbar1")->actions())
                if (!a->isSeparator() && a->isVisible())
                    tips << a->toolTip();
            QCOMPARE(tips, (QStringList{"Print Report", "View Report", "Return"}));
            list(w)->setFocus();
            // The hint follows the focus through the event loop, hence the wait.
            QTRY_COMPARE(statusPanel(w, 1)->text(), QString("Select a Report Name"));
        });
        QVERIFY(shown);
        QVERIFY(modal);
    }

    // Callers one after the other: each is shown its own reports, whichever came before it.
    void callersInTurnSeeTheirOwnLists()
    {
        // For frmPersonal the numbers run against the names: Contact Phones is 1 and Christmas
        // List is 2, yet Christmas List is expected first, so the order comes from the name.
        setCatalogue({{"MainMenu", 0, "Address List", true, 0, false, false},
                      {"MainMenu", 1, "Phone List", true, 0, false, false},
                      {"frmPersonal", 1, "Contact Phones", true, 0, false, false},
                      {"frmPersonal", 2, "Christmas List", true, 0, false, false}});
        const QStringList mainMenus{"Address List", "Phone List"};
        const QStringList editors{"Christmas List", "Contact Phones"};
        const QList<QPair<QString, QStringList>> turns{
            {"MainMenu", mainMenus}, {"frmPersonal", editors}, {"MainMenu", mainMenus}, {"frmPersonal", editors}};
        for (const auto& [caller, reports] : turns) {
            QStringList listed;
            QVERIFY(withReportWindow(caller, [&](frmReports* w) { listed = entries(w); }));
            // The old window must be gone before the next turn, or loaded() could hand it to the
            // next poll.
            QTRY_VERIFY(!frmReports::loaded());
            QCOMPARE(listed, reports);
        }
    }

    void aWindowWithoutReportsGetsTheNotice()
    {
        bool seen = false;
        // With no rows for the caller no window becomes active, so the lambda is not called and
        // ShowReportMenu gives false.
        QVERIFY(!withReportWindow("frmStamps", [&](frmReports*) { seen = true; }));
        QVERIFY(!seen);
        QCOMPARE(MsgBoxScript::shown().size(), 1);
        QCOMPARE(MsgBoxScript::last().text, QString("There are no reports associated with this form"));
        QCOMPARE(MsgBoxScript::last().icon, int(vbInformation));
        QCOMPARE(MsgBoxScript::last().title, QString("Rolvek Address Book - Report Menu"));
        QTRY_VERIFY(!frmReports::loaded());
    }

    void theCatalogueDecidesTheList_data()
    {
        QTest::addColumn<QList<CatalogueRow>>("rows");
        QTest::addColumn<bool>("withUserLevel");
        QTest::addColumn<QList<int>>("levels");
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<int>("chosen");
        const QString me = "frmTest";
        // clang-format off
        QTest::newRow("one row: chosen at once") << QList<CatalogueRow>{{me, 1, "Phone List", true, 0, false, false}} << false << QList<int>{} << QStringList{"Phone List"} << 0;
        // The nameless row is not listed, yet it keeps the other one from being chosen at once:
        // one entry, and chosen is still -1.
        QTest::newRow("two rows, one without a name") << QList<CatalogueRow>{{me, 1, "Phone List", true, 0, false, false}, {me, 2, QVariant(), true, 0, false, false}} << false << QList<int>{} << QStringList{"Phone List"} << -1;
        // Only the active rows of this window remain, numbers 0 and 2, put in order of name. With
        // two of them none is chosen.
        QTest::newRow("inactive and other windows' rows") << QList<CatalogueRow>{{me, 0, "B list", true, 0, false, false}, {me, 1, "A list", false, 0, false, false}, {"MainMenu", 2, "C list", true, 0, false, false}, {me, 2, "A first", true, 0, false, false}} << false << QList<int>{} << QStringList{"A first", "B list"} << -1;
        // Level 1 is left out while 0 and -1 stay, so a row is listed when its level is not above
        // the user's, here 0.
        QTest::newRow("user levels above the user's") << QList<CatalogueRow>{{me, 0, "Level 0", true, 0, false, false}, {me, 1, "Level 1", true, 0, false, false}, {me, 2, "Level -1", true, 0, false, false}} << true << QList<int>{0, 1, -1} << QStringList{"Level -1", "Level 0"} << -1;
        // The quote in the other caller's name must neither upset the lookup nor match frmTest.
        // One row of its own is left, so it is chosen at once.
        QTest::newRow("a name with a quote") << QList<CatalogueRow>{{"frm'Test", 0, "Quoted", true, 0, false, false}, {me, 1, "Mine", true, 0, false, false}} << false << QList<int>{} << QStringList{"Mine"} << 0;
        // clang-format on
    }
    void theCatalogueDecidesTheList()
    {
        QFETCH(QList<CatalogueRow>, rows);
        QFETCH(bool, withUserLevel);
        QFETCH(QList<int>, levels);
        QFETCH(QStringList, listed);
        QFETCH(int, chosen);
        setCatalogue(rows, withUserLevel, levels);
        QVERIFY(withReportWindow("frmTest", [&](frmReports* w) {
            QCOMPARE(entries(w), listed);
            QCOMPARE(list(w)->currentIndex(), chosen);
            // chosen is 0 or -1 in the data, so the commands must be enabled exactly when the sole
            // report was chosen on opening.
            QCOMPARE(command(w, "mnuPrint")->isEnabled(), chosen == 0);
            QCOMPARE(command(w, "mnuView")->isEnabled(), chosen == 0);
            QCOMPARE(w->HasUserLevelColumn, withUserLevel);
        }));
    }

    void pdfAndTextFollowTheSettings_data()
    {
        QTest::addColumn<bool>("opt1");
        QTest::addColumn<bool>("opt2");
        // clang-format off
        QTest::newRow("neither") << false << false;
        QTest::newRow("PDF") << true << false;
        QTest::newRow("text") << false << true;
        QTest::newRow("both") << true << true;
        // clang-format on
    }
    void pdfAndTextFollowTheSettings()
    {
        QFETCH(bool, opt1);
        QFETCH(bool, opt2);
        settings().Opt1 = opt1;
        settings().Opt2 = opt2;
        QVERIFY(withReportWindow("MainMenu", [&](frmReports* w) {
            const QToolBar* toolbar = w->findChild<QToolBar*>("Toolbar1");
            QCOMPARE(command(w, "mnuPDF")->isVisible(), opt1);
            QCOMPARE(command(w, "mnuText")->isVisible(), opt2);
            // A button that does not exist counts as hidden, so the null test comes before
            // isVisible.
            QCOMPARE(toolbar->findChild<QWidget*>("pdf") && toolbar->findChild<QWidget*>("pdf")->isVisible(), opt1);
            QCOMPARE(toolbar->findChild<QWidget*>("text") && toolbar->findChild<QWidget*>("text")->isVisible(), opt2);
            // Even with its option on, a command waits for a report to be picked.
            QVERIFY(!command(w, "mnuPDF")->isEnabled() && !command(w, "mnuText")->isEnabled());
            pick(w, "Phone List");
            // Picking a report enables a command only where its option is on; a hidden one stays
            // disabled.
            QCOMPARE(command(w, "mnuPDF")->isEnabled(), opt1);
            QCOMPARE(command(w, "mnuText")->isEnabled(), opt2);
        }));
    }

    void pickingAReportSetsItsCalendars()
    {
        const QDate today = QDate::currentDate();
        QVERIFY(withReportWindow("MainMenu", [&](frmReports* w) {
            // The Christmas list: the end date alone, this year.
            pick(w, "Christmas List");
            QVERIFY(command(w, "mnuPrint")->isEnabled());
            QVERIFY(!calendar(w, "calStartDate")->isVisible());
            QVERIFY(calendar(w, "calEndDate")->isVisible());
            QVERIFY(w->findChild<QLabel*>("lblEndDate")->isVisible());
            QCOMPARE(caption(w, "lblEndDate"), QString("Report for Year ending:"));
            QCOMPARE(calendar(w, "calEndDate")->selectedDate(), QDate(today.year(), 12, 31));
            // The start date is set as well, although its calendar is hidden for this report.
            QCOMPARE(calendar(w, "calStartDate")->selectedDate(), QDate(today.year(), 1, 1));
            QCOMPARE(w->height(), twipsToPixels(6450));
            // The user's own day goes when the report is picked again.
            calendar(w, "calEndDate")->setSelectedDate(QDate(2011, 5, 5));
            // This takes the repeated-pick branch of pick, since the list already stands on this
            // entry.
            pick(w, "Christmas List");
            QCOMPARE(calendar(w, "calEndDate")->selectedDate(), QDate(today.year(), 12, 31));
            // A report without dates: no calendars, the whole time up to today.
            pick(w, "Address List");
            QVERIFY(!calendar(w, "calEndDate")->isVisible());
            QCOMPARE(w->height(), twipsToPixels(2655));
            QCOMPARE(calendar(w, "calStartDate")->selectedDate(), QDate(1900, 1, 1));
            QCOMPARE(calendar(w, "calEndDate")->selectedDate(), today);
        }));
    }

    void fiscalYearComesFromTheDatabase_data()
    {
        QTest::addColumn<QVariant>("month");
        QTest::addColumn<int>("expectedMonth");
        // clang-format off
        QTest::newRow("July") << QVariant(7) << 7;
        QTest::newRow("January") << QVariant(1) << 1;
        // A month outside 1 to 12 falls back to January, so this row and the one for 0 both expect
        // 1.
        QTest::newRow("13 reads as January") << QVariant(13) << 1;
        QTest::newRow("0 reads as January") << QVariant(0) << 1;
        // clang-format on
    }
    void fiscalYearComesFromTheDatabase()
    {
        QFETCH(QVariant, month);
        QFETCH(int, expectedMonth);
        f().setFiscalYearStartMonth(month);
        setCatalogue({{"frmTest", 0, "Fiscal", true, 40, true, true}});
        const QDate today = QDate::currentDate();
        // The fiscal year that holds today begins this year, or last year if its first month is
        // still ahead. With July, a day in March gives 1 July of last year and a day in August
        // gives 1 July of this year; the end, a year later less one day, is then 30 June.
        const QDate start(today.month() < expectedMonth ? today.year() - 1 : today.year(), expectedMonth, 1);
        QVERIFY(withReportWindow("frmTest", [&](frmReports* w) {
            QCOMPARE(caption(w, "lblStartDate"), QString("Begin Report on:"));
            QCOMPARE(caption(w, "lblEndDate"), QString("Report on Records Through:"));
            QVERIFY(calendar(w, "calStartDate")->isVisible() && calendar(w, "calEndDate")->isVisible());
            QCOMPARE(calendar(w, "calStartDate")->selectedDate(), start);
            QCOMPARE(calendar(w, "calEndDate")->selectedDate(), start.addYears(1).addDays(-1));
        }));
    }

    void everyOutputFromTheWindow_data()
    {
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QString>("status");
        // clang-format off
        QTest::newRow("print") << "mnuPrint" << "Printing";
        QTest::newRow("view") << "mnuView" << "Displaying";
        QTest::newRow("pdf") << "mnuPDF" << "Creating PDF File ROLVEK.PDF";
        QTest::newRow("text") << "mnuText" << "Creating Text File ROLVEK.TXT";
        // clang-format on
    }
    void everyOutputFromTheWindow()
    {
        QFETCH(QString, menu);
        QFETCH(QString, status);
        // Both options are on, as the PDF and text commands are disabled without them.
        settings().Opt1 = settings().Opt2 = true;
        const QString printed = m_out.filePath("printed.pdf");
        QFile::remove(printed);
        // Printing goes to a file whose text can be read back afterwards.
        printer().setTarget(PrinterTarget::pdf(printed));
        const QString pdf = f().file("list.pdf");
        // The PDF command asks for a file name, so the answer has to be waiting before the command
        // is triggered.
        if (menu == "mnuPDF")
            CommonDialogScript::queueFile(pdf);
        int previews = 0;
        bool maximised = false;
        // The preview's state is noted before it is closed, because it cannot be asked for once
        // the window has gone.
        PreviewWatcher watcher([&](QWidget* preview) {
            ++previews;
            maximised = preview->isMaximized();
            preview->close();
        });
        QVERIFY(withReportWindow("MainMenu", [&](frmReports* w) {
            pick(w, "Christmas List");
            command(w, qPrintable(menu))->trigger();
        }));
        const QString title = QString::number(QDate::currentDate().year()) + " Christmas List";
        // The report window is closed by now and its status panel with it, so the status text is
        // looked for in the run log.
        QVERIFY(logEntries(program().AppFolder + "rolvek.log").contains(status));
        if (menu == "mnuPrint") {
            QCOMPARE(previews, 0);
            QVERIFY(pdfText(printed).contains(title));
        } else if (menu == "mnuView") {
            QCOMPARE(previews, 1);
            QVERIFY(maximised);
        } else if (menu == "mnuPDF") {
            // Creating a PDF shows a preview as well, but not maximised as View does.
            QCOMPARE(previews, 1);
            QVERIFY(!maximised);
            QVERIFY(pdfText(pdf).contains(title));
            QVERIFY(pdfText(pdf).contains("Adams, Amy"));
        } else {
            QCOMPARE(previews, 0);
            const QString text = QString::fromUtf8(fileBytes(reportTextFileName()));
            QVERIFY2(text.contains(title), qPrintable(text));
            QVERIFY(text.contains("Adams, Amy"));
        }
    }

    // "Create Text File" from its button, its menu entry or Ctrl+T: the status text stands while the
    // save box proposes the file in the user's documents folder; a file there is replaced only when
    // the user says so.
    void textFileThroughTheSaveBox_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("existing");
        // The answer is queued only when existing is true, so the 0 in the other rows is not used.
        QTest::addColumn<int>("answer");
        // clang-format off
        QTest::newRow("button") << "button" << false << 0;
        QTest::newRow("menu") << "menu" << false << 0;
        QTest::newRow("Ctrl+T") << "key" << false << 0;
        QTest::newRow("over a file, replaced") << "button" << true << int(vbYes);
        QTest::newRow("over a file, kept") << "button" << true << int(vbNo);
        // clang-format on
    }
    void textFileThroughTheSaveBox()
    {
        QFETCH(QString, how);
        QFETCH(bool, existing);
        QFETCH(int, answer);
        settings().Opt2 = true;
        const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        QVERIFY(QDir().mkpath(documents));
        const QString file = documents + "/ROLVEK.TXT";
        if (existing)
            writeFile(file, "the user's own file");
        if (existing)
            MsgBoxScript::queueAnswer(answer);
        // The scripted answers are switched off so that a real QFileDialog opens for answerBox to
        // find and work.
        CommonDialogScript::disable();
        struct Box
        {
            QString status;
            QString folder;
            QStringList files;
        };
        // One entry for each box seen, holding the status text and the proposal as they stood when
        // it was first found.
        QList<Box> boxes;
        // The user takes what the first box proposes; after a No, the second box is cancelled.
        std::function<void()> answerBox;
        // Tells a new box from the one already noted. It turns null when that box is deleted, so a
        // later box at the same address still counts as new.
        QPointer<QFileDialog> seen;
        // Waiting for boxes ends with the test.
        QObject waiting;
        // Looks for a save box while the box's own modal loop holds up the test. As long as some
        // other widget is modal the cast gives null, and only the next look is arranged.
        answerBox = [&] {
            if (auto* box = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
                if (box != seen) {
                    seen = box;
                    boxes << Box{statusPanel(frmReports::loaded(), 1)->text(), box->directory().absolutePath(),
                                 box->selectedFiles()};
                }
                // QFileDialog declares accept protected while QDialog has it public; the call is
                // virtual, so it still reaches the file dialog's own.
                if (boxes.size() == 1)
                    static_cast<QDialog*>(box)->accept();
                else
                    box->reject();
            }
            // With waiting as its context a pending call is dropped once that object is destroyed.
            // It is declared after the list, the function and the pointer, so it goes first and no
            // call can reach them too late.
            QTimer::singleShot(10, &waiting, answerBox);
        };
        QString afterwards;
        QVERIFY(withReportWindow("MainMenu", [&](frmReports* w) {
            pick(w, "Christmas List");
            // As a person would, the command comes once the list's hint has shown.
            list(w)->setFocus();
            QTRY_COMPARE(statusPanel(w, 1)->text(), QString("Select a Report Name"));
            // This has to be arranged before the command, which does not return until the save box
            // has been answered.
            QTimer::singleShot(10, &waiting, answerBox);
            if (how == "button") {
                auto* button = w->findChild<QToolButton*>("text");
                QVERIFY(button && button->isEnabled());
                button->click();
            } else if (how == "menu") {
                command(w, "mnuText")->trigger();
            } else {
                // Shortcuts work only in the active window, so it is activated before the key is
                // sent.
                w->activateWindow();
                QTest::keyClick(w, Qt::Key_T, Qt::ControlModifier);
            }
            // Read while the window is still open, to show that the status text returned to its
            // default after the save.
            afterwards = statusPanel(w, 1)->text();
        }));
        CommonDialogScript::enable();

        const bool asked = existing;
        const bool replaced = !existing || answer == vbYes;
        // Without a file in the way, or with a Yes, the first box is the last. A No brings the
        // save box back, and answerBox cancels that second one.
        QCOMPARE(boxes.size(), replaced ? 1 : 2);
        // After a No, the second box must show the same status and make the same proposal as the
        // first.
        for (const Box& box : boxes) {
            QCOMPARE(box.status, QString("Creating Text File ROLVEK.TXT"));
            QCOMPARE(box.folder, documents);
            QCOMPARE(box.files, QStringList{file});
        }
        QCOMPARE(MsgBoxScript::shown().size(), asked ? 1 : 0);
        if (asked) {
            QCOMPARE(MsgBoxScript::last().text, file + " already exists.\r\nDo you want to replace it?");
            QCOMPARE(MsgBoxScript::last().defaultButton, 2);
        }
        if (replaced)
            QVERIFY(QString::fromUtf8(fileBytes(file)).contains("Adams, Amy"));
        else
            QCOMPARE(fileBytes(file), QByteArray("the user's own file"));
        // The text must go only where the box said, not into the program folder.
        QVERIFY(!QFile::exists(program().AppFolder + "ROLVEK.TXT"));
        QCOMPARE(afterwards, StatusDefault);
        // Removes the folder with its file, so the next data row does not meet a file it does not
        // expect.
        QDir(documents).removeRecursively();
    }

    void anotherCallerReloadsTheListOnActivation()
    {
        QVERIFY(withReportWindow("MainMenu", [&](frmReports* w) {
            pick(w, "Phone List");
            // Changes the caller while the window stays open and runs the activation by hand;
            // ListedFormKey then shows whose reports were loaded.
            w->ReportFormKey = "frmPersonal";
            w->Form_Activate();
            QCOMPARE(w->ListedFormKey, QString("frmPersonal"));
            QCOMPARE(list(w)->currentIndex(), -1);
            // The commands stay enabled; running one asks for a report first.
            QVERIFY(command(w, "mnuView")->isEnabled());
            command(w, "mnuView")->trigger();
            QCOMPARE(MsgBoxScript::last().text, QString("You must Select a report"));
            QCOMPARE(MsgBoxScript::last().icon, int(vbExclamation));
            // The notice sends the focus back to the list, which may take a turn of the event
            // loop.
            QTRY_COMPARE(QApplication::focusWidget(), list(w));
        }));
    }

    void closeBoxActsAsReturn()
    {
        // Closing the window directly has to end the modal run just as Return does, with
        // ShowReportMenu giving true and no message shown.
        QVERIFY(withReportWindow("frmPersonal", [&](frmReports* w) { w->close(); }));
        QTRY_VERIFY(!frmReports::loaded());
        QVERIFY(MsgBoxScript::shown().isEmpty());
    }
};

// A class with Q_OBJECT in a .cpp file needs its moc output included below, or the test does not
// link.
QTEST_MAIN(TestFrmReports)
#include "test_frmreports.moc"
