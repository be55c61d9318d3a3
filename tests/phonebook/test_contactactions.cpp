// The contact editor's actions on the boxes as they stand: the envelope, the clipboard block and the
// dial buttons, through the fake modem.

#include "DialFixture.h"
#include "RunOnceWhen.h"
#include "WindowDriver.h"

#include "envelopes/frmAddress.h"
#include "framework/ModalWindow.h"
#include "framework/RecordDialogs.h"
#include "framework/RecordState.h"
#include "framework/SetToolBar.h"
#include "framework/modFormControls.h"
#include "phonebook/ContactActions.h"

#include <QCheckBox>
#include <QClipboard>
#include <QLineEdit>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

using namespace rolvek;
using namespace rolvek::test;

namespace {

// The editor's boxes by their names, as the editor hands them to its actions.
ContactFields fieldsOf(const QVariantMap& boxes)
{
    // A name that is not in the map yields an empty string rather than an error. AnnLee has no
    // txtCarAreaCode, so its carAreaCode comes out empty, and the mobile dial row relies on that.
    const auto box = [&](const char* name) { return boxes.value(name).toString(); };
    return {
        .salutation = box("txtSalutation"),
        .firstName = box("txtFirstName"),
        .lastName = box("txtLastName"),
        .street = box("txtStreet"),
        .city = box("txtCity"),
        .state = box("txtState"),
        .zip = box("txtZip"),
        .homeAreaCode = box("txtHomeAreaCode"),
        .homePhone = box("txtHomePhone"),
        .carAreaCode = box("txtCarAreaCode"),
        .carPhone = box("txtCarPhone"),
        .companyName = box("txtCompanyName"),
        .companyAddr1 = box("txtCompanyAddr1"),
        .companyAddr2 = box("txtCompanyAddr2"),
        .companyCity = box("txtCompanyCity"),
        .companyState = box("txtCompanyState"),
        .companyZip = box("txtCompanyZip"),
        .workAreaCode = box("txtWorkAreaCode"),
        .workPhone = box("txtWorkPhone"),
    };
}

// A window with the contact editor's action buttons by their names, a box to leave for them, and
// the contact it shows.
struct EditorStub
{
    EditorStub()
    {
        window.setObjectName("frmPersonal");
        auto* layout = new QVBoxLayout(&window);
        auto* box = new QLineEdit(&window);
        // The dial tests put the focus on this box first. Moving on to a dial button is then a
        // real focus change, which setting the focus on a widget that already has it would not be.
        box->setObjectName("txtWorkPhone");
        layout->addWidget(box);
        for (const char* name :
             {"cmdAddress_0", "cmdAddress_1", "cmdCopy_0", "cmdCopy_1", "cmdDial_0", "cmdDial_1", "cmdDial_2"}) {
            auto* b = new QToolButton(&window);
            b->setObjectName(name);
            // Nothing in the stub enables the buttons again. A disabled widget takes no focus in
            // Qt, so the focus tests work only if the connected actions have enabled them.
            b->setEnabled(false);
            layout->addWidget(b);
        }
        auto* bar = new QStatusBar(&window);
        bar->setObjectName("StatusBar1");
        layout->addWidget(bar);
    }
    // Shows the editor on these values with its actions connected, as the contact editor does.
    void showWithActions(const QVariantMap& values)
    {
        contact = fieldsOf(values);
        // The lambda reads the contact each time it is asked, so the actions see its value at that
        // moment. It holds the stub's address, so the stub must live as long as the connected
        // window.
        ConnectContactActions(
            &window, [this] { return contact; }, nullptr);
        window.show();
    }
    ContactFields contact;
    QWidget window;
    // Declared after the window because members are built in order and this one is given the
    // window's address.
    WindowDriver user{&window};
};

// The first company address line is three blanks, not empty: the envelope keeps such a line and
// the clipboard drops it. Changing this value would take the point out of both office rows.
const QVariantMap AnnLee{
    {"txtSalutation", "Dr."},       {"txtFirstName", "Ann"},     {"txtLastName", "Lee"},     {"txtStreet", "1 Main St"},
    {"txtCity", "Springfield"},     {"txtState", "IL"},          {"txtZip", "62701"},        {"txtHomeAreaCode", "212"},
    {"txtHomePhone", "555-1234"},   {"txtCarPhone", "555-7777"}, {"txtCompanyName", "Acme"}, {"txtCompanyAddr1", "   "},
    {"txtCompanyAddr2", "Suite 9"}, {"txtCompanyCity", "Salem"}, {"txtCompanyState", "OR"},  {"txtCompanyZip", "97301"},
    {"txtWorkAreaCode", "503"},     {"txtWorkPhone", "555-9876"}};

// Takes the map by value, so the shared AnnLee stays as it is. A name that is not there yet is
// added.
QVariantMap with(QVariantMap m, const QVariantMap& changes)
{
    for (auto it = changes.begin(); it != changes.end(); ++it)
        m[it.key()] = it.value();
    return m;
}

// Element 0 is left out because the envelope's lines count from 1. Line n of the envelope is
// therefore element n - 1 of the result, and the five expected texts are elements 1 to 5.
QStringList linesOf(const AddressLines& l)
{
    return QStringList(l.begin() + 1, l.end());
}

} // namespace

class TestContactActions : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QtTest calls this before each test function and each data row, so answers queued and boxes
    // recorded by one do not reach the next.
    void init() { MsgBoxScript::clear(); }

    void envelopeLines_data()
    {
        QTest::addColumn<QVariantMap>("contact");
        QTest::addColumn<int>("index");
        QTest::addColumn<QStringList>("lines");
        // clang-format off
        QTest::newRow("home")                  << AnnLee << 0 << QStringList{"Ann Lee", "1 Main St", "Springfield, IL  62701", "", ""};
        QTest::newRow("office keeps blank line") << AnnLee << 1 << QStringList{"Ann Lee", "Acme", "   ", "Suite 9", "Salem, OR  97301"};
        QTest::newRow("office, company and city") << with(AnnLee, {{"txtCompanyAddr1", ""}, {"txtCompanyAddr2", ""}}) << 1
                                               << QStringList{"Ann Lee", "Acme", "Salem, OR  97301", "", ""};
        // Without a city the whole last line goes, although the state OR and the zip 97301 are
        // still set.
        QTest::newRow("office without city")   << with(AnnLee, {{"txtCompanyCity", ""}}) << 1
                                               << QStringList{"Ann Lee", "Acme", "   ", "Suite 9", ""};
        // clang-format on
    }
    void envelopeLines()
    {
        QFETCH(QVariantMap, contact);
        QFETCH(int, index);
        QTEST(linesOf(ContactAddressLines(fieldsOf(contact), index)), "lines");
    }

    // The clipboard block's lines end as the platform ends them (LF).
    void clipboardText_data()
    {
        QTest::addColumn<QVariantMap>("contact");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("text");
        // clang-format off
        QTest::newRow("home with salutation") << AnnLee << 0 << "Dr. Ann Lee\n1 Main St\nSpringfield, IL  62701";
        QTest::newRow("home without")         << with(AnnLee, {{"txtSalutation", ""}}) << 0 << "Ann Lee\n1 Main St\nSpringfield, IL  62701";
        // The office block has no salutation, though the contact has "Dr.", and it leaves out the
        // line of three blanks that the envelope keeps.
        QTest::newRow("office skips blanks")  << AnnLee << 1 << "Ann Lee\nAcme\nSuite 9\nSalem, OR  97301";
        // The missing city line still leaves its line break behind, so the text ends in a newline
        // after "Suite 9".
        QTest::newRow("office without city")  << with(AnnLee, {{"txtCompanyCity", ""}}) << 1 << "Ann Lee\nAcme\nSuite 9\n";
        // clang-format on
    }
    void clipboardText()
    {
        QFETCH(QVariantMap, contact);
        QFETCH(int, index);
        QFETCH(QString, text);
        EditorStub editor;
        editor.showWithActions(contact);
        QVERIFY(QTest::qWaitForWindowExposed(&editor.window));
        editor.user.press(index == 0 ? "cmdCopy_0" : "cmdCopy_1");
        // The clipboard is not emptied between rows. The expected texts all differ, so a press
        // that copied nothing would be caught by the text of the row before.
        QCOMPARE(QGuiApplication::clipboard()->text(), text);
    }

    void dialNumbers_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QVariantMap>("contact");
        QTest::addColumn<QString>("number");
        // clang-format off
        QTest::newRow("home") << 0 << AnnLee << "212 555-1234";
        QTest::newRow("office") << 1 << AnnLee << "503 555-9876";
        // The blank between area code and number stays when the area code is empty, so the
        // expected text begins with a blank.
        QTest::newRow("mobile without area code") << 2 << AnnLee << " 555-7777";
        // clang-format on
    }
    void dialNumbers()
    {
        QFETCH(int, index);
        QFETCH(QVariantMap, contact);
        QTEST(ContactDialNumber(fieldsOf(contact), index), "number");
    }

    // Tab onto the office dial button dials once; a second click, or the window coming back after a
    // message box, does not dial again.
    void dialWhenTheUserMovesTheFocus()
    {
        DialFixture fx(DialFixture::ModemOnly);
        fx.setDialer("1", "212", false);
        fx.modem.setDialReply(FakeModem::ok());
        EditorStub editor;
        editor.showWithActions(AnnLee);
        QVERIFY(QTest::qWaitForWindowExposed(&editor.window));
        editor.user.focus("txtWorkPhone");
        QWidget* dial = editor.user.find("cmdDial_1");
        dial->setFocus(Qt::TabFocusReason);
        // The dial waits on the modem with events running: not from inside the focus change.
        QVERIFY(fx.modem.commands().isEmpty());
        // The macro runs events between its tries, and the dial needs them to go on in this same
        // thread. The two commands awaited are the dial itself and the hang-up.
        QTRY_VERIFY_WITH_TIMEOUT(fx.modem.waitForCommands(2, 0), 20000);
        QCOMPARE(fx.modem.commands(), QStringList({"ATDT1-503 555-9876;", "ATH"}));
        QCOMPARE(editor.user.status(), QString("dial Office Phone Number: 503 555-9876"));
        editor.user.press("cmdDial_1");
        dial->clearFocus();
        // The focus has to leave and come back for this to be a change at all. The reason given is
        // the one Qt uses when a window becomes active, not the user's Tab.
        dial->setFocus(Qt::ActiveWindowFocusReason);
        // A dial started by mistake would only show after events have run, so the count is checked
        // after a short wait.
        QTest::qWait(200);
        QCOMPARE(fx.modem.commands().size(), 2);
    }

    // The editor is the dial's caller: the user's Yes to abandoning the editor's changes stops a
    // wait for a silent modem, and is spent on it: the next dial goes through.
    void editorAbandonStopsItsDial()
    {
        DialFixture fx(DialFixture::ModemOnly);
        fx.setDialer("1", "212", false);
        fx.modem.setDialReply(FakeModem::silent());
        EditorStub editor;
        editor.showWithActions(AnnLee);
        QVERIFY(QTest::qWaitForWindowExposed(&editor.window));
        // Without a pending edit there would be no changes to abandon, and the question tested
        // below depends on one.
        SetDataChanged(&editor.window, true, 0); // an edit pending in the editor
        MsgBoxScript::queueAnswer(vbYes);
        // The Yes comes once the modem has the dial command: the dial is waiting on it by then,
        // however slowly the build runs.
        test::runOnceWhen([&] { return !fx.modem.commands().isEmpty(); }, [&] { AbandonChanges(&editor.window, 0); },
                          &editor.window);
        // Moved only now, after the watcher above is set, so that the dial command cannot pass
        // unseen.
        editor.user.find("cmdDial_1")->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY_WITH_TIMEOUT(fx.modem.waitForCommands(2, 0), 20000);
        QCOMPARE(fx.modem.commands(), QStringList({"ATDT1-503 555-9876;", "ATH"}));
        // Tried repeatedly because the second box may come after the hang-up command. The order
        // matters below: the question first, then the dial's own message.
        QTRY_COMPARE(test::boxesShown().size(), 2);
        QVERIFY(test::boxesShown().value(0).contains("Do you want to abandon the changes that you have made?"));
        QVERIFY(test::boxesShown().value(1).contains("The call has been abandoned and the modem hung up."));
        // An answer left standing here would still be there for the next dial, which has to go
        // through.
        QVERIFY(!recordState(&editor.window).AbandonAnswer);

        // Forgets the two boxes of the first dial, so that the loop at the end judges only the
        // second.
        MsgBoxScript::clear();
        fx.modem.setDialReply(FakeModem::ok());
        editor.user.focus("txtWorkPhone");
        editor.user.find("cmdDial_1")->setFocus(Qt::TabFocusReason);
        // The modem's list keeps growing: two commands from the abandoned dial and two from this
        // one, hence four here and mid(2) below.
        QTRY_VERIFY_WITH_TIMEOUT(fx.modem.waitForCommands(4, 0), 20000);
        QCOMPARE(fx.modem.commands().mid(2), QStringList({"ATDT1-503 555-9876;", "ATH"}));
        for (const QString& box : test::boxesShown())
            QVERIFY2(!box.contains("abandoned"), qPrintable(box));
    }

    void envelopeFromTheEditor()
    {
        DialFixture fx;
        settings().DataConnString = "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + fx.data().contactsFile();
        EditorStub editor;
        editor.showWithActions(AnnLee);
        // The callback only records what it sees, and the checks follow after the press. These
        // starting values make the checks fail if the callback never ran.
        QStringList lines;
        bool optionsLocked = false;
        bool boxesOff = false;
        bool editorHidden = false;
        // The slot may still be empty while the watcher polls, so the pointer is tested before the
        // window is asked.
        const auto addressShown = [] {
            const frmAddress* address = formSlot<frmAddress>();
            return address && address->isVisible();
        };
        test::runOnceWhen(
            addressShown,
            [&] {
                frmAddress* address = formSlot<frmAddress>();
                const WindowDriver shown(address);
                for (int n = 1; n <= 5; ++n)
                    lines << shown.text(QString("MLine_%1").arg(n));
                optionsLocked = !shown.find("FrameOptions")->isEnabled() && !shown.find("Option1")->isEnabled() &&
                                !shown.find("Option2")->isEnabled();
                boxesOff =
                    !shown.find<QCheckBox>("Check2")->isChecked() && !shown.find<QCheckBox>("Check3")->isChecked();
                editorHidden = !editor.window.isVisible();
                // Queued, so that the callback finishes with the window still there and the close
                // comes from the event loop afterwards.
                QMetaObject::invokeMethod(address, &QWidget::close, Qt::QueuedConnection);
            },
            this);
        // The watcher must be set before this press. The lines are compared right after it, so the
        // press has to return only once the envelope window has closed.
        editor.user.press("cmdAddress_0");
        QCOMPARE(lines, QStringList({"Ann Lee", "1 Main St", "Springfield, IL  62701", "", ""}));
        QVERIFY(optionsLocked);
        QVERIFY(boxesOff);
        QVERIFY(editorHidden);
        // The editor was hidden while the envelope was open and has to be back once it closes.
        QVERIFY(editor.window.isVisible());
    }
};

QTEST_MAIN(TestContactActions)
#include "test_contactactions.moc"
