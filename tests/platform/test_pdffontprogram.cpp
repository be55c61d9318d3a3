// A font program as the PDF writer reads it from the installed fonts: its metrics are the font's
// own, the embedded subset keeps exactly the glyphs drawn (and the parts they are made of), poppler
// reads the text back through its Unicode map, and the run's font table reads each face once.
#include "PdfReadBack.h"

#include "platform/pdf/PdfFontProgram.h"
#include "platform/pdf/PdfFontTable.h"
#include "platform/pdf/ReportPage.h"
#include "platform/pdf/ReportPdfWriter.h"

#include <poppler-qt6.h>

#include <QBuffer>
#include <QGuiApplication>
#include <QPainterPath>
#include <QRegularExpression>
#include <QTest>

#include <memory>
#include <set>

namespace rolvek {

namespace {

QRawFont faceOf(const QString& family, QFont::Weight weight = QFont::Normal)
{
    QFont font(family, 12);
    font.setWeight(weight);
    return QRawFont::fromFont(font);
}

// The embedded font files of a PDF (its FontFile2 streams), as the writer compresses them.
QList<QByteArray> embeddedFontFiles(const QByteArray& pdf)
{
    QList<QByteArray> files;
    static const QRegularExpression stream("<< /Filter /FlateDecode /Length (\\d+) /Length1 (\\d+) >>\nstream\n");
    for (QRegularExpressionMatchIterator it = stream.globalMatch(QString::fromLatin1(pdf)); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QByteArray file = test::inflated(pdf.mid(m.capturedEnd(), m.captured(1).toLongLong()));
        if (file.size() == m.captured(2).toLongLong())
            files.append(file);
    }
    return files;
}

// The glyphs of a font that draw something.
std::set<quint32> glyphsWithOutlines(const QRawFont& font, int glyphCount)
{
    std::set<quint32> drawn;
    for (quint32 g = 0; g < quint32(glyphCount); ++g)
        if (!font.pathForGlyph(g).isEmpty())
            drawn.insert(g);
    return drawn;
}

std::set<quint32> glyphsOf(const PdfFontProgram& program, const QString& text)
{
    std::vector<quint32> glyphs;
    program.glyphsOf(text, glyphs);
    return {glyphs.begin(), glyphs.end()};
}

// A page of one line of text in a font, written by the report writer.
QByteArray pageOfText(const QFont& font, const QString& text)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    ReportPdfWriter writer(buffer, QSizeF(12240, 15840), "Fonts");
    ReportPage page;
    ReportDrawItem item;
    item.rect = QRectF(1440, 1440, 9000, 400);
    item.text = text;
    item.font = font;
    page.items.push_back(item);
    writer.addPage(page);
    writer.finish();
    return buffer.data();
}

} // namespace

class TestPdfFontProgram : public QObject
{
    Q_OBJECT

private slots:
    void metricsAreTheFontsOwn_data()
    {
        QTest::addColumn<QString>("family");
        QTest::addColumn<QByteArray>("postScriptName");
        // clang-format off
        QTest::newRow("Liberation Sans") << "Liberation Sans" << QByteArray("LiberationSans");
        QTest::newRow("Liberation Serif") << "Liberation Serif" << QByteArray("LiberationSerif");
        QTest::newRow("DejaVu Sans") << "DejaVu Sans" << QByteArray("DejaVuSans");
        // clang-format on
    }
    void metricsAreTheFontsOwn()
    {
        QFETCH(QString, family);
        QFETCH(QByteArray, postScriptName);
        QRawFont raw = faceOf(family);
        QCOMPARE(raw.familyName(), family);
        const PdfFontProgram program(raw);
        QVERIFY(program.valid);
        QCOMPARE(program.postScriptName, postScriptName);
        QCOMPARE(program.unitsPerEm, int(raw.unitsPerEm()));
        // At one pixel a unit, the toolkit's unhinted advances are the font's own.
        raw.setPixelSize(raw.unitsPerEm());
        const QString text = u8"Hamburg 12, Ελλάδα Москва";
        std::vector<quint32> glyphs;
        program.glyphsOf(text, glyphs);
        QCOMPARE(qsizetype(glyphs.size()), text.size());
        const QList<quint32> own = raw.glyphIndexesForString(text);
        const QList<QPointF> advances = raw.advancesForGlyphIndexes(own, QRawFont::UseDesignMetrics);
        for (qsizetype i = 0; i < text.size(); ++i) {
            QCOMPARE(glyphs[std::size_t(i)], own[i]);
            QCOMPARE(program.simpleGlyph(text[i].unicode()), own[i]);
            QCOMPARE(double(program.advance(own[i])), std::round(advances[i].x()));
        }
        QVERIFY(program.ascent > 0);
        QVERIFY(program.descent < 0);
        QVERIFY(program.glyphCount > int(own.size()));
    }

    // The subset the writer embeds draws the used glyphs as the font does and nothing else (but for
    // the parts of a glyph made of others), and poppler reads the text back through the Unicode map.
    void subsetKeepsExactlyTheGlyphsDrawn_data()
    {
        QTest::addColumn<QString>("family");
        QTest::addColumn<QString>("text");
        // What else a glyph may be made of: an accented letter is the letter and its accent, Cyrillic у
        // is Latin y.
        QTest::addColumn<QString>("parts");
        // clang-format off
        QTest::newRow("letters") << "Liberation Sans" << "Quiz" << "";
        QTest::newRow("digits and a stop") << "Liberation Serif" << "1198." << "";
        QTest::newRow("an accented letter") << "DejaVu Sans" << u8"Café" << u8"e\u0301\u00b4\u02ca";
        QTest::newRow("Greek and Cyrillic") << "Liberation Sans" << u8"Ωμέγα Жук" << u8"yε\u0384\u0301\u00b4";
        // clang-format on
    }
    void subsetKeepsExactlyTheGlyphsDrawn()
    {
        QFETCH(QString, family);
        QFETCH(QString, text);
        QFETCH(QString, parts);
        const QByteArray pdf = pageOfText(QFont(family, 12), text);
        QCOMPARE(test::popplerComplaints(pdf), QStringList());
        const std::unique_ptr<Poppler::Document> document = Poppler::Document::loadFromData(pdf);
        QCOMPARE(document->page(0)->text({}).trimmed(), text);
        const QList<Poppler::FontInfo> fonts = document->fonts();
        QCOMPARE(fonts.size(), 1);
        QVERIFY(fonts[0].isEmbedded());
        QVERIFY(fonts[0].isSubset());

        const QList<QByteArray> files = embeddedFontFiles(pdf);
        QCOMPARE(files.size(), 1);
        QRawFont whole = faceOf(family);
        whole.setPixelSize(1000);
        const QRawFont subset(files[0], 1000);
        QVERIFY(subset.isValid());
        const PdfFontProgram program(whole);
        const std::set<quint32> drawn = glyphsOf(program, text);
        const std::set<quint32> allowed = glyphsOf(program, parts);
        for (const quint32 g : glyphsWithOutlines(subset, program.glyphCount)) {
            if (g == 0 || drawn.count(g))
                continue;
            QVERIFY2(allowed.count(g), qPrintable(QString("glyph %1 kept, not drawn").arg(g)));
        }
        for (const quint32 g : drawn)
            QCOMPARE(subset.pathForGlyph(g), whole.pathForGlyph(g));
    }

    void unicodeMapGivesEachGlyphItsText()
    {
        std::vector<QString> texts(300);
        texts[3] = " ";
        texts[36] = "A";
        texts[250] = u8"\U0001F600";
        texts[299] = u8"ﬁ";
        const QByteArray map = toUnicodeCMap(texts);
        QVERIFY(map.contains("1 begincodespacerange <0000> <FFFF> endcodespacerange\n"));
        QVERIFY(map.contains("4 beginbfchar\n<0003> <0020>\n<0024> <0041>\n<00FA> <D83DDE00>\n<012B> <FB01>\n"
                             "endbfchar\n"));
        // A map of more glyphs than one block holds comes in blocks of a hundred.
        const QByteArray large = toUnicodeCMap(std::vector<QString>(250, "x"));
        QCOMPARE(large.count("100 beginbfchar\n"), 2);
        QCOMPARE(large.count("50 beginbfchar\n"), 1);
    }

    // The font table reads a face once, whatever size it is met at and however it is asked for.
    void oneProgramAFace()
    {
        PdfFontTable& table = PdfFontTable::fonts();
        const PdfFontProgram& small = table.programFor(QFont("Liberation Sans", 8));
        QFont pixels("Liberation Sans");
        pixels.setPixelSize(40);
        QCOMPARE(&table.programFor(pixels), &small);
        QCOMPARE(&table.programFor(QFont("Liberation Sans", 24)), &small);
        QCOMPARE(&table.programOf(faceOf("Liberation Sans")), &small);
        QCOMPARE(&PdfFontTable::fonts(), &table);
        const PdfFontProgram& bold = table.programFor(QFont("Liberation Sans", 8, QFont::Bold));
        QVERIFY(&bold != &small);
        QCOMPARE(&table.programOf(faceOf("Liberation Sans", QFont::Bold)), &bold);
        QVERIFY(&table.programFor(QFont("Liberation Serif", 8)) != &small);
        QCOMPARE(small.raw().familyName(), QString("Liberation Sans"));
        QCOMPARE(bold.raw().weight(), QFont::Bold);
    }
};

} // namespace rolvek

QTEST_MAIN(rolvek::TestPdfFontProgram)
#include "test_pdffontprogram.moc"
