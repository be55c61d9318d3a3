#pragma once

#include "platform/pdf/PdfFileOutput.h"

#include <QByteArray>

class QIODevice;

namespace rolvek {

// A PDF file as numbered objects: the header, objects and streams in the order handed over (each
// where the table will say), then the cross-reference table and the trailer. The first objects are
// set aside for what is written last but named first (the catalogue, the page list, the resources).
class PdfFileObjects
{
public:
    // Objects 1 to `reserved` are set aside; newObject() numbers from the next.
    PdfFileObjects(QIODevice& out, int reserved);

    int newObject() { return ++m_count; }
    // A whole object: "id 0 obj", its body, "endobj".
    void writeObject(int id, const QByteArray& body);
    // A whole stream object, compressed, with more entries of its dictionary (each after a blank).
    void writeStream(int id, QByteArray data, QByteArray dictionary = {});
    // An empty byte array for the next stream, with the room of one already written where there is one.
    QByteArray spareBuffer() { return m_file.spareBuffer(); }

    // Writes the cross-reference table of every object numbered so far and the trailer naming the
    // catalogue and the document information; false when the device failed on the way.
    bool finish(int catalogue, int info);

private:
    PdfFileOutput m_file;
    int m_count;
};

} // namespace rolvek
