#pragma once

#include "platform/print/Printer.h"

#include <QString>
#include <QStringList>

namespace rolvek::test {

// The run's print server (scripts/test-servers/cups-start): one queue, a printer of the system to the
// toolkit, that turns every job into a PDF file through cups-pdf, as a printer turns it into paper.
// The tests that print to it hold the CTest lock "print-queue", so every file it writes is theirs.
class PrintQueue
{
public:
    // Points the toolkit's printing at the run's server; called before anything asks for a printer.
    // False, with why, where the run started none.
    static bool useRunServer(QString* why);
    // The queue's name, as the program's printer is given it.
    static QString name();
    // The queue as the program's printer, on Letter paper.
    static PrinterTarget target();

    // Counts what the queue writes from now on.
    PrintQueue();
    // The PDF file of the next job the queue finishes, once it is whole; empty, with why, when none
    // comes (a job the queue stopped at).
    QString nextOutput(QString* why);

private:
    QStringList m_taken;
};

} // namespace rolvek::test
