#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTime>

#include <functional>

namespace rolvek {

// Appends one entry to the run log; never fails loudly.
void WriteLog(const QString& text);
// One entry of several lines of the program's own (each line escaped as WriteLog escapes a text).
void WriteLogLines(const QStringList& lines);

// VB's Str of a whole number: a leading blank for one that is not negative.
QString VbStr(qint64 number);
QString ElapsedTime(const QTime& since, const QTime& now);
QString GetOSInfo();
int TestForTermination(const QString& path, QString* examinationText);
QString RedactSecrets(const QString& text);

// Closes the log; the next entry opens it again for appending.
void closeRunLog();
void setLogClock(std::function<QDateTime()> clock);
void resetLogForNewRun();

} // namespace rolvek
