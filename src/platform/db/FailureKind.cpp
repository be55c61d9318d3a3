#include "platform/db/FailureKind.h"

#include "platform/db/DbError.h"

namespace rolvek {

namespace {

constexpr int DeviceIoError = 57;
constexpr int PathFileAccessError = 75; // a file the program writes for the user (fileWriteError)

const QString CrLf = QStringLiteral("\r\n");

// How the words name where it happened.
QString place(const QString& source, bool isServer)
{
    if (source.isEmpty())
        return isServer ? QStringLiteral("the database server") : QStringLiteral("the database");
    return isServer ? "the database server '" + source + "'" : "'" + source + "'";
}

// The database's own words, where they say more than the number's standard text.
QString detailOf(const RtError& error)
{
    const QString text = error.description.trimmed();
    if (text == DbError::standardText(error.number) || text == RtError::standardErrorText(error.number))
        return {};
    return text;
}

// The words' first letter, as the start of a sentence.
QString capitalised(const QString& text)
{
    return text.isEmpty() ? text : text.front().toUpper() + text.mid(1);
}

QString withDetail(const QString& detail)
{
    return detail.isEmpty() ? QString() : detail + CrLf;
}

} // namespace

FailureKind failureKind(const RtError& error)
{
    switch (error.number) {
    case Err::DiskFull:
        return FailureKind::DiskFull;
    case Err::DiskWriteFailed:
    case DeviceIoError:
    case PathFileAccessError:
        return FailureKind::WriteFailed;
    case Err::CannotUpdateReadOnly:
        return FailureKind::ReadOnly;
    case Err::DatabaseFileReplaced:
        return FailureKind::FileReplaced;
    case Err::PermissionDenied:
        return FailureKind::NoPermission;
    case Err::NotValidPassword:
        return FailureKind::PasswordRefused;
    case Err::StatementCut:
        return FailureKind::StatementCut;
    case Err::TextNotStorable:
        return FailureKind::TextNotStorable;
    case Err::InvalidPath:
    case Err::WriteUnanswered:
        return FailureKind::ServerUnreachable;
    case Err::RowNotFound:
        return FailureKind::OtherUserChange;
    case Err::DatabaseInUse:
    case Err::TableLocked:
        return FailureKind::InUse;
    case Err::CouldNotFindFile:
    case Err::UnrecognizedDatabaseFormat:
    case Err::DatabaseCorrupt:
        return FailureKind::FileUnusable;
    default:
        return FailureKind::Fault;
    }
}

QString failureMessage(const RtError& error)
{
    // The server took the write and went quiet: it may be stored, and saying it was not would be false.
    if (error.number == Err::WriteUnanswered)
        return "The database server did not answer the save in time, so it is not known yet whether the changes "
               "were stored." +
               CrLf + CrLf +
               "Save again once the server answers: the program looks first whether they were stored, and "
               "stores them only if they were not.";
    return failureMessage(failureKind(error), error.source, error.sourceIsServer, detailOf(error));
}

QString failureMessage(FailureKind kind, const QString& source, bool sourceIsServer, const QString& detail)
{
    const QString where = place(source, sourceIsServer);
    switch (kind) {
    case FailureKind::Fault:
        return {};
    case FailureKind::DiskFull:
        return "There is not enough disk space to save the changes." + CrLf + "The disk holding " + where +
               " is full." + CrLf + "Nothing was saved: free some space on that disk, then save again.";
    case FailureKind::WriteFailed:
        return "The changes could not be written to the disk." + CrLf + "The disk holding " + where +
               " failed to write them." + CrLf + withDetail(detail) +
               "Nothing was saved: check that the disk is there and works, then save again.";
    case FailureKind::ReadOnly:
        return "The changes cannot be saved: " + where + " can only be read." + CrLf +
               "The disk it is on may have been made read-only, or you may only read the file." + CrLf +
               "Nothing was saved: make it writable again, then save again.";
    case FailureKind::FileReplaced:
        return "The database file " + where + " was moved, replaced or deleted by another program while it was open." +
               CrLf + withDetail(detail) + "Nothing was saved into the file that was there before.";
    case FailureKind::NoPermission:
        if (sourceIsServer)
            return "You have no right to change the contacts on " + where + "." + CrLf + withDetail(detail) +
                   "Nothing was saved: ask the server's administrator for the right, then save again.";
        return "You have no permission to change " + where + "." + CrLf + withDetail(detail) +
               "Nothing was saved: ask for the permission, then save again.";
    case FailureKind::PasswordRefused:
        return (sourceIsServer ? capitalised(where) + " refused the password."
                               : "The database password of " + where + " was refused.") +
               CrLf + "Nothing was saved or read: give the password again in the database window, then try again.";
    case FailureKind::StatementCut:
        return capitalised(where) + " cut the statement short before it ended." + CrLf + withDetail(detail) +
               "Nothing was saved or shown from it: try again, or ask the server's administrator for more time.";
    case FailureKind::TextNotStorable:
        return "The text cannot be stored as it was typed: " + where + " cannot hold some of its letters." + CrLf +
               withDetail(detail) + "Nothing was saved: change those letters, then save again.";
    case FailureKind::ServerUnreachable:
        return "The database server cannot be reached." + CrLf + CrLf +
               "Check that the server is running and that this computer can reach it, then try again.";
    case FailureKind::OtherUserChange:
        return (detail.isEmpty() ? DbError::standardText(Err::RowNotFound) : detail) + CrLf + CrLf +
               "Another user changed or deleted this record since it was read. Nothing was saved.";
    case FailureKind::InUse:
        return QStringLiteral("Database currently in use by someone else.  ") + "Please try again later.";
    case FailureKind::FileUnusable:
        return "The database file " + where + " cannot be used." + CrLf + withDetail(detail) +
               "Nothing was saved or read.";
    }
    return {};
}

QString failureKindName(FailureKind kind)
{
    switch (kind) {
    case FailureKind::Fault:
        return "fault of the program";
    case FailureKind::DiskFull:
        return "disk full";
    case FailureKind::WriteFailed:
        return "cannot write";
    case FailureKind::ReadOnly:
        return "read-only";
    case FailureKind::FileReplaced:
        return "file moved, replaced or deleted";
    case FailureKind::NoPermission:
        return "no permission";
    case FailureKind::PasswordRefused:
        return "password refused";
    case FailureKind::StatementCut:
        return "statement cut short";
    case FailureKind::TextNotStorable:
        return "text the column cannot hold";
    case FailureKind::ServerUnreachable:
        return "server unreachable";
    case FailureKind::OtherUserChange:
        return "another user's change";
    case FailureKind::InUse:
        return "in use by another user";
    case FailureKind::FileUnusable:
        return "no usable database";
    }
    return {};
}

} // namespace rolvek
