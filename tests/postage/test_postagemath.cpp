// Weights, extra ounces and money as the calculator reads and writes them.
#include "platform/VbConvert.h"
#include "postage/PostageMath.h"

#include <QtTest>

using namespace rolvek;

class TestPostageMath : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void extraOunces_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<qint64>("extra");
        // clang-format off
        QTest::newRow("1")     << "1"     << qint64(0);
        QTest::newRow("1.05")  << "1.05"  << qint64(0);
        QTest::newRow("1.09")  << "1.09"  << qint64(0);
        QTest::newRow("1.1")   << "1.1"   << qint64(1);
        QTest::newRow("1.5")   << "1.5"   << qint64(1);
        QTest::newRow("2")     << "2"     << qint64(1);
        QTest::newRow("2.05")  << "2.05"  << qint64(1);
        QTest::newRow("2.1")   << "2.1"   << qint64(2);
        QTest::newRow("2.2")   << "2.2"   << qint64(2);
        QTest::newRow("2.099") << "2.099" << qint64(1);
        QTest::newRow("2.10")  << "2.10"  << qint64(2);
        QTest::newRow("13")    << "13"    << qint64(12);
        QTest::newRow("12.95") << "12.95" << qint64(12);
        // clang-format on
    }
    void extraOunces()
    {
        QFETCH(QString, typed);
        QTEST(Ounces::fromText(typed).extraOunces(), "extra");
    }

    void typedWeights_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("vbStr");
        // clang-format off
        QTest::newRow("whole")            << "20"      << "20"   << " 20";
        QTest::newRow("fraction")         << "2.5"     << "2.5"  << " 2.5";
        QTest::newRow("blanks skipped")   << " 2 .5 "  << "2.5"  << " 2.5";
        QTest::newRow("trailing text")    << "3oz"     << "3"    << " 3";
        QTest::newRow("second point")     << "1.2.3"   << "1.2"  << " 1.2";
        QTest::newRow("not a number")     << "abc"     << "0"    << " 0";
        QTest::newRow("empty")            << ""        << "0"    << " 0";
        QTest::newRow("comma ends it")    << "2,5"     << "2"    << " 2";
        QTest::newRow("negative")         << "-3"      << "-3"   << "-3";
        QTest::newRow("leading point")    << ".5"      << "0.5"  << " 0.5";
        QTest::newRow("trailing zeros")   << "4.500"   << "4.5"  << " 4.5";
        QTest::newRow("too long to hold") << "99999999999999999999" << "100000000000000" << " 100000000000000";
        QTest::newRow("exponent")         << "1e3"     << "1000"  << " 1000";
        QTest::newRow("exponent after d") << "1.5D1"   << "15"    << " 15";
        QTest::newRow("negative exponent") << "25e-1"  << "2.5"   << " 2.5";
        QTest::newRow("exponent too large to hold") << "1e308" << "100000000000000" << " 100000000000000";
        QTest::newRow("exponent beyond a double") << "1e99999999999" << "100000000000000" << " 100000000000000";
        QTest::newRow("exponent without digits") << "1e" << "1" << " 1";
        // clang-format on
    }
    void typedWeights()
    {
        QFETCH(QString, typed);
        const Ounces w = Ounces::fromText(typed);
        QTEST(w.text(), "value");
        QTEST(w.vbStr(), "vbStr");
    }

    void weightsCompareExactly_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QVariant>("b");
        QTest::addColumn<int>("order");
        // clang-format off
        QTest::newRow("3.5 = stored 3.5")           << "3.5"        << QVariant(3.5)     << 0;
        QTest::newRow("3.6 above a 3.5 tier")       << "3.6"        << QVariant(3.5)     << 1;
        QTest::newRow("just above 3.5")             << "3.50000001" << QVariant(3.5)     << 1;
        QTest::newRow("13 = stored whole 13")       << "13"         << QVariant(13)      << 0;
        QTest::newRow("2.1 = stored 2.1")           << "2.1"        << QVariant(2.1)     << 0;
        QTest::newRow("server decimal text")        << "3.5"        << QVariant("3.50")  << 0;
        QTest::newRow("below")                      << "0.5"        << QVariant(1)       << -1;
        QTest::newRow("negative below zero")        << "-2"         << QVariant(0)       << -1;
        QTest::newRow("more negative is smaller")   << "-2"         << QVariant(-1)      << -1;
        // clang-format on
    }
    void weightsCompareExactly()
    {
        QFETCH(QString, a);
        QFETCH(QVariant, b);
        QTEST(compare(Ounces::fromText(a), Ounces::fromVariant(b)), "order");
    }

    void money_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("plain");
        QTest::addColumn<qint64>("cents");
        // clang-format off
        QTest::newRow("0.40")               << QVariant(0.40)       << "0.40" << "0.4"    << qint64(40);
        QTest::newRow("whole dollar")       << QVariant(1)          << "1.00" << "1"      << qint64(100);
        QTest::newRow("server text")        << QVariant("0.7300")   << "0.73" << "0.73"   << qint64(73);
        QTest::newRow("half cent up")       << QVariant(0.445)      << "0.45" << "0.445"  << qint64(45);
        QTest::newRow("under half a cent")  << QVariant(0.4449)     << "0.44" << "0.4449" << qint64(44);
        QTest::newRow("fifth decimal")      << QVariant(0.12345)    << "0.12" << "0.1235" << qint64(12);
        QTest::newRow("Null")               << QVariant()           << "0.00" << "0"      << qint64(0);
        QTest::newRow("too long to hold")   << QVariant("99999999999999999999") << "100000000000000.00" << "100000000000000" << qint64(10000000000000000);
        // clang-format on
    }
    void money()
    {
        QFETCH(QVariant, stored);
        const Currency c = Currency::fromVariant(stored);
        QTEST(c.format00(), "shown");
        QTEST(c.plainText(), "plain");
        QTEST(c.cents(), "cents");
    }

    void texts()
    {
        QCOMPARE(centsText(44), QString("44¢"));
        QCOMPARE(centsText(100), QString("100¢"));
        QCOMPARE(dollarsText(105), QString("$1.05"));
        QCOMPARE(dollarsText(123400), QString("$1,234.00"));
        QCOMPARE(dollarsText(-20), QString("($0.20)"));
        QCOMPARE(countText(1024), QString("1,024"));
        QCOMPARE(countText(153015), QString("153,015"));
        QCOMPARE(countText(3), QString("3"));
    }

    // The stamp limit chosen: its numeric value rounded to a whole number, halves to even.
    void stampLimits()
    {
        QCOMPARE(CIntOf(Val("5")), short(5));
        QCOMPARE(CIntOf(Val("2.5")), short(2));
        QCOMPARE(CIntOf(Val("3.5")), short(4));
        QCOMPARE(CIntOf(Val("x")), short(0));
    }
};

QTEST_MAIN(TestPostageMath)
#include "test_postagemath.moc"
