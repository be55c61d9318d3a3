#include "platform/VbConvert.h"

#include "platform/RtError.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace rolvek {

namespace {

constexpr int TypeMismatch = 13;

// What Val skips: blanks, tabs and line feeds, not carriage returns.
bool isBlank(QChar c)
{
    return c == ' ' || c == '\t' || c == '\n';
}

// A power of ten beyond this is held at it: the number is then out of every range already, and
// its text stays short.
constexpr int ExponentLimit = 400;

// The exponent after a number's digits ("e", "E", "d" or "D", a sign, digits; blanks skipped as in
// the number), 0 when none follows; held within the limit.
int exponentAt(const QString& text, qsizetype i)
{
    auto skipBlanks = [&] {
        while (i < text.size() && isBlank(text[i]))
            ++i;
    };
    if (i >= text.size() || !QString("eEdD").contains(text[i]))
        return 0;
    ++i;
    skipBlanks();
    const bool negative = i < text.size() && text[i] == '-';
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        ++i;
    int exponent = 0;
    for (skipBlanks(); i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, skipBlanks())
        exponent = std::min(exponent * 10 + (text[i].unicode() - '0'), 10 * ExponentLimit);
    return negative ? -exponent : exponent;
}

// A sign, digits and point moved by a power of ten, written out in full: exact readers keep every
// digit, and 1e3 is 1000 to them as to Val.
QString shiftedDecimal(const QString& number, int exponent)
{
    const bool signed_ = number.startsWith('-') || number.startsWith('+');
    const QString sign = signed_ ? number.left(1) : QString();
    QString digits = signed_ ? number.mid(1) : number;
    qsizetype point = digits.indexOf('.');
    if (point < 0)
        point = digits.size();
    else
        digits.remove(point, 1);
    // The point's place among the significant digits: 0.d1d2... times ten to `place`.
    const qsizetype leadingZeros =
        std::find_if(digits.cbegin(), digits.cend(), [](QChar c) { return c != '0'; }) - digits.cbegin();
    if (leadingZeros == digits.size())
        return sign + "0";
    digits.remove(0, leadingZeros);
    const qsizetype place = std::clamp<qsizetype>(point - leadingZeros + exponent, -ExponentLimit, ExponentLimit);
    if (place <= -ExponentLimit)
        return sign + "0";
    if (place <= 0)
        return sign + "0." + QString(-place, '0') + digits;
    if (place < digits.size())
        return sign + digits.left(place) + "." + digits.mid(place);
    return sign + digits + QString(place - digits.size(), '0');
}

template <class Int> Int rounded(double value)
{
    const double whole = std::nearbyint(value); // the default rounding: half to even
    if (!std::isfinite(whole) || whole > std::numeric_limits<Int>::max() || whole < std::numeric_limits<Int>::min())
        throw RtError(Err::Overflow);
    return Int(whole);
}

double numberOf(const QVariant& value)
{
    if (value.isNull())
        throw RtError(Err::InvalidUseOfNull);
    double number = 0;
    if (!vbNumber(value, &number))
        throw RtError(TypeMismatch);
    return number;
}

} // namespace

QString valText(const QString& text)
{
    QString number;
    bool point = false;
    bool digit = false;
    qsizetype i = 0;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (isBlank(c))
            continue;
        if (number.isEmpty() && (c == '-' || c == '+')) {
            number += c;
        } else if (c >= '0' && c <= '9') {
            digit = true;
            number += c;
        } else if (c == '.' && !point) {
            point = true;
            number += c;
        } else {
            break;
        }
    }
    if (!digit)
        return {};
    const int exponent = exponentAt(text, i);
    return exponent == 0 ? number : shiftedDecimal(number, exponent);
}

double Val(const QString& text)
{
    const QString number = valText(text);
    if (number.isEmpty())
        return 0;
    bool ok = false;
    const double value = number.toDouble(&ok);
    // Only a number beyond the range of a double fails to convert here.
    if (!ok)
        return number.startsWith('-') ? -std::numeric_limits<double>::infinity()
                                      : std::numeric_limits<double>::infinity();
    return value;
}

short leadingDigits(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && text[i].isSpace())
        ++i;
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = qMin<long long>(value * 10 + (text[i].unicode() - '0'), std::numeric_limits<short>::max());
    return short(value);
}

bool vbNumber(const QVariant& value, double* number)
{
    if (value.isNull())
        return false;
    if (value.typeId() == QMetaType::Bool) {
        *number = value.toBool() ? -1 : 0;
        return true;
    }
    bool ok = false;
    if (value.typeId() == QMetaType::QString || value.typeId() == QMetaType::QByteArray)
        *number = value.toString().trimmed().toDouble(&ok);
    else
        *number = value.toDouble(&ok);
    // Qt's reading also takes "inf" and "nan", which are no numbers to VB.
    return ok && std::isfinite(*number);
}

bool CBool(const QVariant& value)
{
    if (value.isNull())
        throw RtError(Err::InvalidUseOfNull);
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    const QString text = value.toString().trimmed();
    if (text.compare("True", Qt::CaseInsensitive) == 0)
        return true;
    if (text.compare("False", Qt::CaseInsensitive) == 0)
        return false;
    return numberOf(value) != 0;
}

short CIntOf(double value)
{
    return rounded<short>(value);
}

int CLngOf(double value)
{
    return rounded<int>(value);
}

short CInt(const QVariant& value)
{
    return CIntOf(numberOf(value));
}

int CLng(const QVariant& value)
{
    return CLngOf(numberOf(value));
}

} // namespace rolvek
