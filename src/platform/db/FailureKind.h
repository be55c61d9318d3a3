#pragma once

#include "platform/RtError.h"

#include <QString>

namespace rolvek {

// What a refused read or write of the disk, a file or the database server was, as the user can
// act on it. Every layer that meets one raises the error it has (a DbError of the database layer,
// a file's write error); this is the one place that sorts them. Only the program's own faults go
// to the fatal report: its own statement refused as one the database cannot understand, a column,
// table or field of its own schema missing, a broken rule of its own code. Every other error the
// database, the server or the system reports is the user's situation, told and lived with.
enum class FailureKind {
    Fault,             // a fault of the program itself
    DiskFull,          // the disk holding the file has no room left
    WriteFailed,       // the disk or the file failed to write or sync (an I/O failure)
    ReadOnly,          // the file, or the disk it is on, may only be read
    FileReplaced,      // the file at the path is no longer the one open: moved, replaced or deleted
    NoPermission,      // the user may not use the file, or has no right to change it on the server
    PasswordRefused,   // the database or the server refused the password
    StatementCut,      // the server cut the statement short (its time limit)
    TextNotStorable,   // a text column cannot hold the letters given
    ServerUnreachable, // the server cannot be reached, or the connection to it is gone
    OtherUserChange,   // another user changed or deleted the record since it was read
    InUse,             // another user holds the database or the table past the wait
    FileUnusable,      // the path holds no usable database: missing, or not a database of the program
    Damaged,           // the database file is damaged (malformed pages, or no database at all any more)
    Refused,           // anything else the database, the server or the system refused, in its own words
};

// A fault of the program itself: the error numbers of a statement or a name of its own that the
// database cannot take, and of the language's and the objects' rules its code broke.
bool isProgramFault(int number);

// The kind of an error, from its number.
FailureKind failureKind(const RtError& error);

// The user's situation rather than a fault of the program: told, and the program runs on.
inline bool isUsersSituation(const RtError& error)
{
    return failureKind(error) != FailureKind::Fault;
}

// What the user reads for the error: its cause, the file or server it met (the error's source),
// and what to do. Empty for a fault of the program.
QString failureMessage(const RtError& error);

// The same words for a kind the caller knows, with the file or server and the database's own
// detail where one helps (which field, which statement).
QString failureMessage(FailureKind kind, const QString& source, bool sourceIsServer = false,
                       const QString& detail = {});

// The kind's name for the run log ("disk full").
QString failureKindName(FailureKind kind);

// The error (of any error type) with the file or server it met, unless it names one already.
template <class Error> Error withSource(Error error, const QString& source, bool isServer = false)
{
    if (error.source.isEmpty()) {
        error.source = source;
        error.sourceIsServer = isServer;
    }
    return error;
}

} // namespace rolvek
