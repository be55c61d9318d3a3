#pragma once

#include <QFont>
#include <QString>
#include <QVariant>

namespace rolvek {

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
