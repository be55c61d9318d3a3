// The run log: created by the first entry of a run, after the old log has been examined for a
// fatal report; reopened for appending after every close of all files.
#include "common/CommonRoutines.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSysInfo>

#include <memory>

namespace rolvek {

namespace {

constexpr int TimeColumn = 50;
const QString Crlf = "\r\n";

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
    return AppFolder + ExeName + ".log";
}

QString errorCopyPath()
{
    return AppFolder + ExeName + "Error.log";
}

// The running executable, which need not lie in AppFolder (a read-only installation).
QString exePath()
{
    const QString running = QCoreApplication::applicationFilePath();
    return running.isEmpty() ? AppFolder + ExeName : running;
}

QString headerLines(const QString& examination)
{
    const QFileInfo exe(exePath());
    const QString exeTime = exe.exists() ? exe.lastModified().time().toString("hh:mm:ss") : QString();
    return "Program: " + ExeName + "; Version: " + VersionText + "; Date: " + ExeFileDate + "; Time: " + exeTime +
           Crlf + "OS: " + GetOSInfo() + Crlf + examination + Crlf;
}

// Opens the log: a new one (after examining the old) when this run has none yet, else appends.
bool openLog()
{
    LogState& s = logState();
    auto file = std::make_unique<QFile>(logPath());
    if (!s.previous.isValid()) {
        QString examination;
        RetVal = TestForTermination(logPath(), &examination);
        if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
        file->write(headerLines(examination).toLocal8Bit());
    } else if (!file->open(QIODevice::WriteOnly | QIODevice::Append)) {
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

QString withCrlf(QString text)
{
    text.replace("\r\n", "\n");
    text.replace('\n', Crlf);
    return text;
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
    if (!old.exists())
        return 0;
    if (!old.open(QIODevice::ReadOnly)) {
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
    old.close();
    if (!fatal) {
        text += "No Errors Found in Error Log." + Crlf;
        return 0;
    }
    text += "Errors Found in Error Log " + Crlf;
    QFile::remove(errorCopyPath());
    text += "Copying '" + path + "' to '" + errorCopyPath() + "'" + Crlf;
    QFile::copy(path, errorCopyPath());
    return 0;
}

QString RedactSecrets(const QString& text)
{
    // key = {value with }} escapes} | "value" | 'value' | value up to ; or the end
    static const QRegularExpression secret(
        R"((\b(?:jet\s+oledb:(?:new\s+)?database\s+password|database\s+password|password|pwd)\s*=\s*)(\{(?:[^}]|\}\})*\}|"[^"]*"|'[^']*'|[^;\r\n]*))",
        QRegularExpression::CaseInsensitiveOption);
    QString out = text;
    out.replace(secret, "\\1*****");
    return out;
}

void WriteLog(const QString& text)
{
    LogState& s = logState();
    // Before start-up has named the program folder there is no log to write.
    if (AppFolder.isEmpty() || ExeName.isEmpty())
        return;
    const QTime entryTime = now().time();
    if (!s.file && !openLog())
        return;
    QString entry;
    if (!s.previous.isValid())
        entry += "Log started: " + now().date().toString("MM/dd/yyyy") + Crlf;
    entry += padToTimeColumn(withCrlf(RedactSecrets(text)) + ": ") + timeText(entryTime);
    if (s.previous.isValid())
        entry += " Elapsed: " + ElapsedTime(s.previous, entryTime);
    entry += Crlf;
    if (s.file->write(entry.toLocal8Bit()) < 0 || !s.file->flush()) {
        s.file.reset();
        return;
    }
    s.previous = entryTime;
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
