// The rate and stamp loaders and the letter-size rule over the installed tables on a MariaDB server,
// which hands dates and decimal columns over in its own types.
#include "../data/ServerFixture.h"

#include "DatabaseMaker.h"
#include "data/modOpenDatabases.h"
#include "platform/dialogs/MsgBox.h"
#include "postage/PostalRates.h"
#include "postage/StampValues.h"

#include <QtTest>

using namespace rolvek;

// Qt runs the test slots in the order they are declared, and they share one database.
// installedRatesAreInForce therefore has to stay ahead of tiersAndRatesToCome, which empties the
// Rates table that the install scripts filled.
class TestRatesOnServer : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<test::Seams> m_seams;
    std::unique_ptr<test::OwnDatabase> m_db;

private Q_SLOTS:
    void initTestCase()
    {
        REQUIRE_MARIADB(test::MariaDbServer());
        m_seams = std::make_unique<test::Seams>();
        m_db = std::make_unique<test::OwnDatabase>("postage");
        mkdb::runScripts(m_db->connection(), test::installScripts("mariadb"), {"rolvek", "1.00.0001"});
        // The loaders take no connection as an argument, so the shared DataConn is pointed at the
        // new database once the install scripts have run.
        DataConn = m_db->connection();
    }
    void cleanupTestCase()
    {
        // The shared recordset and DataConn are emptied before m_db goes, so neither global still
        // holds on to the database when its owner is destroyed.
        sharedRecordsets().StampsRecordset = Recordset();
        DataConn = Connection();
        m_db.reset();
        m_seams.reset();
    }
    void init() { MsgBoxScript::clear(); }

    void installedRatesAreInForce()
    {
        QCOMPARE(LoadPostalRates(Ounces(), false), RateLoad::Loaded);
        QCOMPARE(ratesInForce().PostRateDate, QDate(2025, 7, 13));
        QCOMPARE(ratesInForce().PostRate1.format00(), QString("0.78"));
        QCOMPARE(ratesInForce().PostRate3.format00(), QString("0.49"));
        QCOMPARE(ratesInForce().PostMaxOunces.text(), QString("3.5"));
    }

    void tiersAndRatesToCome()
    {
        Connection& c = m_db->connection();
        const QDate today = QDate::currentDate();
        c.Execute("DELETE FROM Rates");
        for (const auto& [day, tier, rate1] : QList<std::tuple<QDate, int, double>>{
                 {today.addDays(-1), 4, 0.44}, {today.addDays(-1), 13, 0.60}, {today.addDays(1), 4, 0.99}})
            c.Execute("INSERT INTO Rates (EffectiveDate, MaxOunces, Rate1, Rate2, Rate3) VALUES (?, ?, ?, 0.2, 0.2)",
                      {day, tier, rate1});
        // 4.5 ounces are above the 4-ounce tier, so the 13-ounce tier at 0.60 applies. Tomorrow's
        // row must not count yet: taking it as the newest date would leave 4 ounces as the highest
        // tier and find nothing.
        QCOMPARE(LoadPostalRates(Ounces::fromText("4.5"), false), RateLoad::Loaded);
        QCOMPARE(ratesInForce().PostRate1.format00(), QString("0.60"));
        QCOMPARE(ratesInForce().PostRateDate, today.addDays(-1));
        // 14 ounces exceed the highest tier. The result is NoTier with a notice, and PostMaxOunces
        // reads 13.
        QCOMPARE(LoadPostalRates(Ounces::whole(14), false), RateLoad::NoTier);
        QCOMPARE(ratesInForce().PostMaxOunces.text(), QString("13"));
        QVERIFY(MsgBoxScript::last().text.startsWith("No rate information was found for Letters/Packages weighing 14"));
    }

    void installedStampsLoadInOrder()
    {
        LoadStampValues();
        QCOMPARE(StampCents(), (std::vector<qint64>{1, 2, 3, 5, 10, 29, 49, 78, 100, 200, 500}));
    }

    void letterSizeByName()
    {
        Connection& c = m_db->connection();
        c.Execute(
            "CREATE TABLE IF NOT EXISTS Envelopes (Name VARCHAR(50) NOT NULL UNIQUE, Height DOUBLE, Width DOUBLE)");
        c.Execute("DELETE FROM Envelopes");
        c.Execute("INSERT INTO Envelopes (Name, Height, Width) VALUES (?, ?, ?)", {"No. 10", 4.125, 9.5});
        c.Execute("INSERT INTO Envelopes (Name, Height, Width) VALUES (?, ?, ?)", {"Tall", 6.25, 9});
        // No. 10 is wider than Tall and still passes, so width alone does not decide. A name
        // without a row counts as oversize.
        QVERIFY(!rtnIsOversize("No. 10"));
        QVERIFY(rtnIsOversize("Tall"));
        QVERIFY(rtnIsOversize("Nowhere"));
    }
};

QTEST_MAIN(TestRatesOnServer)
#include "test_ratesonserver.moc"
