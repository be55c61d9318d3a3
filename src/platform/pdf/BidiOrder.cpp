/*
 * Scans UTF-16 text by whole characters and stops at the first one whose direction class calls for
 * bidi ordering; empty text gives false.
 */
#include "platform/pdf/BidiOrder.h"

namespace rolvek {

bool needsBidiOrder(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text[i].unicode();
        // U+10900 is stored as D802 DD00 and runs right to left, which neither half shows alone.
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        }
        // Below Hebrew every character runs left to right, and no control is there.
        if (c < 0x0590)
            continue;
        switch (QChar::direction(c)) {
        case QChar::DirR:
        case QChar::DirAL:
        case QChar::DirRLE:
        case QChar::DirRLO:
        case QChar::DirRLI:
        case QChar::DirLRE:
        case QChar::DirLRO:
        case QChar::DirLRI:
        case QChar::DirFSI:
        case QChar::DirPDF:
        case QChar::DirPDI:
            return true;
        default:
            break;
        }
    }
    return false;
}

} // namespace rolvek
