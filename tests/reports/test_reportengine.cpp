#include "TestSupport.h"

#include "platform/db/Connection.h"
#include "reports/ActiveReport.h"
#include "reports/ReportOutput.h"

#include <QTemporaryDir>
#include <QtTest>

#include <set>
#include <span>

using namespace rolvek;
using namespace rolvek::test;

namespace {

// A report over the table Numbers (n = 1 … count), with a header, a footer with the page count, and
// sections of the heights given.
class NumbersReport : public ActiveReport
{
public:
    NumbersReport(const QString& connection, double detailHeight, double reportFooterHeight)
        : ActiveReport("rptNumbers")
    {
        PageSettings.TopMargin = PageSettings.BottomMargin = 720;
        PageSettings.LeftMargin = PageSettings.RightMargin = 720;
        DataControl1.ConnectionString = connection;
        DataControl1.Source = "SELECT n FROM Numbers ORDER BY n";
        DataControl1.addComputedColumn("Twice", {"N"}, [](std::span<const QVariant> in) { return in[0].toInt() * 2; });
        const QFont font = reportFont("Arial", 10);
        ReportHeader.Height = 500;
        ReportHeader.addLabel("lblTitle", 0, 0, 5000, "Numbers", font);
        PageHeader.Height = 300;
        PageHeader.addLabel("lblHeading", 0, 0, 5000, "Heading", font);
        Detail.Height = detailHeight;
        Detail.addField("txtN", 0, 0, 2000, "n", font);
        Detail.addField("txtTwice", 2000, 0, 2000, "twice", font);
        Detail.Format = [this] { formatted.insert(DataControl1.field("n").toInt()); };
        PageFooter.Height = 400;
        pageLabel = &PageFooter.addLabel("lblPage", 0, 0, 3000, QString(), font, Qt::AlignRight);
        PageFooter.addField("txtCount", 3000, 0, 1000, QString(), font).SummaryType = ReportControl::PageCount;
        PageFooter.Format = [this] { pageLabel->Caption = "Page " + formatPageNumber(pageNumber()) + " of "; };
        ReportFooter.Height = reportFooterHeight;
        ReportFooter.addLabel("lblEnd", 0, 0, 3000, "The end", font, Qt::AlignLeft,
                              std::min(reportFooterHeight, 270.0));
    }
    // The rows the detail was formatted for (each once per pass over the rows).
    std::set<int> formatted;
    ReportControl* pageLabel = nullptr;
};

QStringList textsOf(const ReportPage& page)
{
    QStringList texts;
    for (const ReportDrawItem& item : page.items)
        if (item.kind == ReportDrawItem::Text)
            texts << item.text;
    return texts;
}

const ReportDrawItem* itemWithText(const ReportPage& page, const QString& text)
{
    for (const ReportDrawItem& item : page.items)
        if (item.kind == ReportDrawItem::Text && item.text == text)
            return &item;
    return nullptr;
}

} // namespace

class TestReportEngine : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_connection;

    void fill(int count)
    {
        Connection db;
        db.Open(m_connection);
        db.Execute("DELETE FROM Numbers");
        Transaction t(db);
        for (int i = 1; i <= count; ++i)
            db.Execute("INSERT INTO Numbers (n) VALUES (?)", {i});
        t.commit();
        db.Close();
    }

private Q_SLOTS:
    void initTestCase()
    {
        const QString file = m_dir.filePath("numbers.mdb");
        Connection::CreateLocalDatabase(file, {});
        m_connection = "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + file;
        Connection db;
        db.Open(m_connection);
        db.Execute("CREATE TABLE Numbers (n INTEGER)");
        db.Close();
    }

    void bandsTakeTheirPlaces_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<double>("reportFooter");
        QTest::addColumn<int>("pages");
        // Letter paper less the margins and the footer leaves 14,000 twips: the header and heading of
        // page 1 take 800, the heading of later pages 300; details are 1,000 high, 13 to a page.
        // clang-format off
        QTest::newRow("one page") << 13 << 0.0 << 1;
        QTest::newRow("one more row starts page 2") << 14 << 0.0 << 2;
        QTest::newRow("page 2 full") << 26 << 0.0 << 2;
        QTest::newRow("report footer that fits") << 13 << 200.0 << 1;
        QTest::newRow("report footer on a page of its own") << 13 << 300.0 << 2;
        QTest::newRow("no rows") << 0 << 0.0 << 1;
        // clang-format on
    }
    void bandsTakeTheirPlaces()
    {
        QFETCH(int, rows);
        QFETCH(double, reportFooter);
        QFETCH(int, pages);
        fill(rows);
        NumbersReport report(m_connection, 1000, reportFooter);
        QVERIFY(report.Run());
        QCOMPARE(report.pageCount(), pages);
        const std::vector<ReportPage> laidOut = report.pages();
        QCOMPARE(int(laidOut.size()), pages);
        QCOMPARE(int(report.formatted.size()), rows);
        int listed = 0;
        const QString total = QString::number(pages);
        for (int p = 0; p < pages; ++p) {
            const ReportPage& page = laidOut[std::size_t(p)];
            const QStringList texts = textsOf(page);
            QCOMPARE(texts.count("Numbers"), p == 0 ? 1 : 0);
            QCOMPARE(texts.count("Heading"), 1);
            QCOMPARE(texts.count(QString("Page %1 of ").arg(p + 1)), 1);
            const auto count = std::find_if(page.items.begin(), page.items.end(),
                                            [](const ReportDrawItem& item) { return item.pageCount; });
            QVERIFY(count != page.items.end());
            QCOMPARE(count->text, total);
            // The footer stands at the foot of the paper, whatever the page holds.
            QCOMPARE(count->rect.top(), 15840.0 - 720 - 400);
            for (const ReportDrawItem& item : page.items)
                if (item.rect.top() < 15840 - 720 - 400)
                    QVERIFY(item.rect.bottom() <= 15840.0 - 720 - 400 + 0.5);
            for (int n = 1; n <= rows; ++n)
                if (itemWithText(page, QString::number(n)) && itemWithText(page, QString::number(2 * n)))
                    ++listed;
        }
        QCOMPARE(listed, rows);
        const bool ended = reportFooter > 0 && textsOf(laidOut.back()).contains("The end");
        QCOMPARE(ended, reportFooter > 0);
        const ReportPage& first = laidOut.front();
        QCOMPARE(itemWithText(first, "Numbers")->rect.topLeft(), QPointF(720, 720));
        QCOMPARE(itemWithText(first, "Heading")->rect.top(), 720.0 + 500);
        if (rows > 0)
            QCOMPARE(itemWithText(first, "1")->rect.top(), 720.0 + 800);
    }

    void pageCountsAreGroupedByThousands()
    {
        fill(1000);
        NumbersReport report(m_connection, 13000, 0);
        QVERIFY(report.Run());
        QCOMPARE(report.pageCount(), 1000);
        const std::vector<ReportPage> pages = report.pages();
        const QStringList last = textsOf(pages.back());
        QVERIFY(last.contains("Page 1,000 of "));
        QVERIFY(last.contains("1,000"));
        QVERIFY(textsOf(pages.front()).contains("Page 1 of "));
    }

    void picturesLandByModeAndAlignment_data()
    {
        QTest::addColumn<QSizeF>("picture");
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("alignment");
        QTest::addColumn<QRectF>("expected");
        const QRectF box(100, 200, 990, 720);
        // clang-format off
        QTest::newRow("zoom, wide, top-left") << QSizeF(400, 100) << int(ddSMZoom) << int(ddPATopLeft) << QRectF(100, 200, 990, 247.5);
        QTest::newRow("zoom, wide, centre") << QSizeF(400, 100) << int(ddSMZoom) << int(ddPACenter) << QRectF(100, 436.25, 990, 247.5);
        QTest::newRow("zoom, wide, bottom-right") << QSizeF(400, 100) << int(ddSMZoom) << int(ddPABottomRight) << QRectF(100, 672.5, 990, 247.5);
        QTest::newRow("zoom, tall, top-right") << QSizeF(100, 400) << int(ddSMZoom) << int(ddPATopRight) << QRectF(910, 200, 180, 720);
        QTest::newRow("stretch fills the box") << QSizeF(400, 100) << int(ddSMStretch) << int(ddPACenter) << box;
        QTest::newRow("clip keeps its size") << QSizeF(300, 1000) << int(ddSMClip) << int(ddPABottomLeft) << QRectF(100, -80, 300, 1000);
        // clang-format on
    }
    void picturesLandByModeAndAlignment()
    {
        QFETCH(QSizeF, picture);
        QFETCH(int, mode);
        QFETCH(int, alignment);
        QFETCH(QRectF, expected);
        QCOMPARE(picturePlacement(picture, QRectF(100, 200, 990, 720), mode, alignment), expected);
    }

    // A computed column is worked out when a row's value is read, from that row, once; one never
    // read is never worked out.
    void computedColumnsAreWorkedOutWhenRead()
    {
        fill(3);
        ReportDataControl data;
        data.ConnectionString = m_connection;
        data.Source = "SELECT n FROM Numbers ORDER BY n";
        int read = 0;
        int unread = 0;
        data.addComputedColumn("Twice", {"N"}, [&read](std::span<const QVariant> in) {
            ++read;
            return in[0].toInt() * 2;
        });
        data.addComputedColumn("Unread", {"N"}, [&unread](std::span<const QVariant> in) {
            ++unread;
            return in[0];
        });
        data.Open();
        const int twice = data.columnIndex("twice");
        QList<int> values;
        for (; !data.atEOF(); data.MoveNext()) {
            values << data.field(twice).toInt();
            QCOMPARE(data.text(twice), QString::number(values.back()));
        }
        QCOMPARE(values, QList<int>({2, 4, 6}));
        QCOMPARE(read, 3);
        QCOMPARE(unread, 0);
        QVERIFY(!data.field(twice).isValid());
    }

    void textOutputKeepsThePlaces()
    {
        fill(3);
        NumbersReport report(m_connection, 270, 0);
        QVERIFY(report.Run());
        const QStringList lines = reportText(report).split('\n');
        // 720 twips in is column 6; the second field 2000 twips further on, column 23.
        QVERIFY(lines.contains(QString(6, ' ') + "Numbers"));
        QVERIFY(lines.contains(QString(6, ' ') + "1" + QString(16, ' ') + "2"));
        QVERIFY(lines.contains(QString(6, ' ') + "3" + QString(16, ' ') + "6"));
    }
};

QTEST_MAIN(TestReportEngine)
#include "test_reportengine.moc"
