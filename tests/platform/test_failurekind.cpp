// The one classification of refused reads and writes: each error the layers raise sorts into its
// kind, a fault of the program stays one, and the user's words name the cause and the file or server.
#include "platform/files/FileWriteError.h"
#include "platform/files/SafeFile.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/FailureKind.h"

#include "SmallDisk.h"

#include <QtTest>

using namespace rolvek;

// The macro specialises a Qt template, so it stands at file scope, ahead of the first addColumn or
// QFETCH that uses the type.
Q_DECLARE_METATYPE(FailureKind)

class TestFailureKind : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A number may come twice, once for a file and once for a server. PermissionDenied gives
    // NoPermission both times, but the words speak of changing the file in one row and of the
    // contacts on the server in the other.
    void kindsAndWords_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<bool>("server");
        QTest::addColumn<FailureKind>("kind");
        // Compared with startsWith, so a row need give just the opening. The Fault rows leave it
        // empty, as the test body returns before it is used.
        QTest::addColumn<QString>("headline"); // how the words start
        const QString replaced = "The database file '/book/RolvekDB.mdb' was moved, replaced or deleted";
        // clang-format off
        QTest::newRow("disk full")             << Err::DiskFull             << false << FailureKind::DiskFull          << "There is not enough disk space";
        QTest::newRow("write failed")          << Err::DiskWriteFailed      << false << FailureKind::WriteFailed       << "The changes could not be written";
        // A plain number among the Err names: it must give the same kind and the same opening
        // words as DiskWriteFailed in the row above.
        QTest::newRow("file write failed")     << 75                        << false << FailureKind::WriteFailed       << "The changes could not be written";
        QTest::newRow("read-only")             << Err::CannotUpdateReadOnly << false << FailureKind::ReadOnly          << "The changes cannot be saved: '/book/RolvekDB.mdb' can only be read.";
        QTest::newRow("file replaced")         << Err::DatabaseFileReplaced << false << FailureKind::FileReplaced      << replaced;
        QTest::newRow("no permission, file")   << Err::PermissionDenied     << false << FailureKind::NoPermission      << "You have no permission to change '/book/RolvekDB.mdb'.";
        QTest::newRow("no right, server")      << Err::PermissionDenied     << true  << FailureKind::NoPermission      << "You have no right to change the contacts on the database server 'db:3306'.";
        QTest::newRow("password refused")      << Err::NotValidPassword     << true  << FailureKind::PasswordRefused   << "The database server 'db:3306' refused the password.";
        QTest::newRow("statement cut short")   << Err::StatementCut         << true  << FailureKind::StatementCut      << "The database server 'db:3306' cut the statement short";
        QTest::newRow("letters not storable")  << Err::TextNotStorable      << true  << FailureKind::TextNotStorable   << "The text cannot be stored as it was typed: the database server 'db:3306'";
        QTest::newRow("server unreachable")    << Err::InvalidPath          << true  << FailureKind::ServerUnreachable << "The database server cannot be reached.";
        // The opening words here and in the next row name neither the file nor the server, though
        // the source is set for them as well.
        QTest::newRow("another user's change") << Err::RowNotFound          << false << FailureKind::OtherUserChange   << "Row cannot be located for updating.";
        QTest::newRow("in use")                << Err::DatabaseInUse        << false << FailureKind::InUse             << "Database currently in use by someone else.";
        QTest::newRow("not a database")        << Err::UnrecognizedDatabaseFormat << false << FailureKind::FileUnusable << "The database file '/book/RolvekDB.mdb' cannot be used.";
        QTest::newRow("damaged")               << Err::DatabaseCorrupt      << false << FailureKind::Damaged           << "The database file '/book/RolvekDB.mdb' is damaged";
        // This headline runs past the first line, so it also fixes the layout: the refusal, a line
        // break, the error's own text and another line break. The other Refused rows stop at the
        // colon.
        QTest::newRow("server's own refusal")  << Err::ProviderError        << true  << FailureKind::Refused           << "The database server 'db:3306' refused what was asked:\r\nUnspecified error\r\n";
        QTest::newRow("file's own refusal")    << Err::ProviderError        << false << FailureKind::Refused           << "The database '/book/RolvekDB.mdb' refused what was asked:";
        // A duplicate key, a missing driver and a missing file have no kind of their own; they
        // share Refused and its opening words.
        QTest::newRow("duplicate key")         << Err::DuplicateKey         << false << FailureKind::Refused           << "The database '/book/RolvekDB.mdb' refused what was asked:";
        QTest::newRow("no driver")             << Err::ProviderNotFound     << true  << FailureKind::Refused           << "The database server 'db:3306' refused what was asked:";
        QTest::newRow("file not found")        << Err::FileNotFound         << false << FailureKind::Refused           << "The database '/book/RolvekDB.mdb' refused what was asked:";
        // From here down the errors are the program's own faults: no words for the user, and
        // isUsersSituation must be false.
        QTest::newRow("no current record")     << Err::NoCurrentRecord      << false << FailureKind::Fault             << "";
        QTest::newRow("object closed")         << Err::ObjectClosed         << false << FailureKind::Fault             << "";
        QTest::newRow("own column missing")    << Err::ColumnNotFound       << false << FailureKind::Fault             << "";
        QTest::newRow("own table missing")     << Err::TableNotFound        << false << FailureKind::Fault             << "";
        QTest::newRow("own field missing")     << Err::ItemNotFound         << false << FailureKind::Fault             << "";
        QTest::newRow("subscript")             << Err::SubscriptOutOfRange  << false << FailureKind::Fault             << "";
        QTest::newRow("syntax error")          << Err::SyntaxError          << false << FailureKind::Fault             << "";
        QTest::newRow("invalid use of null")   << Err::InvalidUseOfNull     << false << FailureKind::Fault             << "";
        // clang-format on
    }
    void kindsAndWords()
    {
        QFETCH(int, number);
        QFETCH(bool, server);
        QFETCH(FailureKind, kind);
        QFETCH(QString, headline);
        // The path and the server name are plain text for the words to quote; nothing is opened or
        // connected. The error is built from its number alone, so the texts expected above do not
        // depend on a description given here.
        const DbError error = withSource(DbError(number), server ? "db:3306" : "/book/RolvekDB.mdb", server);
        QCOMPARE(failureKind(error), kind);
        // Ties the two functions together: a kind other than Fault must count as the user's
        // situation, and Fault must not.
        QCOMPARE(isUsersSituation(error), kind != FailureKind::Fault);
        const QString words = failureMessage(error);
        // An empty message is how a fault shows itself to a caller that asks for the words. The
        // return also skips the name check, so Fault is not required to have a name.
        if (kind == FailureKind::Fault) {
            QVERIFY(words.isEmpty());
            return;
        }
        QVERIFY2(words.startsWith(headline), qPrintable(words));
        QVERIFY(!failureKindName(kind).isEmpty());
    }

    // The layers' own errors on a real full disk: the database's and a file's the program writes,
    // each naming the file it met.
    void fullDiskFromTheLayers()
    {
        test::SmallDisk disk(test::SmallDisk::Tmpfs);
        // Fails instead of skipping, so a run without the rights for a tmpfs cannot pass as if a
        // full disk had been met.
        QVERIFY2(disk.kind() == test::SmallDisk::Tmpfs, "a tmpfs needs root, as CI runs the tests");
        const QString file = disk.file("book.db");
        // The database and its table have to exist before the space is taken away, so that the
        // insert is the write that meets the full disk.
        Connection::CreateLocalDatabase(file, {});
        Connection c;
        c.OpenLocal(file, {});
        c.Execute("CREATE TABLE t (x TEXT)");
        disk.leaveFree(0);
        try {
            // The 200000 characters are far more than a file with one empty table has room for, so
            // the insert has to ask the disk for space. QFAIL returns from the test, so the file
            // part below runs only after the insert was refused.
            c.Execute("INSERT INTO t VALUES (?)", {QString(200000, 'x')});
            QFAIL("the full disk took the row");
        } catch (const DbError& e) {
            QCOMPARE(failureKind(e), FailureKind::DiskFull);
            // Nothing here calls withSource: the path given to OpenLocal has to reach the error
            // through the connection.
            QCOMPARE(e.source, file);
            QVERIFY2(failureMessage(e).contains("'" + file + "'"), qPrintable(failureMessage(e)));
        }
        SafeFile out(disk.file("list.pdf"));
        QVERIFY(out.open(QIODevice::WriteOnly));
        // The result of write is not looked at; the test expects the refusal from commit, and the
        // error is then made from the same object, which must still hold the cause.
        out.write(QByteArray(200000, 'x'));
        QVERIFY(!out.commit());
        // This is an RtError where the insert gave a DbError; failureKind has to sort both into
        // DiskFull.
        const RtError e = fileWriteError(out, disk.file("list.pdf"));
        QCOMPARE(failureKind(e), FailureKind::DiskFull);
        disk.lift();
        // The same connection, never reopened, must take a row once there is space again, so the
        // refused insert may not leave it stuck. The 1 is the single row inserted.
        QCOMPARE(c.Execute("INSERT INTO t VALUES ('y')"), 1);
    }
};

QTEST_MAIN(TestFailureKind)
#include "test_failurekind.moc"
