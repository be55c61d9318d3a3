/*
 * Serves contacts to a view as a table, either read from a recordset or handed over complete.
 * setRecords takes the row count and reads a first part; later requests for a cell go through
 * readTo, which reads on as far as that row. m_entries holds the rows read so far in row order,
 * and even const calls can make it grow. The recordset moves forward only and is released once
 * every row is held.
 */
#include "phonebook/DialList.h"

#include "platform/db/DbError.h"

namespace rolvek {

namespace {

// Indexed by column number, so the order must match the column constants used in cellText.
const char* const Headers[] = {"Name", "Home Phone", "Work Phone", "Ext.", "Mobile Phone"};

QString textAt(const Recordset& rs, int column)
{
    const QVariant v = rs.field(column);
    return v.isNull() ? QString() : v.toString();
}

// Area code, one blank and the number; nothing when there is no number. A missing area code
// leaves the blank first, which DialNumber dials as a local number.
QString phoneText(const Recordset& rs, int areaColumn, int numberColumn)
{
    const QString number = textAt(rs, numberColumn);
    if (number.isEmpty())
        return {};
    return textAt(rs, areaColumn) + " " + number;
}

} // namespace

// The statement's columns, found once for all its rows.
struct DialList::Columns
{
    int lastName, firstName, homeArea, home, workArea, work, extension, carArea, car;

    explicit Columns(const Recordset& rs)
        : lastName(rs.fieldIndex("LastName")), firstName(rs.fieldIndex("FirstName")),
          homeArea(rs.fieldIndex("HomeAreaCode")), home(rs.fieldIndex("HomePhone")),
          workArea(rs.fieldIndex("WorkAreaCode")), work(rs.fieldIndex("WorkPhone")),
          extension(rs.fieldIndex("WorkExtension")), carArea(rs.fieldIndex("CarPhoneAreaCode")),
          car(rs.fieldIndex("CarPhone"))
    {
    }

    DialEntry entryOf(const Recordset& rs) const
    {
        DialEntry e;
        e.lastName = textAt(rs, lastName);
        e.firstName = textAt(rs, firstName);
        e.home = phoneText(rs, homeArea, home);
        e.work = phoneText(rs, workArea, work);
        // An extension is shown only beside a work number.
        e.extension = e.work.isEmpty() ? QString() : textAt(rs, extension);
        e.mobile = phoneText(rs, carArea, car);
        return e;
    }
};

DialList::DialList(QObject* parent) : QAbstractTableModel(parent) {}

// The callback gets each entry read with its position counted from 1. It is kept and can run
// later, from inside a cell request, but is not called for rows left blank after a lost
// connection.
void DialList::setRecords(const Recordset& contacts, std::function<void(int, const DialEntry&)> read)
{
    beginResetModel();
    m_entries.clear();
    m_contacts = contacts;
    // The columns are looked up only when there is a row. Without one the count is 0, and readTo
    // returns before it would use the null pointer.
    m_columns = m_contacts.atEOF() ? nullptr : std::make_shared<const Columns>(m_contacts);
    m_read = std::move(read);
    m_count = m_columns ? m_contacts.RecordCount() : 0;
    m_entries.reserve(m_count);
    // An empty recordset makes this readTo(-1), which does nothing.
    readTo(std::min(m_count, Recordset::FirstPart) - 1);
    endResetModel();
}

void DialList::setEntries(QList<DialEntry> entries)
{
    beginResetModel();
    m_contacts = Recordset();
    m_columns.reset();
    m_entries = std::move(entries);
    // With the count equal to the entries held, readTo finds nothing to fetch and never uses the
    // recordset or the columns cleared above.
    m_count = int(m_entries.size());
    endResetModel();
}

// True means m_entries has this row, read or blank. With 2 entries held, a request for row 4 moves
// the recordset three times and appends rows 2, 3 and 4.
bool DialList::readTo(int row) const
{
    if (row < 0 || row >= m_count)
        return false;
    try {
        // The recordset stands on the last entry read, so reading the first part moves no further.
        while (m_entries.size() <= row) {
            if (!m_entries.isEmpty())
                m_contacts.MoveNext();
            m_entries.append(m_columns->entryOf(m_contacts));
            if (m_read)
                m_read(int(m_entries.size()), m_entries.last());
        }
    } catch (const DbError&) {
        // The connection went away under the open list: the rows not read stay blank.
        while (m_entries.size() < m_count)
            m_entries.append(DialEntry());
    }
    // Also reached after a lost connection, since the blanks fill the list; those rows are not
    // tried again until setRecords is called.
    if (m_entries.size() == m_count)
        m_contacts = Recordset(); // all read: the rows are held here
    return true;
}

// Reads all remaining rows first, so on a long list this can cost far more than a cell request.
const QList<DialEntry>& DialList::entries() const
{
    readTo(m_count - 1);
    return m_entries;
}

QString DialList::gridName(const DialEntry& entry)
{
    // A first name of one character is dropped: "J" and "Smith" show as "Smith", "Jo" and "Smith"
    // as "Jo Smith".
    return entry.firstName.size() > 1 ? entry.firstName + " " + entry.lastName : entry.lastName;
}

QString DialList::cellText(int row, int column) const
{
    if (!readTo(row))
        return {};
    const DialEntry& e = m_entries.at(row);
    switch (column) {
    case Name:
        return gridName(e);
    case Home:
        return e.home;
    case Work:
        return e.work;
    case Extension:
        return e.extension;
    case Mobile:
        return e.mobile;
    default:
        return {};
    }
}

int DialList::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid())
        return 0;
    // An empty list still shows one row; its cells are blank because readTo refuses row 0 when the
    // count is 0.
    return m_count == 0 ? 1 : m_count;
}

int DialList::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant DialList::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid())
        return {};
    return cellText(index.row(), index.column());
}

QVariant DialList::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0 || section >= ColumnCount)
        return QAbstractTableModel::headerData(section, orientation, role);
    return QString(Headers[section]);
}

Qt::ItemFlags DialList::flags(const QModelIndex& index) const
{
    // The name column is fixed: never a selected cell.
    if (index.column() == Name)
        return Qt::ItemIsEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

} // namespace rolvek
