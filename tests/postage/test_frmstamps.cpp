// The stamp inventory as a user keeps it, and the calculator's next search over it.
#include "AnotherUserSave.h"
#include "HeldWriteLock.h"
#include "PostageFixture.h"
#include "SqliteShell.h"
#include "WindowDriver.h"

#include "common/InstallSettings.h"
#include "data/modOpenControlDB.h"
#include "framework/ModalWindow.h"
#include "framework/modFormControls.h"
#include "platform/windows/MainForm.h"
#include "platform/windows/ProgramClose.h"
#include "postage/StampCombinationModel.h"
#include "postage/frmPostage.h"
#include "postage/frmStamps.h"

#include <QLabel>
#include <QMainWindow>
#include <QStatusBar>
#include <QTableWidget>
#include <QtTest>

#include <functional>

using namespace rolvek;

namespace {

// The keys offered on a stored stamp, and while one is edited before anything is typed and after.
const QStringList BrowseKeys{"new", "modify", "delete", "return"};
const QStringList UntouchedKeys{"cancel", "return"};
const QStringList EditKeys{"save", "cancel", "return"};
// The opening shared by the two refusals of a count that someone else changed or deleted; what
// follows it tells which of them happened.
const QString Conflict = "Row cannot be located for updating. Some values may have been changed since it was last "
                         "read.\n\n";

} // namespace

// Works the stamp inventory window as a user would and compares three views of the result: the
// rows in the grid, the Stamps table, and the commands the window offers in its present mode. init
// stores four values anew for each test and data row, and open loads the window on them, so a test
// that needs other stamps sets them before it calls open. Several tests also change or lock the
// same database from outside, or open the calculator on the same stamps, to see how a save copes
// with that.
class TestFrmStamps : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<test::PostageFixture> m_fx;
    std::unique_ptr<QWidget> m_icons;
    // Becomes null when the window is deleted, which the tests poll for after Return.
    QPointer<frmStamps> m_window;
    test::WindowDriver m_user;

    // Looked up at each call, so it is the grid of the window m_user drives at that moment.
    QTableWidget* grid() const { return m_user.find<QTableWidget>("grdStamps"); }
    // One string for each row, value and count joined by a bar as displayed, such as
    // "$1.00|1,200". A missing cell gives an empty part, so it shows up in a comparison instead of
    // crashing.
    QStringList rows() const
    {
        QStringList r;
        for (int i = 0; i < grid()->rowCount(); ++i)
            r << (grid()->item(i, 0) ? grid()->item(i, 0)->text() : QString()) + "|" +
                     (grid()->item(i, 1) ? grid()->item(i, 1)->text() : QString());
        return r;
    }
    // Matches the displayed text exactly, including the leading spaces of amounts in cents: "
    // 37¢" finds its row, "37¢" gives -1. Looking a row up by its text keeps a test independent of
    // its position.
    int rowOf(const QString& value) const
    {
        for (int i = 0; i < grid()->rowCount(); ++i)
            if (grid()->item(i, 0) && grid()->item(i, 0)->text() == value)
                return i;
        return -1;
    }
    // Reads the table itself, not the grid, as pairs of cents and count. The order by value fixes
    // the positions: with the four stamps of init, index 2 is the 1.00 stamp.
    QList<QPair<qint64, int>> stored()
    {
        QList<QPair<qint64, int>> s;
        Recordset rs = DataConn.OpenRecordset("SELECT Postage, Quantity FROM Stamps ORDER BY Postage",
                                              CursorType::Static, LockType::ReadOnly);
        for (; !rs.atEOF(); rs.MoveNext())
            s << qMakePair(Currency::fromVariant(rs.field("Postage")).cents(), rs.fieldInt("Quantity"));
        return s;
    }
    // The message record is cleared last, so a test sees only the boxes that its own steps raise.
    void open()
    {
        m_window = LoadForm<frmStamps>();
        m_user.setWindow(m_window);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
        MsgBoxScript::clear();
    }

private Q_SLOTS:
    void init()
    {
        m_fx = std::make_unique<test::PostageFixture>();
        // Opened from the fixture's folder, so only after the fixture has been made.
        ControlDb.OpenLocal(m_fx->folder.file("rolvek.CFG"), InstallSetting("Database", "ControlDbPassword"));
        m_icons = test::makeIconStore();
        setIconStore(m_icons.get());
        // Amounts below and above a dollar, so both ways of displaying them occur. Two of them
        // keep a count of 0.
        m_fx->setStamps({0.05, 0.37, 1.00, 12.50});
        DataConn.Execute("UPDATE Stamps SET Quantity = 7 WHERE Postage = 0.37");
        // A count above 999, which the list shows with a thousands separator and the edit field
        // without one.
        DataConn.Execute("UPDATE Stamps SET Quantity = 1200 WHERE Postage = 1");
    }
    void cleanup()
    {
        if (m_window)
            closeByProgram(m_window);
        // The window has to be gone before its icons and the databases are taken away; its
        // deletion may need the event loop.
        QTRY_VERIFY(!m_window);
        setIconStore(nullptr);
        m_icons.reset();
        ControlDb.Close();
        m_fx.reset();
    }

    // Each value with its count, a count of none as 0.
    void listsEveryValueWithItsCount()
    {
        open();
        QCOMPARE(m_window->windowTitle(), QString("Rolvek Address Book - Stamp Inventory"));
        // Below a dollar the amount is shown in cents with two digits, from a dollar up with the
        // dollar sign.
        QCOMPARE(rows(), (QStringList{"  05¢|0", "  37¢|7", "$1.00|1,200", "$12.50|0"}));
        QCOMPARE(m_user.offeredKeys(), BrowseKeys);
        QVERIFY(!m_user.editable("txtStampValue"));
        QVERIFY(!m_user.editable("txtStampCount"));
    }

    // The inventory opens with the focus in its list, and Tab walks no cells there: it goes on from
    // the list to the window's next control.
    void opensWithTheFocusInTheList()
    {
        open();
        m_window->activateWindow();
        // Keyboard focus goes to the active window only, so without this wait the focus check
        // could fail on a slow desktop.
        QVERIFY(QTest::qWaitForWindowActive(m_window));
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(grid()));
        // Starts in the first cell. Had Tab walked the cells, the current column would be 1
        // afterwards.
        grid()->setCurrentCell(0, 0);
        QTest::keyClick(grid(), Qt::Key_Tab);
        QCOMPARE(grid()->currentRow(), 0);
        QCOMPARE(grid()->currentColumn(), 0);
    }

    void aNewStampIsStoredAndSearched()
    {
        open();
        m_user.press("new");
        // Save is not offered yet, as nothing has been typed; it appears among the keys further
        // down.
        QCOMPARE(m_user.offeredKeys(), UntouchedKeys);
        QVERIFY(m_user.editable("txtStampValue"));
        m_user.type("txtStampValue", ".07");
        m_user.type("txtStampCount", "12");
        QCOMPARE(m_user.offeredKeys(), EditKeys);
        m_user.press("save");
        QVERIFY(MsgBoxScript::shown().isEmpty());
        QCOMPARE(stored(), (QList<QPair<qint64, int>>{{5, 0}, {7, 12}, {37, 7}, {100, 1200}, {1250, 0}}));
        // The list is kept in order of value, so the new 7 cents come between 5 and 37, at index
        // 1.
        QCOMPARE(rows().at(1), QString("  07¢|12"));
        // The status tells the list read again, not its reading.
        QCOMPARE(m_user.status(), QString("5 stamp values"));
        QCOMPARE(m_user.offeredKeys(), BrowseKeys);
        QVERIFY(!m_user.editable("txtStampCount"));
        // The calculator's next search knows the new value without being reopened.
        frmPostage* calculator = frmPostage::instance();
        calculator->FindStampCombinations(2, 12);
        // 12 cents are 7 + 5, which only the new stamp makes possible: of the values stored
        // before, 5 alone is small enough, and fives do not add up to 12.
        QCOMPARE(calculator->combinations()->rowText(0), QString("7¢\t5¢\t"));
        calculator->close();
    }

    void aListedValueIsRefusedAsADuplicate()
    {
        open();
        m_user.press("new");
        m_user.type("txtStampValue", "0.37");
        m_user.type("txtStampCount", "3");
        m_user.press("save");
        QCOMPARE(MsgBoxScript::last().text, QString("This record already exists in the database.\r\n"
                                                    "Either use another Name for your entry -or-\r\n"
                                                    "Cancel this ADD And modify The original record"));
        // The refusal leaves the user in the edit with the entry kept, so the value can be
        // corrected or the stamp cancelled.
        QCOMPARE(m_user.offeredKeys(), EditKeys);
        QVERIFY(m_user.editable("txtStampValue"));
        QCOMPARE(m_user.text("txtStampValue"), QString("0.37"));
        QCOMPARE(stored().size(), 4);
    }

    // One entry is wrong in each row and the other good, so the message can be tied to its field:
    // count 3 goes with the bad values, and value .09, which is not in the list, with the bad
    // counts.
    void entriesThatAreNoNumbersAreRefused_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("count");
        QTest::addColumn<QString>("message");
        // clang-format off
        QTest::newRow("value not a number") << "abc" << "3"   << "Invalid Stamp Value\r\nPlease enter the value in dollars (e.g., .44 or 1.00)";
        // Zero is a number but no stamp value. As a count it is allowed, as the message of the
        // next rows says.
        QTest::newRow("value 0")            << "0"   << "3"   << "Invalid Stamp Value\r\nPlease enter the value in dollars (e.g., .44 or 1.00)";
        QTest::newRow("count a fraction")   << ".09" << "2.5" << "Invalid Stamp Count\r\nPlease enter a whole number from 0 to 32,767";
        QTest::newRow("count negative")     << ".09" << "-1"  << "Invalid Stamp Count\r\nPlease enter a whole number from 0 to 32,767";
        // clang-format on
    }
    void entriesThatAreNoNumbersAreRefused()
    {
        QFETCH(QString, value);
        QFETCH(QString, count);
        open();
        m_user.press("new");
        m_user.type("txtStampValue", value);
        m_user.type("txtStampCount", count);
        m_user.press("save");
        QTEST(MsgBoxScript::last().text, "message");
        // Still the four stamps of init: nothing of a refused entry reaches the table.
        QCOMPARE(stored().size(), 4);
        QCOMPARE(m_fx->seams.endCount(), 0);
    }

    void aCountIsChanged()
    {
        open();
        grid()->setCurrentCell(rowOf("$1.00"), 0);
        m_user.press("modify");
        // The value identifies the stamp, so changing a stored one opens only its count for
        // typing.
        QVERIFY(!m_user.editable("txtStampValue"));
        QVERIFY(m_user.editable("txtStampCount"));
        QCOMPARE(m_user.text("StampValueLabel"), QString("Stamp Value:"));
        // The fields hold plain numbers: "$1.00" in the list is edited as "1", and "1,200" as
        // "1200".
        QCOMPARE(m_user.text("txtStampValue"), QString("1"));
        QCOMPARE(m_user.text("txtStampCount"), QString("1200"));
        QCOMPARE(m_user.offeredKeys(), UntouchedKeys);
        m_user.type("txtStampCount", "30");
        m_user.press("save");
        // Index 2 is the 1.00 stamp, both in the table ordered by value and in the list.
        QCOMPARE(stored().at(2), qMakePair(qint64(100), 30));
        QCOMPARE(rows().at(2), QString("$1.00|30"));
    }

    // Another user changed the count or took the stamp away meanwhile: Save tells so once, naming the
    // count that was not stored, and the list shows the stamps as stored now, so the next change of
    // the inventory saves.
    void aCountChangedMeanwhileIsToldAndReadAgain_data()
    {
        QTest::addColumn<QString>("theirs");
        QTest::addColumn<QString>("what");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QString>("next"); // the stamp changed after the refusal
        QTest::addColumn<QList<QPair<qint64, int>>>("left");
        using Stored = QList<QPair<qint64, int>>;
        const QString changed = "Another user changed this record while you were changing it; it now shows as they "
                                "saved it";
        const QString deleted = "Another user deleted this record while you were changing it";
        // clang-format off
        QTest::newRow("changed") << "UPDATE Stamps SET Quantity = 5 WHERE Postage = 1" << changed << QStringList{"  05¢|0", "  37¢|7", "$1.00|5", "$12.50|0"} << "$1.00" << Stored{{5, 0}, {37, 7}, {100, 40}, {1250, 0}};
        // Once the stamp being changed is gone, the follow-up change needs another one, here
        // $12.50, whose count goes from 0 to 40.
        QTest::newRow("deleted") << "DELETE FROM Stamps WHERE Postage = 1" << deleted << QStringList{"  05¢|0", "  37¢|7", "$12.50|0"} << "$12.50" << Stored{{5, 0}, {37, 7}, {1250, 40}};
        // clang-format on
    }
    void aCountChangedMeanwhileIsToldAndReadAgain()
    {
        QFETCH(QString, theirs);
        QFETCH(QString, what);
        QFETCH(QString, next);
        open();
        grid()->setCurrentCell(rowOf("$1.00"), 0);
        m_user.press("modify");
        m_user.type("txtStampCount", "30");
        // It comes between the typing and Save, so the window still holds the count it read
        // before. An empty string means that the other user's statement succeeded.
        QCOMPARE(test::saveByAnotherUser(m_fx->folder.file("RolvekDB.mdb"), theirs), QString());
        m_user.press("save");
        // Compares the whole list of boxes, so a second message about the same conflict would fail
        // here as well.
        QCOMPARE(test::WindowDriver::boxTexts(),
                 QStringList{"Row cannot be located for updating. Some values may have been changed since it was last "
                             "read.\n\n" +
                             what + ". Your changes were not saved:\nStamp Count: 30"});
        QCOMPARE(MsgBoxScript::last().icon, int(vbExclamation));
        QCOMPARE(m_fx->seams.endCount(), 0);
        // The edit is over: the typed 30 lives on only in the message, and the list is the one
        // read again.
        QCOMPARE(m_user.offeredKeys(), BrowseKeys);
        QVERIFY(!m_user.editable("txtStampCount"));
        QTEST(rows(), "shown");
        // Emptied so that the check after the second save covers that save alone.
        MsgBoxScript::clear();
        grid()->setCurrentCell(rowOf(next), 0);
        m_user.press("modify");
        m_user.type("txtStampCount", "40");
        m_user.press("save");
        QCOMPARE(test::WindowDriver::boxTexts(), QStringList());
        QCOMPARE(m_user.offeredKeys(), BrowseKeys);
        // In the "changed" row the count goes from 1200 to the other user's 5 and then to the 40
        // saved last; the refused 30 appears nowhere.
        QTEST(stored(), "left");
    }

    // The calculator opened again reopens the shared stamps at its load and leaves them past the last
    // row: the inventory's save still finds the stamp being changed. One another program (the sqlite3
    // shell) deleted meanwhile is told, and the typed count stays for the user; one it changed is told
    // and shown as stored.
    void aSaveAfterTheCalculatorReopenedTheStamps_data()
    {
        // The SQL run from outside while the edit is open; empty for the row in which only the
        // calculator steps in.
        QTest::addColumn<QString>("theirs");
        // clang-format off
        QTest::newRow("reopened only")          << "";
        QTest::newRow("another one changed")    << "UPDATE Stamps SET Quantity = 3 WHERE Postage = 0.37";
        QTest::newRow("this one deleted")       << "DELETE FROM Stamps WHERE Postage = 1";
        QTest::newRow("this one changed")       << "UPDATE Stamps SET Quantity = 5 WHERE Postage = 1";
        // clang-format on
    }
    void aSaveAfterTheCalculatorReopenedTheStamps()
    {
        QFETCH(QString, theirs);
        open();
        grid()->setCurrentCell(rowOf("$1.00"), 0);
        m_user.press("modify");
        m_user.type("txtStampCount", "30");
        if (!theirs.isEmpty()) {
            // Run before the calculator opens, so the stamps it reopens already contain the
            // foreign change when Save is pressed.
            const test::ShellRun other = test::runSqliteShell(m_fx->folder.file("RolvekDB.mdb"), theirs);
            QVERIFY2(other.ran && other.exitCode == 0, qPrintable(other.errors));
        }
        frmPostage::showBeside();
        QVERIFY(QTest::qWaitForWindowExposed(frmPostage::instance()));
        // The calculator has come up beside it, so the inventory is made the active window again
        // before the save.
        m_window->activateWindow();
        MsgBoxScript::clear();
        m_user.press("save");
        QCOMPARE(m_fx->seams.endCount(), 0);
        // Asked first, because the DELETE statement also contains "Postage = 1" and would
        // otherwise land in the branch for a changed stamp.
        if (theirs.startsWith("DELETE")) {
            QCOMPARE(test::WindowDriver::boxTexts(),
                     QStringList{Conflict + "Another user deleted this record while you were changing it. Your "
                                            "changes were not saved:\nStamp Count: 30"});
            QCOMPARE(MsgBoxScript::last().icon, int(vbExclamation));
            // Unlike a stamp that was changed, a deleted one leaves the window in the edit, with
            // the typed count still there.
            QCOMPARE(m_user.offeredKeys(), EditKeys);
            QCOMPARE(m_user.text("txtStampCount"), QString("30"));
            QVERIFY(m_user.editable("txtStampCount"));
            QCOMPARE(stored(), (QList<QPair<qint64, int>>{{5, 0}, {37, 7}, {1250, 0}}));
        } else if (theirs.contains("Postage = 1")) {
            QCOMPARE(test::WindowDriver::boxTexts(),
                     QStringList{Conflict + "Another user changed this record while you were changing it; it now "
                                            "shows as they saved it. Your changes were not saved:\nStamp Count: 30"});
            QCOMPARE(m_user.offeredKeys(), BrowseKeys);
            QCOMPARE(rows().at(2), QString("$1.00|5"));
            QCOMPARE(stored(), (QList<QPair<qint64, int>>{{5, 0}, {37, 7}, {100, 5}, {1250, 0}}));
        } else {
            QCOMPARE(test::WindowDriver::boxTexts(), QStringList());
            QCOMPARE(m_user.offeredKeys(), BrowseKeys);
            // The change to the 37 cent stamp must outlive the save of another stamp: 3 when it
            // was made, otherwise the 7 of init.
            const int other37 = theirs.isEmpty() ? 7 : 3;
            QCOMPARE(stored(), (QList<QPair<qint64, int>>{{5, 0}, {37, other37}, {100, 30}, {1250, 0}}));
            QCOMPARE(rows().at(2), QString("$1.00|30"));
        }
        frmPostage::instance()->close();
    }

    // Another copy of the program holds the contacts file past the wait: Save tells the database is
    // in use, keeps the program and the typed count, and stores it once the file is free.
    void aSaveWhileAnotherCopyHoldsTheDatabaseIsTold()
    {
        open();
        grid()->setCurrentCell(rowOf("$1.00"), 0);
        m_user.press("modify");
        m_user.type("txtStampCount", "30");
        // With a short wait the save gives up while the lock below is still held.
        DataConn.setLockWait(200);
        const auto before = stored();
        {
            // The lock lasts as long as this object. The inner block ends it right after the
            // refused save, so the second save finds the file free.
            test::HeldWriteLock other(m_fx->folder.file("RolvekDB.mdb"));
            QVERIFY2(other.held(), qPrintable(other.error()));
            m_user.press("save");
        }
        QCOMPARE(MsgBoxScript::last().text,
                 QString("Database currently in use by someone else.  Please try again later."));
        QCOMPARE(m_fx->seams.endCount(), 0);
        // The edit stays open with its count, so the later Save needs no new typing.
        QCOMPARE(m_user.offeredKeys(), EditKeys);
        QVERIFY(!m_user.editable("txtStampValue"));
        QCOMPARE(m_user.text("txtStampCount"), QString("30"));
        QCOMPARE(stored(), before);
        // The same edit saved again with nothing entered in between.
        m_user.press("save");
        QCOMPARE(m_user.offeredKeys(), BrowseKeys);
        QVERIFY(!m_user.editable("txtStampCount"));
        QCOMPARE(rows().at(2), QString("$1.00|30"));
    }

    // Until the user picks a stamp the heading row is current: nothing to change or delete.
    void noStampChosenChangesNothing()
    {
        open();
        m_user.press("modify");
        QCOMPARE(m_user.offeredKeys(), BrowseKeys);
        QVERIFY(!m_user.editable("txtStampCount"));
        // With no stamp chosen, not even the question about deleting is asked.
        m_user.press("delete");
        QVERIFY(MsgBoxScript::shown().isEmpty());
        QCOMPARE(stored().size(), 4);
        QCOMPARE(m_fx->seams.endCount(), 0);
    }

    void aStampIsDeletedAfterTheQuestion_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("left");
        // clang-format off
        QTest::newRow("Yes") << int(vbYes) << 3;
        QTest::newRow("No") << int(vbNo) << 4;
        // clang-format on
    }
    void aStampIsDeletedAfterTheQuestion()
    {
        QFETCH(int, answer);
        open();
        grid()->setCurrentCell(rowOf("  37¢"), 0);
        // The question comes up during the press, so its answer has to be waiting beforehand.
        MsgBoxScript::queueAnswer(answer);
        m_user.press("delete");
        QCOMPARE(MsgBoxScript::last().text, QString("Are you sure you want to delete this record?"));
        QTEST(int(stored().size()), "left");
        // Both sides are truth values: the row must still be listed exactly when the answer was
        // No.
        QCOMPARE(rowOf("  37¢") >= 0, answer == vbNo);
    }

    // A second command while one runs (here clicked or chosen in the pause after a delete) starts
    // nothing inside it: the toolbar and the menu are held till the command is done, then work again.
    void aCommandRunsAloneTillItIsDone_data()
    {
        QTest::addColumn<QString>("meanwhile");
        // clang-format off
        QTest::newRow("Delete clicked again") << "delete";
        QTest::newRow("Return clicked")       << "return";
        QTest::newRow("Return chosen")        << "mnuReturn";
        QTest::newRow("New Stamp chosen")     << "mnuNew";
        // clang-format on
    }
    void aCommandRunsAloneTillItIsDone()
    {
        QFETCH(QString, meanwhile);
        open();
        grid()->setCurrentCell(rowOf("  37¢"), 0);
        MsgBoxScript::queueAnswer(vbYes);
        // Arranged before Delete is pressed, as the second command has to arrive while the first
        // is still running.
        m_user.pressWhileBusy(meanwhile);
        m_user.press("delete");
        // A Delete let in meanwhile would have asked a second time, so the single question shows
        // that it was held.
        QCOMPARE(m_user.boxTexts(), QStringList{"Are you sure you want to delete this record?"});
        // Three of four stamps are left: one was deleted, and no second one with it.
        QCOMPARE(stored().size(), 3);
        QTest::qWait(0); // a close asked for meanwhile would be done by now
        QVERIFY(m_window && m_window->isVisible());
        QCOMPARE(m_user.offeredKeys(), BrowseKeys);
        QVERIFY(!m_user.editable("txtStampValue"));
        QVERIFY(m_user.find("Toolbar1")->isEnabled());
        // Shows that the hold is lifted: a command given after the delete is carried out again.
        m_user.press("new");
        QCOMPARE(m_user.offeredKeys(), UntouchedKeys);
        QVERIFY(m_user.editable("txtStampValue"));
    }

    // Return answered No keeps the window, and its toolbar and menu work on.
    void returnAnsweredNoKeepsTheToolbar()
    {
        open();
        m_user.press("new");
        // Something has to be typed, or Return would have nothing to ask about.
        m_user.type("txtStampValue", ".60");
        MsgBoxScript::queueAnswer(vbNo);
        m_user.press("return");
        QVERIFY(m_window && m_window->isVisible());
        QVERIFY(m_user.find("Toolbar1")->isEnabled());
        // Cancel asks about the unsaved value too; Yes drops it and brings back the browse keys.
        MsgBoxScript::queueAnswer(vbYes);
        m_user.press("cancel");
        QCOMPARE(m_user.offeredKeys(), BrowseKeys);
    }

    void deletingTheLastValueLeavesTheEmptyMode()
    {
        // Replaces the four stamps of init before the window loads, so a single delete empties the
        // list.
        m_fx->setStamps({0.44});
        open();
        grid()->setCurrentCell(0, 0);
        MsgBoxScript::queueAnswer(vbYes);
        m_user.press("delete");
        // The last box, after the question answered Yes above. With no stamps left, only adding
        // one or leaving is offered.
        QCOMPARE(MsgBoxScript::last().text, QString("No Stamp Inventory Information"));
        QCOMPARE(m_user.offeredKeys(), (QStringList{"new", "return"}));
        QVERIFY(!m_user.editable("txtStampCount"));
    }

    // A double click while a change is unsaved asks before it drops the change.
    void aDoubleClickAsksBeforeDroppingAnEdit_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("count");
        // clang-format off
        QTest::newRow("No keeps the edit") << int(vbNo) << "99";
        // Yes drops the 99 and loads the row clicked on, whose stored count is 7.
        QTest::newRow("Yes loads the row") << int(vbYes) << "7";
        // clang-format on
    }
    void aDoubleClickAsksBeforeDroppingAnEdit()
    {
        QFETCH(int, answer);
        open();
        grid()->setCurrentCell(rowOf("$1.00"), 0);
        m_user.press("modify");
        m_user.type("txtStampCount", "99");
        MsgBoxScript::queueAnswer(answer);
        const int row = rowOf("  37¢");
        // The centre of the count cell in viewport coordinates, which is where the mouse events
        // below are sent.
        const QPoint cell = grid()->visualItemRect(grid()->item(row, 1)).center();
        // A single click goes first, as when a user double clicks, so the row is already current
        // when the double click arrives.
        QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, cell);
        QTest::mouseDClick(grid()->viewport(), Qt::LeftButton, {}, cell);
        QCOMPARE(MsgBoxScript::last().text, QString("The changes that you are currently working on have not been "
                                                    "saved\nDo you want to abandon the changes that you have made?"));
        QTEST(m_user.text("txtStampCount"), "count");
        // Holds for both answers: the window is changing a count either way, of the old stamp
        // after No and of the clicked one after Yes.
        QVERIFY(!m_user.editable("txtStampValue"));
        QVERIFY(m_user.editable("txtStampCount"));
        QVERIFY(m_user.offered("cancel"));
    }

    // From the first showing through browse, add and modify, the status bar keeps one layout: the
    // five panels stay where they were, and a hint longer than the text's panel is cut there.
    void theStatusPanelsKeepOnePlace()
    {
        open();
        QStatusBar* bar = m_user.find<QStatusBar>("StatusBar1");
        // Writes name, position and size of each visible panel into a string. Comparing two lists
        // thus catches a panel that moved, changed its size, appeared or vanished.
        const auto layout = [bar] {
            QStringList places;
            for (const QLabel* panel : statusPanels(bar))
                if (panel->isVisible())
                    places << QString("%1 %2,%3 %4x%5")
                                  .arg(panel->objectName())
                                  .arg(panel->x())
                                  .arg(panel->y())
                                  .arg(panel->width())
                                  .arg(panel->height());
            return places;
        };
        // Lets pending layout work finish, so that the first picture is the settled one.
        QCoreApplication::processEvents();
        const QStringList first = layout();
        QCOMPARE(first.size(), 5);
        const QList<QLabel*> panels = statusPanels(bar);
        // The last panel must end inside the bar, so none is pushed out at the right.
        QVERIFY(panels.last()->geometry().right() < bar->width());
        QCOMPARE(panels.at(3)->text(), QLocale().toString(QDate::currentDate(), QLocale::ShortFormat));
        // Run in this order, as each step builds on the mode the one before left. The name beside
        // a step is what a failure reports.
        const QList<QPair<const char*, std::function<void()>>> steps{
            {"the grid", [this] { grid()->setFocus(); }},
            {"new", [this] { m_user.press("new"); }},
            {"the count", [this] { m_user.focus("txtStampCount"); }},
            {"cancel", [this] { m_user.press("cancel"); }},
            {"modify",
             [this] {
                 grid()->setCurrentCell(rowOf("  37¢"), 0);
                 m_user.press("modify");
             }},
            {"the value", [this] { m_user.focus("txtStampValue"); }},
            {"cancel again", [this] { m_user.press("cancel"); }},
        };
        for (const auto& [what, step] : steps) {
            step();
            QCoreApplication::processEvents();
            QVERIFY2(layout() == first, what);
        }
        // The hint appears when the grid gains the focus. Dropping the focus first makes sure that
        // it is gained anew.
        grid()->clearFocus();
        grid()->setFocus();
        QCOMPARE(panels.first()->text(), QString("To modify Stamp Count, double click on entry"));
        // Confirms that this hint really is wider than its panel; otherwise the last comparison
        // would not test the case of a text cut short.
        QVERIFY(panels.first()->fontMetrics().horizontalAdvance(panels.first()->text()) >
                panels.first()->contentsRect().width());
        QCOMPARE(layout(), first);
    }

    // More values than the grid's height holds: the last row in view shows whole, above no part row.
    void theGridShowsItsRowsWhole()
    {
        // Twelve values, set before opening, to have more rows than the grid can show at once.
        m_fx->setStamps({0.01, 0.02, 0.03, 0.05, 0.10, 0.20, 0.37, 0.44, 0.50, 1.00, 2.00, 5.00});
        open();
        const int rowHeight = grid()->rowHeight(0);
        const int viewHeight = grid()->viewport()->height();
        QVERIFY(viewHeight >= 3 * rowHeight);
        // Without this precondition no row would reach the lower edge, and the checks below would
        // say nothing.
        QVERIFY(grid()->rowCount() * rowHeight > viewHeight);
        QCOMPARE(viewHeight % rowHeight, 0);
        // Pixels count from 0, so viewHeight - 1 is the lowest visible line. With rows of 20 in a
        // view of 100, it belongs to the row starting at 80, and 80 + 20 ends exactly at the edge.
        const int last = grid()->rowAt(viewHeight - 1);
        QCOMPARE(grid()->rowViewportPosition(last) + rowHeight, viewHeight);
    }

    void returnShowsTheWindowItCameFrom()
    {
        QWidget opener;
        opener.setObjectName("frmOpener");
        opener.show();
        QVERIFY(QTest::qWaitForWindowExposed(&opener));
        opener.activateWindow();
        // The opener must be the active window before the inventory loads, as that is how it is
        // known as the one to return to.
        QTRY_COMPARE(QApplication::activeWindow(), &opener);
        open();
        // The opener is hidden while the inventory is open, so its being visible at the end is the
        // work of Return.
        QVERIFY(!opener.isVisible());
        m_user.press("return");
        QTRY_VERIFY(!m_window);
        QVERIFY(opener.isVisible());
    }

    // Opened while no window is active: Return shows the main window.
    void returnWithoutAnOpenerShowsTheMainWindow()
    {
        // Never shown by the test itself, so only Return can have made it visible at the end.
        QMainWindow main;
        setMainForm(&main);
        // The precondition: an active window would be taken for the opener.
        QVERIFY(!QApplication::activeWindow());
        open();
        m_user.press("return");
        QTRY_VERIFY(!m_window);
        QVERIFY(main.isVisible());
    }
};

// The test class lives in this .cpp file, so the moc output is included behind it.
QTEST_MAIN(TestFrmStamps)
#include "test_frmstamps.moc"
