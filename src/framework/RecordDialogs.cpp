#include "framework/RecordDialogs.h"

#include "common/Trap.h"
#include "data/modDbStatus.h"
#include "framework/SetToolBar.h"
#include "framework/modDataControls.h"
#include "framework/modFormControls.h"
#include "platform/dialogs/MsgBox.h"
#include "platform/system/Pause.h"
#include "platform/RtError.h"
#include "platform/db/DbError.h"
#include "platform/db/FailureKind.h"

#include <QPointer>
#include <QWidget>

namespace rolvek {

namespace {

// After a delete: the record after the deleted one, or the one before it when it was the last.
void moveToNeighbour(Recordset& rs)
{
    if (rs.atEOF()) {
        rs.MovePrevious();
        return;
    }
    rs.MoveNext();
    if (rs.atEOF())
        rs.MovePrevious();
}

void keepBookmark(Recordset& rs, RecordState& state, short slot)
{
    if (rs.atBOF() || rs.atEOF())
        throw DbError(Err::NoCurrentRecord);
    state.RecBookmark[slot] = rs.Bookmark();
}

// No current record at a step of the delete means no record is left: the slot is empty.
template <typename Step> void deleteStep(Step step, RecordState& state, short slot)
{
    if (Ignoring({Err::NoCurrentRecord}, step) != 0)
        state.TabMode[slot] = RecordMode::Empty;
}

} // namespace

void ShowRecordPosition(QWidget* window, short slot)
{
    DoEvents();
    if (isNavigationSlot(slot))
        SetStatusBar(window, recordPositionStatus(window, slot));
}

QString recordPositionStatus(QWidget* window, short slot)
{
    if (!isNavigationSlot(slot))
        return {};
    const RecordState& state = recordState(window);
    return state.RecCount[slot] < 1 ? QString("Dataset is Empty")
                                    : recordPositionText(state.RecPos[slot], state.RecCount[slot]);
}

bool rtnDeleteRecord(QWidget* window, Recordset& rs, short slot, const QString& question)
{
    RecordState& state = recordState(window);
    bool deleted = false;
    Trap("rtnDeleteRecord", [&] {
        // Checked before asking, so a bad slot never follows a delete that already happened.
        if (!isNavigationSlot(slot))
            throw RtError(Err::SubscriptOutOfRange);
        const int answer =
            MsgBox(question.isEmpty() ? QString("Are you sure you want to delete this record?") : question,
                   vbYesNo | vbQuestion | vbDefaultButton1);
        if (answer == vbNo)
            return;
        try {
            deleteStep([&] { rs.Delete(); }, state, slot);
        } catch (const RtError& e) {
            // Another user changed or deleted the row meanwhile, or holds the database, or the disk
            // has no room for the change: told, and nothing is deleted.
            if (!ShowWriteRefusal(e, rs.ActiveConnection()))
                throw;
            return;
        }
        deleteStep([&] { moveToNeighbour(rs); }, state, slot);
        deleteStep([&] { keepBookmark(rs, state, slot); }, state, slot);
        Pause(800);
        DoEvents();
        deleted = true;
    });
    return deleted;
}

bool ShowWriteConflict(const RtError& error)
{
    if (error.number != Err::RowNotFound)
        return false;
    // Another user's change is no fault of the program: the user is told, and nothing is lost.
    MsgBox(error.description, vbOKOnly | vbExclamation);
    return true;
}

bool ShowDatabaseInUse(const RtError& error)
{
    if (error.number != Err::DatabaseInUse && error.number != Err::TableLocked)
        return false;
    MsgBox(databaseInUseMessage(), vbOKOnly | vbExclamation);
    return true;
}

bool ShowOtherUserRefusal(const RtError& error)
{
    return ShowWriteConflict(error) || ShowDatabaseInUse(error);
}

bool ShowDiskWriteFailed(const RtError& error, const Connection& connection)
{
    if (!isDiskWriteFailure(error))
        return false;
    // The user's situation, not a fault of the program: once there is room the same save works.
    MsgBox(diskWriteFailedMessage(error, connection), vbOKOnly | vbExclamation);
    return true;
}

bool ShowWriteRefusal(const RtError& error, const Connection& connection)
{
    if (ShowOtherUserRefusal(error))
        return true;
    // A server out of reach goes on to the procedure's trap, which ends what the user asked for.
    if (isServerUnreachable(error))
        return false;
    // Every other refusal that is the user's situation (a full or read-only disk, the file
    // replaced, a server's refusal) is told in the user's words, naming the file or server.
    return TellFailure("the save", withSource(error, databasePlace(connection), !connection.isLocal()));
}

bool AbandonChanges(QWidget* window, int tab, const QString& question)
{
    recordState(window).AbandonAnswer = false;
    bool result = true;
    if (recordState(window).DataChanged) {
        const QString text = question.isEmpty()
                                 ? QString("The changes that you are currently working on have not been saved\n"
                                           "Do you want to abandon the changes that you have made?")
                                 : question;
        // The box runs an event loop: the program's unloading (a timed logoff, a fatal report) may
        // delete the window meanwhile, and then nothing is left to abandon or to keep.
        const QPointer<QWidget> asking(window);
        const int answer = MsgBox(text, vbYesNo | vbExclamation | vbDefaultButton2);
        if (!asking)
            return false;
        result = answer == vbYes;
        recordState(window).AbandonAnswer = result;
    }
    if (result)
        SetDataChanged(window, false, tab);
    return result;
}

QString writeConflictMessage(const QString& conflict, bool deleted, const QStringList& unsaved)
{
    QString text = conflict + "\n\n" +
                   (deleted ? QStringLiteral("Another user deleted this record while you were changing it")
                            : QStringLiteral("Another user changed this record while you were changing it; it now "
                                             "shows as they saved it")) +
                   (unsaved.isEmpty() ? QStringLiteral(". Your changes were not saved.")
                                      : QStringLiteral(". Your changes were not saved:"));
    for (const QString& line : unsaved)
        text += "\n" + line;
    return text;
}

void NoMatchingRecordsMsg()
{
    MsgBox("There are no matching records in the Database\nBegin by adding new records", vbOKOnly | vbInformation);
}

} // namespace rolvek
