#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace rolvek::updapp {

// One file to replace: the new copy and the program-folder file it replaces.
struct CopyEntry
{
    QString source;
    QString destination;
};

// A line of the list that is not carried out, and why.
struct Refusal
{
    int line = 0;
    QString text;
    QString reason;
};

struct CopyPlan
{
    QList<CopyEntry> copies;
    QList<Refusal> refused;
    QString error; // the list itself could not be read
};

// Reads a copy list ("<source>, <destination>" a line). Only ordinary files of one source folder
// are taken, each to the file of the same name directly in `programFolder`; a name with ".." or a
// path separator, a renaming copy, the program's settings database (<exeName>.CFG), any database
// file or journal (by its content or its "-wal"/"-shm"/"-journal" name) and links are refused.
CopyPlan readCopyList(const QString& listFile, const QString& programFolder, const QString& exeName);

// What a run of the copies did: the files replaced, and the first that could not be.
struct CopyResult
{
    QStringList updated;
    QString failed; // empty when every file was replaced
    QString why;
};

// Writes every new copy in full beside its destination first (checked, synced), and only when all
// are whole puts them in place, so a full disk replaces nothing: every old file stays as it was.
// The new files get the program's own mode (executable when the source is), never the source's.
// A link at either end is refused.
CopyResult copyFiles(const QList<CopyEntry>& entries);
// One file the same way.
bool copyFile(const CopyEntry& entry, QString* why);

// True when no process has the id (a finished child not yet collected counts as ended).
bool processEnded(qint64 pid);
// Waits until the process has ended; false when it still runs after `timeoutMs`.
bool waitForProcessEnd(qint64 pid, int timeoutMs);

} // namespace rolvek::updapp
