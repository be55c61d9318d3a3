#pragma once

#include <QList>
#include <QString>

#include <utility>

namespace rolvek {

// What a setting holds, which says how a stored text is read.
enum class SettingKind { Text, Folder, Device, Address, Number };

// A key of the program's settings file (~/.config/rolvek/<program>.ini). A "%1" in the name stands
// for what the key is kept for (a port's number, a printer's name), a "%1" in the default for the
// item the caller gives with it. A number outside its bounds, or no number, reads as the default.
struct SettingKey
{
    const char* section;
    const char* name;
    const char* defaultValue;
    SettingKind kind;
    double minimum = 0;
    double maximum = 0;
    const char* formerSpelling = nullptr; // read when the key is not stored under its own name
};

// Every key the program keeps there, and only these.
namespace SettingKeys {
// The folders of the contacts database, the program, and the network copy of the program.
inline constexpr SettingKey DatabaseFolder{"Directories", "ADIR", "", SettingKind::Folder};
inline constexpr SettingKey ProgramFolder{"Directories", "DDIR", "", SettingKind::Folder};
inline constexpr SettingKey NetworkFolder{"Directories", "NDIR", "", SettingKind::Folder, 0, 0, "NDir"};
// The device of serial port COM<n>; the default's %1 is n - 1.
inline constexpr SettingKey SerialPortDevice{"Serial Ports", "COM%1", "/dev/ttyS%1", SettingKind::Device};
// Twips a printer's lines are moved by, per printer (its name percent-encoded).
inline constexpr SettingKey PrinterLineOffset{"Printer Line Offset", "%1", "0", SettingKind::Number, -1e9, 1e9};
// Inches of the PDF printer's unprintable border: a typical laser printer's quarter inch; more than
// two leaves no envelope to print on.
inline constexpr SettingKey PdfPrinterMargin{"PDF Printer", "Margin", "0.25", SettingKind::Number, 0, 2};
// Seconds the dialer waits for the modem: none answers within a second or after ten minutes.
inline constexpr SettingKey DialerAnswerTimeout{"Dialer", "Answer Timeout", "60", SettingKind::Number, 1, 600};
// Scheme and host of the ZIP+4 lookup site.
inline constexpr SettingKey ZipPlus4Site{"Web", "ZIP4Site", "https://zip4.usps.com", SettingKind::Address};
} // namespace SettingKeys

// The stored text of a key for the program `appName` (empty: the default store), or its default.
QString ReadSetting(const QString& appName, const SettingKey& key, const QString& item = {},
                    const QString& defaultItem = {});
// A number key: the stored number when it lies within the key's bounds, else the default.
double ReadSettingNumber(const QString& appName, const SettingKey& key, const QString& item = {});
// Saves a key; false, with `why` saying what stopped it, when it could not be saved.
bool WriteSetting(const QString& appName, const SettingKey& key, const QString& value, const QString& item = {},
                  QString* why = nullptr);
// Saves keys of one section in one change of the file: one failure, told once by the caller.
bool WriteSettings(const QString& appName, const QList<std::pair<SettingKey, QString>>& values, QString* why = nullptr);
// The key's name in the file, with its item filled in.
QString settingName(const SettingKey& key, const QString& item = {});

} // namespace rolvek
