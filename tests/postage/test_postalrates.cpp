// The rate loader, the stamp loader and the letter-size rule over real database files.
#include "PostageFixture.h"

#include "framework/modFormControls.h"
#include "platform/windows/MainForm.h"
#include "postage/PostalRates.h"
#include "postage/StampValues.h"

#include <QLabel>
#include <QMainWindow>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QtTest>

using namespace rolvek;

namespace {

const QString NoTierNotice = "No rate information was found for Letters/Packages weighing%1 ounces.\r\n"
                             "Please select 'setup' from the main menu to enter postal rate information for "
                             "Letters/Packages of this weight.";

} // namespace

class TestPostalRates : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<test::PostageFixture> m_fx;

private Q_SLOTS:
    void init() { m_fx = std::make_unique<test::PostageFixture>(); }
    void cleanup() { m_fx.reset(); }

    void installedRatesAreTheNewestLetterRates()
    {
        QCOMPARE(LoadPostalRates(Ounces(), false), RateLoad::Loaded);
        QCOMPARE(ratesInForce().PostRateDate, QDate(2025, 7, 13));
        QCOMPARE(ratesInForce().PostRate1.format00(), QString("0.78"));
        QCOMPARE(ratesInForce().PostRate2.format00(), QString("0.29"));
        QCOMPARE(ratesInForce().PostRate3.format00(), QString("0.49"));
        QCOMPARE(ratesInForce().PostMaxOunces.text(), QString("3.5"));
        QVERIFY(MsgBoxScript::shown().isEmpty());
    }

    void aRateSetStoredWithItsRatesAloneServesLetters()
    {
        const QDate today = QDate::currentDate();
        DataConn.Execute("INSERT INTO Rates (EffectiveDate, Rate1, Rate2, Rate3) VALUES (?, ?, ?, ?)",
                         {today, 0.81, 0.30, 0.50});
        QCOMPARE(LoadPostalRates(Ounces::fromText("3.5"), false), RateLoad::Loaded);
        QCOMPARE(ratesInForce().PostRateDate, today);
        QCOMPARE(ratesInForce().PostRate1.format00(), QString("0.81"));
        QCOMPARE(ratesInForce().PostMaxOunces.text(), QString("3.5"));
    }

    void tierForWeight_data()
    {
        QTest::addColumn<QString>("weight");
        QTest::addColumn<bool>("takeLast");
        QTest::addColumn<QString>("rate1");
        QTest::addColumn<QString>("maxOunces");
        // clang-format off
        QTest::newRow("any weight, tightest") << "0"   << false << "0.44" << "4";
        QTest::newRow("any weight, widest")   << "0"   << true  << "0.60" << "13";
        QTest::newRow("negative weight")      << "-3"  << false << "0.44" << "4";
        QTest::newRow("1 oz, tightest")       << "1"   << false << "0.44" << "4";
        QTest::newRow("1 oz, widest")         << "1"   << true  << "0.60" << "13";
        QTest::newRow("4 oz is the 4 tier")   << "4"   << false << "0.44" << "4";
        QTest::newRow("4.01 oz")              << "4.01" << false << "0.60" << "13";
        QTest::newRow("5 oz, tightest")       << "5"   << false << "0.60" << "13";
        QTest::newRow("5 oz, widest")         << "5"   << true  << "0.60" << "13";
        // clang-format on
    }
    void tierForWeight()
    {
        QFETCH(QString, weight);
        QFETCH(bool, takeLast);
        m_fx->setTwoTiers();
        QCOMPARE(LoadPostalRates(Ounces::fromText(weight), takeLast), RateLoad::Loaded);
        QTEST(ratesInForce().PostRate1.format00(), "rate1");
        QTEST(ratesInForce().PostMaxOunces.text(), "maxOunces");
        QCOMPARE(ratesInForce().PostRateDate, QDate::currentDate().addDays(-1));
        QVERIFY(MsgBoxScript::shown().isEmpty());
    }

    void aFractionalWeightNeedsATierThatReachesIt()
    {
        const QDate day = QDate::currentDate().addDays(-2);
        m_fx->setRates({{day, 2, 0.40, 0.10, 0.10}, {day, 3, 0.50, 0.10, 0.10}});
        QCOMPARE(LoadPostalRates(Ounces::fromText("2.5"), false), RateLoad::Loaded);
        QCOMPARE(ratesInForce().PostRate1.format00(), QString("0.50"));
    }

    void equalTiersGoByTheFirstOunceRate()
    {
        const QDate day = QDate::currentDate().addDays(-2);
        m_fx->setRates({{day, 4, 0.55, 0.10, 0.10}, {day, 4, 0.45, 0.10, 0.10}});
        LoadPostalRates(Ounces::whole(2), false);
        QCOMPARE(ratesInForce().PostRate1.format00(), QString("0.45"));
        LoadPostalRates(Ounces::whole(2), true);
        QCOMPARE(ratesInForce().PostRate1.format00(), QString("0.55"));
    }

    // Rates entered ahead of a price change wait for their day; only rates to come are used at once.
    void ratesInForceAreTheNewestOnOrBeforeToday()
    {
        const QDate today = QDate::currentDate();
        m_fx->setRates({{today.addDays(-30), 4, 0.44, 0.20, 0.20}, {today.addDays(1), 4, 0.99, 0.50, 0.50}});
        LoadPostalRates(Ounces::whole(1), false);
        QCOMPARE(ratesInForce().PostRate1.format00(), QString("0.44"));
        QCOMPARE(ratesInForce().PostRateDate, today.addDays(-30));

        m_fx->setRates({{today, 4, 0.47, 0.20, 0.20}, {today.addDays(1), 4, 0.99, 0.50, 0.50}});
        LoadPostalRates(Ounces::whole(1), false);
        QCOMPARE(ratesInForce().PostRate1.format00(), QString("0.47"));

        // Only rates to come: the newest of them.
        m_fx->setRates({{today.addDays(1), 4, 0.99, 0.50, 0.50}, {today.addDays(9), 4, 1.10, 0.50, 0.50}});
        LoadPostalRates(Ounces::whole(1), false);
        QCOMPARE(ratesInForce().PostRate1.format00(), QString("1.10"));
        QCOMPARE(ratesInForce().PostRateDate, today.addDays(9));
    }

    // No tier of the rates in force reaches the weight: the notice, the rates of the last load
    // kept, and the heaviest tier in force as the limit, whatever older dates reached.
    void aWeightAboveEveryTierIsNotPricedAtOlderRates()
    {
        m_fx->setTwoTiers();
        LoadPostalRates(Ounces::whole(1), false);
        MsgBoxScript::clear();
        QCOMPARE(LoadPostalRates(Ounces::whole(14), false), RateLoad::NoTier);
        QCOMPARE(MsgBoxScript::shown().size(), 1);
        QCOMPARE(MsgBoxScript::last().text, NoTierNotice.arg(" 14"));
        QCOMPARE(MsgBoxScript::last().icon, int(vbInformation));
        QCOMPARE(ratesInForce().PostRate1.format00(), QString("0.44"));
        QCOMPARE(ratesInForce().PostMaxOunces.text(), QString("13"));
    }

    void theNoticeWritesTheWeightAsTyped()
    {
        m_fx->setTwoTiers();
        LoadPostalRates(Ounces::fromText("13.25"), false);
        QCOMPARE(MsgBoxScript::last().text, NoTierNotice.arg(" 13.25"));
    }

    // The loading text goes to the registered main window, not to a window that only has its name.
    void theLoadingTextGoesToTheMainWindow()
    {
        QMainWindow main, namesake;
        main.statusBar()->setObjectName("StatusBar1");
        namesake.setObjectName("MainMenu");
        namesake.statusBar()->setObjectName("StatusBar1");
        setMainForm(&main);
        LoadPostalRates(Ounces(), false);
        QLabel* panel = statusPanel(&main, 1);
        QVERIFY(panel);
        QCOMPARE(panel->text(), QString("Loading Stamp Rates"));
        QVERIFY(!statusPanel(&namesake, 1));
    }

    void anEmptyTableSaysSoAndPricesNothing()
    {
        m_fx->setRates({});
        ratesInForce().PostRate1 = Currency::fromCents(44);
        QCOMPARE(LoadPostalRates(Ounces(), false), RateLoad::NoRates);
        QCOMPARE(MsgBoxScript::last().text, QString("No postal rates have been entered.\r\n"
                                                    "Please select 'setup' from the main menu to enter postal "
                                                    "rate information."));
        QCOMPARE(ratesInForce().PostRate1.format00(), QString("0.44"));
        QVERIFY(!ratesInForce().PostMaxOunces.isPositive());
    }

    void stampsLoadInAscendingOrder()
    {
        m_fx->setStamps({0.44, 0.01, 1.00, 0.2});
        DataConn.Execute("UPDATE Stamps SET Quantity = 7 WHERE Postage = 0.2");
        LoadStampValues();
        const StampInventory& inventory = stampInventory();
        QCOMPARE(inventory.StampCount, 4);
        QCOMPARE(std::vector<double>(inventory.StampValue.begin(), inventory.StampValue.begin() + 5),
                 (std::vector<double>{0.0, 0.01, 0.2, 0.44, 1.0}));
        QCOMPARE(inventory.StampQty[2], 7);
        QCOMPARE(StampCents(), (std::vector<qint64>{1, 20, 44, 100}));
        QVERIFY(sharedRecordsets().StampsRecordset.isOpen());
        QVERIFY(sharedRecordsets().StampsRecordset.atEOF());
        QVERIFY(MsgBoxScript::shown().isEmpty());
    }

    void everyStampValueLoadsPastThirty()
    {
        QList<double> values;
        for (int cents = 1; cents <= 45; ++cents)
            values << cents / 100.0;
        m_fx->setStamps(values);
        LoadStampValues();
        QCOMPARE(stampInventory().StampCount, 45);
        QCOMPARE(StampCents().back(), qint64(45));
        QCOMPARE(StampCents().size(), std::size_t(45));
    }

    void anEmptyInventoryIsReportedAndKeepsTheOldValues()
    {
        m_fx->setStamps({0.05, 0.10});
        LoadStampValues();
        m_fx->setStamps({});
        LoadStampValues();
        QCOMPARE(stampInventory().StampCount, 0);
        QCOMPARE(stampInventory().StampValue[2], 0.10);
        QCOMPARE(MsgBoxScript::last().text, QString("No Stamp Inventory Information"));
        QCOMPARE(MsgBoxScript::last().icon, int(vbExclamation));
        QVERIFY(StampCents().empty());
    }

    void isOversize_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("oversize");
        // clang-format off
        QTest::newRow("4.125 x 9.5")            << "No. 10"       << false;
        QTest::newRow("9.5 x 4.125 (swapped)")  << "No. 10 turned" << false;
        QTest::newRow("6.125 x 11.5 (limits)")  << "Largest"      << false;
        QTest::newRow("6.25 x 9 (too high)")    << "Tall"         << true;
        QTest::newRow("5 x 6.5 (ratio 1.3)")    << "Ratio 1.3"    << false;
        QTest::newRow("4 x 10 (ratio 2.5)")     << "Ratio 2.5"    << false;
        QTest::newRow("4 x 10.5 (ratio 2.625)") << "Long"         << true;
        QTest::newRow("6 x 12 (too long)")      << "Too long"     << true;
        QTest::newRow("square")                 << "Square"       << true;
        QTest::newRow("no such envelope")       << "Nowhere"      << true;
        QTest::newRow("empty name")             << ""             << true;
        QTest::newRow("a quote in the name")    << "It's"         << false;
        // clang-format on
    }
    void isOversize()
    {
        QFETCH(QString, name);
        QFETCH(bool, oversize);
        // An envelope table of the test's own, with the columns the envelope windows keep.
        QTemporaryDir dir;
        const QString file = dir.filePath("envelopes.mdb");
        Connection::CreateLocalDatabase(file, QString());
        DataConn.Close();
        DataConn.OpenLocal(file, QString());
        DataConn.Execute("CREATE TABLE Envelopes (Name TEXT NOT NULL UNIQUE, Height REAL, Width REAL, RAddrRow REAL, "
                         "RAddrCol REAL, AddrRow REAL, AddrCol REAL, BarCodeRow REAL, BarCodeCol REAL, "
                         "FIMCodeRow REAL, FIMCodeCol REAL)");
        const QList<std::tuple<QString, double, double>> sizes{
            {"No. 10", 4.125, 9.5}, {"No. 10 turned", 9.5, 4.125}, {"Largest", 6.125, 11.5}, {"Tall", 6.25, 9},
            {"Ratio 1.3", 5, 6.5},  {"Ratio 2.5", 4, 10},          {"Long", 4, 10.5},        {"Too long", 6, 12},
            {"Square", 6, 6},       {"It's", 4.125, 9.5}};
        for (const auto& [n, h, w] : sizes)
            DataConn.Execute("INSERT INTO Envelopes (Name, Height, Width) VALUES (?, ?, ?)", {n, h, w});
        QCOMPARE(rtnIsOversize(name), oversize);
        QVERIFY(MsgBoxScript::shown().isEmpty());
    }
};

QTEST_MAIN(TestPostalRates)
#include "test_postalrates.moc"
