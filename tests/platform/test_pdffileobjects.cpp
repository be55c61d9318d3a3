// A PDF file as numbered objects: whatever order the objects are written in, the cross-reference
// table finds each where it starts, so a reader opens the file without rebuilding anything, and a
// device that fails is told.
#include "FullDevice.h"
#include "PdfReadBack.h"

#include "platform/pdf/PdfFileObjects.h"

#include <poppler-qt6.h>

#include <QBuffer>
#include <QRegularExpression>
#include <QTest>

#include <memory>

namespace rolvek {

namespace {

using test::FullDevice;

constexpr int Catalogue = 1;
constexpr int PageList = 2;

// A file of `pages` empty pages, each its own size, written as the report writer writes one: the
// pages first, the page list and the catalogue (numbered first) at the end.
QByteArray pagesFile(int pages, const QString& title, QIODevice* device = nullptr, bool* finished = nullptr)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QIODevice& out = device ? *device : buffer;
    PdfFileObjects file(out, 2);
    QByteArray kids;
    for (int page = 0; page < pages; ++page) {
        const int contents = file.newObject();
        file.writeStream(contents, "0 0 m 10 10 l S\n");
        const int id = file.newObject();
        file.writeObject(id, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + QByteArray::number(200 + page) +
                                 " 300] /Contents " + QByteArray::number(contents) + " 0 R >>");
        kids += QByteArray::number(id) + " 0 R ";
    }
    file.writeObject(PageList, "<< /Type /Pages /Count " + QByteArray::number(pages) + " /Kids [" + kids + "] >>");
    const int info = file.newObject();
    QByteArray titleText = "<FEFF";
    for (const QChar c : title)
        titleText += QByteArray::number(c.unicode(), 16).rightJustified(4, '0');
    file.writeObject(info, "<< /Title " + titleText + "> >>");
    file.writeObject(Catalogue, "<< /Type /Catalog /Pages 2 0 R >>");
    const bool ok = file.finish(Catalogue, info);
    if (finished)
        *finished = ok;
    return buffer.data();
}

} // namespace

class TestPdfFileObjects : public QObject
{
    Q_OBJECT

private slots:
    void readerOpensWithoutRebuilding_data()
    {
        QTest::addColumn<int>("pages");
        QTest::addColumn<QString>("title");
        // clang-format off
        QTest::newRow("one page") << 1 << "Address List";
        QTest::newRow("many pages") << 300 << "Phone List";
        QTest::newRow("a title in other scripts") << 3 << u8"Liste d’adresses — Ελλάδα 北京";
        // clang-format on
    }
    void readerOpensWithoutRebuilding()
    {
        QFETCH(int, pages);
        QFETCH(QString, title);
        const QByteArray pdf = pagesFile(pages, title);
        QCOMPARE(test::popplerComplaints(pdf), QStringList());
        const std::unique_ptr<Poppler::Document> document = Poppler::Document::loadFromData(pdf);
        QVERIFY(document);
        QCOMPARE(document->numPages(), pages);
        QCOMPARE(document->info("Title"), title);
        QCOMPARE(document->page(pages - 1)->pageSizeF(), QSizeF(200 + pages - 1, 300));
    }

    // The table itself, as a strict reader takes it: one entry of 20 bytes an object, each at its
    // "n 0 obj", and startxref at the table.
    void tableFindsEveryObject()
    {
        const QByteArray pdf = pagesFile(5, "Christmas List");
        QVERIFY(pdf.startsWith("%PDF-1.4\n"));
        QVERIFY(pdf.endsWith("%%EOF\n"));
        const QRegularExpressionMatch start = QRegularExpression("startxref\n(\\d+)\n%%EOF\n$").match(pdf);
        QVERIFY(start.hasMatch());
        const qsizetype table = start.captured(1).toLongLong();
        QVERIFY(pdf.mid(table).startsWith("xref\n0 "));
        const QRegularExpressionMatch head = QRegularExpression("^xref\n0 (\\d+)\n").match(pdf.mid(table));
        const int size = head.captured(1).toInt();
        // The pages' two objects each, the page list, the catalogue and the information.
        QCOMPARE(size, 1 + 2 * 5 + 3);
        QVERIFY(pdf.contains("trailer\n<< /Size " + QByteArray::number(size) + " /Root 1 0 R /Info "));
        const QByteArray entries = pdf.mid(table + head.capturedLength(), 20 * size);
        QVERIFY(entries.startsWith("0000000000 65535 f \n"));
        for (int id = 1; id < size; ++id) {
            const QByteArray entry = entries.mid(20 * id, 20);
            QVERIFY2(entry.endsWith(" 00000 n \n"), entry.constData());
            const qsizetype at = entry.left(10).toLongLong();
            QVERIFY2(pdf.mid(at).startsWith(QByteArray::number(id) + " 0 obj\n"), qPrintable(QString::number(id)));
        }
    }

    void failedDeviceIsTold_data()
    {
        QTest::addColumn<qint64>("room");
        // clang-format off
        QTest::newRow("nothing written") << qint64(0);
        QTest::newRow("full within the objects") << qint64(400);
        // clang-format on
    }
    void failedDeviceIsTold()
    {
        QFETCH(qint64, room);
        FullDevice device(room);
        bool finished = true;
        pagesFile(20, "Address List", &device, &finished);
        QVERIFY(!finished);
    }

    void soundDeviceIsTold()
    {
        FullDevice device(1 << 20);
        bool finished = false;
        pagesFile(20, "Address List", &device, &finished);
        QVERIFY(finished);
    }
};

} // namespace rolvek

QTEST_GUILESS_MAIN(rolvek::TestPdfFileObjects)
#include "test_pdffileobjects.moc"
