#pragma once

#include <QChar>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace rolvek {

class SingleInstance;

// Small text, date and path routines shared by the windows.
void CheckDuplicateInstance(SingleInstance& instance);
QString GetShortFilePath(const QString& path);
void ParseString(const QString& text, QStringList& parts, int partCount, QChar delimiter);
QString CompanyText();
void ParseCompanyName();
void InitCommonTables();
// The value read as a date, as "MM/dd/yyyy"; nothing (Null) when it does not read as one.
QVariant FormatDateMDY(const QVariant& value);
QVariant NumericOnly(const QVariant& value, int nullFlag);
// VB's Trim: blanks only, not tabs or line ends.
QString VbTrim(const QString& text);
// The characters of a text as a database column counts them: an emoji outside the basic plane is one.
qsizetype characterCount(QStringView text);
// The first `count` characters (as characterCount counts them) of a text.
QString firstCharacters(const QString& text, qsizetype count);
// The text without control characters (a NUL, a bell, an escape); a tab or line break becomes a
// blank, so the words it parted stay apart.
QString withoutControlCharacters(const QString& text);

} // namespace rolvek
