// The contact editor as a user keeps an address book in it: its record modes, the display and
// save of a contact, and what its fields do.
#include "AnotherUserSave.h"
#include "HeldWriteLock.h"
#include "PhonebookFixture.h"
#include "WaitWatch.h"
#include "WindowDriver.h"

#include "common/FatalError.h"
#include "common/Messages.h"
#include "common/ProgramIdentity.h"
#include "common/RunLog.h"
#include "phonebook/frmPersonal.h"
#include "reports/frmReports.h"
#include "reports/modReports.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDate>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QSqlQuery>
#include <QtTest>

using namespace rolvek;
using namespace std::chrono_literals;
using test::ContactRow;

namespace {

// Compared whole with the recorded box text, so the line break after "saved" counts as much as the
// words. The same question is expected from Cancel and from the window's close, on either tab.
const QString DefaultQuestion = "The changes that you are currently working on have not been saved\n"
                                "Do you want to abandon the changes that you have made?";

// The keys offered on a contact among several, on an edit before anything is typed and after, and
// on an empty table.
const QStringList BrowseKeys{"new",      "modify",   "delete", "print",    "movefirst", "moveprior",
                             "movenext", "movelast", "search", "findnext", "return"};
// New and Modify open the fields but do not offer Save: it joins the keys with the first change,
// which is how the tests tell an edit that is merely open from one that is marked as changed. The
// lists are compared in order, so a key added here has to stand where offeredKeys() puts it.
const QStringList UntouchedKeys{"cancel", "return"};
const QStringList EditKeys{"save", "cancel", "return"};
const QStringList EmptyKeys{"new", "return"};

// Counts the times a control lost the focus to another control of the window.
class FocusLosses : public QObject
{
public:
    // The counter is installed on the control as an event filter, so it sees events before the
    // control does. Qt drops the filter when either object is destroyed, so a counter on the stack
    // needs no removal of its own.
    explicit FocusLosses(QWidget* control) { control->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // A focus lost because another window became active carries ActiveWindowFocusReason and is
        // not counted, so a message box that opens over the editor leaves the number as it was.
        // The cast is valid because the type test before it has let through FocusOut events alone.
        if (event->type() == QEvent::FocusOut &&
            static_cast<QFocusEvent*>(event)->reason() != Qt::ActiveWindowFocusReason)
            ++count;
        // False passes the event on to the control. With true the control would not handle the
        // events it gets, and the behaviour under test would be gone.
        return false;
    }
};

} // namespace

// Tests put their rows into the contacts table first, then open the editor, which reads them, and
// drive it through m_user. Answers to message boxes are queued before the step that asks, because
// the box comes up and is answered inside that step. Results are checked twice where it matters:
// on the screen through m_user and in the table through m_fixture. Qt Test runs init() and
// cleanup() around each data row, so rows share no fixture.
class TestFrmPersonal : public QObject
{
    Q_OBJECT

private:
    // Built anew in init() and released in cleanup(), so contacts added by one test are not in the
    // table of the next. Tests that expect an empty book rely on this and add nothing.
    std::unique_ptr<test::PhonebookFixture> m_fixture;
    // A guarded pointer: it turns null when the editor is destroyed. Tests of Return and of the
    // close box wait for that, and with a plain pointer they could not tell a closed editor from
    // an open one.
    QPointer<frmPersonal> m_editor;
    // Works on the window last given to setWindow(), so it has to be pointed at the new editor
    // after a reopening. openEditor() does this, which is why tests go through it instead of
    // calling the fixture.
    test::WindowDriver m_user;

    frmPersonal* openEditor()
    {
        // Contacts belong in the table before this call, as the editor takes its list and its
        // first contact from there when it opens.
        m_editor = m_fixture->openEditor();
        m_user.setWindow(m_editor);
        // QVERIFY leaves the function it stands in with a bare return, which does not compile in a
        // function that returns a pointer. The lambda gives it a void function to leave. A failed
        // wait is therefore recorded as a failure, but openEditor() itself still runs to its end.
        if (m_editor)
            [&] { QVERIFY(QTest::qWaitForWindowExposed(m_editor)); }();
        test::PhonebookFixture::boxTexts(); // what the opening showed is not the test's
        return m_editor;
    }
    QComboBox* codes() const { return m_user.find<QComboBox>("cboCodes"); }
    QTabWidget* tabs() const { return m_user.find<QTabWidget>("SSTab1"); }
    // The contact shows as stored: its fields locked and Modify offered.
    void verifyBrowsing(const char* field) const
    {
        // A failed check here leaves this helper and not the test that called it: the failure is
        // recorded and the test goes on. The field name is passed as the message so that the log
        // tells which field was still open.
        QVERIFY2(!m_user.editable(field), field);
        QVERIFY(m_user.offered("modify"));
        QVERIFY(!m_user.offered("save"));
    }

private Q_SLOTS:
    void init()
    {
        m_fixture = std::make_unique<test::PhonebookFixture>();
        // This state is static and outlives an editor window, so without the reset a test would
        // start with what the editor of an earlier test left there.
        frmPersonal::runState() = {};
        // changeMarking() turns this setting on for its rebuild of the phone directory. Setting it
        // back here keeps that from reaching the tests that run later.
        settings().UOpt0 = false;
    }
    void cleanup() { m_fixture.reset(); }

    // A Find, an AddNew or a write right after the editor opens on a long book, while the rest of its
    // list is still read beside the window: the window paints while the rest joins, a timer's ticks
    // wait until the step is done, and the list is whole after it.
    void aLongListJoinsWithTheEventsRunning_data()
    {
        QTest::addColumn<QString>("step");
        QTest::newRow("Find") << QString("find");
        QTest::newRow("AddNew") << QString("add");
        QTest::newRow("a write") << QString("write");
    }
    // The step from the data row is made straight after the opening, with no pause, so that the
    // remainder of the list is still outstanding when the step needs it. The three steps share one
    // set of checks because they must wait in the same way.
    void aLongListJoinsWithTheEventsRunning()
    {
        QFETCH(QString, step);
        constexpr int LongBook = 100000;
        {
            // The inner block ends this extra connection and its query before the editor opens, so
            // the book is filled and released by the time it is read.
            Connection c = m_fixture->contacts();
            QSqlQuery fill(c.database());
            // The recursive query counts i from 1 to 100000 and names each row by i * 7919 modulo
            // 100000. As 7919 shares no factor with 100000, the names are distinct and cover
            // 000000 to 099999, but in scrambled order: i = 1 gives Name007919, i = 2 gives
            // Name015838, i = 13 gives Name002947. Name099999 and Name000001 thus exist exactly
            // once, which the find and the update below count on.
            QVERIFY(fill.exec(QString("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                      "INSERT INTO Contacts (LastName, FirstName, Street) SELECT printf('Name%06d', "
                                      "(i * 7919) % %1), 'Ann', 'Main Street' FROM n")
                                  .arg(LongBook)));
            c.Close();
        }
        frmPersonal* editor = openEditor();
        Recordset& contacts = sharedRecordsets().ContactsRecordset;
        // The watch has to exist before the step, and update() has to come after it: update()
        // merely asks for a paint, which is delivered when events are next handled. Nothing
        // between here and the step handles events, so a paint that is counted was made inside the
        // step.
        const test::WaitWatch watch(editor);
        editor->update();
        // Name099999 sorts after the other names, so a forward search from the first record cannot
        // end early on a part of the list. The update in the last branch names a single row, hence
        // the expected count of 1.
        if (step == "find")
            QVERIFY(contacts.Find({"LastName", CompareOp::Equal, "Name099999"}, 0, SearchDirection::Forward,
                                  FindStart::First));
        else if (step == "add")
            contacts.AddNew();
        else
            QCOMPARE(DataConn.Execute("UPDATE Contacts SET City = 'Joined' WHERE LastName = 'Name000001'"), 1);
        QVERIFY2(watch.paintsWaiting > 0, "the window did not paint while the rest joined");
        // Paints may run during the wait but timer ticks may not: a tick could start program code
        // in the middle of a half-finished step. The two counts together show that events were
        // handled and that this kind was held back.
        QCOMPARE(watch.ticksWaiting, 0);
        // The count is the same for the three steps. After AddNew the new record is pending and
        // not yet part of the number, so it does not make 100001.
        QCOMPARE(contacts.RecordCount(), LongBook);
        // The add was started on the shared recordset and would stay pending after the test, so it
        // is withdrawn here.
        if (step == "add")
            contacts.CancelUpdate();
    }

    // ---- Opening and record modes ----

    void opensOnTheFirstContactInNameOrder()
    {
        // Given out of order on purpose, so that the order seen is the editor's. Last name decides
        // first and first name breaks the tie: Adams Bob, Adams Zoe, Young Amy. That makes Zoe
        // record 2 of 3 and Young the last.
        m_fixture->addNamed({"Young,Amy", "Adams,Zoe", "Adams,Bob"});
        openEditor();
        QCOMPARE(m_editor->windowTitle(), QString("Rolvek Address Book - Kestrove Maintenance"));
        QVERIFY(!m_fixture->mainWindow->isVisible());
        QCOMPARE(tabs()->currentIndex(), 0);
        QCOMPARE(tabs()->tabText(0), QString("Home Information"));
        QCOMPARE(tabs()->tabText(1), QString("Office Information"));
        QCOMPARE(m_user.text("txtLastName"), QString("Adams"));
        QCOMPARE(m_user.text("txtFirstName"), QString("Bob"));
        QCOMPARE(m_user.text("fraWork"), QString("Bob Adams"));
        QVERIFY(!m_user.editable("txtLastName"));
        QCOMPARE(m_user.offeredKeys(), BrowseKeys);
        // The categories, "<none>" first, in the order of their descriptions.
        QCOMPARE(codes()->itemText(0), QString("<none>"));
        QCOMPARE(codes()->itemData(0).toInt(), -1);
        QCOMPARE(codes()->itemText(1), QString("Business"));
        m_user.press("movenext");
        QCOMPARE(m_user.text("txtFirstName"), QString("Zoe"));
        QCOMPARE(m_user.status(), QString("Record 2 of 3"));
        m_user.press("movelast");
        QCOMPARE(m_user.text("txtLastName"), QString("Young"));
        // The editor's boxes carry its title.
        MsgBoxScript::queueAnswer(vbNo);
        m_user.press("delete");
        QCOMPARE(MsgBoxScript::last().title, QString("Kestrove Maintenance"));
        QCOMPARE(m_fixture->contactCount(), 3);
    }

    // The move arrows as drawn: while a contact is edited they are off and show it, faint beside the
    // same arrows offered in browse mode, yet still there to see.
    void disabledMoveArrowsLookDisabled()
    {
        m_fixture->addNamed({"Adams,Amy", "Baker,Bo"});
        // The program's own arrows: dark ink, which the toolkit's derived disabled look keeps dark.
        const QStringList arrows{"go-first", "go-previous", "go-next", "go-last"};
        for (int i = 0; i < 4; ++i) {
            // The pictures come from the icon theme installed on the machine, so the test needs
            // that theme. The null check makes a missing file fail here, where the cause is plain,
            // and not later as a button with hardly any ink.
            const QPixmap arrow("/usr/share/icons/Adwaita/48x48/legacy/" + arrows[i] + ".png");
            QVERIFY(!arrow.isNull());
            // go-first to go-last go into imgPicture_6 to imgPicture_9 in this order, matching the
            // order of the move keys below. They are set before the editor opens so that its
            // toolbar is made with them already in place.
            m_fixture->mainWindow->findChild<QLabel*>(QString("imgPicture_%1").arg(6 + i))->setPixmap(arrow);
        }
        openEditor();
        auto* toolbar = m_editor->findChild<QToolBar*>("Toolbar1");
        const QStringList keys{"movefirst", "moveprior", "movenext", "movelast"};
        // How far the drawn button departs from its own background, summed over its pixels.
        const auto ink = [&](const QString& key) {
            // A toolbar action has no look of its own; the button that the toolbar made for it is
            // what gets drawn, so that widget is grabbed.
            QWidget* button = toolbar->widgetForAction(ToolbarButton(m_editor, key));
            const QImage image = button->grab().toImage().convertToFormat(QImage::Format_RGB32);
            // The pixel just inside the corner stands for the background. Each pixel then adds its
            // distance in grey from it, in either direction: grey 40 on a background of 240 adds
            // 200, and background pixels add nothing. A fainter arrow gives a smaller sum.
            const QRgb background = image.pixel(1, 1);
            qint64 sum = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    sum += qAbs(qGray(image.pixel(x, y)) - qGray(background));
            return sum;
        };
        QHash<QString, qint64> offeredInk;
        // The offered look is measured first, while the editor browses, because Modify turns these
        // same buttons off. The comparison is made per key, as the arrows differ in how much ink
        // they have.
        for (const QString& key : keys) {
            QVERIFY(m_user.offered(key));
            offeredInk[key] = ink(key);
        }
        m_user.press("modify");
        for (const QString& key : keys) {
            QVERIFY(!m_user.offered(key));
            const qint64 disabledInk = ink(key);
            // The disabled arrow must have less than half but more than a tenth of its offered
            // ink. With 10000 offered, 1001 to 4999 passes: 5000 would look too much like an
            // offered arrow, and 1000 would be too faint to see.
            QVERIFY2(disabledInk * 2 < offeredInk[key] && disabledInk * 10 > offeredInk[key],
                     qPrintable(QString("%1: %2 disabled, %3 enabled").arg(key).arg(disabledInk).arg(offeredInk[key])));
        }
    }

    void emptyTableOffersOnlyNewAndReturn()
    {
        // No contact is added, so the editor opens on an empty table. Its fields are blank but
        // also locked: typing has to start with New, or there would be no record for the text to
        // go to.
        openEditor();
        QCOMPARE(m_user.offeredKeys(), EmptyKeys);
        QVERIFY(m_user.text("txtLastName").isEmpty());
        QVERIFY(!m_user.editable("txtLastName"));
    }

    void newAndSaveAddTheFirstContact()
    {
        openEditor();
        m_user.press("new");
        // New has opened the fields and nothing is typed yet, so Save is not offered. The three
        // values typed next mark the contact as changed and bring the key in.
        QCOMPARE(m_user.offeredKeys(), UntouchedKeys);
        QVERIFY(m_user.editable("txtLastName"));
        m_user.type("txtLastName", "Baker");
        m_user.type("txtFirstName", "Ann");
        m_user.type("txtStreet", "12 Elm St");
        QCOMPARE(m_user.offeredKeys(), EditKeys);
        m_user.press("save");
        verifyBrowsing("txtLastName");
        QCOMPARE(m_fixture->contactCount(), 1);
        QCOMPARE(m_fixture->stored("Baker", "Street").toString(), QString("12 Elm St"));
        // Empty fields are stored as empty texts, never as Null.
        QCOMPARE(m_fixture->stored("Baker", "City"), QVariant(QString()));
        // Checked with isNull() because a Null and an empty text both read as "" once turned into
        // a string.
        QVERIFY(!m_fixture->stored("Baker", "HomePhone").isNull());
        QCOMPARE(m_fixture->stored("Baker", "DateOfLastUpdate").toString(),
                 QDate::currentDate().toString("MM/dd/yyyy"));
        QCOMPARE(m_user.text("txtDateOfLastUpdate"), QDate::currentDate().toString("MM/dd/yyyy"));
        QCOMPARE(m_user.status(), QString("Record 1 of 1"));
        QVERIFY(m_user.offered("modify"));
    }

    void cancelOfAnAddReturnsToWhereItStood_data()
    {
        QTest::addColumn<QStringList>("contacts");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QString>("shown");
        // clang-format off
        QTest::newRow("empty table") << QStringList{} << EmptyKeys << QString();
        QTest::newRow("on a contact") << QStringList{"Adams,Bob", "Cole,Dan"} << BrowseKeys << QString("Adams");
        // clang-format on
    }
    void cancelOfAnAddReturnsToWhereItStood()
    {
        QFETCH(QStringList, contacts);
        m_fixture->addNamed(contacts);
        openEditor();
        m_user.press("new");
        m_user.type("txtLastName", "Typed");
        // Typing has marked the add as changed, so Cancel asks before it drops the text. Yes means
        // abandon. The comparison with a list of one also shows that the question is asked once.
        MsgBoxScript::queueAnswer(vbYes);
        m_user.press("cancel");
        QCOMPARE(test::PhonebookFixture::boxTexts(), QStringList{DefaultQuestion});
        // QTEST compares with the column of that name in the current data row, so columns used
        // just for a comparison are not fetched above. Misspelling the name shows when the test
        // runs, not when it is compiled.
        QTEST(m_user.offeredKeys(), "keys");
        QVERIFY(!m_user.editable("txtLastName"));
        QTEST(m_user.text("txtLastName"), "shown");
        QCOMPARE(m_fixture->contactCount(), contacts.size());
    }

    // The contact that follows takes the place of the deleted one; if none follows, the one before
    // it is shown. With three contacts both cases end on Cole, but as record 1 of 2 after deleting
    // Adams and as record 2 of 2 after deleting Young. The position therefore tells the two apart
    // where the name does not.
    void deleteShowsTheNeighbourOrTheEmptyMode_data()
    {
        QTest::addColumn<QStringList>("contacts");
        QTest::addColumn<QString>("move");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("position");
        // clang-format off
        QTest::newRow("last in order") << QStringList{"Adams,Bob", "Cole,Dan", "Young,Amy"} << "movelast"
                                       << BrowseKeys << "Cole" << "Dan" << "Record 2 of 2";
        QTest::newRow("first in order") << QStringList{"Adams,Bob", "Cole,Dan", "Young,Amy"} << "movefirst"
                                        << BrowseKeys << "Cole" << "Dan" << "Record 1 of 2";
        QTest::newRow("only contact") << QStringList{"Adams,Bob"} << "movefirst"
                                      << EmptyKeys << "" << "" << "Dataset is Empty";
        // clang-format on
    }
    void deleteShowsTheNeighbourOrTheEmptyMode()
    {
        QFETCH(QStringList, contacts);
        QFETCH(QString, move);
        m_fixture->addNamed(contacts);
        openEditor();
        m_user.press(move);
        MsgBoxScript::queueAnswer(vbYes);
        m_user.press("delete");
        // Copied right after the press, so the text, title and icon checked below belong to the
        // question that this deletion asked.
        const MsgBoxRecord question = MsgBoxScript::last();
        QCOMPARE(question.text, QString("Are you sure you want to delete this record?"));
        QCOMPARE(question.title, QString("Kestrove Maintenance"));
        QCOMPARE(question.icon, int(vbQuestion));
        QCOMPARE(m_fixture->contactCount(), contacts.size() - 1);
        QTEST(m_user.offeredKeys(), "keys");
        QTEST(m_user.text("txtLastName"), "shown");
        QTEST(m_user.text("txtFirstName"), "first");
        QTEST(m_user.status(), "position");
    }

    // A command clicked or chosen while another runs (here in the pause after a delete) starts
    // nothing inside it: one question, one contact deleted, and the toolbar and menu work after it.
    void aCommandRunsAloneTillItIsDone_data()
    {
        QTest::addColumn<QString>("meanwhile");
        // clang-format off
        QTest::newRow("Delete clicked again") << "delete";
        QTest::newRow("Delete chosen")        << "mnuDelete";
        QTest::newRow("New chosen")           << "mnuNew";
        // clang-format on
    }
    void aCommandRunsAloneTillItIsDone()
    {
        QFETCH(QString, meanwhile);
        m_fixture->addNamed({"Adams,Bob", "Cole,Dan", "Young,Amy"});
        openEditor();
        // Two answers wait although one question is expected. Should a second Delete start inside
        // the first, it would be answered Yes and remove another contact, and both the list of
        // boxes and the count of 2 would give it away.
        MsgBoxScript::queueAnswer(vbYes);
        MsgBoxScript::queueAnswer(vbYes);
        // Has to come before the press of Delete: it prepares the second command, which is then
        // given while that Delete is still at work.
        m_user.pressWhileBusy(meanwhile);
        m_user.press("delete");
        QCOMPARE(test::PhonebookFixture::boxTexts(), QStringList{"Are you sure you want to delete this record?"});
        QCOMPARE(m_fixture->contactCount(), 2);
        // Adams was shown and deleted, so Cole now stands in its place. Had New got through, the
        // name would be blank and the keys those of an edit.
        QCOMPARE(m_user.text("txtLastName"), QString("Cole"));
        QCOMPARE(m_user.offeredKeys(), BrowseKeys);
        QVERIFY(m_user.find("Toolbar1")->isEnabled());
        m_user.press("new");
        QVERIFY(m_user.editable("txtLastName"));
    }

    void deleteAnsweredNoKeepsTheContact()
    {
        m_fixture->addNamed({"Adams,Bob"});
        openEditor();
        MsgBoxScript::queueAnswer(vbNo);
        m_user.press("delete");
        QCOMPARE(m_fixture->contactCount(), 1);
        QCOMPARE(m_user.text("txtLastName"), QString("Adams"));
    }

    void officeTabIsRefusedWhileATabIsEdited_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("typed");
        // clang-format off
        QTest::newRow("modify, nothing typed") << "modify" << false;
        QTest::newRow("modify, typed") << "modify" << true;
        QTest::newRow("add, nothing typed") << "new" << false;
        // clang-format on
    }
    void officeTabIsRefusedWhileATabIsEdited()
    {
        QFETCH(QString, command);
        QFETCH(bool, typed);
        m_fixture->addNamed({"Adams,Bob", "Cole,Dan"});
        openEditor();
        m_user.press(command);
        if (typed)
            m_user.type("txtLastName", "Adamson");
        // Taken before the attempt to change tabs, so the later comparison proves that the refusal
        // leaves the offered keys alone, whichever of the three ways the edit began.
        const QStringList keys = m_user.offeredKeys();
        // The refusal is not reported by this call, so the index is read back after it. The
        // editor's own CurrentTab is checked as well: if it moved on while the widget stayed, the
        // editor would take the Office tab for the one being edited. It is a short, and QCOMPARE
        // wants both sides of one type.
        tabs()->setCurrentIndex(1);
        QCOMPARE(tabs()->currentIndex(), 0);
        QCOMPARE(m_editor->CurrentTab, short(0));
        QCOMPARE(m_user.offeredKeys(), keys);
        QVERIFY(m_user.editable("txtLastName"));
        // Three outcomes in one line: "Adamson" if something was typed, blank for a new contact
        // with nothing typed, and the stored "Adams" for a Modify with nothing typed.
        QCOMPARE(m_user.text("txtLastName"), typed ? QString("Adamson") : QString(command == "new" ? "" : "Adams"));
        QVERIFY(MsgBoxScript::shown().isEmpty());
    }

    void officeTabNavigatesWithCountersOfItsOwn()
    {
        m_fixture->addNamed({"Adams,Bob", "Cole,Dan", "Young,Amy"});
        openEditor();
        m_user.press("movenext");
        tabs()->setCurrentIndex(1);
        QCOMPARE(m_editor->CurrentTab, short(1));
        QCOMPARE(m_user.status(), QString("Record 2 of 3"));
        QVERIFY(m_user.offered("movenext"));
        // New stays on the menu, not on the toolbar, of the Office tab.
        QVERIFY(!m_user.find<QToolButton>("new")->isEnabled());
        // offered() holds here though the button was just found disabled, so it also accepts a
        // command that is available on the menu alone. A test that means the button itself has to
        // ask the button, as the line before does.
        QVERIFY(m_user.offered("new"));
        m_user.press("movenext");
        QCOMPARE(m_user.status(), QString("Record 3 of 3"));
        QCOMPARE(m_user.text("fraWork"), QString("Amy Young"));
        // Edit on the Office tab opens the Office fields only.
        m_user.press("modify");
        // The two fields lie on different tabs. Modify unlocks by tab, so a last name that became
        // editable here would be changed out of the user's sight.
        QVERIFY(m_user.editable("txtCompanyName"));
        QVERIFY(!m_user.editable("txtLastName"));
    }

    void closeBoxWithUnsavedChangesAsks_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("stays");
        // clang-format off
        QTest::newRow("No keeps the window") << int(vbNo) << true;
        QTest::newRow("Yes closes it") << int(vbYes) << false;
        // clang-format on
    }
    void closeBoxWithUnsavedChangesAsks()
    {
        QFETCH(int, answer);
        QFETCH(bool, stays);
        m_fixture->addNamed({"Adams,Bob"});
        openEditor();
        m_user.press("modify");
        m_user.type("txtCity", "Springfield");
        MsgBoxScript::queueAnswer(answer);
        // close() goes the way of the window's close box and returns after the question is
        // answered, because the answer is already queued.
        m_editor->close();
        const MsgBoxRecord box = MsgBoxScript::last();
        QCOMPARE(box.text, DefaultQuestion);
        // The second button, No, is the default, so a hasty Enter keeps the typed changes.
        QCOMPARE(box.defaultButton, 2);
        if (stays) {
            // The guarded pointer is tested first: if the editor had been destroyed, asking it for
            // its visibility would crash the test.
            QVERIFY(m_editor && m_editor->isVisible());
            QCOMPARE(m_user.offeredKeys(), EditKeys);
            QVERIFY(m_user.editable("txtCity"));
            QCOMPARE(m_user.text("txtCity"), QString("Springfield"));
            QVERIFY(!m_fixture->mainWindow->isVisible());
        } else {
            // The editor may be destroyed a little after close() has returned, once events are
            // handled, so this is awaited and not checked at once.
            QTRY_VERIFY(!m_editor);
            QVERIFY(m_fixture->mainWindow->isVisible());
        }
        // The row was added with names alone, so its city is Null. It has to stay so after either
        // answer: No goes on editing and Yes throws the text away, and neither saves.
        QCOMPARE(m_fixture->stored("Adams", "City"), QVariant());
    }

    // Each move writes the position to the status bar (and so to the log) once.
    void aMoveShowsItsPositionOnce_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("position");
        // clang-format off
        QTest::newRow("next")           << "movenext"  << "Record 3 of 3";
        QTest::newRow("prior")          << "moveprior" << "Record 1 of 3";
        QTest::newRow("first")          << "movefirst" << "Record 1 of 3";
        QTest::newRow("last")           << "movelast"  << "Record 3 of 3";
        // clang-format on
    }
    void aMoveShowsItsPositionOnce()
    {
        QFETCH(QString, key);
        QFETCH(QString, position);
        m_fixture->addNamed({"Adams,Amy", "Baker,Bo", "Cole,Cy"});
        openEditor();
        // Starting from the middle of three gives each of the four moves somewhere to go. It also
        // makes "Record 2 of 3" the old position, which none of the data rows expects.
        m_user.press("movenext");
        closeRunLog(); // what is written so far is in the file
        // Opening the editor and the first move have written positions of their own, such as that
        // of the first record. Their number is noted here so that they can be skipped below and
        // not be counted as entries of the move under test.
        const qsizetype before = test::logEntries(program().AppFolder + program().ExeName + ".log").size();
        m_user.press(key);
        QCOMPARE(m_user.status(), position);
        closeRunLog();
        // Entries up to the noted number are cut off, which leaves those that the one key press
        // wrote. A count of 0 would mean that the move was not logged, 2 that it was shown twice.
        const QStringList written = test::logEntries(program().AppFolder + program().ExeName + ".log").mid(before);
        QCOMPARE(written.count(position), 1);
    }

    void reopenedEditorFindsTheSavedContactsOnTheHomeTab()
    {
        openEditor();
        // Saved in reverse name order, so that Moss as the first contact after reopening shows
        // that the list was read again in order and not kept as it was entered.
        for (const auto& [last, first] : {std::pair{"Zeller", "Al"}, std::pair{"Moss", "Kim"}}) {
            m_user.press("new");
            m_user.type("txtLastName", last);
            m_user.type("txtFirstName", first);
            m_user.press("save");
        }
        tabs()->setCurrentIndex(1);
        // Return is pressed on the Office tab on purpose: the next editor has to start on the Home
        // tab regardless of where the last one was left.
        m_user.press("return");
        QTRY_VERIFY(!m_editor);
        QVERIFY(m_fixture->mainWindow->isVisible());
        // The run's log entries from before Return are kept by the entries after it.
        WriteLog("After Return");
        CloseAllDAO();
        const QStringList log = test::logEntries(program().AppFolder + program().ExeName + ".log");
        QVERIFY(log.contains("Form Loaded: frmPersonal"));
        QCOMPARE(log.last(), QString("After Return"));
        // Opening again also points m_user at the new window. Until then it still refers to the
        // editor that is gone.
        openEditor();
        QCOMPARE(tabs()->currentIndex(), 0);
        QCOMPARE(m_user.text("txtLastName"), QString("Moss"));
        m_user.press("movenext");
        QCOMPARE(m_user.text("txtLastName"), QString("Zeller"));
        m_user.press("modify");
        QVERIFY(m_user.editable("txtLastName"));
    }

    void addAndDeleteRecountThePosition()
    {
        m_fixture->addNamed({"Adams,Bob", "Cole,Dan"});
        openEditor();
        m_user.press("new");
        m_user.type("txtLastName", "Evans");
        m_user.press("save");
        // Evans sorts after the other two, so the saved contact is the third. Deleting it leaves
        // nothing after it, and the editor steps back to Cole as record 2 of 2.
        QCOMPARE(m_user.status(), QString("Record 3 of 3"));
        MsgBoxScript::queueAnswer(vbYes);
        m_user.press("delete");
        QCOMPARE(m_user.status(), QString("Record 2 of 2"));
        // The Office tab's own count follows.
        tabs()->setCurrentIndex(1);
        QCOMPARE(m_user.status(), QString("Record 2 of 2"));
    }

    // A contact's life as a user leads it: mouse clicks on the toolbar's buttons and the tabs, and
    // typing, from New to Delete and Return.
    void aContactFromNewToDeleteByMouseAndKeys()
    {
        m_fixture->addNamed({"Adams,Bob"});
        openEditor();
        // Asks the toolbar button itself whether it is enabled, as offered() may also be satisfied
        // by the menu. A failure inside this lambda leaves the lambda alone and the test
        // continues, so the first failure in the log is the one to look at.
        const auto click = [&](const QString& key) {
            auto* button = m_user.find<QToolButton>(key);
            QVERIFY2(button && button->isEnabled(), qPrintable(key));
            m_user.press(key);
        };
        // A real click in the middle of the tab's rectangle, unlike the setCurrentIndex() used
        // elsewhere, takes the path of a user's mouse, with the focus changes that go with it. The
        // check after it ensures that the editor did not refuse the change.
        const auto showTab = [&](int index) {
            QTest::mouseClick(tabs()->tabBar(), Qt::LeftButton, {}, tabs()->tabBar()->tabRect(index).center());
            QCOMPARE(tabs()->currentIndex(), index);
        };
        click("new");
        m_user.type("txtLastName", "Baker");
        m_user.type("txtFirstName", "Ann");
        m_user.type("txtState", "or");
        // The state is put into upper case when the field is left, so the typed "or" is "OR"
        // before Save and is stored that way.
        m_user.leave("txtState");
        click("save");
        QCOMPARE(m_user.status(), QString("Record 2 of 2"));
        QCOMPARE(m_fixture->stored("Baker", "State").toString(), QString("OR"));

        showTab(1);
        QCOMPARE(m_user.text("fraWork"), QString("Ann Baker"));
        click("modify");
        m_user.type("txtCompanyName", "Acme");
        click("save");
        QCOMPARE(m_fixture->stored("Baker", "CompanyName").toString(), QString("Acme"));
        click("modify");
        m_user.type("txtCompanyName", "Other");
        MsgBoxScript::queueAnswer(vbYes);
        click("cancel");
        // Cancel has to undo the second change alone: the field goes back to "Acme", which the
        // save before it stored, and not to the blank from before the first one.
        QCOMPARE(test::PhonebookFixture::boxTexts(), QStringList{DefaultQuestion});
        QCOMPARE(m_user.text("txtCompanyName"), QString("Acme"));
        QCOMPARE(m_fixture->stored("Baker", "CompanyName").toString(), QString("Acme"));

        // Changing tabs is possible again because the Cancel ended the edit; during it the click
        // would have been refused.
        showTab(0);
        MsgBoxScript::queueAnswer(vbYes);
        click("delete");
        QCOMPARE(m_fixture->contactCount(), 1);
        QCOMPARE(m_user.text("txtLastName"), QString("Adams"));
        QCOMPARE(m_user.status(), QString("Record 1 of 1"));
        click("return");
        QTRY_VERIFY(!m_editor);
        QVERIFY(m_fixture->mainWindow->isVisible());
    }

    void findNextBeforeAnySearchOnlyRedisplays()
    {
        m_fixture->addNamed({"Adams,Bob", "Cole,Dan"});
        openEditor();
        // Moves off the first contact so that a search that wrongly started over would be seen as
        // a jump to Adams.
        m_user.press("movenext");
        m_user.press("findnext");
        QCOMPARE(m_user.text("txtLastName"), QString("Cole"));
        QCOMPARE(m_user.status(), QString("Viewing matching search records"));
        QVERIFY(MsgBoxScript::shown().isEmpty());
    }

    // ---- Display and save ----

    void duplicateNameIsRefusedWithTheMessage_data()
    {
        QTest::addColumn<QString>("command");
        // clang-format off
        QTest::newRow("add") << "new";
        QTest::newRow("modify") << "modify";
        // clang-format on
    }
    void duplicateNameIsRefusedWithTheMessage()
    {
        QFETCH(QString, command);
        m_fixture->addNamed({"Adams,Bob", "Cole,Dan"});
        openEditor();
        // Both commands start from Cole. For Modify this matters: the name typed next then belongs
        // to another row, while on Adams it would be the contact's own name and no duplicate.
        m_user.press("movelast");
        m_user.press(command);
        m_user.type("txtFirstName", "Bob");
        m_user.type("txtLastName", "Adams");
        m_user.press("save");
        const MsgBoxRecord box = MsgBoxScript::last();
        QCOMPARE(box.text, QString("A record for 'Bob Adams' already exists in the database.\n"
                                   "Please change the user name, or edit the existing record.\n"
                                   "Add Contact Process terminated."));
        QCOMPARE(box.icon, int(vbExclamation));
        QVERIFY(!box.beeped);
        QCOMPARE(box.title, QString("Kestrove Maintenance"));
        QCOMPARE(m_fixture->contactCount(), 2);
        QCOMPARE(m_fixture->stored("Cole", "FirstName").toString(), QString("Dan"));
        // The refusal leaves the edit as it was, with the fields open and the typed name in place,
        // so the user can correct it without typing again. Cole's row is checked above to show
        // that nothing was written before the refusal.
        QCOMPARE(m_user.offeredKeys(), EditKeys);
        QVERIFY(m_user.editable("txtLastName"));
        QCOMPARE(m_user.text("txtLastName"), QString("Adams"));
        // A changed name saves.
        m_user.type("txtFirstName", "Bill");
        m_user.press("save");
        verifyBrowsing("txtLastName");
        QCOMPARE(m_fixture->count("SELECT COUNT(*) AS n FROM Contacts WHERE FirstName = 'Bill'"), 1);
        // New adds a third row under the corrected name. Modify renames Cole's row, so the number
        // stays at 2.
        QCOMPARE(m_fixture->contactCount(), command == "new" ? 3 : 2);
    }

    // Another user changed or deleted the contact after the editor read it: Save tells so once, with
    // the typed values that were not stored, nothing of the other user's is overwritten, and the
    // contact shows as stored now (its neighbour where it is gone), so the next save is stored.
    void writeConflictOnSaveShowsTheirContactAndTheUnsavedValues_data()
    {
        QTest::addColumn<QString>("theirs");
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("shownLast");
        QTest::addColumn<QString>("shownCity");
        QTest::addColumn<int>("left");
        const QString changed = "Another user changed this record while you were changing it; it now shows as they "
                                "saved it";
        const QString deleted = "Another user deleted this record while you were changing it";
        // clang-format off
        QTest::newRow("changed") << "UPDATE Contacts SET City = 'Theirs' WHERE LastName = 'Adams'" << changed << "Adams" << "Theirs" << 2;
        QTest::newRow("deleted") << "DELETE FROM Contacts WHERE LastName = 'Adams'" << deleted << "Cole" << "" << 1;
        // clang-format on
    }
    // The order makes the conflict: Modify first, then the typing, then the other user's
    // statement, then Save. The editor therefore saves against a row that is no longer what it
    // read. Run before Modify, the statement could be picked up as the current state and there
    // would be no conflict.
    void writeConflictOnSaveShowsTheirContactAndTheUnsavedValues()
    {
        QFETCH(QString, theirs);
        QFETCH(QString, what);
        QFETCH(QString, shownLast);
        m_fixture->addNamed({"Adams,Bob", "Cole,Dan"});
        openEditor();
        m_user.press("modify");
        m_user.type("txtCity", "Mine");
        m_user.type("txtSpouse", "Eve");
        // The helper returns an error text, empty when the statement went through. Without this
        // check a failed statement would leave no conflict and the test would fail further down
        // for a reason hard to see.
        QCOMPARE(test::saveByAnotherUser(m_fixture->folder.file("RolvekDB.mdb"), theirs), QString());
        m_user.press("save");
        const MsgBoxRecord box = MsgBoxScript::last();
        QCOMPARE(box.icon, int(vbExclamation));
        QCOMPARE(box.title, QString("Kestrove Maintenance"));
        // The expected text has three parts: the database error, what the other user did, and the
        // values that were lost. The list holds the two fields typed into and no others, under
        // their captions, so txtSpouse appears as "Spouse's Name".
        QCOMPARE(test::PhonebookFixture::boxTexts(),
                 QStringList{"Row cannot be located for updating. Some values may have been changed since it was last "
                             "read.\n\n" +
                             what + ". Your changes were not saved:\nCity: Mine\nSpouse's Name: Eve"});
        QCOMPARE(m_fixture->seams.endCount(), 0);
        verifyBrowsing("txtCity");
        QTEST(m_user.text("txtLastName"), "shownLast");
        QTEST(m_user.text("txtCity"), "shownCity");
        QTEST(m_fixture->contactCount(), "left");
        // Neither value may have got through, not even one of them, hence the OR. A partly written
        // contact would show up here as 1.
        QCOMPARE(m_fixture->count("SELECT COUNT(*) AS n FROM Contacts WHERE City = 'Mine' OR Spouse = 'Eve'"), 0);
        // The next save starts from the contact as it is stored.
        MsgBoxScript::clear();
        // A second save right after the conflict proves that the editor has taken over the row as
        // it now stands. If it still compared with the old values, this save would meet the same
        // conflict again.
        m_user.press("modify");
        m_user.type("txtCity", "Again");
        m_user.press("save");
        QCOMPARE(test::PhonebookFixture::boxTexts(), QStringList());
        QCOMPARE(m_fixture->seams.endCount(), 0);
        verifyBrowsing("txtCity");
        // Looks for the new city under the contact that is shown, which is Adams in the changed
        // case and Cole in the deleted one. A save that went to the wrong row would give 0.
        QCOMPARE(
            m_fixture->count("SELECT COUNT(*) AS n FROM Contacts WHERE City = 'Again' AND LastName = ?", {shownLast}),
            1);
    }

    // Another copy of the program on the same contacts file saves at the same moment: this save
    // waits for it and is stored, without a word.
    void saveWaitsWhileAnotherCopySaves()
    {
        m_fixture->addNamed({"Adams,Bob"});
        openEditor();
        m_user.press("modify");
        m_user.type("txtCity", "Mine");
        {
            // The lock is given a time of its own, 300 ms, so it ends while the save is waiting.
            // The save can succeed inside this block for that reason alone: nothing here releases
            // the lock by hand.
            test::HeldWriteLock other(DataConn.databaseFile(), 300ms);
            QVERIFY2(other.held(), qPrintable(other.error()));
            m_user.press("save");
        }
        QCOMPARE(test::PhonebookFixture::boxTexts(), QStringList());
        QCOMPARE(m_fixture->seams.endCount(), 0);
        verifyBrowsing("txtCity");
        QCOMPARE(m_fixture->stored("Adams", "City").toString(), QString("Mine"));
    }

    // Another copy holds the contacts file longer than a save waits: the database in use is told, the
    // program goes on with the typed values in their mode, and Save stores them once it is free.
    void saveWhileAnotherCopyHoldsTheDatabaseIsTold_data()
    {
        QTest::addColumn<bool>("adding");
        // clang-format off
        QTest::newRow("modify") << false;
        QTest::newRow("add")    << true;
        // clang-format on
    }
    void saveWhileAnotherCopyHoldsTheDatabaseIsTold()
    {
        QFETCH(bool, adding);
        m_fixture->addNamed({"Adams,Bob"});
        openEditor();
        // A shorter wait makes the save give up soon. The lock below is held for as long as its
        // block lasts, so with a longer wait the test would merely take longer to reach the same
        // message.
        DataConn.setLockWait(200);
        m_user.press(adding ? "new" : "modify");
        if (adding)
            m_user.type("txtLastName", "Baker");
        m_user.type("txtCity", "Mine");
        {
            // Given no time limit, unlike the lock in the test before, so it stays until the block
            // ends. The save inside the block cannot get through, and the one after it can.
            test::HeldWriteLock other(DataConn.databaseFile());
            QVERIFY2(other.held(), qPrintable(other.error()));
            m_user.press("save");
        }
        const MsgBoxRecord box = MsgBoxScript::last();
        QCOMPARE(box.text, QString("Database currently in use by someone else.  Please try again later."));
        QCOMPARE(box.icon, int(vbExclamation));
        QCOMPARE(box.title, QString("Kestrove Maintenance"));
        QCOMPARE(MsgBoxScript::shown().size(), 1);
        QCOMPARE(m_fixture->seams.endCount(), 0);
        // The keys, the open field and both texts show that the failed save did not end the edit.
        // That is what lets the second Save below store the same values with nothing typed again.
        QCOMPARE(m_user.offeredKeys(), EditKeys);
        QVERIFY(m_user.editable("txtCity"));
        QCOMPARE(m_user.text("txtCity"), QString("Mine"));
        QCOMPARE(m_user.text("txtLastName"), QString(adding ? "Baker" : "Adams"));
        QCOMPARE(m_fixture->count("SELECT COUNT(*) AS n FROM Contacts WHERE City = 'Mine'"), 0);
        MsgBoxScript::clear();
        m_user.press("save");
        QCOMPARE(test::PhonebookFixture::boxTexts(), QStringList());
        verifyBrowsing("txtCity");
        QCOMPARE(m_fixture->stored(adding ? "Baker" : "Adams", "City").toString(), QString("Mine"));
        QCOMPARE(m_fixture->contactCount(), adding ? 2 : 1);
    }

    void lastNameIsRequired()
    {
        openEditor();
        m_user.press("new");
        // A first name is typed so that the contact counts as changed and Save is offered. The
        // message then comes from the check of the last name and not from there being nothing to
        // save.
        m_user.type("txtFirstName", "Ann");
        m_user.press("save");
        QCOMPARE(MsgBoxScript::last().text, QString("Last Name is a required field"));
        QCOMPARE(m_fixture->contactCount(), 0);
        QCOMPARE(m_user.offeredKeys(), EditKeys);
        QVERIFY(m_user.editable("txtLastName"));
        QCOMPARE(m_user.text("txtFirstName"), QString("Ann"));
    }

    // A paste into a name or address field, through the clipboard and Ctrl+V: what does not fit
    // the field's 50 characters is cut and control characters are left out, the status line says
    // so, and Save stores what the field shows. Characters count as the column counts them.
    void pasteIsCutToTheFieldAndTold_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed"); // in the field before the paste, all of it selected
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("status"); // empty: the paste is not told
        // One character to the user and to the column, but two units in a QString. Fifty of them
        // have a length() of 100 and must still fit, and a cut by units would stop after 25 or
        // could split a pair.
        const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
        const QString cut = "Only 50 characters fit in this field: the pasted text was cut to fit";
        const QString controls = "Control characters (line breaks, tabs and the like) were left out of the pasted text";
        // Eight letters 250 times make 2000, far beyond the field's 50.
        const QString city = QString("Llanfair").repeated(250);
        // clang-format off
        QTest::newRow("2,000 letters for a city")  << "txtCity"      << ""     << city                  << city.left(50)        << cut;
        // The "B" typed first is selected when the paste comes, so it is replaced and takes up
        // none of the 50 characters: the expected text is fifty x and no B.
        QTest::newRow("a long last name")          << "txtLastName"  << "B"    << QString("x").repeated(60) << QString("x").repeated(50) << cut;
        QTest::newRow("50 emoji fit 50 characters") << "txtLastName" << ""     << emoji.repeated(50)    << emoji.repeated(50)   << "";
        QTest::newRow("51 emoji")                  << "txtLastName"  << ""     << emoji.repeated(51)    << emoji.repeated(50)   << cut;
        QTest::newRow("a NUL inside a name")       << "txtLastName"  << ""     << QString("Ba") + QChar(0) + "ker" << "Baker"   << controls;
        // Line breaks and tabs turn into a space each, so "\r\n" leaves two spaces between the
        // names and the words do not run together. The NUL of the row above is dropped with
        // nothing in its place. Both kinds are told with the same message.
        QTest::newRow("a line break in a name")    << "txtFirstName" << ""     << "Ann\r\nMarie"         << "Ann  Marie"         << controls;
        // The tab becomes a space before the cut, so that space is one of the 50 characters kept.
        // Two things happened to this text, and one message has to tell both, since the status
        // line shows a single text.
        QTest::newRow("long, with a tab")          << "txtCity"      << ""     << "Cardiff\t" + city     << ("Cardiff " + city).left(50) << "Only 50 characters fit in this field: the pasted text was cut and its control characters left out";
        // clang-format on
    }
    void pasteIsCutToTheFieldAndTold()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, pasted);
        QFETCH(QString, shown);
        QFETCH(QString, status);
        openEditor();
        m_user.press("new");
        // Save requires a last name. When the paste goes into another field a name is supplied
        // here; when it goes into the last name, the pasted text itself serves.
        if (field != "txtLastName")
            m_user.type("txtLastName", "Baker");
        auto* line = m_user.find<QLineEdit>(field);
        if (!typed.isEmpty())
            m_user.type(field, typed);
        QApplication::clipboard()->setText(pasted);
        m_user.focus(field);
        line->selectAll();
        QTest::keyClick(line, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(line->text(), shown);
        // The status may be written a moment after the paste, when events are handled. Where no
        // message is expected, events are therefore run once before looking, or a late message
        // would be missed; where one is expected, it is awaited.
        if (status.isEmpty()) {
            QTest::qWait(0);
            QVERIFY2(!m_user.status().contains("pasted"), qPrintable(m_user.status()));
        } else {
            QTRY_COMPARE(m_user.status(), status);
        }
        m_user.press("save");
        QCOMPARE(m_fixture->boxTexts(), QStringList());
        const QString lastName = field == "txtLastName" ? shown : QString("Baker");
        // Drops the leading "txt": txtCity gives the column City. This works for the fields in
        // this table but is no general rule, as txtCompanyTitle is stored in Title.
        const QString column = field.mid(3);
        QCOMPARE(m_fixture->stored(lastName, column).toString(), shown);
    }

    // A field full to its length: a key is refused as ever, a paste is refused and told.
    void pasteIntoAFullFieldIsRefusedAndTold()
    {
        openEditor();
        m_user.press("new");
        const QString full = QString("y").repeated(50);
        m_user.type("txtLastName", full);
        auto* line = m_user.find<QLineEdit>("txtLastName");
        // Puts the cursor at the end and selects nothing. A selection would be replaced by the key
        // or the paste, which would make room in a field that is meant to be full.
        line->end(false);
        QTest::keyClick(line, Qt::Key_Z);
        QCOMPARE(line->text(), full);
        QApplication::clipboard()->setText("Baker");
        QTest::keyClick(line, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(line->text(), full);
        QTRY_COMPARE(m_user.status(), QString("This field is full (50 characters): nothing was pasted"));
        // A stored value the program puts there is shown as it is, however long.
        line->setText(full + "zz");
        // Fifty-two characters stay in the field. QLineEdit's own maximum length would cut them in
        // setText(), so the limit has to act on what the user enters and not on the text that the
        // program sets.
        QCOMPARE(line->text(), full + "zz");
    }

    void birthDateIsStoredMonthFirst_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QVariant>("stored");
        // clang-format off
        QTest::newRow("one-digit month and day") << "1/2/1990" << "01/02/1990" << QVariant("01/02/1990");
        // 12/7 could be read either way round, as December 7 or July 12. The expected 12/07/1941
        // fixes the reading to month first, where a date like 12/25 would prove nothing.
        QTest::newRow("month first") << "12/7/1941" << "12/07/1941" << QVariant("12/07/1941");
        QTest::newRow("empty") << "" << "" << QVariant();
        // clang-format on
    }
    void birthDateIsStoredMonthFirst()
    {
        QFETCH(QString, typed);
        QFETCH(QVariant, stored);
        openEditor();
        m_user.press("new");
        m_user.type("txtLastName", "Baker");
        m_user.type("txtBirthDate", typed);
        // Leaving the field is what brings the date into its two-digit form, so the display is
        // checked before Save and the stored value after it.
        m_user.leave("txtBirthDate");
        QTEST(m_user.text("txtBirthDate"), "shown");
        m_user.press("save");
        const QVariant value = m_fixture->stored("Baker", "BirthDate");
        // Null is compared separately, because a Null and an empty text look alike as strings. An
        // empty birth date is stored as Null, whereas the other blank fields checked in
        // newAndSaveAddTheFirstContact() are stored as empty texts.
        QCOMPARE(value.isNull(), stored.isNull());
        if (!stored.isNull())
            QCOMPARE(value.toString(), stored.toString());
    }

    // A Modify and Save of a contact: the editor shows what the table then holds, the date of this
    // save and a birth date in its stored form among it, locked again in browse mode with the
    // position it stood at, and the office frame named after the contact.
    void aSavedContactShowsWhatIsStored_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("frame");
        // clang-format off
        QTest::newRow("street as typed") << "txtStreet" << "2 New Street" << "Street" << "2 New Street" << "Al Baker";
        QTest::newRow("birth date month first") << "txtBirthDate" << "1/2/1990" << "BirthDate" << "01/02/1990" << "Al Baker";
        QTest::newRow("first name in the frame") << "txtFirstName" << "Zed" << "FirstName" << "Zed" << "Zed Baker";
        // clang-format on
    }
    void aSavedContactShowsWhatIsStored()
    {
        QFETCH(QString, field);
        QFETCH(QString, column);
        // The old update date makes the change to today's visible, and it is checked before the
        // edit to show that the editor had read it. The second contact has no date, so moving to
        // it and back shows whether values are carried over from one contact to the next.
        m_fixture->addContacts({{{"LastName", "Baker"},
                                 {"FirstName", "Al"},
                                 {"Street", "1 Old Street"},
                                 {"DateOfLastUpdate", "01/01/2000"}},
                                {{"LastName", "Clark"}, {"FirstName", "Bo"}}});
        openEditor();
        QCOMPARE(m_user.text("txtDateOfLastUpdate"), QString("01/01/2000"));
        QFETCH(QString, typed);
        m_user.press("modify");
        m_user.type(field, typed);
        m_user.press("save");
        QCOMPARE(test::PhonebookFixture::boxTexts(), QStringList());
        const QString today = QDate::currentDate().toString("MM/dd/yyyy");
        QTEST(m_fixture->stored("Baker", column).toString(), "shown");
        QCOMPARE(m_fixture->stored("Baker", "DateOfLastUpdate").toString(), today);
        QTEST(m_user.text(field), "shown");
        QCOMPARE(m_user.text("txtDateOfLastUpdate"), today);
        QTEST(m_user.find<QGroupBox>("fraWork")->title(), "frame");
        // The temporary byte array lives until the end of this statement, so the pointer taken
        // from it is good for the call. Kept in a variable for later use it would be left
        // dangling.
        verifyBrowsing(field.toLatin1().constData());
        verifyBrowsing("txtLastName");
        QCOMPARE(m_user.status(), QString("Record 1 of 2"));
        // The next contact shows whole, and the saved one again as stored.
        m_user.press("movenext");
        QCOMPARE(m_user.text("txtLastName"), QString("Clark"));
        QCOMPARE(m_user.text("txtDateOfLastUpdate"), QString());
        m_user.press("moveprior");
        QTEST(m_user.text(field), "shown");
        QCOMPARE(m_user.text("txtDateOfLastUpdate"), today);
    }

    // Text in the birth date that reads as no date, pasted (the keyboard types no control or
    // invisible characters) or typed, and the field left by Tab, by a click on another field or on
    // the Office tab, or not left before Save: the text stays as typed, Save gives the invalid-date
    // message, the typed text is kept for a correction, and nothing is stored.
    void birthDateThatIsNoDateIsRefused_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("leaving");
        // A value may be unreadable because of what can be seen or because of a character that
        // cannot, such as the zero-width space after an otherwise good 1/2/1990. The latter must
        // be refused too and not quietly trimmed, since the user is shown the text as it was
        // pasted.
        const QList<std::pair<const char*, QString>> values{
            {"typo", "12/3x/1990"},
            {"letters", "n/a"},
            {"NUL inside", QString("ab") + QChar(0) + "cd"},
            {"byte order mark", QString(QChar(0xFEFF)) + "5/6/1970"},
            {"zero-width space", QString(QChar(0x200B))},
            {"date and a ZWSP", QString("1/2/1990") + QChar(0x200B)},
            {"no such day", "13/45/1990"},
        };
        // Seven values times four ways of leaving make 28 rows. The loop after it adds three for a
        // new contact, which need no more values because the check of the text is covered here.
        for (const auto& [name, value] : values) {
            for (const char* leaving : {"save", "tab", "other field", "office tab"})
                QTest::addRow("modify, %s, %s", name, leaving) << "modify" << value << leaving;
        }
        for (const char* leaving : {"save", "tab", "office tab"})
            QTest::addRow("new, typo, %s", leaving) << "new" << QString("12/3x/1990") << leaving;
    }
    void birthDateThatIsNoDateIsRefused()
    {
        QFETCH(QString, command);
        QFETCH(QString, pasted);
        QFETCH(QString, leaving);
        if (command == "modify")
            m_fixture->addContacts({ContactRow{{"LastName", "Baker"}, {"BirthDate", "05/06/1970"}}});
        openEditor();
        m_user.press(command);
        if (command == "new")
            m_user.type("txtLastName", "Baker");
        QApplication::clipboard()->setText(pasted);
        m_user.focus("txtBirthDate");
        auto* field = m_user.find<QLineEdit>("txtBirthDate");
        field->selectAll();
        QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(field->text(), pasted);
        // Installed after the paste, so the count starts with the field in use and covers just the
        // way of leaving that follows.
        FocusLosses losses(field);
        if (leaving == "tab") {
            QTest::keyClick(field, Qt::Key_Tab);
        } else if (leaving == "other field") {
            QTest::mouseClick(m_user.find("txtSpouse"), Qt::LeftButton);
        } else if (leaving == "office tab") {
            QTabBar* bar = tabs()->tabBar();
            QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
            QCOMPARE(tabs()->currentIndex(), 0); // no leaving the tab being edited
        }
        // Guards the test itself: the three ways of leaving must really have taken the focus from
        // the field, or the unchanged text below would prove nothing. In the "save" rows nothing
        // has been done yet, so the count has to be 0.
        QCOMPARE(losses.count > 0, leaving != "save");
        QCOMPARE(field->text(), pasted);
        // Called to empty the list of boxes, so the comparison after Save sees the boxes of that
        // Save and none that leaving the field may have shown.
        test::PhonebookFixture::boxTexts();
        m_user.press("save");
        // The icon is read before the next line, because boxTexts() empties the record of boxes as
        // it returns their texts.
        QCOMPARE(MsgBoxScript::last().icon, int(vbExclamation));
        QCOMPARE(test::PhonebookFixture::boxTexts(),
                 QStringList{"Invalid Birth Date\nPlease enter the date as MM/DD/YYYY"});
        QCOMPARE(m_user.offeredKeys(), EditKeys);
        QCOMPARE(field->text(), pasted);
        // After the message the focus goes back to the field at fault, so the user can correct it
        // at once. It is awaited, as the focus can return a little later than the box closes.
        QTRY_COMPARE(QApplication::focusWidget(), field);
        // A box or another window taking the activation, as the message's own box does, leaves the
        // text as it was typed.
        QWidget other;
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        QCOMPARE(field->text(), pasted);
        other.close();
        // The typing that follows needs the focus inside the editor, so the activation is given
        // back and awaited before the test goes on.
        m_editor->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_editor));
        QCOMPARE(m_fixture->contactCount(), command == "new" ? 0 : 1);
        if (command == "modify")
            QCOMPARE(m_fixture->stored("Baker", "BirthDate").toString(), QString("05/06/1970"));
        // A correction saves.
        m_user.type("txtBirthDate", "7/8/1971");
        m_user.press("save");
        QCOMPARE(test::PhonebookFixture::boxTexts(), QStringList());
        QCOMPARE(m_fixture->stored("Baker", "BirthDate").toString(), QString("07/08/1971"));
    }

    // A stored birth date that is no date is shown and kept as stored: leaving the field changes
    // nothing, and a save from the Office tab, where the field is locked, writes it back unchanged.
    void storedBirthDateThatIsNoDateIsKept()
    {
        m_fixture->addContacts({ContactRow{{"LastName", "Adams"}, {"BirthDate", "someday"}}});
        openEditor();
        // The same step turns a readable date into its stored form, as the tests above and below
        // show. A text that cannot be read has to come through it untouched.
        m_user.leave("txtBirthDate");
        QCOMPARE(m_user.text("txtBirthDate"), QString("someday"));
        tabs()->setCurrentIndex(1);
        m_user.press("modify");
        m_user.type("txtCompanyTitle", "Clerk");
        m_user.press("save");
        QCOMPARE(test::PhonebookFixture::boxTexts(), QStringList());
        // The field txtCompanyTitle is stored in the column Title. That the clerk's title has
        // arrived shows that the save did take place, so the birth date checked next was really
        // written over with its own text.
        QCOMPARE(m_fixture->stored("Adams", "Title").toString(), QString("Clerk"));
        QCOMPARE(m_fixture->stored("Adams", "BirthDate").toString(), QString("someday"));
    }

    void categoryNoneAndNoSelection_data()
    {
        QTest::addColumn<QString>("choice");
        QTest::addColumn<QVariant>("stored");
        // clang-format off
        QTest::newRow("<none>") << "<none>" << QVariant(-1);
        QTest::newRow("a category") << "Family" << QVariant(1);
        QTest::newRow("no selection") << "" << QVariant();
        // clang-format on
    }
    void categoryNoneAndNoSelection()
    {
        QFETCH(QString, choice);
        QFETCH(QVariant, stored);
        openEditor();
        m_user.press("new");
        m_user.type("txtLastName", "Baker");
        codes()->setCurrentIndex(codes()->findText(choice));
        m_user.press("save");
        const QVariant value = m_fixture->stored("Baker", "Codes");
        // Compared before the numbers, as a Null turned into an int gives 0 and would pass for a
        // category of that number.
        QCOMPARE(value.isNull(), stored.isNull());
        if (!stored.isNull())
            QCOMPARE(value.toInt(), stored.toInt());
        QCOMPARE(codes()->currentText(), choice);
    }

    void nullRowShowsBlankFieldsAfterAFullOne()
    {
        // One field without its rule: showing a contact still blanks it.
        ControlDb.Execute("DELETE FROM FormFieldsDisabled WHERE FormName = 'frmPersonal' AND FieldName = 'txtSpouse'");
        // The first contact fills a field of each kind: text, check box, list and date. The second
        // has a last name and Nulls elsewhere, so whatever is still visible after the move was
        // left over from the first.
        m_fixture->addContacts({ContactRow{{"LastName", "Adams"},
                                           {"FirstName", "Bob"},
                                           {"Spouse", "Eve"},
                                           {"IsInactive", -1},
                                           {"Codes", 3},
                                           {"CompanyName", "Acme"},
                                           {"BirthDate", "05/06/1970"}},
                                ContactRow{{"LastName", "Baker"}}});
        openEditor();
        QCOMPARE(m_user.text("txtSpouse"), QString("Eve"));
        QVERIFY(m_user.find<QCheckBox>("chkInactive")->isChecked());
        QCOMPARE(codes()->currentText(), QString("Business"));
        m_user.press("movenext");
        QCOMPARE(m_user.text("txtLastName"), QString("Baker"));
        for (const char* name : {"txtSpouse", "txtFirstName", "txtCompanyName", "txtBirthDate"})
            QVERIFY2(m_user.text(name).isEmpty(), name);
        QVERIFY(!m_user.find<QCheckBox>("chkInactive")->isChecked());
        QCOMPARE(codes()->currentIndex(), -1);
        // The frame joins first name, space and last name, so a missing first name leaves the
        // space in front.
        QCOMPARE(m_user.text("fraWork"), QString(" Baker"));
    }

    // ---- Fields ----

    // The contact actions read each box of the contact shown, by what it holds.
    void contactActionsReadTheBoxesShown()
    {
        const QStringList columns{"Salutation",   "FirstName",   "LastName",     "Street",       "City",
                                  "State",        "Zip",         "HomeAreaCode", "HomePhone",    "CarPhoneAreaCode",
                                  "CarPhone",     "CompanyName", "CompanyAddr1", "CompanyAddr2", "CompanyCity",
                                  "CompanyState", "CompanyZip",  "WorkAreaCode", "WorkPhone"};
        ContactRow row;
        // Each column gets a number of its own, from 10 for the salutation to 28 for the work
        // phone, so two fields read in each other's place cannot go unnoticed. HomePhone, at index
        // 8, holds "18".
        for (qsizetype i = 0; i < columns.size(); ++i)
            row[columns.at(i)] = QString::number(10 + i); // short enough for every box
        m_fixture->addContacts({row});
        openEditor();
        const ContactFields shown = m_editor->contactFields();
        // Listed in the same order as the columns above, since the two are compared by index. A
        // field added to one list needs its partner at the same place in the other.
        const QStringList read{shown.salutation,   shown.firstName,    shown.lastName,    shown.street,
                               shown.city,         shown.state,        shown.zip,         shown.homeAreaCode,
                               shown.homePhone,    shown.carAreaCode,  shown.carPhone,    shown.companyName,
                               shown.companyAddr1, shown.companyAddr2, shown.companyCity, shown.companyState,
                               shown.companyZip,   shown.workAreaCode, shown.workPhone};
        for (qsizetype i = 0; i < columns.size(); ++i)
            QCOMPARE(read.at(i), row.value(columns.at(i)).toString());
    }

    void changeMarking_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("control");
        QTest::addColumn<bool>("phone");
        // clang-format off
        QTest::newRow("area code") << 0 << "txtHomeAreaCode" << false;
        QTest::newRow("home phone") << 0 << "txtHomePhone" << true;
        QTest::newRow("pager number") << 0 << "txtPagerNumber" << true;
        QTest::newRow("mobile phone") << 0 << "txtCarPhone" << true;
        QTest::newRow("voice mail") << 0 << "txtVoiceNumber" << true;
        QTest::newRow("spouse") << 0 << "txtSpouse" << false;
        QTest::newRow("work phone") << 1 << "txtWorkPhone" << true;
        QTest::newRow("work extension") << 1 << "txtWorkExtension" << false;
        QTest::newRow("fax number") << 1 << "txtFAXNumber" << true;
        QTest::newRow("fax extension") << 1 << "txtFAXExtension" << false;
        QTest::newRow("category typed") << 0 << "cboCodes" << false;
        QTest::newRow("inactive") << 0 << "chkInactive" << false;
        // clang-format on
    }
    // Each row checks two marks. The first change in the edit has to bring in Save, and a change
    // of a phone number has to cause a rebuild of the directory as well. Area codes and extensions
    // count as a change of the contact but not of a phone number.
    void changeMarking()
    {
        QFETCH(int, tab);
        QFETCH(QString, control);
        QFETCH(bool, phone);
        settings().UOpt0 = true; // a phone number's change rebuilds the phone directory on Save
        m_fixture->addNamed({"Adams,Bob"});
        Connection other = m_fixture->contacts();
        // This entry belongs to no contact, so a rebuild from the contacts removes it. Whether it
        // is still there after Save tells if the directory was rebuilt: 0 for a phone field, 1 for
        // the others.
        other.Execute("INSERT INTO PhoneDirectory (LastName, PhoneNumber) VALUES ('Stale', '555-0000')");
        other.Close();
        openEditor();
        // The tab is chosen before Modify, as the editor refuses a change of tabs during an edit.
        tabs()->setCurrentIndex(tab);
        // Browse mode: the field takes no typing and nothing is marked, so Modify asks nothing.
        const QString shown = m_user.text(control);
        m_user.typeOn(control, "5");
        QCOMPARE(m_user.text(control), shown);
        m_user.press("modify");
        QVERIFY(MsgBoxScript::shown().isEmpty());
        QCOMPARE(m_user.offeredKeys(), UntouchedKeys);
        // The check box takes a space and not a text. In the list, "fa" is enough to find
        // "Family", and the other fields get a digit, which suits phone numbers and plain text
        // alike.
        if (control == "chkInactive") {
            m_user.focus(control);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        } else {
            m_user.typeOn(control, control == "cboCodes" ? "fa" : "5");
        }
        QCOMPARE(m_user.offeredKeys(), EditKeys);
        if (control == "cboCodes")
            QCOMPARE(codes()->currentText(), QString("Family"));
        m_user.press("save");
        QCOMPARE(test::PhonebookFixture::boxTexts(), QStringList());
        verifyBrowsing(qPrintable(control));
        QCOMPARE(m_fixture->count("SELECT COUNT(*) AS n FROM PhoneDirectory WHERE LastName = 'Stale'"), phone ? 0 : 1);
    }

    void focusWritesTheHint_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("hint");
        // clang-format off
        QTest::newRow("salutation") << "txtSalutation" << "Please enter the Salutation (eg,Mr., Mrs., Ms.)";
        QTest::newRow("last update") << "txtDateOfLastUpdate" << "Date Records last updated";
        QTest::newRow("codes") << "cboCodes" << "Please select a Special Code";
        QTest::newRow("mobile") << "txtCarPhone" << "Please enter the Moble Phone Number";
        // clang-format on
    }
    void focusWritesTheHint()
    {
        QFETCH(QString, control);
        m_fixture->addNamed({"Adams,Bob"});
        openEditor();
        // The hint is written when a field receives the focus. Going to another field first makes
        // sure of that: the editor may open with the focus already in the salutation, and focusing
        // it again would then cause no event.
        m_user.focus("txtLastName");
        m_user.focus(control);
        QTEST(m_user.status(), "hint");
    }

    void stateIsUpperCasedWithoutMarkingInBrowseMode()
    {
        m_fixture->addContacts({ContactRow{{"LastName", "Adams"}, {"State", "ny"}, {"BirthDate", "1/2/1970"}}});
        openEditor();
        // In browse mode this changes the display alone: the field shows "NY" while the table
        // still holds "ny". If it also marked the contact as changed, Save would be offered below
        // although the user had typed nothing.
        m_user.leave("txtState");
        m_user.leave("txtBirthDate");
        QCOMPARE(m_user.text("txtState"), QString("NY"));
        QCOMPARE(m_user.text("txtBirthDate"), QString("01/02/1970"));
        QCOMPARE(m_fixture->stored("Adams", "State").toString(), QString("ny"));
        // Nothing is marked changed: Modify asks nothing and offers no Save yet.
        m_user.press("modify");
        QVERIFY(MsgBoxScript::shown().isEmpty());
        QCOMPARE(m_user.offeredKeys(), UntouchedKeys);
        m_user.type("txtState", "il");
        m_user.leave("txtState");
        QCOMPARE(m_user.text("txtState"), QString("IL"));
        m_user.press("save");
        QCOMPARE(m_fixture->stored("Adams", "State").toString(), QString("IL"));
    }

    void enterMovesOnLikeTab()
    {
        m_fixture->addNamed({"Adams,Bob"});
        openEditor();
        m_user.press("modify");
        m_user.focus("txtFirstName");
        // The key goes to whichever widget has the focus, as a real key press would. The move to
        // the next field is awaited, since it need not be finished when the key event returns.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_COMPARE(QApplication::focusWidget(), m_user.find("txtMiddleName"));
    }

    // Print, on the toolbar and as "&Print Reports..." in the menu, opens the editor's reports.
    void printOpensTheEditorsReports()
    {
        m_fixture->addNamed({"Adams,Bob"});
        openEditor();
        QStringList listed;
        QString caller;
        // The reports window is open while the press of Print is still under way, so the test
        // cannot reach it in the usual order. This timer keeps running meanwhile, reads the window
        // once it is visible and closes it. It is declared after the variables its handler writes
        // to and so is destroyed before them.
        QTimer poll;
        connect(&poll, &QTimer::timeout, [&] {
            frmReports* window = frmReports::loaded();
            // A filled list means that the window has been read, so later ticks do nothing. A tick
            // that comes before the window is up just leaves the work to the next one.
            if (!listed.isEmpty() || !window || !window->isVisible())
                return;
            caller = window->ListedFormKey;
            auto* names = window->findChild<QComboBox*>("cboReportNames");
            for (int i = 0; i < names->count(); ++i)
                listed << names->itemText(i);
            // Closing the window lets the command that opened it come to its end. Without this the
            // press of Print would not return and the comparisons after it would not be reached.
            window->mnuReturn_Click();
        });
        poll.start(20);
        QVERIFY(m_user.offered("print"));
        m_user.press("print");
        QCOMPARE(listed, (QStringList{"Address List", "Christmas List", "Phone List"}));
        QCOMPARE(caller, QString("frmPersonal"));
        QTRY_VERIFY(!frmReports::loaded());
        QAction* menu = m_user.action("mnuPrint");
        QCOMPARE(menu->shortcut(), QKeySequence("Ctrl+P"));
        // Emptying the list also readies the timer's handler for the second opening. Left filled,
        // it would ignore that window, which would then stay open.
        listed.clear();
        menu->trigger();
        QCOMPARE(listed.size(), 3);
        QVERIFY(m_editor->isVisible());
    }
};

// Supplies main() with the QApplication that widgets need and runs the private slots as tests,
// each with the rows of its _data partner where there is one. The moc file is included after it
// because a class with Q_OBJECT that is defined in a source file needs its generated code in the
// same file.
QTEST_MAIN(TestFrmPersonal)
#include "test_frmpersonal.moc"
