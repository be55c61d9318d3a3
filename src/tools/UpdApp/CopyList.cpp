/*
 * Reads a list of "source, destination" lines, sorts them into copies and refusals, and puts the
 * accepted files into the program folder. readCopyList only judges the lines and changes no file.
 * copyFiles then works in two passes: it writes each new file beside its destination, and commits
 * them one by one only when all are written. A failure in the first pass therefore replaces
 * nothing, while one in the second leaves the earlier files replaced. The process functions at the
 * end let a caller wait until a program has ended.
 */
#include "tools/UpdApp/CopyList.h"

#include "platform/files/DatabaseFiles.h"
#include "platform/files/SafeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <cerrno>
#include <csignal>
#include <memory>
#include <vector>

namespace rolvek::updapp {

namespace {

// Resolves links, so two spellings of one folder compare equal. canonicalFilePath gives an empty
// text for a path that does not exist; the cleaned absolute path then stands in.
QString canonicalFolder(const QString& folder)
{
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(QFileInfo(folder).absoluteFilePath()) : canonical;
}

bool isPlainName(const QString& name)
{
    return !name.isEmpty() && !name.contains("..") && !name.contains('/') && !name.contains('\\');
}

// The split of a line at the ", " whose right side is a file directly in the program folder.
bool splitLine(const QString& line, const QString& programFolder, CopyEntry* entry)
{
    // A name may itself hold ", ", so each one is tried from the left. With the program folder
    // /opt/p, "/net/a, b.dll, /opt/p/a, b.dll" is not split at the first, as "b.dll, /opt/p/a,
    // b.dll" is no absolute path, but at the second.
    for (qsizetype at = line.indexOf(", "); at >= 0; at = line.indexOf(", ", at + 1)) {
        const QString destination = line.mid(at + 2);
        const QFileInfo info(destination);
        if (info.isAbsolute() && canonicalFolder(info.absolutePath()) == programFolder) {
            entry->source = line.left(at);
            entry->destination = destination;
            return true;
        }
    }
    return false;
}

// Gives the first rule the entry breaks, or an empty text when it may be copied.
QString refusalOf(const CopyEntry& entry, const QString& exeName, const QString& sourceFolder)
{
    const QFileInfo source(entry.source);
    const QString sourceName = source.fileName();
    const QString destinationName = QFileInfo(entry.destination).fileName();
    if (!isPlainName(sourceName) || !isPlainName(destinationName) || entry.source.contains(".."))
        return QStringLiteral("a name with \"..\" or a path separator");
    if (destinationName.compare(exeName + ".CFG", Qt::CaseInsensitive) == 0)
        return QStringLiteral("the settings database is never replaced");
    if (sourceName.compare(destinationName, Qt::CaseInsensitive) != 0)
        return QStringLiteral("source and destination names differ");
    if (!source.isAbsolute() || canonicalFolder(source.absolutePath()) != sourceFolder)
        return QStringLiteral("not in the folder of the first file");
    // isFile follows links, so a link to a file would pass without the test before it.
    if (source.isSymLink() || !source.isFile())
        return QStringLiteral("the source is not an ordinary file");
    const QFileInfo destination(entry.destination);
    if (destination.isSymLink())
        return QStringLiteral("the destination is a link");
    // A shared installation may keep the contacts database in the network folder itself.
    if (isDatabaseFile(entry.source) || (destination.exists() && isDatabaseFile(entry.destination)))
        return QStringLiteral("a database file is never replaced");
    return {};
}

// The mode the program gives its own files; a network file's mode says nothing about ours.
QFile::Permissions programFileMode(bool executable)
{
    // Gives 0644, or 0755 for an executable.
    QFile::Permissions mode = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;
    if (executable)
        mode |= QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther;
    return mode;
}

} // namespace

CopyPlan readCopyList(const QString& listFile, const QString& programFolder, const QString& exeName)
{
    CopyPlan plan;
    QFile file(listFile);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        plan.error = QStringLiteral("Cannot read %1: %2").arg(listFile, file.errorString());
        return plan;
    }
    const QString folder = canonicalFolder(programFolder);
    QString sourceFolder;
    int number = 0;
    for (QString line : QString::fromUtf8(file.readAll()).split('\n')) {
        // Counted before empty lines are skipped, so a refusal carries the line's place in the
        // file.
        ++number;
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.isEmpty())
            continue;
        CopyEntry entry;
        if (!splitLine(line, folder, &entry)) {
            plan.refused.append({number, line, QStringLiteral("the destination is not in the program folder")});
            continue;
        }
        // The first absolute source fixes the folder for the whole list, even when its own line is
        // refused just below.
        if (sourceFolder.isEmpty() && QFileInfo(entry.source).isAbsolute())
            sourceFolder = canonicalFolder(QFileInfo(entry.source).absolutePath());
        const QString reason = refusalOf(entry, exeName, sourceFolder);
        if (reason.isEmpty())
            plan.copies.append(entry);
        else
            plan.refused.append({number, line, reason});
    }
    return plan;
}

namespace {

// The new copy written out beside its destination; the destination is not touched yet.
std::unique_ptr<SafeFile> writeBeside(const CopyEntry& entry, QString* why)
{
    // Checked again just before writing: a link put in place after the list was read is not followed.
    if (QFileInfo(entry.destination).isSymLink() || QFileInfo(entry.source).isSymLink()) {
        *why = QStringLiteral("a link is never written through");
        return nullptr;
    }
    QFile in(entry.source);
    if (!in.open(QIODevice::ReadOnly)) {
        *why = in.errorString();
        return nullptr;
    }
    auto out = std::make_unique<SafeFile>(entry.destination);
    // One execute bit, whoever it is for, makes the copy executable for everyone; nothing else of
    // the source's mode is kept.
    const bool executable = in.permissions() & (QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther);
    out->setFinalPermissions(programFileMode(executable));
    if (!out->open(QIODevice::WriteOnly)) {
        *why = out->errorString();
        return nullptr;
    }
    if (!out->writeFrom(in)) {
        *why = out->errorString();
        return nullptr;
    }
    if (in.size() != out->size()) {
        *why = QStringLiteral("the source changed while it was read");
        return nullptr;
    }
    if (!out->complete()) {
        *why = out->errorString();
        return nullptr;
    }
    return out;
}

} // namespace

CopyResult copyFiles(const QList<CopyEntry>& entries)
{
    CopyResult result;
    std::vector<std::unique_ptr<SafeFile>> written;
    for (const CopyEntry& entry : entries) {
        std::unique_ptr<SafeFile> out = writeBeside(entry, &result.why);
        if (!out) {
            result.failed = entry.destination;
            return result;
        }
        written.push_back(std::move(out));
    }
    // Stops at the first failure: if the second of three fails, updated holds the first, failed
    // names the second and the third is not committed. Both lists share their index, as the first
    // pass added one file for each entry.
    for (std::size_t i = 0; i < written.size(); ++i) {
        if (!written[i]->commit()) {
            result.failed = entries[qsizetype(i)].destination;
            result.why = written[i]->errorString();
            return result;
        }
        result.updated << entries[qsizetype(i)].destination;
    }
    return result;
}

bool copyFile(const CopyEntry& entry, QString* why)
{
    const CopyResult result = copyFiles({entry});
    *why = result.why;
    // The failed destination decides; why is overwritten in either case and is empty after a
    // success.
    return result.failed.isEmpty();
}

bool processEnded(qint64 pid)
{
    if (pid <= 0)
        return true;
    // Signal 0 sends nothing and only tests whether the process exists. Other errors, such as a
    // missing permission, do not mean that it has ended.
    if (::kill(pid_t(pid), 0) != 0 && errno == ESRCH)
        return true;
    // A zombie: it has ended, only its parent has not collected it yet.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (stat.open(QIODevice::ReadOnly)) {
        const QByteArray text = stat.readAll();
        // The state letter follows the command name, which stands in parentheses and may hold a
        // ")" itself, so the last one counts: in "12 (a) b) Z 1" the letter is Z.
        const qsizetype close = text.lastIndexOf(')');
        return close > 0 && text.mid(close + 2, 1) == "Z";
    }
    // Without a readable stat file the process counts as running; if it vanished just now, the
    // next call gets ESRCH.
    return false;
}

bool waitForProcessEnd(qint64 pid, int timeoutMs)
{
    // Asks before it sleeps, so an ended process is reported at once, even with a timeout of 0.
    // The timeout is rounded up to whole steps: 250 gives up after three sleeps, about 300 ms.
    for (int waited = 0; !processEnded(pid); waited += 100) {
        if (waited >= timeoutMs)
            return false;
        QThread::msleep(100);
    }
    return true;
}

} // namespace rolvek::updapp
