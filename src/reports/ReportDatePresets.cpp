#include "reports/ReportDatePresets.h"

namespace rolvek {

namespace {

QDate firstOfMonth(const QDate& day)
{
    return QDate(day.year(), day.month(), 1);
}

ReportPeriod wholeMonth(const QDate& day)
{
    const QDate first = firstOfMonth(day);
    return {first, first.addMonths(1).addDays(-1)};
}

ReportPeriod wholeYear(int year)
{
    return {QDate(year, 1, 1), QDate(year, 12, 31)};
}

ReportPeriod fiscalYear(const QDate& day, const FiscalYearStart& fiscalStart)
{
    const QDate start = fiscalStart(day);
    return {start, start.addYears(1).addDays(-1)};
}

ReportPeriod week(const QDate& day)
{
    const QDate monday = mondayOf(day);
    return {monday, monday.addDays(6)};
}

ReportPeriod oneDay(const QDate& day)
{
    return {day, day};
}

} // namespace

QDate mondayOf(const QDate& day)
{
    return day.addDays(1 - day.dayOfWeek());
}

QString periodGroupWord(int rangeCode)
{
    if (rangeCode < 0 || rangeCode > 49)
        return {};
    static const char* const words[] = {"Date", "Week", "Month", "Year", "Fiscal Year"};
    return words[rangeCode / 10];
}

std::optional<std::pair<QString, QString>> periodCaptions(int rangeCode, int dateFlags)
{
    const QString word = periodGroupWord(rangeCode);
    switch (dateFlags) {
    case 1:
        return std::pair{"Report for " + word + " of:", "Report for " + word + " of:"};
    case 2:
        return std::pair{"Report for " + word + " ending:", "Report for " + word + " ending:"};
    case 3:
        return std::pair{QString("Begin Report on:"), QString("Report on Records Through:")};
    default:
        return std::nullopt;
    }
}

std::optional<ReportPeriod> presetPeriod(int rangeCode, const QDate& today, const FiscalYearStart& fiscalStart)
{
    switch (rangeCode) {
    case 0:
        return oneDay(today);
    case 1:
        return oneDay(today.addDays(-1));
    case 2:
        return oneDay(today.addDays(1));
    case 10:
        return week(today);
    case 11:
        return week(today.addDays(-7));
    case 12:
        return week(today.addDays(7));
    case 20:
        return wholeMonth(today);
    case 21:
        return wholeMonth(today.addMonths(-1));
    case 22:
        return wholeMonth(today.addMonths(1));
    case 30:
        return wholeYear(today.year());
    case 31:
        return wholeYear(today.year() - 1);
    case 32:
        return wholeYear(today.year() + 1);
    case 40:
        return fiscalYear(today, fiscalStart);
    case 41:
        return fiscalYear(today.addYears(-1), fiscalStart);
    case 42:
        return fiscalYear(today.addYears(1), fiscalStart);
    case 90:
        return ReportPeriod{QDate(1900, 1, 1), today};
    default:
        return std::nullopt;
    }
}

ReportPeriod fittedPeriod(int rangeCode, int dateFlags, const ReportPeriod& held, const QDate& today,
                          const FiscalYearStart& fiscalStart)
{
    if (dateFlags == 3 || rangeCode < 0 || rangeCode > 49)
        return held;
    switch (rangeCode / 10) {
    case 0:
        return {held.end, held.end};
    case 1:
        return {held.end.addDays(-6), held.end};
    case 2:
        return wholeMonth(held.start);
    case 3:
        return wholeYear(held.end.year());
    default:
        return fiscalYear(today, fiscalStart);
    }
}

} // namespace rolvek
