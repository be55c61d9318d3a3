/*
 * Spells text as hex digits, which need no escaping, one UTF-16 unit at a time.
 */
#include "platform/pdf/PdfSyntax.h"

namespace rolvek {

void putPdfHex4(QByteArray& out, quint32 value)
{
    static const char digits[] = "0123456789ABCDEF";
    // Highest digit first; bits above the low sixteen are dropped.
    out.append(digits[(value >> 12) & 0xf]);
    out.append(digits[(value >> 8) & 0xf]);
    out.append(digits[(value >> 4) & 0xf]);
    out.append(digits[value & 0xf]);
}

QByteArray pdfTextString(const QString& text)
{
    QByteArray hex = "<FEFF";
    // A surrogate pair gives eight digits.
    for (const QChar c : text)
        putPdfHex4(hex, c.unicode());
    return hex + ">";
}

} // namespace rolvek
