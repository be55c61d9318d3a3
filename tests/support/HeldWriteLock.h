#pragma once

// Another copy of the program holding a local database file's write lock: a connection of its own,
// on a thread of its own, in a transaction begun with BEGIN IMMEDIATE. Plain SQLite through Qt, so
// the holder does not depend on the database layer it tests.

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QUrl>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>

namespace rolvek::test {

class HeldWriteLock
{
public:
    // Returns once the lock is held; `releaseAfter` above zero lets it go by itself that long after,
    // else it is held until release().
    explicit HeldWriteLock(const QString& file, std::chrono::milliseconds releaseAfter = {})
    {
        std::promise<QString> taken;
        std::future<QString> result = taken.get_future();
        m_thread = std::thread(
            [this, file, releaseAfter, taken = std::move(taken)]() mutable { hold(file, releaseAfter, taken); });
        m_error = result.get();
    }
    ~HeldWriteLock() { release(); }
    HeldWriteLock(const HeldWriteLock&) = delete;
    HeldWriteLock& operator=(const HeldWriteLock&) = delete;

    // Empty when the lock was taken, else why not.
    QString error() const { return m_error; }
    bool held() const { return m_error.isEmpty(); }

    void release()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_released = true;
        }
        m_wake.notify_all();
        if (m_thread.joinable())
            m_thread.join();
    }

private:
    void hold(const QString& file, std::chrono::milliseconds releaseAfter, std::promise<QString>& taken)
    {
        static std::atomic<int> serial{0};
        const QString name = QString("held_write_lock_%1").arg(++serial);
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", name);
            db.setDatabaseName(QUrl::fromLocalFile(file).toString() + "?mode=rw");
            db.setConnectOptions("QSQLITE_OPEN_URI");
            QSqlQuery q(db);
            if (!db.open() || !q.exec("BEGIN IMMEDIATE")) {
                taken.set_value("cannot take the lock: " + (db.isOpen() ? q.lastError() : db.lastError()).text());
            } else {
                taken.set_value({});
                std::unique_lock lock(m_mutex);
                if (releaseAfter.count() > 0)
                    m_wake.wait_for(lock, releaseAfter, [this] { return m_released; });
                else
                    m_wake.wait(lock, [this] { return m_released; });
                q.exec("ROLLBACK");
            }
            q.finish();
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
    }

    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_released = false;
    QString m_error;
};

} // namespace rolvek::test
