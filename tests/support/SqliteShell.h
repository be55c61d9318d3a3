#pragma once

// The sqlite3 shell (Debian's sqlite3) as another program on a database file: it opens the file,
// runs the statement and closes it again, as a user's own tool would.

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

} // namespace rolvek::test
