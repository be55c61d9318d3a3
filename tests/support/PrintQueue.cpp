#include "PrintQueue.h"

#include "PdfReadBack.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTest>

namespace rolvek::test {

namespace {

QString outputFolder()
{
    return qEnvironmentVariable("ROLVEK_CUPS_OUTPUT");
}

QStringList outputFiles()
{
    return QDir(outputFolder()).entryList({"*.pdf"}, QDir::Files, QDir::Name);
}

// The server's own words on what went wrong, for a failure's message.
QString serverLog()
{
    QFile log(QFileInfo(qEnvironmentVariable("ROLVEK_CUPS_SERVER")).path() + "/log/error_log");
    return log.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(log.readAll().right(2000)) : QString();
}

} // namespace

bool PrintQueue::useRunServer(QString* why)
{
    const QByteArray server = qgetenv("ROLVEK_CUPS_SERVER");
    if (server.isEmpty() || name().isEmpty() || outputFolder().isEmpty()) {
        *why = "no print server: run the tests through scripts/run-tests, which starts one (as root)";
        return false;
    }
    qputenv("CUPS_SERVER", server);
    const QString state = QString::fromLocal8Bit(runTool("lpstat", {"-p", name()}));
    if (!state.contains("enabled")) {
        *why = "the queue " + name() + " is not ready: " + state;
        return false;
    }
    return true;
}

QString PrintQueue::name()
{
    return qEnvironmentVariable("ROLVEK_CUPS_QUEUE");
}

PrinterTarget PrintQueue::target()
{
    PrinterTarget t;
    t.kind = PrinterTarget::Device;
    t.deviceName = name();
    t.pageSize = QPageSize(QPageSize::Letter);
    return t;
}

PrintQueue::PrintQueue() : m_taken(outputFiles()) {}

QString PrintQueue::nextOutput(QString* why)
{
    // cups-pdf writes the file in place: it is whole once the job has left the queue. A loaded machine
    // takes its time with the conversions.
    QDeadlineTimer deadline(std::chrono::minutes(3));
    while (!deadline.hasExpired()) {
        const bool pending = !runTool("lpstat", {"-o", name()}).trimmed().isEmpty();
        if (!pending) {
            for (const QString& file : outputFiles()) {
                if (!m_taken.contains(file)) {
                    m_taken << file;
                    return QDir(outputFolder()).filePath(file);
                }
            }
        }
        const QString state = QString::fromLocal8Bit(runTool("lpstat", {"-p", name()}));
        if (state.contains("disabled")) {
            *why = "the queue stopped: " + state + "\n" + serverLog();
            return {};
        }
        QTest::qWait(100);
    }
    *why = "the queue wrote no file: " + QString::fromLocal8Bit(runTool("lpstat", {"-o", name()})) + "\n" + serverLog();
    return {};
}

} // namespace rolvek::test
