// Envelopes printed from the addressing window through the toolkit's printing to the run's print
// queue, as to a printer of the system, and read back from the file the queue made of them.

#include "test_addressing_fixture.h"

#include "EnvelopeMarks.h"
#include "PdfReadBack.h"
#include "PrintQueue.h"

#include "envelopes/BarCode.h"
#include "envelopes/EnvelopePrint.h"
#include "envelopes/PrintRoutines.h"
#include "envelopes/frmAddress.h"
#include "framework/ModalWindow.h"
#include "platform/dialogs/MsgBox.h"
#include "platform/print/Printer.h"

#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QToolButton>
#include <QtTest>

#include <memory>

using namespace rolvek;
using namespace rolvek::test;

namespace {

constexpr int Dpi = 300;
const QVariantList Number10 = {4.125, 9.5, 21.875, 15, 39.5, 60.5, 57.125, 72, 19.875, 83};

} // namespace

class TestEnvelopeQueue : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<Seams> m_seams;
    std::unique_ptr<AddressingDatabase> m_db;
    std::unique_ptr<QWidget> m_icons = makeIconStore();

    // The envelope printed from a filled addressing window in the feed given, as the queue wrote it.
    QString printed(const QVariantList& envelope, EnvelopeFeed feed)
    {
        m_db->addEnvelope("Installed", envelope);
        m_db->addReturnAddress("Home", {"Ann Lee", "1 Main St", "", "Springfield, IL 62701"});
        frmAddress w;
        w.findChild<QComboBox*>("EnvelopeName")->setCurrentIndex(0);
        const QStringList addressee = {"John Smith", "12 Elm St", "Springfield, IL  62701-1234", " ", " "};
        for (int n = 1; n <= 5; ++n)
            w.findChild<QLineEdit*>(QString("MLine_%1").arg(n))->setText(addressee[n - 1]);
        w.findChild<QRadioButton*>(QString("optPrinter_%1").arg(int(feed)))->setChecked(true);
        PrintQueue queue;
        QTest::mouseClick(w.findChild<QToolButton*>("cmdPrint"), Qt::LeftButton);
        if (MsgBoxScript::last().text != "Load Envelope into Printer")
            qWarning() << "the print ended with" << MsgBoxScript::last().text;
        QString why;
        const QString file = queue.nextOutput(&why);
        if (file.isEmpty())
            qWarning().noquote() << why;
        return file;
    }

    // The page as it lies on the printer: landscape, the envelope against its right edge. The queue
    // hands the landscape page back as Letter upright, its top at the left.
    static QImage landscapePage(const QString& file)
    {
        const QImage page = pdfPageImage(file, Dpi);
        return page.width() >= page.height() ? page : page.transformed(QTransform().rotate(90));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QString why;
        QVERIFY2(PrintQueue::useRunServer(&why), qPrintable(why));
        QFont::insertSubstitution("Arial", "Liberation Sans");
    }
    void init()
    {
        m_seams = std::make_unique<Seams>();
        setIconStore(m_icons.get());
        m_db = std::make_unique<AddressingDatabase>();
        MsgBoxScript::clear();
        printer().KillDoc();
        printer().setTarget(PrintQueue::target());
        printerSetup().PrinterLineOffset = 0;
    }
    void cleanup()
    {
        printer().KillDoc();
        printer().setTarget(PrinterTarget());
        m_db.reset();
        QCOMPARE(m_seams->endCount(), 0);
        m_seams.reset();
    }

    // The queue leaves an unprintable border, as printers do; the envelope's places are on the paper
    // all the same: the FIM and the bars where the postal service reads them, with no setting.
    void marksInTheirPlacesOnTheQueue_data()
    {
        QTest::addColumn<QVariantList>("envelope"); // as the installation ships them
        QTest::addColumn<int>("feed");
        // clang-format off
        QTest::newRow("#10, centre feed") << Number10 << int(EnvelopeFeed::Center);
        QTest::newRow("6 x 9, centre feed") << QVariantList{6, 9, 12.5, 20, 39.5, 63, 66.5, 72, 10.5, 83} << int(EnvelopeFeed::Center);
        QTest::newRow("A2, centre feed") << QVariantList{4.375, 5.75, 20.625, 53, 39.5, 79.5, 58.375, 72, 18.625, 83} << int(EnvelopeFeed::Center);
        QTest::newRow("#10, tray") << Number10 << int(EnvelopeFeed::Tray);
        QTest::newRow("A2, right feed") << QVariantList{4.375, 5.75, 20.625, 53, 39.5, 79.5, 58.375, 72, 18.625, 83} << int(EnvelopeFeed::Right);
        // clang-format on
    }
    void marksInTheirPlacesOnTheQueue()
    {
        QFETCH(QVariantList, envelope);
        QFETCH(int, feed);
        QVERIFY2(printer().drawAreaOffsetTwips().y() > 0, "the queue reports no border: nothing is tried here");
        const QString file = printed(envelope, EnvelopeFeed(feed));
        QVERIFY(!file.isEmpty());
        QCOMPARE(pdfPageCount(file), 1);
        const EnvelopeOnPage on = envelopeOnPage(envelope[0].toDouble(), envelope[1].toDouble(), EnvelopeFeed(feed));
        const QStringList faults = uspsFaults(landscapePage(file), Dpi, on, true, "6270112344");
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join("; ")));
    }

    // A printer's own line offset still moves every line, the FIM and the bars with them.
    void theQueuesLineOffsetMovesTheMarks()
    {
        const auto fimTop = [](const QString& file) {
            const QList<QRect> fim = fimBars(darkAreas(landscapePage(file)), Dpi);
            return fim.size() == 5 ? fim.first().top() : -1;
        };
        const int plain = fimTop(printed(Number10, EnvelopeFeed::Center));
        m_db.reset();
        m_db = std::make_unique<AddressingDatabase>();
        SavePrinterLineOffsetSetting(PrintQueue::name(), 144);
        const int lowered = fimTop(printed(Number10, EnvelopeFeed::Center));
        SavePrinterLineOffsetSetting(PrintQueue::name(), 0);
        QVERIFY(plain > 0 && lowered > 0);
        QVERIFY2(qAbs(lowered - plain - Dpi / 10) <= 2,
                 qPrintable(QString("%1 px, then %2 px").arg(plain).arg(lowered)));
    }
};

QTEST_MAIN(TestEnvelopeQueue)
#include "test_envelope_queue.moc"
