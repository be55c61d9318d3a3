// The order the name collation gives: as a person reads names, case and accents aside; names that
// differ only in case keep one order every time, capitals first.
#include "platform/db/NameCollation.h"

#include <QLocale>
#include <QTest>

using namespace rolvek;

class TestNameCollation : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void namesInReadingOrder_data()
    {
        QTest::addColumn<QStringList>("names");
        // clang-format off
        QTest::newRow("case aside")        << QStringList{"Aaron", "ALLCAPS", "Allen", "allen", "Zyzzyx"};
        QTest::newRow("prefix first")      << QStringList{"Mac", "MacDonald", "Mack", "Smit", "Smith", "Smithers"};
        QTest::newRow("particles")         << QStringList{"Cruz", "da Silva", "Dale", "de la Cruz", "van der Berg", "Vance"};
        QTest::newRow("accents")           << QStringList{"Ábrahám", "Adams", "Émile", "Evans", "Ödegaard", "Olsen", "Über", "Ulm"};
        QTest::newRow("letters and marks") << QStringList{"O'Brien", "Obrien", "Ochoa", "Smith-Jones", "Smithson"};
        QTest::newRow("empty first")       << QStringList{"", "A", "a", "b"};
        // clang-format on
    }

    void namesInReadingOrder()
    {
        QFETCH(QStringList, names);
        for (qsizetype i = 1; i < names.size(); ++i) {
            QVERIFY2(detail::compareNames(names[i - 1], names[i]) < 0,
                     qPrintable(names[i - 1] + " should come before " + names[i]));
            QVERIFY2(detail::compareNames(names[i], names[i - 1]) > 0,
                     qPrintable(names[i] + " should come after " + names[i - 1]));
        }
        for (const QString& name : names)
            QCOMPARE(detail::compareNames(name, name), 0);
    }
};

QTEST_GUILESS_MAIN(TestNameCollation)
#include "test_namecollation.moc"
