#pragma once

#include "platform/db/CriterionMatch.h"
#include "platform/db/RecordRow.h"
#include "platform/db/Recordset.h"

#include <QHash>
#include <QList>
#include <QSqlQuery>
#include <QStringList>

#include <functional>
#include <optional>

namespace rolvek::detail {

// The rows of a recordset as read, in the statement's order, and where the user stands in them:
// the columns by name, the view the filter leaves (in order), the current row with BOF and EOF,
// the row just deleted, the bookmarks, and Find over the view. It runs no statement; what it holds
// comes from a query it is given.
class RowStore
{
public:
    // The row the list stands on, kept with the values it was read with across a read of the rest
    // or of the whole statement, which rebuild the list and its view.
    struct CurrentRowMark
    {
        qsizetype at = -1;
        std::optional<Row> row;
    };
    // A criterion made ready once, with its field, for a walk over many rows.
    struct Condition
    {
        int field;
        CriterionMatcher matches;
    };

    RowStore() = default;
    ~RowStore();
    RowStore(RowStore&&) = default;
    // Moving in a new list frees the old one's rows in place: dropRows() first.
    RowStore& operator=(RowStore&&) = default;

    // Takes the columns and every row of the query (its last column the rowid when `withRowid`);
    // rows whose key was read before keep their bookmarks. `keyColumns` names the table's key,
    // asked only where there is no rowid.
    void read(QSqlQuery& q, bool withRowid, const std::function<QStringList()>& keyColumns);
    // Frees the rows (a long list beside this thread).
    void dropRows();
    // The row a read of one more than a part took to learn that there are more.
    void removeLastRow() { m_rows.removeLast(); }

    const QStringList& names() const { return m_names; }
    int fieldCount() const { return int(m_names.size()); }
    // 3265 for a name the statement has not.
    int fieldIndex(const QString& name) const;
    bool hasField(const QString& name) const { return m_index.contains(name.toLower()); }

    // How a row is found in its table: by SQLite's rowid, else by the key's fields (none without a key).
    bool hasRowid() const { return m_hasRowid; }
    const QList<int>& keyFields() const { return m_keyFields; }
    // The row's key as text (empty without one), the same for the row read again.
    QString keyOf(const Row& r) const;
    QHash<QString, quint64> serialsByKey() const;
    QHash<qint64, quint64> serialsByRowid() const;

    // Rows read, and rows in the view.
    qsizetype rowCount() const { return m_rows.size(); }
    qsizetype visibleCount() const { return m_view.size(); }

    bool onRow() const { return !m_onDeleted && m_pos >= 0 && m_pos < m_view.size(); }
    Row& row() { return m_rows[m_view[m_pos]]; }
    const Row& row() const { return m_rows[m_view[m_pos]]; }
    // Into the view: -1 at BOF, visibleCount() at EOF.
    qsizetype position() const { return m_pos; }
    bool onDeleted() const { return m_onDeleted; }
    bool atBOF() const { return !m_onDeleted && (m_view.isEmpty() || m_pos < 0); }
    bool atEOF() const { return !m_onDeleted && (m_view.isEmpty() || m_pos >= m_view.size()); }
    // Whether a move by `rows` reaches past the last row read.
    bool movesPastEnd(qsizetype rows) const { return m_pos + rows >= m_view.size(); }
    // ADO's AbsolutePosition: 1 … on a row, adPosBOF/adPosEOF outside, adPosUnknown on a deleted row.
    int absolutePosition() const;

    // Stands on a place of the view (-1 BOF … visibleCount() EOF), off a deleted row.
    void standAt(qsizetype position);
    // Back to where a new row was begun, leaving a row deleted before it as it was.
    void returnTo(qsizetype position) { m_pos = position; }
    void moveFirst() { standAt(m_view.isEmpty() ? -1 : 0); }
    void moveLast() { standAt(m_view.isEmpty() ? -1 : m_view.size() - 1); }
    // From a deleted row MoveNext stands on the row after it, which has taken its place. 3021 past
    // the end.
    void moveNext();
    void movePrevious();
    void move(int rows);
    // 3001 outside 1 … visibleCount().
    void setAbsolutePosition(int position);

    // The place in the view of the row of a bookmark; -1 for a bookmark of no row read.
    qsizetype viewIndexOf(const QVariant& bookmark) const;

    // Only rows meeting every criterion are in the view; stands on the first of them.
    void setFilter(const QList<Criterion>& criteria);
    bool isFiltered() const { return !m_filter.isEmpty(); }
    QList<Condition> filterConditions() const;
    static bool visible(const Row& r, const QList<Condition>& conditions);
    // Every row read in the view again, standing on the first.
    void rebuildView();

    // Walks the view by `step` from `from` for the criterion. Found: stands on it, true. Not
    // found: stands at EOF (forward) or BOF (backward), false.
    bool find(const Criterion& c, qsizetype from, int step);
    // The same walk over at most `rows` rows: its answer once it has one, standing as find does;
    // nothing when the rows ran out first, `from` then naming the next row to walk.
    std::optional<bool> findPart(const Criterion& c, qsizetype& from, int step, qsizetype rows);

    CurrentRowMark markCurrentRow() const;
    // On a list just read again: stands on the marked row, which keeps the values it was read with
    // (as in a list read once), so a write to a row someone else changed or deleted meanwhile fails
    // instead of overwriting theirs; a row gone from the table stays in its place.
    void returnToMarkedRow(const CurrentRowMark& mark);

    // The list and view of a read made beside this thread in place of these, off a deleted row.
    void takeRows(QList<Row>&& rows, QList<qsizetype>&& view);
    // A row just written as new, last in the list and the view, and current.
    void appendCurrent(Row&& row);
    // The current row gone from the table: the list stands on where it was until it moves.
    void removeCurrent();

private:
    void findKeyFields(const QStringList& keyColumns);
    const CriterionMatcher& matcherFor(const Criterion& c);

    QStringList m_names;
    QHash<QString, int> m_index;      // lower-case name to field
    QHash<QString, int> m_exactIndex; // name as the statement gives it to field
    bool m_hasRowid = false;
    QList<int> m_keyFields; // the key's fields, without a rowid
    QList<Row> m_rows;
    QList<qsizetype> m_view; // rows visible through the filter, in order
    QList<Criterion> m_filter;
    qsizetype m_pos = -1;
    bool m_onDeleted = false;
    // Find Next asks again with the same criterion: its matcher (an In list's hash sets, a
    // pattern read once) is kept, and known again by the criterion's shared data.
    std::optional<CriterionMatcher> m_lastMatcher;
};

} // namespace rolvek::detail
