#pragma once

#include "platform/db/Connection.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <memory>

namespace rolvek {

// AbsolutePosition outside a record (ADO PositionEnum).
constexpr int adPosUnknown = -1;
constexpr int adPosBOF = -2;
constexpr int adPosEOF = -3;

// EditMode (ADO EditModeEnum).
constexpr int adEditNone = 0;
constexpr int adEditInProgress = 1;
constexpr int adEditAdd = 2;

enum class SearchDirection {
    Forward = 1,
    Backward = -1,
};
// Where Find starts when no bookmark is given (ADO BookmarkEnum).
enum class FindStart {
    Current = 0,
    First = 1,
    Last = 2,
};

enum class CompareOp {
    Equal,
    NotEqual,
    Less,
    LessOrEqual,
    Greater,
    GreaterOrEqual,
    Like,   // * or % any text, ? or _ one character, without regard to case
    IsNull, // value unused
    IsNotNull,
    In, // value: a QVariantList; equal to one of its values
    // value: a LIKE pattern (% any text, _ one character, ! before any of the three for itself),
    // matched without regard to case or accents, as names compare
    NameLike,
};

// One condition on a column of the recordset: Find takes one, Filter all of a list (AND).
// Text compares without regard to case, as Jet does; Null matches only IsNull.
struct Criterion
{
    QString column;
    CompareOp op = CompareOp::Equal;
    QVariant value;
};

// A recordset as ADO gives it: the rows of a statement held in order, with BOF and EOF, moves,
// fields by name (without regard to case), AddNew/Update/Delete written through to the table,
// Find, Filter, RecordCount, AbsolutePosition and bookmarks. Copies share one recordset, as VB
// object references do. Rows are written back by the table's primary key, or by all their
// original values when the table has none (one row at most).
class Recordset
{
public:
    // A statement on one table of a local file, or of a MySQL server's table with a key, that ends
    // in ORDER BY reads this many rows when it
    // opens, and the rest when a move past them, a search, a filter or a write needs them (or the
    // connection writes); RecordCount is known at once.
    static constexpr int FirstPart = 100;

    Recordset();
    ~Recordset();
    Recordset(const Recordset&);
    Recordset& operator=(const Recordset&);

    // Runs the statement on the connection and stands on the first row (BOF and EOF when empty).
    // A recordset that is open is closed first. Writing needs a lock other than ReadOnly and a
    // statement on one table.
    void Open(const QString& sql, const Connection& connection, CursorType cursor = CursorType::Keyset,
              LockType lock = LockType::Optimistic, const QVariantList& params = {});
    void Open(const QString& sql, const Connection& connection, const QVariantList& params);
    // Closing a closed recordset raises 3704, as ADO does; a pending edit is dropped.
    void Close();
    int State() const;
    bool isOpen() const { return State() == adStateOpen; }
    // Runs the statement again with its parameters (a pending edit is saved first); stands on the
    // first row; the filter stays.
    void Requery();

    bool atBOF() const;
    bool atEOF() const;
    void MoveFirst();
    void MoveLast();
    void MoveNext();     // at EOF: 3021
    void MovePrevious(); // at BOF: 3021
    void Move(int rows);

    // Reads the rows a long list has not read yet, staying on its row; nothing when all are read or
    // the recordset is closed.
    void readRest();
    // Starts reading those rows on a worker with a connection of its own, so that the thread that
    // reads this recordset goes on meanwhile; the rows join the list once read, or when a move, a
    // search or a write needs them first (waiting for the worker then). Only a list read in parts,
    // outside a transaction, does so; the rest of any other is read on its need.
    void readRestAside();

    // Rows visible through the filter.
    int RecordCount() const;
    // 1 … RecordCount on a row, adPosBOF/adPosEOF outside; setting moves there (3001 out of range).
    int AbsolutePosition() const;
    void setAbsolutePosition(int position);
    // The current row's bookmark, stable for the life of the recordset and, for rows of a table with
    // a key, across Requery (3021 without a current row).
    QVariant Bookmark() const;
    // Moves to the row of a bookmark (3001 when the row is gone or unknown).
    void setBookmark(const QVariant& bookmark);

    // Fields of the current row. A missing name raises 3265; no current row 3021. Null is a null
    // QVariant.
    QVariant field(const QString& name) const;
    QVariant field(int index) const;
    // The field as text; raises 94 (invalid use of Null) when it is Null.
    QString fieldText(const QString& name) const;
    // The field as text, or the given text when it is Null (VB's "" & field, Nz).
    QString fieldTextOr(const QString& name, const QString& whenNull = {}) const;
    // Whole number and Yes/No (-1/1 true, 0 false); 94 when Null.
    int fieldInt(const QString& name) const;
    bool fieldBool(const QString& name) const;
    bool isNull(const QString& name) const;
    // Starts an edit of the current row (ADO does so on the first setField; DAO's Edit).
    void Edit();
    void setField(const QString& name, const QVariant& value);

    // The index of a field, for reading many rows by index (3265 for a missing name).
    int fieldIndex(const QString& name) const;
    int fieldCount() const;
    QString fieldName(int index) const;
    bool hasField(const QString& name) const;
    QStringList fieldNames() const;

    // A new row that Update inserts; CancelUpdate drops it and goes back to the row before.
    void AddNew();
    // Writes the pending edit or new row (3022 duplicate key, 3314 required column Null, RowNotFound
    // when someone else changed or deleted the row since it was read …); after a failure the edit stays pending for a
    // retry or CancelUpdate, except where the server could not be reached (3044): that edit is dropped. Without a
    // pending edit it does nothing. A move with a pending edit updates first, as ADO.
    void Update();
    void CancelUpdate();
    int EditMode() const;
    // Deletes the current row from the table (RowNotFound when someone else changed or deleted it
    // since it was read). The recordset stays on the deleted row (no current
    // record, 3021 on reading it) until it moves; MoveNext then goes to the row after it.
    void Delete();

    // Searches for the criterion from the current row (skipping skipRows rows first), from the first
    // or the last row, or from a bookmark. Found: stands on it and returns true. Not found: stands
    // at EOF (forward) or BOF (backward) and returns false. No current row to start from: 3021.
    bool Find(const Criterion& criterion, int skipRows = 0, SearchDirection direction = SearchDirection::Forward,
              FindStart start = FindStart::Current);
    bool Find(const Criterion& criterion, int skipRows, SearchDirection direction, const QVariant& startBookmark);

    // Only rows meeting every criterion are visible; stands on the first of them. An empty list
    // shows all rows again. Unknown columns raise 3265.
    void setFilter(const QList<Criterion>& criteria);
    void clearFilter() { setFilter({}); }
    bool isFiltered() const;

    // The connection the recordset was opened on (closed Connection when none).
    Connection ActiveConnection() const;

private:
    struct Impl;
    std::shared_ptr<Impl> m_impl;
};

} // namespace rolvek
