#include "postage/PostalRates.h"

#include "common/Trap.h"
#include "data/modOpenDatabases.h"
#include "framework/modFormControls.h"
#include "platform/dialogs/MsgBox.h"
#include "platform/db/Recordset.h"
#include "platform/windows/MainForm.h"

#include <QWidget>

namespace rolvek {

namespace {

// A date column as a day: local files hold ISO text, servers a date; a time of day is dropped.
QDate dayOf(const QVariant& value)
{
    if (value.isNull())
        return {};
    if (value.typeId() == QMetaType::QString)
        return QDate::fromString(value.toString().left(10), Qt::ISODate);
    return value.toDate();
}

QDate newestDate(const QString& where, const QVariantList& params)
{
    Recordset rs = DataConn.OpenRecordset("SELECT MAX(EffectiveDate) AS MaxEffectiveDate FROM Rates" + where,
                                          CursorType::Static, LockType::ReadOnly, params);
    const QDate newest = dayOf(rs.field("MaxEffectiveDate"));
    rs.Close();
    return newest;
}

struct Tier
{
    Currency rate1, rate2, rate3;
    QDate effective;
    Ounces maxOunces;
    bool hasMaxOunces = false;
};

QList<Tier> tiersOf(const QDate& day)
{
    // A whole day, so that a date stored with a time of day still belongs to it.
    Recordset rs = DataConn.OpenRecordset("SELECT * FROM Rates WHERE EffectiveDate >= ? AND EffectiveDate < ? "
                                          "ORDER BY MaxOunces, Rate1",
                                          CursorType::Static, LockType::ReadOnly, {day, day.addDays(1)});
    QList<Tier> tiers;
    for (; !rs.atEOF(); rs.MoveNext()) {
        Tier t;
        t.rate1 = Currency::fromVariant(rs.field("Rate1"));
        t.rate2 = Currency::fromVariant(rs.field("Rate2"));
        t.rate3 = Currency::fromVariant(rs.field("Rate3"));
        t.effective = dayOf(rs.field("EffectiveDate"));
        t.hasMaxOunces = !rs.isNull("MaxOunces");
        t.maxOunces = Ounces::fromVariant(rs.field("MaxOunces"));
        tiers << t;
    }
    rs.Close();
    return tiers;
}

std::optional<Tier> tierFor(const QList<Tier>& tiers, const Ounces& weight, bool takeLast)
{
    std::optional<Tier> chosen;
    for (const Tier& t : tiers) {
        const bool serves = !weight.isPositive() || (t.hasMaxOunces && !(t.maxOunces < weight));
        if (!serves)
            continue;
        chosen = t;
        if (!takeLast)
            break;
    }
    return chosen;
}

Ounces heaviestTier(const QList<Tier>& tiers)
{
    Ounces heaviest;
    for (const Tier& t : tiers) {
        if (t.hasMaxOunces && t.maxOunces > heaviest)
            heaviest = t.maxOunces;
    }
    return heaviest;
}

void showNoTierNotice(const Ounces& weight)
{
    MsgBox("No rate information was found for Letters/Packages weighing" + weight.vbStr() + " ounces." + "\r\n" +
               "Please select 'setup' from the main menu to enter postal rate information for " +
               "Letters/Packages of this weight.",
           vbInformation);
}

void showNoRatesNotice()
{
    MsgBox(QString("No postal rates have been entered.") + "\r\n" +
               "Please select 'setup' from the main menu to enter postal rate information.",
           vbInformation);
}

} // namespace

QDate RateDateInForce(const QDate& today)
{
    const QDate inForce = newestDate(" WHERE EffectiveDate < ?", {today.addDays(1)});
    return inForce.isValid() ? inForce : newestDate(QString(), {});
}

std::optional<RateSet> NewestRateSet()
{
    const QDate newest = newestDate(QString(), {});
    const QList<Tier> tiers = newest.isValid() ? tiersOf(newest) : QList<Tier>();
    if (tiers.isEmpty())
        return std::nullopt;
    const Tier& first = tiers.first();
    return RateSet{first.rate1, first.rate2, first.rate3, first.effective};
}

RateLoad LoadPostalRates(const Ounces& weightOz, bool takeLast)
{
    RateLoad result = RateLoad::NoRates;
    Trap("LoadPostalRates", [&] {
        SetWaitCursor();
        const QDate inForce = RateDateInForce(QDate::currentDate());
        SetStatusBar(mainForm(), "Loading Stamp Rates");
        const QList<Tier> tiers = inForce.isValid() ? tiersOf(inForce) : QList<Tier>();
        if (tiers.isEmpty()) {
            SetDefaultCursor();
            ratesInForce().PostMaxOunces = Ounces();
            showNoRatesNotice();
            return;
        }
        const std::optional<Tier> tier = tierFor(tiers, weightOz, takeLast);
        if (!tier) {
            SetDefaultCursor();
            showNoTierNotice(weightOz);
            // Only the rates in force decide what can be priced: a heavier weight is refused.
            ratesInForce().PostMaxOunces = heaviestTier(tiers);
            result = RateLoad::NoTier;
            return;
        }
        ratesInForce() = {tier->rate1, tier->rate2, tier->rate3, tier->effective, tier->maxOunces};
        result = RateLoad::Loaded;
        SetDefaultCursor();
    });
    return result;
}

bool rtnIsOversize(const QString& envelopeName)
{
    bool oversize = true;
    Trap("rtnIsOversize", [&] {
        Recordset rs = DataConn.OpenRecordset("SELECT Height, Width FROM Envelopes WHERE Name = ?", CursorType::Static,
                                              LockType::ReadOnly, {envelopeName});
        if (rs.atEOF() || rs.isNull("Height") || rs.isNull("Width"))
            return;
        const float height = rs.field("Height").toFloat();
        const float width = rs.field("Width").toFloat();
        rs.Close();
        const float length = height > width ? height : width;
        const float across = height > width ? width : height;
        const float ratio = length / across;
        const bool letter = length <= 11.5f && across <= 6.125f && ratio >= 1.3f && ratio <= 2.5f;
        oversize = !letter;
    });
    return oversize;
}

} // namespace rolvek
