#include "platform/db/FailureKind.h"

#include "platform/db/DbError.h"

#include <algorithm>
#include <iterator>

namespace rolvek {

namespace {

constexpr int DeviceIoError = 57;
constexpr int PathFileAccessError = 75; // a file the program writes for the user (fileWriteError)
constexpr int SqliteNotADatabase = 26;

// The language's own numbers that are no rule of the program's code broken but the system's answer:
// a file, a path, a device, the disk or the printer.
bool isSystemsAnswer(int number)
{
    static constexpr int answers[] = {52, 53, 54, 55, 57, 58, 61, 62, 63, 67, 68, 70, 71, 74, 75, 76, 482, 483, 484};
    return std::find(std::begin(answers), std::end(answers), number) != std::end(answers);
}

const QString CrLf = QStringLiteral("\r\n");

bool isSqliteNotADatabase(const RtError& error)
{
    const auto* db = dynamic_cast<const DbError*>(&error);
    return db && (db->nativeCode & 0xff) == SqliteNotADatabase;
}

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

bool isProgramFault(int number)
{
    switch (number) {
    case Err::SyntaxError:
    case Err::ColumnNotFound:
    case Err::TableNotFound:
    case Err::ItemNotFound:
    case Err::ObjectClosed:
    case Err::NoCurrentRecord:
    case Err::ArgumentOutOfRange:
    case Err::NoTransaction:
    case Err::OperationNotSupported:
    case Err::CancelSelected: // a dialog's Cancel that no handler expected
        return true;
    default:
        break;
    }
    constexpr int CollectionErrorsFirst = 35600, CollectionErrorsLast = 35610; // keys of the toolbar's collections
    if (number >= CollectionErrorsFirst && number <= CollectionErrorsLast)
        return true;
    return number > 0 && number < 1000 && !isSystemsAnswer(number);
}

FailureKind failureKind(const RtError& error)
{
    if (isProgramFault(error.number))
        return FailureKind::Fault;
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
    case Err::DatabaseCorrupt:
        return FailureKind::Damaged;
    case Err::UnrecognizedDatabaseFormat:
        // SQLite's own word that the file is no database (any more) is damage; the program's, that
        // it holds none of the program's tables, is another database.
        return isSqliteNotADatabase(error) ? FailureKind::Damaged : FailureKind::FileUnusable;
    case Err::CouldNotFindFile:
        return FailureKind::FileUnusable;
    default:
        return FailureKind::Refused;
    }
}

namespace {

// Who refused what was asked, for the words of a refusal the program has no name for.
QString refuser(const RtError& error)
{
    if (!error.source.isEmpty())
        return error.sourceIsServer ? place(error.source, true) : "the database " + place(error.source, false);
    const bool databases = error.number < 0 || error.number >= 1000;
    return databases ? place({}, error.sourceIsServer) : QStringLiteral("the system");
}

} // namespace

QString failureMessage(const RtError& error)
{
    // The server took the write and went quiet: it may be stored, and saying it was not would be false.
    if (error.number == Err::WriteUnanswered)
        return "The database server did not answer the save in time, so it is not known yet whether the changes "
               "were stored." +
               CrLf + CrLf +
               "Save again once the server answers: the program looks first whether they were stored, and "
               "stores them only if they were not.";
    const FailureKind kind = failureKind(error);
    // A refusal without a name of the program's own is told in the database's or system's own words.
    if (kind == FailureKind::Refused)
        return capitalised(refuser(error)) + " refused what was asked:" + CrLf + error.description.trimmed() + CrLf +
               "Nothing was changed by it: put the cause right, then try again.";
    return failureMessage(kind, error.source, error.sourceIsServer, detailOf(error));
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
    case FailureKind::Damaged:
        return "The database file" + (source.isEmpty() ? QString() : " " + where) +
               " is damaged: it can no longer be read as a database." + CrLf + withDetail(detail) +
               "Nothing was saved into it: put a sound copy of the file in its place (a backup), then open it again.";
    case FailureKind::Refused:
        return capitalised(sourceIsServer || !source.isEmpty() ? where : QStringLiteral("the database")) +
               " refused what was asked:" + CrLf + withDetail(detail) +
               "Nothing was changed by it: put the cause right, then try again.";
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
    case FailureKind::Damaged:
        return "damaged database file";
    case FailureKind::Refused:
        return "refused";
    }
    return {};
}

} // namespace rolvek
