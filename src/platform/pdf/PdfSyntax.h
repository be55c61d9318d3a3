#pragma once

#include <QByteArray>
#include <QString>

#include <cmath>

namespace rolvek {

// The pieces of PDF syntax the writer's parts share: numbers, glyph strings and hex text.

// A number as PDF writes it, to two decimals and no more than it needs; returns where it ends.
inline char* formatPdfNumber(char* out, double value)
{
    long long hundredths = std::llround(value * 100);
    if (hundredths < 0) {
        *out++ = '-';
        hundredths = -hundredths;
    }
    char digits[24];
    int count = 0;
    unsigned long long whole = static_cast<unsigned long long>(hundredths / 100);
    do {
        digits[count++] = char('0' + whole % 10);
        whole /= 10;
    } while (whole != 0);
    while (count > 0)
        *out++ = digits[--count];
    const int fraction = int(hundredths % 100);
    if (fraction != 0) {
        *out++ = '.';
        *out++ = char('0' + fraction / 10);
        if (fraction % 10 != 0)
            *out++ = char('0' + fraction % 10);
    }
    return out;
}

template <class Out> void putPdfNumber(Out& out, double value)
{
    char text[32];
    out.append(text, formatPdfNumber(text, value) - text);
}

// A glyph of an Identity-encoded font as a literal string shows it: two bytes, with the bytes a
// literal string cannot hold as they are escaped; returns where it ends.
inline char* formatPdfGlyph(char* out, quint32 glyph)
{
    for (const char byte : {char((glyph >> 8) & 0xff), char(glyph & 0xff)}) {
        switch (byte) {
        case '(':
        case ')':
        case '\\':
            *out++ = '\\';
            *out++ = byte;
            break;
        case '\r':
            *out++ = '\\';
            *out++ = 'r';
            break;
        case '\n':
            *out++ = '\\';
            *out++ = 'n';
            break;
        default:
            *out++ = byte;
        }
    }
    return out;
}

template <class Out> void putPdfGlyph(Out& out, quint32 glyph)
{
    char text[4];
    out.append(text, formatPdfGlyph(text, glyph) - text);
}

// Four hex digits, as a CMap and a hex string give a UTF-16 unit or a glyph.
void putPdfHex4(QByteArray& out, quint32 value);

// A text as a PDF text string: UTF-16 with its byte-order mark, in hex.
QByteArray pdfTextString(const QString& text);

} // namespace rolvek
