#pragma once

#include <QString>
#include <QVariant>
#include <QtGlobal>

namespace rolvek {

// A number of ounces held exactly as written: a typed weight of 2.1 is 2.1, not the nearest binary
// fraction below it, so an ounce that has begun by a tenth is always charged.
class Ounces
{
public:
    Ounces() = default;
    // The number Val reads from a typed text, digit for digit.
    static Ounces fromText(const QString& text);
    // A stored number (text from a server's decimal column, or a floating-point value).
    static Ounces fromVariant(const QVariant& value);
    static Ounces whole(qint64 ounces);

    bool isPositive() const;
    // The ounces paid at the additional-ounce rate: Int(w + 0.9) - 1, exactly.
    qint64 extraOunces() const;
    // " 2.5", " 20", "-3": with a leading blank when not negative.
    QString vbStr() const;
    // Plain decimal text, "2.5", for a statement or a bound value.
    QString text() const;
    double toDouble() const;

    friend int compare(const Ounces& a, const Ounces& b);
    friend bool operator<(const Ounces& a, const Ounces& b) { return compare(a, b) < 0; }
    friend bool operator>(const Ounces& a, const Ounces& b) { return compare(a, b) > 0; }
    friend bool operator==(const Ounces& a, const Ounces& b) { return compare(a, b) == 0; }

private:
    bool m_negative = false;
    qint64 m_whole = 0;
    QString m_fraction; // decimal digits after the point, without trailing zeros
};

// A currency amount in ten-thousandths of a dollar, as the rate columns hold it.
class Currency
{
public:
    Currency() = default;
    static Currency fromUnits(qint64 units) { return Currency(units); }
    static Currency fromCents(qint64 cents) { return Currency(cents * 100); }
    // A stored amount; Null is 0. Digits past the fourth decimal are rounded, halves away from zero.
    static Currency fromVariant(const QVariant& value);

    qint64 units() const { return m_units; }
    // The amount rounded to whole cents, halves away from zero, as the "0.00" display shows it.
    qint64 cents() const;
    // "0.40"
    QString format00() const;
    // The shortest decimal text: 0.40 is "0.4", 1 is "1".
    QString plainText() const;
    // A decimal value for the database.
    QString text() const;

    friend bool operator==(Currency a, Currency b) { return a.m_units == b.m_units; }

private:
    explicit Currency(qint64 units) : m_units(units) {}
    qint64 m_units = 0;
};

// Cents as a stamp shows them: "44¢", "1¢", "100¢".
QString centsText(qint64 cents);
// An amount of cents as "$#,##0.00;($#,##0.00)": "$1.05", "$1,234.00", "($0.20)".
QString dollarsText(qint64 cents);
// A count as "#,##0;-#,##0": "1,024".
QString countText(qint64 count);

// Whether the whole text, blanks around it aside, is one number: a sign, digits and at most one
// decimal point (".32", "00", "1.5").
bool isNumericText(const QString& text);

} // namespace rolvek
