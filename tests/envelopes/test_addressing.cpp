// The address table's lookup layout, the two composers, and the lookup window handing a contact to the
// addressing window and to the label window.

#include "test_addressing_fixture.h"

#include "envelopes/AddressComposer.h"
#include "envelopes/AddressListModel.h"
#include "envelopes/AddressTable.h"
#include "envelopes/frmAddress.h"
#include "envelopes/frmLookup.h"
#include "framework/ModalWindow.h"
#include "framework/SetToolBar.h"
#include "framework/modFormControls.h"
#include "platform/MsgBox.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTableView>
#include <QTimer>
#include <QWindow>
#include <QtTest>

#include <memory>

using namespace rolvek;
using namespace rolvek::test;

namespace {

// A calling window with the controls the composers write and read: the addressing window's names, or
// the label window's when it is named "frmLabels".
struct CallerStub
{
    explicit CallerStub(const QString& name)
    {
        widget.setObjectName(name);
        for (int n = 1; n <= 5; ++n)
            (new QLineEdit(&widget))->setObjectName(QString("MLine_%1").arg(n));
        const bool labels = name == "frmLabels";
        prefix = new QCheckBox(&widget);
        prefix->setObjectName(labels ? "chkSelect_0" : "Check2");
        family = new QCheckBox(&widget);
        family->setObjectName(labels ? "chkSelect_1" : "Check3");
    }
    QStringList lines() const
    {
        QStringList l;
        for (int n = 1; n <= 5; ++n)
            l << widget.findChild<QLineEdit*>(QString("MLine_%1").arg(n))->text();
        return l;
    }
    QWidget widget;
    QCheckBox* prefix;
    QCheckBox* family;
};

const ContactRow Smith{
    {"FirstName", "John"},   {"LastName", "Smith"},      {"Salutation", "Mr."},    {"Family", "Family"},
    {"Street", "12 Elm St"}, {"City", "Springfield"},    {"State", "IL"},          {"Zip", "627011234"},
    {"CompanyName", "Acme"}, {"CompanyAddr1", "1 Road"}, {"CompanyCity", "Salem"}, {"CompanyState", "OR"},
    {"CompanyZip", "97301"}};

// The entry that the lookup layout makes of one contact row.
AddressEntry entryOf(AddressingDatabase& db, const ContactRow& row)
{
    DataConn.Execute("DELETE FROM Contacts");
    db.addContact(row);
    Recordset rs = DataConn.OpenRecordset("SELECT * FROM Contacts", CursorType::Static, LockType::ReadOnly);
    return lookupEntry(rs);
}

} // namespace

class TestAddressing : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<Seams> m_seams;
    std::unique_ptr<AddressingDatabase> m_db;
    std::unique_ptr<QWidget> m_icons = makeIconStore();

    frmLookup* lookup() { return formSlot<frmLookup>(); }
    QTableView* grid() { return lookup()->findChild<QTableView*>("Grid1"); }
    AddressListModel* list() { return lookup()->addressList(); }
    int currentColumn() { return grid()->currentIndex().column(); }

    // Opens the lookup from the caller; the action runs inside the modal window, which it must close.
    void openLookup(QWidget* caller, const std::function<void()>& inside, frmLookup::HandBack handBack = {})
    {
        runWhenShown([this] { return formLoaded<frmLookup>() && lookup()->isVisible(); }, inside);
        frmLookup::showModalFrom(caller, std::move(handBack));
    }

private Q_SLOTS:
    void init()
    {
        m_seams = std::make_unique<Seams>();
        setIconStore(m_icons.get());
        m_db = std::make_unique<AddressingDatabase>();
        SelectedAddressIndex = 0;
        CallingForm = nullptr;
        CalledFromLabels = false;
        MsgBoxScript::clear();
    }
    void cleanup()
    {
        if (formLoaded<frmLookup>())
            delete lookup();
        m_db.reset();
        QCOMPARE(m_seams->endCount(), 0); // no fatal report along the way
        m_seams.reset();
    }

    void cityLine_data()
    {
        QTest::addColumn<QVariant>("city");
        QTest::addColumn<QVariant>("state");
        QTest::addColumn<QVariant>("zip");
        QTest::addColumn<QString>("line");
        // clang-format off
        QTest::newRow("five digits")      << QVariant("Springfield") << QVariant("IL") << QVariant("62701")      << "Springfield, IL  62701";
        QTest::newRow("leading zero")     << QVariant("Boston")      << QVariant("MA") << QVariant("02108")      << "Boston, MA  02108";
        QTest::newRow("ten with hyphen")  << QVariant("Salem")       << QVariant("OR") << QVariant("97301-1234") << "Salem, OR  97301-1234";
        QTest::newRow("ten with blank")   << QVariant("Salem")       << QVariant("OR") << QVariant("97301 1234") << "Salem, OR  97301-1234";
        QTest::newRow("nine kept")        << QVariant("Salem")       << QVariant("OR") << QVariant("973011234")  << "Salem, OR  97301-1234";
        QTest::newRow("other length")     << QVariant("Salem")       << QVariant("OR") << QVariant("9730")       << "Salem, OR  ";
        QTest::newRow("null zip")         << QVariant("Salem")       << QVariant("OR") << QVariant()             << "Salem, OR  ";
        QTest::newRow("null city")        << QVariant()              << QVariant("OR") << QVariant("97301")      << "OR  97301";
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

    void lookupLayout()
    {
        const AddressEntry e = entryOf(*m_db, Smith);
        QCOMPARE(e[1], QString("Smith"));
        QCOMPARE(e[2], QString("12 Elm St; Springfield, IL  62701-1234"));
        QCOMPARE(e[3], QString("Acme; 1 Road; Salem, OR  97301"));
        QCOMPARE(e[4], QString("John Smith"));
        QCOMPARE(e[5], QString("12 Elm St"));
        QCOMPARE(e[6], QString("Springfield, IL  62701-1234"));
        QCOMPARE(e[7], QString());
        QCOMPARE(QStringList({e[8], e[9], e[10], e[11]}), QStringList({"Acme", "1 Road", "Salem, OR  97301", ""}));
        QCOMPARE(e[12], QString("Mr."));
        QCOMPARE(e[13], QString("Family"));
    }

    void lookupLayoutWithoutParts()
    {
        // No first name: the name cell keeps its blank; only the street known: its separator stays.
        const AddressEntry e = entryOf(*m_db, {{"LastName", "Doe"}, {"Street", "5 Oak Ave"}});
        QCOMPARE(e[4], QString(" Doe"));
        QCOMPARE(e[2], QString("5 Oak Ave; "));
        QCOMPARE(e[3], QString());
        QCOMPARE(e[6], QString());
        QCOMPARE(QStringList({e[8], e[9], e[10], e[11]}), QStringList({"", "", "", ""}));
    }

    void composers_data()
    {
        QTest::addColumn<QString>("caller");
        QTest::addColumn<bool>("office");
        QTest::addColumn<bool>("prefix");
        QTest::addColumn<bool>("family");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<bool>("familyBoxAfter");
        const QString home3 = "Springfield, IL  62701-1234";
        // clang-format off
        QTest::newRow("home plain")          << "frmAddress" << false << false << false << QStringList{"John Smith", "12 Elm St", home3, " ", " "} << false;
        QTest::newRow("home prefix")         << "frmAddress" << false << true  << false << QStringList{"Mr. John Smith", "12 Elm St", home3, " ", " "} << false;
        QTest::newRow("home both")           << "frmAddress" << false << true  << true  << QStringList{"Mr. John Smith and Family", "12 Elm St", home3, " ", " "} << true;
        QTest::newRow("office clears family") << "frmAddress" << true << false << true  << QStringList{"John Smith", "Acme", "1 Road", "Salem, OR  97301", " "} << false;
        QTest::newRow("labels office family") << "frmLabels"  << true << false << true  << QStringList{"John Smith and Family", "Acme", "1 Road", "Salem, OR  97301", " "} << true;
        QTest::newRow("labels home prefix")  << "frmLabels"  << false << true  << false << QStringList{"Mr. John Smith", "12 Elm St", home3, " ", " "} << false;
        // clang-format on
    }
    void composers()
    {
        QFETCH(QString, caller);
        QFETCH(bool, office);
        QFETCH(bool, prefix);
        QFETCH(bool, family);
        QFETCH(QStringList, lines);
        QFETCH(bool, familyBoxAfter);
        addressTableRow(7) = entryOf(*m_db, Smith);
        CallerStub stub(caller);
        stub.prefix->setChecked(prefix);
        stub.family->setChecked(family);
        CallingForm = &stub.widget;
        CalledFromLabels = caller == "frmLabels";
        office ? LoadOfficeAddress(7) : LoadHomeAddress(7);
        QCOMPARE(stub.lines(), lines);
        QCOMPARE(stub.family->isChecked(), familyBoxAfter);
    }

    void composerWithoutCallerDoesNothing()
    {
        addressTableRow(1) = entryOf(*m_db, Smith);
        {
            CallerStub stub("frmLabels");
            CallingForm = &stub.widget;
        }
        CalledFromLabels = true;
        LoadHomeAddress(1); // the window that opened the lookup is gone
        QVERIFY(CallingForm.isNull());
    }

    void entryZeroComposesBlanks()
    {
        CallerStub stub("frmAddress");
        CallingForm = &stub.widget;
        LoadHomeAddress(0);
        QCOMPARE(stub.lines(), QStringList({"", " ", " ", " ", " "}));
    }

    // Nothing is cut at 500: the last of 503 contacts is listed and handed over.
    void addressTableGrowsPastFiveHundred()
    {
        for (int i = 0; i < 503; ++i)
            m_db->addContact({{"LastName", QString("Name%1").arg(i, 4, 10, QChar('0'))}, {"Street", "1 St"}});
        CallerStub stub("frmAddress");
        openLookup(&stub.widget, [this] {
            QCOMPARE(lookup()->AddressCount, 503);
            clickLookupCell(lookup(), 503, 1);
            lookup()->SelectAddress();
        });
        QCOMPARE(SelectedAddressIndex, 503);
        QCOMPARE(addressTableCell(503, 1), QString("Name0502"));
        QCOMPARE(stub.lines().first(), QString(" Name0502"));
    }

    void lookupListsActiveContactsWithAnAddress()
    {
        m_db->addContact({{"FirstName", "Ann"}, {"LastName", "Brown"}, {"Street", "1 A St"}});
        m_db->addContact({{"LastName", "Cole"}, {"CompanyAddr1", "2 B St"}});
        m_db->addContact({{"LastName", "Gone"}, {"Street", "3 C St"}, {"IsInactive", -1}});
        m_db->addContact({{"LastName", "Nowhere"}});
        CallerStub stub("frmAddress");
        QStringList names;
        bool searchShown = true;
        openLookup(&stub.widget, [&] {
            for (int r = 1; r < list()->rowCount(); ++r)
                names << list()->text(r, 0);
            searchShown = lookup()->findChild<QLineEdit*>("SearchText")->isVisible();
            lookup()->ReturnToMainMenu();
        });
        QCOMPARE(names, QStringList({"Ann Brown", "Cole"}));
        QVERIFY(!searchShown);
    }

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
        CallerStub stub("frmAddress");
        bool visible = !shown;
        openLookup(&stub.widget, [&] {
            visible = lookup()->findChild<QLineEdit*>("SearchText")->isVisible();
            lookup()->ReturnToMainMenu();
        });
        QCOMPARE(visible, shown);
    }

    void clickMovesToThePresentAddress()
    {
        m_db->addContact({{"LastName", "Adams"}, {"CompanyAddr1", "9 Work Rd"}});
        m_db->addContact({{"LastName", "Baker"}, {"Street", "4 Home Ln"}});
        CallerStub stub("frmAddress");
        QList<int> columns;
        QString status;
        openLookup(&stub.widget, [&] {
            const auto click = [this](int row, int column) {
                clickLookupCell(lookup(), row, column);
                return currentColumn();
            };
            columns << click(1, 1) << click(2, 2) << click(2, 0);
            status = lookup()->findChild<QPlainTextEdit*>("Status")->toPlainText();
            lookup()->ReturnToMainMenu();
        });
        QCOMPARE(columns, QList<int>({2, 1, 1}));
        QCOMPARE(status, QString("Home address selected: \n     Baker\n     4 Home Ln\n     "));
    }

    void searchByLastNameAnyCase()
    {
        m_db->addContact({{"LastName", "Jones"}, {"Street", "1 St"}});
        m_db->addContact({{"LastName", "SMITH"}, {"CompanyAddr1", "2 Work"}});
        m_db->addContact({{"LastName", "Smithers"}, {"Street", "3 St"}});
        CallerStub stub("frmAddress");
        int row = 0, column = 0;
        openLookup(&stub.widget, [&] {
            QTest::keyClicks(lookup()->findChild<QLineEdit*>("SearchText"), "smi");
            row = grid()->currentIndex().row();
            column = currentColumn();
            lookup()->ReturnToMainMenu();
        });
        QCOMPARE(row, 2);
        QCOMPARE(column, 1);
    }

    void handOverToTheAddressingWindow()
    {
        m_db->addEnvelope("#10");
        m_db->addReturnAddress("Home", {"Me"});
        m_db->addContact(Smith);
        m_db->addContact(
            {{"LastName", "Work"}, {"FirstName", "Only"}, {"CompanyName", "Co"}, {"CompanyAddr1", "1 Rd"}});
        std::unique_ptr<frmAddress> address(new frmAddress);
        auto* check2 = address->findChild<QCheckBox*>("Check2");
        check2->setChecked(true);
        openLookup(address.get(), [&] {
            clickLookupCell(lookup(), 2, 2);
            QTest::keyClick(grid(), Qt::Key_Return);
        });
        QVERIFY(!lookup()->isVisible()); // handed over: hidden, still loaded
        QCOMPARE(SelectedAddressIndex, 2);
        QStringList lines;
        for (int n = 1; n <= 5; ++n)
            lines << address->findChild<QLineEdit*>(QString("MLine_%1").arg(n))->text();
        QCOMPARE(lines, QStringList({"Only Work", "Co", "1 Rd", " ", " "}));
        QVERIFY(address->findChild<QRadioButton*>("Option2")->isChecked());
        QVERIFY(!address->findChild<QRadioButton*>("Option1")->isEnabled());
        QVERIFY(!check2->isChecked());
        QVERIFY(address->findChild<QWidget*>("FrameOptions")->isEnabled());
    }

    void handOverToTheLabelWindowAndReloadAtEveryOpening()
    {
        m_db->addContact(Smith);
        CallerStub labels("frmLabels");
        bool handedHome = false;
        openLookup(
            &labels.widget,
            [&] {
                clickLookupCell(lookup(), 1, 1);
                lookup()->SelectAddress();
            },
            [&](bool home) { handedHome = home; });
        QVERIFY(handedHome);
        QVERIFY(CalledFromLabels);
        QCOMPARE(labels.lines().value(1), QString("12 Elm St"));

        // The next opening, from another window and after a new contact, records its caller and lists anew.
        m_db->addContact({{"LastName", "Aaron"}, {"Street", "7 St"}});
        CallerStub address("frmAddress");
        int rows = 0;
        openLookup(&address.widget, [&] {
            rows = list()->rowCount() - 1;
            lookup()->ReturnToMainMenu();
        });
        QCOMPARE(rows, 2);
        QVERIFY(!CalledFromLabels);
        QCOMPARE(CallingForm.data(), &address.widget);
    }

    // Cancel unloads the lookup; the window beneath becomes active again and keeps its own fields.
    void cancelOverAShownCaller()
    {
        m_db->addContact(Smith);
        CallerStub stub("frmAddress");
        stub.widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&stub.widget));
        openLookup(&stub.widget, [this] {
            grid()->setFocus();
            lookup()->ReturnToMainMenu();
        });
        QTRY_VERIFY(!formLoaded<frmLookup>());
        QTest::qWait(50);
        QVERIFY(stub.widget.isVisible());
    }

    // Until the user picks a cell, Return asks for one and leaves the addressee lines as typed.
    void returnWithoutAChosenCellLeavesTheLines_data()
    {
        QTest::addColumn<QString>("how");
        // clang-format off
        QTest::newRow("Enter in the grid")      << "enter";
        QTest::newRow("the toolbar's return")   << "toolbar";
        QTest::newRow("after a search miss")    << "miss";
        // clang-format on
    }
    void returnWithoutAChosenCellLeavesTheLines()
    {
        QFETCH(QString, how);
        m_db->addEnvelope("#10");
        m_db->addReturnAddress("Home", {"Me"});
        m_db->addContact(Smith);
        for (int i = 0; i < 20; ++i)
            m_db->addContact({{"LastName", QString("Name%1").arg(i)}, {"Street", "1 St"}});
        frmAddress address;
        address.show();
        QVERIFY(QTest::qWaitForWindowExposed(&address));
        QStringList typed;
        for (int n = 1; n <= 5; ++n) {
            typed << QString("typed %1").arg(n);
            address.findChild<QLineEdit*>(QString("MLine_%1").arg(n))->setText(typed.last());
        }
        bool stillOpen = false;
        runWhenShown([this] { return formLoaded<frmLookup>() && lookup()->isVisible(); },
                     [&] {
                         if (how == "miss")
                             QTest::keyClicks(lookup()->findChild<QLineEdit*>("SearchText"), "zz");
                         grid()->setFocus();
                         if (how == "toolbar")
                             ToolbarButton(lookup(), "return")->trigger();
                         else
                             QTest::keyClick(grid(), Qt::Key_Return);
                         stillOpen = lookup()->isVisible();
                         lookup()->ReturnToMainMenu();
                     });
        QTest::mouseClick(address.findChild<QWidget*>("cmdAddress"), Qt::LeftButton);
        QTRY_VERIFY(!formLoaded<frmLookup>());
        QVERIFY(stillOpen);
        QCOMPARE(MsgBoxScript::shown().size(), 1);
        QCOMPARE(MsgBoxScript::last().text, QString("No Address Selected!"));
        QStringList lines;
        for (int n = 1; n <= 5; ++n)
            lines << address.findChild<QLineEdit*>(QString("MLine_%1").arg(n))->text();
        QCOMPARE(lines, typed);
        QCOMPARE(SelectedAddressIndex, 0);
    }

    // Closed from outside or by its close box, the lookup unloads as Cancel does.
    void closingLeavesAsCancelDoes_data()
    {
        QTest::addColumn<bool>("closeBox");
        // clang-format off
        QTest::newRow("close() from outside") << false;
        QTest::newRow("the close box")        << true;
        // clang-format on
    }
    void closingLeavesAsCancelDoes()
    {
        QFETCH(bool, closeBox);
        m_db->addContact(Smith);
        CallerStub stub("frmAddress");
        stub.widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&stub.widget));
        QStringList before = stub.lines();
        openLookup(&stub.widget, [&] {
            clickLookupCell(lookup(), 1, 1);
            if (closeBox)
                lookup()->windowHandle()->close();
            else
                lookup()->close();
        });
        QTRY_VERIFY(!formLoaded<frmLookup>());
        QCOMPARE(stub.lines(), before);
        QVERIFY(MsgBoxScript::shown().isEmpty());
    }

    void nothingChosenIsRefused()
    {
        CallerStub stub("frmAddress");
        openLookup(&stub.widget, [&] {
            lookup()->SelectAddress();
            lookup()->ReturnToMainMenu();
        });
        QCOMPARE(MsgBoxScript::last().text, QString("No Address Selected!"));
        QCOMPARE(MsgBoxScript::last().title, QString("ERROR"));
        QCOMPARE(MsgBoxScript::last().icon, int(vbExclamation));
    }
};

QTEST_MAIN(TestAddressing)
#include "test_addressing.moc"
