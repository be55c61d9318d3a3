#pragma once

#include "platform/RtError.h"

#include <QString>

namespace rolvek {

// Error numbers of the database stand-in beyond those in RtError.h (Jet and ADO numbers, so the
// handlers written after the original program test the same values).
//
// In use:      3051 the file is locked by another program (SQLite BUSY),
//              3261 a table or row is locked (SQLite LOCKED, a server's lock wait or deadlock).
// Unavailable: 3024 a local file that does not exist,
//              3044 a server that cannot be reached (refused, gone away, lost, timed out).
namespace Err {
constexpr int FileAlreadyExists = 58;       // a new database over an existing file
constexpr int DiskFull = 61;                // the disk holding the database has no room left (SQLite FULL)
constexpr int ArgumentOutOfRange = 3001;    // AbsolutePosition out of range, bad argument
constexpr int CannotUpdateReadOnly = 3027;  // writing through a read-only connection or file
constexpr int NoTransaction = 3034;         // commit or roll back without BeginTrans
constexpr int DatabaseCorrupt = 3049;       // a page of the file cannot be read
constexpr int DatabaseInUse = 3051;         // the file is held by someone else
constexpr int DiskWriteFailed = 3043;       // a write or sync of the database file failed (SQLite IOERR)
constexpr int InvalidPath = 3044;           // server or folder cannot be reached
constexpr int UnknownDatabase = 3151;       // the server has no database of that name (for this login)
constexpr int SyntaxError = 3075;           // the statement cannot be understood
constexpr int DataTypeMismatch = 3464;      // a value does not fit its column
constexpr int FieldCannotBeNull = 3314;     // a required column was left Null
constexpr int OperationNotSupported = 3251; // updating a read-only recordset, no base table
constexpr int TableLocked = 3261;           // a table or row is locked by someone else
constexpr int ProviderNotFound = 3706;      // a provider with no driver on this system
constexpr int StillExecuting = 3711;        // a connection or recordset used again while it waits for its answer
constexpr int RowNotFound = -2147217864;    // write conflict: the row was changed or deleted since it was read
constexpr int ProviderError = -2147467259;  // any other database failure (E_FAIL)
// Of this program's own, for failures Jet had no number for.
constexpr int DatabaseFileReplaced = 3740; // the file at the path is no longer the one open (moved, replaced, deleted)
constexpr int StatementCut = 3741;         // the server cut the statement short (its time limit)
constexpr int TextNotStorable = 3742;      // a text column cannot hold the letters given
// A write the server was sent but did not answer: it may have been stored. The next statement,
// once the server answers, ends the session that took it, so the write is stored or not for good.
constexpr int WriteUnanswered = 3743;
} // namespace Err

// A failure of the database layer. The text never holds a connection string or a password.
struct DbError : RtError
{
    // The database's own code (SQLite extended result code, server error number), 0 when none.
    int nativeCode = 0;
    // The column a refused text was meant for (TextNotStorable), as the database named it.
    QString column;

    explicit DbError(int number, QString text = {}, int native = 0);

    // The Jet/ADO text of a number this layer raises ("No current record." for 3021).
    static QString standardText(int number);
};

// A text the column cannot hold (TextNotStorable), refused rather than stored changed, told by the
// field the user typed it in: `tooLong` for more letters than it holds, else letters its character
// set lacks.
DbError textNotStorableError(const QString& field, bool tooLong, int native = 0);
// That error told by the name the window gives the field, in place of the column's.
DbError textNotStorableIn(const DbError& refused, const QString& field);

// Builders of the errors that carry a name in their text.
DbError tableNotFoundError(const QString& table);   // 3078, the table's name in the text
DbError itemNotFoundError(const QString& name);     // 3265, the field's name in the text
DbError columnNotFoundError(const QString& column); // 3061, the column's name in the text

// The database server cannot be reached, or the connection to it is gone: the user's situation,
// not a fault of the program. The connection is opened again by its next statement.
inline bool isServerUnreachable(const RtError& e)
{
    return e.number == Err::InvalidPath || e.number == Err::WriteUnanswered;
}

// A write refused because the key or a unique index holds the value already, whichever way the
// database said so: 3022, the server providers' 0x80040E21, or only in the text.
bool isDuplicateKey(const RtError& e);

// A write the disk refused (full, or failing to write or sync): nothing was stored, and the same
// save works once there is room again.
inline bool isDiskWriteFailure(const RtError& e)
{
    return e.number == Err::DiskFull || e.number == Err::DiskWriteFailed;
}

} // namespace rolvek
