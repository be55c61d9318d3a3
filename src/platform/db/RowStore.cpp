/*
 * Holds a query's rows in memory and moves a current place over those the filter lets through.
 * Three layers build on one another: m_rows has the rows as read, m_view has indexes into m_rows,
 * and m_pos is a place in m_view, from -1 to its size. A change to m_rows therefore leaves m_view
 * stale until it is rebuilt, replaced or adjusted; after read() that takes a call of
 * rebuildView(). While m_onDeleted is set, the current row is gone and m_pos already names its
 * successor.
 */
#include "platform/db/RowStore.h"

#include "platform/db/AsideWork.h"
#include "platform/db/DbError.h"

#include <QSqlRecord>

#include <algorithm>
#include <limits>

namespace rolvek::detail {

RowStore::~RowStore()
{
    freeAside(std::move(m_rows));
}

void RowStore::read(QSqlQuery& q, bool withRowid, const std::function<QStringList()>& keyColumns)
{
    m_hasRowid = withRowid;
    const QSqlRecord rec = q.record();
    const int count = rec.count() - (withRowid ? 1 : 0);
    m_names.clear();
    m_index.clear();
    m_exactIndex.clear();
    for (int i = 0; i < count; ++i) {
        m_names << rec.fieldName(i);
        if (!m_index.contains(m_names.last().toLower())) { // of equal names in a join, the first counts
            m_index.insert(m_names.last().toLower(), i);
            // If a join gives "ID" and then "id", only "ID" is entered here; a lookup of "id" goes
            // through the lower-case index and reaches the same field.
            m_exactIndex.insert(m_names.last(), i);
        }
    }
    findKeyFields(withRowid ? QStringList() : keyColumns());
    // Has to come after findKeyFields, so old and new keys are built from the same fields, and
    // before m_rows is emptied, as the keys come from the old rows.
    const QHash<QString, quint64> oldSerials = serialsByKey();
    const qsizetype expected = m_rows.size();
    freeAside(std::exchange(m_rows, {}));
    m_rows.reserve(expected);
    while (q.next()) {
        Row r = rowOf(q, count, withRowid);
        // Only a Requery has serials to keep; a first load leaves the key alone.
        r.serial = oldSerials.isEmpty() ? 0 : oldSerials.value(keyOf(r), 0);
        if (r.serial == 0)
            r.serial = nextRowSerial();
        m_rows.append(std::move(r));
    }
}

void RowStore::dropRows()
{
    freeAside(std::exchange(m_rows, {}));
}

void RowStore::findKeyFields(const QStringList& keyColumns)
{
    m_keyFields.clear();
    for (const QString& column : keyColumns) {
        const auto it = m_index.constFind(column.toLower());
        if (it == m_index.constEnd()) {
            // Part of a key could fit several rows, so one key column the statement does not read
            // leaves the list without key fields.
            m_keyFields.clear();
            return;
        }
        m_keyFields << *it;
    }
}

int RowStore::fieldIndex(const QString& name) const
{
    // Callers mostly spell a name as the statement does: that costs no lower-casing per row.
    const auto exact = m_exactIndex.constFind(name);
    if (exact != m_exactIndex.constEnd())
        return *exact;
    const auto it = m_index.constFind(name.toLower());
    if (it == m_index.constEnd())
        throw itemNotFoundError(name);
    return *it;
}

// The row's key as text, so a Requery keeps the bookmarks of rows that are still there.
QString RowStore::keyOf(const Row& r) const
{
    if (m_hasRowid)
        return r.rowid().toString();
    QStringList key;
    // The marker keeps a null apart from an empty string, and the separator below keeps "1", "23"
    // apart from "12", "3". With no key fields the result is empty, which serialsByKey leaves out.
    for (int f : m_keyFields)
        key << (r.values.value(f).isNull() ? QString("\\N") : r.values.value(f).toString());
    return key.join(QChar(0x1f));
}

QHash<QString, quint64> RowStore::serialsByKey() const
{
    QHash<QString, quint64> serials;
    for (const Row& r : m_rows) {
        const QString k = keyOf(r);
        if (!k.isEmpty())
            serials.insert(k, r.serial);
    }
    return serials;
}

QHash<qint64, quint64> RowStore::serialsByRowid() const
{
    QHash<qint64, quint64> serials;
    serials.reserve(m_rows.size());
    for (const Row& r : m_rows)
        serials.insert(r.rowidNumber, r.serial);
    return serials;
}

int RowStore::absolutePosition() const
{
    if (m_view.isEmpty() || m_onDeleted)
        return adPosUnknown;
    if (m_pos < 0)
        return adPosBOF;
    if (m_pos >= m_view.size())
        return adPosEOF;
    return int(m_pos + 1);
}

void RowStore::standAt(qsizetype position)
{
    m_pos = position;
    m_onDeleted = false;
}

void RowStore::moveNext()
{
    if (m_onDeleted) {
        m_onDeleted = false; // the row after the deleted one has taken its place
        return;
    }
    if (atEOF())
        throw DbError(Err::NoCurrentRecord);
    ++m_pos;
}

void RowStore::movePrevious()
{
    if (m_onDeleted) {
        m_onDeleted = false;
        // The successor stands at m_pos, so one step back is the row before the deleted one, or
        // BOF (-1) if the first row was deleted.
        --m_pos;
        return;
    }
    if (atBOF())
        throw DbError(Err::NoCurrentRecord);
    --m_pos;
}

void RowStore::move(int rows)
{
    if (rows == 0)
        return;
    if ((rows > 0 && atEOF()) || (rows < 0 && atBOF()))
        throw DbError(Err::NoCurrentRecord);
    // With the row at place 3 deleted, its successor is now at 3: move(1) counts from 2 and lands
    // on 3, while move(-1) counts from 3 and lands on 2. A move too far stops at BOF or EOF
    // without an error.
    const qsizetype base = m_onDeleted && rows > 0 ? m_pos - 1 : m_pos;
    standAt(std::clamp<qsizetype>(base + rows, -1, m_view.size()));
}

void RowStore::setAbsolutePosition(int position)
{
    if (position < 1 || position > m_view.size())
        throw DbError(Err::ArgumentOutOfRange);
    standAt(position - 1);
}

qsizetype RowStore::viewIndexOf(const QVariant& bookmark) const
{
    bool ok = false;
    const quint64 serial = bookmark.toULongLong(&ok);
    // A bookmark that is no number leaves ok false and skips the walk. A row hidden by the filter
    // gives -1 too, since only the view is searched.
    for (qsizetype i = 0; ok && i < m_view.size(); ++i)
        if (m_rows[m_view[i]].serial == serial)
            return i;
    return -1;
}

void RowStore::setFilter(const QList<Criterion>& criteria)
{
    m_filter = criteria;
    rebuildView();
}

QList<RowStore::Condition> RowStore::filterConditions() const
{
    QList<Condition> conditions;
    for (const Criterion& c : m_filter)
        conditions.append({fieldIndex(c.column), CriterionMatcher(c.op, c.value)});
    return conditions;
}

bool RowStore::visible(const Row& r, const QList<Condition>& conditions)
{
    for (const Condition& c : conditions)
        if (!c.matches(r.values.value(c.field)))
            return false;
    return true;
}

void RowStore::rebuildView()
{
    m_view.clear();
    const QList<Condition> conditions = filterConditions();
    m_view.reserve(m_rows.size());
    for (qsizetype i = 0; i < m_rows.size(); ++i)
        if (visible(m_rows[i], conditions))
            m_view.append(i);
    standAt(m_view.isEmpty() ? -1 : 0);
}

const CriterionMatcher& RowStore::matcherFor(const Criterion& c)
{
    // The returned reference holds only until a call with another criterion replaces the kept
    // matcher.
    if (!m_lastMatcher || !m_lastMatcher->isFor(c.op, c.value))
        m_lastMatcher.emplace(c.op, c.value);
    return *m_lastMatcher;
}

bool RowStore::find(const Criterion& c, qsizetype from, int step)
{
    // With this limit the walk ends before its rows run out, so the optional holds an answer.
    return *findPart(c, from, step, std::numeric_limits<qsizetype>::max());
}

std::optional<bool> RowStore::findPart(const Criterion& c, qsizetype& from, int step, qsizetype rows)
{
    const int field = fieldIndex(c.column);
    const CriterionMatcher& matches = matcherFor(c);
    for (; from >= 0 && from < m_view.size(); from += step) {
        // Checked before the row is looked at, so `from` names a row not yet tried: from 0 by step
        // 1 with 2 rows, places 0 and 1 are tried and `from` comes back as 2. The current row is
        // not moved in that case.
        if (rows-- == 0)
            return std::nullopt;
        if (matches(m_rows[m_view[from]].values[field])) {
            standAt(from);
            return true;
        }
    }
    standAt(step > 0 ? m_view.size() : -1);
    return false;
}

RowStore::CurrentRowMark RowStore::markCurrentRow() const
{
    // row() indexes the view unchecked, so it may be called only when onRow() holds.
    return {m_pos, onRow() ? std::optional<Row>(row()) : std::nullopt};
}

void RowStore::returnToMarkedRow(const CurrentRowMark& mark)
{
    m_pos = -1;
    if (!mark.row)
        return;
    // The row is known again by its serial, so this depends on the new read having carried serials
    // over by key or rowid.
    const auto found =
        std::find_if(m_rows.begin(), m_rows.end(), [&](const Row& r) { return r.serial == mark.row->serial; });
    if (found != m_rows.end()) {
        *found = *mark.row;
        m_pos = found - m_rows.begin();
        return;
    }
    m_pos = std::min(mark.at, m_rows.size());
    m_rows.insert(m_pos, *mark.row);
    rebuildView();
    m_pos = std::min(mark.at, m_rows.size() - 1);
}

void RowStore::takeRows(QList<Row>&& rows, QList<qsizetype>&& view)
{
    freeAside(std::exchange(m_rows, std::move(rows)));
    m_view = std::move(view);
    m_onDeleted = false;
}

void RowStore::appendCurrent(Row&& row)
{
    m_rows << std::move(row);
    // The filter is not asked: a new row is visible even if it does not meet the criteria, until
    // the view is next rebuilt.
    m_view << m_rows.size() - 1;
    m_pos = m_view.size() - 1;
    m_onDeleted = false; // a new row written after a delete is the current one
}

void RowStore::removeCurrent()
{
    const qsizetype gone = m_view[m_pos];
    m_rows.removeAt(gone);
    m_view.removeAt(m_pos);
    // Rows behind the removed one moved up by one in m_rows. With view 0, 2, 5 and the current
    // place 1, row 2 goes and the view becomes 0, 4; m_pos stays 1 and now names the following
    // row.
    for (qsizetype& v : m_view)
        if (v > gone)
            --v;
    m_onDeleted = true;
}

} // namespace rolvek::detail
