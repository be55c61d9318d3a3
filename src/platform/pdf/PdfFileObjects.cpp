/*
 * Queues each piece of a PDF in file order, then closes the file with a table built from the noted
 * offsets. finish() comes last, since the table covers only what was handed over before it.
 */
#include "platform/pdf/PdfFileObjects.h"

#include <vector>

namespace rolvek {

PdfFileObjects::PdfFileObjects(QIODevice& out, int reserved) : m_file(out), m_count(reserved)
{
    // A binary comment, so that a transfer takes the file for binary.
    m_file.write("%PDF-1.4\n%\xe2\xe3\xcf\xd3\n");
}

void PdfFileObjects::writeObject(int id, const QByteArray& body)
{
    m_file.startObject(id);
    m_file.write(body + "\nendobj\n");
}

void PdfFileObjects::writeStream(int id, QByteArray data, QByteArray dictionary)
{
    m_file.writeStream(id, std::move(data), std::move(dictionary));
}

bool PdfFileObjects::finish(int catalogue, int info)
{
    m_file.finishWriting();
    // Read once the queue is drained and before the table is queued, so startxref gets the exact
    // position of the word xref.
    const qint64 table = m_file.written();
    const std::vector<qint64> offsets = m_file.offsets(std::size_t(m_count) + 1);
    QByteArray xref = "xref\n0 " + QByteArray::number(qulonglong(offsets.size())) + "\n0000000000 65535 f \n";
    xref.reserve(qsizetype(offsets.size()) * 20 + 64);
    // An entry must be exactly 20 bytes: offset 1234 becomes 0000001234, followed by ten fixed
    // characters.
    for (std::size_t i = 1; i < offsets.size(); ++i)
        xref.append(QByteArray::number(offsets[i]).rightJustified(10, '0') + " 00000 n \n");
    m_file.write(xref);
    m_file.write("trailer\n<< /Size " + QByteArray::number(qulonglong(offsets.size())) + " /Root " +
                 QByteArray::number(catalogue) + " 0 R /Info " + QByteArray::number(info) + " 0 R >>\nstartxref\n" +
                 QByteArray::number(table) + "\n%%EOF\n");
    m_file.finishWriting();
    return !m_file.failed();
}

} // namespace rolvek
