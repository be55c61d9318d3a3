#pragma once

#include <QDate>
#include <QString>

#include <functional>
#include <optional>

namespace rolvek {

// The report period of the report window's calendars, by the report's range code: its tens name the
// period group (0 day, 1 week, 2 month, 3 year, 4 fiscal year), its units the period in the group
// (0 the current one, 1 the one before, 2 the one after); 90 runs from 1 January 1900 to today.
struct ReportPeriod
{
    QDate start;
    QDate end;
};

// The first day of the fiscal year that holds a day.
using FiscalYearStart = std::function<QDate(const QDate& day)>;

// "Date", "Week", "Month", "Year", "Fiscal Year", or empty for a code of no group.
QString periodGroupWord(int rangeCode);

// The captions of the start and end calendar's labels for the date flags (1 start, 2 end, 3 both);
// nothing for other flags, which leave the captions as they are.
std::optional<std::pair<QString, QString>> periodCaptions(int rangeCode, int dateFlags);

// The preset period of a range code; nothing for a code the presets do not know.
std::optional<ReportPeriod> presetPeriod(int rangeCode, const QDate& today, const FiscalYearStart& fiscalStart);

// The period the calendars hold, fitted to the group of the range code (dates flags 3: unchanged).
ReportPeriod fittedPeriod(int rangeCode, int dateFlags, const ReportPeriod& held, const QDate& today,
                          const FiscalYearStart& fiscalStart);

// The Monday of the week that holds the day.
QDate mondayOf(const QDate& day);

} // namespace rolvek
