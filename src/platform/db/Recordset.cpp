#include "platform/db/Recordset.h"

#include "platform/db/ConnectionState.h"
#include "platform/db/DbError.h"
#include "platform/db/FailureKind.h"
#include "platform/VbConvert.h"
#include "platform/db/PartialReader.h"
#include "platform/db/RowStore.h"
#include "platform/db/RowWriter.h"
#include "platform/db/RecordsetStatement.h"
#include "platform/db/ServerWait.h"

#include <QScopeGuard>
#include <QCoreApplication>

#include <chrono>
#include <limits>
#include <optional>

namespace rolvek {

using detail::ConnectionState;

namespace {

// A search walks this long before the windows' events run, a part of rows at a time.
constexpr auto findSlice = std::chrono::milliseconds(8);
constexpr qsizetype findPart = 4096;

} // namespace

// A recordset is its statement on a connection, with three parts: the rows and where the user
// stands in them, the edit and its writer, and the reader of a long list's rest.
struct Recordset::Impl : detail::PartialRead, std::enable_shared_from_this<Recordset::Impl>
{
    std::shared_ptr<ConnectionState> conn;
    quint64 generation = 0;
    bool open = false;

    detail::RecordsetStatement statement;

    // The statement could not run for the user's situation (the server away, …): it runs at the next use.
    bool openPending = false;

    detail::RowStore store;
    detail::EditBuffer edit;
    detail::PartialReader reader;

    // Set while a step waits on the server for this set's read or write: a use from inside that wait
    // is refused rather than run into the half-done step (a close would pull the rows from under
    // the write).
    bool inUse = false;

    void refuseWhileInUse() const
    {
        if (inUse)
            throw DbError(Err::StillExecuting);
    }

    // Runs `work`, which waits for the server, as the set's one use meanwhile.
    template <typename Work> void asOneUse(Work&& work)
    {
        refuseWhileInUse();
        inUse = true;
        const auto over = qScopeGuard([this] { inUse = false; });
        work();
    }

    // Open on the connection it was opened on: a connection closed or opened again since ends it.
    bool stillOpen() const { return open && conn && conn->open && conn->generation == generation; }

    void ensureOpen() const
    {
        if (openPending && !open)
            const_cast<Impl*>(this)->openAgain();
        if (!stillOpen())
            throw DbError(Err::ObjectClosed);
    }

    // Runs the statement into a fresh state and takes it over; the state stays as it was when the
    // statement fails.
    void openFresh(const std::shared_ptr<ConnectionState>& connection, const QString& sql, const QVariantList& values,
                   CursorType cursorType, LockType lockType)
    {
        auto fresh = std::make_shared<Impl>();
        fresh->conn = connection;
        fresh->generation = connection->generation;
        fresh->statement = {sql, values, cursorType, lockType};
        for (QVariant& p : fresh->statement.params)
            p = fresh->conn->bindable(p);
        fresh->statement.prepare(*fresh->conn);
        fresh->loadFirstPart();
        dropRows();
        *this = std::move(*fresh);
        open = true;
        store.rebuildView();
    }

    // Closed, with the statement kept to run once the server can be reached again.
    void keepForOpen(const std::shared_ptr<ConnectionState>& connection, const QString& sql, const QVariantList& values,
                     CursorType cursorType, LockType lockType)
    {
        dropRows();
        *this = Impl();
        conn = connection;
        generation = connection->generation;
        statement = {sql, values, cursorType, lockType};
        openPending = true;
    }

    void openAgain()
    {
        if (!conn || !conn->open || conn->generation != generation) {
            openPending = false;
            return;
        }
        const std::shared_ptr<ConnectionState> connection = conn;
        const detail::RecordsetStatement given = statement;
        try {
            openFresh(connection, given.sql, given.params, given.cursor, given.lock);
        } catch (const DbError& e) {
            openPending = isUsersSituation(e);
            throw;
        }
    }

    void ensureRow() const
    {
        ensureOpen();
        if (edit.mode != adEditAdd && !store.onRow())
            throw DbError(Err::NoCurrentRecord);
    }

    void ensureUpdatable() const
    {
        if (!statement.updatable())
            throw DbError(Err::OperationNotSupported);
    }

    detail::RowWriter writer() { return detail::RowWriter(*conn, statement.shape, store); }

    void load()
    {
        QSqlQuery q = statement.run(*conn);
        store.read(q, statement.hasRowid, [this] { return statement.keyColumns(*conn); });
    }

    // The first rows only, with the count of all; every row when there are no more.
    void loadFirstPart()
    {
        const detail::RecordsetStatement& s = statement;
        if (s.readsInParts && reader.readFirstPart(
                                  *conn, s.runSql, s.countSql, s.params, s.hasRowid,
                                  [this] { return statement.keyColumns(*conn); }, store))
            return;
        statement.readsInParts = false;
        load(); // without the rowid where the table has none
    }

    void dropRows()
    {
        store.dropRows();
        reader.dropHandOver();
    }

    // Starts reading the rest on a worker; the rows are taken on this thread once they are read,
    // or when they are needed before that.
    void readRestAside()
    {
        if (!stillOpen())
            return;
        reader.readAside(*conn, statement.runSql, statement.params, store.fieldCount(),
                         [self = weak_from_this()](const std::shared_ptr<detail::RestAside>& rest) {
                             postHandOverPart(self, rest);
                         });
    }

    // The next part of the rest joins the list at the next turn of the events. Without an event
    // loop to hand them to, the rows wait for the list to need them.
    static void postHandOverPart(const std::weak_ptr<Impl>& self, const std::shared_ptr<detail::RestAside>& rest)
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

    void handOverNextPart(const std::shared_ptr<detail::RestAside>& rest)
    {
        if (!reader.partial() || !stillOpen() || reader.restAside() != rest)
            return;
        // The read aside failed (the server gone, the login refused): the list stays as it is and
        // reads the rest itself when it needs it, in the step of the user's that needs it, which
        // tells why. Nothing here runs a statement: a queued call has no one to tell.
        if (!reader.beginHandOver(store))
            return;
        if (reader.handOverPart(store, detail::PartialReader::HandOverPart)) {
            reader.joinHandedOver(store);
            return;
        }
        postHandOverPart(weak_from_this(), rest);
    }

    // Reads every row, staying on the row it stood on.
    void readRest() override
    {
        if (!reader.partial() || !stillOpen())
            return;
        if (reader.restAside() && detail::waitsWithEvents()) {
            joinAsideWithEvents();
            if (!reader.partial() || !stillOpen())
                return;
        }
        if (reader.beginHandOver(store)) {
            reader.handOverPart(store, std::numeric_limits<qsizetype>::max());
            reader.joinHandedOver(store);
            return;
        }
        const detail::RowStore::CurrentRowMark mark = store.markCurrentRow();
        load();
        reader.endPartial();
        store.rebuildView();
        store.returnToMarkedRow(mark);
    }

    void readAll()
    {
        if (reader.partial())
            readRest();
    }

    // Waits, as for a server's answer, until the rest read aside is finished: the windows paint
    // meanwhile and nothing else runs, its queued hand-over parts among them, so the caller hands
    // the rest over itself at once.
    void joinAsideWithEvents()
    {
        const std::shared_ptr<Impl> keep = shared_from_this();
        const std::shared_ptr<detail::RestAside> aside = reader.restAside();
        detail::awaitBeside([&aside](std::chrono::milliseconds slice) { return aside->finishedWithin(slice); },
                            conn->isLocal() ? db::WaitingFor::LocalFile : db::WaitingFor::Server);
    }

    // Walks the view for the criterion. On the windows' thread a walk longer than a slice goes a
    // slice at a time, the windows' events running between (the user's input waits), as the rest
    // of a long list joins: a search of half a million rows holds no paint or timer up meanwhile.
    bool findFrom(const Criterion& criterion, qsizetype from, int step)
    {
        if (!detail::waitsWithEvents())
            return store.find(criterion, from, step);
        const std::shared_ptr<Impl> keep = shared_from_this();
        std::optional<bool> found;
        detail::awaitBeside([&](std::chrono::milliseconds) {
            // The events between may have closed the list: it has no rows left to walk.
            if (!stillOpen())
                throw DbError(Err::ObjectClosed);
            const auto sliceEnds = std::chrono::steady_clock::now() + findSlice;
            do
                found = store.findPart(criterion, from, step, findPart);
            while (!found && std::chrono::steady_clock::now() < sliceEnds);
            return found.has_value();
        });
        return *found;
    }

    // A move saves a pending edit first, as ADO does.
    void beforeMove(Recordset& rs)
    {
        ensureOpen();
        if (edit.mode != adEditNone)
            rs.Update();
    }

    // A move past the rows read reads the rest first.
    void readRestPast(qsizetype rows)
    {
        if (reader.partial() && store.movesPastEnd(rows))
            readRest();
    }

    qsizetype viewIndexOf(const QVariant& bookmark)
    {
        if (reader.partial()) {
            const qsizetype i = store.viewIndexOf(bookmark);
            if (i >= 0)
                return i;
            readRest();
        }
        const qsizetype i = store.viewIndexOf(bookmark);
        if (i < 0)
            throw DbError(Err::ArgumentOutOfRange, "The bookmark does not name a row of this recordset.");
        return i;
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
        m_impl->asOneUse([&] { m_impl->openFresh(connection.m_state, sql, params, cursor, lock); });
    } catch (const DbError& e) {
        // A window that could not read its records (the server away, the statement cut short at
        // its time limit, …) reads them at its next use of the set, so a save or a move then works
        // or tells again why not; a set that holds rows keeps them.
        if (isUsersSituation(e) && !m_impl->open)
            m_impl->keepForOpen(connection.m_state, sql, params, cursor, lock);
        throw;
    }
    if (m_impl->reader.partial())
        m_impl->conn->addPartialRead(m_impl);
}

void Recordset::Open(const QString& sql, const Connection& connection, const QVariantList& params)
{
    Open(sql, connection, CursorType::Keyset, LockType::Optimistic, params);
}

void Recordset::Close()
{
    m_impl->refuseWhileInUse();
    m_impl->openPending = false;
    if (!m_impl->open)
        throw DbError(Err::ObjectClosed);
    m_impl->dropRows();
    *m_impl = Impl();
}

int Recordset::State() const
{
    return m_impl->stillOpen() ? adStateOpen : adStateClosed;
}

void Recordset::Requery()
{
    m_impl->beforeMove(*this);
    auto& s = *m_impl;
    s.asOneUse([&s] {
        s.reader.endPartial();
        s.load();
    });
    s.store.rebuildView();
}

void Recordset::readRest()
{
    m_impl->readRest();
}

void Recordset::readRestAside()
{
    m_impl->readRestAside();
}

bool Recordset::atBOF() const
{
    m_impl->ensureOpen();
    return m_impl->store.atBOF();
}

bool Recordset::atEOF() const
{
    m_impl->ensureOpen();
    return m_impl->store.atEOF();
}

void Recordset::MoveFirst()
{
    m_impl->beforeMove(*this);
    m_impl->store.moveFirst();
}

void Recordset::MoveLast()
{
    m_impl->beforeMove(*this);
    m_impl->readAll();
    m_impl->store.moveLast();
}

void Recordset::MoveNext()
{
    m_impl->beforeMove(*this);
    if (!m_impl->store.onDeleted())
        m_impl->readRestPast(1);
    m_impl->store.moveNext();
}

void Recordset::MovePrevious()
{
    m_impl->beforeMove(*this);
    m_impl->store.movePrevious();
}

void Recordset::Move(int rowsToMove)
{
    m_impl->beforeMove(*this);
    if (rowsToMove == 0)
        return;
    m_impl->readRestPast(rowsToMove);
    m_impl->store.move(rowsToMove);
}

int Recordset::RecordCount() const
{
    m_impl->ensureOpen();
    return m_impl->reader.partial() ? m_impl->reader.wholeCount() : int(m_impl->store.visibleCount());
}

int Recordset::AbsolutePosition() const
{
    m_impl->ensureOpen();
    return m_impl->store.absolutePosition();
}

void Recordset::setAbsolutePosition(int position)
{
    m_impl->beforeMove(*this);
    if (m_impl->reader.partial() && position > m_impl->store.visibleCount())
        m_impl->readRest();
    m_impl->store.setAbsolutePosition(position);
}

QVariant Recordset::Bookmark() const
{
    const auto& s = *m_impl;
    s.ensureOpen();
    if (!s.store.onRow() || s.edit.mode == adEditAdd)
        throw DbError(Err::NoCurrentRecord);
    return QVariant::fromValue(s.store.row().serial);
}

void Recordset::setBookmark(const QVariant& bookmark)
{
    m_impl->beforeMove(*this);
    m_impl->store.standAt(m_impl->viewIndexOf(bookmark));
}

QVariant Recordset::field(const QString& name) const
{
    const auto& s = *m_impl;
    s.ensureOpen();
    const int i = s.store.fieldIndex(name);
    return field(i);
}

QVariant Recordset::field(int i) const
{
    const auto& s = *m_impl;
    s.ensureRow();
    if (i < 0 || i >= s.store.fieldCount())
        throw DbError(Err::ItemNotFound);
    return s.edit.mode != adEditNone ? s.edit.values[i] : s.store.row().values[i];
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
    if (s.edit.mode == adEditNone)
        s.edit.beginEdit(s.store.row(), s.store.fieldCount());
}

void Recordset::setField(const QString& name, const QVariant& value)
{
    auto& s = *m_impl;
    s.ensureOpen();
    const int i = s.store.fieldIndex(name);
    Edit();
    s.edit.set(i, s.conn->bindable(value));
}

int Recordset::fieldIndex(const QString& name) const
{
    m_impl->ensureOpen();
    return m_impl->store.fieldIndex(name);
}

int Recordset::fieldCount() const
{
    m_impl->ensureOpen();
    return m_impl->store.fieldCount();
}

QString Recordset::fieldName(int index) const
{
    m_impl->ensureOpen();
    if (index < 0 || index >= m_impl->store.fieldCount())
        throw DbError(Err::ItemNotFound);
    return m_impl->store.names()[index];
}

bool Recordset::hasField(const QString& name) const
{
    m_impl->ensureOpen();
    return m_impl->store.hasField(name);
}

QStringList Recordset::fieldNames() const
{
    m_impl->ensureOpen();
    return m_impl->store.names();
}

void Recordset::AddNew()
{
    auto& s = *m_impl;
    s.refuseWhileInUse();
    s.ensureOpen();
    s.ensureUpdatable();
    s.readAll();
    if (s.edit.mode != adEditNone)
        Update();
    s.edit.beginNew(s.store.fieldCount(), s.store.onDeleted() ? -1 : s.store.position());
}

void Recordset::Update()
{
    auto& s = *m_impl;
    s.ensureOpen();
    if (s.edit.mode == adEditNone)
        return;
    try {
        s.asOneUse([&s] {
            if (s.edit.mode == adEditAdd)
                s.writer().writeNew(s.edit);
            else
                s.writer().writeEdit(s.edit);
        });
    } catch (const DbError& e) {
        // An edit that could not reach the server is dropped: no move or new record writes it
        // later behind the user's back, and the user's next save writes the fields afresh.
        if (isServerUnreachable(e))
            CancelUpdate();
        throw;
    }
    s.edit.end();
}

void Recordset::CancelUpdate()
{
    auto& s = *m_impl;
    s.ensureOpen();
    if (s.edit.mode == adEditAdd)
        s.store.returnTo(s.edit.positionBeforeAdd);
    s.edit.end();
}

int Recordset::EditMode() const
{
    m_impl->ensureOpen();
    return m_impl->edit.mode;
}

void Recordset::Delete()
{
    auto& s = *m_impl;
    s.ensureOpen();
    s.ensureUpdatable();
    if (s.edit.mode == adEditAdd) {
        CancelUpdate();
        return;
    }
    s.ensureRow();
    s.readAll();
    s.edit.end();
    s.asOneUse([&s] { s.writer().deleteCurrent(); });
}

bool Recordset::Find(const Criterion& criterion, int skipRows, SearchDirection direction, FindStart start)
{
    m_impl->beforeMove(*this);
    auto& s = *m_impl;
    s.store.fieldIndex(criterion.column);
    s.readAll();
    const int step = direction == SearchDirection::Forward ? 1 : -1;
    qsizetype from = 0;
    switch (start) {
    case FindStart::Current:
        if (!s.store.onRow())
            throw DbError(Err::NoCurrentRecord);
        from = s.store.position();
        break;
    case FindStart::First:
        from = 0;
        break;
    case FindStart::Last:
        from = s.store.visibleCount() - 1;
        break;
    }
    return s.findFrom(criterion, from + qsizetype(skipRows) * step, step);
}

bool Recordset::Find(const Criterion& criterion, int skipRows, SearchDirection direction, const QVariant& startBookmark)
{
    m_impl->beforeMove(*this);
    auto& s = *m_impl;
    s.store.fieldIndex(criterion.column);
    s.readAll();
    const int step = direction == SearchDirection::Forward ? 1 : -1;
    return s.findFrom(criterion, s.viewIndexOf(startBookmark) + qsizetype(skipRows) * step, step);
}

void Recordset::setFilter(const QList<Criterion>& criteria)
{
    m_impl->beforeMove(*this);
    auto& s = *m_impl;
    for (const Criterion& c : criteria)
        s.store.fieldIndex(c.column);
    s.readAll();
    s.store.setFilter(criteria);
}

bool Recordset::isFiltered() const
{
    m_impl->ensureOpen();
    return m_impl->store.isFiltered();
}

Connection Recordset::ActiveConnection() const
{
    Connection c;
    if (m_impl->conn)
        c.m_state = m_impl->conn;
    return c;
}

} // namespace rolvek
