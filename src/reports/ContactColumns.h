#pragma once

#include <QFont>
#include <QList>
#include <QString>
#include <QVariant>

namespace rolvek {

// A part of a joined column and the separator written before it when a part stands before it.
struct JoinPart
{
    QVariant value;
    QString separatorBefore;
};

// The parts that are present (not Null, not blank), trimmed, each after its separator when another
// part precedes it; Null when none is present. "Smith" without a first name stays "Smith".
QVariant joinPresent(const QList<JoinPart>& parts);

// "Last, First", or the one name there is.
QVariant contactName(const QVariant& lastName, const QVariant& firstName);
// "Last, First" as it fits a box of that width (twips) in that font: a name too long for it keeps the
// start of the first name in view and cuts the surname instead.
QVariant fittedContactName(const QVariant& lastName, const QVariant& firstName, const QFont& font, double width);
// "City, State  Zip" from what is present.
QVariant cityStateZip(const QVariant& city, const QVariant& state, const QVariant& zip);
// "area number", or the number alone; Null without a number, since an area code alone is no number.
QVariant phoneNumber(const QVariant& areaCode, const QVariant& number);

} // namespace rolvek
