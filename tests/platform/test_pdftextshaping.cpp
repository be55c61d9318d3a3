// Text laid out for the PDF writer: a character the report's font lacks comes from an installed font
// that has it, a character no font has becomes the replacement mark, a right-to-left text stands in
// the order the bidi algorithm gives it, and the widths the layout works with are those printed.
#include "PdfGlyphs.h"
#include "PdfReadBack.h"
#include "ScriptTexts.h"

#include "platform/print/FontCoverage.h"
#include "platform/pdf/PdfFontTable.h"
#include "platform/pdf/PdfTextShaping.h"
#include "platform/pdf/ReportPage.h"
#include "platform/pdf/ReportPdfWriter.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <numeric>

namespace rolvek {

namespace {

const QFont& reportFont()
{
    static const QFont font("Liberation Sans", 10);
    return font;
}

std::vector<ShapedPiece> shaped(const QString& text, double* width = nullptr)
{
    const PdfFontProgram& program = PdfFontTable::fonts().programFor(reportFont());
    std::vector<quint32> glyphs;
    std::vector<ShapedPiece> pieces;
    const double w = shapedText(reportFont(), program, text, glyphs, pieces);
    if (width)
        *width = w;
    return pieces;
}

QList<uint> codePoints(const QString& text)
{
    return text.toUcs4();
}

// A page of texts, each on a line of its own from the left margin, written by the report writer.
QString writePage(const QTemporaryDir& dir, const QStringList& texts)
{
    const QString path = dir.filePath("shaped.pdf");
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    ReportPdfWriter writer(file, QSizeF(12240, 15840), "Shaping");
    ReportPage page;
    for (qsizetype i = 0; i < texts.size(); ++i) {
        ReportDrawItem item;
        item.rect = QRectF(1440, 1440 + 600 * double(i), 9000, 400);
        item.text = texts[i];
        item.font = reportFont();
        page.items.push_back(item);
    }
    writer.addPage(page);
    writer.finish();
    return path;
}

} // namespace

class TestPdfTextShaping : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(PdfFontTable::fonts().programFor(reportFont()).valid);
        QCOMPARE(PdfFontTable::fonts().programFor(reportFont()).raw().familyName(), QString("Liberation Sans"));
    }

    // Each glyph comes from a font that has the character it draws; where the report's font has it,
    // from the report's font.
    void fallbackFindsAFontThatHasTheScript_data()
    {
        QTest::addColumn<QString>("text");
        // clang-format off
        QTest::newRow("Chinese") << u8"北京路88号";
        QTest::newRow("Korean") << u8"서울시 강남구";
        QTest::newRow("Hebrew") << u8"רחוב הרצל";
        QTest::newRow("Arabic") << u8"شارع الملك";
        QTest::newRow("Devanagari") << u8"गांधी मार्ग";
        QTest::newRow("emoji") << u8"Sam \U0001F600";
        QTest::newRow("Latin") << u8"Main Street";
        // clang-format on
    }
    void fallbackFindsAFontThatHasTheScript()
    {
        QFETCH(QString, text);
        const PdfFontProgram& own = PdfFontTable::fonts().programFor(reportFont());
        const std::vector<ShapedPiece> pieces = shaped(text);
        QString written;
        bool fellBack = false;
        for (const ShapedPiece& piece : pieces) {
            written += piece.text;
            QCOMPARE(piece.shown, piece.text);
            QVERIFY(!piece.glyphs.empty());
            for (std::size_t i = 0; i < piece.glyphs.size(); ++i) {
                const PlacedGlyph& g = piece.glyphs[i];
                fellBack = fellBack || (g.program != &own && !piece.text.trimmed().isEmpty());
                for (const uint c : codePoints(piece.characters[i]))
                    QVERIFY2(g.program->raw().supportsCharacter(c),
                             qPrintable(QString("U+%1 from %2").arg(c, 4, 16).arg(g.program->raw().familyName())));
                // A letter the report's font has is drawn from it.
                if (piece.characters[i].size() == 1 && own.raw().supportsCharacter(piece.characters[i][0]) &&
                    !piece.characters[i][0].isSpace())
                    QCOMPARE(g.program, &own);
            }
        }
        QCOMPARE(written, text);
        // The report's font is left only for what it lacks.
        bool lacks = false;
        for (const uint c : codePoints(text))
            lacks = lacks || !own.raw().supportsCharacter(c);
        QCOMPARE(fellBack, lacks);
    }

    void characterNoFontHasBecomesTheReplacementMark()
    {
        const QString text = u8"A\U0010FFFDB";
        QVERIFY(!installedFontsHave(0x10FFFD));
        const std::vector<ShapedPiece> pieces = shaped(text);
        QCOMPARE(pieces.size(), std::size_t(3));
        QCOMPARE(pieces[1].text, QString(u8"\U0010FFFD"));
        QCOMPARE(pieces[1].shown, QString(QChar(ReplacementCharacter)));
        QVERIFY(pieces[1].spelled);
        QVERIFY(pieces[1].glyphs[0].program->raw().supportsCharacter(ReplacementCharacter));
        QVERIFY(pieces[0].right <= pieces[1].left + 0.01);
        QVERIFY(pieces[1].right <= pieces[2].left + 0.01);
    }

    // A right-to-left text with digits and Latin stands as the bidi algorithm orders the whole text,
    // on the page as in the layout.
    void rightToLeftStandsInBidiOrder_data() { test::addScriptTextRows(); }
    void rightToLeftStandsInBidiOrder()
    {
        QFETCH(test::ScriptText, typed);
        QTemporaryDir dir;
        const QString pdf = writePage(dir, {typed.name(), typed.street});
        const QList<test::PdfGlyph> glyphs = test::pdfGlyphs(pdf);
        QVERIFY2(test::someLineDraws(glyphs, typed.name()), qPrintable(typed.name()));
        QVERIFY2(test::someLineDraws(glyphs, typed.street), qPrintable(typed.street));
        QVERIFY(test::copiesOut(test::copiedText(pdf), typed.street));
    }

    // In the layout of a text that runs left to right, pieces stand side by side without overlapping,
    // and the width is about where the last one ends.
    void piecesStandSideBySide_data()
    {
        QTest::addColumn<QString>("text");
        // clang-format off
        QTest::newRow("Chinese between Latin") << u8"Wang 王小明 Road";
        QTest::newRow("Devanagari") << u8"12 गांधी मार्ग";
        QTest::newRow("Korean with Latin") << u8"Seoul 서울시 12";
        QTest::newRow("combining accents") << u8"Calle Sen\u0303or 4";
        // clang-format on
    }
    void piecesStandSideBySide()
    {
        QFETCH(QString, text);
        double width = 0;
        std::vector<ShapedPiece> pieces = shaped(text, &width);
        QVERIFY(width > 0);
        std::sort(pieces.begin(), pieces.end(),
                  [](const ShapedPiece& a, const ShapedPiece& b) { return a.left < b.left; });
        double right = 0;
        for (const ShapedPiece& piece : pieces) {
            QVERIFY2(piece.left >= right - 0.5, qPrintable(piece.text));
            right = std::max(right, piece.right);
        }
        // Pieces are placed at the layout's size; the width is in thousandths of the font size. A
        // script's last mark may stand a little beyond the characters' edges.
        QVERIFY2(std::abs(right * 1000.0 / LayoutPixels - width) < 15,
                 qPrintable(QString("%1 against %2").arg(right).arg(width)));
    }

    // The widths the report layout measures with are what poppler finds on the page.
    void measuredWidthIsPrinted_data()
    {
        QTest::addColumn<QString>("text");
        // clang-format off
        QTest::newRow("Latin") << "Hamburg 22041";
        QTest::newRow("Greek") << u8"Οδός Ερμού 5";
        QTest::newRow("Chinese") << u8"北京路88号";
        QTest::newRow("Korean") << u8"서울시강남구";
        // clang-format on
    }
    void measuredWidthIsPrinted()
    {
        QFETCH(QString, text);
        QTemporaryDir dir;
        const QList<test::PdfWord> words = test::pdfWords(writePage(dir, {text}));
        QVERIFY(!words.isEmpty());
        double left = 1e9;
        double right = 0;
        for (const test::PdfWord& w : words) {
            left = std::min(left, w.box.left());
            right = std::max(right, w.box.right());
        }
        const double twips = ReportPdfWriter::textWidthTwips(reportFont(), text);
        QVERIFY2(std::abs(left - 72) < 0.5, qPrintable(QString::number(left)));
        QVERIFY2(std::abs((right - left) - twips / 20) < 0.5,
                 qPrintable(QString("%1 against %2").arg(right - left).arg(twips / 20)));
        const std::vector<double> each = ReportPdfWriter::characterWidthsTwips(reportFont(), text);
        QCOMPARE(qsizetype(each.size()), text.size());
        QVERIFY(std::abs(std::accumulate(each.begin(), each.end(), 0.0) - twips) < 1);
    }
};

} // namespace rolvek

QTEST_MAIN(rolvek::TestPdfTextShaping)
#include "test_pdftextshaping.moc"
