// The lookup layout of a contact, the two composers, and the lookup window handing a contact back to
// the addressing window.

#include "test_addressing_fixture.h"

#include "envelopes/AddressComposer.h"
#include "envelopes/AddressListModel.h"
#include "envelopes/frmAddress.h"
#include "envelopes/frmLookup.h"
#include "framework/ModalWindow.h"
#include "framework/SetToolBar.h"
#include "framework/modFormControls.h"
#include "platform/dialogs/MsgBox.h"
#include "WindowDriver.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTableView>
#include <QTimer>
#include <QWindow>
#include <QStatusBar>
#include <QtTest>

#include <memory>

using namespace rolvek;
using namespace rolvek::test;

namespace {

// Has a street and a company address, so tests can take either kind from it. The home ZIP is nine
// bare digits, so an expected line with "62701-1234" also shows that the hyphen was put in; the
// company ZIP has five and passes through as it is.
const ContactRow Smith{
    {"FirstName", "John"},   {"LastName", "Smith"},      {"Salutation", "Mr."},    {"Family", "Family"},
    {"Street", "12 Elm St"}, {"City", "Springfield"},    {"State", "IL"},          {"Zip", "627011234"},
    {"CompanyName", "Acme"}, {"CompanyAddr1", "1 Road"}, {"CompanyCity", "Salem"}, {"CompanyState", "OR"},
    {"CompanyZip", "97301"}};

// No street or city, so there is no home address to offer. The company has no city, state or ZIP
// either, which leaves the line after "1 Rd" blank in the composed address.
const ContactRow WorkOnly{{"LastName", "Work"}, {"FirstName", "Only"}, {"CompanyName", "Co"}, {"CompanyAddr1", "1 Rd"}};

// The entry that the lookup layout makes of one contact row.
AddressEntry entryOf(AddressingDatabase& db, const ContactRow& row)
{
    // The table is emptied first, so the recordset below holds just the row passed in and
    // lookupEntry cannot read another contact. The row must be in the table before the recordset
    // is opened.
    DataConn.Execute("DELETE FROM Contacts");
    db.addContact(row);
    Recordset rs = DataConn.OpenRecordset("SELECT * FROM Contacts", CursorType::Static, LockType::ReadOnly);
    return lookupEntry(rs);
}

} // namespace

// Drives the real lookup and addressing windows against a fresh database for each test. The lookup
// is modal: a test queues its action, then opens the window, and the call returns once the action
// has closed or hidden it. Values seen inside are mostly carried out in locals and compared
// afterwards. Expected texts follow from the contact rows each test adds.
class TestAddressing : public QObject
{
    Q_OBJECT

private:
    // Created before the database and released after it, so it is in place for the whole of a
    // test, teardown of the lookup included.
    std::unique_ptr<Seams> m_seams;
    // Replaced in init(), so contacts, envelopes and return addresses added by one test are gone
    // in the next.
    std::unique_ptr<AddressingDatabase> m_db;
    // Built once with the test object and shared by all tests; init() only passes on the raw
    // pointer, so this member must stay alive as long as windows use the icons.
    std::unique_ptr<QWidget> m_icons = makeIconStore();

    // Null once the form has been unloaded, so code that may run before loading or after closing
    // has to test for that before it uses the result.
    frmLookup* lookup() { return formSlot<frmLookup>(); }
    QTableView* grid() { return lookup()->findChild<QTableView*>("Grid1"); }
    AddressListModel* list() { return lookup()->addressList(); }
    // Column 0 is the name, 1 the home address and 2 the office address; the tests use these
    // numbers for the kind of address as well.
    int currentColumn() { return grid()->currentIndex().column(); }

    // Opens the lookup; the action runs inside the modal window, which it must close or hide.
    std::optional<AddressChoice> openLookup(const std::function<void()>& inside)
    {
        // Has to be queued before showModal(), which does not return while the window is open. The
        // condition tests formLoaded first, so lookup() is not dereferenced before the form
        // exists.
        runOnceWhen([this] { return formLoaded<frmLookup>() && lookup()->isVisible(); }, inside);
        return frmLookup::showModal();
    }
    // Opens the lookup by the window's "Lookup Address" button, as a user does.
    void lookUpFrom(QWidget* window, const std::function<void()>& inside)
    {
        // Queued first for the same reason: the button press below returns only when the lookup
        // has been left. The choice goes to the window itself here, so there is nothing to return.
        runOnceWhen([this] { return formLoaded<frmLookup>() && lookup()->isVisible(); }, inside);
        WindowDriver(window).press("cmdAddress");
    }
    // An addressing window with an envelope and a return address to open on.
    std::unique_ptr<frmAddress> addressingWindow()
    {
        // Both records go in before the window is constructed, as it reads them on opening. A
        // second call in one test would add them again.
        m_db->addEnvelope("#10");
        m_db->addReturnAddress("Home", {"Me"});
        auto window = std::make_unique<frmAddress>();
        // Drops whatever was shown while the window was being built, so that texts() holds only
        // messages the test itself brings about.
        MsgBoxScript::clear();
        return window;
    }
    // Message texts in the order they were shown since the last clear(); an empty list means that
    // no box appeared.
    static QStringList texts()
    {
        QStringList t;
        for (const MsgBoxRecord& r : MsgBoxScript::shown())
            t << r.text;
        return t;
    }
    // Gives five entries in line order even when the fields are empty, so expected lists must
    // spell out blank lines, and "" and " " count as different.
    static QStringList addresseeLines(QWidget* window)
    {
        QStringList lines;
        for (int n = 1; n <= 5; ++n)
            lines << WindowDriver(window).text(QString("MLine_%1").arg(n));
        return lines;
    }

private Q_SLOTS:
    // Runs before each test, and before each data row of a test. The seams come first so that the
    // database is created with them in place.
    void init()
    {
        m_seams = std::make_unique<Seams>();
        setIconStore(m_icons.get());
        m_db = std::make_unique<AddressingDatabase>();
        MsgBoxScript::clear();
    }
    void cleanup()
    {
        // A lookup that handed over an address is only hidden, not unloaded. Deleting it here
        // keeps its list and choice from reaching the next test, and does so while the database it
        // was loaded from still exists.
        if (formLoaded<frmLookup>())
            delete lookup();
        m_db.reset();
        // Checked after the lookup and the database are gone, so that a report made while they are
        // torn down counts too.
        QCOMPARE(m_seams->endCount(), 0); // no fatal report along the way
        m_seams.reset();
    }

    // The parts are QVariants because a null and an empty string give different lines: a null part
    // takes its separator with it, an empty one leaves the separator standing.
    void cityLine_data()
    {
        QTest::addColumn<QVariant>("city");
        QTest::addColumn<QVariant>("state");
        QTest::addColumn<QVariant>("zip");
        QTest::addColumn<QString>("line");
        // clang-format off
        QTest::newRow("five digits")      << QVariant("Springfield") << QVariant("IL") << QVariant("62701")      << "Springfield, IL  62701";
        // The ZIP has to stay text all the way; passed through a number, 02108 would come out as
        // 2108.
        QTest::newRow("leading zero")     << QVariant("Boston")      << QVariant("MA") << QVariant("02108")      << "Boston, MA  02108";
        QTest::newRow("ten with hyphen")  << QVariant("Salem")       << QVariant("OR") << QVariant("97301-1234") << "Salem, OR  97301-1234";
        // At ten characters the sixth is replaced by a hyphen whatever it was, here a blank:
        // "97301" + "-" + "1234".
        QTest::newRow("ten with blank")   << QVariant("Salem")       << QVariant("OR") << QVariant("97301 1234") << "Salem, OR  97301-1234";
        // Nine characters are split after the fifth, giving the same line as the two ten-character
        // rows above.
        QTest::newRow("nine kept")        << QVariant("Salem")       << QVariant("OR") << QVariant("973011234")  << "Salem, OR  97301-1234";
        // Four characters are not a length that is printed, so the ZIP is dropped, but the two
        // blanks after the state remain. A null ZIP gives the same line.
        QTest::newRow("other length")     << QVariant("Salem")       << QVariant("OR") << QVariant("9730")       << "Salem, OR  ";
        QTest::newRow("null zip")         << QVariant("Salem")       << QVariant("OR") << QVariant()             << "Salem, OR  ";
        // The null city takes its ", " along, so the line starts with the state.
        QTest::newRow("null city")        << QVariant()              << QVariant("OR") << QVariant("97301")      << "OR  97301";
        // The empty city still leaves its ", ", while the null state takes its two blanks along:
        // "" + ", " + "97301".
        QTest::newRow("empty city keeps") << QVariant("")            << QVariant()     << QVariant("97301")      << ", 97301";
        QTest::newRow("nothing")          << QVariant()              << QVariant()     << QVariant()             << "";
        // clang-format on
    }
    void cityLine()
    {
        QFETCH(QVariant, city);
        QFETCH(QVariant, state);
        QFETCH(QVariant, zip);
        QFETCH(QString, line);
        QCOMPARE(addressCityLine(city, state, zip), line);
    }

    // The entry's slots are used by number elsewhere: 1 is the last name, 2 and 3 the one-cell
    // forms of the home and office address, 4 the full name, 5 to 7 the home lines, 8 to 11 the
    // office lines, 12 the salutation and 13 the family text. Moving one breaks the composers as
    // well as the grid.
    void lookupLayout()
    {
        const AddressEntry e = entryOf(*m_db, Smith);
        QCOMPARE(e[1], QString("Smith"));
        // The cell is the address lines joined by "; ", here slots 5 and 6 in one string.
        QCOMPARE(e[2], QString("12 Elm St; Springfield, IL  62701-1234"));
        QCOMPARE(e[3], QString("Acme; 1 Road; Salem, OR  97301"));
        QCOMPARE(e[4], QString("John Smith"));
        QCOMPARE(e[5], QString("12 Elm St"));
        QCOMPARE(e[6], QString("Springfield, IL  62701-1234"));
        // A street and a city line fill two of the three home slots, and the last stays empty.
        QCOMPARE(e[7], QString());
        QCOMPARE(QStringList({e[8], e[9], e[10], e[11]}), QStringList({"Acme", "1 Road", "Salem, OR  97301", ""}));
        QCOMPARE(e[12], QString("Mr."));
        QCOMPARE(e[13], QString("Family"));
    }

    void lookupLayoutWithoutParts()
    {
        // No first name: the name cell keeps its blank; only the street known: its separator stays.
        const AddressEntry e = entryOf(*m_db, {{"LastName", "Doe"}, {"Street", "5 Oak Ave"}});
        // The name is first name, blank, last name, with no trimming, so an absent first name
        // leaves the blank in front. The tests further down that read the composed name expect it
        // too.
        QCOMPARE(e[4], QString(" Doe"));
        QCOMPARE(e[2], QString("5 Oak Ave; "));
        // With no company field at all the cell is wholly empty, without the stray separator that
        // the home cell has.
        QCOMPARE(e[3], QString());
        QCOMPARE(e[6], QString());
        QCOMPARE(QStringList({e[8], e[9], e[10], e[11]}), QStringList({"", "", "", ""}));
    }

    // The expected lists have five lines each. Address lines with nothing to print are a single
    // blank, not an empty string.
    void composers_data()
    {
        QTest::addColumn<ContactRow>("contact");
        QTest::addColumn<bool>("office");
        QTest::addColumn<bool>("prefix");
        QTest::addColumn<bool>("family");
        QTest::addColumn<QStringList>("lines");
        const QString home3 = "Springfield, IL  62701-1234";
        const ContactRow bare{{"FirstName", "Jane"}, {"LastName", "Doe"}, {"Street", "5 Oak Ave"}};
        // clang-format off
        QTest::newRow("home plain")          << Smith << false << false << false << QStringList{"John Smith", "12 Elm St", home3, " ", " "};
        QTest::newRow("home prefix")         << Smith << false << true  << false << QStringList{"Mr. John Smith", "12 Elm St", home3, " ", " "};
        QTest::newRow("home both")           << Smith << false << true  << true  << QStringList{"Mr. John Smith and Family", "12 Elm St", home3, " ", " "};
        // The office address has one line more than the home address, since the company name
        // stands above the street, so only the fifth line is blank.
        QTest::newRow("office plain")        << Smith << true  << false << false << QStringList{"John Smith", "Acme", "1 Road", "Salem, OR  97301", " "};
        // The office composer adds the family text when it is asked to. That the addressing window
        // shows none there comes from the window clearing its box, not from this function.
        QTest::newRow("office family")       << Smith << true  << false << true  << QStringList{"John Smith and Family", "Acme", "1 Road", "Salem, OR  97301", " "};
        // Both options are on, but the contact has neither a salutation nor a family text, so the
        // name must come out without a leading blank or a dangling "and".
        QTest::newRow("no salutation")       << bare  << false << true  << true  << QStringList{"Jane Doe", "5 Oak Ave", " ", " ", " "};
        // The name stays even though there is no company data to put under it.
        QTest::newRow("no office lines")     << bare  << true  << false << false << QStringList{"Jane Doe", " ", " ", " ", " "};
        // clang-format on
    }
    void composers()
    {
        QFETCH(ContactRow, contact);
        QFETCH(bool, office);
        QFETCH(bool, prefix);
        QFETCH(bool, family);
        QFETCH(QStringList, lines);
        const AddressEntry entry = entryOf(*m_db, contact);
        const NameOptions options{prefix, family};
        const AddressLines got = office ? LoadOfficeAddress(entry, options) : LoadHomeAddress(entry, options);
        // Slot 0 of the composed lines is not an address line; lines are numbered from 1, so the
        // comparison starts one past the beginning.
        QCOMPARE(QStringList(got.begin() + 1, got.end()), lines);
    }

    void nothingChosenComposesBlanks()
    {
        const AddressLines got = LoadHomeAddress(AddressEntry(), {true, true});
        // The name line is empty while the four others are a blank each. Switching both options on
        // adds nothing when the entry holds no name.
        QCOMPARE(QStringList(got.begin() + 1, got.end()), QStringList({"", " ", " ", " ", " "}));
    }

    // Nothing is cut at 500: the last of 503 contacts is listed and handed over.
    void listGoesPastFiveHundred()
    {
        // The number is padded to four digits so that name order and order of adding agree: i = 0
        // gives Name0000 in row 1 and i = 502 gives Name0502 in row 503. Unpadded, Name10 would
        // sort before Name2.
        for (int i = 0; i < 503; ++i)
            m_db->addContact({{"LastName", QString("Name%1").arg(i, 4, 10, QChar('0'))}, {"Street", "1 St"}});
        const std::unique_ptr<frmAddress> address = addressingWindow();
        lookUpFrom(address.get(), [this] {
            QCOMPARE(lookup()->AddressCount, 503);
            clickLookupCell(lookup(), 503, 1);
            lookup()->SelectAddress();
        });
        QCOMPARE(addresseeLines(address.get()), QStringList({" Name0502", "1 St", " ", " ", " "}));
    }

    // Of the four contacts, one has a street and one only a company address, and both are listed.
    // Gone is left out for being inactive in spite of its street, and Nowhere for having no
    // address.
    void lookupListsActiveContactsWithAnAddress()
    {
        m_db->addContact({{"FirstName", "Ann"}, {"LastName", "Brown"}, {"Street", "1 A St"}});
        m_db->addContact({{"LastName", "Cole"}, {"CompanyAddr1", "2 B St"}});
        m_db->addContact({{"LastName", "Gone"}, {"Street", "3 C St"}, {"IsInactive", -1}});
        m_db->addContact({{"LastName", "Nowhere"}});
        QStringList names;
        // Starts as the opposite of what is expected, so the check fails if the action inside the
        // window never ran.
        bool searchShown = true;
        openLookup([&] {
            // Starts at 1 because row 0 holds no contact; the number of contacts is rowCount() -
            // 1.
            for (int r = 1; r < list()->rowCount(); ++r)
                names << list()->text(r, 0);
            searchShown = lookup()->findChild<QLineEdit*>("SearchText")->isVisible();
            lookup()->ReturnToMainMenu();
        });
        // The cell shows "Cole" without the leading blank that the entry's full name has when the
        // first name is missing.
        QCOMPARE(names, QStringList({"Ann Brown", "Cole"}));
        QVERIFY(!searchShown);
    }

    // The two rows sit on either side of the limit: 18 contacts leave the search box hidden, one
    // more brings it up.
    void searchShownFromNineteenContacts_data()
    {
        QTest::addColumn<int>("contacts");
        QTest::addColumn<bool>("shown");
        // clang-format off
        QTest::newRow("18") << 18 << false;
        QTest::newRow("19") << 19 << true;
        // clang-format on
    }
    void searchShownFromNineteenContacts()
    {
        QFETCH(int, contacts);
        QFETCH(bool, shown);
        for (int i = 0; i < contacts; ++i)
            m_db->addContact({{"LastName", QString("N%1").arg(i, 2, 10, QChar('0'))}, {"Street", "1 St"}});
        // Set to the wrong answer first, so that an action that did not run cannot pass.
        bool visible = !shown;
        openLookup([&] {
            visible = lookup()->findChild<QLineEdit*>("SearchText")->isVisible();
            lookup()->ReturnToMainMenu();
        });
        QCOMPARE(visible, shown);
    }

    // Adams has only an office address and Baker only a home address, so each click on the missing
    // kind has to land on the other one.
    void clickMovesToThePresentAddress()
    {
        m_db->addContact({{"LastName", "Adams"}, {"CompanyAddr1", "9 Work Rd"}});
        m_db->addContact({{"LastName", "Baker"}, {"Street", "4 Home Ln"}});
        QList<int> columns;
        QString status;
        openLookup([&] {
            const auto click = [this](int row, int column) {
                clickLookupCell(lookup(), row, column);
                return currentColumn();
            };
            // Traced: Adams's empty home cell moves to 2, Baker's empty office cell moves to 1,
            // and Baker's name cell goes to 1 because the name stands for the home address. The
            // status text read next therefore belongs to Baker.
            columns << click(1, 1) << click(2, 2) << click(2, 0);
            status = lookup()->findChild<QPlainTextEdit*>("Status")->toPlainText();
            lookup()->ReturnToMainMenu();
        });
        QCOMPARE(columns, QList<int>({2, 1, 1}));
        // Baker has no city, state or ZIP, so the last line is just its indent of five blanks.
        QCOMPARE(status, QString("Home address selected: \n     Baker\n     4 Home Ln\n     "));
    }

    // Two names start with "smi", and the first of them in the list, SMITH in row 2, must be
    // found. Three contacts are too few to show the search box, so the keys are sent to the widget
    // directly.
    void searchByLastNameAnyCase()
    {
        m_db->addContact({{"LastName", "Jones"}, {"Street", "1 St"}});
        m_db->addContact({{"LastName", "SMITH"}, {"CompanyAddr1", "2 Work"}});
        m_db->addContact({{"LastName", "Smithers"}, {"Street", "3 St"}});
        int row = 0, column = 0;
        openLookup([&] {
            QTest::keyClicks(lookup()->findChild<QLineEdit*>("SearchText"), "smi");
            row = grid()->currentIndex().row();
            column = currentColumn();
            lookup()->ReturnToMainMenu();
        });
        QCOMPARE(row, 2);
        // SMITH has only an office address, yet the current column is 1: a search goes to the row
        // and, unlike a click, does not move on to the address that is present.
        QCOMPARE(column, 1);
    }

    // The lookup hands back the entry and the kind of address chosen; the list is loaded afresh at every
    // opening, and a lookup left without a choice hands back nothing.
    void handBackAndReloadAtEveryOpening()
    {
        m_db->addContact(Smith);
        QList<int> kinds;
        // Opens the lookup twice in a row, the second time from the hidden form left by the first,
        // so a choice that was kept from the first round would show up as a wrong kind.
        for (int column : {1, 2}) {
            const std::optional<AddressChoice> choice = openLookup([&] {
                clickLookupCell(lookup(), 1, column);
                lookup()->SelectAddress();
            });
            QVERIFY(choice);
            QVERIFY(!lookup()->isVisible()); // handed over: hidden, still loaded
            QCOMPARE(choice->entry[4], QString("John Smith"));
            // Recorded as 1 for home and 0 for office, so columns 1 and 2 must give the list {1,
            // 0}.
            kinds << int(choice->home);
        }
        QCOMPARE(kinds, QList<int>({1, 0}));

        // Added while the lookup is still loaded but hidden. The count of two below can only come
        // from reading the contacts again at the next opening.
        m_db->addContact({{"LastName", "Aaron"}, {"Street", "7 St"}});
        int rows = 0;
        const std::optional<AddressChoice> none = openLookup([&] {
            rows = list()->rowCount() - 1;
            // A cell is clicked and the window is then left without SelectAddress(), which shows
            // that the click alone hands nothing back.
            clickLookupCell(lookup(), 1, 1);
            lookup()->ReturnToMainMenu();
        });
        QCOMPARE(rows, 2);
        QVERIFY(!none);
        // The form may be unloaded only once the event loop runs again, so this waits for it
        // instead of checking at once.
        QTRY_VERIFY(!formLoaded<frmLookup>());
    }

    // A pick fills the addressing window's lines and sets its choices: the kind picked, a kind the
    // contact lacks disabled, both boxes cleared whatever they held.
    void handOverToTheAddressingWindow_data()
    {
        QTest::addColumn<ContactRow>("contact");
        QTest::addColumn<int>("column");
        QTest::addColumn<bool>("byEnter");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<bool>("homeOffered");
        QTest::addColumn<bool>("officeOffered");
        const QString home3 = "Springfield, IL  62701-1234";
        // clang-format off
        QTest::newRow("home")             << Smith    << 1 << false << QStringList{"John Smith", "12 Elm St", home3, " ", " "}               << true  << true;
        QTest::newRow("office by Enter")  << Smith    << 2 << true  << QStringList{"John Smith", "Acme", "1 Road", "Salem, OR  97301", " "} << true  << true;
        // With no home address Option1 has to be disabled, and the missing city line appears as a
        // blank in fourth place.
        QTest::newRow("office only")      << WorkOnly << 2 << true  << QStringList{"Only Work", "Co", "1 Rd", " ", " "}                     << false << true;
        // clang-format on
    }
    void handOverToTheAddressingWindow()
    {
        QFETCH(ContactRow, contact);
        QFETCH(int, column);
        QFETCH(bool, byEnter);
        QFETCH(QStringList, lines);
        QFETCH(bool, homeOffered);
        QFETCH(bool, officeOffered);
        m_db->addContact(contact);
        const std::unique_ptr<frmAddress> address = addressingWindow();
        const WindowDriver window(address.get());
        // Both boxes and the frame are put into the opposite of the state expected after the pick,
        // so a hand-over that left them alone would fail.
        window.find<QCheckBox>("Check2")->setChecked(true);
        window.find<QCheckBox>("Check3")->setChecked(true);
        window.find<QWidget>("FrameOptions")->setEnabled(false);
        lookUpFrom(address.get(), [&] {
            clickLookupCell(lookup(), 1, column);
            // Return in the grid and SelectAddress() must have the same outcome; the rows of the
            // table divide the two ways between them.
            if (byEnter)
                QTest::keyClick(grid(), Qt::Key_Return);
            else
                lookup()->SelectAddress();
        });
        QCOMPARE(addresseeLines(address.get()), lines);
        QCOMPARE(window.find<QRadioButton>("Option1")->isChecked(), column == 1);
        QCOMPARE(window.find<QRadioButton>("Option2")->isChecked(), column == 2);
        QCOMPARE(window.find<QRadioButton>("Option1")->isEnabled(), homeOffered);
        QCOMPARE(window.find<QRadioButton>("Option2")->isEnabled(), officeOffered);
        QVERIFY(!window.find<QCheckBox>("Check2")->isChecked());
        QVERIFY(!window.find<QCheckBox>("Check3")->isChecked());
        QVERIFY(window.find<QWidget>("FrameOptions")->isEnabled());
    }

    // The window's own choices compose the picked contact again: the prefix and family boxes on the
    // home address, the office address without family text (its box clears itself), and back.
    void choicesComposeThePickedContactAgain()
    {
        // Only one pick is made. The later texts come from composing that same entry again after
        // each click, with the lookup already hidden.
        m_db->addContact(Smith);
        const std::unique_ptr<frmAddress> address = addressingWindow();
        const WindowDriver window(address.get());
        lookUpFrom(address.get(), [&] {
            clickLookupCell(lookup(), 1, 1);
            lookup()->SelectAddress();
        });
        QCheckBox* prefix = window.find<QCheckBox>("Check2");
        QCheckBox* family = window.find<QCheckBox>("Check3");
        prefix->click();
        family->click();
        QCOMPARE(addresseeLines(address.get()).first(), QString("Mr. John Smith and Family"));
        // The prefix carries over to the office address, but the family text goes, and its box
        // must be found cleared.
        window.find<QRadioButton>("Option2")->click();
        QCOMPARE(addresseeLines(address.get()),
                 QStringList({"Mr. John Smith", "Acme", "1 Road", "Salem, OR  97301", " "}));
        QVERIFY(!family->isChecked());
        // Checking the box by hand while the office address is chosen is undone at once, and the
        // name line stays as it was.
        family->click();
        QVERIFY(!family->isChecked());
        QCOMPARE(addresseeLines(address.get()).first(), QString("Mr. John Smith"));
        // Back on the home address the name has the prefix but no "and Family", since the box was
        // cleared on the way and is not set again.
        window.find<QRadioButton>("Option1")->click();
        QCOMPARE(addresseeLines(address.get()),
                 QStringList({"Mr. John Smith", "12 Elm St", "Springfield, IL  62701-1234", " ", " "}));
    }

    // Before the lookup has been opened from a window, its choices leave typed lines alone, also after
    // a pick in an earlier window; once opened, a window without a pick composes nothing chosen.
    void aWindowComposesOnlyWhatWasHandedToIt()
    {
        m_db->addContact(Smith);
        {
            // The scope destroys the first window but leaves the lookup loaded and hidden with its
            // pick, which is the state the second window must not be influenced by.
            const std::unique_ptr<frmAddress> earlier = addressingWindow();
            lookUpFrom(earlier.get(), [&] {
                clickLookupCell(lookup(), 1, 1);
                lookup()->SelectAddress();
            });
            QCOMPARE(addresseeLines(earlier.get()).first(), QString("John Smith"));
        }
        // Constructed directly, since the envelope and return address added for the first window
        // are still in the database.
        frmAddress address;
        const WindowDriver window(&address);
        window.find<QLineEdit>("MLine_1")->setText("Typed Name");
        window.find<QCheckBox>("Check3")->click();
        window.find<QRadioButton>("Option2")->click();
        QCOMPARE(addresseeLines(&address), QStringList({"Typed Name", "", "", "", ""}));
        // The box stays checked although Option2 is on: before the lookup has been opened from
        // this window, the choices do nothing, and that includes the clearing.
        QVERIFY(window.find<QCheckBox>("Check3")->isChecked());

        // Opened and left without a pick. From here on the window composes, so the next click
        // replaces "Typed Name" with the lines of an empty entry.
        lookUpFrom(&address, [&] { lookup()->ReturnToMainMenu(); });
        window.find<QCheckBox>("Check2")->click();
        QCOMPARE(addresseeLines(&address), QStringList({"", " ", " ", " ", " "}));
    }

    // Leaving the lookup without a choice leaves the addressee lines as typed: Cancel, close() from
    // outside and the close box unload it as Cancel does, with no question; until the user picks a cell,
    // Return asks for one and the lookup stays open. The window beneath is active again afterwards.
    void leavingWithoutAChoiceKeepsTheLines_data()
    {
        // The first column names the way of leaving, which the test body branches on; the second
        // says whether the lookup must refuse, with one message, and stay open.
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("refused");
        // clang-format off
        QTest::newRow("Cancel")               << "cancel"   << false;
        QTest::newRow("close() from outside") << "close"    << false;
        QTest::newRow("the close box")        << "closeBox" << false;
        QTest::newRow("Enter in the grid")    << "enter"    << true;
        QTest::newRow("the toolbar's return") << "toolbar"  << true;
        QTest::newRow("after a search miss")  << "miss"     << true;
        // clang-format on
    }
    void leavingWithoutAChoiceKeepsTheLines()
    {
        QFETCH(QString, how);
        QFETCH(bool, refused);
        m_db->addContact(Smith);
        // Makes 21 contacts in all, above the limit of 19 at which the search box is shown, so
        // that the search miss can be typed as a user would.
        for (int i = 0; i < 20; ++i)
            m_db->addContact({{"LastName", QString("Name%1").arg(i)}, {"Street", "1 St"}});
        const std::unique_ptr<frmAddress> address = addressingWindow();
        address->show();
        QVERIFY(QTest::qWaitForWindowExposed(address.get()));
        const WindowDriver window(address.get());
        for (int n = 1; n <= 5; ++n)
            window.type(QString("MLine_%1").arg(n), QString("typed %1").arg(n));
        const QStringList typed = addresseeLines(address.get());
        bool stillOpen = false;
        lookUpFrom(address.get(), [&] {
            if (how == "miss")
                QTest::keyClicks(lookup()->findChild<QLineEdit*>("SearchText"), "zz");
            // Moves the focus out of the search box, so that the way of leaving starts from the
            // grid in all cases.
            grid()->setFocus();
            if (how == "cancel")
                ToolbarButton(lookup(), "cancel")->trigger();
            else if (how == "closeBox")
                lookup()->windowHandle()->close();
            else if (how == "close")
                lookup()->close();
            else if (how == "toolbar")
                ToolbarButton(lookup(), "return")->trigger();
            else
                QTest::keyClick(grid(), Qt::Key_Return);
            // A way of leaving that worked may already have unloaded the form, so the pointer is
            // tested before use.
            stillOpen = lookup() && lookup()->isVisible();
            // After a refusal the lookup is still modal, and the button press that opened it would
            // not return unless it is closed here.
            if (stillOpen)
                lookup()->ReturnToMainMenu();
        });
        QTRY_VERIFY(!formLoaded<frmLookup>());
        QCOMPARE(stillOpen, refused);
        QCOMPARE(texts(), refused ? QStringList{"No Address Selected!"} : QStringList());
        QCOMPARE(addresseeLines(address.get()), typed);
        QVERIFY(address->isVisible());
    }

    // A cell made current with the keys is a choice, made as a click on it makes it: the name column
    // stands for the home address. The toolbar's Return hands that address over.
    void aRowReachedWithTheKeysIsAChoice_data()
    {
        QTest::addColumn<QList<int>>("keys");
        // clang-format off
        QTest::newRow("down onto the name")            << QList<int>{Qt::Key_Down};
        // Down lands on the home address, Right goes to the office and Left comes back; the second
        // Left reaches the name column, which moves on to the home address again.
        QTest::newRow("right to the office, and back") << QList<int>{Qt::Key_Down, Qt::Key_Right, Qt::Key_Left, Qt::Key_Left};
        // The Home key jumps to the name column, and that too must end on column 1.
        QTest::newRow("home key")                      << QList<int>{Qt::Key_Down, Qt::Key_Right, Qt::Key_Home};
        // clang-format on
    }
    void aRowReachedWithTheKeysIsAChoice()
    {
        QFETCH(QList<int>, keys);
        m_db->addContact(Smith);
        int row = -1;
        int column = -1;
        bool active = false;
        const std::optional<AddressChoice> chosen = openLookup([&] {
            lookup()->activateWindow();
            // Stored and not checked here, because a failed check would leave the action before
            // the window is closed.
            active = QTest::qWaitForWindowActive(lookup());
            grid()->setFocus(Qt::TabFocusReason);
            for (int key : keys)
                QTest::keyClick(grid(), Qt::Key(key));
            row = grid()->currentIndex().row();
            column = currentColumn();
            ToolbarButton(lookup(), "return")->trigger();
            // If Return was refused the lookup is still showing; leaving it here lets the test go
            // on to report the failure instead of waiting in the modal window.
            if (lookup()->isVisible())
                lookup()->ReturnToMainMenu();
        });
        QVERIFY(active);
        QCOMPARE(row, 1);
        QCOMPARE(column, 1);
        QCOMPARE(texts(), QStringList());
        QVERIFY(chosen.has_value());
        QVERIFY(chosen->home);
        QCOMPARE(chosen->entry[4], QString("John Smith"));
    }

    // The lookup's teal stops at its status bar: the NUM and CAPS panels show as in every window.
    void statusPanelsAreDrawnAsInEveryWindow()
    {
        // Compared with the application's own palette, so the test holds under whatever colours
        // the platform style brings.
        QList<QColor> colours;
        openLookup([&] {
            auto* bar = lookup()->findChild<QStatusBar*>("StatusBar1");
            // The Disabled group is read since that is the colour a panel shows when its key is
            // off.
            for (int n : {2, 3})
                colours << statusPanel(lookup(), n)->palette().color(QPalette::Disabled, QPalette::WindowText);
            colours << bar->palette().color(QPalette::Window);
            lookup()->ReturnToMainMenu();
        });
        const QPalette standard = QApplication::palette();
        QCOMPARE(colours, (QList<QColor>{standard.color(QPalette::Disabled, QPalette::WindowText),
                                         standard.color(QPalette::Disabled, QPalette::WindowText),
                                         standard.color(QPalette::Window)}));
    }

    // Tab leaves the grid for the next control, and Shift+Tab comes back: the grid's cells are the arrows'.
    void tabLeavesTheGrid()
    {
        m_db->addContact(Smith);
        QStringList after;
        openLookup([&] {
            lookup()->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(lookup()));
            grid()->setFocus(Qt::TabFocusReason);
            // Starts on the first cell with others to its right and below, so a grid that took Tab
            // for moving between cells would keep the focus and fail the test.
            grid()->setCurrentIndex(grid()->model()->index(0, 0));
            QTest::keyClick(grid(), Qt::Key_Tab);
            after << WindowDriver::focusedName();
            // Sent to whichever control received the focus, as the test does not fix which one
            // comes after the grid.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
            after << WindowDriver::focusedName();
            lookup()->ReturnToMainMenu();
        });
        // Guards the two accesses below: if the window did not become active, the action stopped
        // early and the list is empty.
        QCOMPARE(after.size(), 2);
        QVERIFY2(after[0] != "Grid1", qPrintable(after.join(' ')));
        QCOMPARE(after[1], QString("Grid1"));
    }

    // Runs with no contacts at all. The refusal leaves the window open, so it still has to be
    // closed by the second call.
    void nothingChosenIsRefused()
    {
        openLookup([&] {
            lookup()->SelectAddress();
            lookup()->ReturnToMainMenu();
        });
        QCOMPARE(MsgBoxScript::last().text, QString("No Address Selected!"));
        QCOMPARE(MsgBoxScript::last().title, QString("ERROR"));
        QCOMPARE(MsgBoxScript::last().icon, int(vbExclamation));
    }
};

// Creates the QApplication before the test object, which the icon store needs, as it is a widget
// built together with that object.
QTEST_MAIN(TestAddressing)
#include "test_addressing.moc"
