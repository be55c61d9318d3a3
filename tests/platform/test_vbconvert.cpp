// The original's conversions, as the settings record, the field routines and the recordsets read
// their values.
#include "platform/RtError.h"
#include "platform/VbConvert.h"

#include "TestSupport.h"

#include <QtTest>

#include <limits>

using namespace rolvek;

Q_DECLARE_METATYPE(QVariant)

class TestVbConvert : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void val_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("number");
        QTest::addColumn<QString>("digits");
        // clang-format off
        QTest::newRow("whole")            << "42"       << 42.0  << "42";
        QTest::newRow("unit after")       << "3 sec"    << 3.0   << "3";
        QTest::newRow("blanks inside")    << " 1 2\t3"  << 123.0 << "123";
        QTest::newRow("line feed inside") << "1\n2"     << 12.0  << "12";
        QTest::newRow("return ends")      << "1\r2"     << 1.0   << "1";
        QTest::newRow("sign and point")   << "-2.5x"    << -2.5  << "-2.5";
        QTest::newRow("blank after sign") << "+ .5"     << 0.5   << "+.5";
        QTest::newRow("second point")     << "1.2.3"    << 1.2   << "1.2";
        QTest::newRow("second sign ends") << "-+3"      << 0.0   << "";
        QTest::newRow("sign alone")       << "-"        << 0.0   << "";
        QTest::newRow("point alone")      << "."        << 0.0   << "";
        QTest::newRow("other digits end") << "12\u0663" << 12.0  << "12";
        QTest::newRow("no number")        << "abc"      << 0.0   << "";
        QTest::newRow("empty")            << ""         << 0.0   << "";
        QTest::newRow("exponent")         << "1e3"      << 1000.0 << "1000";
        QTest::newRow("exponent upper")   << "1E3"      << 1000.0 << "1000";
        QTest::newRow("exponent d")       << "1d3"      << 1000.0 << "1000";
        QTest::newRow("exponent D")       << "1D3"      << 1000.0 << "1000";
        QTest::newRow("exponent signed")  << "1e+3"     << 1000.0 << "1000";
        QTest::newRow("exponent negative") << "1e-3"    << 0.001 << "0.001";
        QTest::newRow("exponent, no digit") << "1e"     << 1.0   << "1";
        QTest::newRow("exponent, sign only") << "1e-x"  << 1.0   << "1";
        QTest::newRow("exponent blanks")  << "- 1 .5 e 2" << -150.0 << "-150";
        QTest::newRow("point moves in")   << "12.34e1"  << 123.4 << "123.4";
        QTest::newRow("leading zeros")    << "0.005e2"  << 0.5   << "0.5";
        QTest::newRow("zero, any power")  << "0e999"    << 0.0   << "0";
        QTest::newRow("largest power")    << "1e308"    << 1e308 << "1" + QString(308, '0');
        QTest::newRow("beyond a double")  << "1e309"    << std::numeric_limits<double>::infinity() << "1" + QString(309, '0');
        QTest::newRow("far beyond")       << "-1e999999999999" << -std::numeric_limits<double>::infinity() << "-1" + QString(399, '0');
        QTest::newRow("far below")        << "1e-999999999999" << 0.0 << "0";
        QTest::newRow("exponent ends the number") << "2e3.5" << 2000.0 << "2000";
        // clang-format on
    }
    void val()
    {
        QFETCH(QString, text);
        QFETCH(double, number);
        QCOMPARE(Val(text), number);
        QTEST(valText(text), "digits");
    }

    void leadingDigits_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("number");
        // clang-format off
        QTest::newRow("padded")           << "0009"     << 9;
        QTest::newRow("letters after")    << "4b"       << 4;
        QTest::newRow("blanks before")    << "  12 beta" << 12;
        QTest::newRow("sign is no digit") << "-3"       << 0;
        QTest::newRow("held at 16 bits")  << "70000"    << 32767;
        QTest::newRow("empty")            << ""         << 0;
        // clang-format on
    }
    void leadingDigits()
    {
        QFETCH(QString, text);
        QFETCH(int, number);
        QCOMPARE(int(rolvek::leadingDigits(text)), number);
    }

    void cbool_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("result");
        QTest::addColumn<int>("error");
        // clang-format off
        QTest::newRow("True text")        << QVariant(" true ") << true  << 0;
        QTest::newRow("False text")       << QVariant("FALSE")  << false << 0;
        QTest::newRow("minus one")        << QVariant(-1)       << true  << 0;
        QTest::newRow("zero text")        << QVariant("0")      << false << 0;
        QTest::newRow("fraction")         << QVariant("0.5")    << true  << 0;
        QTest::newRow("bool")             << QVariant(true)     << true  << 0;
        QTest::newRow("Null")             << QVariant()         << false << int(Err::InvalidUseOfNull);
        QTest::newRow("not a truth")      << QVariant("yes")    << false << 13;
        QTest::newRow("empty text")       << QVariant("")       << false << 13;
        QTest::newRow("infinity text")    << QVariant("inf")    << false << 13;
        // clang-format on
    }
    void cbool()
    {
        QFETCH(QVariant, value);
        QFETCH(bool, result);
        QFETCH(int, error);
        bool converted = false;
        QCOMPARE(test::rtErrorOf([&] { converted = CBool(value); }), error);
        if (error == 0)
            QCOMPARE(converted, result);
    }

    void cint_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("error");
        // clang-format off
        QTest::newRow("half to even down") << QVariant(2.5)      << 2      << 0;
        QTest::newRow("half to even up")   << QVariant("3.5")    << 4      << 0;
        QTest::newRow("negative half")     << QVariant(-2.5)     << -2     << 0;
        QTest::newRow("text with blanks")  << QVariant(" 12 ")   << 12     << 0;
        QTest::newRow("True")              << QVariant(true)     << -1     << 0;
        QTest::newRow("largest")           << QVariant(32767.4)  << 32767  << 0;
        QTest::newRow("too large")         << QVariant(32767.5)  << 0      << int(Err::Overflow);
        QTest::newRow("too small")         << QVariant("-32769") << 0      << int(Err::Overflow);
        QTest::newRow("Null")              << QVariant()         << 0      << int(Err::InvalidUseOfNull);
        QTest::newRow("not a number text") << QVariant("nan")    << 0      << 13;
        QTest::newRow("not a number")      << QVariant("12a")    << 0      << 13;
        // clang-format on
    }
    void cint()
    {
        QFETCH(QVariant, value);
        QFETCH(int, result);
        QFETCH(int, error);
        short converted = 0;
        QCOMPARE(test::rtErrorOf([&] { converted = CInt(value); }), error);
        if (error == 0)
            QCOMPARE(int(converted), result);
    }

    void clngHoldsThirtyTwoBits()
    {
        QCOMPARE(CLng(QVariant(70000.5)), 70000);
        QCOMPARE(test::rtErrorOf([] { CLng(QVariant(3e9)); }), int(Err::Overflow));
    }
};

QTEST_MAIN(TestVbConvert)
#include "test_vbconvert.moc"
