#pragma once

// The sqlite3 shell (Debian's sqlite3) as another program on a database file: it opens the file,
// runs the statement and closes it again, as a user's own tool would.

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>

namespace rolvek::test {

struct ShellRun
{
    bool ran = false;
    int exitCode = -1;
    QString output; // what it printed, without the last line end
    QString errors;
};

inline ShellRun runSqliteShell(const QString& file, const QString& sql)
{
    ShellRun run;
    const QString shell = QStandardPaths::findExecutable("sqlite3");
    if (shell.isEmpty()) {
        run.errors = "no sqlite3 shell on the path (Debian package sqlite3)";
        return run;
    }
    QProcess p;
    p.start(shell, {"-batch", file, sql});
    run.ran = p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit;
    run.exitCode = p.exitCode();
    run.output = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    run.errors = QString::fromUtf8(p.readAllStandardError()).trimmed();
    return run;
}

// The one value a query prints in a new process; the shell's error text when it fails.
inline QString readBySqliteShell(const QString& file, const QString& sql)
{
    const ShellRun run = runSqliteShell(file, sql);
    return run.ran && run.exitCode == 0 ? run.output : "sqlite3 failed: " + run.errors;
}

// Makes a contacts file malformed as a copy taken while another program wrote it comes out: its
// schema and first pages sound, so that SQLite opens it and takes writes, one page of the Contacts
// table's rows (not the first) garbage. Rows are added first through the shell so the table spans
// pages. Only for a file no connection holds: the page is written past SQLite. Empty on success,
// else what failed.
inline QString damageContactPage(const QString& file)
{
    const ShellRun run = runSqliteShell(
        file,
        "INSERT INTO Contacts (LastName, FirstName) SELECT 'Filler' || value, 'Row' FROM generate_series(1, 600); "
        "SELECT pageno FROM dbstat WHERE name = 'Contacts' AND pagetype = 'leaf' ORDER BY pageno LIMIT 1 OFFSET 2; "
        "PRAGMA page_size;");
    const QStringList printed = run.output.split('\n');
    const qint64 page = printed.value(0).toLongLong();
    const qint64 pageSize = printed.value(1).toLongLong();
    if (!run.ran || run.exitCode != 0 || page < 2 || pageSize < 512)
        return "sqlite3 failed: " + run.output + " " + run.errors;
    QFile f(file);
    if (!f.open(QIODevice::ReadWrite) || !f.seek((page - 1) * pageSize) ||
        f.write(QByteArray(int(pageSize), char(0xA5))) != pageSize)
        return "cannot write " + file + ": " + f.errorString();
    return {};
}

} // namespace rolvek::test
