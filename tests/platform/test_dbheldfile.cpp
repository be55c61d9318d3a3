// A local database file this process has open, met by every other way the program reads such a
// file: each leaves the connection's locks in place, so another program that opens and closes the
// file never takes itself for its last user and never deletes the log the connection writes to.
#include "platform/dialogs/CommonDialog.h"
#include "platform/files/DatabaseFiles.h"
#include "platform/files/SafeFile.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"

#include "DatabaseLocks.h"
#include "SqliteShell.h"
#include "test_db_support.h"

#include <QApplication>
#include <QScopeGuard>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <sqlite3.h>

#include <algorithm>
#include <functional>

using namespace rolvek;
using namespace rolvek::test;

namespace {

const QString Password = "secret";

using Reading = std::function<void(const QString& file, const QString& folder)>;

// The open file dialog, once it has looked at every file of the folder it shows (the kind of each
// is known), cancelled; `listed` says whether it got that far.
void closeOnceListed(const QString& folder, bool* listed)
{
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (!dialog) {
        QTimer::singleShot(10, [folder, listed] { closeOnceListed(folder, listed); });
        return;
    }
    const auto* files = dialog->findChild<QFileSystemModel*>();
    const QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    *listed = files && QTest::qWaitFor([&] {
                  return std::all_of(names.begin(), names.end(), [&](const QString& name) {
                      const QModelIndex at = files->index(folder + "/" + name);
                      return at.isValid() && !files->type(at).isEmpty();
                  });
              });
    dialog->reject();
}

} // namespace

class TestDbHeldFile : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_file;
    Connection m_conn;

    // Lee of Old, the one contact; the connection open on the file and past its first read, as the
    // program's connection is.
    void openBook()
    {
        m_file = m_dir->filePath("RolvekDB.mdb");
        makeDatabase(m_file, Password,
                     {"CREATE TABLE Contacts (ID INTEGER PRIMARY KEY AUTOINCREMENT, LastName TEXT NOT NULL, City TEXT)",
                      "INSERT INTO Contacts (LastName, City) VALUES ('Lee', 'Old')"});
        m_conn.OpenLocal(m_file, Password);
        m_conn.OpenRecordset("SELECT * FROM Contacts", CursorType::Static, LockType::ReadOnly);
    }

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        openBook();
        QCOMPARE(missingSqliteLocks(m_file), QString());
    }
    void cleanup() { m_conn.Close(); }

    // What reads the file beside the open connection; then another program opens and closes it,
    // the connection saves, and a new process reads the save back.
    void readingBesideAnOpenConnectionKeepsItsSaves_data()
    {
        QTest::addColumn<Reading>("reading");
        QTest::newRow("a second connection") << Reading([](const QString& file, const QString&) {
            Connection second;
            second.OpenLocal(file, Password);
            second.Close();
        });
        QTest::newRow("a connection string's open") << Reading([](const QString& file, const QString&) {
            Connection second;
            second.Open(jetConnectionString(file, Password));
            second.Close();
        });
        QTest::newRow("the password checked ahead") << Reading([](const QString& file, const QString&) {
            Connection::checkLocalPasswordAhead(file, Password);
            Connection waits;
            waits.OpenLocal(file, Password);
        });
        QTest::newRow("an update's check for databases")
            << Reading([](const QString& file, const QString&) { QVERIFY(isDatabaseFile(file)); });
        QTest::newRow("a file dialog on its folder") << Reading([](const QString&, const QString& folder) {
            bool listed = false;
            QTimer::singleShot(0, [folder, &listed] { closeOnceListed(folder, &listed); });
            CommonDialog dialog;
            dialog.InitDir = folder;
            dialog.Filter = "All Files (*.*)|*.*";
            dialog.ShowOpen();
            QVERIFY(listed);
        });
        QTest::newRow("a copy") << Reading([](const QString& file, const QString& folder) {
            QString why;
            QVERIFY2(copyFileSafely(file, folder + "/copy.mdb", &why), qPrintable(why));
        });
    }
    void readingBesideAnOpenConnectionKeepsItsSaves()
    {
        QFETCH(Reading, reading);
        reading(m_file, m_dir->path());
        QCOMPARE(missingSqliteLocks(m_file), QString());

        const ShellRun other = runSqliteShell(m_file, "SELECT count(*) FROM Contacts");
        QVERIFY2(other.ran && other.exitCode == 0, qPrintable(other.errors));
        QCOMPARE(other.output, QString("1"));
        QCOMPARE(m_conn.Execute("UPDATE Contacts SET City = ? WHERE LastName = ?", {"New", "Lee"}), 1);
        QCOMPARE(readBySqliteShell(m_file, "SELECT City FROM Contacts WHERE LastName = 'Lee'"), QString("New"));
        QCOMPARE(missingSqliteLocks(m_file), QString());
    }

    // The saves of an open file are in its log until a checkpoint: a copy holds them all the same.
    void copyOfAnOpenDatabaseHoldsWhatItsLogHolds()
    {
        // Another program reading keeps the saves in the log, which each save empties otherwise.
        sqlite3* reader = nullptr;
        sqlite3_open_v2(m_file.toUtf8().constData(), &reader, SQLITE_OPEN_READONLY, nullptr);
        const auto closeReader = qScopeGuard([reader] { sqlite3_close(reader); });
        QCOMPARE(sqlite3_exec(reader, "BEGIN; SELECT count(*) FROM Contacts", nullptr, nullptr, nullptr), SQLITE_OK);
        m_conn.Execute("UPDATE Contacts SET City = ? WHERE LastName = ?", {"New", "Lee"});
        m_conn.Execute("INSERT INTO Contacts (LastName, City) VALUES (?, ?)", {"Ray", "Far"});
        QVERIFY(QFileInfo(m_file + "-wal").size() > 0);
        const QString copy = m_dir->filePath("copy.mdb");
        QString why;
        QVERIFY2(copyFileSafely(m_file, copy, &why), qPrintable(why));

        QVERIFY(!QFileInfo::exists(copy + "-wal"));
        QCOMPARE(readBySqliteShell(copy, "SELECT group_concat(LastName || '/' || City, ' ') FROM Contacts"),
                 QString("Lee/New Ray/Far"));
        QCOMPARE(readBySqliteShell(copy, "PRAGMA integrity_check"), QString("ok"));
        QCOMPARE(missingSqliteLocks(m_file), QString());
        Connection opened;
        opened.OpenLocal(copy, Password);
        QCOMPARE(opened.OpenRecordset("SELECT count(*) AS n FROM Contacts").fieldInt("n"), 2);
    }
};

QTEST_MAIN(TestDbHeldFile)
#include "test_dbheldfile.moc"
