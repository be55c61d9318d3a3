#include "platform/db/Recordset.h"

#include "platform/db/ConnectionState.h"
#include "platform/db/CriterionMatch.h"
#include "platform/db/DbError.h"
#include "platform/VbConvert.h"
#include "platform/db/LocalFile.h"
#include "platform/db/NameCollation.h"
#include "platform/db/PackedValues.h"
#include "platform/db/SelectShape.h"
#include "platform/db/ServerWait.h"

#include <QCoreApplication>
#include <QHash>
#include <QSqlDriver>
#include <QSqlIndex>
#include <QSqlRecord>

#include <atomic>
#include <malloc.h>
#include <condition_variable>
#include <functional>
#include <future>
#include <limits>
#include <mutex>
#include <optional>

namespace rolvek {

using detail::ConnectionState;

namespace {

// The hidden column that carries SQLite's rowid, the key rows are written back by.
const char* const rowidColumn = "rolvek_rowid";

quint64 nextSerial()
{
    static std::atomic<quint64> serial{0};
    return ++serial;
}

QVariant normalised(const QVariant& v)
{
    return v.isNull() ? QVariant() : v;
}

// The check that a row is unchanged and the write after it are one transaction, so nobody can
// change the row in between; inside the caller's own transaction that one holds them together.
// It takes the write lock first, so it waits for another user's write instead of failing.
class WriteScope
{
public:
    explicit WriteScope(const ConnectionState& conn) : m_conn(conn)
    {
        if (m_conn.transactionLevel == 0) {
            m_conn.beginWrite();
            m_own = true;
        }
    }
    ~WriteScope()
    {
        if (!m_own)
            return;
        try {
            m_conn.endWrite(false);
        } catch (const DbError&) {
            // Leaving the scope must not throw; the write's own error is on its way to the caller.
        }
    }
    WriteScope(const WriteScope&) = delete;
    WriteScope& operator=(const WriteScope&) = delete;
    void commit()
    {
        if (!m_own)
            return;
        // A commit the disk refused leaves the transaction open: leaving the scope rolls it back.
        m_conn.endWrite(true);
        m_own = false;
    }

private:
    const ConnectionState& m_conn;
    bool m_own = false;
};

// A row of a list: its values packed in one block, so that a long list holds little.
struct Row
{
    quint64 serial = 0;
    detail::PackedValues values;
    // SQLite's rowid (SQLite only), kept as a number: a QVariant would take three times the room.
    qint64 rowidNumber = 0;
    bool hasRowidNumber = false;

    QVariant rowid() const { return hasRowidNumber ? QVariant(qlonglong(rowidNumber)) : QVariant(); }
    void setRowid(const QVariant& v)
    {
        hasRowidNumber = v.isValid() && !v.isNull();
        rowidNumber = hasRowidNumber ? v.toLongLong() : 0;
    }
};

QVariantList valuesOf(const QSqlQuery& q, int fieldCount)
{
    QVariantList values;
    values.reserve(fieldCount);
    for (int i = 0; i < fieldCount; ++i)
        values.append(normalised(q.value(i)));
    return values;
}

// The values of the row a query stands on; the rowid column, where there is one, comes last.
Row rowOf(const QSqlQuery& q, int fieldCount, bool hasRowid)
{
    Row r;
    r.values = valuesOf(q, fieldCount);
    if (hasRowid)
        r.setRowid(q.value(fieldCount));
    return r;
}

// Set once the work below is gone, at the program's end; a list freed after that frees its rows
// where it is.
std::atomic<bool> asideWorkEnded{false};

// Work of the recordsets beside the user-interface thread. The application waits for it as it
// ends, so no worker outlives the event loop it hands its rows to.
class AsideWork
{
public:
    ~AsideWork()
    {
        waitForAll();
        asideWorkEnded = true;
    }

    void start(std::function<void()> work)
    {
        const std::lock_guard lock(m_mutex);
        if (!m_waitsAtExit && QCoreApplication::instance()) {
            qAddPostRoutine([] { asideWork().waitForAll(); });
            m_waitsAtExit = true;
        }
        std::erase_if(m_work, [](const std::shared_future<void>& w) {
            return w.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
        });
        m_work.push_back(std::async(std::launch::async, std::move(work)).share());
    }

    void waitForAll()
    {
        std::vector<std::shared_future<void>> work;
        {
            const std::lock_guard lock(m_mutex);
            work = m_work;
        }
        for (const std::shared_future<void>& w : work)
            w.wait();
    }

    static AsideWork& asideWork()
    {
        static AsideWork work;
        return work;
    }

private:
    std::mutex m_mutex;
    std::vector<std::shared_future<void>> m_work;
    bool m_waitsAtExit = false;
};

void startAside(std::function<void()> work)
{
    AsideWork::asideWork().start(std::move(work));
}

// A long list's rows are freed beside the user-interface thread: freeing tens of thousands of
// values would hold up the events behind it. The memory they took goes back to the system, so a
// long list read once does not keep the program large after its window has closed: opening and
// closing the contact editor again and again keeps about 11 MiB over the start this way, and 30 MiB
// (50,000 contacts) or 125 MiB (500,000) freed in place (bench_phonewindows, BM_EditorLongRun).
void freeAside(QList<Row>&& rows)
{
    QList<Row> dropped = std::move(rows);
    if (dropped.size() > Recordset::FirstPart && !asideWorkEnded)
        startAside([dropped = std::move(dropped)]() mutable {
            dropped = {};
#ifndef __SANITIZE_ADDRESS__
            // Under AddressSanitizer the memory is the sanitizer's allocator's: the C library's
            // trim has none of it to give back, and walking its unused heap from several threads
            // at once has been seen to fault.
            malloc_trim(0);
#endif
        });
}

// The rest of a list read on a connection of its own, for the list to take on its own thread.
struct RestAside
{
    std::promise<void> finishing;
    std::shared_future<void> finished = finishing.get_future().share();
    bool read = false; // every row read
    QList<Row> rows;

    void finish(bool whole, QList<Row>&& found)
    {
        read = whole;
        rows = std::move(found);
        finishing.set_value();
    }
    bool finishedWithin(std::chrono::milliseconds wait) const
    {
        return finished.wait_for(wait) == std::future_status::ready;
    }
    // Waits for the read; nothing when it failed.
    std::optional<QList<Row>> take()
    {
        finished.wait();
        if (!read)
            return std::nullopt;
        read = false;
        return std::move(rows);
    }
};

// Every row of the statement on a connection of the worker's own; false when it failed part way.
bool readWhole(QSqlDatabase& db, const QString& sql, const QVariantList& params, int fieldCount, bool withRowid,
               QList<Row>& rows)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        return false;
    for (const QVariant& p : params)
        q.addBindValue(p);
    if (!q.exec())
        return false;
    while (q.next())
        rows.append(rowOf(q, fieldCount, withRowid));
    return q.lastError().type() == QSqlError::NoError;
}

// The statement run whole on a connection of its own to the same file, in one read. What goes
// wrong here is left to the list, which reads the rest itself when it needs it and reports that.
void readRestOf(const QString& file, bool readOnly, int lockWait, const QString& sql, const QVariantList& params,
                int fieldCount, RestAside& rest)
{
    static std::atomic<quint64> counter{0};
    const QString name = QString("rolvek_rest_%1").arg(++counter);
    QList<Row> rows;
    bool whole = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", name);
        db.setDatabaseName(detail::localFileUri(file, readOnly));
        db.setConnectOptions(QString("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=%1").arg(lockWait) +
                             (readOnly ? ";QSQLITE_OPEN_READONLY" : ""));
        if (db.open()) {
            try {
                detail::registerNameCollation(db);
                whole = readWhole(db, sql, params, fieldCount, true, rows);
            } catch (const DbError&) {
            }
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    rest.finish(whole, std::move(rows));
}

// The same for a server: the statement run whole on a connection of the worker's own.
void readServerRestOf(const QString& connectionString, int loginTimeout, int commandTimeout, const QString& sql,
                      const QVariantList& params, int fieldCount, RestAside& rest)
{
    static std::atomic<quint64> counter{0};
    const QString name = QString("rolvek_server_rest_%1").arg(++counter);
    QList<Row> rows;
    bool whole = false;
    {
        QSqlDatabase db;
        detail::setUpMySql(db, name, resolveConnectionString(connectionString), loginTimeout, commandTimeout);
        if (db.open()) {
            whole = readWhole(db, sql, params, fieldCount, false, rows);
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    rest.finish(whole, std::move(rows));
}

} // namespace

struct Recordset::Impl : detail::PartialRead, std::enable_shared_from_this<Recordset::Impl>
{

    std::shared_ptr<ConnectionState> conn;
    quint64 generation = 0;
    bool open = false;

    QString sql; // as given
    QVariantList params;
    CursorType cursor = CursorType::Keyset;
    LockType lock = LockType::Optimistic;

    detail::SelectShape shape;
    QString runSql; // as run: translated, with the rowid column
    bool hasRowid = false;
    QList<int> keyFields; // primary key fields of a server table
    bool readsInParts = false;
    QString countSql;                     // the rows of the whole statement
    bool partial = false;                 // only the first rows are read
    int wholeCount = 0;                   // while partial
    std::shared_ptr<RestAside> restAside; // the rest, being read beside this thread

    QStringList names;
    QHash<QString, int> index;      // lower-case name to field
    QHash<QString, int> exactIndex; // name as the statement gives it to field
    QList<Row> rows;
    QList<qsizetype> view; // rows visible through the filter, in order
    QList<Criterion> filter;
    qsizetype pos = -1; // into view; -1 BOF, view.size() EOF
    bool onDeleted = false;

    // The statement could not run because the server could not be reached: it runs at the next use.
    bool openPending = false;

    int editMode = adEditNone;
    QVariantList edit;
    QList<bool> changed;
    qsizetype posBeforeAdd = -1;

    void ensureOpen() const
    {
        if (openPending && !open)
            const_cast<Impl*>(this)->openAgain();
        if (!open || !conn || !conn->open || conn->generation != generation)
            throw DbError(Err::ObjectClosed);
    }

    // Runs the statement into a fresh state and takes it over; the state stays as it was when the
    // statement fails.
    void openFresh(const std::shared_ptr<ConnectionState>& connection, const QString& statement,
                   const QVariantList& values, CursorType cursorType, LockType lockType)
    {
        auto fresh = std::make_shared<Impl>();
        fresh->conn = connection;
        fresh->generation = connection->generation;
        fresh->sql = statement;
        fresh->params = values;
        fresh->cursor = cursorType;
        fresh->lock = lockType;
        for (QVariant& p : fresh->params)
            p = fresh->conn->bindable(p);
        fresh->prepareStatement();
        fresh->loadFirstPart();
        dropRows();
        *this = std::move(*fresh);
        open = true;
        rebuildView();
    }

    // Closed, with the statement kept to run once the server can be reached again.
    void keepForOpen(const std::shared_ptr<ConnectionState>& connection, const QString& statement,
                     const QVariantList& values, CursorType cursorType, LockType lockType)
    {
        dropRows();
        *this = Impl();
        conn = connection;
        generation = connection->generation;
        sql = statement;
        params = values;
        cursor = cursorType;
        lock = lockType;
        openPending = true;
    }

    void openAgain()
    {
        if (!conn || !conn->open || conn->generation != generation) {
            openPending = false;
            return;
        }
        const std::shared_ptr<ConnectionState> connection = conn;
        const QString statement = sql;
        const QVariantList values = params;
        try {
            openFresh(connection, statement, values, cursor, lock);
        } catch (const DbError& e) {
            openPending = isServerUnreachable(e);
            throw;
        }
    }

    bool onRow() const { return !onDeleted && pos >= 0 && pos < view.size(); }
    void ensureRow() const
    {
        ensureOpen();
        if (editMode != adEditAdd && !onRow())
            throw DbError(Err::NoCurrentRecord);
    }
    Row& row() { return rows[view[pos]]; }
    const Row& row() const { return rows[view[pos]]; }

    int fieldIndex(const QString& name) const
    {
        // Callers mostly spell a name as the statement does: that costs no lower-casing per row.
        const auto exact = exactIndex.constFind(name);
        if (exact != exactIndex.constEnd())
            return *exact;
        const auto it = index.constFind(name.toLower());
        if (it == index.constEnd())
            throw itemNotFoundError(name);
        return *it;
    }

    bool updatable() const { return lock != LockType::ReadOnly && shape.singleTable; }
    void ensureUpdatable() const
    {
        if (!updatable())
            throw DbError(Err::OperationNotSupported);
    }

    void prepareStatement()
    {
        const QString translated = conn->prepare(sql);
        runSql = translated;
        shape = detail::analyseSelect(runSql);
        hasRowid = conn->isLocal() && shape.singleTable && shape.fromAt >= 0;
        if (hasRowid)
            runSql = runSql.left(shape.fromAt).trimmed() +
                     QString(", %1.rowid AS %2 ").arg(shape.qualifier, rowidColumn) + runSql.mid(shape.fromAt);
        const bool onServer = conn->mysql && shape.singleTable && shape.fromAt >= 0;
        const qsizetype orderAt =
            (hasRowid || onServer) && cursor != CursorType::ForwardOnly ? detail::closingOrderByAt(translated) : -1;
        readsInParts = orderAt > shape.fromAt;
        if (readsInParts && !hasRowid) {
            // On a server the rows are told apart by the table's key; without one the list is read whole.
            QStringList key;
            for (const QString& column : primaryKeyColumns())
                key << conn->quoteName(column);
            readsInParts = !key.isEmpty();
            if (readsInParts)
                runSql = runSql.trimmed() + ", " + key.join(", ");
        }
        if (readsInParts) {
            countSql = "SELECT COUNT(*) " + translated.mid(shape.fromAt, orderAt - shape.fromAt);
            // Rows of equal names keep one order, the same in every part read.
            if (hasRowid)
                runSql = runSql.trimmed() + QString(", %1.rowid").arg(shape.qualifier);
        }
    }

    QSqlQuery execute()
    {
        try {
            return conn->run(runSql, params, false);
        } catch (const DbError&) {
            if (!hasRowid)
                throw;
            // A table without rowid: rows go back by their primary key instead.
            hasRowid = false;
            runSql = conn->prepare(sql);
            return conn->run(runSql, params, false);
        }
    }

    void load()
    {
        QSqlQuery q = execute();
        read(q);
    }

    // The first rows only, with the count of all; every row when there are no more.
    void loadFirstPart()
    {
        if (!readsInParts) {
            load();
            return;
        }
        QSqlQuery q;
        try {
            q = conn->run(runSql + " LIMIT " + QString::number(FirstPart + 1), params, false);
        } catch (const DbError&) {
            readsInParts = false;
            load(); // without the rowid where the table has none
            return;
        }
        read(q);
        if (rows.size() <= FirstPart)
            return;
        rows.removeLast();
        QSqlQuery count = conn->run(countSql, params, false);
        wholeCount = count.next() ? count.value(0).toInt() : 0;
        partial = true;
    }

    ~Impl() override
    {
        freeAside(std::move(rows));
        dropHandOver();
    }
    Impl() = default;
    Impl(Impl&&) = default;
    // Moving in a new list frees the old one's rows inline: dropRows() first.
    Impl& operator=(Impl&&) = default;
    void dropRows()
    {
        freeAside(std::exchange(rows, {}));
        dropHandOver();
    }

    bool stillOpen() const { return open && conn && conn->open && conn->generation == generation; }

    // Starts reading the rest on a worker; the rows are taken on this thread once they are read,
    // or when they are needed before that.
    void readRestAside()
    {
        if (!partial || restAside || !stillOpen() || conn->transactionLevel > 0)
            return; // rows its own transaction has written are seen only on its connection
        auto rest = std::make_shared<RestAside>();
        restAside = rest;
        const std::weak_ptr<Impl> self = weak_from_this();
        startAside([rest, self, file = conn->file, readOnly = conn->readOnly, wait = conn->lockWait, statement = runSql,
                    values = params, fields = int(names.size()),
                    server = conn->isLocal() ? QString() : conn->connectionString, bound = conn->commandTimeout,
                    login = conn->timeout] {
            if (server.isEmpty())
                readRestOf(file, readOnly, wait, statement, values, fields, *rest);
            else
                readServerRestOf(server, login, bound, statement, values, fields, *rest);
            postHandOverPart(self, rest);
        });
    }

    // The next part of the rest joins the list at the next turn of the events. Without an event
    // loop to hand them to, the rows wait for the list to need them.
    static void postHandOverPart(const std::weak_ptr<Impl>& self, const std::shared_ptr<RestAside>& rest)
    {
        if (QCoreApplication* home = QCoreApplication::instance())
            QMetaObject::invokeMethod(
                home,
                [self, rest] {
                    if (const std::shared_ptr<Impl> impl = self.lock())
                        impl->handOverNextPart(rest);
                },
                Qt::QueuedConnection);
    }

    // Each criterion made ready once, with its field, for a walk over many rows.
    struct Condition
    {
        int field;
        detail::CriterionMatcher matches;
    };

    // Reads every row, staying on the row it stood on.
    void readRest() override
    {
        if (!partial || !stillOpen())
            return;
        if (restAside && detail::waitsWithEvents()) {
            joinAsideWithEvents();
            if (!partial || !stillOpen())
                return;
        }
        if (beginHandOver()) {
            handOverPart(std::numeric_limits<qsizetype>::max());
            joinHandedOver();
            return;
        }
        const Standing standing = standingRow();
        load();
        partial = false;
        rebuildView();
        keepStanding(standing);
    }

    void readAll()
    {
        if (partial)
            readRest();
    }

    // The row the list stands on, kept as it is across the rest joining the list.
    struct Standing
    {
        qsizetype at = -1;
        std::optional<Row> row;
    };
    Standing standingRow() const { return {pos, onRow() ? std::optional<Row>(row()) : std::nullopt}; }

    // Called on a list just made whole: the row shown keeps the values it was read with, as in a
    // list read whole, so a write to it that someone else changed or deleted meanwhile fails
    // instead of overwriting theirs.
    void keepStanding(const Standing& standing)
    {
        pos = -1;
        if (!standing.row)
            return;
        const auto found =
            std::find_if(rows.begin(), rows.end(), [&](const Row& r) { return r.serial == standing.row->serial; });
        if (found != rows.end()) {
            *found = *standing.row;
            pos = found - rows.begin();
            return;
        }
        pos = std::min(standing.at, rows.size());
        rows.insert(pos, *standing.row);
        rebuildView();
        pos = std::min(standing.at, rows.size() - 1);
    }

    // The rest read aside joins the list a part at a time, an event a part, so that half a million
    // rows never hold the window's events up; the list is as it was until the whole rest has
    // joined, and a use that needs every row joins the rest at once.
    struct HandOver
    {
        QList<Row> rows;
        // The first part's rows keep their bookmarks in the whole list.
        QHash<qint64, quint64> serialsByRowid;
        QHash<QString, quint64> serialsByKey;
        QList<Condition> conditions;
        QList<qsizetype> view;
        qsizetype done = 0; // rows with their serial and place in the view
    };
    std::unique_ptr<HandOver> handOver;

    void handOverNextPart(const std::shared_ptr<RestAside>& rest)
    {
        if (!partial || !stillOpen() || restAside != rest)
            return;
        if (!beginHandOver()) {
            readRest(); // the read aside failed: the list reads the rest itself and tells why
            return;
        }
        if (handOverPart(Recordset::HandOverPart)) {
            joinHandedOver();
            return;
        }
        postHandOverPart(weak_from_this(), rest);
    }

    // The rest read aside joins as it does unasked, a part an event, while this waits for it as for a
    // server's answer: the windows paint and their timers run, the user's input waits.
    void joinAsideWithEvents()
    {
        const std::shared_ptr<Impl> keep = shared_from_this();
        const std::shared_ptr<RestAside> aside = restAside;
        detail::awaitBeside([this, &aside](std::chrono::milliseconds slice) {
            return aside->finishedWithin(slice) && (!partial || restAside != aside || !stillOpen());
        });
    }

    // Takes the rows read aside, waiting for them if need be; false when the read failed.
    bool beginHandOver()
    {
        if (handOver)
            return true;
        const std::shared_ptr<RestAside> aside = restAside;
        if (!aside)
            return false;
        std::optional<QList<Row>> rest = aside->take();
        if (!rest) {
            restAside.reset();
            return false;
        }
        auto h = std::make_unique<HandOver>();
        h->rows = std::move(*rest);
        if (hasRowid) {
            h->serialsByRowid.reserve(rows.size());
            for (const Row& r : std::as_const(rows))
                h->serialsByRowid.insert(r.rowidNumber, r.serial);
        } else {
            h->serialsByKey = serialsByKey();
        }
        h->conditions = filterConditions();
        h->view.reserve(h->rows.size());
        handOver = std::move(h);
        return true;
    }

    // Serials and places in the view for the next rows of the hand-over, at most `count` of them;
    // true once every row has both.
    bool handOverPart(qsizetype count)
    {
        HandOver& h = *handOver;
        Row* const rest = h.rows.data();
        const qsizetype end = h.done + std::min(count, h.rows.size() - h.done);
        for (; h.done < end; ++h.done) {
            Row& r = rest[h.done];
            r.serial = hasRowid ? h.serialsByRowid.value(r.rowidNumber, 0) : h.serialsByKey.value(keyOf(r), 0);
            if (r.serial == 0)
                r.serial = nextSerial();
            if (visible(r, h.conditions))
                h.view.append(h.done);
        }
        return h.done == h.rows.size();
    }

    // The handed-over rows in place of the first part, standing on the row the list stood on.
    void joinHandedOver()
    {
        const Standing standing = standingRow();
        const std::unique_ptr<HandOver> h = std::move(handOver);
        restAside.reset();
        freeAside(std::exchange(rows, std::move(h->rows)));
        view = std::move(h->view);
        onDeleted = false;
        partial = false;
        keepStanding(standing);
    }

    void dropHandOver()
    {
        if (handOver)
            freeAside(std::move(handOver->rows));
        handOver.reset();
    }

    void read(QSqlQuery& q)
    {
        const QSqlRecord rec = q.record();
        const int count = rec.count() - (hasRowid ? 1 : 0);
        names.clear();
        index.clear();
        exactIndex.clear();
        for (int i = 0; i < count; ++i) {
            names << rec.fieldName(i);
            if (!index.contains(names.last().toLower())) { // of equal names in a join, the first counts
                index.insert(names.last().toLower(), i);
                exactIndex.insert(names.last(), i);
            }
        }
        findKeyFields();
        const QHash<QString, quint64> oldSerials = serialsByKey();
        const qsizetype expected = rows.size();
        freeAside(std::exchange(rows, {}));
        rows.reserve(expected);
        while (q.next()) {
            Row r = rowOf(q, count, hasRowid);
            // Only a Requery has serials to keep; a first load leaves the key alone.
            r.serial = oldSerials.isEmpty() ? 0 : oldSerials.value(keyOf(r), 0);
            if (r.serial == 0)
                r.serial = nextSerial();
            rows.append(std::move(r));
        }
    }

    void findKeyFields()
    {
        keyFields.clear();
        if (hasRowid || !shape.singleTable)
            return;
        for (const QString& column : primaryKeyColumns()) {
            const auto it = index.constFind(column.toLower());
            if (it == index.constEnd()) {
                keyFields.clear();
                return;
            }
            keyFields << *it;
        }
    }

    QStringList primaryKeyColumns() const
    {
        QStringList columns;
        // The MySQL driver's own answer would hide a server that did not answer: the information
        // schema's statement tells.
        QSqlIndex pk;
        if (!conn->mysql)
            conn->beside([this, &pk] {
                pk = conn->db.primaryIndex(shape.table);
                return true;
            });
        for (int i = 0; i < pk.count(); ++i)
            columns << pk.fieldName(i);
        if (!columns.isEmpty() || conn->isLocal())
            return columns;
        // Not every ODBC driver answers for primary keys; the information schema does.
        QSqlQuery q = conn->run("SELECT k.COLUMN_NAME FROM INFORMATION_SCHEMA.TABLE_CONSTRAINTS t "
                                "JOIN INFORMATION_SCHEMA.KEY_COLUMN_USAGE k ON k.CONSTRAINT_NAME = t.CONSTRAINT_NAME "
                                "AND k.TABLE_NAME = t.TABLE_NAME AND k.TABLE_SCHEMA = t.TABLE_SCHEMA "
                                "WHERE t.CONSTRAINT_TYPE = 'PRIMARY KEY' AND t.TABLE_NAME = ?" +
                                    QString(conn->mysql ? " AND t.TABLE_SCHEMA = DATABASE()" : "") +
                                    " ORDER BY k.ORDINAL_POSITION",
                                {shape.table}, false);
        while (q.next())
            columns << q.value(0).toString();
        return columns;
    }

    // The row's key as text, so a Requery keeps the bookmarks of rows that are still there.
    QString keyOf(const Row& r) const
    {
        if (hasRowid)
            return r.rowid().toString();
        QStringList key;
        for (int f : keyFields)
            key << (r.values.value(f).isNull() ? QString("\\N") : r.values.value(f).toString());
        return key.join(QChar(0x1f));
    }

    QHash<QString, quint64> serialsByKey() const
    {
        QHash<QString, quint64> serials;
        for (const Row& r : rows) {
            const QString k = keyOf(r);
            if (!k.isEmpty())
                serials.insert(k, r.serial);
        }
        return serials;
    }

    void rebuildView()
    {
        view.clear();
        const QList<Condition> conditions = filterConditions();
        view.reserve(rows.size());
        for (qsizetype i = 0; i < rows.size(); ++i)
            if (visible(rows[i], conditions))
                view.append(i);
        pos = view.isEmpty() ? -1 : 0;
        onDeleted = false;
    }

    QList<Condition> filterConditions() const
    {
        QList<Condition> conditions;
        for (const Criterion& c : filter)
            conditions.append({fieldIndex(c.column), detail::CriterionMatcher(c.op, c.value)});
        return conditions;
    }

    static bool visible(const Row& r, const QList<Condition>& conditions)
    {
        for (const Condition& c : conditions)
            if (!c.matches(r.values.value(c.field)))
                return false;
        return true;
    }

    // The WHERE condition that finds a row in its table, with its values appended to `params`.
    QString rowCondition(const Row& r, QVariantList& where) const
    {
        if (hasRowid) {
            where << r.rowid();
            return "rowid = ?";
        }
        QList<int> fields = keyFields;
        if (fields.isEmpty())
            for (int i = 0; i < names.size(); ++i)
                fields << i;
        QStringList parts;
        for (int f : fields) {
            const QString name = conn->quoteName(names[f]);
            if (r.values[f].isNull()) {
                parts << name + " IS NULL";
            } else {
                parts << name + " = ?";
                where << r.values[f];
            }
        }
        return parts.join(" AND ");
    }

    // Without a key a server row is found by all its values; only one of equal rows may change.
    QString oneRowLimit() const { return !hasRowid && keyFields.isEmpty() && conn->mysql ? " LIMIT 1" : ""; }

    QString tableName() const { return conn->quoteName(shape.table); }

    // A row someone else deleted is an error, not a silent loss of the change. Servers that count
    // only changed rows (MySQL) cannot tell, so only SQLite's count is trusted.
    void checkRowFound(const QSqlQuery& q) const
    {
        if (hasRowid && q.numRowsAffected() == 0)
            throw DbError(Err::RowNotFound);
    }

    // The row is found by its rowid or key alone; without either, the write's own condition holds
    // every value read, so a changed row is not found.
    bool findsRowByKey() const { return hasRowid || !keyFields.isEmpty(); }

    QString keyCondition(const Row& r, QVariantList& where) const
    {
        if (hasRowid) {
            where << r.rowid();
            return shape.qualifier + ".rowid = ?";
        }
        QStringList parts;
        for (int f : keyFields) {
            parts << conn->quoteName(names[f]) + " = ?";
            where << r.values[f];
        }
        return parts.join(" AND ");
    }

    // The row as its table holds it now (locked on a server until the write ends); false when gone.
    bool fetchStored(const Row& r, QVariantList* values, QVariant* rowid) const
    {
        QVariantList where;
        const QString condition = keyCondition(r, where);
        const QString select = "SELECT " + shape.selectList +
                               (hasRowid ? QString(", %1.rowid").arg(shape.qualifier) : QString()) + " FROM " +
                               shape.fromClause + " WHERE " + condition + (conn->mysql ? " FOR UPDATE" : "");
        QSqlQuery q = conn->run(select, where, false);
        if (!q.next())
            return false;
        values->clear();
        for (int i = 0; i < names.size(); ++i)
            *values << normalised(q.value(i));
        if (rowid && hasRowid)
            *rowid = q.value(names.size());
        return true;
    }

    // Someone else changed or deleted the row since it was read: the write would undo their change
    // without a word, so it is refused with the write-conflict error.
    void ensureUnchanged(const Row& r) const
    {
        if (!findsRowByKey())
            return;
        QVariantList stored;
        if (!fetchStored(r, &stored, nullptr))
            throw DbError(Err::RowNotFound);
        for (int i = 0; i < names.size(); ++i)
            if (stored[i].isNull() != r.values[i].isNull() || (!stored[i].isNull() && stored[i] != r.values[i]))
                throw DbError(Err::RowNotFound);
    }

    // After our own write the row holds what the table made of the values (types, defaults, trims),
    // which the next write compares against.
    void refreshStored(Row& r) const
    {
        QVariantList stored;
        if (findsRowByKey() && fetchStored(r, &stored, nullptr))
            r.values = stored;
    }

    // The quoted names and the values of the fields the pending edit set.
    QStringList changedColumns(QVariantList& values) const
    {
        QStringList columns;
        for (int i = 0; i < names.size(); ++i)
            if (changed[i]) {
                columns << conn->quoteName(names[i]);
                values << edit[i];
            }
        return columns;
    }

    void writeEdit()
    {
        QVariantList values;
        QStringList sets = changedColumns(values);
        for (QString& column : sets)
            column += " = ?";
        if (sets.isEmpty()) {
            row().values = edit;
            return;
        }
        WriteScope scope(*conn);
        ensureUnchanged(row());
        const QString where = rowCondition(row(), values);
        const QSqlQuery q = conn->run(
            "UPDATE " + tableName() + " SET " + sets.join(", ") + " WHERE " + where + oneRowLimit(), values, false);
        checkRowFound(q);
        Row written = row();
        written.values = edit;
        refreshStored(written);
        scope.commit();
        row() = written;
    }

    void writeNew()
    {
        QVariantList values;
        const QStringList columns = changedColumns(values);
        const QStringList marks(columns.size(), "?");
        QString insert = "INSERT INTO " + tableName();
        if (columns.isEmpty())
            insert += conn->mysql ? " () VALUES ()" : " DEFAULT VALUES";
        else
            insert += " (" + columns.join(", ") + ") VALUES (" + marks.join(", ") + ")";
        QSqlQuery q = conn->run(insert, values, false);
        Row r;
        r.serial = nextSerial();
        r.values = edit;
        reread(r, hasRowid ? q.lastInsertId() : QVariant());
        rows << r;
        view << rows.size() - 1;
        pos = view.size() - 1;
    }

    // Fetches the stored row, with the values the table filled in (key, defaults).
    void reread(Row& r, const QVariant& insertId)
    {
        QString where;
        QVariant key;
        if (hasRowid) {
            key = insertId;
            where = shape.qualifier + ".rowid = ?";
        } else if (keyFields.size() == 1) {
            key = r.values[keyFields[0]].isNull() ? serverInsertId() : r.values[keyFields[0]];
            where = conn->quoteName(names[keyFields[0]]) + " = ?";
        }
        if (!key.isValid() || key.isNull())
            return;
        const QString select = "SELECT " + shape.selectList +
                               (hasRowid ? QString(", %1.rowid").arg(shape.qualifier) : QString()) + " FROM " +
                               shape.fromClause + " WHERE " + where;
        QSqlQuery q = conn->run(select, {key}, false);
        if (!q.next())
            return;
        r.values = valuesOf(q, int(names.size()));
        if (hasRowid)
            r.setRowid(q.value(names.size()));
    }

    QVariant serverInsertId() const
    {
        const QString ask = conn->mysql ? "SELECT LAST_INSERT_ID()" : "SELECT @@IDENTITY";
        QSqlQuery q = conn->run(ask, {}, false);
        return q.next() ? normalised(q.value(0)) : QVariant();
    }

    void deleteRow()
    {
        QVariantList where;
        const QString condition = rowCondition(row(), where);
        WriteScope scope(*conn);
        ensureUnchanged(row());
        checkRowFound(conn->run("DELETE FROM " + tableName() + " WHERE " + condition + oneRowLimit(), where, false));
        scope.commit();
        const qsizetype gone = view[pos];
        rows.removeAt(gone);
        view.removeAt(pos);
        for (qsizetype& v : view)
            if (v > gone)
                --v;
        onDeleted = true;
    }

    void beginEdit()
    {
        edit = row().values.toList();
        changed = QList<bool>(names.size(), false);
        editMode = adEditInProgress;
    }

    void endEdit()
    {
        editMode = adEditNone;
        edit.clear();
        changed.clear();
    }

    // A move saves a pending edit first, as ADO does.
    void beforeMove(Recordset& rs)
    {
        ensureOpen();
        if (editMode != adEditNone)
            rs.Update();
    }

    // Find Next asks again with the same criterion: its matcher (an In list's hash sets, a
    // pattern read once) is kept, and known again by the criterion's shared data.
    std::optional<detail::CriterionMatcher> lastMatcher;

    const detail::CriterionMatcher& matcherFor(const Criterion& c)
    {
        if (!lastMatcher || !lastMatcher->isFor(c.op, c.value))
            lastMatcher.emplace(c.op, c.value);
        return *lastMatcher;
    }

    bool find(const Criterion& c, qsizetype from, int step)
    {
        const int field = fieldIndex(c.column);
        const detail::CriterionMatcher& matches = matcherFor(c);
        for (qsizetype i = from; i >= 0 && i < view.size(); i += step) {
            if (matches(rows[view[i]].values[field])) {
                pos = i;
                onDeleted = false;
                return true;
            }
        }
        pos = step > 0 ? view.size() : -1;
        onDeleted = false;
        return false;
    }

    qsizetype viewIndexOf(const QVariant& bookmark)
    {
        if (partial) {
            const qsizetype i = readIndexOf(bookmark);
            if (i >= 0)
                return i;
            readRest();
        }
        const qsizetype i = readIndexOf(bookmark);
        if (i < 0)
            throw DbError(Err::ArgumentOutOfRange, "The bookmark does not name a row of this recordset.");
        return i;
    }

    // -1 for a bookmark of no row read.
    qsizetype readIndexOf(const QVariant& bookmark) const
    {
        bool ok = false;
        const quint64 serial = bookmark.toULongLong(&ok);
        for (qsizetype i = 0; ok && i < view.size(); ++i)
            if (rows[view[i]].serial == serial)
                return i;
        return -1;
    }
};

Recordset::Recordset() : m_impl(std::make_shared<Impl>()) {}
Recordset::~Recordset() = default;
Recordset::Recordset(const Recordset&) = default;
Recordset& Recordset::operator=(const Recordset&) = default;

void Recordset::Open(const QString& sql, const Connection& connection, CursorType cursor, LockType lock,
                     const QVariantList& params)
{
    connection.m_state->ensureOpen();
    // Copies of this recordset see the new rows too, as a reopened ADO recordset.
    try {
        m_impl->openFresh(connection.m_state, sql, params, cursor, lock);
    } catch (const DbError& e) {
        // A window that could not read its records while the server was away reads them at its
        // next use of the set, so a save or a move then works; a set that holds rows keeps them.
        if (isServerUnreachable(e) && !m_impl->open)
            m_impl->keepForOpen(connection.m_state, sql, params, cursor, lock);
        throw;
    }
    if (m_impl->partial)
        m_impl->conn->addPartialRead(m_impl);
}

void Recordset::Open(const QString& sql, const Connection& connection, const QVariantList& params)
{
    Open(sql, connection, CursorType::Keyset, LockType::Optimistic, params);
}

void Recordset::Close()
{
    m_impl->openPending = false;
    if (!m_impl->open)
        throw DbError(Err::ObjectClosed);
    m_impl->dropRows();
    *m_impl = Impl();
}

int Recordset::State() const
{
    const auto& s = *m_impl;
    return s.open && s.conn && s.conn->open && s.conn->generation == s.generation ? adStateOpen : adStateClosed;
}

void Recordset::Requery()
{
    m_impl->beforeMove(*this);
    auto& s = *m_impl;
    s.restAside.reset();
    s.dropHandOver();
    s.load();
    s.partial = false;
    s.rebuildView();
}

void Recordset::readRest()
{
    m_impl->readRest();
}

void Recordset::readRestAside()
{
    m_impl->readRestAside();
}

void Recordset::waitForWorkAside()
{
    AsideWork::asideWork().waitForAll();
}

bool Recordset::atBOF() const
{
    m_impl->ensureOpen();
    return !m_impl->onDeleted && (m_impl->view.isEmpty() || m_impl->pos < 0);
}

bool Recordset::atEOF() const
{
    m_impl->ensureOpen();
    return !m_impl->onDeleted && (m_impl->view.isEmpty() || m_impl->pos >= m_impl->view.size());
}

void Recordset::MoveFirst()
{
    m_impl->beforeMove(*this);
    m_impl->pos = m_impl->view.isEmpty() ? -1 : 0;
    m_impl->onDeleted = false;
}

void Recordset::MoveLast()
{
    m_impl->beforeMove(*this);
    m_impl->readAll();
    m_impl->pos = m_impl->view.isEmpty() ? -1 : m_impl->view.size() - 1;
    m_impl->onDeleted = false;
}

void Recordset::MoveNext()
{
    m_impl->beforeMove(*this);
    auto& s = *m_impl;
    if (s.onDeleted) {
        s.onDeleted = false; // the row after the deleted one has taken its place
        return;
    }
    if (s.partial && s.pos + 1 >= s.view.size())
        s.readRest();
    if (atEOF())
        throw DbError(Err::NoCurrentRecord);
    ++s.pos;
}

void Recordset::MovePrevious()
{
    m_impl->beforeMove(*this);
    auto& s = *m_impl;
    if (s.onDeleted) {
        s.onDeleted = false;
        --s.pos;
        return;
    }
    if (atBOF())
        throw DbError(Err::NoCurrentRecord);
    --s.pos;
}

void Recordset::Move(int rowsToMove)
{
    m_impl->beforeMove(*this);
    auto& s = *m_impl;
    if (rowsToMove == 0)
        return;
    if (s.partial && s.pos + rowsToMove >= s.view.size())
        s.readRest();
    if ((rowsToMove > 0 && atEOF()) || (rowsToMove < 0 && atBOF()))
        throw DbError(Err::NoCurrentRecord);
    const qsizetype base = s.onDeleted && rowsToMove > 0 ? s.pos - 1 : s.pos;
    s.onDeleted = false;
    s.pos = std::clamp<qsizetype>(base + rowsToMove, -1, s.view.size());
}

int Recordset::RecordCount() const
{
    m_impl->ensureOpen();
    return m_impl->partial ? m_impl->wholeCount : int(m_impl->view.size());
}

int Recordset::AbsolutePosition() const
{
    const auto& s = *m_impl;
    s.ensureOpen();
    if (s.view.isEmpty() || s.onDeleted)
        return adPosUnknown;
    if (s.pos < 0)
        return adPosBOF;
    if (s.pos >= s.view.size())
        return adPosEOF;
    return int(s.pos + 1);
}

void Recordset::setAbsolutePosition(int position)
{
    m_impl->beforeMove(*this);
    if (m_impl->partial && position > m_impl->view.size())
        m_impl->readRest();
    if (position < 1 || position > m_impl->view.size())
        throw DbError(Err::ArgumentOutOfRange);
    m_impl->pos = position - 1;
    m_impl->onDeleted = false;
}

QVariant Recordset::Bookmark() const
{
    const auto& s = *m_impl;
    s.ensureOpen();
    if (!s.onRow() || s.editMode == adEditAdd)
        throw DbError(Err::NoCurrentRecord);
    return QVariant::fromValue(s.row().serial);
}

void Recordset::setBookmark(const QVariant& bookmark)
{
    m_impl->beforeMove(*this);
    m_impl->pos = m_impl->viewIndexOf(bookmark);
    m_impl->onDeleted = false;
}

QVariant Recordset::field(const QString& name) const
{
    const auto& s = *m_impl;
    s.ensureOpen();
    const int i = s.fieldIndex(name);
    return field(i);
}

QVariant Recordset::field(int i) const
{
    const auto& s = *m_impl;
    s.ensureRow();
    if (i < 0 || i >= s.names.size())
        throw DbError(Err::ItemNotFound);
    return s.editMode != adEditNone ? s.edit[i] : s.row().values[i];
}

QString Recordset::fieldText(const QString& name) const
{
    const QVariant v = field(name);
    if (v.isNull())
        throw DbError(Err::InvalidUseOfNull);
    return v.toString();
}

QString Recordset::fieldTextOr(const QString& name, const QString& whenNull) const
{
    const QVariant v = field(name);
    return v.isNull() ? whenNull : v.toString();
}

namespace {

// A field's conversion fails as this layer's errors do.
template <class Convert> auto converted(Convert&& convert)
{
    try {
        return convert();
    } catch (const DbError&) {
        throw;
    } catch (const RtError& e) {
        throw DbError(e.number);
    }
}

} // namespace

int Recordset::fieldInt(const QString& name) const
{
    return converted([&] { return CLng(field(name)); });
}

bool Recordset::fieldBool(const QString& name) const
{
    return converted([&] { return CBool(field(name)); });
}

bool Recordset::isNull(const QString& name) const
{
    return field(name).isNull();
}

void Recordset::Edit()
{
    auto& s = *m_impl;
    s.ensureRow();
    s.ensureUpdatable();
    s.readAll();
    if (s.editMode == adEditNone)
        s.beginEdit();
}

void Recordset::setField(const QString& name, const QVariant& value)
{
    auto& s = *m_impl;
    s.ensureOpen();
    const int i = s.fieldIndex(name);
    Edit();
    s.edit[i] = s.conn->bindable(value);
    s.changed[i] = true;
}

int Recordset::fieldIndex(const QString& name) const
{
    m_impl->ensureOpen();
    return m_impl->fieldIndex(name);
}

int Recordset::fieldCount() const
{
    m_impl->ensureOpen();
    return int(m_impl->names.size());
}

QString Recordset::fieldName(int index) const
{
    m_impl->ensureOpen();
    if (index < 0 || index >= m_impl->names.size())
        throw DbError(Err::ItemNotFound);
    return m_impl->names[index];
}

bool Recordset::hasField(const QString& name) const
{
    m_impl->ensureOpen();
    return m_impl->index.contains(name.toLower());
}

QStringList Recordset::fieldNames() const
{
    m_impl->ensureOpen();
    return m_impl->names;
}

void Recordset::AddNew()
{
    auto& s = *m_impl;
    s.ensureOpen();
    s.ensureUpdatable();
    s.readAll();
    if (s.editMode != adEditNone)
        Update();
    s.posBeforeAdd = s.onDeleted ? -1 : s.pos;
    s.edit = QVariantList(s.names.size());
    s.changed = QList<bool>(s.names.size(), false);
    s.editMode = adEditAdd;
}

void Recordset::Update()
{
    auto& s = *m_impl;
    s.ensureOpen();
    if (s.editMode == adEditNone)
        return;
    try {
        if (s.editMode == adEditAdd)
            s.writeNew();
        else
            s.writeEdit();
    } catch (const DbError& e) {
        // An edit that could not reach the server is dropped: no move or new record writes it
        // later behind the user's back, and the user's next save writes the fields afresh.
        if (isServerUnreachable(e))
            CancelUpdate();
        throw;
    }
    s.endEdit();
}

void Recordset::CancelUpdate()
{
    auto& s = *m_impl;
    s.ensureOpen();
    if (s.editMode == adEditAdd)
        s.pos = s.posBeforeAdd;
    s.endEdit();
}

int Recordset::EditMode() const
{
    m_impl->ensureOpen();
    return m_impl->editMode;
}

void Recordset::Delete()
{
    auto& s = *m_impl;
    s.ensureOpen();
    s.ensureUpdatable();
    if (s.editMode == adEditAdd) {
        CancelUpdate();
        return;
    }
    s.ensureRow();
    s.readAll();
    s.endEdit();
    s.deleteRow();
}

bool Recordset::Find(const Criterion& criterion, int skipRows, SearchDirection direction, FindStart start)
{
    m_impl->beforeMove(*this);
    auto& s = *m_impl;
    s.fieldIndex(criterion.column);
    s.readAll();
    const int step = direction == SearchDirection::Forward ? 1 : -1;
    qsizetype from = 0;
    switch (start) {
    case FindStart::Current:
        if (!s.onRow())
            throw DbError(Err::NoCurrentRecord);
        from = s.pos;
        break;
    case FindStart::First:
        from = 0;
        break;
    case FindStart::Last:
        from = s.view.size() - 1;
        break;
    }
    return s.find(criterion, from + qsizetype(skipRows) * step, step);
}

bool Recordset::Find(const Criterion& criterion, int skipRows, SearchDirection direction, const QVariant& startBookmark)
{
    m_impl->beforeMove(*this);
    auto& s = *m_impl;
    s.fieldIndex(criterion.column);
    s.readAll();
    const int step = direction == SearchDirection::Forward ? 1 : -1;
    return s.find(criterion, s.viewIndexOf(startBookmark) + qsizetype(skipRows) * step, step);
}

void Recordset::setFilter(const QList<Criterion>& criteria)
{
    m_impl->beforeMove(*this);
    auto& s = *m_impl;
    for (const Criterion& c : criteria)
        s.fieldIndex(c.column);
    s.readAll();
    s.filter = criteria;
    s.rebuildView();
}

bool Recordset::isFiltered() const
{
    m_impl->ensureOpen();
    return !m_impl->filter.isEmpty();
}

Connection Recordset::ActiveConnection() const
{
    Connection c;
    if (m_impl->conn)
        c.m_state = m_impl->conn;
    return c;
}

} // namespace rolvek
