#include "platform/db/SqlErrors.h"

#include <QRegularExpression>

#include <algorithm>
#include <iterator>

namespace rolvek::detail {

namespace {

QString scrub(QString text, const QStringList& secrets)
{
    for (const QString& s : secrets)
        if (!s.isEmpty())
            text.replace(s, "***");
    return text;
}

// The name in "no such table: X", "Table 'db.X' doesn't exist", "Invalid object name 'X'".
QString nameAfter(const QString& text, const QStringList& patterns)
{
    for (const QString& p : patterns) {
        const auto m = QRegularExpression(p, QRegularExpression::CaseInsensitiveOption).match(text);
        if (m.hasMatch()) {
            QString name = m.captured(1);
            const qsizetype dot = name.lastIndexOf('.');
            return dot >= 0 ? name.mid(dot + 1) : name;
        }
    }
    return {};
}

DbError byText(const QString& text, int native)
{
    const QString table = nameAfter(text, {R"(no such table:\s*([\w.$]+))", R"(Table '([^']+)' doesn't exist)",
                                           R"(Invalid object name '([^']+)')"});
    if (!table.isEmpty())
        return tableNotFoundError(table);
    const QString column = nameAfter(text, {R"(no such column:\s*([\w.$]+))", R"(Unknown column '([^']+)')",
                                            R"(Invalid column name '([^']+)')", R"(has no column named\s*(\w+))"});
    if (!column.isEmpty())
        return columnNotFoundError(column);
    if (text.contains("UNIQUE constraint failed", Qt::CaseInsensitive) ||
        text.contains("Duplicate entry", Qt::CaseInsensitive) || text.contains("duplicate key", Qt::CaseInsensitive) ||
        text.contains("Violation of PRIMARY KEY", Qt::CaseInsensitive))
        return DbError(Err::DuplicateKey, {}, native);
    if (text.contains("NOT NULL constraint failed", Qt::CaseInsensitive) ||
        text.contains("cannot be null", Qt::CaseInsensitive) ||
        text.contains("Cannot insert the value NULL", Qt::CaseInsensitive))
        return DbError(Err::FieldCannotBeNull, {}, native);
    // SQLite's words where the driver passes on no code (a failed commit).
    if (text.contains("database or disk is full", Qt::CaseInsensitive))
        return DbError(Err::DiskFull, {}, native);
    if (text.contains("disk I/O error", Qt::CaseInsensitive))
        return DbError(Err::DiskWriteFailed, {}, native);
    if (text.contains("database is locked", Qt::CaseInsensitive))
        return DbError(Err::DatabaseInUse, {}, native);
    if (text.contains("table is locked", Qt::CaseInsensitive) ||
        text.contains("Lock wait timeout", Qt::CaseInsensitive) || text.contains("Deadlock", Qt::CaseInsensitive))
        return DbError(Err::TableLocked, {}, native);
    if (text.contains("syntax error", Qt::CaseInsensitive) || text.contains("Incorrect syntax", Qt::CaseInsensitive) ||
        text.contains("unrecognized token", Qt::CaseInsensitive) ||
        text.contains("incomplete input", Qt::CaseInsensitive) ||
        text.contains("error in your SQL syntax", Qt::CaseInsensitive))
        return DbError(Err::SyntaxError, {}, native);
    // A database the server lacks, or one this login may not use (the server answers the same way
    // so as not to tell which): no password is wrong there.
    const QString database =
        nameAfter(text, {R"(Unknown database '([^']+)')", R"(Access denied for user \S+ to database '([^']+)')",
                         R"x(Cannot open database "([^"]+)")x"});
    if (!database.isEmpty())
        return DbError(Err::UnknownDatabase,
                       QString("The server has no database '%1', or this login may not use it.").arg(database), native);
    if (text.contains("Access denied", Qt::CaseInsensitive) || text.contains("Login failed", Qt::CaseInsensitive))
        return DbError(Err::NotValidPassword, {}, native);
    if (text.contains("Can't connect", Qt::CaseInsensitive) ||
        text.contains("server has gone away", Qt::CaseInsensitive) ||
        text.contains("Lost connection", Qt::CaseInsensitive) ||
        text.contains("Unable to connect", Qt::CaseInsensitive) ||
        text.contains("Communication link failure", Qt::CaseInsensitive))
        return DbError(Err::InvalidPath, {}, native);
    if (text.contains("Data source name not found", Qt::CaseInsensitive) ||
        (text.contains("Can't open lib", Qt::CaseInsensitive)))
        return DbError(Err::ProviderNotFound, {}, native);
    return DbError(Err::ProviderError, {}, native);
}

// MariaDB's and MySQL's client and server numbers for a connection that cannot be made or is gone:
// cannot connect (2002, 2003), server gone away or lost (2006, 2013, 2055), the server shutting
// down (1053), the connection killed (1927) or closed for inactivity (4031).
bool isConnectionGone(int native)
{
    static constexpr int gone[] = {2002, 2003, 2006, 2013, 2055, 1053, 1927, 4031};
    return std::find(std::begin(gone), std::end(gone), native) != std::end(gone);
}

// The command a server refused in "INSERT command denied to user 'u'@'h' for table 'Contacts'".
QString deniedCommand(const QString& text)
{
    const auto m = QRegularExpression(R"((\w+) command denied)", QRegularExpression::CaseInsensitiveOption).match(text);
    return m.hasMatch() ? m.captured(1).toUpper() : QString();
}

// The column in "Incorrect string value: '\xF0...' for column `db`.`Contacts`.`LastName` at row 1"
// and "Data too long for column 'LastName' at row 1".
QString refusedColumn(const QString& text)
{
    const auto m = QRegularExpression(R"(for column [`'"]?(?:[^`'"]+[`'"]?\.[`'"]?)*([^`'".]+)[`'"]? at row)",
                                      QRegularExpression::CaseInsensitiveOption)
                       .match(text);
    return m.hasMatch() ? m.captured(1) : QString();
}

// What MariaDB and MySQL refuse by their numbers, with what the user's words add to the kind's (the
// login, the field); none (number 0) for any other failure.
DbError serverRefusal(int native, const QString& text, const QString& login)
{
    switch (native) {
    case 1142: // a command denied on a table
    case 1143: // on a column
    case 1227: // a privilege the statement needs
    case 1370: // a routine
        return DbError(Err::PermissionDenied,
                       QString(deniedCommand(text) == "SELECT" ? "The login %1 may not read them either."
                                                               : "The login %1 may only read them.")
                           .arg(login),
                       native);
    case 1045: // the login or its password refused
    case 1698:
        return DbError(Err::NotValidPassword, {}, native);
    case 1969: // MariaDB's max_statement_time
    case 3024: // MySQL's max_execution_time
    case 1317: // the statement interrupted on the server
        return DbError(Err::StatementCut,
                       "It allows a statement only so much time (max_statement_time), and this one needed more.",
                       native);
    case 1366: // a letter the column's character set lacks
    case 1406: // more letters than the column holds
    {
        const QString column = refusedColumn(text);
        DbError e = textNotStorableError(column.isEmpty() ? QString("of the record") : column, native == 1406, native);
        e.column = column;
        return e;
    }
    default:
        return DbError(0, QStringLiteral("-"), native);
    }
}

DbError sqliteError(int code, const QString& text)
{
    switch (code & 0xff) {
    case 5: // BUSY: another program holds the file
        return DbError(Err::DatabaseInUse, {}, code);
    case 6: // LOCKED: a table of this file is locked
        return DbError(Err::TableLocked, {}, code);
    case 8: // READONLY
        return DbError(Err::CannotUpdateReadOnly, {}, code);
    case 10: // IOERR: a write, sync, truncation or growth of the file or its log failed
        if (code == 10 || code == 778 || code == 1034 || code == 1290 || code == 1546 || code == 4874)
            return DbError(Err::DiskWriteFailed, {}, code);
        break;
    case 13: // FULL: no room left on the disk
        return DbError(Err::DiskFull, {}, code);
    case 11: // CORRUPT: a database whose pages are damaged
        return DbError(Err::DatabaseCorrupt, {}, code);
    case 26: // NOTADB
        return DbError(Err::UnrecognizedDatabaseFormat, {}, code);
    case 14: // CANTOPEN
        return DbError(Err::DatabaseInUse, {}, code);
    case 19: // CONSTRAINT
        if (code == 2067 || code == 1555)
            return DbError(Err::DuplicateKey, {}, code);
        if (code == 1299)
            return DbError(Err::FieldCannotBeNull, {}, code);
        break;
    default:
        break;
    }
    return byText(text, code);
}

} // namespace

DbError mapSqlError(const QSqlError& error, bool sqlite, const QStringList& secrets, bool mysql, const QString& login)
{
    const QString text = scrub(error.databaseText() + " " + error.driverText(), secrets);
    bool ok = false;
    const int native = error.nativeErrorCode().toInt(&ok);
    if (mysql && ok && isConnectionGone(native))
        return DbError(Err::InvalidPath, {}, native);
    if (mysql && ok) {
        const DbError refused = serverRefusal(native, text, login);
        if (refused.number != 0)
            return refused;
    }
    DbError mapped = sqlite && ok ? sqliteError(native, text) : byText(text, ok ? native : 0);
    // Unmapped failures and a damaged file keep the database's own words, which help the user more
    // than E_FAIL's or the number's.
    if (mapped.number == Err::ProviderError || mapped.number == Err::SyntaxError ||
        mapped.number == Err::DatabaseCorrupt || (sqlite && mapped.number == Err::UnrecognizedDatabaseFormat))
        mapped.description = scrub(error.databaseText().trimmed(), secrets);
    if (mapped.description.isEmpty())
        mapped.description = DbError::standardText(mapped.number);
    return mapped;
}

} // namespace rolvek::detail
