#include "reports/ReportDatePresets.h"

#include <QtTest>

using namespace rolvek;

namespace {

// The fiscal year of a start month, as the contacts database's INIFile gives it.
FiscalYearStart fiscalStartMonth(int month)
{
    return [month](const QDate& day) { return QDate(day.month() < month ? day.year() - 1 : day.year(), month, 1); };
}

QDate d(int y, int m, int day)
{
    return QDate(y, m, day);
}

} // namespace

class TestReportDates : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void presets_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<int>("fiscalMonth");
        QTest::addColumn<QDate>("start");
        QTest::addColumn<QDate>("end");
        // clang-format off
        QTest::newRow("0 today") << 0 << d(2011, 3, 15) << 1 << d(2011, 3, 15) << d(2011, 3, 15);
        QTest::newRow("1 yesterday on 1 January") << 1 << d(2011, 1, 1) << 1 << d(2010, 12, 31) << d(2010, 12, 31);
        QTest::newRow("2 tomorrow on 31 December") << 2 << d(2011, 12, 31) << 1 << d(2012, 1, 1) << d(2012, 1, 1);
        QTest::newRow("10 on a Monday") << 10 << d(2011, 3, 14) << 1 << d(2011, 3, 14) << d(2011, 3, 20);
        QTest::newRow("10 on a Sunday") << 10 << d(2011, 3, 20) << 1 << d(2011, 3, 14) << d(2011, 3, 20);
        QTest::newRow("11 last week") << 11 << d(2011, 3, 16) << 1 << d(2011, 3, 7) << d(2011, 3, 13);
        QTest::newRow("11 last week, over the year") << 11 << d(2011, 1, 3) << 1 << d(2010, 12, 27) << d(2011, 1, 2);
        QTest::newRow("12 next week") << 12 << d(2011, 3, 16) << 1 << d(2011, 3, 21) << d(2011, 3, 27);
        QTest::newRow("12 next week on a Sunday") << 12 << d(2011, 3, 20) << 1 << d(2011, 3, 21) << d(2011, 3, 27);
        QTest::newRow("20 February of a leap year") << 20 << d(2012, 2, 10) << 1 << d(2012, 2, 1) << d(2012, 2, 29);
        QTest::newRow("21 on 31 March") << 21 << d(2011, 3, 31) << 1 << d(2011, 2, 1) << d(2011, 2, 28);
        QTest::newRow("22 in December") << 22 << d(2011, 12, 15) << 1 << d(2012, 1, 1) << d(2012, 1, 31);
        QTest::newRow("30 this year") << 30 << d(2011, 6, 1) << 1 << d(2011, 1, 1) << d(2011, 12, 31);
        QTest::newRow("31 on 29 February") << 31 << d(2012, 2, 29) << 1 << d(2011, 1, 1) << d(2011, 12, 31);
        QTest::newRow("32 next year") << 32 << d(2011, 6, 1) << 1 << d(2012, 1, 1) << d(2012, 12, 31);
        QTest::newRow("40, July start, in March") << 40 << d(2011, 3, 15) << 7 << d(2010, 7, 1) << d(2011, 6, 30);
        QTest::newRow("40, July start, on 1 July") << 40 << d(2011, 7, 1) << 7 << d(2011, 7, 1) << d(2012, 6, 30);
        QTest::newRow("41, July start") << 41 << d(2011, 3, 15) << 7 << d(2009, 7, 1) << d(2010, 6, 30);
        QTest::newRow("42, July start") << 42 << d(2011, 3, 15) << 7 << d(2011, 7, 1) << d(2012, 6, 30);
        QTest::newRow("40, January start") << 40 << d(2011, 3, 15) << 1 << d(2011, 1, 1) << d(2011, 12, 31);
        QTest::newRow("42, January start") << 42 << d(2011, 3, 15) << 1 << d(2012, 1, 1) << d(2012, 12, 31);
        QTest::newRow("40, December start, in November") << 40 << d(2011, 11, 20) << 12 << d(2010, 12, 1) << d(2011, 11, 30);
        QTest::newRow("90 since 1900") << 90 << d(2011, 3, 15) << 1 << d(1900, 1, 1) << d(2011, 3, 15);
        // clang-format on
    }
    void presets()
    {
        QFETCH(int, code);
        QFETCH(QDate, today);
        QFETCH(int, fiscalMonth);
        QFETCH(QDate, start);
        QFETCH(QDate, end);
        const auto period = presetPeriod(code, today, fiscalStartMonth(fiscalMonth));
        QVERIFY(period);
        QCOMPARE(period->start, start);
        QCOMPARE(period->end, end);
    }

    void codesWithoutPresetLeaveTheCalendars_data()
    {
        QTest::addColumn<int>("code");
        for (int code : {3, 13, 25, 43, 55, 91, -1})
            QTest::newRow(qPrintable(QString::number(code))) << code;
    }
    void codesWithoutPresetLeaveTheCalendars()
    {
        QFETCH(int, code);
        QVERIFY(!presetPeriod(code, d(2011, 3, 15), fiscalStartMonth(1)));
    }

    void captions_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("flags");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        // clang-format off
        QTest::newRow("week, end only") << 15 << 2 << "Report for Week ending:" << "Report for Week ending:";
        QTest::newRow("fiscal year, start only") << 40 << 1 << "Report for Fiscal Year of:" << "Report for Fiscal Year of:";
        QTest::newRow("day, start only") << 0 << 1 << "Report for Date of:" << "Report for Date of:";
        QTest::newRow("month, end only") << 21 << 2 << "Report for Month ending:" << "Report for Month ending:";
        QTest::newRow("year, both") << 30 << 3 << "Begin Report on:" << "Report on Records Through:";
        QTest::newRow("90, start only") << 90 << 1 << "Report for  of:" << "Report for  of:";
        QTest::newRow("55, end only") << 55 << 2 << "Report for  ending:" << "Report for  ending:";
        QTest::newRow("negative, both") << -4 << 3 << "Begin Report on:" << "Report on Records Through:";
        // clang-format on
    }
    void captions()
    {
        QFETCH(int, code);
        QFETCH(int, flags);
        QFETCH(QString, start);
        QFETCH(QString, end);
        const auto captions = periodCaptions(code, flags);
        QVERIFY(captions);
        QCOMPARE(captions->first, start);
        QCOMPARE(captions->second, end);
        QVERIFY(!periodCaptions(code, 0));
        QVERIFY(!periodCaptions(code, 4));
    }

    void heldDatesFitThePeriod_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("flags");
        QTest::addColumn<QDate>("heldStart");
        QTest::addColumn<QDate>("heldEnd");
        QTest::addColumn<QDate>("start");
        QTest::addColumn<QDate>("end");
        // Today is 15 March 2011; the fiscal year starts in July.
        // clang-format off
        QTest::newRow("day: start takes the end") << 5 << 1 << d(2011, 1, 2) << d(2011, 2, 3) << d(2011, 2, 3) << d(2011, 2, 3);
        QTest::newRow("week: six days before the end") << 15 << 2 << d(2011, 1, 2) << d(2011, 2, 3) << d(2011, 1, 28) << d(2011, 2, 3);
        QTest::newRow("month of the start") << 25 << 1 << d(2011, 6, 14) << d(2012, 1, 1) << d(2011, 6, 1) << d(2011, 6, 30);
        QTest::newRow("month of a leap February") << 23 << 2 << d(2012, 2, 14) << d(2010, 1, 1) << d(2012, 2, 1) << d(2012, 2, 29);
        QTest::newRow("year of the end") << 33 << 1 << d(2005, 6, 14) << d(2009, 3, 1) << d(2009, 1, 1) << d(2009, 12, 31);
        QTest::newRow("fiscal year of today") << 45 << 2 << d(2005, 6, 14) << d(2009, 3, 1) << d(2010, 7, 1) << d(2011, 6, 30);
        QTest::newRow("both flags: unchanged") << 25 << 3 << d(2011, 6, 14) << d(2012, 1, 1) << d(2011, 6, 14) << d(2012, 1, 1);
        QTest::newRow("no group: unchanged") << 91 << 1 << d(2011, 6, 14) << d(2012, 1, 1) << d(2011, 6, 14) << d(2012, 1, 1);
        QTest::newRow("negative: unchanged") << -3 << 2 << d(2011, 6, 14) << d(2012, 1, 1) << d(2011, 6, 14) << d(2012, 1, 1);
        // clang-format on
    }
    void heldDatesFitThePeriod()
    {
        QFETCH(int, code);
        QFETCH(int, flags);
        QFETCH(QDate, heldStart);
        QFETCH(QDate, heldEnd);
        QFETCH(QDate, start);
        QFETCH(QDate, end);
        const ReportPeriod fitted =
            fittedPeriod(code, flags, {heldStart, heldEnd}, d(2011, 3, 15), fiscalStartMonth(7));
        QCOMPARE(fitted.start, start);
        QCOMPARE(fitted.end, end);
    }
};

QTEST_MAIN(TestReportDates)
#include "test_reportdates.moc"
