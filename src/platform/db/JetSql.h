#pragma once

#include <QString>

namespace rolvek {

// Rewrites a statement in the Jet SQL that the program writes into SQLite SQL: [brackets] become
// "quoted" identifiers, "text" literals 'text', True/False -1/0, #MM/DD/YYYY# dates ISO text
// ('YYYY-MM-DD', the form date columns hold), & joins || (Null joins as empty text, as in Jet),
// + beside a text literal ||, DELETE * FROM DELETE FROM, NOT and IsNull giving -1/0, Like with
// * ? # wildcards, Mod, and the Jet functions (UCase, LCase, Trim, Left, Right, Mid, Len, InStr,
// Format, Now, Date, Val, CStr, CInt, CLng, CDbl, IIf, Nz …). Text inside string literals is
// never changed. Used only for local files; statements for servers are left alone. A statement
// whose parentheses do not pair raises the syntax error (3075).
QString jetToSqlite(const QString& jetSql);

} // namespace rolvek
