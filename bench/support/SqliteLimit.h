#pragma once

// The limit a window's statement is measured against: the same statement, as our layer runs it,
// stepped through the sqlite3 C API on the contact book's file with the same name order.

#include "ContactBook.h"
#include "OpeningStatements.h"
#include "platform/db/JetSql.h"
#include "platform/db/NameCollation.h"

#include <sqlite3.h>

#include <QHash>

namespace rolvek::bench {

// The first part as our layer reads it: the rows read, the count of all and the first row's
// values by column name (lower case).
struct FirstPart
{
    int rows = 0;
    int count = 0;
    QHash<QString, QString> firstRow;
};

class SqliteLimit
{
public:
    explicit SqliteLimit(bool writable = false)
    {
        sqlite3_open_v2(contactBook().file.toUtf8().constData(), &m_db,
                        writable ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY, nullptr);
        detail::registerNameCollation(m_db);
    }
    ~SqliteLimit() { sqlite3_close(m_db); }
    SqliteLimit(const SqliteLimit&) = delete;
    SqliteLimit& operator=(const SqliteLimit&) = delete;

    sqlite3* handle() const { return m_db; }

    // Steps the statement, as our layer translates it, to its end, reading every column as text;
    // the rows.
    int run(const QString& jet, const char* text = nullptr)
    {
        return runSqlite(detail::withNameCollation(jetToSqlite(jet)).toUtf8(), text);
    }

    // Steps a statement in SQLite's words to its end, reading every column as text; the rows (-1
    // when it does not prepare), and the first row's values by column name when asked for.
    int runSqlite(const QByteArray& sql, const char* text = nullptr, QHash<QString, QString>* firstRow = nullptr)
    {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(m_db, sql.constData(), int(sql.size()), &st, nullptr) != SQLITE_OK)
            return -1;
        if (text)
            sqlite3_bind_text(st, 1, text, -1, SQLITE_STATIC);
        int rows = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
            for (int i = 0; i < sqlite3_column_count(st); ++i) {
                const auto* value = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
                if (rows == 0 && firstRow)
                    firstRow->insert(QString(sqlite3_column_name(st, i)).toLower(), QString::fromUtf8(value));
            }
            ++rows;
        }
        sqlite3_finalize(st);
        return rows;
    }

    // What a list reads as it opens, by the same statements as ours: the first part's LIMIT and,
    // when there are more rows than the part, the count.
    FirstPart firstPart(const OpeningStatements& statements)
    {
        FirstPart part;
        part.rows = runSqlite(statements.run.toUtf8(), nullptr, &part.firstRow);
        part.count = part.rows;
        if (!statements.count.isEmpty() && part.rows > Recordset::FirstPart) {
            --part.rows;
            sqlite3_stmt* st = nullptr;
            const QByteArray sql = statements.count.toUtf8();
            sqlite3_prepare_v2(m_db, sql.constData(), int(sql.size()), &st, nullptr);
            part.count = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int(st, 0) : -1;
            sqlite3_finalize(st);
        }
        return part;
    }

private:
    sqlite3* m_db = nullptr;
};

} // namespace rolvek::bench
