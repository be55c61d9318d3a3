#pragma once

// Another program saving to the same local database file while the program under test has it open.

#include <QString>

#include <sqlite3.h>

namespace rolvek::test {

// Runs the statements in one write transaction on a connection of its own that must not wait: a
// file someone keeps busy fails at once. The error text, empty when it saved.
inline QString saveByAnotherUser(const QString& file, const QString& sql)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_busy_timeout(db, 0);
    char* message = nullptr;
    const int rc =
        sqlite3_exec(db, ("BEGIN IMMEDIATE; " + sql + "; COMMIT").toUtf8().constData(), nullptr, nullptr, &message);
    const QString error = rc == SQLITE_OK ? QString() : QString::fromUtf8(message);
    sqlite3_free(message);
    sqlite3_close(db);
    return error;
}

} // namespace rolvek::test
