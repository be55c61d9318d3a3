#include "phonebook/PhoneDirectory.h"

#include "common/RunLog.h"
#include "common/TextRoutines.h"
#include "common/Trap.h"
#include "data/SqlDialect.h"
#include "data/modOpenDatabases.h"
#include "framework/RecordDialogs.h"
#include "platform/RtError.h"
#include "platform/VbConvert.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/PreparedStatement.h"
#include "platform/db/Recordset.h"

#include <QHash>
#include <QSet>
#include <QStringList>

#include <vector>

namespace rolvek {

namespace {

struct Source
{
    int typeId;
    const char* kind;
    const char* table;
    const char* lastName;
    const char* firstName;
    QStringList numberColumns; // joined one after the other, Null as empty
};

// The sources of the rebuild, in the order they are listed.
const std::vector<Source>& sources()
{
    static const std::vector<Source> table = {
        {1, "Home Phone", "Contacts", "LastName", "FirstName", {"HomeCountryCode", "HomeAreaCode", "HomePhone"}},
        {2, "Work Phone", "Contacts", "LastName", "FirstName", {"WorkCountryCode", "WorkAreaCode", "WorkPhone"}},
        {3, "FAX Number", "Contacts", "LastName", "FirstName", {"FAXCountryCode", "FAXAreaCode", "FAXNumber"}},
        {4, "Pager Number", "Contacts", "LastName", "FirstName", {"PagerCountryCode", "PagerAreaCode", "PagerPhone"}},
        {5,
         "Mobile Number",
         "Contacts",
         "LastName",
         "FirstName",
         {"CarPhoneCountryCode", "CarPhoneAreaCode", "CarPhone"}},
        {6,
         "Voice Mail",
         "Contacts",
         "LastName",
         "FirstName",
         {"VoiceMailCountryCode", "VoiceMailAreaCode", "VoiceMail"}},
        {7, "Customer Phone", "Customers", "LastName", "FirstName", {"PhoneNumber"}},
        {8, "Customer Mobile", "Customers", "LastName", "FirstName", {"MobileNumber"}},
        {9, "Other Numbers", "OtherPhoneDirectory", "LastName", "FirstName", {"PhoneNumber"}},
    };
    return table;
}

const QStringList OutlookPhoneColumns = {"Phone",    "Mobile Phone", "Pager Phone", "Business FAX",
                                         "Home FAX", "Other FAX",    "Home2 Phone", "Assistant Phone Number"};
const QStringList OutlookNameColumns = {"Last", "First"};
const QStringList CoverPhoneColumns = {"PhoneNumber", "FAXNumber"};
const QStringList CoverNameColumns = {"Company", "Salutation", "FullName"};
const QStringList DirectoryIndexes = {"PhoneNumber", "LastName", "FirstName"};

// An optional table the database lacks: the line the log has for it, and nothing read.
bool tableMissing(const QString& table)
{
    if (DataConn.tableExists(table))
        return false;
    WriteLog(tableNotFoundError(table).description);
    return true;
}

// An import table that lacks a column the import reads: logged and skipped as a missing one is.
bool columnsMissing(const QString& table, const QStringList& columns)
{
    const QStringList present = DataConn.columnNames(table);
    QStringList missing;
    for (const QString& column : columns)
        if (!present.contains(column, Qt::CaseInsensitive))
            missing << "'" + column + "'";
    if (missing.isEmpty())
        return false;
    WriteLog("The table '" + table + "' lacks the column " + missing.join(", ") + "; its numbers are not imported.");
    return true;
}

// An error the fatal reporter has been given already.
struct AlreadyReported
{
};

// A table's file or folder cannot be reached: the rebuild ends and is undone.
struct RebuildStopped
{
};

// A step met the user's situation (a full or read-only disk, the file replaced, a server gone):
// the whole rebuild ends and is undone, for UpdatePhoneDirectory to tell and to run again later.
struct RebuildRefused
{
    RtError error;
    QString where;
};

// A step under its own trap, which reports a fault of the program; the user's situation goes on
// to end the rebuild.
template <class Body> bool trappedStep(const QString& where, Body&& body)
{
    return Trap(where, [&] {
        try {
            body();
        } catch (const RtError& e) {
            if (isUsersSituation(e))
                throw RebuildRefused{e, where};
            throw;
        }
    });
}

// What the rebuild does after an error, by the error's text (a path that cannot be reached stops it).
enum class Next { GoOn, Fatal };

Next classify(const RtError& e)
{
    // A server names an index that exists already a duplicate key.
    if (isDuplicateKey(e)) {
        WriteLog(e.description);
        return Next::GoOn;
    }
    const QString text = e.description;
    const auto has = [&text](const char* words) { return text.contains(words, Qt::CaseInsensitive); };
    if (has("not a valid path")) {
        WriteLog(text);
        throw RebuildStopped{};
    }
    if (has("has an index") || has("already exists") || has("Duplicate key name")) {
        WriteLog(text);
        return Next::GoOn;
    }
    if (has("does not exist"))
        return Next::GoOn;
    if (has("Customers") || has("OtherPhoneDirectory")) {
        WriteLog(text);
        return Next::GoOn;
    }
    // Any other refusal (a full disk, a server gone, …) is told, and the rebuild runs again later.
    if (isUsersSituation(e))
        throw RebuildRefused{e, "frmPersonal:UpdatePhoneDirectory"};
    return Next::Fatal;
}

// The columns of a source read by index, found once per table rather than by name on every row.
struct SourceColumns
{
    int lastName;
    int firstName;
    QList<int> numbers;
};

SourceColumns columnsOf(const Recordset& rs, const Source& source)
{
    SourceColumns columns{rs.fieldIndex(source.lastName), rs.fieldIndex(source.firstName), {}};
    for (const QString& column : source.numberColumns)
        columns.numbers << rs.fieldIndex(column);
    return columns;
}

QString textAt(const Recordset& rs, int column)
{
    const QVariant v = rs.field(column);
    return v.isNull() ? QString() : v.toString();
}

QString joinedNumber(const Recordset& rs, const QList<int>& columns)
{
    QString number;
    for (int column : columns)
        number += textAt(rs, column);
    return number;
}

// A number worth listing: longer than 2 characters, blanks trimmed.
bool isListed(const QString& number)
{
    return VbTrim(number).size() > 2;
}

bool isListed(const Recordset& rs, const QString& column)
{
    return isListed(rs.fieldTextOr(column));
}

// The columns the sources read from a table; all of them when the table lacks one, so a missing
// column fails as it did when every column was read.
QString columnsReadFrom(const QString& table)
{
    QStringList wanted;
    for (const Source& source : sources()) {
        if (table.compare(QLatin1String(source.table), Qt::CaseInsensitive) != 0)
            continue;
        for (const QString& column : QStringList{source.lastName, source.firstName} + source.numberColumns)
            if (!wanted.contains(column, Qt::CaseInsensitive))
                wanted << column;
    }
    const QStringList present = DataConn.columnNames(table);
    for (const QString& column : wanted)
        if (!present.contains(column, Qt::CaseInsensitive))
            return "*";
    return wanted.join(", ");
}

// One row of the directory, its values bound; the statement is compiled once for the rebuild.
class DirectoryWriter
{
public:
    DirectoryWriter()
        : m_insert(DataConn, CleanSQL("INSERT INTO PhoneDirectory (LastName, FirstName, FullName, PhoneNumber, Type, "
                                      "TypeID) VALUES (?, ?, ?, ?, ?, ?)"))
    {
    }
    void insert(const QString& lastName, const QString& firstName, const QString& fullName, const QString& phoneNumber,
                const QString& kind, const QString& typeId)
    {
        m_insert.Execute({lastName, firstName, fullName, phoneNumber, kind, typeId.toInt()});
    }

private:
    PreparedStatement m_insert;
};

// The rows of a source table, read once however many sources it has.
class SourceTables
{
public:
    Recordset& rows(const QString& table)
    {
        auto it = m_tables.find(table);
        if (it == m_tables.end())
            it = m_tables.insert(table,
                                 DataConn.OpenRecordset(CleanSQL("SELECT " + columnsReadFrom(table) + " FROM " + table),
                                                        CursorType::Static, LockType::ReadOnly));
        Recordset& rs = it.value();
        if (rs.RecordCount() > 0)
            rs.MoveFirst();
        return rs;
    }

private:
    QHash<QString, Recordset> m_tables;
};

void listSource(const Source& source, SourceTables& tables, DirectoryWriter& writer)
{
    if (tableMissing(source.table) ||
        columnsMissing(source.table, QStringList{source.lastName, source.firstName} + source.numberColumns))
        return;
    Recordset& rs = tables.rows(source.table);
    if (rs.atEOF())
        return;
    const SourceColumns columns = columnsOf(rs, source);
    const QString kind = source.kind;
    const QString typeId = QString::number(source.typeId);
    const QString where = QStringLiteral("frmPersonal:InsertIntoPhoneDirectory");
    for (; !rs.atEOF(); rs.MoveNext()) {
        if (!isListed(textAt(rs, columns.numbers.last())))
            continue;
        const QString last = textAt(rs, columns.lastName);
        const QString first = textAt(rs, columns.firstName);
        const QString number = directoryNumber(joinedNumber(rs, columns.numbers));
        if (!trappedStep(where,
                         [&] { writer.insert(last, first, (first + " " + last).trimmed(), number, kind, typeId); }))
            throw AlreadyReported{};
    }
}

// Named after the table as well, so no index of another table can hold the name.
void createIndex(const QString& column)
{
    DataConn.Execute(
        CleanSQL("CREATE   INDEX PhoneDirectory_" + column + " " + "ON PhoneDirectory (" + column + " ASC)"));
}

// ---- The contacts listed at once (a local file) ----
// A local file takes the rows of a phone kind of Contacts in one INSERT … SELECT into the table
// without its indexes, which are built once at the end: row by row into live indexes is several
// times slower. SQL gives most rows their final values; the few it cannot (a number with other
// characters than digits, a name with other white space than blanks at its ends) are given them
// by directoryNumber and the trimming of the rows written one by one, so every row is the same.

// The indexes of the directory dropped for the load; those that were there.
QStringList dropIndexes()
{
    QStringList dropped;
    for (const QString& column : DirectoryIndexes) {
        const QString name = "PhoneDirectory_" + column;
        Recordset rs = DataConn.OpenRecordset("SELECT name FROM sqlite_master WHERE type = 'index' AND name = ?",
                                              CursorType::ForwardOnly, LockType::ReadOnly, {name});
        if (rs.atEOF())
            continue;
        rs.Close();
        DataConn.Execute("DROP INDEX " + name);
        dropped << column;
    }
    return dropped;
}

// The characters QString::trimmed takes from the ends of a text besides the blank SQL trims.
QString otherWhiteSpace()
{
    QString chars;
    for (char32_t c = 1; c <= 0x3000; ++c)
        if (c != ' ' && QChar::isSpace(c))
            chars += QChar(char16_t(c));
    return chars;
}

// Whether SQL alone would not make every row as a row by row listing does: a name with white
// space other than blanks, or a phone column with characters other than digits, "-", "." and
// blanks (after which a number is no plain string of digits). Rare; then the rows are finished.
bool contactsNeedFinishing()
{
    QStringList conditions{"LastName GLOB ?", "FirstName GLOB ?"};
    QVariantList params{"*[" + otherWhiteSpace() + "]*", "*[" + otherWhiteSpace() + "]*"};
    for (const Source& source : sources()) {
        if (QLatin1String(source.table) != QLatin1String("Contacts"))
            continue;
        for (const QString& column : source.numberColumns) {
            conditions << column + " GLOB ?";
            params << "*[^-0-9. ]*";
        }
    }
    try {
        Recordset rs = DataConn.OpenRecordset("SELECT COUNT(*) AS n FROM (SELECT 1 FROM Contacts WHERE " +
                                                  conditions.join(" OR ") + " LIMIT 1)",
                                              CursorType::ForwardOnly, LockType::ReadOnly, params);
        return rs.fieldInt("n") > 0;
    } catch (const RtError&) {
        return true; // a column missing: the listing of its kinds says so
    }
}

// The number as a row by row listing has it: longer than 2 characters (UTF-16), blanks trimmed.
// Without finishing, the number has digits, "-", "." and blanks only.
QString listedCondition(const QString& column, bool finishing)
{
    const QString trimmed = "TRIM(IFNULL(" + column + ", ''))";
    if (!finishing)
        return "LENGTH(" + trimmed + ") > 2";
    return "(LENGTH(" + trimmed + ") > 2 OR (LENGTH(" + trimmed + ") = 2 AND (UNICODE(SUBSTR(" + trimmed +
           ", 1, 1)) > 65535 OR UNICODE(SUBSTR(" + trimmed + ", 2, 1)) > 65535)))";
}

void listContactsAtOnce(const Source& source, bool finishing)
{
    if (tableMissing(source.table) ||
        columnsMissing(source.table, QStringList{source.lastName, source.firstName} + source.numberColumns))
        return;
    QStringList parts;
    for (const QString& column : source.numberColumns)
        parts << "IFNULL(" + column + ", '')";
    const QString joined = "REPLACE(REPLACE(REPLACE(" + parts.join(" || ") + ", '-', ''), '.', ''), ' ', '')";
    // Ten digits read as a number above 0 as they do in Val. When rows are finished, only a number
    // of digits alone gets its "1" here: the others get theirs from directoryNumber.
    const QString aboveZero = finishing ? "d GLOB '*[1-9]*' AND NOT d GLOB '*[^0-9]*'" : "CAST(d AS INTEGER) > 0";
    const QString sql = QString("INSERT INTO PhoneDirectory (LastName, FirstName, FullName, PhoneNumber, Type, TypeID) "
                                "SELECT %1, %2, TRIM(IFNULL(%2, '') || ' ' || IFNULL(%1, '')), CASE WHEN "
                                "LENGTH(d) = 10 AND %6 THEN '1' || d ELSE d END, ?, ? "
                                "FROM (SELECT %1, %2, %3 AS d FROM %4 WHERE %5)")
                            .arg(source.lastName, source.firstName, joined, source.table,
                                 listedCondition(source.numberColumns.last(), finishing), aboveZero);
    if (!trappedStep("frmPersonal:InsertIntoPhoneDirectory", [&] {
            DataConn.Execute(sql, {source.kind, source.typeId});
        }))
        throw AlreadyReported{};
}

// The codes of otherWhiteSpace, as a list for SQL.
QString otherWhiteSpaceCodes()
{
    QStringList codes;
    for (const QChar c : otherWhiteSpace())
        codes << QString::number(c.unicode());
    return codes.join(", ");
}

// The rows of the contacts whose number or full name SQL could not make: made here.
void finishContactRows()
{
    const QString space = otherWhiteSpaceCodes();
    Recordset rs = DataConn.OpenRecordset(
        "SELECT rowid AS r, LastName, FirstName, PhoneNumber FROM PhoneDirectory WHERE TypeID BETWEEN 1 AND 6 AND "
        "(PhoneNumber GLOB ? OR UNICODE(FullName) IN (" +
            space + ") OR UNICODE(SUBSTR(FullName, -1)) IN (" + space + "))",
        CursorType::Static, LockType::ReadOnly, {"*[^0-9]*"});
    if (rs.atEOF())
        return;
    PreparedStatement update(DataConn, "UPDATE PhoneDirectory SET FullName = ?, PhoneNumber = ? WHERE rowid = ?");
    const QString where = QStringLiteral("frmPersonal:InsertIntoPhoneDirectory");
    for (; !rs.atEOF(); rs.MoveNext()) {
        const QString last = rs.fieldTextOr("LastName");
        const QString first = rs.fieldTextOr("FirstName");
        const QString number = directoryNumber(rs.fieldTextOr("PhoneNumber"));
        const QVariant row = rs.field("r");
        if (!trappedStep(where, [&] { update.Execute({(first + " " + last).trimmed(), number, row}); }))
            throw AlreadyReported{};
    }
}

// The directory's numbers, compared as Jet compares text: without regard to case.
QSet<QString> directoryNumbers()
{
    QSet<QString> numbers;
    Recordset rs = DataConn.OpenRecordset(CleanSQL("SELECT PhoneNumber FROM PhoneDirectory"), CursorType::ForwardOnly,
                                          LockType::ReadOnly);
    for (; !rs.atEOF(); rs.MoveNext())
        numbers.insert(rs.fieldTextOr("PhoneNumber").toLower());
    return numbers;
}

// Adds the numbers of each phone column of an import table that the directory lacks; `add` writes
// the row of one number from the name columns. An error naming the table (a missing table) is
// logged and ends the import.
template <class AddRow>
int importNumbers(const QString& table, const QStringList& nameColumns, const QStringList& phoneColumns, AddRow add)
{
    if (tableMissing(table) || columnsMissing(table, nameColumns + phoneColumns))
        return 0;
    try {
        QSet<QString> known = directoryNumbers();
        for (int n = 1; n <= phoneColumns.size(); ++n) {
            const QString column = phoneColumns.at(n - 1);
            Recordset rs =
                DataConn.OpenRecordset(CleanSQL("SELECT * FROM " + table), CursorType::Static, LockType::ReadOnly);
            for (; !rs.atEOF(); rs.MoveNext()) {
                if (!isListed(rs, column))
                    continue;
                const QString number = importedNumber(rs.fieldTextOr(column));
                if (known.contains(number.toLower()))
                    continue;
                add(rs, number, n);
                known.insert(number.toLower());
            }
            rs.Close();
        }
    } catch (const RtError& e) {
        if (e.description.contains("not a valid path", Qt::CaseInsensitive) ||
            !e.description.contains(table, Qt::CaseInsensitive))
            throw;
        WriteLog(e.description);
    }
    return 0;
}

QString removeAll(QString text, const QStringList& parts)
{
    for (const QString& part : parts)
        text.remove(part, Qt::CaseInsensitive);
    return text;
}

QString cutAt(const QString& text, const QString& marker)
{
    const qsizetype at = text.indexOf(marker, 0, Qt::CaseInsensitive);
    return at < 0 ? text : text.left(at);
}

// One row of the directory, its values bound.
void insertRow(const QString& lastName, const QString& firstName, const QString& fullName, const QString& phoneNumber,
               const QString& kind, const QString& typeId)
{
    DataConn.Execute(CleanSQL("INSERT INTO PhoneDirectory (LastName, FirstName, FullName, PhoneNumber, Type, TypeID) "
                              "VALUES (?, ?, ?, ?, ?, ?)"),
                     {lastName, firstName, fullName, phoneNumber, kind, typeId.toInt()});
}

// Runs one step of the rebuild; an error the rebuild passes over is logged (or not) by its kind.
template <class Step> void rebuildStep(Step step)
{
    try {
        step();
    } catch (const RtError& e) {
        if (classify(e) == Next::Fatal)
            throw;
    }
}

void rebuild()
{
    const bool atOnce = DataConn.isLocal();
    const QStringList dropped = atOnce ? dropIndexes() : QStringList();
    DataConn.Execute(CleanSQL("DELETE FROM PhoneDirectory"));
    {
        SourceTables tables;
        DirectoryWriter writer;
        const bool finishing = atOnce && contactsNeedFinishing();
        for (const Source& source : sources()) {
            if (atOnce && QLatin1String(source.table) == QLatin1String("Contacts"))
                rebuildStep([&] { listContactsAtOnce(source, finishing); });
            else
                rebuildStep([&] { listSource(source, tables, writer); });
            if (finishing && source.typeId == 6)
                rebuildStep([] { finishContactRows(); });
        }
    }
    try {
        ImportAddressBook();
        ImportCoverLetterContacts();
    } catch (const RtError& e) {
        if (classify(e) == Next::Fatal)
            throw;
    }
    for (const QString& index : DirectoryIndexes) {
        // An index dropped for the load is built again first; the rebuild's own statement then
        // finds it there, as it did before the load, and the log says so as always.
        if (dropped.contains(index))
            rebuildStep([&] { createIndex(index); });
        rebuildStep([&] { createIndex(index); });
    }
}

} // namespace

QString directoryNumber(const QString& number)
{
    QString digits = removeAll(number, {"-", ".", " "});
    if (digits.size() == 10 && Val(digits) > 0)
        digits.prepend('1');
    return digits;
}

QString importedNumber(const QString& number)
{
    QString digits = cutAt(cutAt(removeAll(number, {"-", ".", " ", "(", ")"}), "ext"), "x");
    if (digits.size() == 10)
        digits.prepend('1');
    return digits;
}

void splitCoverLetterName(const QString& fullName, QString& firstName, QString& lastName)
{
    const QString rest = removeAll(fullName, {"Mr. ", "Ms. ", "Mrs. ", "Dr. "});
    const qsizetype blank = rest.indexOf(' ');
    firstName = blank < 0 ? QString() : rest.left(blank);
    lastName = blank < 0 ? rest : rest.mid(blank + 1);
}

void InsertIntoPhoneDirectory(const QString& lastName, const QString& firstName, const QString& fullName,
                              const QString& phoneNumber, const QString& kind, const QString& typeId)
{
    if (!trappedStep("frmPersonal:InsertIntoPhoneDirectory",
                     [&] { insertRow(lastName, firstName, fullName, phoneNumber, kind, typeId); }))
        throw AlreadyReported{};
}

int ImportAddressBook()
{
    return importNumbers("OutlookAddressBook", OutlookNameColumns, OutlookPhoneColumns,
                         [](const Recordset& rs, const QString& number, int n) {
                             const QString last = rs.fieldTextOr("Last");
                             const QString first = rs.fieldTextOr("First");
                             insertRow(last, first, first + " " + last, number, "Outlook " + QString::number(n),
                                       QString::number(10 + n));
                         });
}

int ImportCoverLetterContacts()
{
    return importNumbers("Cover1", CoverNameColumns, CoverPhoneColumns,
                         [](const Recordset& rs, const QString& number, int n) {
                             QString first;
                             QString last;
                             const bool named = !rs.isNull("FullName") && !rs.isNull("Salutation") &&
                                                !rs.fieldText("Salutation").contains("Sir", Qt::CaseInsensitive);
                             if (named)
                                 splitCoverLetterName(rs.fieldText("FullName"), first, last);
                             InsertIntoPhoneDirectory(last, first, rs.fieldTextOr("Company"), number,
                                                      "Agency " + QString::number(n), QString::number(20 + n));
                         });
}

namespace {

// The one phone directory of the database lacks a rebuild that a server's outage, a full or
// read-only disk or another user's hold cut short.
bool g_rebuildPending = false;

} // namespace

bool PhoneDirectoryRebuildPending()
{
    return g_rebuildPending;
}

int UpdatePhoneDirectory()
{
    // One transaction: a rebuild that ends early leaves the directory as it was.
    g_rebuildPending = false;
    Trap("frmPersonal:UpdatePhoneDirectory", [] {
        try {
            Transaction transaction(DataConn);
            rebuild();
            transaction.commit();
        } catch (const RebuildStopped&) {
            // logged; the old directory stays
        } catch (const AlreadyReported&) {
            // the report has been made
        } catch (const RebuildRefused& refused) {
            // Told; the old directory stays, and the rebuild runs again at the editor's next
            // opening or save.
            g_rebuildPending = true;
            TellFailure(refused.where, refused.error);
        } catch (const RtError& e) {
            g_rebuildPending = isUsersSituation(e);
            if (!TellFailure("frmPersonal:UpdatePhoneDirectory", e))
                throw;
        }
    });
    return 0;
}

} // namespace rolvek
