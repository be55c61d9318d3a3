#include "platform/VbConvert.h"

#include "platform/RtError.h"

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
    for (const QChar c : text) {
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
    return digit ? number : QString();
}

double Val(const QString& text)
{
    bool ok = false;
    const double value = valText(text).toDouble(&ok);
    return ok ? value : 0;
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
