#pragma once

#include "platform/RtError.h"
#include "platform/db/Recordset.h"

#include <QString>
#include <QStringList>

class QWidget;

namespace rolvek {

// Shows "Record n of m" for the window's slot, or "Dataset is Empty", in its status bar.
void ShowRecordPosition(QWidget* window, short slot);
// That text, without showing it; empty for a slot without a position.
QString recordPositionStatus(QWidget* window, short slot);

// Asks (the question, or "Are you sure you want to delete this record?"; Yes the default) and
// deletes the current record, moving to the next one, or to the previous one after the last.
// True when deleted; deleting the only record leaves the window's slot in the empty mode.
bool rtnDeleteRecord(QWidget* window, Recordset& rs, short slot, const QString& question = {});

// True when the window may go on: nothing is unsaved, or the user abandons the changes (No is the
// default). Sets the window's AbandonAnswer, and clears its unsaved changes whenever it returns True.
// False, touching nothing, when the program unloaded the window while the question stood.
bool AbandonChanges(QWidget* window, int tab, const QString& question = {});

// Shows the message of a write conflict (someone else changed or deleted the record since it was
// read) and returns true; false for any other error, which is the caller's to report.
bool ShowWriteConflict(const RtError& error);
// The database in use: another user held it past the wait (3051, 3261). Shows "Database currently in
// use by someone else.  Please try again later." and returns true; false for any other error.
bool ShowDatabaseInUse(const RtError& error);
// The disk refused the write (full, or failing to write): tells where the database lies and that
// saving again after making room works, and returns true; false for any other error.
bool ShowDiskWriteFailed(const RtError& error, const Connection& connection);
// A write another user stopped, a write conflict or the database in use, told; true when told.
// Nothing was written: the caller drops the pending change and keeps the typed values for a retry.
bool ShowOtherUserRefusal(const RtError& error);
// ShowOtherUserRefusal, or any other refusal that is the user's situation (failureKind: the disk
// full or read-only, the file replaced, a server's refusal), told in the user's words naming the
// connection's file or server. False for a fault of the program, which is the caller's to report,
// and for a server out of reach, which the procedure's trap tells (Trap) as it ends the procedure.
bool ShowWriteRefusal(const RtError& error, const Connection& connection);

// The write conflict's own text, what became of the record, and each value the user typed that was
// not stored ("description: value"), so that none is lost without a word.
QString writeConflictMessage(const QString& conflict, bool deleted, const QStringList& unsaved);

// The notice of an empty table.
void NoMatchingRecordsMsg();

} // namespace rolvek
