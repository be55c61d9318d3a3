#include "postage/PostageMath.h"

#include "platform/VbConvert.h"

#include <QLocale>

#include <cmath>

namespace rolvek {

namespace {

struct DecimalText
{
    bool negative = false;
    QString whole;    // digits before the point, possibly empty
    QString fraction; // digits after it
};

// The leading number of a text as Val reads it, kept as its decimal digits: a weight or an amount
// as a double would lose the tenth or the cent that decides a tier or a price.
DecimalText leadingDecimal(const QString& text)
{
    QString number = valText(text);
    DecimalText d;
    d.negative = number.startsWith('-');
    if (number.startsWith('-') || number.startsWith('+'))
        number.remove(0, 1);
    const qsizetype point = number.indexOf('.');
    d.whole = point < 0 ? number : number.left(point);
    d.fraction = point < 0 ? QString() : number.mid(point + 1);
    while (d.fraction.endsWith('0'))
        d.fraction.chop(1);
    return d;
}

// No weight or amount comes near this many ounces or dollars; a longer number is held at it, so
// that it fails every check as too large rather than wrapping round to a small one.
constexpr qint64 WholeLimit = 100'000'000'000'000;

qint64 wholeOf(const QString& digits)
{
    qint64 value = 0;
    for (const QChar c : digits) {
        value = value * 10 + (c.unicode() - '0');
        if (value >= WholeLimit)
            return WholeLimit;
    }
    return value;
}

// A stored number as decimal text: servers hand decimal columns over as text already.
QString storedNumberText(const QVariant& value)
{
    if (value.typeId() == QMetaType::QString || value.typeId() == QMetaType::QByteArray)
        return value.toString();
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float)
        return QString::number(value.toDouble(), 'f', 10);
    return value.toString();
}

} // namespace

Ounces Ounces::fromText(const QString& text)
{
    const DecimalText d = leadingDecimal(text);
    Ounces o;
    o.m_whole = wholeOf(d.whole);
    o.m_fraction = d.fraction;
    o.m_negative = d.negative && (o.m_whole != 0 || !o.m_fraction.isEmpty());
    return o;
}

Ounces Ounces::fromVariant(const QVariant& value)
{
    return value.isNull() ? Ounces() : fromText(storedNumberText(value));
}

Ounces Ounces::whole(qint64 ounces)
{
    Ounces o;
    o.m_negative = ounces < 0;
    o.m_whole = ounces < 0 ? -ounces : ounces;
    return o;
}

bool Ounces::isPositive() const
{
    return !m_negative && (m_whole > 0 || !m_fraction.isEmpty());
}

qint64 Ounces::extraOunces() const
{
    // Int(w + 0.9) is the whole ounces, and one more once the fraction reaches a tenth.
    if (m_negative)
        return qint64(std::floor(toDouble() + 0.9)) - 1;
    const bool begunByATenth = !m_fraction.isEmpty() && m_fraction.at(0) >= '1';
    return m_whole + (begunByATenth ? 1 : 0) - 1;
}

QString Ounces::text() const
{
    QString t = QString::number(m_whole);
    if (!m_fraction.isEmpty())
        t += '.' + m_fraction;
    return m_negative ? '-' + t : t;
}

QString Ounces::vbStr() const
{
    return m_negative ? text() : ' ' + text();
}

double Ounces::toDouble() const
{
    return text().toDouble();
}

int compare(const Ounces& a, const Ounces& b)
{
    if (a.m_negative != b.m_negative)
        return a.m_negative ? -1 : 1;
    const int sign = a.m_negative ? -1 : 1;
    if (a.m_whole != b.m_whole)
        return a.m_whole < b.m_whole ? -sign : sign;
    const qsizetype n = std::max(a.m_fraction.size(), b.m_fraction.size());
    const QString fa = a.m_fraction.leftJustified(n, '0');
    const QString fb = b.m_fraction.leftJustified(n, '0');
    const int c = fa.compare(fb);
    return c == 0 ? 0 : (c < 0 ? -sign : sign);
}

Currency Currency::fromVariant(const QVariant& value)
{
    if (value.isNull())
        return Currency();
    const DecimalText d = leadingDecimal(storedNumberText(value));
    const QString fraction = d.fraction.leftJustified(5, '0');
    qint64 units = wholeOf(d.whole) * 10000 + wholeOf(fraction.left(4));
    if (fraction.at(4) >= '5')
        ++units;
    return Currency(d.negative ? -units : units);
}

qint64 Currency::cents() const
{
    const qint64 magnitude = (std::abs(m_units) + 50) / 100;
    return m_units < 0 ? -magnitude : magnitude;
}

QString Currency::format00() const
{
    const qint64 c = cents();
    const qint64 magnitude = std::abs(c);
    return QString("%1%2.%3").arg(c < 0 ? "-" : "").arg(magnitude / 100).arg(magnitude % 100, 2, 10, QChar('0'));
}

QString Currency::text() const
{
    const qint64 magnitude = std::abs(m_units);
    return QString("%1%2.%3")
        .arg(m_units < 0 ? "-" : "")
        .arg(magnitude / 10000)
        .arg(magnitude % 10000, 4, 10, QChar('0'));
}

QString Currency::plainText() const
{
    QString t = text();
    while (t.endsWith('0'))
        t.chop(1);
    if (t.endsWith('.'))
        t.chop(1);
    return t;
}

QString centsText(qint64 cents)
{
    return QString::number(cents) + QChar(0x00A2);
}

QString dollarsText(qint64 cents)
{
    const qint64 magnitude = std::abs(cents);
    const QString body = "$" + countText(magnitude / 100) + QString(".%1").arg(magnitude % 100, 2, 10, QChar('0'));
    return cents < 0 ? "(" + body + ")" : body;
}

QString countText(qint64 count)
{
    QString digits = QString::number(std::abs(count));
    for (qsizetype i = digits.size() - 3; i > 0; i -= 3)
        digits.insert(i, ',');
    return count < 0 ? "-" + digits : digits;
}

// Not the platform's IsNumeric reading (vbNumber), which also takes exponents ("1e2"), "inf" and
// "nan": a rate or stamp value passes only as the plain decimal text that the exact reading above
// stores digit for digit.
bool isNumericText(const QString& text)
{
    const QString t = text.trimmed();
    qsizetype i = (t.startsWith('-') || t.startsWith('+')) ? 1 : 0;
    bool digit = false;
    bool point = false;
    for (; i < t.size(); ++i) {
        const QChar c = t.at(i);
        if (c.isDigit() && c.unicode() < 128)
            digit = true;
        else if (c == '.' && !point)
            point = true;
        else
            return false;
    }
    return digit;
}

} // namespace rolvek
