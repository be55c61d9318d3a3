// Contact names on the local file and on the MariaDB server alike: every list by name in one order
// (last name, then first name, each without regard to case or accents, a Null name as a blank one,
// the exact text breaking a tie of both), a search that ignores case and accents and takes the
// user's text as typed, and a duplicate rule that compares names exactly.
#include "../data/ServerFixture.h"
#include "../envelopes/test_addressing_fixture.h"
#include "DataFixture.h"
#include "DatabaseMaker.h"
#include "FrameworkFixture.h"
#include "PdfReadBack.h"
#include "TestSupport.h"
#include "TypedTexts.h"
#include "WindowDriver.h"

#include "common/InstallSettings.h"
#include "common/Messages.h"
#include "common/RunLog.h"
#include "data/SqlDialect.h"
#include "data/modOpenControlDB.h"
#include "data/modOpenDatabases.h"
#include "envelopes/AddressListModel.h"
#include "envelopes/frmLookup.h"
#include "framework/ModalWindow.h"
#include "framework/modDataControls.h"
#include "framework/modFormControls.h"
#include "phonebook/DialList.h"
#include "phonebook/SearchScreen.h"
#include "phonebook/frmDial.h"
#include "phonebook/frmPersonal.h"
#include "platform/windows/MainForm.h"
#include "platform/dialogs/MsgBox.h"
#include "platform/windows/ProgramClose.h"
#include "platform/RtError.h"
#include "reports/ActiveReport.h"
#include "reports/ReportOutput.h"
#include "reports/modPrintReports.h"

#include <QLineEdit>
#include <QTableView>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

using namespace rolvek;

namespace {

// Variants rather than strings, because a last name may be Null as well as blank and the two are
// stored differently. Both turn into an empty string when shown.
struct Name
{
    QVariant last;
    QVariant first;
};

// Names that differ only in case or accents, with first names that interleave, and a Null and a
// blank last name; in the order every list must show them.
const QList<Name>& namesInOrder()
{
    // Blank and Null last names count as equal, so Adele comes before Prince. Ábrahám and Abraham
    // are equal too, so Mary precedes Renee. The three Anns tie on both names, and the exact text
    // decides: SMITH, Smith, smith, since capitals have the lower codes. Ömer sorts as Omer,
    // between Mary and Zoe. A new name must be put in its sorted place, because the tests compare
    // against this order as it stands.
    static const QList<Name> names = {
        {"", "Adele"},        {QVariant(), "Prince"}, {"aaron", "Bo"},   {"Aaron", "Zoe"}, {"Ábrahám", "Mary"},
        {"Abraham", "Renee"}, {"Åström", "Bo"},       {"SMITH", "Ann"},  {"Smith", "Ann"}, {"smith", "Ann"},
        {"Smith", "Bo"},      {"smith", "Mary"},      {"Smith", "Ömer"}, {"SMITH", "Zoe"},
    };
    return names;
}

// Contacts after the names above, so that the lookup and the dialer offer their search.
constexpr int Fillers = 8;

// Two digits with a leading zero keep the text order equal to the number order, even past nine,
// where "Filler 10" would otherwise sort before "Filler 2".
QString fillerName(int i)
{
    return QString("Filler %1").arg(i, 2, 10, QChar('0'));
}

// As the lists print a name: "Last, First", or the one there is.
QString listed(const QString& last, const QString& first)
{
    if (last.isEmpty())
        return first;
    return first.isEmpty() ? last : last + ", " + first;
}

// The 14 names and then the 8 fillers, 22 in all. "Zyl" sorts after every Smith, so the fillers
// can simply be appended.
QStringList expectedOrder()
{
    QStringList names;
    for (const Name& n : namesInOrder())
        names << listed(n.last.toString(), n.first.toString());
    for (int i = 1; i <= Fillers; ++i)
        names << listed("Zyl", fillerName(i));
    return names;
}

// The contacts database on the local file or on the server, open as the running program has it,
// with the control database of a program folder of the test's own.
class NamesFixture
{
public:
    explicit NamesFixture(bool onServer)
    {
        // Static, so one directory serves every fixture of the run and the path in the environment
        // stays valid between them.
        static QTemporaryDir config;
        qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
        test::resetFrameworkState();
        test::setProgramIdentity(folder.path());
        resetLogForNewRun();
        StatusDefault.clear();
        ControlDb.OpenLocal(folder.file("rolvek.CFG"), InstallSetting("Database", "ControlDbPassword"));
        if (onServer) {
            // The scripts run over this database's own connection. DataConn is opened further down
            // from the connection string, as it is for the local file.
            server = std::make_unique<test::OwnDatabase>("rolvek_contactnames");
            mkdb::runScripts(server->connection(), test::installScripts("mariadb"), test::installTokens());
            settings().DataConnString = server->server().rootConnection(server->name());
        } else {
            settings().DataConnString =
                "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + folder.file("RolvekDB.mdb") +
                ";Jet OLEDB:Database Password=" + InstallSetting("Database", "DefaultDbPassword");
        }
        // Comes after both branches, when the connection string is settled, and before the
        // connection is opened.
        SetSQLGlobals();
        DataConn = Connection();
        DataConn.Open(settings().DataConnString);
        // A fresh recordset, so that the editor does not start on one left from an earlier
        // connection.
        sharedRecordsets().ContactsRecordset = Recordset();
        frmPersonal::runState() = {};
        settings().UOpt0 = false;
        setIconStore(mainWindow.get());
        setMainForm(mainWindow.get());
        MsgBoxScript::clear();
    }
    // The order counts: windows first, then the shared recordset, then the connection, so that
    // nothing is still open on a connection being closed. Only after this body do the members go,
    // and with them the server database and the folder.
    ~NamesFixture()
    {
        if (editor) {
            closeByProgram(editor);
            delete editor;
        }
        if (SearchScreen* dialog = formSlot<SearchScreen>())
            delete dialog;
        if (formLoaded<frmLookup>())
            delete formSlot<frmLookup>();
        sharedRecordsets().ContactsRecordset = Recordset();
        DataConn.Close();
        DataConn = Connection();
        ControlDb.Close();
        settings().DataConnString.clear();
        settings().SqlType = 0;
        // The main form was set to a window this fixture owns, so the pointer is taken back before
        // that window is destroyed with the members.
        setMainForm(nullptr);
    }
    // The fixture sets up state shared by the whole process and its destructor takes it down, so a
    // second copy would take it down twice.
    NamesFixture(const NamesFixture&) = delete;
    NamesFixture& operator=(const NamesFixture&) = delete;

    // The number makes street and phone differ from contact to contact: 3 gives "3 Elm Street" and
    // "555-0003". Entries in the last argument replace the columns set here or add new ones.
    void addContact(const Name& name, int n, const QVariantMap& more = {})
    {
        QVariantMap row{{"LastName", name.last},
                        {"FirstName", name.first},
                        {"Street", QString("%1 Elm Street").arg(n)},
                        {"City", "Springfield"},
                        {"State", "IL"},
                        {"Zip", "62701"},
                        {"HomeAreaCode", "217"},
                        {"HomePhone", QString("555-%1").arg(n, 4, 10, QChar('0'))},
                        {"Codes", 1},
                        {"IsInactive", 0}};
        for (auto it = more.begin(); it != more.end(); ++it)
            row[it.key()] = it.value();
        // Counted after the extra columns are merged. A map gives its keys and its values in the
        // same order, so each mark meets the value of its own column.
        QStringList marks(row.size(), "?");
        try {
            DataConn.Execute("INSERT INTO Contacts (" + row.keys().join(", ") + ") VALUES (" + marks.join(", ") + ")",
                             row.values());
        } catch (const RtError& e) {
            const QString who = listed(name.last.toString(), name.first.toString());
            // This records the failure but does not leave the test, which goes on without the
            // contact.
            QTest::qFail(qPrintable("The contact " + who + " was not stored: " + e.description), __FILE__, __LINE__);
        }
    }
    // The names, shuffled, and the fillers.
    void addBook()
    {
        QList<Name> names = namesInOrder();
        // Storing the names out of order keeps a list that merely follows the order of entry from
        // passing. Reversed and turned by five, the 14 names begin with "Smith, Ann" and "SMITH,
        // Ann" and end with "smith, Ann", so even the three-way tie is stored in the wrong order.
        std::reverse(names.begin(), names.end());
        std::rotate(names.begin(), names.begin() + 5, names.end());
        int n = 0;
        for (const Name& name : names)
            addContact(name, ++n);
        // The fillers go in backwards for the same reason, as contacts 15 to 22.
        for (int i = Fillers; i >= 1; --i)
            addContact({"Zyl", fillerName(i)}, ++n);
    }
    // The condition becomes part of the SQL text, while its values are bound to the question marks
    // in order.
    int count(const QString& where, const QVariantList& params = {}) const
    {
        Recordset rs = DataConn.OpenRecordset("SELECT COUNT(*) AS n FROM Contacts WHERE " + where, CursorType::Static,
                                              LockType::ReadOnly, params);
        return rs.fieldInt("n");
    }

    frmPersonal* openEditor()
    {
        editor = frmPersonal::open(mainWindow.get());
        return editor;
    }

    test::TempProgramFolder folder;
    test::Seams seams;
    std::unique_ptr<test::OwnDatabase> server;
    std::unique_ptr<QWidget> mainWindow = test::makeIconSource();
    // Turns null when the window is deleted elsewhere, as one test does to open the editor afresh,
    // so the destructor does not delete it twice.
    QPointer<frmPersonal> editor;
};

// Types the text into the field as keys do, letters beyond ASCII too.
void typeInto(const test::WindowDriver& user, const QString& field, const QString& text)
{
    user.type(field, text);
    // The comparison catches a letter that was lost or changed on its way into the field. A
    // failure here leaves only this helper; the calling test goes on.
    QCOMPARE(user.text(field), text);
}

} // namespace

// Each test gets a fixture of its own, made in init and dropped in cleanup, and runs once on the
// local file and once on the server. The window driver stays and is pointed at the editor by
// openEditor, so it must not be used before that.
class TestContactNames : public QObject
{
    Q_OBJECT

    std::unique_ptr<NamesFixture> m_fixture;
    test::WindowDriver m_user;

    NamesFixture& f() { return *m_fixture; }
    QString shownName() const { return listed(m_user.text("txtLastName"), m_user.text("txtFirstName")); }

    void openEditor()
    {
        f().openEditor();
        m_user.setWindow(f().editor);
        QVERIFY(QTest::qWaitForWindowExposed(f().editor));
        // Drops whatever boxes came up while opening, so that a test sees only those from its own
        // steps.
        MsgBoxScript::clear();
    }
    // Runs the editor's search; the dialog, once up, gets the text and the option.
    void search(const QString& text, int option)
    {
        // Set up before the press below, which brings the dialog up. Text and option are captured
        // by value, as the action runs later. In the tests here option 0 finds by last name and
        // option 1 by company.
        test::runOnceWhen([] { return formSlot<SearchScreen>() && formSlot<SearchScreen>()->isVisible(); },
                          [text, option] {
                              const test::WindowDriver user(formSlot<SearchScreen>());
                              typeInto(user, "SearchText", text);
                              user.press(QString("cmdOption_%1").arg(option));
                          });
        MsgBoxScript::clear();
        m_user.press("search");
    }
    // The lookup window opened, the action run inside it, and the window closed again.
    void insideLookup(const std::function<void(frmLookup*)>& action)
    {
        test::runOnceWhen([] { return formLoaded<frmLookup>() && formSlot<frmLookup>()->isVisible(); },
                          [action] {
                              frmLookup* lookup = formSlot<frmLookup>();
                              action(lookup);
                              // Hiding the window is what lets the modal call below return.
                              lookup->hide();
                          });
        // Returns only after the action has run, so callers can read what it stored in their own
        // variables straight away.
        frmLookup::showModal();
    }
    static QStringList lookupNames(const frmLookup* lookup)
    {
        QStringList names;
        const AddressListModel* list = lookup->addressList();
        // Entries count from 1, not from 0.
        for (int n = 1; n <= list->entryCount(); ++n) {
            const AddressEntry e = list->entry(n);
            const QString last = e[1];
            // Takes the last name and the blank before it off the end: "Bo Smith" loses six
            // characters and leaves "Bo". With an empty last name one character still goes, the
            // blank itself. The text must be at least that long, as chopped requires.
            names << listed(last, e[4].chopped(last.size() + 1)); // "First Last"
        }
        return names;
    }

private Q_SLOTS:
    // Global data: QtTest runs every test for both rows, combined with the test's own rows if it
    // has any.
    void initTestCase_data()
    {
        QTest::addColumn<bool>("onServer");
        QTest::newRow("local file") << false;
        QTest::newRow("server") << true;
    }
    void init()
    {
        QFETCH_GLOBAL(bool, onServer);
        if (onServer)
            REQUIRE_MARIADB(test::MariaDbServer());
        // Turns an error on opening into a failure with its number and text. When init fails,
        // QtTest does not run the test itself.
        try {
            m_fixture = std::make_unique<NamesFixture>(onServer);
        } catch (const RtError& e) {
            QFAIL(qPrintable(QString("The contacts database did not open: %1 %2").arg(e.number).arg(e.description)));
        }
    }
    void cleanup()
    {
        // Dropped here rather than at the next init, so that the check below sees what is left
        // once the fixture's windows are gone. After a failed init the pointer is empty and this
        // does nothing.
        m_fixture.reset();
        QVERIFY(!QApplication::activeModalWidget());
    }

    // ---- One order in every list ----

    void editorBrowsesInNameOrder()
    {
        f().addBook();
        openEditor();
        QStringList shown;
        const int total = int(expectedOrder().size());
        for (int i = 0; i < total; ++i) {
            shown << shownName();
            // Pressed only between records, 21 times for 22 contacts, so the walk ends on the last
            // one and the status can be checked there.
            if (i + 1 < total)
                m_user.press("movenext");
        }
        QCOMPARE(shown, expectedOrder());
        // A single argument fills both places, giving "Record 22 of 22".
        QCOMPARE(m_user.status(), QString("Record %1 of %1").arg(total));
    }

    void lookupListsInNameOrder()
    {
        f().addBook();
        QStringList names;
        // The names are copied out while the window is up and compared once it has closed.
        insideLookup([&names](frmLookup* lookup) { names = lookupNames(lookup); });
        QCOMPARE(names, expectedOrder());
    }

    void dialerListsInNameOrder()
    {
        f().addBook();
        QPointer<frmDial> dialer = LoadForm<frmDial>();
        dialer->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialer));
        auto* list = qobject_cast<DialList*>(dialer->findChild<QTableView*>("Grid1")->model());
        QVERIFY(list);
        QStringList names;
        for (const DialEntry& e : list->entries())
            names << listed(e.lastName, e.firstName);
        QCOMPARE(names, expectedOrder());
        dialer->close();
        // A deferred delete is otherwise left waiting for an event loop. Delivering it here lets
        // the dialer go before the fixture closes the connection.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void listsPrintInNameOrder_data()
    {
        QTest::addColumn<short>("report");
        QTest::newRow("address list") << ReportNumbers::AddressList;
        QTest::newRow("phone list") << ReportNumbers::PhoneList;
        QTest::newRow("christmas list") << ReportNumbers::ChristmasList;
    }
    void listsPrintInNameOrder()
    {
        QFETCH(short, report);
        f().addBook();
        std::shared_ptr<ActiveReport> layout = prepareReport(report, "Names", QDate(2026, 12, 31));
        QVERIFY(layout && layout->Run(false));
        const QString pdf = f().folder.file("names.pdf");
        exportReportPdf(*layout, pdf);
        // The cells of the printed lines that are names, in the order they print.
        const QStringList names = expectedOrder();
        QStringList printed;
        // Cells are split at two or more blanks. The single blank inside "Smith, Ann" does not
        // count, so a name stays in one piece.
        static const QRegularExpression gap("\\s{2,}");
        for (const QString& line : test::pdfText(pdf).split('\n'))
            for (const QString& cell : line.trimmed().split(gap))
                if (names.contains(cell))
                    printed << cell;
        // Other cells were filtered out, so this checks more than the order: a name missing or
        // printed twice fails as well.
        QCOMPARE(printed, names);
    }

    // ---- Searches without regard to case or accents ----

    void editorSearchIgnoresCaseAndAccents_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("found");
        // Where only one contact matches, Find Next comes back to that same contact.
        QTest::addColumn<QString>("next"); // after Find Next
        // clang-format off
        QTest::newRow("a letter beyond ASCII in lower case") << "åström" << "Åström, Bo" << "Åström, Bo";
        QTest::newRow("and in upper case") << "ÅSTRÖM" << "Åström, Bo" << "Åström, Bo";
        QTest::newRow("accents typed") << "ábrahám" << "Ábrahám, Mary" << "Abraham, Renee";
        QTest::newRow("no accents typed") << "ABRAHAM" << "Ábrahám, Mary" << "Abraham, Renee";
        // Of the five spellings with Smith and the others, the first in name order has to be
        // found, and Find Next has to go on to the next of the three Anns.
        QTest::newRow("any case") << "smITH" << "SMITH, Ann" << "Smith, Ann";
        // clang-format on
    }
    void editorSearchIgnoresCaseAndAccents()
    {
        QFETCH(QString, text);
        f().addBook();
        openEditor();
        // Starting on the last filler means the shown name must change for the test to pass, and
        // that the search must reach names that come before the current one.
        m_user.press("movelast");
        search(text, 0);
        QCOMPARE(MsgBoxScript::shown().size(), 0);
        QTEST(shownName(), "found");
        m_user.press("findnext");
        QTEST(shownName(), "next");
    }

    // The lookup and the dialer go to the first name in their order that begins with the text.
    void listSearchIgnoresCaseAndAccents_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("found");
        // clang-format off
        QTest::newRow("no accents typed") << "abr" << "Ábrahám, Mary";
        QTest::newRow("accents typed") << "ÁBRAHÁ" << "Ábrahám, Mary";
        QTest::newRow("a letter beyond ASCII") << "ÅS" << "Åström, Bo";
        // The accent is ignored the other way round too: plain letters find a name stored with
        // accents.
        QTest::newRow("its base letter") << "astr" << "Åström, Bo";
        // clang-format on
    }
    void listSearchIgnoresCaseAndAccents()
    {
        QFETCH(QString, text);
        QFETCH(QString, found);
        f().addBook();
        QString inLookup;
        insideLookup([&](frmLookup* lookup) {
            typeInto(test::WindowDriver(lookup), "SearchText", text);
            const int row = lookup->findChild<QTableView*>("Grid1")->currentIndex().row();
            // Row n of the grid holds entry n, while the list of names starts at 0. "Ábrahám,
            // Mary" is entry 5 and so element 4. With no current row, value gives an empty text
            // and the comparison fails cleanly.
            inLookup = lookupNames(lookup).value(row - 1);
        });
        QCOMPARE(inLookup, found);

        QPointer<frmDial> dialer = LoadForm<frmDial>();
        dialer->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialer));
        typeInto(test::WindowDriver(dialer), "SearchText", text);
        // The dialer's index counts from 1 as well, hence the step back by one.
        const DialEntry& hit = qobject_cast<DialList*>(dialer->findChild<QTableView*>("Grid1")->model())
                                   ->entries()
                                   .at(dialer->DialIndex() - 1);
        QCOMPARE(listed(hit.lastName, hit.firstName), found);
        dialer->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // ---- The text as the user typed it ----

    // Only "*" stands for any text; every other character is itself, and none breaks the search.
    void searchTakesTheTextAsTyped_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("option");
        QTest::addColumn<QString>("found"); // empty: nothing found
        // clang-format off
        QTest::newRow("star is any text") << "Sm*h, B" << 1 << "Smith, Bo";
        QTest::newRow("question mark is itself") << "t?" << 1 << "Åström, Bo";
        // Taken as a pattern for one letter, this would find a Smith. The rows with a percent
        // sign, an underscore and brackets inside the name work the same way.
        QTest::newRow("question mark matches no letter") << "Sm?th" << 0 << "";
        QTest::newRow("percent is itself") << "100%" << 1 << "Abraham, Renee";
        QTest::newRow("percent matches no text") << "Sm%h" << 0 << "";
        QTest::newRow("underscore is itself") << "a_b" << 1 << "aaron, Bo";
        QTest::newRow("underscore matches no letter") << "Sm_th" << 0 << "";
        QTest::newRow("bracket is itself") << "[x" << 1 << "SMITH, Zoe";
        QTest::newRow("bracketed letter is no class") << "Sm[i]th" << 0 << "";
        QTest::newRow("apostrophe") << "O'B" << 1 << "smith, Mary";
        QTest::newRow("double quote") << "\"Hi\"" << 1 << "Smith, Ömer";
        QTest::newRow("the escape character") << "Hey!" << 1 << "SMITH, Ann";
        // The quote has to stay part of the searched text. Read as SQL, the condition 1=1 would
        // hold for every contact and something would be found.
        QTest::newRow("a statement") << "x' OR 1=1 --" << 0 << "";
        // clang-format on
    }
    void searchTakesTheTextAsTyped()
    {
        QFETCH(QString, text);
        QFETCH(int, option);
        QFETCH(QString, found);
        // Each special character stands in one company only, so a hit on the right contact shows
        // that the character itself was matched. Contacts not listed here get a Null company.
        const QList<std::pair<QString, QString>> companies = {
            {"Smith, Bo", "Smith, Bolts"},     {"Åström, Bo", "What? Ltd"},   {"Abraham, Renee", "100% Cotton"},
            {"aaron, Bo", "a_b Shop"},         {"SMITH, Zoe", "[x] Labs"},    {"smith, Mary", "O'Brien & Co"},
            {"Smith, Ömer", "Say \"Hi\" Inc"}, {"SMITH, Ann", "Hey! Studio"},
        };
        int n = 0;
        for (const Name& name : namesInOrder()) {
            QString company;
            for (const auto& [who, what] : companies)
                if (who == listed(name.last.toString(), name.first.toString()))
                    company = what;
            f().addContact(name, ++n, {{"CompanyName", company.isEmpty() ? QVariant() : QVariant(company)}});
        }
        openEditor();
        // There are no fillers here, so the last record is "SMITH, Zoe". The row that expects this
        // name ends where it began, and for it the absence of a message is the real check.
        m_user.press("movelast");
        const QString before = shownName();
        search(text, option);
        if (found.isEmpty()) {
            // The message shows a star as a percent sign. None of the rows that find nothing has a
            // star, so their text appears as typed.
            QCOMPARE(MsgBoxScript::last().text, "No information found for '" + QString(text).replace('*', '%') +
                                                    "'\nBe sure the correct key and search function were specified");
            QCOMPARE(shownName(), before);
        } else {
            QCOMPARE(MsgBoxScript::shown().size(), 0);
            QCOMPARE(shownName(), found);
        }
        // The search must leave the table alone: all 14 contacts are still there.
        QCOMPARE(f().count("1 = 1"), int(namesInOrder().size()));
        QCOMPARE(f().seams.endCount(), 0);
    }

    // ---- One duplicate rule ----

    void namesThatDifferOnlyInCaseOrAccentsAreTwoPeople_data()
    {
        QTest::addColumn<QString>("storedLast");
        QTest::addColumn<QString>("storedFirst");
        QTest::addColumn<QString>("typedLast");
        QTest::addColumn<QString>("typedFirst");
        // clang-format off
        QTest::newRow("accents") << "müller" << "Jürgen" << "Muller" << "Jurgen";
        QTest::newRow("accents and case") << "Ñúñez" << "José" << "NUÑEZ" << "josé";
        QTest::newRow("case of the first name") << "Smith" << "Ann" << "Smith" << "ANN";
        // Many database collations ignore blanks at the end when they compare. Here "Smith" and
        // "Smith " have to count as two names.
        QTest::newRow("a trailing blank") << "Smith" << "Ann" << "Smith " << "Ann";
        // clang-format on
    }
    void namesThatDifferOnlyInCaseOrAccentsAreTwoPeople()
    {
        QFETCH(QString, storedLast);
        QFETCH(QString, storedFirst);
        QFETCH(QString, typedLast);
        QFETCH(QString, typedFirst);
        f().addContact({storedLast, storedFirst}, 1);
        openEditor();
        m_user.press("new");
        typeInto(m_user, "txtLastName", typedLast);
        typeInto(m_user, "txtFirstName", typedFirst);
        m_user.press("save");
        QCOMPARE(MsgBoxScript::shown().size(), 0);
        // The field is locked again, which shows that the save went through and the editor left
        // its entry mode.
        QVERIFY(!m_user.editable("txtLastName"));
        QCOMPARE(f().count("1 = 1"), 2);
        // Exactly one hit for each spelling: a comparison that ignored case, accents or the
        // trailing blank would count both contacts.
        QCOMPARE(f().count("LastName = ? AND FirstName = ?", {typedLast, typedFirst}), 1);
        QCOMPARE(f().count("LastName = ? AND FirstName = ?", {storedLast, storedFirst}), 1);
    }

    // ---- Every letter kept ----

    void typedNameKeepsEveryLetter_data()
    {
        QTest::addColumn<QString>("name");
        for (const auto& [tag, text] : test::typedTexts())
            QTest::newRow(tag) << text;
    }
    // Typed into the editor and saved: stored byte for byte, shown again as typed, found by the
    // duplicate rule, and still exact after a save that changed only the street.
    void typedNameKeepsEveryLetter()
    {
        QFETCH(QString, name);
        // Upper case because the database's HEX gives upper-case digits; "é" in UTF-8 is C3A9.
        // Comparing these digits compares the stored bytes, whatever rule the column uses to
        // compare text.
        const QString hex = QString::fromLatin1(name.toUtf8().toHex().toUpper());
        openEditor();
        m_user.press("new");
        typeInto(m_user, "txtLastName", name);
        typeInto(m_user, "txtFirstName", name);
        typeInto(m_user, "txtStreet", "1 First Street");
        m_user.press("save");
        QVERIFY2(MsgBoxScript::shown().isEmpty(), qPrintable(MsgBoxScript::last().text));
        QCOMPARE(f().count("LastName = ? AND FirstName = ? AND HEX(LastName) = ?", {name, name, hex}), 1);
        QCOMPARE(m_user.text("txtLastName"), name);

        m_user.press("modify");
        typeInto(m_user, "txtStreet", "2 Second Street");
        m_user.press("save");
        QVERIFY2(MsgBoxScript::shown().isEmpty(), qPrintable(MsgBoxScript::last().text));
        // The second save changed only the street, yet both names must still have the same bytes.
        QCOMPARE(f().count("HEX(LastName) = ? AND HEX(FirstName) = ? AND Street = '2 Second Street'", {hex, hex}), 1);

        // Read back by a window opened afresh, and the same name again is refused.
        closeByProgram(f().editor);
        // The fixture's pointer turns null here, and openEditor then fills it with the new window.
        // The names read next must therefore come from the database, not from the old fields.
        delete f().editor;
        openEditor();
        QCOMPARE(m_user.text("txtLastName"), name);
        QCOMPARE(m_user.text("txtFirstName"), name);
        m_user.press("new");
        typeInto(m_user, "txtLastName", name);
        typeInto(m_user, "txtFirstName", name);
        m_user.press("save");
        // The message puts the first name before the last. Both are the same text here, so it
        // appears twice.
        QVERIFY2(MsgBoxScript::last().text.startsWith("A record for '" + name + " " + name + "' already exists"),
                 qPrintable(MsgBoxScript::last().text));
        QCOMPARE(f().count("1 = 1"), 1);
    }

    void theSameNameIsRefused()
    {
        f().addContact({"müller", "Jürgen"}, 1);
        openEditor();
        m_user.press("new");
        typeInto(m_user, "txtLastName", "müller");
        typeInto(m_user, "txtFirstName", "Jürgen");
        m_user.press("save");
        QCOMPARE(MsgBoxScript::last().text, QString("A record for 'Jürgen müller' already exists in the database.\n"
                                                    "Please change the user name, or edit the existing record.\n"
                                                    "Add Contact Process terminated."));
        // After the refusal the entry stays open for the user to change the name, and nothing has
        // been stored.
        QVERIFY(m_user.editable("txtLastName"));
        QCOMPARE(f().count("1 = 1"), 1);
    }
};

// Supplies main with a QApplication, which the windows need. The moc file has to be included below
// because the class with Q_OBJECT is defined in this source file, not in a header.
QTEST_MAIN(TestContactNames)
#include "test_contactnames.moc"
