#pragma once

#include "platform/db/ConnectionState.h"
#include "platform/db/RowStore.h"

#include <QList>
#include <QVariantList>

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <optional>

namespace rolvek::detail {

// The rest of a list read on a connection of its own, for the list to take on its own thread.
struct RestAside
{
    std::promise<void> finishing;
    std::shared_future<void> finished = finishing.get_future().share();
    bool read = false; // every row read
    QList<Row> rows;

    void finish(bool whole, QList<Row>&& found);
    bool finishedWithin(std::chrono::milliseconds wait) const
    {
        return finished.wait_for(wait) == std::future_status::ready;
    }
    // Waits for the read; nothing when it failed.
    std::optional<QList<Row>> take();
};

// A long ordered list read in parts: its first rows at once with the count of all, and the rest
// later, either by the list itself or on a worker with a connection of its own beside the thread
// the list lives on. The rows read aside join the list a part at a time, so that half a million
// rows never hold the window's events up: the list is as it was until the whole rest has joined,
// and then stands on the row it stood on, with every row read before keeping its bookmark.
class PartialReader
{
public:
    // Rows read aside that take their bookmarks and places in the view at one turn of the events.
    static constexpr int HandOverPart = 32768;

    PartialReader() = default;
    ~PartialReader();
    PartialReader(PartialReader&&) = default;
    PartialReader& operator=(PartialReader&&) = default;

    // Only the first rows are read; RecordCount is wholeCount() meanwhile.
    bool partial() const { return m_partial; }
    int wholeCount() const { return m_wholeCount; }

    // Reads Recordset::FirstPart rows of the statement into the store, and the count of all when
    // there are more (partial() then). False when the statement with its limit failed: nothing read.
    bool readFirstPart(const ConnectionState& conn, const QString& statement, const QString& countStatement,
                       const QVariantList& params, bool withRowid, const std::function<QStringList()>& keyColumns,
                       RowStore& store);
    // The list holds every row now (read whole again, or its rest read by the list itself): what is
    // read aside is dropped.
    void endPartial();

    // Starts reading the rest on a worker, on a connection of its own to the same file or server;
    // `whenRead` runs on the worker once it is read (or failed). Nothing inside a transaction: rows
    // its own transaction has written are seen only on its connection.
    void readAside(const ConnectionState& conn, const QString& statement, const QVariantList& params, int fieldCount,
                   std::function<void(const std::shared_ptr<RestAside>&)> whenRead);
    const std::shared_ptr<RestAside>& restAside() const { return m_restAside; }

    // Takes the rows read aside, waiting for them if need be; false when the read failed.
    bool beginHandOver(const RowStore& store);
    // Bookmarks and places in the view for the next rows handed over, at most `count` of them; true
    // once every row has both.
    bool handOverPart(const RowStore& store, qsizetype count);
    // The handed-over rows in place of the first part, standing on the row the list stood on.
    void joinHandedOver(RowStore& store);
    void dropHandOver();

private:
    struct HandOver
    {
        QList<Row> rows;
        // The first part's rows keep their bookmarks in the whole list.
        QHash<qint64, quint64> serialsByRowid;
        QHash<QString, quint64> serialsByKey;
        QList<RowStore::Condition> conditions;
        QList<qsizetype> view;
        qsizetype done = 0; // rows with their serial and place in the view
    };

    bool m_partial = false;
    int m_wholeCount = 0;                   // while partial
    std::shared_ptr<RestAside> m_restAside; // the rest, being read beside this thread
    std::unique_ptr<HandOver> m_handOver;
};

} // namespace rolvek::detail
