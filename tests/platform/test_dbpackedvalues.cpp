// The packed values of a list's rows: every value comes back as it went in, with its type, whatever
// stands before it in the row and however many values the row has.
#include "platform/db/PackedValues.h"

#include <QDate>
#include <QDateTime>
#include <QtTest>

#include <limits>

using namespace rolvek;
using detail::PackedValues;

class TestDbPackedValues : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void valuesComeBackWithTheirType_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::newRow("null") << QVariant();
        QTest::newRow("null text") << QVariant(QString());
        QTest::newRow("empty text") << QVariant(QStringLiteral(""));
        QTest::newRow("ascii text") << QVariant(QString("Smith"));
        QTest::newRow("latin-1 text") << QVariant(QString("Ölund Müller ÿ"));
        QTest::newRow("text beyond latin-1") << QVariant(QString("Østergård Łódź 漢字 \U0001F600"));
        QTest::newRow("long text") << QVariant(QString(70000, QChar('x')));
        QTest::newRow("zero") << QVariant(qlonglong(0));
        QTest::newRow("negative") << QVariant(qlonglong(-1));
        QTest::newRow("largest") << QVariant(std::numeric_limits<qlonglong>::max());
        QTest::newRow("smallest") << QVariant(std::numeric_limits<qlonglong>::min());
        QTest::newRow("int") << QVariant(-123456);
        QTest::newRow("double") << QVariant(3.25);
        QTest::newRow("negative zero") << QVariant(-0.0);
        QTest::newRow("true") << QVariant(true);
        QTest::newRow("false") << QVariant(false);
        QTest::newRow("bytes") << QVariant(QByteArray("\0\1\2", 3));
        QTest::newRow("empty bytes") << QVariant(QByteArray(""));
        QTest::newRow("date") << QVariant(QDate(2024, 5, 1));
        QTest::newRow("date and time") << QVariant(QDateTime(QDate(2024, 5, 1), QTime(13, 14, 15)));
        QTest::newRow("unsigned") << QVariant(quint64(std::numeric_limits<quint64>::max()));
    }
    void valuesComeBackWithTheirType()
    {
        QFETCH(QVariant, value);
        // The value alone, after texts and numbers, and at every place of a row of 40 values, so
        // that it stands before, on and after the places the block marks.
        for (int at = 0; at < 40; ++at) {
            QVariantList row;
            for (int i = 0; i < 40; ++i)
                row << (i == at ? value : i % 3 == 0 ? QVariant(QString("v%1").arg(i)) : QVariant(qlonglong(i)));
            const PackedValues packed(row);
            QCOMPARE(packed.size(), 40);
            const QVariant back = packed.value(at);
            QCOMPARE(back.typeId(), value.typeId());
            QCOMPARE(back.isNull(), value.isNull());
            QCOMPARE(back, value);
            QCOMPARE(packed.isNull(at), value.isNull());
            if (value.typeId() == QMetaType::QString)
                QCOMPARE(back.toString().isNull(), value.toString().isNull());
            QCOMPARE(packed.toList(), row);
            QCOMPARE(packed.value(at + 1), row.value(at + 1));
        }
    }

    void outsideTheRowIsNull()
    {
        const PackedValues packed(QVariantList{QString("a"), 1});
        QVERIFY(packed.value(2).isNull());
        QVERIFY(packed.value(-1).isNull());
        QVERIFY(packed.isNull(2));
        QCOMPARE(PackedValues().size(), 0);
        QVERIFY(PackedValues().toList().isEmpty());
    }

    // A row of the contact book's shape takes under 256 bytes, where a QVariant a value took 1,760.
    void aContactTakesLittle()
    {
        QVariantList row;
        row << qlonglong(48213) << "Baker"
            << "Ann"
            << "Mrs."
            << "1234 Main Street"
            << "Springfield"
            << "IL"
            << "62701"
            << "217"
            << "555-1234"
            << "312"
            << "556-1234"
            << "773"
            << "557-1234" << qlonglong(0);
        while (row.size() < 55)
            row << QVariant();
        QVERIFY2(PackedValues(row).bytes() < 256, qPrintable(QString::number(PackedValues(row).bytes())));
    }
};

QTEST_APPLESS_MAIN(TestDbPackedValues)
#include "test_dbpackedvalues.moc"
