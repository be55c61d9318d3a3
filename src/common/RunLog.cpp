// The run log: created by the first entry of a run, after the old log has been examined for a
// fatal report; reopened for appending after every close of all files.
#include "common/RunLog.h"

#include "common/ProgramIdentity.h"
#include "platform/RtError.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSysInfo>

#include <memory>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace rolvek {

namespace {

constexpr int TimeColumn = 50;
const QString Crlf = "\r\n";
constexpr mode_t OwnerOnly = 0600;

struct LogState
{
    std::unique_ptr<QFile> file;
    QTime previous; // invalid before the first entry of the run
    std::function<QDateTime()> clock;
};

LogState& logState()
{
    static LogState s;
    return s;
}

QDateTime now()
{
    return logState().clock ? logState().clock() : QDateTime::currentDateTime();
}

QString timeText(const QTime& t)
{
    return t.toString("hh:mm:ss");
}

QString logPath()
{
    return program().AppFolder + program().ExeName + ".log";
}

QString errorCopyPath()
{
    return program().AppFolder + program().ExeName + "Error.log";
}

// The running executable, which need not lie in AppFolder (a read-only installation).
QString exePath()
{
    const QString running = QCoreApplication::applicationFilePath();
    return running.isEmpty() ? program().AppFolder + program().ExeName : running;
}

QString headerLines(const QString& examination)
{
    const QFileInfo exe(exePath());
    const QString exeTime = exe.exists() ? exe.lastModified().time().toString("hh:mm:ss") : QString();
    return "Program: " + program().ExeName + "; Version: " + program().VersionText +
           "; Date: " + program().ExeFileDate + "; Time: " + exeTime + Crlf + "OS: " + GetOSInfo() + Crlf +
           examination + Crlf;
}

// A file of the program's own: a plain file under this one name. A second name (a hard link) would
// make every write land in someone else's file as well, and a pipe or device is no file at all.
bool isOwnFile(int fd)
{
    struct stat st
    {
    };
    return ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink == 1;
}

// Opens the name without following a link there and without waiting on a pipe; -1 when what stands
// there is no file of our own (errno ELOOP), or it cannot be opened.
int openPlainFile(const QByteArray& name, int flags)
{
    const int fd = ::open(name.constData(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, OwnerOnly);
    if (fd < 0) {
        // A pipe nobody reads is refused at once for writing.
        if (errno == ENXIO)
            errno = ELOOP;
        return -1;
    }
    if (!isOwnFile(fd)) {
        ::close(fd);
        errno = ELOOP;
        return -1;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

// Opens one of the program's own files for writing (flags: O_TRUNC or O_APPEND). Whatever else
// stands at the name (a link of either kind, a pipe) is never written through, so no write lands
// in another file: it is replaced by a file of our own. Null when the file cannot be opened.
std::unique_ptr<QFile> openOwnFile(const QString& path, int flags)
{
    const QByteArray name = QFile::encodeName(path);
    const bool truncate = (flags & O_TRUNC) != 0;
    // Truncated only once it is known to be ours: the file at the name may be someone else's.
    flags = (flags & ~O_TRUNC) | O_WRONLY | O_CREAT;
    int fd = openPlainFile(name, flags);
    if (fd < 0 && errno == ELOOP && ::unlink(name.constData()) == 0)
        fd = openPlainFile(name, flags | O_EXCL);
    if (fd < 0)
        return nullptr;
    if (truncate && ::ftruncate(fd, 0) != 0) {
        ::close(fd);
        return nullptr;
    }
    // The log holds what the program did for this user: no one else reads it.
    ::fchmod(fd, OwnerOnly);
    auto file = std::make_unique<QFile>(path);
    const QIODevice::OpenMode mode = QIODevice::WriteOnly | (truncate ? QIODevice::Truncate : QIODevice::Append);
    if (!file->open(fd, mode, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return nullptr;
    }
    return file;
}

// The old log as it lies at its name; a link or a pipe there is not the program's log.
bool openOwnFileForReading(QFile& file)
{
    const int fd = openPlainFile(QFile::encodeName(file.fileName()), O_RDONLY);
    if (fd < 0)
        return false;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    return true;
}

// Copies the examined log to the error copy, a file of the program's own at its name.
void copyToErrorCopy(QFile& old)
{
    if (!old.seek(0))
        return;
    const std::unique_ptr<QFile> copy = openOwnFile(errorCopyPath(), O_TRUNC);
    if (copy)
        copy->write(old.readAll());
}

// Opens the log: a new one (after examining the old) when this run has none yet, else appends.
bool openLog()
{
    LogState& s = logState();
    std::unique_ptr<QFile> file;
    if (!s.previous.isValid()) {
        QString examination;
        TestForTermination(logPath(), &examination);
        file = openOwnFile(logPath(), O_TRUNC);
        if (!file)
            return false;
        file->write(headerLines(examination).toLocal8Bit());
    } else {
        file = openOwnFile(logPath(), O_APPEND);
        if (!file)
            return false;
    }
    s.file = std::move(file);
    return true;
}

// The print position moves to the time column; a last line already past it gets one blank.
QString padToTimeColumn(const QString& text)
{
    const int lastLineLength = int(text.size() - text.lastIndexOf('\n') - 1);
    const int pad = TimeColumn - 1 - lastLineLength;
    return text + QString(pad > 0 ? pad : 1, ' ');
}

// One entry's text on its line: secrets blanked, and every control character shown as an escape,
// so no text from outside (a server's answer, a file) can start a line of its own.
QString entryText(const QString& text)
{
    QString out;
    const QString redacted = RedactSecrets(text);
    out.reserve(redacted.size());
    for (const QChar c : redacted) {
        const char16_t u = c.unicode();
        if (u == '\r')
            out += QLatin1String("\\r");
        else if (u == '\n')
            out += QLatin1String("\\n");
        else if (u == '\t')
            out += QLatin1String("\\t");
        else if (u < 0x20 || u == 0x7f || (u >= 0x80 && u < 0xa0) || u == 0x2028 || u == 0x2029)
            out += QStringLiteral("\\x%1").arg(int(u), u > 0xff ? 4 : 2, 16, QChar('0'));
        else
            out += c;
    }
    return out;
}

} // namespace

QString VbStr(qint64 number)
{
    return number < 0 ? QString::number(number) : " " + QString::number(number);
}

QString ElapsedTime(const QTime& since, const QTime& now)
{
    int seconds = (now.msecsSinceStartOfDay() / 1000) - (since.msecsSinceStartOfDay() / 1000);
    if (seconds < 0)
        seconds += 86400;
    return QString("%1:%2:%3")
        .arg(seconds / 3600, 2, 10, QChar('0'))
        .arg(seconds / 60 % 60, 2, 10, QChar('0'))
        .arg(seconds % 60, 2, 10, QChar('0'));
}

QString GetOSInfo()
{
    return qEnvironmentVariable("OS") + "\t" + QSysInfo::prettyProductName() + "\t" + QSysInfo::kernelVersion() + "\t" +
           QSysInfo::productVersion() + "\t";
}

int TestForTermination(const QString& path, QString* examinationText)
{
    QString& text = *examinationText;
    text = "Examining Error File: '" + path + "'" + Crlf;
    QFile old(path);
    struct stat st
    {
    };
    // A link at the log's name, or anything but a plain file of one name, is no log of ours: it is
    // replaced, unread.
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1)
        return 0;
    if (!openOwnFileForReading(old)) {
        text += "TestForTermination Error Detected: " + VbStr(Err::PermissionDenied) + Crlf;
        return 0;
    }
    bool fatal = false;
    while (!old.atEnd()) {
        const QString line = QString::fromLocal8Bit(old.readLine());
        if (!fatal && line.left(20).toUpper() == "UNEXPECTED ERROR IN ")
            fatal = true;
        else if (fatal && line.left(11).toUpper() == "TERMINATING")
            break;
    }
    if (!fatal) {
        text += "No Errors Found in Error Log." + Crlf;
        return 0;
    }
    text += "Errors Found in Error Log " + Crlf;
    QFile::remove(errorCopyPath());
    text += "Copying '" + path + "' to '" + errorCopyPath() + "'" + Crlf;
    copyToErrorCopy(old);
    return 0;
}

namespace {

// Where a quoted or braced value ends (after its closing mark, doubled marks standing for one);
// an unterminated one runs to the end of the text.
qsizetype endOfEnclosed(const QString& text, qsizetype from, QChar close)
{
    for (qsizetype i = from + 1; i < text.size(); ++i) {
        if (text[i] != close)
            continue;
        if (i + 1 < text.size() && text[i + 1] == close) {
            ++i;
            continue;
        }
        return i + 1;
    }
    return text.size();
}

qsizetype endOfLine(const QString& text, qsizetype from)
{
    qsizetype i = from;
    while (i < text.size() && text[i] != '\r' && text[i] != '\n')
        ++i;
    return i;
}

// The end of a password value starting at `from`. Anything odd about it (a quote inside an
// unquoted value, text after the closing quote) blanks the rest of the line rather than leak.
qsizetype endOfSecret(const QString& text, qsizetype from)
{
    if (from >= text.size())
        return from;
    const QChar first = text[from];
    qsizetype end = from;
    if (first == '"' || first == '\'' || first == '{') {
        end = endOfEnclosed(text, from, first == '{' ? QChar('}') : first);
        qsizetype next = end;
        while (next < text.size() && text[next] == ' ')
            ++next;
        if (next < text.size() && text[next] != ';' && text[next] != '\r' && text[next] != '\n')
            return endOfLine(text, end);
        return end;
    }
    while (end < text.size() && text[end] != ';' && text[end] != '\r' && text[end] != '\n') {
        if (text[end] == '"' || text[end] == '\'' || text[end] == '{')
            return endOfLine(text, end);
        ++end;
    }
    return end;
}

} // namespace

QString RedactSecrets(const QString& text)
{
    // A user name and password in an address: scheme://user:pass@host.
    static const QRegularExpression userInfo(R"(\b([a-z][a-z0-9+.\-]*://)[^/?#\s]*@)",
                                             QRegularExpression::CaseInsensitiveOption);
    // Any key ending in "password" or "pwd" (Jet's "Database Password", ODBC's PWD, an OldPwd).
    static const QRegularExpression key(
        R"(\b(?:jet\s+oledb:(?:new\s+)?database\s+password|database\s+password|\w*password|\w*pwd)\s*=\s*)",
        QRegularExpression::CaseInsensitiveOption);
    QString in = text;
    in.replace(userInfo, "\\1*****@");
    QString out;
    qsizetype at = 0;
    for (auto it = key.globalMatch(in); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (m.capturedStart() < at)
            continue;
        const qsizetype valueStart = m.capturedEnd();
        out += in.mid(at, valueStart - at) + "*****";
        at = endOfSecret(in, valueStart);
    }
    return out + in.mid(at);
}

namespace {

// Writes one entry whose lines are already escaped: the time follows its last line.
void writeEntry(const QString& lines)
{
    LogState& s = logState();
    // Before start-up has named the program folder there is no log to write.
    if (program().AppFolder.isEmpty() || program().ExeName.isEmpty())
        return;
    const QTime entryTime = now().time();
    if (!s.file && !openLog())
        return;
    QString entry;
    if (!s.previous.isValid())
        entry += "Log started: " + now().date().toString("MM/dd/yyyy") + Crlf;
    entry += padToTimeColumn(lines + ": ") + timeText(entryTime);
    if (s.previous.isValid())
        entry += " Elapsed: " + ElapsedTime(s.previous, entryTime);
    entry += Crlf;
    if (s.file->write(entry.toLocal8Bit()) < 0 || !s.file->flush()) {
        s.file.reset();
        return;
    }
    s.previous = entryTime;
}

} // namespace

void WriteLog(const QString& text)
{
    writeEntry(entryText(text));
}

void WriteLogLines(const QStringList& lines)
{
    QStringList escaped;
    for (const QString& line : lines)
        escaped << entryText(line);
    writeEntry(escaped.join(Crlf));
}

void closeRunLog()
{
    logState().file.reset();
}

void setLogClock(std::function<QDateTime()> clock)
{
    logState().clock = std::move(clock);
}

void resetLogForNewRun()
{
    logState().file.reset();
    logState().previous = QTime();
}

} // namespace rolvek
