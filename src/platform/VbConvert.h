#pragma once

#include <QString>
#include <QVariant>

namespace rolvek {

// The original's conversions, one place for all: each throws the RtError the original raised.

// Val: the number a text begins with, blanks, tabs and line feeds skipped anywhere, one sign first,
// one decimal point and an exponent after "e" or "d" ("3 sec" gives 3, "1 2" gives 12, "1e3" and
// "1D3" 1000); 0 when it begins with no number, an infinity beyond the range of a double. Only the
// digits 0 to 9 are digits.
double Val(const QString& text);
// The number Val reads, as the text of its sign, digits and point ("-2.5" of "- 2 .5x"), an
// exponent written out in full ("1000" of "1e3"); empty when the text begins with no number. For
// readers that keep every digit exactly.
QString valText(const QString& text);

// The number of a text's leading digits after leading blanks, held as a 16-bit integer: 0 when
// it begins with no digit, 32767 for anything larger ("4b" gives 4, "70000" 32767).
short leadingDigits(const QString& text);

// CBool: "True" and "False" (any case, blanks around) or a number, non-zero being true. Null: 94;
// anything else: 13.
bool CBool(const QVariant& value);

// CInt and CLng: a number or a text of one, rounded half to even. Null: 94; no number: 13;
// outside the 16- or 32-bit range: 6.
short CInt(const QVariant& value);
int CLng(const QVariant& value);

// The whole number a rounded value gives, half to even; 6 outside the range of the type.
short CIntOf(double value);
int CLngOf(double value);

// A number as the original's IsNumeric reads it: True is -1, a text is a number without its
// surrounding blanks. False for Null and for a text that is no number.
bool vbNumber(const QVariant& value, double* number);

} // namespace rolvek
