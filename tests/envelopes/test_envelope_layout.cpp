// The print area, the automatic layout and Save's checks of the envelope size editor, by tables.
#include "envelopes/EnvelopeLayout.h"
#include "platform/VbConvert.h"

#include <QtTest>

using namespace rolvek;

namespace {

// The page the envelope lies on, in inches. The area is reckoned in tenths of an inch, so this is
// 110 columns by 85 lines.
constexpr float Page11 = 11;
constexpr float Page85 = 8.5f;

// An entry whose positions are the automatic layout of its size.
EnvelopeEntry automaticEntry(double height, double width)
{
    // The area has to be laid out first, because both automatic layouts are worked out from it.
    PrintArea area;
    layoutArea(area, height, width, Page11, Page85);
    const AutoColumns c = autoColumns(area, Page11);
    const AutoLines l = autoLines(area);
    EnvelopeEntry e;
    // Any text will do, but it must not be empty, or checkEnvelope would stop at the name when
    // adding.
    e.name = "Size";
    // QString::number keeps six significant digits, enough for widths in thousandths up to 11
    // inches.
    e.height = QString::number(height);
    e.width = QString::number(width);
    e.colRet = plainNumber(c.ret);
    e.rowRet = plainNumber(l.ret);
    e.colAdd = plainNumber(c.add);
    e.rowAdd = plainNumber(l.add);
    e.colBar = plainNumber(c.bar);
    e.rowBar = plainNumber(l.bar);
    e.colFim = plainNumber(c.fim);
    e.rowFim = plainNumber(l.fim);
    return e;
}

// The #10 envelope with its automatic positions, for changing one field at a time.
EnvelopeEntry number10()
{
    return automaticEntry(4.125, 9.5);
}

// One word for a fault in the name or size. A position fault names what is wrong, where and in
// which direction, such as "Line/BAR CODE/Height", so a table row can also tell which check
// stopped first.
QString faultText(const EnvelopeCheck& check)
{
    switch (check.fault) {
    case EnvelopeFault::None:
        return "none";
    case EnvelopeFault::Name:
        return "name";
    case EnvelopeFault::Height:
        return "height";
    case EnvelopeFault::Width:
        return "width";
    case EnvelopeFault::Area:
        return check.what + "/" + check.element + "/" + check.dimension;
    }
    // The switch has no default, so a compiler can warn when a new fault is not handled.
    return {};
}

} // namespace

// Calls the layout functions directly, without a window or database. The layout tests compare
// areas and positions with worked numbers; the tests of Save's checks change a valid entry field
// by field and look at the fault named first.
class TestEnvelopeLayout : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsTheLeadingNumber_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("number");
        // clang-format off
        QTest::newRow("fraction")          << "4.125"   << 4.125;
        QTest::newRow("whole")             << "72"      << 72.0;
        QTest::newRow("blank")             << ""        << 0.0;
        QTest::newRow("letters")           << "abc"     << 0.0;
        // Blanks are skipped even inside a number. The size fields are stricter: limits_data
        // expects "4 .25" to be refused.
        QTest::newRow("blanks in between") << " 9 . 5 " << 9.5;
        QTest::newRow("trailing letters")  << "12abc"   << 12.0;
        QTest::newRow("negative")          << "-2"      << -2.0;
        QTest::newRow("point first")       << ".5"      << 0.5;
        QTest::newRow("second point ends") << "1.2.3"   << 1.2;
        // Only a point separates decimals, so reading stops at the comma.
        QTest::newRow("comma ends")        << "9,5"     << 9.0;
        QTest::newRow("sign alone")        << "-"       << 0.0;
        // clang-format on
    }
    void readsTheLeadingNumber()
    {
        QFETCH(QString, text);
        QTEST(Val(text), "number");
    }

    void writesPlainNumbers_data()
    {
        QTest::addColumn<double>("number");
        QTest::addColumn<QString>("text");
        // clang-format off
        QTest::newRow("half")          << 60.5            << "60.5";
        QTest::newRow("eighths")       << 19.875          << "19.875";
        QTest::newRow("negative")      << -2.0            << "-2";
        QTest::newRow("whole")         << 15.0            << "15";
        // As a double, 0.1f is slightly more than 0.1; writing seven significant digits hides the
        // difference.
        QTest::newRow("single tenth")  << double(0.1f)    << "0.1";
        QTest::newRow("seven digits")  << 1.0 / 3         << "0.3333333";
        // clang-format on
    }
    void writesPlainNumbers()
    {
        QFETCH(double, number);
        QTEST(plainNumber(number), "text");
    }

    // The area and the automatic positions of the worked sizes, with Save's area beside the layout's.
    void workedSizes_data()
    {
        QTest::addColumn<double>("height");
        QTest::addColumn<double>("width");
        QTest::addColumn<float>("top");
        QTest::addColumn<float>("bottom");
        // The layout starts two columns left of what Save accepts. For a width of 9.5 Save's limit
        // is 110 - 95 = 15 and the layout's 13; the return address goes two columns in, on 15.
        QTest::addColumn<int>("layoutLeft");
        QTest::addColumn<int>("saveLeft");
        // Lines follow from the area. For 4.125 the top is (85 - 41.25) / 2 - 2 = 19.875 and the
        // bottom 61.125; the return address is 2 below the top, the addressee 1 above the middle
        // (39.5), the bar code 4 above the bottom, and the FIM on the top. The addressee's column
        // is halfway between the layout's left and 108; bar code and FIM keep 72 and 83.
        QTest::addColumn<QStringList>("positions"); // column, line of return, addressee, bar code, FIM
        // clang-format off
        QTest::newRow("4.125 x 9.5") << 4.125 << 9.5 << 19.875f << 61.125f << 13 << 15
            << QStringList{"15", "21.875", "60.5", "39.5", "72", "57.125", "83", "19.875"};
        QTest::newRow("3.625 x 6.5") << 3.625 << 6.5 << 22.375f << 58.625f << 43 << 45
            << QStringList{"45", "24.375", "75.5", "39.5", "72", "54.625", "83", "22.375"};
        QTest::newRow("6 x 9")       << 6.0   << 9.0 << 10.5f   << 70.5f   << 18 << 20
            << QStringList{"20", "12.5", "63", "39.5", "72", "66.5", "83", "10.5"};
        QTest::newRow("3.5 x 5.5")   << 3.5   << 5.5 << 23.0f   << 58.0f   << 53 << 55
            << QStringList{"55", "25", "80.5", "39.5", "72", "54", "83", "23"};
        // The envelope fills the page, so the area starts above and left of it. The return address
        // at 0 and 0 still counts as a position, unlike a bar code or FIM pair of zeros.
        QTest::newRow("8.5 x 11")    << 8.5   << 11.0 << -2.0f  << 83.0f   << -2 << 0
            << QStringList{"0", "0", "53", "39.5", "72", "79", "83", "-2"};
        // Widths whose tenths end in a half or more: the layout starts on the column Save accepts.
        QTest::newRow("4.375 x 5.75") << 4.375 << 5.75 << 18.625f << 62.375f << 51 << 53
            << QStringList{"53", "20.625", "79.5", "39.5", "72", "58.375", "83", "18.625"};
        // 110 - 88.75 is 21.25, yet Save's limit is the whole column 22 and the layout's 20, so
        // the return address on 22 just passes.
        QTest::newRow("4 x 8.875")   << 4.0   << 8.875 << 20.5f  << 60.5f   << 20 << 22
            << QStringList{"22", "22.5", "64", "39.5", "72", "56.5", "83", "20.5"};
        // clang-format on
    }
    void workedSizes()
    {
        QFETCH(double, height);
        QFETCH(double, width);
        QFETCH(QStringList, positions);

        PrintArea area;
        layoutArea(area, height, width, Page11, Page85);
        QTEST(area.top, "top");
        QTEST(area.bottom, "bottom");
        // The cast gives the value the int type of the column, as QTEST compares like with like.
        QTEST(int(area.left), "layoutLeft");
        const AutoColumns c = autoColumns(area, Page11);
        const AutoLines l = autoLines(area);
        const QStringList automatic{plainNumber(c.ret), plainNumber(l.ret), plainNumber(c.add), plainNumber(l.add),
                                    plainNumber(c.bar), plainNumber(l.bar), plainNumber(c.fim), plainNumber(l.fim)};
        QCOMPARE(automatic, positions);

        EnvelopeEntry e = automaticEntry(height, width);
        PrintArea saved;
        // The second argument says the entry is being added, so its name is checked too.
        const EnvelopeCheck check = checkEnvelope(e, true, saved, Page11, Page85);
        QCOMPARE(faultText(check), QString("none"));
        // Save works out its own left edge, two columns further right than the layout's, while top
        // and bottom are the same.
        QTEST(int(saved.left), "saveLeft");
        QTEST(saved.top, "top");
        QTEST(saved.bottom, "bottom");
    }

    // Every width Save accepts, in thousandths of an inch: the automatic layout passes Save.
    void everyAutomaticLayoutPassesSave()
    {
        // Counting in whole thousandths keeps rounding errors from adding up over the 5501 widths.
        for (int thousandths = 5500; thousandths <= 11000; ++thousandths) {
            const double width = thousandths / 1000.0;
            EnvelopeEntry e = automaticEntry(4.125, width);
            PrintArea area;
            const EnvelopeCheck check = checkEnvelope(e, false, area, Page11, Page85);
            QVERIFY2(check.fault == EnvelopeFault::None,
                     qPrintable(QString("width %1: %2").arg(width).arg(faultText(check))));
        }
    }

    void limits_data()
    {
        QTest::addColumn<QString>("height");
        QTest::addColumn<QString>("width");
        QTest::addColumn<QString>("fault");
        // clang-format off
        QTest::newRow("smallest")               << "3.5"  << "5.5"   << "none";
        QTest::newRow("largest")                << "8.5"  << "11"    << "none";
        QTest::newRow("height just under")      << "3.49" << "9.5"   << "height";
        QTest::newRow("height just over")       << "8.51" << "9.5"   << "height";
        QTest::newRow("width just under")       << "4"    << "5.49"  << "width";
        QTest::newRow("width just over")        << "4"    << "11.01" << "width";
        QTest::newRow("width of letters")       << "4"    << "wide"  << "width";
        QTest::newRow("blank height")           << ""     << "9.5"   << "height";
        // Both are out of range; the height is checked first and named.
        QTest::newRow("height before width")    << "9"    << "12"    << "height";
        // A text holding more than one number is refused, not read as its leading number.
        QTest::newRow("height with a comma")    << "4,25" << "9.5"   << "height";
        QTest::newRow("height with two points") << "4.2.5" << "9.5"  << "height";
        QTest::newRow("height with a blank")    << "4 .25" << "9.5"  << "height";
        QTest::newRow("width with a unit")      << "4"    << "9.5in" << "width";
        QTest::newRow("blanks around")          << " 4 "  << " 9.5 " << "none";
        // Far beyond the area's 16-bit columns and single-precision lines: the limits refuse them first.
        QTest::newRow("width of 5000 in.")      << "4"    << "5000"  << "width";
        // 400 nines exceed even a double, and the width must still be refused as out of range.
        QTest::newRow("width beyond any number")<< "4"    << QString(400, '9') << "width";
        QTest::newRow("height beyond single")   << QString(60, '9') << "9.5" << "height";
        // clang-format on
    }
    void limits()
    {
        QFETCH(QString, height);
        QFETCH(QString, width);
        EnvelopeEntry e;
        e.height = height;
        e.width = width;
        // The positions suit every accepted size: at the smallest the left edge is 55 and the
        // lines run from 23 to 58. Bar code and FIM stay blank and so are not checked, which
        // leaves the size as the only possible fault.
        e.colRet = e.colAdd = "110";
        e.rowRet = e.rowAdd = "40";
        PrintArea area;
        QTEST(faultText(checkEnvelope(e, false, area, Page11, Page85)), "fault");
    }

    void positionsAgainstTheArea_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("fault");
        // clang-format off
        QTest::newRow("return line on the top")      << "rowRet" << "19.875" << "none";
        QTest::newRow("return line on the bottom")   << "rowRet" << "61.125" << "none";
        QTest::newRow("return line above")           << "rowRet" << "19.8"   << "Line/RETURN ADDRESS/Height";
        QTest::newRow("return line below")           << "rowRet" << "61.2"   << "Line/RETURN ADDRESS/Height";
        QTest::newRow("return column left")          << "colRet" << "14"     << "Column/RETURN ADDRESS/Width";
        // There is no check against the right edge here, although the page has only 110 columns.
        QTest::newRow("return column far right")     << "colRet" << "200"    << "none";
        // Too large for single precision, so it counts as a fault, unlike the 200 above.
        QTest::newRow("return column beyond single") << "colRet" << QString(50, '9') << "Column/RETURN ADDRESS/Width";
        QTest::newRow("addressee column left")       << "colAdd" << "14.9"   << "Column/TO ADDRESS/Width";
        QTest::newRow("addressee line below")        << "rowAdd" << "62"     << "Line/TO ADDRESS/Height";
        QTest::newRow("bar line a tenth above")      << "rowBar" << "18.875" << "Line/BAR CODE/Height";
        QTest::newRow("bar column left")             << "colBar" << "10"     << "Column/BAR CODE/Width";
        // The FIM may stand one line above the top, 19.875 - 1 = 18.875, where the bar code may
        // not.
        QTest::newRow("FIM line a tenth above")      << "rowFim" << "18.875" << "none";
        QTest::newRow("FIM line further above")      << "rowFim" << "18.8"   << "Line/FIM CODE/Height";
        QTest::newRow("FIM line below")              << "rowFim" << "61.2"   << "Line/FIM CODE/Height";
        QTest::newRow("FIM column left")             << "colFim" << "0.5"    << "Column/FIM CODE/Width";
        // The first failing element is named: the return address stands before the FIM.
        QTest::newRow("blank return column")         << "colRet" << ""       << "Column/RETURN ADDRESS/Width";
        QTest::newRow("return column with a comma")  << "colRet" << "110,5"  << "Column/RETURN ADDRESS/Width";
        QTest::newRow("addressee line with a comma") << "rowAdd" << "40,5"   << "Line/TO ADDRESS/Height";
        // clang-format on
    }
    void positionsAgainstTheArea()
    {
        QFETCH(QString, field);
        QFETCH(QString, value);
        EnvelopeEntry e = number10();
        // The pointers lead into e, so writing through one changes that field of the entry. The
        // table's field names must match these keys, since value() gives a null pointer for any
        // other.
        const QHash<QString, QString*> fields{{"colRet", &e.colRet}, {"rowRet", &e.rowRet}, {"colAdd", &e.colAdd},
                                              {"rowAdd", &e.rowAdd}, {"colBar", &e.colBar}, {"rowBar", &e.rowBar},
                                              {"colFim", &e.colFim}, {"rowFim", &e.rowFim}};
        *fields.value(field) = value;
        PrintArea area;
        QTEST(faultText(checkEnvelope(e, false, area, Page11, Page85)), "fault");
    }

    // "0" means no position: a pair without one becomes "0" and "0" and is not checked.
    void pairsWithoutAPosition_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("line");
        // checkEnvelope writes into the entry it is given, so the texts afterwards are part of the
        // expected result.
        QTest::addColumn<QString>("columnAfter");
        QTest::addColumn<QString>("lineAfter");
        QTest::addColumn<QString>("barFault");
        // clang-format off
        QTest::newRow("both 0")            << "0"  << "0"  << "0"  << "0"  << "none";
        QTest::newRow("both blank")        << ""   << ""   << "0"  << "0"  << "none";
        QTest::newRow("0 and blank")       << "0"  << ""   << "0"  << "0"  << "none";
        // With a real line beside it, the "0" is blanked instead, and the blank column then fails
        // as lying left of the area.
        QTest::newRow("0 with a line")     << "0"  << "40" << ""   << "40" << "Column/BAR CODE/Width";
        QTest::newRow("a column with 0")   << "72" << "0"  << "72" << ""   << "Line/BAR CODE/Height";
        // Only the exact text "0" means no position. "0.0" stays as written and is checked as
        // column 0, which is left of 15.
        QTest::newRow("0.0 is a position") << "0.0" << "0" << "0.0" << ""  << "Column/BAR CODE/Width";
        // clang-format on
    }
    void pairsWithoutAPosition()
    {
        QFETCH(QString, column);
        QFETCH(QString, line);
        QFETCH(QString, barFault);
        // The bar code and the FIM follow one rule.
        for (const bool fim : {false, true}) {
            // A fresh entry for each round. In the FIM round the bar code keeps its valid
            // automatic position; otherwise its fault would be reported first.
            EnvelopeEntry e = number10();
            QString& col = fim ? e.colFim : e.colBar;
            QString& row = fim ? e.rowFim : e.rowBar;
            col = column;
            row = line;
            PrintArea area;
            QString expected = barFault;
            if (fim)
                expected.replace("BAR CODE", "FIM CODE");
            QCOMPARE(faultText(checkEnvelope(e, false, area, Page11, Page85)), expected);
            QTEST(col, "columnAfter");
            QTEST(row, "lineAfter");
        }
    }

    // The blanking of the bar-code pair stays even when the FIM then fails.
    void blankingStaysWhenALaterCheckFails()
    {
        EnvelopeEntry e = number10();
        e.colBar = "0";
        e.rowBar = "";
        e.rowFim = "5";
        PrintArea area;
        QCOMPARE(faultText(checkEnvelope(e, false, area, Page11, Page85)), QString("Line/FIM CODE/Height"));
        QCOMPARE(e.colBar, QString("0"));
        QCOMPARE(e.rowBar, QString("0"));
    }

    void nameOnlyWhenAdding_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("adding");
        QTest::addColumn<QString>("fault");
        // clang-format off
        QTest::newRow("empty, adding")    << ""  << true  << "name";
        // The fault moves on to the height, which shows that the empty name was passed over.
        QTest::newRow("empty, modifying") << ""  << false << "height";
        // A single blank counts as a name, because the name is not trimmed.
        QTest::newRow("one blank")        << " " << true  << "height";
        // clang-format on
    }
    void nameOnlyWhenAdding()
    {
        QFETCH(QString, name);
        QFETCH(bool, adding);
        EnvelopeEntry e = number10();
        e.name = name;
        e.height = "2"; // the name is checked before the size
        PrintArea area;
        QTEST(faultText(checkEnvelope(e, adding, area, Page11, Page85)), "fault");
    }

    // A size the layout cannot use keeps the area it had; a fresh area gives lines 2, -1, -4 and 0.
    void unusableSizesKeepTheArea()
    {
        PrintArea area;
        // A size of 0 by 0 is unusable, so the area stays as it was created and the lines come
        // from a top and bottom of 0: 0 + 2, 0 - 1, 0 - 4 and 0.
        layoutArea(area, 0, 0, Page11, Page85);
        const AutoLines fresh = autoLines(area);
        QCOMPARE((QList<float>{fresh.ret, fresh.add, fresh.bar, fresh.fim}), (QList<float>{2, -1, -4, 0}));

        // Gives the area known values first; the loop checks that they survive, so this call has
        // to come before it.
        layoutArea(area, 4.125, 9.5, Page11, Page85);
        // Each height goes with a width of 5000, which is out of range as well. 1e60 is beyond
        // single precision and must not reach the area's lines.
        for (const double height : {0.0, -3.0, 2.0, 1e60}) {
            layoutArea(area, height, 5000, Page11, Page85);
            QCOMPARE(area.top, 19.875f);
            QCOMPARE(area.bottom, 61.125f);
            QCOMPARE(int(area.left), 13);
        }
    }
};

// Only plain functions are called, so no application object is created.
QTEST_APPLESS_MAIN(TestEnvelopeLayout)
#include "test_envelope_layout.moc"
