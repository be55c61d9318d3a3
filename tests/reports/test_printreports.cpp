/*
 * Runs the address, phone and Christmas lists through preview, printer, PDF and text output and
 * checks the result by reading pages, files and boxes back. A test fills the contacts database of
 * its own fixture, queues answers for the scripted file box and message box, and then either calls
 * PrintReports through run or builds a report directly with prepareReport. Answers have to be
 * queued before the call that uses them. The two scripts, the printer target, the common dialog
 * and the throwaway home folder are shared between tests, so init and cleanup put them back around
 * every test row.
 */
#include "PdfReadBack.h"
#include "ReportsFixture.h"
#include "ScopedValue.h"
#include "SmallDisk.h"
#include "TestSupport.h"

#include "common/InstallSettings.h"
#include "common/ProgramIdentity.h"
#include "data/modOpenControlDB.h"
#include "data/modOpenDatabases.h"
#include "platform/dialogs/CommonDialog.h"
#include "platform/dialogs/MsgBox.h"
#include "platform/print/Printer.h"
#include "platform/db/Recordset.h"
#include "reports/ActiveReport.h"
#include "reports/ContactColumns.h"
#include "reports/ReportOutput.h"
#include "reports/modPrintReports.h"
#include "reports/modReports.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QPrintPreviewWidget>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>

using namespace rolvek;
using namespace rolvek::test;

namespace {

// What a preview window looked like when it was shown.
struct PreviewSeen
{
    // These are copied out while the window is open, because the preview is closed straight
    // afterwards and can't be asked later.
    bool maximised = false;
    bool modal = false;
    // Stays 0 when the window holds no QPrintPreviewWidget, so a page check fails rather than
    // crashes.
    int pages = 0;
    QString title;
    // How many file boxes had been shown by the time this preview appeared. A 0 here with one box
    // in the final record shows that the preview came first.
    int fileBoxesBefore = 0;
};

// Closes each preview once it has been looked at.
struct ClosingPreviews
{
    // Declared before the watcher, whose callback appends to it: members are built in order and
    // destroyed in reverse, so the list exists for as long as the callback can run.
    QList<PreviewSeen> seen;
    // The callback holds this object's address, so an instance has to stay where it was built.
    // Declare it before the call that opens the preview and keep it in scope until that call is
    // over.
    PreviewWatcher watcher{[this](QWidget* preview) {
        PreviewSeen s;
        s.maximised = preview->isMaximized();
        // Two signs of being modal are accepted: the window's own flag, or its being the widget
        // that currently blocks the others.
        s.modal = preview->isModal() || QApplication::activeModalWidget() == preview;
        if (auto* widget = preview->findChild<QPrintPreviewWidget*>()) {
            // Makes the widget paint its pages now; the count read next is that of the pages it
            // has generated.
            widget->updatePreview();
            s.pages = widget->pageCount();
        }
        s.title = preview->windowTitle();
        s.fileBoxesBefore = int(CommonDialogScript::shown().size());
        seen << s;
        // A preview opened from a modal window holds up its caller until it is closed, so without
        // this the test would hang in the call that shows it.
        preview->close();
    }};
};

// Runs the action inside a modal window, as the report window runs its reports.
void fromModalWindow(const std::function<void()>& action)
{
    QDialog selection;
    selection.setObjectName("frmReports");
    // The zero timer fires only once exec has started its event loop, so the action finds the
    // dialog already modal. Calling accept afterwards ends exec, which means fromModalWindow
    // returns after the action is complete and the captured references are still alive while it
    // runs.
    QTimer::singleShot(0, &selection, [&] {
        action();
        selection.accept();
    });
    selection.exec();
}

// Goes through PrintReports with the same two dates each time, 1 January 1900 and 30 June 2011. A
// bare run(mode) therefore means the address list, and a test that wants another report passes its
// number and name.
void run(short mode, short number = ReportNumbers::AddressList, const QString& name = "Address List")
{
    PrintReports(number, name, {mode, QDate(1900, 1, 1), QDate(2011, 6, 30)});
}

// The files of a folder, to see that a failure left nothing behind (the run log, which records the
// failure, aside).
QStringList filesIn(const QString& folder)
{
    // Hidden files are included because a half-written temporary file has a name that starts with
    // a dot. Sorting by name makes two listings of the same folder comparable as plain lists.
    QStringList files = QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    files.removeAll("rolvek.log");
    return files;
}

// Writes beyond this many bytes fail, as on a full disk, while the guard lives.
class FileSizeLimit
{
public:
    // Ignoring SIGXFSZ has to come before the limit is lowered: the default action of that signal
    // ends the process, whereas with it ignored the oversized write returns an error the program
    // can report. Only the soft limit is changed, since a process may raise that again up to the
    // hard limit without special rights.
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_saved);
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_saved;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    // Undone in reverse: the limit goes back first, so the original signal handling never returns
    // while the low limit is still in force.
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_handler);
    }

private:
    rlimit m_saved{};
    void (*m_handler)(int) = nullptr;
};

// The user's earlier file, of about the size the new one takes.
QByteArray earlierFile(qsizetype size)
{
    // The bytes repeat a to z, so position 0 and position 26 both hold 'a'. With varied content a
    // byte comparison notices a cut, a zeroed stretch or a partial overwrite, which a file of
    // equal bytes could hide.
    QByteArray bytes(size, '\0');
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char('a' + i % 26);
    return bytes;
}

// Temporary files of a write that were left behind.
QStringList leftBehind(const QString& folder, const QString& name)
{
    // For old.pdf the pattern is ".old.pdf.*". QDir leaves dot files out unless Hidden is given,
    // and the list would then be empty whatever was left.
    return QDir(folder).entryList({"." + name + ".*"}, QDir::Files | QDir::Hidden);
}

// The families fontconfig finds for a character, as pdffonts names them (without blanks).
QStringList familiesWith(char32_t c)
{
    QStringList families;
    // The character goes into the query in hexadecimal, so 0x3B1 asks for ":charset=3b1". One line
    // of the answer can hold several names for a family, separated by commas, and each is taken.
    // Repeated names stay in the list, which does no harm to callers that test for an empty list
    // or look for one match.
    const QByteArray listed = runTool("fc-list", {QString(":charset=%1").arg(uint(c), 0, 16), "family"});
    for (const QByteArray& line : listed.split('\n'))
        for (const QByteArray& family : line.split(','))
            if (!family.trimmed().isEmpty())
                families << QString::fromUtf8(family.trimmed()).remove(' ');
    return families;
}

// The three lists, by number and name.
const std::pair<short, const char*> TheLists[] = {{ReportNumbers::AddressList, "Address List"},
                                                  {ReportNumbers::PhoneList, "Phone List"},
                                                  {ReportNumbers::ChristmasList, "Christmas List"}};

// A PDF's text as a reader reads it: poppler marks the direction of right-to-left words with
// embedding marks, which are no part of the name.
QString readText(const QString& pdf)
{
    // Built once, on the first call. It takes out the two direction marks U+200E and U+200F and
    // the embedding and override codes U+202A to U+202E, wherever they stand, so a name typed
    // without them can be found as one run of text.
    static const QRegularExpression marks("[\\x{200E}\\x{200F}\\x{202A}-\\x{202E}]");
    return pdfText(pdf).remove(marks);
}

// The fonts pdffonts lists: name, type, whether embedded.
QList<QStringList> pdfFonts(const QString& pdf)
{
    QList<QStringList> fonts;
    const QList<QByteArray> lines = runTool("pdffonts", {pdf}).split('\n');
    // Starts at 2 because pdffonts prints a heading and a line of dashes before the fonts.
    for (qsizetype i = 2; i < lines.size(); ++i) {
        const QStringList fields = QString::fromUtf8(lines[i]).split(' ', Qt::SkipEmptyParts);
        // The columns after the encoding are embedded, subset, unicode and an object ID of two
        // numbers, so "embedded" is fifth from the end. For "ABCDEF+Name CID TrueType Identity-H
        // yes yes yes 12 0" there are 9 fields and index 4 is the first "yes". Counting from the
        // end holds for a type of one word too, though the second entry then takes in the encoding
        // as well. The empty last line has too few fields and is skipped.
        if (fields.size() >= 6)
            fonts << QStringList{fields[0], fields[1] + " " + fields[2], fields[fields.size() - 5]};
    }
    return fonts;
}

} // namespace

// Qt Test calls a slot whose name ends in _data first and then runs the slot of the same name once
// for each row it added, with init before and cleanup after every run. The temporary folders last
// for the whole program, while the fixture is built anew for each row.
class TestPrintReports : public QObject
{
    Q_OBJECT

    Seams m_seams;
    // Files written here outlast the test that made them and go when the test object is destroyed,
    // so tests tell theirs apart by name, as with missing.pdf and extension.pdf.
    QTemporaryDir m_out;
    // Becomes HOME in initTestCase and so has to exist for as long as tests run.
    QTemporaryDir m_home;
    std::unique_ptr<ReportsFixture> m_fixture;

    // Valid only between init and cleanup; outside that span the pointer is null.
    ReportsFixture& f() { return *m_fixture; }

    // The text file goes to the home folder, a throwaway one that every test of this program shares.
    static void removeTextFiles()
    {
        // Deletes the whole documents folder, so it may run only after initTestCase has pointed
        // HOME at the throwaway folder. The folder has to go because its presence decides where
        // the text file is proposed: a test that made it would change the result of the next.
        QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)).removeRecursively();
        const QString file = QDir::home().filePath("ROLVEK.TXT");
        // The name can belong to a folder, which aTextFileThatCannotBeWrittenSaysSo makes, or to a
        // file. The recursive removal deals with a folder and does nothing for a file; the plain
        // removal after it deals with the file.
        QDir(file).removeRecursively();
        QFile::remove(file);
    }

    // Five contacts that together separate the three lists. Adams has a street, a number and code
    // 1 and belongs in each; the others lack something. The rows are added in alphabetical order
    // and the tests expect them printed in that order.
    void addListContacts()
    {
        f().addContact({{"LastName", "Adams"},
                        {"FirstName", "Amy"},
                        {"Street", "1 Elm"},
                        {"HomePhone", "555-0001"},
                        {"Codes", 1}});
        // No street, so out of the address list, but the number and code 9 keep Brown in the other
        // two.
        f().addContact({{"LastName", "Brown"}, {"FirstName", "Bob"}, {"HomePhone", "555-0002"}, {"Codes", 9}});
        // Has all that the lists ask for, and code 9 as well, so the inactive flag is the one
        // thing that can keep Cole out.
        f().addContact({{"LastName", "Cole"},
                        {"FirstName", "Cy"},
                        {"Street", "3 Oak"},
                        {"HomePhone", "555-0003"},
                        {"Codes", 9},
                        {"IsInactive", -1}});
        // Without a first name the printed name is "Dale" with no comma. Voice mail is the
        // contact's sole number, which shows that the phone list doesn't look at the home number
        // alone, and code 4 keeps the contact off the Christmas list.
        f().addContact({{"LastName", "Dale"}, {"Street", "4 Ash"}, {"VoiceMail", "555-0004"}, {"Codes", 4}});
        // As the editor leaves a contact whose street and numbers were never typed: empty texts.
        f().addContact({{"LastName", "Evans"},
                        {"Street", ""},
                        {"HomePhone", ""},
                        {"WorkPhone", " "},
                        {"PagerPhone", ""},
                        {"CarPhone", ""},
                        {"FAXNumber", ""},
                        {"VoiceMail", ""},
                        {"Codes", 4}});
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Set before the first init, which deletes files under the home folder. XDG_CONFIG_HOME is
        // moved as well because Qt reads the place of the documents folder from a user-dirs file
        // there, and the real user's file could name a folder outside the throwaway home.
        qputenv("HOME", m_home.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", (m_home.path() + "/.config").toUtf8());
    }
    void init()
    {
        // Built first, so each row starts from its own contacts. The scripts are then emptied, as
        // an answer queued but not used by an earlier row would otherwise be taken by this one.
        m_fixture = std::make_unique<ReportsFixture>();
        removeTextFiles();
        MsgBoxScript::clear();
        CommonDialogScript::enable();
        CommonDialogScript::clear();
        // The dialog object is shared by the exports, so a file name or filter set by one test
        // would still be there in the next without this.
        CommonDialog1() = CommonDialog();
    }
    void cleanup()
    {
        CommonDialogScript::disable();
        // Puts back the default target; otherwise a later print would go to the file that an
        // earlier test chose.
        printer().setTarget(PrinterTarget());
        m_fixture.reset();
        // Comes last because a failing QCOMPARE returns from the function at once, and the resets
        // above have to happen in that case too.
        QCOMPARE(m_seams.endCount(), 0);
    }

    void joinedColumnsKeepThePartsThatArePresent_data()
    {
        // The values a, b and c are in the order the joining functions take them; names and phone
        // numbers use two and leave c Null. The expected result is a QVariant as well, so a row
        // can ask for Null and not merely for an empty text.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QVariant>("a");
        QTest::addColumn<QVariant>("b");
        QTest::addColumn<QVariant>("c");
        QTest::addColumn<QVariant>("joined");
        const QVariant null;
        // clang-format off
        QTest::newRow("name") << "name" << QVariant("Smith") << QVariant("Ann") << null << QVariant("Smith, Ann");
        QTest::newRow("last name only") << "name" << QVariant("Smith") << null << null << QVariant("Smith");
        QTest::newRow("blank first name") << "name" << QVariant("Smith") << QVariant("  ") << null << QVariant("Smith");
        QTest::newRow("first name only") << "name" << null << QVariant("Ann") << null << QVariant("Ann");
        // An empty text counts as missing just as Null does, and nothing to join gives Null.
        QTest::newRow("no name") << "name" << QVariant("") << null << null << null;
        QTest::newRow("city line") << "city" << QVariant("Peoria") << QVariant("IL") << QVariant("61602") << QVariant("Peoria, IL  61602");
        QTest::newRow("no ZIP code") << "city" << QVariant("Peoria") << QVariant("IL") << null << QVariant("Peoria, IL");
        // The ZIP code brings its own two blanks whether or not a state stands before it, while
        // the comma appears only between a city and a state: "Peoria, IL  61602", "Peoria  61602",
        // "IL  61602".
        QTest::newRow("no state") << "city" << QVariant("Peoria") << null << QVariant("61602") << QVariant("Peoria  61602");
        QTest::newRow("no city") << "city" << null << QVariant("IL") << QVariant("61602") << QVariant("IL  61602");
        QTest::newRow("nothing") << "city" << null << QVariant("") << null << null;
        QTest::newRow("phone") << "phone" << QVariant("217") << QVariant("555-0100") << null << QVariant("217 555-0100");
        QTest::newRow("no area code") << "phone" << null << QVariant("555-0100") << null << QVariant("555-0100");
        // The number decides: 217 with an empty number gives Null, whereas a number without an
        // area code is printed by itself.
        QTest::newRow("area code alone") << "phone" << QVariant("217") << QVariant("") << null << null;
        // clang-format on
    }
    void joinedColumnsKeepThePartsThatArePresent()
    {
        QFETCH(QString, kind);
        QFETCH(QVariant, a);
        QFETCH(QVariant, b);
        QFETCH(QVariant, c);
        QFETCH(QVariant, joined);
        // Any kind other than "name" and "city" falls through to phoneNumber.
        const QVariant result = kind == "name"   ? contactName(a, b)
                                : kind == "city" ? cityStateZip(a, b, c)
                                                 : phoneNumber(a, b);
        // Checked apart from the text, because Null and an empty string both convert to an empty
        // string and the second comparison can't tell them apart.
        QCOMPARE(result.isNull(), joined.isNull());
        QCOMPARE(result.toString(), joined.toString());
    }

    void eachReportListsItsRows_data()
    {
        // The names in "listed" are in the order they have to be printed. Those in "left" are bare
        // surnames, so that a contact wrongly listed is caught in whatever form its name is
        // printed.
        QTest::addColumn<short>("report");
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<QStringList>("left");
        // clang-format off
        QTest::newRow("address list: a street, not inactive") << ReportNumbers::AddressList << QStringList{"Adams, Amy", "Dale"} << QStringList{"Brown", "Cole", "Evans"};
        QTest::newRow("phone list: any of six numbers") << ReportNumbers::PhoneList << QStringList{"Adams, Amy", "Brown, Bob", "Dale"} << QStringList{"Cole", "Evans"};
        QTest::newRow("christmas list: codes 1 and 9") << ReportNumbers::ChristmasList << QStringList{"Adams, Amy", "Brown, Bob"} << QStringList{"Cole", "Dale", "Evans"};
        // clang-format on
    }
    void eachReportListsItsRows()
    {
        QFETCH(short, report);
        QFETCH(QStringList, listed);
        QFETCH(QStringList, left);
        addListContacts();
        std::shared_ptr<ActiveReport> r = prepareReport(report, "List");
        QVERIFY(r->Run(false));
        const QString text = reportText(*r);
        // Starting at -1 lets one check cover two failures. A name that is absent gives -1, which
        // isn't greater than any position held so far, and a name out of order gives a position
        // before the previous one.
        int at = -1;
        for (const QString& name : listed) {
            const int next = text.indexOf(name);
            QVERIFY2(next > at, qPrintable(name + " in order in\n" + text));
            at = next;
        }
        for (const QString& name : left)
            QVERIFY2(!text.contains(name), qPrintable(name));
    }

    void periodReachesOnlyTheChristmasTitle_data()
    {
        QTest::addColumn<short>("report");
        QTest::addColumn<QString>("title2011");
        QTest::addColumn<QString>("title2012");
        // clang-format off
        QTest::newRow("address list") << ReportNumbers::AddressList << "Address List" << "Address List";
        QTest::newRow("christmas list") << ReportNumbers::ChristmasList << " 2011 Christmas" << " 2012 Christmas";
        // clang-format on
    }
    void periodReachesOnlyTheChristmasTitle()
    {
        QFETCH(short, report);
        QFETCH(QString, title2011);
        QFETCH(QString, title2012);
        addListContacts();
        // The name given here becomes part of the title, so passing "Christmas" leads to " 2011
        // Christmas", leading blank included.
        const QString name = report == ReportNumbers::ChristmasList ? "Christmas" : "Address List";
        // The two dates are two days apart but lie in different years, so a difference between the
        // reports can come only from the year.
        std::shared_ptr<ActiveReport> first = prepareReport(report, name, QDate(2011, 12, 31));
        std::shared_ptr<ActiveReport> second = prepareReport(report, name, QDate(2012, 1, 2));
        QCOMPARE(first->controlNamed("lblReportHeader").Caption, title2011);
        QCOMPARE(second->controlNamed("lblReportHeader").Caption, title2012);
        QVERIFY(first->Run(false) && second->Run(false));
        // Drops the first three lines, where the Christmas title differs by year, and keeps
        // everything from the fourth on. The rows have to be the same for both dates.
        const auto body = [](ActiveReport& r) { return reportText(r).section('\n', 3); };
        QCOMPARE(body(*first), body(*second));
        QCOMPARE(first->controlNamed("lblReportName").Caption, "Report - " + name);
        QCOMPARE(first->controlNamed("lblReportPeriod").Caption, QString());
    }

    // The installed contacts database, as the editor leaves its rows: empty texts rather than Null.
    void theInstalledContactsTableReads()
    {
        const QString installed = f().file("RolvekDB.mdb");
        // The fixture's own database is let go first, because the reports read through this one
        // shared connection and have to see the installed file instead.
        DataConn.Close();
        settings().DataConnString = "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + installed +
                                    ";Jet OLEDB:Database Password=" + InstallSetting("Database", "DefaultDbPassword");
        DataConn.Open(settings().DataConnString);
        // Leaves the row added next as the only one, so the checks below can speak about the whole
        // text of the report.
        DataConn.Execute("DELETE FROM Contacts");
        DataConn.Execute(
            "INSERT INTO Contacts (LastName, FirstName, Street, City, State, Zip, HomeAreaCode, "
            "HomePhone, WorkAreaCode, WorkPhone, WorkExtension, CarPhoneAreaCode, CarPhone, Codes, "
            "IsInactive) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
            {"Young", "", "8 Pine Road", "Dover", "DE", "", "", "555-0800", "302", "555-0801", "", "", "", 9, 0});
        for (short report : {ReportNumbers::AddressList, ReportNumbers::PhoneList, ReportNumbers::ChristmasList}) {
            std::shared_ptr<ActiveReport> r = prepareReport(report, "List");
            QVERIFY(r->Run(false));
            const QString text = reportText(*r);
            // The surname has to end its line or stand before blanks. With the empty first name
            // there may be no comma after it, which the next check states outright.
            QVERIFY2(QRegularExpression("\\n +Young +").match(text).hasMatch() || text.contains(" Young\n"),
                     qPrintable(text));
            QVERIFY(!text.contains("Young,"));
            if (report == ReportNumbers::AddressList) {
                QVERIFY(text.contains("Dover, DE\n"));
                QVERIFY(text.contains("Home Phone: 555-0800"));
                // The line break directly after the number shows that an empty extension adds
                // nothing. In the same way the empty home area code puts no extra blank before
                // 555-0800, and the empty mobile number takes its caption with it.
                QVERIFY(text.contains("Work Phone: 302 555-0801\n"));
                QVERIFY(!text.contains("Mobile Phone:"));
            }
        }
        DataConn.Close();
    }

    // An older file's table that allows a Null inactive flag: such a contact is active, as the lookup
    // and the dialer take it, and shows in every list it qualifies for.
    void aNullInactiveFlagCountsAsActive_data()
    {
        QTest::addColumn<short>("report");
        // clang-format off
        QTest::newRow("address list") << ReportNumbers::AddressList;
        QTest::newRow("phone list") << ReportNumbers::PhoneList;
        QTest::newRow("christmas list") << ReportNumbers::ChristmasList;
        // clang-format on
    }
    void aNullInactiveFlagCountsAsActive()
    {
        QFETCH(short, report);
        addListContacts();
        // A table without the flag's default and constraint, as an older file holds it.
        DataConn.Execute("ALTER TABLE Contacts RENAME TO ContactsOld");
        // A table made from a SELECT takes over the rows but not the defaults and constraints,
        // which is what allows a Null flag to be stored.
        DataConn.Execute("CREATE TABLE Contacts AS SELECT * FROM ContactsOld");
        DataConn.Execute("DROP TABLE ContactsOld");
        // A QVariant that has a type but no value, so the row names the flag explicitly and stores
        // Null in it.
        const QVariant null(QMetaType::fromType<int>());
        f().addContact({{"LastName", "Nolan"},
                        {"FirstName", "Nell"},
                        {"Street", "6 Fir"},
                        {"HomePhone", "555-0006"},
                        {"Codes", 1},
                        {"IsInactive", null}});
        Recordset nulls;
        // Confirms that the flag really is Null in the table. Had it been stored as 0, the contact
        // would be listed anyway and the test would prove nothing. In SQL a comparison such as
        // IsInactive = 0 is neither true nor false for Null, so a plain filter would drop this
        // row.
        nulls.Open("SELECT LastName FROM Contacts WHERE IsInactive IS NULL", DataConn);
        QVERIFY(!nulls.atEOF());
        QCOMPARE(nulls.fieldText("LastName"), "Nolan");
        nulls.Close();
        std::shared_ptr<ActiveReport> r = prepareReport(report, "List");
        QVERIFY(r->Run(false));
        const QString text = reportText(*r);
        QVERIFY2(text.contains("Nolan, Nell"), qPrintable(text));
        QVERIFY2(text.indexOf("Adams, Amy") < text.indexOf("Nolan, Nell"), qPrintable(text));
        // Cole's flag of -1 still has to keep that contact out, so a filter that simply ignores
        // the flag fails here.
        QVERIFY(!text.contains("Cole"));
    }

    void unknownReportNumberDoesNothing_data()
    {
        QTest::addColumn<short>("number");
        QTest::addColumn<short>("mode");
        // clang-format off
        QTest::newRow("5, preview") << short(5) << ReportOutput::View;
        QTest::newRow("-1, PDF") << short(-1) << ReportOutput::Pdf;
        QTest::newRow("3, text") << short(3) << ReportOutput::Text;
        // clang-format on
    }
    void unknownReportNumberDoesNothing()
    {
        QFETCH(short, number);
        QFETCH(short, mode);
        addListContacts();
        ClosingPreviews previews;
        run(mode, number, "List");
        // A preview opened without a modal window doesn't hold up the caller, so pending events
        // are handled first to give a wrongly opened one the chance to be counted.
        QCoreApplication::processEvents();
        QCOMPARE(previews.seen.size(), 0);
        QVERIFY(MsgBoxScript::shown().isEmpty());
        QVERIFY(CommonDialogScript::shown().isEmpty());
        QVERIFY(!QFile::exists(reportTextFileName()));
    }

    void printGoesStraightToThePrinter()
    {
        addListContacts();
        const QString pdf = m_out.filePath("printed.pdf");
        // Sends the printer's output to a PDF file, which lets the printed page be read back.
        printer().setTarget(PrinterTarget::pdf(pdf));
        ClosingPreviews previews;
        fromModalWindow([] { run(ReportOutput::Print); });
        QCOMPARE(previews.seen.size(), 0);
        QVERIFY(CommonDialogScript::shown().isEmpty());
        QCOMPARE(pdfPageCount(pdf), 1);
        QVERIFY(pdfText(pdf).contains("Adams, Amy"));
        // In points, 72 to the inch: 612 by 792 is 8.5 by 11 inches, letter size.
        QCOMPARE(pdfPageSize(pdf), QSizeF(612, 792));
    }

    // A printer that writes a file on a full disk: the failure is told with the file's place, and
    // nothing ends.
    void printToAFileOnAFullDiskIsTold()
    {
        SmallDisk disk{SmallDisk::Tmpfs};
        QVERIFY2(disk.isValid(), SmallDisk::NotReady);
        addListContacts();
        const QString pdf = disk.file("printed.pdf");
        printer().setTarget(PrinterTarget::pdf(pdf));
        writeFile(disk.file("letter.txt"), QByteArray(8192, 'x')); // a disk in use: room is counted from here
        // Set after the filler file is written, so that file takes none of the room being counted.
        disk.leaveFree(0);
        ClosingPreviews previews;
        MsgBoxScript::clear();
        fromModalWindow([] { run(ReportOutput::Print); });
        disk.lift();
        QStringList shown;
        for (const MsgBoxRecord& b : MsgBoxScript::shown())
            shown << b.text;
        // Exactly one box may appear. On failure the message shows the texts of all boxes, joined,
        // since the count alone wouldn't say what went wrong.
        QVERIFY2(MsgBoxScript::shown().size() == 1, qPrintable(shown.join("\n--\n")));
        const MsgBoxRecord box = MsgBoxScript::last();
        QVERIFY2(box.text.startsWith("The report could not be printed.\r\n" + pdf + ": No space left on device"),
                 qPrintable(box.text));
        QCOMPARE(box.icon, int(vbExclamation));
        // A failed print may not leave an empty or cut file under the chosen name.
        QVERIFY(!QFile::exists(pdf));
    }

    void previewFromTheModalWindowWaitsMaximised()
    {
        f().addNumberedContacts(30);
        ClosingPreviews previews;
        // Starts at -1 so that an action that never ran looks different from one that returned too
        // early. The value 1 means that run came back only after the preview had been shown and
        // closed; a preview that didn't wait would give 0.
        int seenWhenReturned = -1;
        fromModalWindow([&] {
            run(ReportOutput::View);
            seenWhenReturned = int(previews.seen.size());
        });
        QCOMPARE(seenWhenReturned, 1);
        QVERIFY(previews.seen[0].maximised);
        QVERIFY(previews.seen[0].modal);
        // The first page takes 11 contacts and later ones 12, so 30 contacts fill 11 + 12 + 7,
        // three pages.
        QCOMPARE(previews.seen[0].pages, 3);
        QCOMPARE(previews.seen[0].title, QString("Address List"));
    }

    void previewWithoutAModalWindowDoesNotWait()
    {
        addListContacts();
        // No ClosingPreviews here: it would close the window as soon as it appeared, and this test
        // looks at the window after run has returned.
        run(ReportOutput::View);
        QWidget* preview = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == "ReportPreview" && w->isVisible())
                preview = w;
        QVERIFY(preview);
        // The runner has let go of the report; the window keeps it and still draws its page.
        auto* widget = preview->findChild<QPrintPreviewWidget*>();
        widget->updatePreview();
        QCOMPARE(widget->pageCount(), 1);
        QVERIFY(preview->isMaximized());
        // Nobody else closes this window, and left open it would still be among the top-level
        // widgets in later tests.
        preview->close();
    }

    void pdfShowsThePreviewThenAsksForTheFile()
    {
        addListContacts();
        const QString pdf = f().file("Contacts list.pdf");
        CommonDialogScript::queueFile(pdf);
        ClosingPreviews previews;
        const QString before = QDir::currentPath();
        // Started from a modal window, so the preview holds up the export until the watcher closes
        // it; the file box can come only after that.
        fromModalWindow([] { run(ReportOutput::Pdf); });
        QCOMPARE(previews.seen.size(), 1);
        QVERIFY(!previews.seen[0].maximised);
        QCOMPARE(previews.seen[0].fileBoxesBefore, 0);
        const QList<CommonDialogRecord> boxes = CommonDialogScript::shown();
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].action, int(cdlShowSave));
        QCOMPARE(boxes[0].given.InitDir, program().AppFolder);
        QCOMPARE(boxes[0].given.DialogTitle, QString("Select Output File Name"));
        // What was given to the box is recorded before the answer is applied, so this is the
        // proposed name and not the queued one.
        QCOMPARE(boxes[0].given.FileName, QString("rolvek.pdf"));
        QVERIFY(boxes[0].given.CancelError);
        QCOMPARE(boxes[0].given.Filter, QString("Adobe Acrobat Files (*.pdf)|*.PDF|All Files (*.*)|*.*"));
        QVERIFY(pdfText(pdf).contains("Adams, Amy"));
        QVERIFY(MsgBoxScript::shown().isEmpty());
        // Choosing a file in the box may not move the program's current folder, as relative paths
        // elsewhere depend on it.
        QCOMPARE(QDir::currentPath(), before);
    }

    void pdfTakesTheDefaultNameInTheProgramFolder()
    {
        addListContacts();
        ClosingPreviews previews;
        // With nothing queued, the scripted box accepts what it was offered, here rolvek.pdf in
        // the program folder.
        run(ReportOutput::Pdf);
        QVERIFY(pdfText(f().file("rolvek.pdf")).contains("Adams, Amy"));
    }

    void cancelWritesNothingAndSaysNothing_data()
    {
        QTest::addColumn<short>("mode");
        // clang-format off
        QTest::newRow("PDF") << ReportOutput::Pdf;
        QTest::newRow("text") << ReportOutput::Text;
        // clang-format on
    }
    void cancelWritesNothingAndSaysNothing()
    {
        QFETCH(short, mode);
        addListContacts();
        CommonDialogScript::queueCancel();
        ClosingPreviews previews;
        // Both places are listed because the PDF is proposed in the program folder and the text
        // file, with no documents folder present, in the home folder.
        const QStringList before = filesIn(f().folder());
        const QStringList home = filesIn(QDir::homePath());
        const QString folder = QDir::currentPath();
        run(mode);
        QCOMPARE(CommonDialogScript::shown().size(), 1);
        QCOMPARE(filesIn(f().folder()), before);
        QCOMPARE(filesIn(QDir::homePath()), home);
        QVERIFY(MsgBoxScript::shown().isEmpty());
        QCOMPARE(QDir::currentPath(), folder);
    }

    void anExistingFileIsReplacedOnlyWhenTheUserSaysSo_data()
    {
        QTest::addColumn<short>("mode");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("replaced");
        // clang-format off
        QTest::newRow("PDF, no, then cancel") << ReportOutput::Pdf << int(vbNo) << false;
        QTest::newRow("PDF, yes") << ReportOutput::Pdf << int(vbYes) << true;
        QTest::newRow("text, no, then cancel") << ReportOutput::Text << int(vbNo) << false;
        QTest::newRow("text, yes") << ReportOutput::Text << int(vbYes) << true;
        // clang-format on
    }
    void anExistingFileIsReplacedOnlyWhenTheUserSaysSo()
    {
        QFETCH(short, mode);
        QFETCH(int, answer);
        QFETCH(bool, replaced);
        addListContacts();
        const QString file = f().file(mode == ReportOutput::Pdf ? "old.pdf" : "old.txt");
        QFile old(file);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("the user's own file");
        // Closed by hand so that the text is on disk before the export looks at the file; the
        // QFile object itself lives until the end of the test.
        old.close();
        CommonDialogScript::queueFile(file);
        // After a "No" the file box comes up a second time, and this cancel ends the exchange.
        // After a "Yes" it isn't used, and the next init throws it away.
        CommonDialogScript::queueCancel();
        MsgBoxScript::queueAnswer(answer);
        ClosingPreviews previews;
        run(mode);
        const MsgBoxRecord box = MsgBoxScript::last();
        QCOMPARE(box.text, file + " already exists.\r\nDo you want to replace it?");
        QCOMPARE(box.buttons, int(vbYesNo));
        // Button 2 of a Yes/No box is No, so pressing Enter without reading keeps the user's file.
        QCOMPARE(box.defaultButton, 2);
        // One file box when the user agrees, two when the refusal brings it back.
        QCOMPARE(CommonDialogScript::shown().size(), replaced ? 1 : 2);
        // Works in both directions: the old text has to be there exactly when the file was not to
        // be replaced.
        QCOMPARE(fileBytes(file) == "the user's own file", !replaced);
        if (replaced && mode == ReportOutput::Pdf)
            QVERIFY(pdfText(file).contains("Adams, Amy"));
        if (replaced && mode == ReportOutput::Text)
            QVERIFY(QString::fromUtf8(fileBytes(file)).contains("Adams, Amy"));
    }

    void aFailedExportLeavesNoFileAndTheProgramGoesOn()
    {
        f().addNumberedContacts(40);
        const QString pdf = f().file("full.pdf");
        CommonDialogScript::queueFile(pdf);
        // Taken before the export, so any file that appears in the folder, temporary ones
        // included, shows up as a difference.
        const QStringList before = filesIn(f().folder());
        ClosingPreviews previews;
        {
            // The PDF of three pages does not fit into what the device takes.
            FileSizeLimit limit(4096);
            // The inner block ends the limit right after this call. The checks, and the second
            // export further down, then write and read under normal conditions.
            run(ReportOutput::Pdf);
        }
        QCOMPARE(filesIn(f().folder()), before);
        // Only the failure is told. No question about replacing comes up, as the file didn't
        // exist.
        QCOMPARE(MsgBoxScript::shown().size(), 1);
        const MsgBoxRecord box = MsgBoxScript::last();
        QVERIFY2(box.text.startsWith("The PDF file could not be written.\r\n" + pdf + ": "), qPrintable(box.text));
        QCOMPARE(box.icon, int(vbExclamation));
        QCOMPARE(box.title, QString("Rolvek Address Book - Report Menu"));
        // The program goes on: the next export works.
        CommonDialogScript::queueFile(pdf);
        // No answer is queued for a replace question: the failed export left nothing under this
        // name, so none is asked.
        run(ReportOutput::Pdf);
        // 40 contacts take 11 + 12 + 12 + 5, four pages.
        QCOMPARE(pdfPageCount(pdf), 4);
    }

    // A full disk never leaves a cut file where the user's was: at every amount of room short of
    // what the export needs the old PDF stays byte for byte and the failure is told; with room
    // enough it is replaced.
    void aFullDiskKeepsTheOldPdf_data() { SmallDisk::addRoomRows(); }
    void aFullDiskKeepsTheOldPdf()
    {
        SmallDisk disk{SmallDisk::rowKind()};
        QVERIFY2(disk.isValid(), SmallDisk::NotReady);
        f().addNumberedContacts(40);
        ClosingPreviews previews;
        // What the export needs: the same report written where there is room.
        CommonDialogScript::queueFile(f().file("roomy.pdf"));
        run(ReportOutput::Pdf);
        // The size of the finished file is the yardstick for the room given on the small disk, so
        // both runs have to print the same report from the same contacts.
        const qint64 needed = fileBytes(f().file("roomy.pdf")).size();
        QVERIFY(needed > 0);
        const QString pdf = disk.file("old.pdf");
        const QByteArray old = earlierFile(30000);
        writeFile(pdf, old);
        // Forgets the boxes of the first run, so the counts below belong to the run on the small
        // disk alone.
        MsgBoxScript::clear();
        CommonDialogScript::queueFile(pdf);
        MsgBoxScript::queueAnswer(vbYes);
        const qint64 room = disk.rowRoomFor(needed);
        // Done after the old file is in place, so the free room is what remains beside it.
        disk.leaveFree(room);
        run(ReportOutput::Pdf);
        disk.lift();
        // The old file's bytes don't count as room, since it stays until the new one is complete.
        // If the export needed 25,000 bytes and 24,000 were free, it would have to fail although
        // the old file holds 30,000.
        const bool fits = room >= needed;
        qInfo("%s: PDF of %lld bytes over one of %lld, %lld bytes free: %s", qPrintable(disk.kindName()), needed,
              qint64(old.size()), room, fileBytes(pdf) == old ? "old file kept" : "replaced");
        // Holds whether the export worked or not: a temporary file may stay behind in neither
        // case.
        QCOMPARE(leftBehind(disk.path(), "old.pdf"), QStringList());
        if (fits) {
            // The one box is the question about replacing the file. In the failing case below it
            // is followed by the message about the full disk, which makes two.
            QCOMPARE(MsgBoxScript::shown().size(), 1);
            QVERIFY(pdfText(pdf).contains("Contact 001"));
            return;
        }
        QCOMPARE(fileBytes(pdf), old);
        QCOMPARE(MsgBoxScript::shown().size(), 2);
        const MsgBoxRecord box = MsgBoxScript::last();
        QVERIFY2(box.text.startsWith("The PDF file could not be written.\r\n" + pdf + ": No space left on device"),
                 qPrintable(box.text));
        QCOMPARE(box.icon, int(vbExclamation));
    }

    // The same for the text file over the one an earlier run wrote.
    void aFullDiskKeepsTheOldTextFile_data() { SmallDisk::addRoomRows(); }
    void aFullDiskKeepsTheOldTextFile()
    {
        SmallDisk disk{SmallDisk::rowKind()};
        QVERIFY2(disk.isValid(), SmallDisk::NotReady);
        f().addNumberedContacts(30);
        // Writes to the proposed place first, simply to learn how many bytes this report takes as
        // text.
        run(ReportOutput::Text);
        const qint64 needed = fileBytes(reportTextFileName()).size();
        QVERIFY(needed > 0);
        const QString file = disk.file("ROLVEK.TXT");
        const QByteArray old = earlierFile(4294);
        writeFile(file, old);
        MsgBoxScript::clear();
        CommonDialogScript::queueFile(file);
        MsgBoxScript::queueAnswer(vbYes);
        const qint64 room = disk.rowRoomFor(needed);
        disk.leaveFree(room);
        run(ReportOutput::Text);
        disk.lift();
        qInfo("%s: text file of %lld bytes over one of %lld, %lld bytes free: %s", qPrintable(disk.kindName()), needed,
              qint64(old.size()), room, fileBytes(file) == old ? "old file kept" : "replaced");
        QCOMPARE(leftBehind(disk.path(), "ROLVEK.TXT"), QStringList());
        if (room >= needed) {
            // The same contacts give the same text, so the size has to match the first run
            // exactly; a shorter file would mean a cut one.
            QCOMPARE(fileBytes(file).size(), needed);
            QCOMPARE(MsgBoxScript::shown().size(), 1);
            return;
        }
        QCOMPARE(fileBytes(file), old);
        QCOMPARE(MsgBoxScript::shown().size(), 2);
        QVERIFY2(MsgBoxScript::last().text.startsWith("The text file could not be written.\r\n" + file +
                                                      ": No space left on device"),
                 qPrintable(MsgBoxScript::last().text));
    }

    void anExportWhereNoFileCanBeMadeSaysSo()
    {
        addListContacts();
        // The folder in this path doesn't exist, so creating the file fails before any of the
        // report is written. The check below compares the message only up to the path, as the
        // reason after it comes from the system.
        const QString pdf = f().file("no such folder/list.pdf");
        CommonDialogScript::queueFile(pdf);
        ClosingPreviews previews;
        run(ReportOutput::Pdf);
        QVERIFY(!QFile::exists(pdf));
        QVERIFY(MsgBoxScript::last().text.startsWith("The PDF file could not be written.\r\n" + pdf + ": "));
    }

    // The box proposes the executable's name in capitals with ".TXT" in the user's documents folder, the
    // home folder where there is none, and the file is written where the user says.
    void textOutputAsksForTheFile_data()
    {
        // An empty "chosen" means that nothing is queued and the proposed name is accepted.
        // "lists/phones" has no extension on purpose: the file is expected as phones.TXT,
        // completed from the default extension.
        QTest::addColumn<bool>("documents");
        QTest::addColumn<QString>("chosen");
        // clang-format off
        QTest::newRow("documents folder, proposed name") << true << QString();
        QTest::newRow("no documents folder, proposed name") << false << QString();
        QTest::newRow("another name") << true << "lists/phones";
        // clang-format on
    }
    void textOutputAsksForTheFile()
    {
        QFETCH(bool, documents);
        QFETCH(QString, chosen);
        addListContacts();
        const QString documentsFolder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        // Makes sure that the documents folder lies inside the throwaway home before anything is
        // created there.
        QVERIFY(documentsFolder.startsWith(QDir::homePath() + "/"));
        if (documents)
            QVERIFY(QDir().mkpath(documentsFolder + "/lists"));
        const QString folder = documents ? documentsFolder : QDir::homePath();
        if (!chosen.isEmpty())
            CommonDialogScript::queueFile(folder + "/" + chosen);
        const QStringList before = filesIn(f().folder());
        ClosingPreviews previews;
        run(ReportOutput::Text);

        QCOMPARE(previews.seen.size(), 0);
        const QList<CommonDialogRecord> boxes = CommonDialogScript::shown();
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].action, int(cdlShowSave));
        QCOMPARE(boxes[0].given.InitDir, folder);
        QCOMPARE(boxes[0].given.DialogTitle, QString("Select Output File Name"));
        QCOMPARE(boxes[0].given.FileName, QString("ROLVEK.TXT"));
        QVERIFY(boxes[0].given.CancelError);
        QCOMPARE(boxes[0].given.Filter, QString("Text Files (*.TXT)|*.TXT|All Files (*.*)|*.*"));
        QCOMPARE(boxes[0].given.DefaultExt, QString("TXT"));
        QCOMPARE(reportTextFileName(), folder + "/ROLVEK.TXT");
        const QString file = folder + "/" + (chosen.isEmpty() ? QString("ROLVEK.TXT") : chosen + ".TXT");
        QVERIFY(QString::fromUtf8(fileBytes(file)).contains("Adams, Amy"));
        // The text file belongs in the user's folder, so the program folder has to look the same
        // as before.
        QCOMPARE(filesIn(f().folder()), before);
        QVERIFY(MsgBoxScript::shown().isEmpty());
    }

    void textOutputWritesTheAnnouncedFile()
    {
        f().addNumberedContacts(30);
        // Has no home number, so the work number moves up to the line of the name, and the surname
        // puts the contact last in the list.
        f().addContact({{"LastName", "Zed"},
                        {"FirstName", "Zoe"},
                        {"Street", "9 End Road"},
                        {"WorkPhone", "555-0900"},
                        {"WorkExtension", "12"}});
        ClosingPreviews previews;
        run(ReportOutput::Text);
        QCOMPARE(previews.seen.size(), 0);
        const QString text = QString::fromUtf8(fileBytes(reportTextFileName()));
        const QStringList pages = text.split('\f');
        // Pages are parted by form feeds, so three parts mean two breaks. The 31 contacts take 11
        // + 12 + 8.
        QCOMPARE(pages.size(), 3);
        QVERIFY(pages[0].contains("Address List"));
        for (int page = 1; page <= 3; ++page)
            QVERIFY(pages[page - 1].contains(QString("Page %1 of 3").arg(page)));
        // A contact's name and its first number share a line, the number after its caption.
        QVERIFY(QRegularExpression("\n +Zed, Zoe +Work Phone: 555-0900 X12\n").match(pages[2]).hasMatch());
        QVERIFY(QRegularExpression("\n +Contact 001, First +Home Phone: 217 555-0001\n").match(pages[0]).hasMatch());
        QVERIFY(QRegularExpression("\n +001 Main Street\n +Springfield, IL  62701\n").match(pages[0]).hasMatch());
    }

    // A name longer than its box is cut where the printed page cuts it; the numbers stay under their
    // headings.
    void theTextFileKeepsEachFieldInItsColumns()
    {
        const QString longName = "Nguyen, Alexandria-Catherine Maximiliana Josephine-Antoinette";
        f().addContact({{"LastName", "Nguyen"},
                        {"FirstName", "Alexandria-Catherine Maximiliana Josephine-Antoinette"},
                        {"Street", "1 Long Road"},
                        {"HomeAreaCode", "217"},
                        {"HomePhone", "555-0101"},
                        {"WorkPhone", "555-0102"},
                        {"PagerPhone", "555-0103"},
                        {"CarPhone", "555-0104"}});
        f().addContact(
            {{"LastName", "Short"}, {"Street", "2 Road"}, {"HomePhone", "555-0201"}, {"CarPhone", "555-0204"}});
        std::shared_ptr<ActiveReport> r = prepareReport(ReportNumbers::PhoneList, "Phone List");
        QVERIFY(r->Run(false));
        const QStringList lines = reportText(*r).split('\n');
        // Returns the first line that holds the text, or an empty string, in which every later
        // search gives -1.
        const auto lineWith = [&](const QString& text) {
            for (const QString& line : lines)
                if (line.contains(text))
                    return line;
            return QString();
        };
        const QString heading = lineWith("HOME PHONE");
        const QString nguyen = lineWith("Nguyen");
        const QString shortName = lineWith("Short");
        QVERIFY2(!nguyen.contains("Antoinette"), qPrintable(nguyen));
        for (const QString& line : {nguyen, shortName}) {
            // Finds the first number on the line, the home number. Nguyen's has the area code "217
            // " before it, four characters, so "555-0" starts four columns right of the heading;
            // Short has no area code and starts exactly under it.
            QCOMPARE(line.indexOf("555-0"),
                     line == nguyen ? heading.indexOf("HOME PHONE") + 4 : heading.indexOf("HOME PHONE"));
            // The two contacts have different mobile numbers, so whichever is present on the line
            // is looked up. Short has no work or pager number, and the mobile number may not slide
            // left into the gap.
            QCOMPARE(line.indexOf("555-0104") >= 0 ? line.indexOf("555-0104") : line.indexOf("555-0204"),
                     heading.indexOf("MOBILE"));
        }
        QCOMPARE(nguyen.indexOf("555-0102"), heading.indexOf("WORK PHONE/EXT"));
        QCOMPARE(nguyen.indexOf("555-0103"), heading.indexOf("PAGER"));
        // What the printed page shows of the name is there, from its start.
        const QString printed = nguyen.left(heading.indexOf("HOME PHONE")).trimmed();
        // The part of the name that is left has to be its true beginning and at least 25
        // characters long, so cutting far too much fails as well.
        QVERIFY2(printed.size() >= 25 && longName.startsWith(printed), qPrintable(printed));
    }

    // In the Christmas list's text file every record keeps its code, its Received and Sent rules and its
    // name on one line of its own, wherever its section falls on the page's lines.
    void theChristmasTextFileKeepsEachRecordOnOneLine()
    {
        const int records = 60; // more than a page
        // The number is padded to two digits so that sorting by text agrees with sorting by
        // number: Name02 comes before Name10, which "Name2" would not.
        for (int i = 0; i < records; ++i)
            f().addContact(
                {{"LastName", QString("Name%1").arg(i, 2, 10, QChar('0'))}, {"FirstName", "Al"}, {"Codes", 1}});
        std::shared_ptr<ActiveReport> r = prepareReport(ReportNumbers::ChristmasList, "Christmas List");
        QVERIFY(r->Run(false));
        // Splits at form feeds too, otherwise the last line of one page and the first of the next
        // would be read as one.
        const QStringList lines = reportText(*r).split(QRegularExpression("[\n\f]"));
        // A complete record on one line: the code 1, two rules of at least five underscores, then
        // the name up to the end of the line.
        static const QRegularExpression record("^ *1 +_{5,} +_{5,} +Name(\\d\\d), Al$");
        int found = 0;
        for (const QString& line : lines) {
            // The record's two rules alone (the footer's rule across the page stands alone, as it should).
            QVERIFY2(!QRegularExpression("^ *_{1,20} +_{1,20} *$").match(line).hasMatch(),
                     qPrintable("rules alone: " + line));
            if (line.contains(", Al")) {
                const QRegularExpressionMatch m = record.match(line);
                QVERIFY2(m.hasMatch(), qPrintable(line));
                // Comparing the number in the name with a running count checks order, gaps and
                // repeats at once: the first record has to be Name00, the next Name01. The count
                // after the loop then shows that none is missing at the end.
                QCOMPARE(m.captured(1).toInt(), found++);
            }
        }
        QCOMPARE(found, records);
    }

    // A list of many pages is written page by page: the page count is known on the first page and the
    // last page is the last contact's.
    void aLongListReadsBackPageByPage()
    {
        // Names are sorted as text and padded to three digits only, so "Contact 1000" and "Contact
        // 2000" both come before "Contact 999".
        f().addNumberedContacts(2000);
        const QString pdf = reportPdf(ReportNumbers::AddressList, "Address List", m_out.filePath("long.pdf"));
        // 11 contacts on the first page, 12 on each after it.
        const int pages = 1 + (2000 - 11 + 11) / 12; // 167
        QCOMPARE(pdfPageCount(pdf), pages);
        const QStringList texts = pdfText(pdf).split('\f');
        // At least, not exactly, since a form feed after the last page leaves an empty part at the
        // end.
        QVERIFY(texts.size() >= pages);
        QVERIFY(texts[0].contains(QString("Page 1 of %1").arg(pages)));
        QVERIFY(texts[0].contains("Contact 001, First"));
        QVERIFY(texts[pages - 1].contains(QString("Page %1 of %1").arg(pages)));
        // "Contact 999" sorts last.
        QVERIFY(texts[pages - 1].contains("Contact 999, First"));
        QVERIFY(texts[pages - 1].contains("999 Main Street"));
        const QList<PdfWord> words = pdfWords(pdf);
        int names = 0;
        for (const PdfWord& w : words)
            if (w.text == "Contact")
                ++names;
        // The word is counted once for each contact, so a row lost or printed twice at a page
        // break changes the total.
        QCOMPARE(names, 2000);
    }

    // Names in other scripts print from a font that has their letters, embedded, and copy out of the
    // PDF as they were typed; a character no installed font has shows a mark of its own.
    void namesInOtherScriptsPrintAndCopyOutAsTyped_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<uint>("letter"); // one character that needs a font of its script
        // clang-format off
        QTest::newRow("Chinese") << u8"小明" << 0x660Eu;
        QTest::newRow("Greek") << u8"Αλέξανδρος" << 0x3B1u;
        QTest::newRow("Cyrillic") << u8"Дмитрий" << 0x434u;
        QTest::newRow("Arabic") << u8"محمد" << 0x645u;
        QTest::newRow("Hebrew") << u8"דוד" << 0x5D3u;
        QTest::newRow("Devanagari") << u8"अनिल" << 0x928u;
        // The accents are separate characters after their letters. The text read back has to hold
        // them in that same form, not merged into single accented letters.
        QTest::newRow("combining accents") << u8"Zoe\u0308 Rene\u0301e" << 0x308u;
        QTest::newRow("emoji") << u8"Sam \U0001F600" << 0x1F600u;
        // clang-format on
    }
    void namesInOtherScriptsPrintAndCopyOutAsTyped()
    {
        QFETCH(QString, first);
        QFETCH(uint, letter);
        // Street, number and code 1 together put this contact in all three lists, so each report
        // prints the name.
        f().addContact({{"LastName", "AARON"},
                        {"FirstName", first},
                        {"Street", "1 Elm"},
                        {"HomePhone", "555-0001"},
                        {"Codes", 1}});
        f().addContact({{"LastName", "Baker"}, {"FirstName", "Bo"}, {"Street", "2 Elm"}, {"HomePhone", "555-0002"}});
        // Without a font for the letter the later checks would fail for a reason that lies in the
        // machine and not in the reports, so this is told first.
        const QStringList families = familiesWith(letter);
        QVERIFY2(!families.isEmpty(), "no installed font has the letter: install the program's fonts");
        for (const auto& [number, name] : TheLists) {
            const QString pdf =
                reportPdf(number, name, m_out.filePath(QString("%1-%2.pdf").arg(name).arg(QTest::currentDataTag())));
            const QString text = readText(pdf);
            QVERIFY2(text.contains("AARON, " + first), qPrintable(name + QString(":\n") + text));
            bool fromItsScript = false;
            for (const QStringList& font : pdfFonts(pdf)) {
                // Applies to every font in the file, not only to the one for the other script:
                // each has to be embedded, or the page would depend on the reader's own fonts.
                QCOMPARE(font[1], QString("CID TrueType"));
                QVERIFY2(font[2] == "yes", qPrintable(font.join(' ')));
                for (const QString& family : families)
                    fromItsScript = fromItsScript || font[0].contains(family);
            }
            // A font in a PDF carries additions to its family name, such as a subset prefix or a
            // style, so the family is looked for anywhere in it. One match among the fonts is
            // enough, as the rest of the page may use another.
            QVERIFY2(fromItsScript, qPrintable(QString(name) + ": no font of " + families.join(", ")));
        }
    }

    void aCharacterNoFontHasPrintsAsAMarkOfItsOwn()
    {
        // Unassigned: no font has it.
        const QString first = QString("Ux") + QChar(0x0378) + "x";
        // The test rests on this character being in no installed font; if one had it, an ordinary
        // letter would be printed and the comparison would mean something else.
        QVERIFY(familiesWith(0x0378).isEmpty());
        f().addContact({{"LastName", "AARON"}, {"FirstName", first}, {"Street", "1 Elm"}});
        f().addContact({{"LastName", "AARON"}, {"FirstName", "Uxx"}, {"Street", "2 Elm"}});
        const QString pdf = reportPdf(ReportNumbers::AddressList, "Address List", m_out.filePath("missing.pdf"));
        QVERIFY2(pdfText(pdf).contains("AARON, " + first), qPrintable(pdfText(pdf)));
        // The name with the missing letter is wider by a mark that prints.
        QList<QRectF> names{{}, {}};
        // Slot 1 takes the plain "Uxx" and slot 0 the name with the extra character. A word that
        // isn't found leaves its box empty, which the next check reports.
        for (const PdfWord& w : pdfWords(pdf))
            if (w.text.startsWith("Ux"))
                names[w.text == "Uxx" ? 1 : 0] = w.box;
        QVERIFY2(!names[0].isEmpty() && !names[1].isEmpty(), qPrintable(pdfText(pdf)));
        const QImage page = pdfPageImage(pdf, 300);
        // Measures how far the ink reaches to the right of the word's start. Boxes are in points
        // and the image has 300 pixels to the inch, so a box at 72 points begins at pixel 300. The
        // searched area is 60 pixels wider than the box, so a mark drawn beyond the box is counted
        // too. With no ink at all the result isn't positive.
        const auto inkWidth = [&](const QRectF& box) {
            const QList<QRect> ink =
                areasInside(darkAreas(page), QRect(int(box.left() * 300 / 72) - 2, int(box.top() * 300 / 72) - 4,
                                                   int(box.width() * 300 / 72) + 60, int(box.height() * 300 / 72) + 8));
            int right = 0;
            for (const QRect& a : ink)
                right = std::max(right, a.right());
            return right - int(box.left() * 300 / 72);
        };
        // The names differ by the one character, so the mark has to add more than 10 pixels, about
        // 0.85 mm at this resolution. A mere blur at the edge of a letter isn't enough.
        QVERIFY2(inkWidth(names[0]) > inkWidth(names[1]) + 10,
                 qPrintable(QString("%1 against %2 px").arg(inkWidth(names[0])).arg(inkWidth(names[1]))));
    }

    // The lists order names as they print them: a name stored with blanks before it stands where its
    // letters put it.
    void namesSortAsPrinted()
    {
        // In a plain text sort "  Spaced" would come before AARON, because a blank sorts ahead of
        // letters. It is expected third, after Mills, and printed without its blanks.
        for (const char* last : {"Zed", "  Spaced", "AARON", "Mills"})
            f().addContact({{"LastName", last},
                            {"FirstName", "Al"},
                            {"Street", "1 Elm"},
                            {"HomePhone", "555-0001"},
                            {"Codes", 1}});
        for (const auto& [number, name] : TheLists) {
            const QString text = pdfText(reportPdf(number, name, m_out.filePath(QString("order-%1.pdf").arg(number))));
            int at = -1;
            for (const char* printed : {"AARON, Al", "Mills, Al", "Spaced, Al", "Zed, Al"}) {
                const int next = text.indexOf(printed);
                QVERIFY2(next > at, qPrintable(QString(name) + ": " + printed + " out of order in\n" + text));
                at = next;
            }
        }
    }

    // A work number with its extension in the address list's first phone slot (no home number) is
    // printed whole, on paper and in the text file.
    void aWorkNumberWithItsExtensionIsWholeInTheFirstSlot()
    {
        // With the work number alone, it takes the first slot. Brown below has a home number too,
        // so there the work number stands in a later one and the two places can be compared.
        f().addContact({{"LastName", "Adams"},
                        {"FirstName", "Amy"},
                        {"Street", "1 Elm"},
                        {"WorkAreaCode", "540"},
                        {"WorkPhone", "555-8801"},
                        {"WorkExtension", "5"}});
        f().addContact({{"LastName", "Brown"},
                        {"FirstName", "Bob"},
                        {"Street", "2 Elm"},
                        {"HomePhone", "555-0002"},
                        {"WorkAreaCode", "540"},
                        {"WorkPhone", "555-8802"},
                        {"WorkExtension", "1234"}});
        const QString pdf = reportPdf(ReportNumbers::AddressList, "Address List", m_out.filePath("extension.pdf"));
        const QString text = pdfText(pdf);
        // The line break right after the extension shows that nothing was cut off. The number of
        // blanks between caption and number is left open, as it depends on how the page text is
        // laid out.
        QVERIFY2(QRegularExpression("Work Phone: +540 555-8801 X5\n").match(text).hasMatch(), qPrintable(text));
        QVERIFY2(QRegularExpression("Work Phone: +540 555-8802 X1234\n").match(text).hasMatch(), qPrintable(text));
        std::shared_ptr<ActiveReport> r = prepareReport(ReportNumbers::AddressList, "Address List");
        QVERIFY(r->Run(false));
        const QString file = reportText(*r);
        QVERIFY2(file.contains("540 555-8801 X5\n") && file.contains("540 555-8802 X1234\n"), qPrintable(file));
    }

    // A surname too long for the name's box is cut so that the first name starts in view, in every list,
    // on paper and in the text file.
    void aVeryLongSurnameLeavesTheFirstNameInView()
    {
        const QString surname = "Wolfeschlegelsteinhausenbergerdorffvoralternwarengewissen"; // 57 letters
        QCOMPARE(surname.size(), 57);
        f().addContact({{"LastName", surname},
                        {"FirstName", "Hubert"},
                        {"Street", "1 Elm"},
                        {"HomePhone", "555-0001"},
                        {"Codes", 1}});
        for (const auto& [number, name] : TheLists) {
            const QString text = pdfText(reportPdf(number, name, m_out.filePath(QString("long-%1.pdf").arg(number))));
            // Catches what is left of the surname and the visible start of the first name,
            // whatever the box of the particular list has room for.
            const QRegularExpressionMatch printed = QRegularExpression("(Wolfe[a-z]*), (H[a-z]*)").match(text);
            QVERIFY2(printed.hasMatch(), qPrintable(QString(name) + ":\n" + text));
            // The cut has to fall at the end of the surname and leave at least 10 letters. At
            // least 3 letters of the first name, such as "Hub", then have to be in view.
            QVERIFY2(surname.startsWith(printed.captured(1)) && printed.captured(1).size() >= 10,
                     qPrintable(printed.captured(0)));
            QVERIFY2(printed.captured(2).size() >= 3, qPrintable(printed.captured(0)));
            std::shared_ptr<ActiveReport> r = prepareReport(number, name);
            QVERIFY(r->Run(false));
            // The text file has to cut the surname at the same letter as the printed page, so the
            // part caught from the PDF is looked up here directly before ", H".
            QVERIFY2(reportText(*r).contains(printed.captured(1) + ", H"), qPrintable(reportText(*r)));
        }
    }

    void aTextFileThatCannotBeWrittenSaysSo()
    {
        addListContacts();
        // A folder holds the name: no file can take its place.
        QVERIFY(QDir().mkpath(reportTextFileName()));
        // Queued so that a question about the name being taken, if it is asked, leads on to the
        // attempt to write and not back to the file box.
        MsgBoxScript::queueAnswer(vbYes);
        run(ReportOutput::Text);
        // The folder has to be there still; a failed write may not remove or replace what holds
        // the name.
        QVERIFY(QFileInfo(reportTextFileName()).isDir());
        QVERIFY(MsgBoxScript::last().text.startsWith("The text file could not be written.\r\n"));
    }
};

// Supplies main with the application object that the dialogs and previews need. The moc output is
// included after it because a class with Q_OBJECT that is defined in a source file has no header
// for moc to work from.
QTEST_MAIN(TestPrintReports)
#include "test_printreports.moc"
