#pragma once

#include "common/InstallSettings.h"
#include "common/Redaction.h"
#include "platform/RtError.h"

#include <QColor>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <array>
#include <functional>

class QWidget;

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

// ---- Run log and fatal errors --------------------------------------------------------------------

// Appends one entry to the run log AppFolder + ExeName + ".log", creating the log at the run's first
// entry. Password values are redacted. Never fails loudly: an entry that cannot be written is lost.
void WriteLog(const QString& text);

// Reports an error nobody expected, offers the log and ends the program. Callers return right
// after it, because a test may have replaced the ending.
void ReportUnexpectedError(const QString& where, const RtError& error);

// Ends the program after the user chose not to go on (reason 2: no database).
void TerminateProgram(int reason);

// Closes every open file (the log among them) and every registered database.
void CloseAllDAO();
// Closes every open file the program holds, which is the run log; its next entry reopens it and appends.
void CloseAllFiles();

// The data layer registers how to close its databases, so the fatal report and every ending can
// close them without common depending on it. The id unregisters it.
int registerDatabaseCloser(std::function<void()> closer);
void unregisterDatabaseCloser(int id);

// "HH:MM:SS" from the time of day `since` to now (to `now`), a day added when midnight lies between.
QString ElapsedTime(const QTime& since);
QString ElapsedTime(const QTime& since, const QTime& now);

// The operating-system line of the log header: the OS environment value, then the distribution's
// name, the kernel version, the distribution's version and the machine, separated by tabs.
QString GetOSInfo();

// A number as the standard number-to-text conversion writes it: a blank before a number that is not negative.
QString VbStr(qint64 number);

// Test seam: the clock the run log reads (the real one when empty), and the log state of a fresh run.
void setLogClock(std::function<QDateTime()> clock);
void resetRunLog();

// ---- Registry ------------------------------------------------------------------------------------

// Root keys, with the values the machine registry gives them.
enum RegRoot : quint32 {
    HKEY_CLASSES_ROOT = 0x80000000u,
    HKEY_CURRENT_USER = 0x80000001u,
    HKEY_LOCAL_MACHINE = 0x80000002u,
    HKEY_USERS = 0x80000003u,
};
constexpr qint32 REG_SZ = 1;
constexpr qint32 REG_EXPAND_SZ = 2;
constexpr qint32 REG_DWORD = 4;

// An opened key: where it lies.
struct RegKey
{
    RegRoot root = HKEY_LOCAL_MACHINE;
    QString path;
};

// Reads one value as text (an empty value name is the key's default value); "" and false when missing.
bool ReadRegValue(RegRoot root, const QString& keyPath, const QString& valueName, QString& value);
// Writes one value, creating the key when missing; on failure false and the value is emptied.
bool SetRegValue(RegRoot root, const QString& keyPath, const QString& valueName, QVariant& value, qint32 valueType);
// Writes one value into an open key; 0 on success. A type other than REG_SZ and REG_DWORD writes nothing.
qint32 WriteRegValue(const RegKey& key, const QString& valueName, qint32 valueType, const QVariant& value);

// ---- Instances, files, shell ---------------------------------------------------------------------

// Hands over to an earlier running copy: when one answers, it brings its main window forward and
// this copy ends at once, with no clean-up and no log entry. Otherwise this copy starts answering
// later starts with onRaise (by default: the window named "MainMenu" comes forward). Start-up calls
// it with its SingleInstance object, which is remembered for the call without arguments.
void CheckDuplicateInstance(SingleInstance& instance, std::function<void()> onRaise = {});
// The same check later in the run (a control database held by another copy).
void CheckDuplicateInstance();

// The desktop's default action on a file, a folder or a web address; greater than 32 on success.
int ShellOpen(const QString& target);

// Linux has no short names: the path itself, after creating an empty file there when none exists.
QString GetShortFilePath(const QString& path);

// ---- Text and dates ------------------------------------------------------------------------------

// Splits text at the delimiter into parts[1], parts[2], …; the part after the last delimiter is kept
// only when its number equals partCount. Throws RtError 9 when parts is too short.
void ParseString(const QString& text, QStringList& parts, int partCount, QChar delimiter);

// MakerWord and CompanyLines from the installation's company text.
void ParseCompanyName();
void InitCommonTables();

// The value as "MM/DD/YYYY" (RetVal 0), or an empty QVariant when it is no date (RetVal -1).
QVariant FormatDateMDY(const QVariant& value);

// The digits and points of the value; Null (an empty QVariant) or 0 when it is Null or empty text.
QVariant NumericOnly(const QVariant& value, int nullWhenEmpty);

} // namespace rolvek
