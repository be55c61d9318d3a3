#pragma once

#include <QDate>
#include <QString>
#include <QVariant>

#include <variant>
#include <vector>

namespace rolvek {

class Recordset;
struct Settings;

// One field of the settings record: its place in the positional layout INI (also its index in
// SettingsFieldNames), its column in the named layout INIFile, and the group that saves it.
// Reading and writing both go by this one map.
struct SettingsField
{
    enum class ReadRule {
        Always,       // whatever the column holds; an empty text fails a number, Yes/No or date
        WhenNotEmpty, // an empty or Null value leaves the member as it is
        WhenNotNull,  // a Null value leaves the member as it is
    };

    int position = 0;
    const char* name = "";
    ReadRule rule = ReadRule::Always;
    short group = 0; // 0: never saved
    short item = -1; // -1: saved with every item of its group
    std::variant<QString Settings::*, short Settings::*, bool Settings::*, QDate Settings::*> member;
    bool holdsSecrets = false; // a connection string whose passwords are kept protected
};

const std::vector<SettingsField>& settingsFields();

// The positional layout's text of a field's value in settings(), and back (RtError 13 or 6 when it does not convert).
QString settingsText(const SettingsField& field);
void setFromSettingsText(const SettingsField& field, const QString& text);
// The named layout's typed value of a field, and back.
QVariant settingsValue(const SettingsField& field);
void setFromSettingsValue(const SettingsField& field, const QVariant& value);

// Read the current row of INI (by position, scrambled) or INIFile (by name, in clear).
void readPositionalSettings(const Recordset& row);
void readNamedSettings(const Recordset& row);
// Writes the fields of a group into the row being edited.
void writeSettingsGroup(Recordset& row, short group, short item, bool named);

} // namespace rolvek
