// The PDF file's bytes written beside the layout: every object lands where the table says, in the
// order handed over, however far the writing thread falls behind or however little it is given;
// a device that fails is told.
#include "platform/pdf/PdfFileOutput.h"

#include "FullDevice.h"
#include "PdfReadBack.h"

#include <QBuffer>
#include <QTest>

#include <memory>

namespace rolvek {

namespace {

using test::FullDevice;
using test::inflated;

// A page's worth of text that does not shrink to nothing.
QByteArray pageText(int page)
{
    QByteArray text;
    for (int line = 0; text.size() < 256 * 1024; ++line)
        text += "BT 72 " + QByteArray::number(700 - line) + " Td (Page " + QByteArray::number(page) + " line " +
                QByteArray::number(line * 7919 % 10007) + ") Tj ET\n";
    return text;
}

} // namespace

class TestPdfFileOutput : public QObject
{
    Q_OBJECT

private slots:
    // Far more than the writing thread may hold back, so the caller waits on it on the way.
    void objectsLandWhereTheTableSays()
    {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        constexpr int Pages = 40;
        {
            PdfFileOutput file(buffer);
            file.write("%PDF-1.4\n");
            for (int page = 0; page < Pages; ++page) {
                file.writeStream(2 * page + 1, pageText(page), " /Page " + QByteArray::number(page));
                file.startObject(2 * page + 2);
                file.write("<< /Type /Page >>\nendobj\n");
            }
            file.finishWriting();
            QVERIFY(!file.failed());
            QCOMPARE(file.written(), buffer.data().size());
            const std::vector<qint64> offsets = file.offsets(2 * Pages + 3);
            QCOMPARE(offsets.size(), std::size_t(2 * Pages + 3));
            QCOMPARE(offsets[2 * Pages + 1], 0); // never started
            const QByteArray bytes = buffer.data();
            for (int page = 0; page < Pages; ++page) {
                const qint64 stream = offsets[std::size_t(2 * page + 1)];
                const QByteArray head = QByteArray::number(2 * page + 1) + " 0 obj\n<< /Filter /FlateDecode /Length ";
                QVERIFY2(bytes.mid(stream, head.size()) == head, qPrintable(QString("page %1").arg(page)));
                const qsizetype lengthEnd = bytes.indexOf(' ', stream + head.size());
                const int length = bytes.mid(stream + head.size(), lengthEnd - stream - head.size()).toInt();
                const qsizetype data = bytes.indexOf("stream\n", stream) + 7;
                QCOMPARE(inflated(bytes.mid(data, length)), pageText(page));
                QVERIFY(bytes.mid(lengthEnd, 20).startsWith(" /Page " + QByteArray::number(page) + " >>"));
                const qint64 pageObject = offsets[std::size_t(2 * page + 2)];
                const QByteArray pageHead = QByteArray::number(2 * page + 2) + " 0 obj\n<< /Type /Page >>\n";
                QCOMPARE(bytes.mid(pageObject, pageHead.size()), pageHead);
                QVERIFY(pageObject > stream);
            }
        }
    }

    // Short pages, far below what wakes the writing thread, each written in a buffer handed back
    // from the streams already written (there are some once a first half is written): every one is
    // there by the end, whole and as written.
    void shortStreamsInReusedBuffersLandWhole()
    {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        constexpr int Pages = 200;
        const auto text = [](int page) { return "BT (short page " + QByteArray::number(page) + ") Tj ET\n"; };
        PdfFileOutput file(buffer);
        int reused = 0;
        for (int page = 0; page < Pages; ++page) {
            if (page == Pages / 2)
                file.finishWriting();
            QByteArray bytes = file.spareBuffer();
            QVERIFY(bytes.isEmpty());
            if (page >= Pages / 2 && bytes.capacity() > 0)
                ++reused;
            bytes.append(text(page));
            file.writeStream(page + 1, std::move(bytes));
        }
        file.finishWriting();
        QVERIFY(!file.failed());
        QVERIFY(reused > 0);
        const QByteArray bytes = buffer.data();
        const std::vector<qint64> offsets = file.offsets(Pages + 1);
        for (int page = 0; page < Pages; ++page) {
            const qint64 stream = offsets[std::size_t(page + 1)];
            const QByteArray head = QByteArray::number(page + 1) + " 0 obj\n<< /Filter /FlateDecode /Length ";
            QCOMPARE(bytes.mid(stream, head.size()), head);
            const qsizetype lengthEnd = bytes.indexOf(' ', stream + head.size());
            const int length = bytes.mid(stream + head.size(), lengthEnd - stream - head.size()).toInt();
            const qsizetype data = bytes.indexOf("stream\n", stream) + 7;
            QCOMPARE(inflated(bytes.mid(data, length)), text(page));
        }
    }

    void aDeviceThatFillsUpIsTold()
    {
        FullDevice device(10000);
        PdfFileOutput file(device);
        for (int page = 0; page < 5; ++page)
            file.writeStream(page + 1, pageText(page));
        file.finishWriting();
        QVERIFY(file.failed());
        QVERIFY(device.bytes.size() <= 10000);
    }

    // An export given up half-way (an error in the layout) drops what waits and leaves the device
    // alone: the buffer is gone right after.
    void leftUnfinishedItLetsGoOfTheDevice()
    {
        auto buffer = std::make_unique<QBuffer>();
        buffer->open(QIODevice::WriteOnly);
        {
            PdfFileOutput file(*buffer);
            for (int page = 0; page < 30; ++page)
                file.writeStream(page + 1, pageText(page));
        }
        const qint64 size = buffer->data().size();
        buffer.reset();
        QVERIFY(size > 0);
    }
};

} // namespace rolvek

QTEST_GUILESS_MAIN(rolvek::TestPdfFileOutput)
#include "test_pdffileoutput.moc"
