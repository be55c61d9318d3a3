#pragma once

#include "common/InstallSettings.h"
#include "platform/RtError.h"

#include <QColor>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <array>
#include <functional>

namespace rolvek {

class SingleInstance;

// Who the program is (filled by InitAppInfo at start-up).
inline QString AppFolder;   // the program folder, always ending in "/"
inline QString ExeName;     // the executable's base name
inline QString VersionText; // "4.03.0009"
inline QString ProgramTitle;
inline QString ExeFileDate; // "MM/DD/YYYY"
inline QString MakerWord;
inline std::array<QString, 6> CompanyLines; // lines 1..5 used

// Messages: the title of every box and part of every caption, the text being composed, the last result.
inline QString MsgTitle;
inline QString MsgText;
inline int RetVal = 0;

// Field colours, set once at start-up.
inline QColor ColorLocked;
inline QColor ColorEditable;
inline QColor ColorHighlight;

inline bool UseDefaultDb = false;
inline QString DefaultDbPassword;

// Appends one entry to the run log; never fails loudly.
void WriteLog(const QString& text);
// One entry of several lines of the program's own (each line escaped as WriteLog escapes a text).
void WriteLogLines(const QStringList& lines);

// Reports an error nobody expected, offers the log and ends the program.
void ReportUnexpectedError(const QString& where, const RtError& error);

// Ends the program after the user chose not to go on (reason 2: no database).
void TerminateProgram(int reason);

// Closes every open file (the log among them) and every registered database.
void CloseAllDAO();

// Run log (RunLog.cpp).
QString VbStr(qint64 number);
QString ElapsedTime(const QTime& since, const QTime& now);
QString GetOSInfo();
int TestForTermination(const QString& path, QString* examinationText);
QString RedactSecrets(const QString& text);
void closeRunLog();
void setLogClock(std::function<QDateTime()> clock);
void resetLogForNewRun();

// Closing and unloading before the program ends (FatalError.cpp).
void registerDatabaseCloser(std::function<void()> closeAll, std::function<void()> closeData = {});
void setUnloadAllFormsHandler(std::function<void()> handler);
void unloadAllFormsForExit();

// Registry values (RegistryRoutines.cpp).
enum class RegRoot { ClassesRoot, CurrentUser, LocalMachine };
constexpr int REG_SZ = 1;
constexpr int REG_EXPAND_SZ = 2;
constexpr int REG_DWORD = 4;
bool ReadRegValue(RegRoot root, const QString& keyPath, const QString& valueName, QString& value);
int WriteRegValue(RegRoot root, const QString& keyPath, const QString& valueName, int valueType, const QVariant& value);
bool SetRegValue(RegRoot root, const QString& keyPath, const QString& valueName, QVariant& value, int valueType);

// Text, date and path routines (TextRoutines.cpp).
void CheckDuplicateInstance(SingleInstance& instance);
QString GetShortFilePath(const QString& path);
void ParseString(const QString& text, QStringList& parts, int partCount, QChar delimiter);
QString CompanyText();
void ParseCompanyName();
void InitCommonTables();
QVariant FormatDateMDY(const QVariant& value);
QVariant NumericOnly(const QVariant& value, int nullFlag);
// VB's Trim: blanks only, not tabs or line ends.
QString VbTrim(const QString& text);
// VB's Val: the number at the start of the text, blanks, tabs and line feeds skipped; 0 when the
// text starts with anything else.
double VbVal(const QString& text);

} // namespace rolvek
