#pragma once

#include "postage/PostageMath.h"

#include <QDate>
#include <QString>

#include <optional>

namespace rolvek {

// A rate row: first ounce, each additional ounce, the non-standard surcharge, the row's effective
// date and the heaviest weight its tier serves (held exactly: a 3.5-ounce tier must not let 3.6
// ounces through).
struct PostRates
{
    Currency PostRate1;
    Currency PostRate2;
    Currency PostRate3;
    QDate PostRateDate;
    Ounces PostMaxOunces;
};

// The rates in force: the row loaded last.
inline PostRates& ratesInForce()
{
    static PostRates rates;
    return rates;
}

// What a load of the rates found.
enum class RateLoad {
    Loaded, // a tier of the rates in force serves the weight; ratesInForce() holds it
    NoTier, // no tier serves it: the notice was shown, PostMaxOunces is the heaviest tier in force
    NoRates // the table holds no rates at all: the notice was shown, nothing can be priced
};

// The effective date whose rates are in force on the day: the newest on or before it, else (only
// rates to come) the newest of all. Invalid when the table is empty.
QDate RateDateInForce(const QDate& today);

// A rate set as the setup window shows and edits it: the first tier of its date.
struct RateSet
{
    Currency rate1, rate2, rate3;
    QDate effective;
};

// The newest saved rate set, in force or still to come; nothing when the table holds no rates.
std::optional<RateSet> NewestRateSet();

// Loads the tier of the rates in force that serves the weight (any weight when it is 0 or less):
// the tightest tier, or with takeLast the widest, ties going to the smaller first-ounce rate (the
// larger with takeLast). Reports a weight no tier serves and an empty table itself.
RateLoad LoadPostalRates(const Ounces& weightOz, bool takeLast);

// True when the named envelope is not a standard letter for postage: longer than 11-1/2", higher
// than 6-1/8", or of an aspect ratio outside 1.3 to 2.5; also when no envelope has that name.
bool rtnIsOversize(const QString& envelopeName);

} // namespace rolvek
