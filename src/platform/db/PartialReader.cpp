/*
 * Shows the start of a long list early and swaps in the whole list later. readFirstPart fills the
 * store and counts the rows; readAside then runs a statement on a worker, which passes its rows
 * back through a RestAside. From there the calls are beginHandOver, handOverPart until it returns
 * true, and joinHandedOver, in that order; the store's rows are replaced only at the join. A
 * failed read aside leaves the list partial, so the rest can still be read another way.
 */
#include "platform/db/PartialReader.h"

#include "platform/db/AsideWork.h"
#include "platform/db/DbError.h"
#include "platform/db/LocalFile.h"
#include "platform/db/MySqlConnection.h"
#include "platform/db/NameCollation.h"
#include "platform/db/Recordset.h"

#include <atomic>

namespace rolvek::detail {

namespace {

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
    // next() returns false at the end and on an error alike, so only the error tells a whole read
    // from a broken one.
    return q.lastError().type() == QSqlError::NoError;
}

// The statement run whole on a connection of the worker's own, which `open` makes under the name
// given and opens. What goes wrong here, the opening too, is left to the list, which reads the rest
// itself when it needs it and reports that: the rest is always finished, so nothing waits for it
// in vain.
void readRestAlone(const std::function<bool(QSqlDatabase&, const QString&)>& open, const QString& sql,
                   const QVariantList& params, int fieldCount, bool withRowid, RestAside& rest)
{
    // Several workers may run at once, and each needs a connection name of its own.
    static std::atomic<quint64> counter{0};
    const QString name = QString("rolvek_rest_%1").arg(++counter);
    QList<Row> rows;
    bool whole = false;
    {
        // The inner block ends the life of `db`, and readWhole that of its query, before
        // removeDatabase, which must find no user of the connection left.
        QSqlDatabase db;
        try {
            whole = open(db, name) && readWhole(db, sql, params, fieldCount, withRowid, rows);
        } catch (const DbError&) {
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    rest.finish(whole, std::move(rows));
}

// A connection to the same file.
std::function<bool(QSqlDatabase&, const QString&)> fileOpening(const QString& file, bool readOnly, int lockWait)
{
    return [file, readOnly, lockWait](QSqlDatabase& db, const QString& name) {
        db = QSqlDatabase::addDatabase("QSQLITE", name);
        db.setDatabaseName(localFileUri(file, readOnly));
        db.setConnectOptions(QString("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=%1").arg(lockWait) +
                             (readOnly ? ";QSQLITE_OPEN_READONLY" : ""));
        if (!db.open())
            return false;
        // SQLite keeps collations per connection, so a statement that sorts by this one would fail
        // to prepare here without it.
        registerNameCollation(db);
        return true;
    };
}

// A connection to the same server.
std::function<bool(QSqlDatabase&, const QString&)> serverOpening(const QString& connectionString, int loginTimeout,
                                                                 int commandTimeout)
{
    return [connectionString, loginTimeout, commandTimeout](QSqlDatabase& db, const QString& name) {
        setUpMySql(db, name, resolveConnectionString(connectionString), loginTimeout, commandTimeout);
        return db.open();
    };
}

} // namespace

void RestAside::finish(bool whole, QList<Row>&& found)
{
    // set_value comes last: it is what lets a waiting take() read the two fields from another
    // thread. It may happen only once for a RestAside.
    read = whole;
    rows = std::move(found);
    finishing.set_value();
}

std::optional<QList<Row>> RestAside::take()
{
    finished.wait();
    if (!read)
        return std::nullopt;
    // The rows can be taken once; a second call gets nothing.
    read = false;
    return std::move(rows);
}

PartialReader::~PartialReader()
{
    dropHandOver();
}

bool PartialReader::readFirstPart(const ConnectionState& conn, const QString& statement, const QString& countStatement,
                                  const QVariantList& params, bool withRowid,
                                  const std::function<QStringList()>& keyColumns, RowStore& store)
{
    QSqlQuery q;
    try {
        // One row more than wanted shows whether the list goes on, which spares short lists the
        // count; that row is removed again below.
        q = conn.run(statement + " LIMIT " + QString::number(Recordset::FirstPart + 1), params, false);
    } catch (const DbError&) {
        return false;
    }
    store.read(q, withRowid, keyColumns);
    if (store.rowCount() <= Recordset::FirstPart)
        return true;
    store.removeLastRow();
    QSqlQuery count = conn.run(countStatement, params, false);
    m_wholeCount = count.next() ? count.value(0).toInt() : 0;
    m_partial = true;
    return true;
}

void PartialReader::endPartial()
{
    // This only lets go of the result: a worker still running holds its own share of it, finishes
    // and calls `whenRead`.
    m_restAside.reset();
    dropHandOver();
    m_partial = false;
}

void PartialReader::readAside(const ConnectionState& conn, const QString& statement, const QVariantList& params,
                              int fieldCount, std::function<void(const std::shared_ptr<RestAside>&)> whenRead)
{
    if (!m_partial || m_restAside || conn.transactionLevel > 0)
        return;
    auto rest = std::make_shared<RestAside>();
    m_restAside = rest;
    // What the worker needs is copied into the lambda, so that it never touches `conn`; an empty
    // `server` stands for a local file.
    startAside([rest, whenRead = std::move(whenRead), file = conn.file, readOnly = conn.readOnly, wait = conn.lockWait,
                statement, params, fieldCount, server = conn.isLocal() ? QString() : conn.connectionString,
                bound = conn.commandTimeout, login = conn.timeout] {
        const bool local = server.isEmpty();
        readRestAlone(local ? fileOpening(file, readOnly, wait) : serverOpening(server, login, bound), statement,
                      params, fieldCount, local, *rest);
        whenRead(rest);
    });
}

bool PartialReader::beginHandOver(const RowStore& store)
{
    if (m_handOver)
        return true;
    const std::shared_ptr<RestAside> aside = m_restAside;
    if (!aside)
        return false;
    std::optional<QList<Row>> rest = aside->take();
    if (!rest) {
        // Letting go of the failed read allows readAside to start another.
        m_restAside.reset();
        return false;
    }
    auto h = std::make_unique<HandOver>();
    h->rows = std::move(*rest);
    if (store.hasRowid())
        h->serialsByRowid = store.serialsByRowid();
    else
        h->serialsByKey = store.serialsByKey();
    h->conditions = store.filterConditions();
    h->view.reserve(h->rows.size());
    m_handOver = std::move(h);
    return true;
}

bool PartialReader::handOverPart(const RowStore& store, qsizetype count)
{
    HandOver& h = *m_handOver;
    Row* const rest = h.rows.data();
    const bool byRowid = store.hasRowid();
    // At 32768 a time, 70000 rows end at 32768, 65536 and 70000.
    const qsizetype end = h.done + std::min(count, h.rows.size() - h.done);
    for (; h.done < end; ++h.done) {
        Row& r = rest[h.done];
        // A row already in the first part gets its old serial back, by rowid or by key; 0 means it
        // was not there and needs a new one.
        r.serial = byRowid ? h.serialsByRowid.value(r.rowidNumber, 0) : h.serialsByKey.value(store.keyOf(r), 0);
        if (r.serial == 0)
            r.serial = nextRowSerial();
        if (RowStore::visible(r, h.conditions))
            h.view.append(h.done);
    }
    return h.done == h.rows.size();
}

void PartialReader::joinHandedOver(RowStore& store)
{
    // The mark has to be taken before takeRows replaces the rows. Call this only after
    // handOverPart has returned true: rows not yet done would have no place in the view.
    const RowStore::CurrentRowMark mark = store.markCurrentRow();
    const std::unique_ptr<HandOver> h = std::move(m_handOver);
    m_restAside.reset();
    store.takeRows(std::move(h->rows), std::move(h->view));
    m_partial = false;
    store.returnToMarkedRow(mark);
}

void PartialReader::dropHandOver()
{
    if (m_handOver)
        freeAside(std::move(m_handOver->rows));
    m_handOver.reset();
}

} // namespace rolvek::detail
