/*
 * Drives the phone dialer window over test contacts and a fake modem, from the loading of the list
 * to the end of a call. OpenDialer opens the window and lets the tests read cells and click as a
 * user does; the contacts must be added first, as the dialer reads them while it opens. A click,
 * key or search chooses a number, the status text shows it, and the Dial button, menu item, Enter
 * or a double click dials it. Model rows count from 0, while DialIndex, the address table and the
 * click helper count from 1.
 */
#include "DialFixture.h"
#include "WindowDriver.h"

#include "common/Messages.h"
#include "envelopes/AddressTable.h"
#include "framework/modFormControls.h"
#include "phonebook/frmDial.h"
#include "platform/windows/MainForm.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

using namespace rolvek;
using test::Contact;
using test::DialFixture;
using test::FakeModem;

namespace {

const QString Title = QStringLiteral("Personal Phone List");

// The dialer as the main window opens it, over the fixture's contacts.
class OpenDialer
{
public:
    OpenDialer()
    {
        // The main window is registered before the form loads, because the dialer hides it when
        // opened and shows it again when it closes.
        main.show();
        setMainForm(&main);
        window = LoadForm<frmDial>();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
    }
    ~OpenDialer()
    {
        if (window)
            window->close();
        // A closed form is deleted through a posted event, and no event loop runs here to deliver
        // it. Sending it now removes the dialer while the main window still exists.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    QTableView* grid() const { return window->findChild<QTableView*>("Grid1"); }
    int rowCount() const { return grid()->model()->rowCount(); }
    int currentRow() const { return grid()->currentIndex().row(); }
    int currentColumn() const { return grid()->currentIndex().column(); }
    QModelIndex index(int row, int column) const { return grid()->model()->index(row, column); }
    // A missing cell gives a text of its own, so it is not mistaken for an empty one.
    QString cell(int row, int column) const
    {
        const QModelIndex i = index(row, column);
        return i.isValid() ? i.data().toString() : QString("<none>");
    }
    QStringList row(int r) const
    {
        QStringList cells;
        for (int c = 0; c < grid()->model()->columnCount(); ++c)
            cells << cell(r, c);
        return cells;
    }
    QString status() const { return window->findChild<QPlainTextEdit*>("Status")->toPlainText(); }
    QLineEdit* search() const { return window->findChild<QLineEdit*>("SearchText"); }
    QToolButton* dialButton() const { return window->findChild<QToolButton*>("cmdDial"); }
    // Grid rows count from 1 under the header, as the user sees them.
    void click(int gridRow, int column) const
    {
        // Row 0 is the header, which has its own viewport; the click lands five pixels inside the
        // section at half height.
        if (gridRow == 0) {
            QHeaderView* header = grid()->horizontalHeader();
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                              QPoint(header->sectionViewportPosition(column) + 5, header->height() / 2));
            return;
        }
        // visualRect gives viewport coordinates, so the row has to be scrolled into view first or
        // the click would fall outside.
        grid()->scrollTo(index(gridRow - 1, column));
        const QRect r = grid()->visualRect(index(gridRow - 1, column));
        QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, r.center());
    }
    int topRow() const { return grid()->rowAt(0) + 1; }

    QWidget main;
    // Becomes null by itself when the form is deleted, which the destructor and the closing test
    // rely on.
    QPointer<frmDial> window;
};

// Gives each kind of number its own area code, 505 home, 212 work and 718 mobile, so a wrong
// column shows in the text. The area codes are set even when the number is empty, which lets the
// tests show that a code alone is not listed.
Contact contact(const QString& last, const QString& first, const QString& home, const QString& work = {},
                const QString& extension = {}, const QString& mobile = {})
{
    Contact c = Contact::withHome(last, first, "505", home);
    c.workArea = "212";
    c.work = work;
    c.extension = extension;
    c.carArea = "718";
    c.car = mobile;
    return c;
}

} // namespace

class TestDialWindow : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init() { MsgBoxScript::clear(); }

    // Active contacts with a number, by last name and first name; Null reads as empty.
    void listsActiveContactsWithNumbers()
    {
        DialFixture fx;
        Contact nullArea = Contact::withHome("Null", QVariant(), QVariant(), "555-0001");
        Contact inactive = contact("Inactive", "Ivy", "555-0002");
        inactive.inactive = -1;
        Contact noNumbers = contact("Nonumber", "Nat", "");
        // Added out of order, so the row numbers below also prove the sorting.
        fx.addContacts({contact("Smith", "John", "555-1111", "555-2222", "12"),
                        contact("Smith", "J", "", "", "", "555-3333"), contact("Adams", "Ann", "", "555-4444", "7"),
                        nullArea, inactive, noNumbers, contact("Baker", "Bo", "555-5555", "", "99")});
        OpenDialer d;
        QCOMPARE(d.rowCount(), 5);
        QCOMPARE(d.window->DialCount(), 5);
        QCOMPARE(d.row(0), (QStringList{"Ann Adams", "", "212 555-4444", "7", ""}));
        // The extension 99 is left out because Bo Baker has no work number for it.
        QCOMPARE(d.row(1), (QStringList{"Bo Baker", "505 555-5555", "", "", ""}));
        // Without an area code the blank before the number stays; DialText recognises such a
        // number by it.
        QCOMPARE(d.row(2), (QStringList{"Null", " 555-0001", "", "", ""}));
        // The one-letter first name J is not shown but still sorts this row before John Smith.
        QCOMPARE(d.row(3), (QStringList{"Smith", "", "", "", "718 555-3333"}));
        QCOMPARE(d.row(4), (QStringList{"John Smith", "505 555-1111", "212 555-2222", "12", ""}));
        QStringList headers;
        for (int c = 0; c < 5; ++c)
            headers << d.grid()->model()->headerData(c, Qt::Horizontal).toString();
        QCOMPARE(headers, (QStringList{"Name", "Home Phone", "Work Phone", "Ext.", "Mobile Phone"}));
        // The dialer's layout of the shared table.
        QCOMPARE(addressTableCell(3, 1), QString("Null"));
        // Table entries count from 1, so entry 3 is grid row 2. Columns 1 to 3 hold last name,
        // first name and home number, and column 14 the mobile number.
        QCOMPARE(addressTableCell(3, 2), QString());
        QCOMPARE(addressTableCell(3, 3), QString(" 555-0001"));
        QCOMPARE(addressTableCell(4, 14), QString("718 555-3333"));
        QCOMPARE(d.window->windowTitle(), QString("Phone Dialer"));
        QVERIFY(!d.main.isVisible());
        QCOMPARE(d.status(), QString("Please Enter Last Name of Individual to call or use mouse to select number"));
    }

    // Only a contact flagged inactive is left out; one stored without the flag is listed, as the
    // address lookup lists it.
    void inactiveFlag_data()
    {
        QTest::addColumn<QVariant>("flag");
        QTest::addColumn<bool>("listed");
        // clang-format off
        QTest::newRow("active")              << QVariant(0)  << true;
        QTest::newRow("no flag (Null)")      << QVariant()   << true;
        QTest::newRow("inactive")            << QVariant(-1) << false;
        // A flag of 1 counts like -1: a check for -1 alone would list this contact.
        QTest::newRow("inactive, server's 1") << QVariant(1) << false;
        // clang-format on
    }
    void inactiveFlag()
    {
        QFETCH(QVariant, flag);
        QFETCH(bool, listed);
        DialFixture fx;
        // A database made elsewhere may leave the flag without a value: no NOT NULL on the copy.
        DataConn.Execute("CREATE TABLE ContactsCopy AS SELECT * FROM Contacts");
        // CREATE TABLE AS copies the columns and rows but not the constraints; the copy then takes
        // the old name, so the dialer reads it as its usual table.
        DataConn.Execute("DROP TABLE Contacts");
        DataConn.Execute("ALTER TABLE ContactsCopy RENAME TO Contacts");
        Contact c = contact("Flagged", "Fay", "555-0001");
        c.inactive = flag;
        fx.addContacts({contact("Always", "Al", "555-0002"), c});
        OpenDialer d;
        QStringList names;
        for (int r = 0; r < d.rowCount(); ++r)
            names << d.cell(r, 0);
        QCOMPARE(names, listed ? QStringList({"Al Always", "Fay Flagged"}) : QStringList({"Al Always"}));
    }

    // A Null in a later row never shows a value of the row before it.
    void nullsDoNotCarryOver()
    {
        DialFixture fx;
        Contact c = contact("Zed", "Zoe", "555-0009");
        c.homeArea = QVariant();
        fx.addContacts({contact("Abel", "Al", "555-0008"), c});
        // The table is shared and can hold old text, so the entries are filled beforehand to show
        // that loading overwrites them.
        for (int entry = 1; entry <= 2; ++entry)
            addressTableRow(entry)[3] = "left over";
        OpenDialer d;
        // A home area carried over from Al Abel would read 505 555-0009 here.
        QCOMPARE(d.cell(1, 1), QString(" 555-0009"));
        QCOMPARE(addressTableCell(2, 3), QString(" 555-0009"));
    }

    // The search box appears from 20 contacts on, and also with none, where the grid still shows
    // one row. Whether Dial is enabled depends on the port alone, even with an empty list.
    void searchShownFrom20_data()
    {
        QTest::addColumn<int>("contacts");
        QTest::addColumn<QString>("port");
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("searchShown");
        QTest::addColumn<bool>("dialEnabled");
        // clang-format off
        QTest::newRow("19 contacts")          << 19 << "1" << 19 << false << true;
        QTest::newRow("20 contacts")          << 20 << "1" << 20 << true  << true;
        QTest::newRow("none, with a port")    << 0  << "1" << 1  << true  << true;
        QTest::newRow("none, no port")        << 0  << "0" << 1  << true  << false;
        QTest::newRow("port empty")           << 3  << ""  << 3  << false << false;
        QTest::newRow("COM4")                 << 3  << "4" << 3  << false << true;
        // clang-format on
    }
    void searchShownFrom20()
    {
        QFETCH(int, contacts);
        QFETCH(QString, port);
        DialFixture fx;
        fx.setDialer(port, "505", false);
        fx.addNumberedContacts(contacts);
        OpenDialer d;
        QTEST(d.rowCount(), "rows");
        QTEST(d.search()->isVisible(), "searchShown");
        QTEST(d.window->findChild<QLabel*>("SearchLabel")->isVisible(), "searchShown");
        QTEST(d.dialButton()->isEnabled(), "dialEnabled");
        QTEST(d.window->findChild<QAction*>("mnuDial")->isEnabled(), "dialEnabled");
        QVERIFY(d.window->findChild<QToolButton*>("cmdModem")->isEnabled());
    }

    // A click on a filled number cell keeps its column. The name leads to home and the extension
    // to work; an empty home falls back to work and an empty work to home. A click on Di Dunn's
    // extension, row 4 and column 3, therefore moves the current cell to column 2 and shows 212
    // 555-0042.
    void clickRules_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("currentRow");
        QTest::addColumn<int>("currentColumn");
        QTest::addColumn<QString>("status");
        // Rows: 1 Ann Adams (work only), 2 Bo Baker (home only), 3 Cy Cole (mobile only),
        // 4 Di Dunn (home, work, extension, mobile).
        // clang-format off
        QTest::newRow("home cell")             << 4 << 1 << 4 << 1 << "Home number selected: \nDi Dunn\n505 555-0041";
        QTest::newRow("work cell")             << 4 << 2 << 4 << 2 << "Work number selected: \nDi Dunn\n212 555-0042";
        QTest::newRow("extension: work")       << 4 << 3 << 4 << 2 << "Work number selected: \nDi Dunn\n212 555-0042";
        QTest::newRow("name: home")            << 4 << 0 << 4 << 1 << "Home number selected: \nDi Dunn\n505 555-0041";
        QTest::newRow("mobile cell")           << 4 << 4 << 4 << 4 << "Mobile number selected: \nDi Dunn\n718 555-0043";
        QTest::newRow("empty home: work")      << 1 << 1 << 1 << 2 << "Work number selected: \nAnn Adams\n212 555-0011";
        QTest::newRow("empty work: home")      << 2 << 2 << 2 << 1 << "Home number selected: \nBo Baker\n505 555-0021";
        // Home and work are both empty and the mobile number is not taken in their place: home
        // stays chosen with no number, so the status ends after the name.
        QTest::newRow("mobile only: home")     << 3 << 1 << 3 << 1 << "Home number selected: \nCy Cole\n";
        // A header click picks the first contact and keeps the clicked column.
        QTest::newRow("header: first row")     << 0 << 2 << 1 << 2 << "Work number selected: \nAnn Adams\n212 555-0011";
        // clang-format on
    }
    void clickRules()
    {
        QFETCH(int, row);
        QFETCH(int, column);
        DialFixture fx;
        fx.addContacts({contact("Adams", "Ann", "", "555-0011"), contact("Baker", "Bo", "555-0021"),
                        contact("Cole", "Cy", "", "", "", "555-0031"),
                        contact("Dunn", "Di", "555-0041", "555-0042", "5", "555-0043")});
        OpenDialer d;
        d.click(row, column);
        QTEST(d.currentRow() + 1, "currentRow");
        QTEST(d.currentColumn(), "currentColumn");
        QTEST(d.status(), "status");
    }

    // The search takes the first last name that starts with the typed text, without regard to
    // case, and chooses home, or work if home is empty. Twenty numbered contacts sort before
    // Smith, so J Smith is row 21, and the missing home number leads to column 2.
    void search_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("currentRow");
        QTest::addColumn<int>("currentColumn");
        QTest::addColumn<QString>("status");
        // clang-format off
        QTest::newRow("sm")          << "sm"   << 21 << 2 << "Work number selected: \nJ Smith\n212 555-9001";
        QTest::newRow("SM")          << "SM"   << 21 << 2 << "Work number selected: \nJ Smith\n212 555-9001";
        QTest::newRow("Sm")          << "Sm"   << 21 << 2 << "Work number selected: \nJ Smith\n212 555-9001";
        // Each letter searches again: up to Smith the hit is row 21, and the e moves it on to
        // Smithers in row 23.
        QTest::newRow("smith, home") << "Smithe" << 23 << 1 << "Home number selected: \nKim Smithers\n505 555-9003";
        QTest::newRow("no hit")      << "Q"    << 0 << -1 << "Please Enter Last Name of Individual to call or use mouse to select number";
        // clang-format on
    }
    void search()
    {
        QFETCH(QString, typed);
        DialFixture fx;
        fx.addNumberedContacts(20);
        fx.addContacts({contact("Smith", "J", "", "555-9001"), contact("Smith", "John", "555-9002"),
                        contact("Smithers", "Kim", "555-9003")});
        OpenDialer d;
        QCOMPARE(d.cell(20, 0), QString("Smith")); // a one-letter first name is not shown
        QTest::keyClicks(d.search(), typed);
        QTEST(d.currentRow() + 1, "currentRow");
        QTEST(d.currentColumn(), "currentColumn");
        QTEST(d.status(), "status");
        // Emptying the box changes nothing.
        const QString before = d.status();
        d.search()->clear();
        QCOMPARE(d.status(), before);
    }

    // Hit 10 of 40 goes to the top itself, with 30 rows below it. The other hits lie nearer the
    // end, and there the top row stands 14 above the hit, but not above row 1: 30 gives 16, 20
    // gives 6 and 12 gives 1.
    void searchScrolls_data()
    {
        QTest::addColumn<int>("contacts");
        QTest::addColumn<int>("hit");
        QTest::addColumn<int>("top");
        // clang-format off
        QTest::newRow("40, hit 10") << 40 << 10 << 10;
        QTest::newRow("40, hit 30") << 40 << 30 << 16;
        QTest::newRow("25, hit 12") << 25 << 12 << 1;
        QTest::newRow("25, hit 20") << 25 << 20 << 6;
        // clang-format on
    }
    void searchScrolls()
    {
        QFETCH(int, contacts);
        QFETCH(int, hit);
        DialFixture fx;
        fx.addNumberedContacts(contacts);
        OpenDialer d;
        // Starts from the far end, so that a search which did not scroll would fail even where row
        // 1 is expected on top.
        d.grid()->scrollToBottom();
        QTest::keyClicks(d.search(), QString("Name %1").arg(hit, 3, 10, QChar('0')));
        QCOMPARE(d.window->DialIndex(), hit);
        QTEST(d.topRow(), "top");
    }

    // Dial sends the chosen number; after the call the search box is empty and has the focus.
    void dialsTheChosenNumber_data()
    {
        QTest::addColumn<QString>("how");
        // clang-format off
        QTest::newRow("Dial button") << "button";
        QTest::newRow("Enter in the grid") << "enter";
        QTest::newRow("double click") << "double";
        QTest::newRow("menu") << "menu";
        // clang-format on
    }
    void dialsTheChosenNumber()
    {
        QFETCH(QString, how);
        DialFixture fx;
        // With Yvonne Young there are 21 contacts, enough for the search box to be shown and typed
        // into.
        fx.addNumberedContacts(20);
        fx.addContacts({contact("Young", "Yvonne", "555-7777", "555-8888")});
        fx.modem.setDialReply(FakeModem::echoThen("OK"));
        OpenDialer d;
        d.click(21, 2);
        QTest::keyClicks(d.search(), "x"); // no hit: the choice stays
        QCOMPARE(d.currentRow() + 1, 21);
        if (how == "button") {
            QTest::mouseClick(d.dialButton(), Qt::LeftButton);
        } else if (how == "enter") {
            QTest::keyClick(d.grid(), Qt::Key_Return);
        } else if (how == "double") {
            const QRect r = d.grid()->visualRect(d.index(20, 2));
            QTest::mouseDClick(d.grid()->viewport(), Qt::LeftButton, {}, r.center());
        } else {
            d.window->findChild<QAction*>("mnuDial")->trigger();
        }
        QVERIFY(fx.modem.waitForCommands(2));
        QCOMPARE(fx.modem.commands(), (QStringList{"ATDT1-212 555-8888;", "ATH"}));
        QCOMPARE(test::boxesShown(), QStringList{Title + "|" + test::PickUp + "|" + QString::number(vbInformation)});
        // A finished call clears the status and the search text, ready for the next name.
        QCOMPARE(d.status(), QString());
        QCOMPARE(d.search()->text(), QString());
        QTRY_VERIFY(d.search()->hasFocus());
    }

    // The port chosen in the setup window beside the dialer decides the Dial button and item as the
    // user comes back to the dialer; the dialer's state stays as it was while the setup window is open.
    void comingBackFromTheSetupWindowAppliesItsPort_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<bool>("dialEnabled");
        QTest::newRow("a port chosen") << "0"
                                       << "2" << true;
        QTest::newRow("the port taken away") << "1"
                                             << "" << false;
    }
    void comingBackFromTheSetupWindowAppliesItsPort()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(bool, dialEnabled);
        DialFixture fx;
        fx.setDialer(before, "505", false);
        fx.addContacts({contact("Young", "Yvonne", "555-7777")});
        OpenDialer d;
        d.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(d.window));
        // In both rows the button starts in the opposite state, so the change at the end is a real
        // one.
        QTRY_COMPARE(d.dialButton()->isEnabled(), !dialEnabled);
        QWidget setup;
        setup.setObjectName("frmSetup");
        setWindowMsgTitle(&setup, "Setup Postage/Com");
        setup.show();
        setup.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&setup));
        // Saved while the dialer is in the background: its button is checked at once and must not
        // have changed, since the port is taken up only when the dialer becomes active again.
        fx.setDialer(after, "505", false); // the setup window's save
        QCOMPARE(d.dialButton()->isEnabled(), !dialEnabled);
        setup.close();
        d.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(d.window));
        // Activation is delivered as an event, so the state is polled for; the menu item must
        // follow the button.
        QTRY_COMPARE(d.dialButton()->isEnabled(), dialEnabled);
        QCOMPARE(d.window->findChild<QAction*>("mnuDial")->isEnabled(), dialEnabled);
    }

    // A click on another window of the program during the modem's wait leaves the call's boxes with
    // the dialer: titled by it and standing over it.
    void theWaitsBoxesStayWithTheDialer()
    {
        DialFixture fx;
        fx.addContacts({contact("Young", "Yvonne", "555-7777")});
        fx.modem.setDialReply(FakeModem::echoThen("OK", 500));
        OpenDialer d;
        // The work cell is empty, so the click chooses the home number.
        d.click(1, 2);
        QWidget setup;
        setup.setObjectName("frmSetup");
        setWindowMsgTitle(&setup, "Setup Postage/Com");
        bool clicked = false;
        // Runs while the modem's answer is still held back, so another window is active when the
        // pick-up box is shown.
        QTimer::singleShot(100, &setup, [&] {
            setup.show();
            setup.activateWindow();
            clicked = QTest::qWaitForWindowActive(&setup);
            QTest::mouseClick(&setup, Qt::LeftButton);
        });
        QTest::mouseClick(d.dialButton(), Qt::LeftButton);
        QVERIFY(clicked);
        QCOMPARE(test::boxesShown(), QStringList{Title + "|" + test::PickUp + "|" + QString::number(vbInformation)});
        // The box's owner is the window that placed the call, not the one active at that moment.
        QCOMPARE(MsgBoxScript::last().windowName, QString("frmDial"));
    }

    // Tab takes the focus out of the grid to the buttons, round to the grid again; Ctrl+Tab and the
    // arrows move inside it, and a number they reach is the one Dial dials.
    void tabLeavesTheGridAndTheKeysMoveInside()
    {
        DialFixture fx;
        fx.addContacts({contact("Adams", "Ann", "555-1111", "555-2222"), contact("Baker", "Bo", "555-3333")});
        fx.modem.setDialReply(FakeModem::echoThen("OK"));
        OpenDialer d;
        d.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(d.window));
        d.grid()->setFocus(Qt::TabFocusReason);
        // Set directly rather than by a click, because a click on the name would move the current
        // cell to the home number.
        d.grid()->setCurrentIndex(d.index(0, 0));
        QStringList reached;
        // Stops when the grid is reached again; eight presses are the limit, so a broken tab order
        // fails instead of looping for ever.
        for (int i = 0; i < 8 && reached.value(reached.size() - 1) != "Grid1"; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            reached << test::WindowDriver::focusedName();
        }
        QCOMPARE(reached.last(), QString("Grid1"));
        for (const char* button : {"cmdDial", "cmdModem", "cmdDone"})
            QVERIFY2(reached.contains(button), qPrintable(reached.join(' ')));
        QCOMPARE(d.currentRow(), 0);
        QCOMPARE(d.currentColumn(), 0); // Tab moved no cell
        // Plain Tab leaves the grid, so Ctrl+Tab walks the cells: column 0 to 1 to 2, and
        // Ctrl+Shift+Tab back to 1.
        QTest::keyClick(d.grid(), Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(d.currentColumn(), 1);
        QTest::keyClick(d.grid(), Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(d.currentColumn(), 2);
        QTest::keyClick(d.grid(), Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(d.currentColumn(), 1);
        // Down keeps column 1 and chooses as a click would, so the status already shows Bo Baker's
        // home number.
        QTest::keyClick(d.grid(), Qt::Key_Down);
        QCOMPARE(d.currentRow(), 1);
        QCOMPARE(d.status(), QString("Home number selected: \nBo Baker\n505 555-3333"));
        for (int i = 0; i < 8 && QApplication::focusWidget() != d.dialButton(); ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTRY_COMPARE(QApplication::focusWidget(), d.dialButton());
        QTest::keyClick(d.dialButton(), Qt::Key_Space);
        QVERIFY(fx.modem.waitForCommands(2));
        QCOMPARE(fx.modem.commands(), (QStringList{"ATDT555-3333;", "ATH"}));
    }

    // Nothing is chosen yet: Dial does nothing, whatever the grid's current cell holds.
    void dialBeforeChoosing()
    {
        DialFixture fx;
        fx.addContacts({contact("Young", "Yvonne", "555-7777")});
        OpenDialer d;
        QTest::mouseClick(d.dialButton(), Qt::LeftButton);
        QTest::keyClick(d.grid(), Qt::Key_Return);
        QTest::qWait(100);
        QCOMPARE(test::boxesShown(), QStringList());
        QCOMPARE(fx.modem.received(), QByteArray());
    }

    // A number without an area code is dialled locally; a refused call leaves the window as it was.
    void dialWithoutAreaCodeAndAfterRefusal()
    {
        DialFixture fx;
        fx.setDialer("1", "505", true);
        fx.addContacts(
            {Contact::withHome("Local", "Lu", QVariant(), "555-4321"), contact("Cole", "Cy", "", "", "", "555-0031")});
        fx.modem.setDialReply(FakeModem::ok());
        OpenDialer d;
        d.click(2, 1);
        QTest::mouseClick(d.dialButton(), Qt::LeftButton);
        QVERIFY(fx.modem.waitForCommands(2));
        QCOMPARE(fx.modem.commands(), (QStringList{"ATDT555-4321;", "ATH"}));

        // Drops the pick-up box of the first call, so the list below holds the refusal alone.
        MsgBoxScript::clear();
        d.click(1, 1); // Cy Cole: only a mobile number, so the empty home cell is dialled
        const QString shown = d.status();
        QTest::mouseClick(d.dialButton(), Qt::LeftButton);
        QCOMPARE(test::boxesShown(),
                 QStringList{"ERROR|Invalid Phone Number Supplied|" + QString::number(vbExclamation)});
        // A finished call empties the status; a refused one must leave it, so the user still sees
        // whom it was for.
        QCOMPARE(d.status(), shown);
    }

    void returnShowsTheMainWindow_data()
    {
        QTest::addColumn<QString>("how");
        // clang-format off
        QTest::newRow("RETURN") << "cmdDone";
        QTest::newRow("Return to Main Menu") << "mnuReturn";
        QTest::newRow("Exit") << "mnuExit";
        QTest::newRow("close box") << "close";
        // clang-format on
    }
    void returnShowsTheMainWindow()
    {
        QFETCH(QString, how);
        DialFixture fx;
        fx.addNumberedContacts(2);
        OpenDialer d;
        QVERIFY(!d.main.isVisible());
        if (how == "cmdDone")
            QTest::mouseClick(d.window->findChild<QToolButton*>("cmdDone"), Qt::LeftButton);
        else if (how == "close")
            d.window->close();
        else
            d.window->findChild<QAction*>(how)->trigger();
        // Without this the closed form would still exist, as its deletion waits for the event
        // loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!d.window);
        QVERIFY(d.main.isVisible());
        QVERIFY(!formLoaded<frmDial>());
    }

    // More contacts than the table was first made for: every one is listed and found.
    void moreThan500Contacts()
    {
        DialFixture fx;
        // The count must exceed 500 so that the table has to grow.
        fx.addNumberedContacts(520);
        OpenDialer d;
        QCOMPARE(d.window->DialCount(), 520);
        QCOMPARE(d.rowCount(), 520);
        QCOMPARE(d.cell(519, 0), QString("Ann Name 520"));
        // Typing narrows the hit letter by letter, from Name 500 at the 5 to 510 and then 517.
        QTest::keyClicks(d.search(), "Name 517");
        QCOMPARE(d.window->DialIndex(), 517);
        QCOMPARE(d.currentRow(), 516);
        QCOMPARE(d.status(), QString("Home number selected: \nAnn Name 517\n212 555-0517"));
    }
};

QTEST_MAIN(TestDialWindow)
#include "test_dialwindow.moc"
