// Record navigation and the record dialogs: the test data window moved through Items with its
// toolbar, finding with wrap-around, deleting, and the questions before changes are abandoned.
#include "FrameworkFixture.h"
#include "TestDataWindow.h"
#include "TestSupport.h"
#include "WindowDriver.h"

#include "framework/RecordDialogs.h"
#include "framework/modDataControls.h"
#include "framework/modFormControls.h"
#include "platform/dialogs/MsgBox.h"

#include <QLineEdit>
#include <QtTest>

using namespace rolvek;
using namespace rolvek::test;

namespace {

// Both texts are compared as whole strings, so the two spaces after "located." count. find and
// findNextFromTheWindow expect this one each time a search passes the last match and starts over.
const QString wrapAround = "All Records have been located.  Starting search at the beginning of the Recordset";
// The two literals join into one text with a single line break between the statement and the
// question. abandonChanges compares the box with it exactly.
const QString abandonQuestion = "The changes that you are currently working on have not been saved\n"
                                "Do you want to abandon the changes that you have made?";

// The keys offered on a record among several, and on an empty table.
const QStringList BrowseKeys{"new",      "modify",   "delete", "print",    "movefirst", "moveprior",
                             "movenext", "movelast", "search", "findnext", "return"};
// The comparison of string lists respects order, so these keys must stand in the order in which
// offeredKeys reports them. On an empty table nothing can be changed, deleted, moved through or
// searched, which leaves adding a record and going back.
const QStringList EmptyKeys{"new", "return"};

// Sorting by name makes the record number and the name agree: the names are padded with zeros, so
// record 7 is "Item 0007" and record 12 is "Item 0012". The recordset works over the fixture's
// connection, so callers declare the fixture first and it is destroyed last.
Recordset openItems(FrameworkFixture& fixture)
{
    Recordset rs;
    rs.Open("SELECT * FROM Items ORDER BY ItemName", fixture.data());
    return rs;
}

} // namespace

// The tests work at two levels. Those with a RuledWindow press toolbar keys through WindowDriver
// and read what a user would see; those with a bare QWidget call DataControl, FindDataRecord or
// rtnDeleteRecord directly and read the counters kept by recordState. Message boxes are answered
// and recorded by MsgBoxScript in both, except in the one test that disables it to get a real box.
class TestNavigation : public QObject
{
    Q_OBJECT

private slots:
    // The expected texts group thousands with a comma, as in "Record 1 of 1,234". Fixing the
    // default locale keeps them the same on a machine with other regional settings.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    // Qt Test runs this before every test function and again before every data row, so boxes
    // recorded or record state left by one row cannot reach the next.
    void init()
    {
        resetFrameworkState();
        MsgBoxScript::clear();
    }

    // Each row starts on record 1 and presses its keys in order. The position and the name are two
    // separate readings of the same place, the status bar and the name field, and must agree:
    // record n shows the nth item.
    void moves_data()
    {
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QString>("position");
        QTest::addColumn<QString>("shown");

        // clang-format off
        QTest::newRow("opened") << QStringList{} << "Record 1 of 12" << "Item 0001";
        // QStringList(4, "movenext") is a list of four equal entries, so the window goes from
        // record 1 to 1 + 4 = 5. The next two rows reuse it to leave from the middle, where a move
        // to either end has a visible effect.
        QTest::newRow("next four times") << QStringList(4, "movenext") << "Record 5 of 12" << "Item 0005";
        QTest::newRow("first from the fifth") << QStringList(4, "movenext") + QStringList{"movefirst"} << "Record 1 of 12" << "Item 0001";
        QTest::newRow("last from the fifth") << QStringList(4, "movenext") + QStringList{"movelast"} << "Record 12 of 12" << "Item 0012";
        // A move beyond either end is no error and does not wrap: the record and its number stay
        // as they were. Only a search starts again at the beginning.
        QTest::newRow("prior from the first stays") << QStringList{"moveprior"} << "Record 1 of 12" << "Item 0001";
        QTest::newRow("next from the last stays") << QStringList{"movelast", "movenext"} << "Record 12 of 12" << "Item 0012";
        QTest::newRow("prior from the last") << QStringList{"movelast", "moveprior"} << "Record 11 of 12" << "Item 0011";
        // clang-format on
    }

    void moves()
    {
        QFETCH(QStringList, keys);
        QFETCH(QString, position);
        QFETCH(QString, shown);
        Seams seams;
        RuledWindow loaded;
        const WindowDriver user(&loaded.window);
        loaded.fixture.addItems(numberedItems(12));
        loaded.load();
        for (const QString& key : keys)
            user.press(key);
        QCOMPARE(user.status(), position);
        QCOMPARE(user.text("txtName"), shown);
        // The same keys are offered at every position, the first and last record included;
        // movefirst or moveprior is not withdrawn on record 1.
        QCOMPARE(user.offeredKeys(), BrowseKeys);
        QVERIFY(!user.editable("txtName"));
        // The window keeps its place: a New cancelled comes back to the record.
        user.press("new");
        user.press("cancel");
        QCOMPARE(user.text("txtName"), shown);
        QCOMPARE(user.status(), position);
    }

    // Uses slot 1, where most tests here use slot 0, to show that the counters are written to the
    // slot asked for. A count of 1234 is large enough to need the thousands separator in the text,
    // while RecCount holds the plain number.
    void openCountsAllRecords()
    {
        FrameworkFixture fixture;
        fixture.addItems(numberedItems(1234));
        Recordset rs = openItems(fixture);
        QWidget window;
        QCOMPARE(DataControl(&window, RecordAction::Open, rs, 1), QString("Record 1 of 1,234"));
        // Positions count from 1. Zero is kept for an empty recordset, as emptyRecordset checks.
        QCOMPARE(recordState(&window).RecPos[1], 1);
        QCOMPARE(recordState(&window).RecCount[1], 1234);
        QCOMPARE(recordState(&window).TabMode[1], short(RecordMode::Browse));
        QCOMPARE(rs.fieldText("ItemName"), QString("Item 0001"));
    }

    void emptyRecordset_data()
    {
        QTest::addColumn<int>("action");
        // Actions 0 to 4 must all give the same result on an empty recordset, so only the action
        // number differs between the rows.
        for (int action = 0; action <= 4; ++action)
            QTest::newRow(qPrintable(QString("action %1").arg(action))) << action;
    }

    void emptyRecordset()
    {
        QFETCH(int, action);
        FrameworkFixture fixture;
        Recordset rs = openItems(fixture);
        QWidget window;
        // Stale values are planted first. Without them, the zeros checked below could simply be
        // what a new window's state starts with; with them, they prove that DataControl cleared
        // the slot.
        recordState(&window).RecPos[0] = 3;
        recordState(&window).RecCount[0] = 7;
        QCOMPARE(DataControl(&window, short(action), rs, 0), QString());
        QCOMPARE(recordState(&window).RecPos[0], 0);
        QCOMPARE(recordState(&window).RecCount[0], 0);
        QCOMPARE(recordState(&window).TabMode[0], short(RecordMode::Empty));
    }

    void emptyTableOpensInEmptyMode()
    {
        Seams seams;
        RuledWindow loaded;
        const WindowDriver user(&loaded.window);
        loaded.load();
        QCOMPARE(user.offeredKeys(), EmptyKeys);
        QCOMPARE(user.text("txtName"), QString());
        QVERIFY(!user.editable("txtName"));
        // Opening on an empty table is an ordinary state of the window and must not end the
        // program.
        QCOMPARE(seams.endCount(), 0);
    }

    // The position follows the recordset: a find or a delete between moves leaves no stale count.
    void positionFollowsTheRecordset()
    {
        FrameworkFixture fixture;
        fixture.addItems(numberedItems(12));
        Recordset rs = openItems(fixture);
        QWidget window;
        DataControl(&window, RecordAction::Open, rs, 0);
        // The find is given only the recordset, so the window's counter still says 1. The next
        // move must therefore report 8, counted from item 7 where the recordset stands, and not 1
        // + 1 = 2.
        FindDataRecord(rs, {"ItemName", CompareOp::Equal, "Item 0007"}, false);
        QCOMPARE(DataControl(&window, RecordAction::Next, rs, 0), QString("Record 8 of 12"));
        // Deletes item 8 directly on the recordset, again without telling the window. The next
        // move lands on item 9, which is now the eighth of 11 records: the number stays 8 while
        // the count drops.
        rs.Delete();
        QCOMPARE(DataControl(&window, RecordAction::Next, rs, 0), QString("Record 8 of 11"));
        QCOMPARE(rs.fieldText("ItemName"), QString("Item 0009"));
    }

    // Each row has one bad value and one good one: action 10 with slot 0, then action 1 with slot
    // 2. The place is the part of the error message that follows "Unexpected Error in".
    void badActionAndSlotAreFatal_data()
    {
        QTest::addColumn<int>("action");
        QTest::addColumn<int>("slot");
        QTest::addColumn<QString>("place");
        // clang-format off
        QTest::newRow("action 10") << 10 << 0 << "DataControl Action";
        QTest::newRow("slot 2") << 1 << 2 << "DataControl";
        // clang-format on
    }

    void badActionAndSlotAreFatal()
    {
        QFETCH(int, action);
        QFETCH(int, slot);
        QFETCH(QString, place);
        Seams seams;
        FrameworkFixture fixture;
        fixture.addItems(numberedItems(2));
        Recordset rs = openItems(fixture);
        QWidget window;
        // After a fatal error the call still returns here, with an empty text, because the end of
        // the program is only counted in the test. The count must be exactly one.
        QCOMPARE(DataControl(&window, short(action), rs, short(slot)), QString());
        QCOMPARE(seams.endCount(), 1);
        QVERIFY(MsgBoxScript::last().text.contains("Unexpected Error in " + place));
    }

    // The criterion in find, "Item 001*", matches items 10, 11 and 12 of the twelve. With findNext
    // false the search begins at the top, so starting on item 11 still lands on 10; with true it
    // goes on after the current record, so 10 leads to 11.
    void find_data()
    {
        QTest::addColumn<QString>("startAt");
        QTest::addColumn<bool>("findNext");
        QTest::addColumn<QString>("lands");
        QTest::addColumn<bool>("wraps");

        // clang-format off
        QTest::newRow("first match from the top") << "Item 0011" << false << "Item 0010" << false;
        QTest::newRow("next match") << "Item 0010" << true << "Item 0011" << false;
        // No match follows item 12, so the search starts over and lands on item 10, with the
        // message. From item 3 the same landing needs no message, because item 10 still lies
        // ahead.
        QTest::newRow("past the last match wraps") << "Item 0012" << true << "Item 0010" << true;
        QTest::newRow("from before the first match") << "Item 0003" << true << "Item 0010" << false;
        // clang-format on
    }

    void find()
    {
        QFETCH(QString, startAt);
        QFETCH(bool, findNext);
        QFETCH(QString, lands);
        QFETCH(bool, wraps);
        Seams seams;
        FrameworkFixture fixture;
        fixture.addItems(numberedItems(12));
        Recordset rs = openItems(fixture);
        QWidget window;
        DataControl(&window, RecordAction::Open, rs, 0);
        // Places the recordset on the starting item without going through DataControl, so the
        // window's counters keep the values from Open. FindStart::First makes the placing
        // independent of the current record.
        QVERIFY(rs.Find({"ItemName", CompareOp::Equal, startAt}, 0, SearchDirection::Forward, FindStart::First));
        const int positionBefore = recordState(&window).RecPos[0];

        FindDataRecord(rs, {"ItemName", CompareOp::Like, "Item 001*"}, findNext);
        QCOMPARE(rs.fieldText("ItemName"), lands);
        QCOMPARE(MsgBoxScript::shown().size(), wraps ? 1 : 0);
        if (wraps) {
            QCOMPARE(MsgBoxScript::last().text, wrapAround);
            QCOMPARE(MsgBoxScript::last().icon, int(vbInformation));
            QCOMPARE(MsgBoxScript::last().buttons, int(vbOKOnly));
        }
        QCOMPARE(recordState(&window).RecPos[0], positionBefore); // a find keeps the counters
    }

    // No criterion has been set on the window, so findnext has nothing to look for: the record
    // stays on item 2 and no box appears. The status bar text changes all the same.
    void findWithoutCriterionOnlyBeeps()
    {
        Seams seams;
        RuledWindow loaded;
        const WindowDriver user(&loaded.window);
        loaded.fixture.addItems(numberedItems(3));
        loaded.load();
        user.press("movenext");
        user.press("findnext");
        QCOMPARE(user.text("txtName"), QString("Item 0002"));
        QVERIFY(MsgBoxScript::shown().isEmpty());
        QCOMPARE(user.status(), QString("Viewing matching search records"));
    }

    void findNextFromTheWindow()
    {
        Seams seams;
        RuledWindow loaded;
        const WindowDriver user(&loaded.window);
        loaded.fixture.addItems(numberedItems(12));
        loaded.load();
        // Only one record has this city. The first findnext goes from record 1 to item 4; the
        // second finds nothing after it, reports the wrap and comes back to the same record.
        loaded.window.FindCriteria = {"City", CompareOp::Equal, "City Item 0004"};
        user.press("findnext");
        QCOMPARE(user.text("txtName"), QString("Item 0004"));
        user.press("findnext");
        QCOMPARE(MsgBoxScript::last().text, wrapAround);
        QCOMPARE(user.text("txtName"), QString("Item 0004"));
    }

    // Each row gives the record shown afterwards and the number left. Deleting the second of three
    // shows the third; deleting the last has no successor and falls back to the one before;
    // deleting the only one leaves an empty window with EmptyKeys.
    void deleteRecord_data()
    {
        QTest::addColumn<int>("items");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<int>("answer"); // 0: Enter, the default button
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("left");
        QTest::addColumn<QStringList>("offered");

        // clang-format off
        QTest::newRow("middle record") << 3 << QStringList{"movenext"} << 0 << "Item 0003" << 2 << BrowseKeys;
        QTest::newRow("last of several") << 3 << QStringList{"movelast"} << int(vbYes) << "Item 0002" << 2 << BrowseKeys;
        QTest::newRow("only record") << 1 << QStringList{} << 0 << "" << 0 << EmptyKeys;
        // After No the record, the count and the keys must all be as before the question.
        QTest::newRow("answered No") << 3 << QStringList{"movenext"} << int(vbNo) << "Item 0002" << 3 << BrowseKeys;
        // clang-format on
    }

    void deleteRecord()
    {
        QFETCH(int, items);
        QFETCH(QStringList, keys);
        QFETCH(int, answer);
        QFETCH(QString, shown);
        QFETCH(int, left);
        Seams seams;
        RuledWindow loaded;
        const WindowDriver user(&loaded.window);
        loaded.fixture.addItems(numberedItems(items));
        loaded.load();
        for (const QString& key : keys)
            user.press(key);
        // Zero queues nothing, and the box is then answered by its default button, as if the user
        // had pressed Enter.
        if (answer)
            MsgBoxScript::queueAnswer(answer);
        user.press("delete");

        const MsgBoxRecord box = MsgBoxScript::shown().first();
        QCOMPARE(box.text, QString("Are you sure you want to delete this record?"));
        QCOMPARE(box.icon, int(vbQuestion));
        QCOMPARE(box.buttons, int(vbYesNo));
        // Button 1 of a Yes/No box is Yes, so Enter deletes the record. The question in
        // abandonChanges has button 2, No, as its default, so there Enter keeps the changes.
        QCOMPARE(box.defaultButton, 1);
        QCOMPARE(loaded.fixture.itemCount(), left);
        QCOMPARE(user.text("txtName"), shown);
        QTEST(user.offeredKeys(), "offered");
        QCOMPARE(seams.endCount(), 0);
    }

    void deleteOfTheOnlyRecordLeavesTheSlotEmpty()
    {
        Seams seams;
        FrameworkFixture fixture;
        fixture.addItems({"Anvil"});
        Recordset rs = openItems(fixture);
        QWidget window;
        DataControl(&window, RecordAction::Open, rs, 0);
        // Remembered to show that deleting the last remaining record switches the slot to empty
        // mode but leaves its stored bookmark as it was.
        const QVariant bookmark = recordState(&window).RecBookmark[0];
        QVERIFY(rtnDeleteRecord(&window, rs, 0, "Delete the anvil?"));
        QCOMPARE(MsgBoxScript::last().text, QString("Delete the anvil?"));
        QCOMPARE(recordState(&window).TabMode[0], short(RecordMode::Empty));
        QCOMPARE(recordState(&window).RecBookmark[0], bookmark);
        QCOMPARE(fixture.itemCount(), 0);
    }

    // The abandon question runs an event loop; the program may unload the window there (a timed
    // logoff). Answering afterwards must not touch the window that is gone.
    void windowUnloadedWhileAskedIsLeftAlone()
    {
        Seams seams;
        MsgBoxScript::disable(); // a real box, with its own event loop
        QPointer<QWidget> window = new QWidget;
        // Marks the window as having unsaved changes; without this AbandonChanges would return at
        // once and no event loop would run.
        recordState(window).DataChanged = true;
        // The timer can fire only once the box's event loop is running, which puts the unloading
        // in the middle of the question. The inner timer has no context object: tied to the
        // window, it would be cancelled with it and the box would stay open for good.
        QTimer::singleShot(0, window, [&] {
            window->deleteLater(); // as the program's unloading does
            QTimer::singleShot(0, [] {
                if (QWidget* box = QApplication::activeModalWidget())
                    box->close();
            });
        });
        // The box is closed without a Yes, so the answer is false. The QPointer is null
        // afterwards, which proves that the window really went while the call was still under way.
        QVERIFY(!AbandonChanges(window, 0));
        QVERIFY(window.isNull());
    }

    // Another user changed the record after the window read it: saving or deleting shows the
    // write conflict's message, the program goes on, and the other user's change stays.
    void writeConflictShowsItsMessage_data()
    {
        QTest::addColumn<QString>("action");
        // clang-format off
        QTest::newRow("save") << "save";
        QTest::newRow("delete") << "delete";
        // clang-format on
    }
    void writeConflictShowsItsMessage()
    {
        QFETCH(QString, action);
        Seams seams;
        RuledWindow loaded;
        const WindowDriver user(&loaded.window);
        loaded.fixture.addItems(numberedItems(2));
        loaded.load();
        QCOMPARE(user.text("txtName"), QString("Item 0001"));
        // A second connection to the same data file plays the other user. Its update has to come
        // after the window has loaded, so that the window still holds the old city when it saves
        // or deletes.
        Connection other;
        other.OpenLocal(loaded.fixture.dataFile(), {});
        QCOMPARE(other.Execute("UPDATE Items SET City = 'Theirs' WHERE ItemName = 'Item 0001'"), 1);
        if (action == "save") {
            user.press("modify");
            user.typeOn("txtName", " mine");
            for (QLineEdit* phone : loaded.window.findChildren<QLineEdit*>(QRegularExpression("^txtPhone_")))
                if (user.editable(phone->objectName()))
                    user.typeOn(phone->objectName(), "5551234");
        }
        // Drops whatever was shown up to here, so the box read below belongs to the save or the
        // delete. The Yes for the delete question is queued after this.
        MsgBoxScript::clear();
        if (action == "delete")
            MsgBoxScript::queueAnswer(vbYes);
        user.press(action);

        const MsgBoxRecord box = MsgBoxScript::last();
        // A save goes on to say what became of the record and of the typed values.
        QCOMPARE(box.text.section("\n\n", 0, 0),
                 QString("Row cannot be located for updating. Some values may have been changed since it "
                         "was last read."));
        QCOMPARE(box.icon, int(vbExclamation));
        QCOMPARE(seams.endCount(), 0);
        QCOMPARE(loaded.fixture.itemCount(), 2);
        Recordset check;
        // Reads through the other connection, so the values come from the table and not from the
        // window's recordset. The name without " mine" shows that nothing of the save was written,
        // and the city shows that the other change survived.
        check.Open("SELECT ItemName, City FROM Items ORDER BY ItemName", other);
        QCOMPARE(check.fieldText("ItemName"), QString("Item 0001"));
        QCOMPARE(check.fieldText("City"), QString("Theirs"));
    }

    // The asked column says whether a box appears, the closed column whether the window goes.
    // Nothing typed closes without a question; once something is typed, only Yes closes.
    void abandonChanges_data()
    {
        QTest::addColumn<bool>("typed");
        QTest::addColumn<int>("answer"); // 0: Enter, the default button
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("closed");

        // clang-format off
        QTest::newRow("nothing typed") << false << 0 << false << true;
        QTest::newRow("typed, Enter keeps the changes") << true << 0 << true << false;
        QTest::newRow("typed, No") << true << int(vbNo) << true << false;
        QTest::newRow("typed, Yes") << true << int(vbYes) << true << true;
        // clang-format on
    }

    void abandonChanges()
    {
        QFETCH(bool, typed);
        QFETCH(int, answer);
        QFETCH(bool, asked);
        QFETCH(bool, closed);
        Seams seams;
        RuledWindow loaded;
        const WindowDriver user(&loaded.window);
        loaded.fixture.addItems(numberedItems(2));
        loaded.load();
        user.press("modify");
        if (typed)
            user.typeOn("txtName", " changed");
        MsgBoxScript::clear();
        if (answer)
            MsgBoxScript::queueAnswer(answer);

        loaded.window.close(); // the close box runs Return
        QCOMPARE(MsgBoxScript::shown().size(), asked ? 1 : 0);
        if (asked) {
            const MsgBoxRecord box = MsgBoxScript::last();
            QCOMPARE(box.text, abandonQuestion);
            QCOMPARE(box.icon, int(vbExclamation));
            QCOMPARE(box.buttons, int(vbYesNo));
            QCOMPARE(box.defaultButton, 2);
        }
        QCOMPARE(loaded.window.returned(), closed);
        QCOMPARE(loaded.window.isVisible(), !closed);
        // AbandonAnswer records a Yes to the question, not the closing itself: it stays false when
        // the window closes with nothing typed.
        QCOMPARE(recordState(&loaded.window).AbandonAnswer, asked && closed);
        // Save is still offered while the window stays open, so the user is back in the unfinished
        // edit, with the typed text added to the old name.
        QCOMPARE(user.offered("save"), !closed);
        if (!closed)
            QCOMPARE(user.text("txtName"), QString("Item 0001 changed"));
    }

    // Without unsaved changes nothing is asked, and the toolbar is set again for the mode.
    void abandonWithoutChangesSetsTheToolbar()
    {
        Seams seams;
        RuledWindow loaded;
        const WindowDriver user(&loaded.window);
        loaded.fixture.addItems(numberedItems(2));
        loaded.load();
        // The table has two records and the toolbar shows the browse keys, so forcing the empty
        // mode makes the two disagree. Finding EmptyKeys afterwards proves that the call set the
        // toolbar from TabMode.
        recordState(&loaded.window).TabMode[0] = RecordMode::Empty;
        // With nothing to abandon the result is true, meaning that the caller may go on, and the
        // question passed in is not shown.
        QVERIFY(AbandonChanges(&loaded.window, 0, "Leave?"));
        QVERIFY(MsgBoxScript::shown().isEmpty());
        QVERIFY(!recordState(&loaded.window).AbandonAnswer);
        QCOMPARE(user.offeredKeys(), EmptyKeys);
    }

    void recordPositionInTheStatusBar_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("text");
        // clang-format off
        QTest::newRow("positioned") << 3 << 1234 << "Record 3 of 1,234";
        QTest::newRow("empty") << 0 << 0 << "Dataset is Empty";
        // clang-format on
    }

    void recordPositionInTheStatusBar()
    {
        QFETCH(int, position);
        QFETCH(int, count);
        QFETCH(QString, text);
        Seams seams;
        RuledWindow loaded;
        const WindowDriver user(&loaded.window);
        loaded.load();
        // The table is empty and the numbers are written straight into slot 1, so a text of
        // "Record 3 of 1,234" can come only from that slot's counters.
        recordState(&loaded.window).RecPos[1] = position;
        recordState(&loaded.window).RecCount[1] = count;
        ShowRecordPosition(&loaded.window, 1);
        QCOMPARE(user.status(), text);
    }

    void noMatchingRecords()
    {
        Seams seams;
        // The box takes its title from the window in use, so one must be set while the message is
        // shown; the object is kept in a named variable to last until the end of the test.
        const test::WindowInUse inUse("Stamp Inventory");
        NoMatchingRecordsMsg();
        const MsgBoxRecord box = MsgBoxScript::last();
        QCOMPARE(box.text, QString("There are no matching records in the Database\nBegin by adding new records"));
        QCOMPARE(box.icon, int(vbInformation));
        QCOMPARE(box.buttons, int(vbOKOnly));
        QCOMPARE(box.title, QString("Stamp Inventory"));
    }
};

// Supplies main with an application object and runs the private slots as tests. The .moc file has
// to be included below because a class with Q_OBJECT is defined in this .cpp and not in a header.
QTEST_MAIN(TestNavigation)
#include "test_navigation.moc"
