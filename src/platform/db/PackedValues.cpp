/*
 * Packs a row's values into one byte block and reads them back singly or as a list. The
 * constructor writes a table of 32-bit places, then the values one after another through put, each
 * as a tag byte and its payload. Reading goes the other way: offsetOf uses the table and skip to
 * find a tag, and valueAt decodes from there. put, skip and valueAt must agree on the payload of
 * every tag, since a wrong length misplaces the values that follow.
 */
#include "platform/db/PackedValues.h"

#include <QDataStream>
#include <QIODevice>
#include <QString>

#include <cstring>

namespace rolvek::detail {

namespace {

// Each value: a tag, then what the tag says.
enum Tag : char {
    Null,       // QVariant()
    Latin1Text, // length, a byte a character
    Utf16Text,  // length in UTF-16 units, two bytes each
    EmptyText,  // an empty QString
    NullText,   // a null QString
    LongLong,   // zigzag varint
    Int,        // zigzag varint
    Double,     // 8 bytes
    False,
    True,
    Bytes, // length, the bytes
    Other, // length, the QVariant as QDataStream writes it
};

// Seven bits a byte, lowest first, with the high bit set on every byte but the last: 300 becomes
// 0xAC 0x02, and anything under 128 takes one byte.
void putCount(QByteArray& out, quint64 n)
{
    while (n >= 0x80) {
        out.append(char(n | 0x80));
        n >>= 7;
    }
    out.append(char(n));
}

// Reads what putCount wrote and leaves `at` on the byte after it. `at` must stand on the count's
// first byte, as only a clear high bit ends the loop.
quint64 takeCount(const char* data, qsizetype& at)
{
    quint64 n = 0;
    for (int shift = 0;; shift += 7) {
        const auto byte = quint8(data[at++]);
        n |= quint64(byte & 0x7f) << shift;
        if (!(byte & 0x80))
            return n;
    }
}

// Moves the sign into the lowest bit so that small negative numbers stay short too: 0, -1, 1, -2
// become 0, 1, 2, 3, and -64 to 63 fit one byte of putCount.
quint64 zigzag(qint64 v)
{
    return (quint64(v) << 1) ^ quint64(v >> 63);
}

qint64 unzigzag(quint64 v)
{
    return qint64(v >> 1) ^ -qint64(v & 1);
}

// toLatin1 would lose a character above 0xff, so put takes the short form only when there is none.
bool isLatin1(const QString& text)
{
    for (const QChar c : text)
        if (c.unicode() > 0xff)
            return false;
    return true;
}

void put(QByteArray& out, const QVariant& v)
{
    if (!v.isValid()) {
        out.append(char(Null));
        return;
    }
    switch (v.typeId()) {
    case QMetaType::QString: {
        const QString text = v.toString();
        if (text.isNull()) {
            out.append(char(NullText));
        } else if (text.isEmpty()) {
            out.append(char(EmptyText));
        } else if (isLatin1(text)) {
            out.append(char(Latin1Text));
            putCount(out, quint64(text.size()));
            out.append(text.toLatin1());
        } else {
            out.append(char(Utf16Text));
            putCount(out, quint64(text.size()));
            out.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
        }
        return;
    }
    case QMetaType::LongLong:
        out.append(char(LongLong));
        putCount(out, zigzag(v.toLongLong()));
        return;
    case QMetaType::Int:
        out.append(char(Int));
        putCount(out, zigzag(v.toInt()));
        return;
    case QMetaType::Double: {
        out.append(char(Double));
        const double d = v.toDouble();
        char bytes[sizeof d];
        std::memcpy(bytes, &d, sizeof d);
        out.append(bytes, sizeof d);
        return;
    }
    case QMetaType::Bool:
        out.append(char(v.toBool() ? True : False));
        return;
    case QMetaType::QByteArray: {
        const QByteArray bytes = v.toByteArray();
        out.append(char(Bytes));
        putCount(out, quint64(bytes.size()));
        out.append(bytes);
        return;
    }
    default: {
        QByteArray bytes;
        QDataStream stream(&bytes, QIODevice::WriteOnly);
        stream << v;
        out.append(char(Other));
        putCount(out, quint64(bytes.size()));
        out.append(bytes);
        return;
    }
    }
}

// Past the value whose tag stands at `at`.
void skip(const char* data, qsizetype& at)
{
    switch (data[at++]) {
    case Latin1Text:
    case Bytes:
    case Other:
        // takeCount moves `at` past the length before the sum is taken, as C++17 evaluates the
        // right side first: a one-byte length of 5 at 10 leads to 11, then 16.
        at += qsizetype(takeCount(data, at));
        return;
    case Utf16Text:
        at += qsizetype(takeCount(data, at)) * 2;
        return;
    case LongLong:
    case Int:
        takeCount(data, at);
        return;
    case Double:
        at += sizeof(double);
        return;
    default:
        return;
    }
}

// The value whose tag stands at `at`; `at` goes past it.
QVariant valueAt(const char* data, qsizetype& at)
{
    switch (data[at++]) {
    case Latin1Text: {
        const auto n = qsizetype(takeCount(data, at));
        at += n;
        return QString::fromLatin1(data + at - n, n);
    }
    case Utf16Text: {
        const auto n = qsizetype(takeCount(data, at));
        QString text(n, Qt::Uninitialized);
        // Copied rather than read in place, since the text may begin at an odd address in the
        // block.
        std::memcpy(text.data(), data + at, size_t(n) * 2);
        at += n * 2;
        return text;
    }
    case EmptyText:
        return QStringLiteral("");
    case NullText:
        return QString();
    case LongLong:
        return qlonglong(unzigzag(takeCount(data, at)));
    case Int:
        return int(unzigzag(takeCount(data, at)));
    case Double: {
        double d = 0;
        std::memcpy(&d, data + at, sizeof d);
        at += sizeof d;
        return d;
    }
    case False:
        return false;
    case True:
        return true;
    case Bytes: {
        const auto n = qsizetype(takeCount(data, at));
        at += n;
        return QByteArray(data + at - n, n);
    }
    case Other: {
        const auto n = qsizetype(takeCount(data, at));
        QByteArray bytes(data + at, n);
        at += n;
        QDataStream stream(&bytes, QIODevice::ReadOnly);
        QVariant v;
        stream >> v;
        return v;
    }
    default:
        return {};
    }
}

} // namespace

namespace {

// The block begins with the places of every Stride-th value after the first stride, so that a
// value is found by at most Stride - 1 steps over the values before it.
constexpr qsizetype Stride = 16;

// The first stride needs no mark, as it begins right after the table: 16 values give 0 marks, 17
// give 1, 33 give 2.
qsizetype marksOf(qsizetype count)
{
    return count > 0 ? (count - 1) / Stride : 0;
}

} // namespace

PackedValues::PackedValues(const QVariantList& values) : m_count(values.size())
{
    const qsizetype marks = marksOf(m_count);
    m_data.reserve(marks * qsizetype(sizeof(quint32)) + values.size() * 4);
    m_data.resize(marks * qsizetype(sizeof(quint32)));
    for (qsizetype i = 0; i < values.size(); ++i) {
        // Taken before put, so the mark is the offset of the tag itself; value 16 goes into slot
        // 0, value 32 into slot 1.
        if (i > 0 && i % Stride == 0) {
            const auto place = quint32(m_data.size());
            std::memcpy(m_data.data() + (i / Stride - 1) * qsizetype(sizeof place), &place, sizeof place);
        }
        put(m_data, values[i]);
    }
    m_data.squeeze();
}

// Value 37 starts from slot 1, which holds the place of value 32, and skips five values; a value
// below 16 starts right after the table.
qsizetype PackedValues::offsetOf(qsizetype i) const
{
    if (i < 0 || i >= m_count)
        return -1;
    const char* data = m_data.constData();
    qsizetype at = marksOf(m_count) * qsizetype(sizeof(quint32));
    if (i >= Stride) {
        quint32 place = 0;
        std::memcpy(&place, data + (i / Stride - 1) * qsizetype(sizeof place), sizeof place);
        at = place;
    }
    for (qsizetype k = i - i % Stride; k < i; ++k)
        skip(data, at);
    return at;
}

// True past the end and for an invalid QVariant; a null QString has a tag of its own and does not
// count as Null here.
bool PackedValues::isNull(qsizetype i) const
{
    const qsizetype at = offsetOf(i);
    return at < 0 || m_data.at(at) == Null;
}

QVariant PackedValues::value(qsizetype i) const
{
    qsizetype at = offsetOf(i);
    return at < 0 ? QVariant() : valueAt(m_data.constData(), at);
}

QVariantList PackedValues::toList() const
{
    QVariantList values;
    values.reserve(m_count);
    // One pass from the first value needs no marks, because valueAt leaves `at` on the next tag.
    qsizetype at = marksOf(m_count) * qsizetype(sizeof(quint32));
    for (qsizetype i = 0; i < m_count; ++i)
        values.append(valueAt(m_data.constData(), at));
    return values;
}

} // namespace rolvek::detail
