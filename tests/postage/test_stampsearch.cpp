// The stamp-combination search against the plain walk over every selection, and the rows it lists.
#include "postage/StampSearch.h"

#include <QtTest>

#include <vector>

using namespace rolvek;

namespace {

using Rows = std::vector<std::vector<int>>;

// Every non-decreasing sequence of n indices 0 .. S in lexicographic order, kept when its values
// add up to the postage: the walk the search must agree with, row for row.
void walkAll(const std::vector<qint64>& values, int n, qint64 postage, std::vector<int>& seq, int pos, Rows& rows)
{
    // A slot of 0 means no stamp and a slot i above 0 means values[i - 1], so a selection of fewer
    // than n stamps is padded with zeros at the front.
    if (pos == n) {
        qint64 sum = 0;
        for (int i : seq)
            sum += i > 0 ? values[std::size_t(i - 1)] : 0;
        if (sum == postage)
            rows.push_back(seq);
        return;
    }
    // Starting at the index before keeps the sequence non-decreasing, so a selection turns up once
    // and not in every order of its stamps. The upper bound is included because index
    // values.size() is the last stamp; with no values only index 0 remains and the one sequence is
    // all zeros.
    for (int i = pos == 0 ? 0 : seq[std::size_t(pos - 1)]; i <= int(values.size()); ++i) {
        seq[std::size_t(pos)] = i;
        walkAll(values, n, postage, seq, pos + 1, rows);
    }
}

// The cost is the number of sequences, not of hits: 30 values in 7 slots give C(37, 7) =
// 10,295,472 of them, which matters when adding data rows that use this walk.
Rows plainWalk(const std::vector<qint64>& values, int n, qint64 postage)
{
    Rows rows;
    std::vector<int> seq(std::size_t(n), 0);
    walkAll(values, n, postage, seq, 0, rows);
    return rows;
}

Rows rowsOf(const StampCombinations& found)
{
    Rows rows;
    for (std::size_t r = 0; r < found.rowCount(); ++r) {
        std::vector<int> row;
        // Zeros are kept here, unlike in cells, so the rows can be compared with the walk's slot
        // for slot.
        for (int k = 0; k < found.stampLimit(); ++k)
            row.push_back(found.slot(r, k));
        rows.push_back(row);
    }
    return rows;
}

// A row as the grid shows it: the stamps in cents from the largest.
QString cells(const StampCombinations& found, const std::vector<qint64>& values, std::size_t row)
{
    QStringList texts;
    for (int column = 0; column < found.stampLimit(); ++column) {
        const int index = found.cellIndex(row, column);
        // Index 0 is an unused slot and shows nothing, so a row without stamps gives an empty
        // string.
        if (index > 0)
            texts << QString::number(values[std::size_t(index - 1)]);
    }
    return texts.join(' ');
}

// Each row made on its own, asked for from the last to the first so none leans on the one before.
Rows rowsMadeOneByOne(const StampCombinationRows& found)
{
    // rowSlots writes through a bare pointer, so each row already has its stampLimit ints before
    // the call.
    Rows rows(found.rowCount(), std::vector<int>(std::size_t(found.stampLimit())));
    // Testing r before lowering it lets an unsigned counter run down to 0, and an empty result
    // skips the loop.
    for (std::size_t r = rows.size(); r-- > 0;)
        found.rowSlots(r, rows[r].data());
    return rows;
}

} // namespace

// Lets QTest carry the vector as a data column and QFETCH take it out again.
Q_DECLARE_METATYPE(std::vector<qint64>)

class TestStampSearch : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void theExampleOf84Cents_data()
    {
        QTest::addColumn<int>("limit");
        QTest::addColumn<QStringList>("rows");
        // clang-format off
        QTest::newRow("3 stamps") << 3 << QStringList{"42 42", "41 41 2", "44 20 20"};
        // Of the three rows for 84 cents only 42 + 42 needs no third stamp. As slots the three are
        // 0 4 4, 1 3 3 and 2 2 5, which is why they appear in this order.
        QTest::newRow("2 stamps") << 2 << QStringList{"42 42"};
        QTest::newRow("1 stamp") << 1 << QStringList{};
        // clang-format on
    }
    void theExampleOf84Cents()
    {
        QFETCH(int, limit);
        const std::vector<qint64> values{2, 20, 41, 42, 44};
        const StampCombinations found = SearchStampCombinations(values, limit, 84);
        QStringList shown;
        for (std::size_t r = 0; r < found.rowCount(); ++r)
            shown << cells(found, values, r);
        QTEST(shown, "rows");
    }

    void agreesWithThePlainWalk_data()
    {
        QTest::addColumn<std::vector<qint64>>("values");
        QTest::addColumn<int>("limit");
        QTest::addColumn<qint64>("postage");
        // clang-format off
        QTest::newRow("letter stamps")          << std::vector<qint64>{1, 2, 3, 5, 10, 29, 49, 78} << 4 << qint64(107);
        QTest::newRow("odd target, even stamps") << std::vector<qint64>{2, 4, 6, 8}          << 5 << qint64(17);
        // The two one-cent stamps count as different: 5 cents come out as 0 1 1 3, 0 1 2 3 and 0 2
        // 2 3.
        QTest::newRow("two values of one cent")  << std::vector<qint64>{1, 1, 3}             << 4 << qint64(5);
        // A zero stamp may fill a slot that would otherwise be empty, so 5 + 7 gives 0 0 2 3, 0 1
        // 2 3 and 1 1 2 3.
        QTest::newRow("a stamp worth nothing")   << std::vector<qint64>{0, 5, 7}             << 4 << qint64(12);
        QTest::newRow("one stamp pays it")       << std::vector<qint64>{44}                  << 7 << qint64(44);
        QTest::newRow("out of reach")            << std::vector<qint64>{1, 2}                << 3 << qint64(7);
        QTest::newRow("postage 0")               << std::vector<qint64>{1, 2}                << 3 << qint64(0);
        QTest::newRow("no stamps, postage 0")    << std::vector<qint64>{}                    << 2 << qint64(0);
        QTest::newRow("no stamps")               << std::vector<qint64>{}                    << 2 << qint64(5);
        QTest::newRow("many small")              << std::vector<qint64>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12} << 6 << qint64(40);
        // clang-format on
    }
    void agreesWithThePlainWalk()
    {
        QFETCH(std::vector<qint64>, values);
        QFETCH(int, limit);
        QFETCH(qint64, postage);
        const Rows expected = plainWalk(values, limit, postage);
        QCOMPARE(rowsOf(SearchStampCombinations(values, limit, postage)), expected);
        // The second form makes a single row on request; its count, its rows and their order must
        // match the full list.
        const StampCombinationRows counted(values, limit, postage);
        QCOMPARE(counted.rowCount(), quint64(expected.size()));
        QCOMPARE(rowsMadeOneByOne(counted), expected);
    }

    // The empty selection pays a postage of nothing: one row without a stamp.
    void postageZeroIsOneEmptyRow()
    {
        const StampCombinations found = SearchStampCombinations({2, 20}, 3, 0);
        QCOMPARE(found.rowCount(), std::size_t(1));
        QCOMPARE(cells(found, {2, 20}, 0), QString());
    }

    void thirtyValuesOfOneToThirtyCents_data()
    {
        QTest::addColumn<qint64>("postage");
        QTest::addColumn<int>("limit");
        // clang-format off
        QTest::newRow("100 cents, 7 stamps") << qint64(100) << 7;
        QTest::newRow("105 cents, 7 stamps") << qint64(105) << 7;
        QTest::newRow("84 cents, 5 stamps")  << qint64(84)  << 5;
        // clang-format on
    }
    void thirtyValuesOfOneToThirtyCents()
    {
        QFETCH(qint64, postage);
        QFETCH(int, limit);
        std::vector<qint64> values;
        for (int c = 1; c <= 30; ++c)
            values.push_back(c);
        const StampCombinations found = SearchStampCombinations(values, limit, postage);
        const Rows expected = plainWalk(values, limit, postage);
        QCOMPARE(found.rowCount(), expected.size());
        QCOMPARE(rowsOf(found), expected);
        QCOMPARE(rowsMadeOneByOne(StampCombinationRows(values, limit, postage)), expected);
    }

    void aDollarInSevenStampsOfOneToThirtyCents()
    {
        std::vector<qint64> values;
        for (int c = 1; c <= 30; ++c)
            values.push_back(c);
        // A fixed count that does not lean on plainWalk. It covers selections of four to seven
        // stamps, since three of 30 cents reach only 90.
        QCOMPARE(SearchStampCombinations(values, 7, 100).rowCount(), std::size_t(153015));
        QCOMPARE(StampCombinationRows(values, 7, 100).rowCount(), quint64(153015));
    }

    // A row past the count, as a view may ask for while it is reset, is left empty.
    void aRowPastTheCountIsEmpty()
    {
        const StampCombinationRows found({2, 20, 41, 42, 44}, 3, 84);
        // Filled with 9 beforehand so that the zeros show rowSlots wrote them. The count is 3, so
        // the row asked for is the first one past the end.
        std::vector<int> made{9, 9, 9};
        found.rowSlots(found.rowCount(), made.data());
        QCOMPARE(made, (std::vector<int>{0, 0, 0}));
    }
};

QTEST_MAIN(TestStampSearch)
#include "test_stampsearch.moc"
