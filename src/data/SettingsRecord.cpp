/*
 * Moves values between the settings() record and a database row, in either of two layouts, driven
 * by one table of fields. Each table entry carries a pointer to its member, and std::visit picks
 * the conversion from that member's type. Reading asks the field's rule first, then converts and
 * assigns; writing picks fields by group and item, then converts and stores. In the positional
 * layout everything passes through scrambled text, while the named layout keeps typed values.
 * Connection strings are protected on the way out and restored on the way in, so settings() holds
 * them in usable form.
 */
#include "data/SettingsRecord.h"

#include "data/ConnectSecrets.h"
#include "data/modOpenControlDB.h"
#include "data/modSecurity.h"
#include "platform/db/DbError.h"
#include "platform/VbConvert.h"
#include "platform/db/Recordset.h"

#include <limits>

namespace rolvek {

namespace {

using Rule = SettingsField::ReadRule;

// The position of LastDate: the named reader tolerates missing columns only after it.
constexpr int LastDatePosition = 18;
// Reading and writing must hand ScrambleText the same value here, or stored rows no longer read
// back.
constexpr int SettingsAlphabet = 1;
const QString DateFormat = QStringLiteral("MM/dd/yyyy");

RtError typeMismatch()
{
    return RtError(13, "Type mismatch");
}

short toShort(const QString& text)
{
    return CInt(text);
}

bool toBool(const QString& text)
{
    return CBool(text);
}

// "3/7/2024 14:05" is cut at the space and read as 7 March, since the month-first form is tried
// first. An empty text matches neither form and raises error 13.
QDate toDate(const QString& text)
{
    // A date with a time of day counts by its date.
    const QString day = text.trimmed().section(' ', 0, 0);
    for (const char* format : {"M/d/yyyy", "yyyy-MM-dd"}) {
        const QDate d = QDate::fromString(day, format);
        if (d.isValid())
            return d;
    }
    throw typeMismatch();
}

QDate dateOf(const QVariant& value)
{
    if (value.typeId() == QMetaType::QDate || value.typeId() == QMetaType::QDateTime)
        return value.toDate();
    return toDate(value.toString());
}

// Text goes through CBool; other types must convert to a number, so a date, for one, raises error
// 13.
bool boolOf(const QVariant& value)
{
    if (value.typeId() == QMetaType::QString)
        return toBool(value.toString());
    bool ok = false;
    const int number = value.toInt(&ok);
    if (!ok)
        throw typeMismatch();
    return BoolValue(short(number)) != 0;
}

short shortOf(const QVariant& value)
{
    return toShort(value.toString());
}

bool empty(const QVariant& value)
{
    return value.isNull() || value.toString().isEmpty();
}

// Null is refused under each of the three rules, so the member keeps its value. An empty text is
// refused only under WhenNotEmpty; under the other rules it reaches the conversion.
bool takes(const SettingsField& field, const QVariant& stored)
{
    if (stored.isNull())
        return false;
    return field.rule != Rule::WhenNotEmpty || !empty(stored);
}

QString restored(const SettingsField& field, const QString& text)
{
    return field.holdsSecrets ? restoreConnectString(text) : text;
}

// Positions are column indexes of the positional layout and have gaps (11 is followed by 13), so
// they must not be renumbered. They also decide which columns readNamedSettings lets be missing.
std::vector<SettingsField> makeFields()
{
    using namespace SettingsGroup;
    return {
        {3, "Version", Rule::Always, 0, -1, &Settings::Version},
        {6, "ProviderIndex", Rule::WhenNotEmpty, DataConnection, -1, &Settings::ProviderIndex},
        {7, "dbConnect", Rule::WhenNotEmpty, DataConnection, -1, &Settings::dbConnect, true},
        {8, "Opt0", Rule::Always, Options, 0, &Settings::Opt0},
        {9, "Opt1", Rule::Always, Options, 1, &Settings::Opt1},
        {10, "Opt2", Rule::Always, Options, 2, &Settings::Opt2},
        {11, "Opt3", Rule::Always, Options, 3, &Settings::Opt3},
        {13, "Website", Rule::WhenNotEmpty, WebLinks, -1, &Settings::Website},
        {14, "WebName", Rule::WhenNotEmpty, WebLinks, -1, &Settings::WebName},
        {15, "TechSupportEmail", Rule::WhenNotEmpty, WebLinks, -1, &Settings::TechSupportEmail},
        {16, "MDACVersion", Rule::WhenNotEmpty, 0, -1, &Settings::MDACVersion},
        {17, "Interval", Rule::Always, UpdateCheck, -1, &Settings::Interval},
        {18, "LastDate", Rule::WhenNotEmpty, UpdateCheck, -1, &Settings::LastDate},
        {19, "IsServerProduct", Rule::WhenNotNull, 0, -1, &Settings::IsServerProduct},
        {21, "UOpt0", Rule::Always, UserOptions, 0, &Settings::UOpt0},
        {22, "UOpt1", Rule::Always, UserOptions, 1, &Settings::UOpt1},
        {23, "UOpt2", Rule::Always, UserOptions, 2, &Settings::UOpt2},
        {24, "UOpt3", Rule::Always, UserOptions, 3, &Settings::UOpt3},
        {25, "UField0", Rule::Always, UserFields, 0, &Settings::UField0},
        {26, "UField1", Rule::Always, UserFields, 1, &Settings::UField1},
        {27, "UField2", Rule::Always, UserFields, 2, &Settings::UField2},
        {28, "UField3", Rule::Always, UserFields, 3, &Settings::UField3},
        {32, "WebSite2", Rule::Always, 0, -1, &Settings::WebSite2},
        {33, "WebName2", Rule::Always, 0, -1, &Settings::WebName2},
    };
}

// Joins one lambda per member type into a single visitor; a type added to the variant without its
// lambda does not compile.
template <class... Ts> struct Overloaded : Ts...
{
    using Ts::operator()...;
};

} // namespace

const std::vector<SettingsField>& settingsFields()
{
    static const std::vector<SettingsField> fields = makeFields();
    return fields;
}

QString settingsText(const SettingsField& field)
{
    return std::visit(Overloaded{
                          [](QString Settings::*g) { return settings().*g; },
                          [](short Settings::*g) { return QString::number(settings().*g); },
                          [](bool Settings::*g) { return QString(settings().*g ? "-1" : "0"); },
                          [](QDate Settings::*g) {
                              // An invalid date becomes an empty text, because toDate could not
                              // read back anything else as "no date".
                              return (settings().*g).isValid() ? (settings().*g).toString(DateFormat) : QString();
                          },
                      },
                      field.member);
}

void setFromSettingsText(const SettingsField& field, const QString& text)
{
    // The conversion runs before the assignment, so a text that does not convert leaves the member
    // as it was.
    std::visit(Overloaded{
                   [&](QString Settings::*g) { settings().*g = restored(field, text); },
                   [&](short Settings::*g) { settings().*g = toShort(text); },
                   [&](bool Settings::*g) { settings().*g = toBool(text); },
                   [&](QDate Settings::*g) { settings().*g = toDate(text); },
               },
               field.member);
}

QVariant settingsValue(const SettingsField& field)
{
    return std::visit(Overloaded{
                          [](QString Settings::*g) { return QVariant(settings().*g); },
                          [](short Settings::*g) { return QVariant(int(settings().*g)); },
                          [](bool Settings::*g) { return QVariant(int(BoolValue(settings().*g))); },
                          [](QDate Settings::*g) {
                              // An invalid date is stored as a Null that still has the date type;
                              // takes() then skips it on the next read.
                              return (settings().*g).isValid() ? QVariant(settings().*g)
                                                               : QVariant(QMetaType::fromType<QDate>());
                          },
                      },
                      field.member);
}

void setFromSettingsValue(const SettingsField& field, const QVariant& value)
{
    std::visit(Overloaded{
                   [&](QString Settings::*g) { settings().*g = restored(field, value.toString()); },
                   [&](short Settings::*g) { settings().*g = shortOf(value); },
                   [&](bool Settings::*g) { settings().*g = boolOf(value); },
                   [&](QDate Settings::*g) { settings().*g = dateOf(value); },
               },
               field.member);
}

// Needs a column for each position in the table: a row of 33 columns ends at index 32, so WebName2
// at 33 raises the item-not-found error. Fields handled before the error keep their new values.
void readPositionalSettings(const Recordset& row)
{
    for (const SettingsField& field : settingsFields()) {
        if (field.position >= row.fieldCount())
            throw itemNotFoundError(QString::number(field.position));
        const QVariant stored = row.field(field.position);
        // The rule is tested on the stored text, before it is unscrambled.
        if (takes(field, stored))
            setFromSettingsText(field, ScrambleText(stored.toString(), 1, SettingsAlphabet));
    }
}

void readNamedSettings(const Recordset& row)
{
    for (const SettingsField& field : settingsFields()) {
        // Version up to LastDate are read without this test. A later column that is missing, such
        // as IsServerProduct at 19, leaves its member untouched.
        if (field.position > LastDatePosition && !row.hasField(field.name))
            continue;
        const QVariant stored = row.field(field.name);
        if (takes(field, stored))
            setFromSettingsValue(field, stored);
    }
}

void writeSettingsGroup(Recordset& row, short group, short item, bool named)
{
    for (const SettingsField& field : settingsFields()) {
        // Options with item 2 writes Opt2 alone, while DataConnection with item 0 writes both
        // ProviderIndex and dbConnect, whose item is -1. Group 0 writes nothing, even when asked
        // for by that number.
        if (field.group == 0 || field.group != group || (field.item >= 0 && field.item != item))
            continue;
        if (named) {
            QVariant value = settingsValue(field);
            // Only the copy bound for the row is protected; the member in settings() stays as it
            // is.
            if (field.holdsSecrets)
                value = protectConnectString(value.toString());
            row.setField(field.name, value);
        } else {
            QString text = settingsText(field);
            if (field.holdsSecrets)
                text = protectConnectString(text);
            // Protection comes before scrambling because reading undoes them in the opposite
            // order: unscramble first, then restore. The column is found by position, so its name
            // need not match field.name.
            row.setField(row.fieldName(field.position), ScrambleText(text, 0, SettingsAlphabet));
        }
    }
}

} // namespace rolvek
