// A page's content stream: glyph strings keep the bytes a literal string cannot hold as they are,
// the text's moves add up to where each text is asked to stand, a clip cuts what leaves its box and
// puts back the font from before it, and rules and boxes land where asked. Each page is read back by
// poppler, its text and its pixels.
#include "PdfGlyphs.h"
#include "PdfReadBack.h"

#include "platform/pdf/PdfEmbeddedFont.h"
#include "platform/pdf/PdfFileObjects.h"
#include "platform/pdf/PdfFontTable.h"
#include "platform/pdf/PdfPageContent.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <set>

namespace rolvek {

namespace {

constexpr double PageHeight = 792; // points, Letter

const PdfFontProgram& dejaVu()
{
    return PdfFontTable::fonts().programFor(QFont("DejaVu Sans", 12));
}

// A Letter page drawn by `draw` in one embedded font, written to a file of its own.
QString writePage(const QTemporaryDir& dir, const std::function<void(PdfPageContent&, PdfEmbeddedFont&)>& draw)
{
    const QString path = dir.filePath("page.pdf");
    QFile out(path);
    out.open(QIODevice::WriteOnly);
    PdfFileObjects file(out, 3);
    PdfEmbeddedFont font;
    font.program = &dejaVu();
    font.name = "/F1";
    PdfPageContent content;
    content.startPage(PageHeight);
    draw(content, font);
    content.endText();
    const int contents = file.newObject();
    file.writeStream(contents, content.take({}));
    const int page = file.newObject();
    file.writeObject(page, "<< /Type /Page /Parent 2 0 R /Resources 3 0 R /Contents " + QByteArray::number(contents) +
                               " 0 R >>");
    const int fontId = font.write(file, 1);
    file.writeObject(3, "<< /Font << /F1 " + QByteArray::number(fontId) + " 0 R >> >>");
    file.writeObject(2, "<< /Type /Pages /MediaBox [0 0 612 792] /Count 1 /Kids [" + QByteArray::number(page) +
                            " 0 R] >>");
    const int info = file.newObject();
    file.writeObject(info, "<< >>");
    file.writeObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
    file.finish(1, info);
    return path;
}

// Shows a text's glyphs in the font where the text stands, each marked used with its character.
void showText(PdfPageContent& content, PdfEmbeddedFont& font, const QString& text)
{
    std::vector<quint32> glyphs;
    font.program->glyphsOf(text, glyphs);
    content.showWith([&](PdfPageContent& out) {
        out.append('(');
        for (std::size_t i = 0; i < glyphs.size(); ++i) {
            putPdfGlyph(out, glyphs[i]);
            font.markUsed(glyphs[i], text[qsizetype(i)]);
        }
        out.append(')');
    });
}

// Characters of the font whose glyph numbers hold the bytes a literal string escapes: ( ) \ CR LF.
QString charactersWithEscapedGlyphs()
{
    const std::set<int> escaped{'(', ')', '\\', '\r', '\n'};
    std::set<int> met;
    QString found;
    std::vector<quint32> glyph;
    for (char16_t c = 0x21; c < 0x0590 && met.size() < escaped.size() * 2; ++c) {
        if (!QChar(c).isLetterOrNumber())
            continue;
        dejaVu().glyphsOf(QString(QChar(c)), glyph);
        if (glyph.size() != 1 || glyph[0] == 0)
            continue;
        const int bytes[] = {int(glyph[0] >> 8), 0x100 | int(glyph[0] & 0xff)};
        for (const int b : bytes)
            if (escaped.count(b & 0xff) && !met.count(b)) {
                met.insert(b);
                found += QChar(c);
            }
    }
    return found;
}

} // namespace

class TestPdfPageContent : public QObject
{
    Q_OBJECT

private slots:
    void glyphStringsKeepEveryByte()
    {
        const QString text = charactersWithEscapedGlyphs();
        // The low byte at least, of each of the five.
        QVERIFY2(text.size() >= 5, qPrintable(text));
        QTemporaryDir dir;
        const QString pdf = writePage(dir, [&](PdfPageContent& content, PdfEmbeddedFont& font) {
            content.beginText();
            content.setFont(font.name, 12);
            content.moveTo(content.x(1440), content.y(1440));
            showText(content, font, text);
        });
        QCOMPARE(test::popplerComplaints([&] {
                     QFile f(pdf);
                     f.open(QIODevice::ReadOnly);
                     return f.readAll();
                 }()),
                 QStringList());
        QCOMPARE(test::pdfText(pdf).trimmed(), text);
        const QList<test::PdfGlyph> glyphs = test::pdfGlyphs(pdf);
        QCOMPARE(glyphs.size(), text.size());
        QVERIFY(std::abs(glyphs[0].box.left() - 72) < 0.5);
    }

    // Each text where it is asked to stand, in points from the paper's top-left, however the moves
    // between them go: back, down, up, by fractions.
    void textStandsWhereAsked()
    {
        // clang-format off
        const QList<QPointF> places{{72, 72}, {300.25, 72}, {72.5, 400.126}, {500, 90.5}, {20.01, 760}, {306, 396}};
        // clang-format on
        QTemporaryDir dir;
        const QString pdf = writePage(dir, [&](PdfPageContent& content, PdfEmbeddedFont& font) {
            content.beginText();
            content.setFont(font.name, 10);
            for (qsizetype i = 0; i < places.size(); ++i) {
                content.moveTo(content.x(places[i].x() * 20), content.y(places[i].y() * 20));
                showText(content, font, "W" + QString::number(i));
            }
        });
        const QList<test::PdfWord> words = test::pdfWords(pdf);
        QCOMPARE(words.size(), places.size());
        for (const test::PdfWord& word : words) {
            const QPointF at = places[word.text.mid(1).toInt()];
            QVERIFY2(std::abs(word.box.left() - at.x()) < 0.3, qPrintable(word.text));
            // The baseline: below the word's middle, above its bottom.
            QVERIFY2(word.box.center().y() < at.y() && word.box.bottom() > at.y() - 0.5, qPrintable(word.text));
        }
    }

    // Inside the clip the text is drawn larger; after it, a text drawn at that size again must be
    // told its size, since the file's state went back to the size before.
    void clipPutsBackTheFontFromBefore()
    {
        QTemporaryDir dir;
        const QRectF box(1440, 1440, 1440, 600); // an inch wide
        const QString pdf = writePage(dir, [&](PdfPageContent& content, PdfEmbeddedFont& font) {
            content.beginText();
            content.setFont(font.name, 10);
            content.moveTo(content.x(1440), content.y(5000));
            showText(content, font, "Before");
            content.clipTo(box);
            content.beginText();
            content.setFont(font.name, 24);
            content.moveTo(content.x(1440), content.y(1900));
            showText(content, font, "WWWWWWWWWWWW");
            content.restore();
            content.beginText();
            content.setFont(font.name, 24);
            content.moveTo(content.x(1440), content.y(8000));
            showText(content, font, "After");
        });
        const QList<test::PdfWord> words = test::pdfWords(pdf);
        QCOMPARE(words.size(), 3);
        const auto height = [&](const QString& text) {
            for (const test::PdfWord& w : words)
                if (w.text == text)
                    return w.box.height();
            return 0.0;
        };
        QVERIFY2(height("After") > 20, qPrintable(QString::number(height("After"))));
        QVERIFY2(height("Before") > 5 && height("Before") < 14, qPrintable(QString::number(height("Before"))));
        // What leaves the box is not drawn.
        const QImage image = test::pdfPageImage(pdf, 72);
        const QList<QRect> inBand = test::areasInside(test::darkAreas(image), QRect(0, 60, 612, 60));
        QVERIFY(!inBand.isEmpty());
        for (const QRect& area : inBand)
            QVERIFY2(area.right() <= 144 + 1 && area.left() >= 72 - 1, qPrintable(QString::number(area.right())));
    }

    void rulesAndBoxesLandWhereAsked_data()
    {
        QTest::addColumn<QColor>("colour");
        // clang-format off
        QTest::newRow("black") << QColor(Qt::black);
        QTest::newRow("dark red") << QColor(160, 0, 0);
        // clang-format on
    }
    void rulesAndBoxesLandWhereAsked()
    {
        QFETCH(QColor, colour);
        QTemporaryDir dir;
        const QString pdf = writePage(dir, [&](PdfPageContent& content, PdfEmbeddedFont&) {
            content.line(QLineF(1440, 1440, 4320, 1440), 2, colour);    // 72 to 216 points, at 72
            content.fill(QRectF(1440, 2880, 2880, 1440), colour);       // 72 to 216, 144 to 216
            content.line(QLineF(7200, 1440, 7200, 4320), 4, Qt::black); // upright at 360, 72 to 216
        });
        const QList<QRect> areas = test::darkAreas(test::pdfPageImage(pdf, 72));
        QCOMPARE(areas.size(), 3);
        const auto near = [](const QRect& a, const QRect& b) {
            return std::abs(a.left() - b.left()) <= 1 && std::abs(a.right() - b.right()) <= 1 &&
                   std::abs(a.top() - b.top()) <= 1 && std::abs(a.bottom() - b.bottom()) <= 1;
        };
        QVERIFY(
            std::any_of(areas.begin(), areas.end(), [&](const QRect& a) { return near(a, QRect(72, 71, 144, 2)); }));
        QVERIFY(
            std::any_of(areas.begin(), areas.end(), [&](const QRect& a) { return near(a, QRect(72, 144, 144, 72)); }));
        QVERIFY(
            std::any_of(areas.begin(), areas.end(), [&](const QRect& a) { return near(a, QRect(358, 72, 4, 144)); }));
    }
};

} // namespace rolvek

QTEST_MAIN(rolvek::TestPdfPageContent)
#include "test_pdfpagecontent.moc"
