#pragma once

#include <QByteArray>
#include <QVariant>

namespace rolvek::detail {

// The field values of one row in one block of bytes rather than a QVariant each: a list of tens of
// thousands of rows holds a few hundred bytes a row instead of a few kilobytes. Each value comes
// back as it went in, its type included (an empty text stays empty, not Null; a null QString in a
// QVariant stays one); text of Latin-1 letters takes a byte a character.
class PackedValues
{
public:
    PackedValues() = default;
    PackedValues(const QVariantList& values); // not explicit: a row is given its values as a list

    qsizetype size() const { return m_count; }
    bool isEmpty() const { return m_count == 0; }
    // Null past the end, as QList::value.
    QVariant value(qsizetype i) const;
    QVariant operator[](qsizetype i) const { return value(i); }
    bool isNull(qsizetype i) const;
    QVariantList toList() const;
    // Bytes held, the block's own header aside.
    qsizetype bytes() const { return m_data.size(); }

private:
    // Where the i-th value's tag stands; -1 past the end.
    qsizetype offsetOf(qsizetype i) const;

    QByteArray m_data;
    qsizetype m_count = 0;
};

} // namespace rolvek::detail
