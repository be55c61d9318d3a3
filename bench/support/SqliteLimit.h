#pragma once

// The limit a window's statement is measured against: the same statement, as our layer translates
// it, stepped through the sqlite3 C API on the contact book's file with the same name order.

#include "ContactBook.h"
#include "platform/db/JetSql.h"
#include "platform/db/NameCollation.h"

#include <sqlite3.h>

namespace rolvek::bench {

class SqliteLimit
{
public:
    SqliteLimit()
    {
        sqlite3_open_v2(contactBook().file.toUtf8().constData(), &m_db, SQLITE_OPEN_READONLY, nullptr);
        detail::registerNameCollation(m_db);
    }
    ~SqliteLimit() { sqlite3_close(m_db); }
    SqliteLimit(const SqliteLimit&) = delete;
    SqliteLimit& operator=(const SqliteLimit&) = delete;

    // Steps the statement to its end (or its first row), reading every column as text; the rows.
    int run(const QString& jet, const char* text = nullptr, bool firstOnly = false)
    {
        const QByteArray sql = detail::withNameCollation(jetToSqlite(jet)).toUtf8();
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(m_db, sql.constData(), -1, &st, nullptr);
        if (text)
            sqlite3_bind_text(st, 1, text, -1, SQLITE_STATIC);
        int rows = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
            for (int i = 0; i < sqlite3_column_count(st); ++i)
                sqlite3_column_text(st, i);
            ++rows;
            if (firstOnly)
                break;
        }
        sqlite3_finalize(st);
        return rows;
    }

private:
    sqlite3* m_db = nullptr;
};

} // namespace rolvek::bench
