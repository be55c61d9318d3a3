/*
 * Exercises Connection, Recordset and Transaction on SQLite files that carry the .mdb name of Jet
 * databases. A fresh temporary folder is made before each test and each data row, and most tests
 * fill it through makeBook, whose single contact 'Lee' is what the expected counts and duplicates
 * build on. Failures are caught with errorOf and compared by Jet error number. Where an operation
 * is refused, several tests also compare the bytes of the file, or the listing of its folder, with
 * those taken before.
 */
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Recordset.h"

#include "TestSupport.h"
#include "test_db_support.h"

#include <QFile>
#include <QSqlQuery>
#include <QTest>
#include <QTemporaryDir>

using namespace rolvek;
using namespace rolvek::test;

// Local database files: opening, broken files, database passwords, errors and transactions.
class TestDbLocalFile : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void brokenFileIsRefusedAndLeftAlone_data();
    void brokenFileIsRefusedAndLeftAlone();
    void missingFileIsNotCreated();
    void wrongPasswordIsRefused_data();
    void wrongPasswordIsRefused();
    void rightPasswordOpens();
    void fileWithoutPasswordOpensWithAny();
    void passwordCanBeChanged();
    void storedPasswordIsStandardPbkdf2_data();
    void storedPasswordIsStandardPbkdf2();
    void passwordCheckedAheadDecidesAsTheOpen_data();
    void passwordCheckedAheadDecidesAsTheOpen();
    void passwordChangedAfterItsCheckAheadCounts();
    void newFileIsOwnerOnlyAndNeverReplacesOne();
    void opensWithWalAndFullSync();
    void readOnlyModeRefusesWrites();
    void errorsCarryJetNumbers_data();
    void errorsCarryJetNumbers();
    void lockedFileIsInUse();
    void transactionsCommitAndRollBack();
    void transactionGuardRollsBackOnError();
    void duplicateKeyIsRecognised_data();
    void duplicateKeyIsRecognised();
    void closingClosesRecordsetsAndStatements();
    void tablesAndColumns();
    void oracleHasNoDriver();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString file(const QString& name) const { return m_dir->filePath(name); }
    QString makeBook(const QString& password = {});
};

// Qt Test calls this before each test function and each row of its data. Assigning the new folder
// destroys the old QTemporaryDir, which deletes its files, so the same file name can be used
// again.
void TestDbLocalFile::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

// Writes the standard database and returns its path; an empty password makes a file without one.
// The constraints serve the error tests: UNIQUE makes a second 'Lee' a duplicate key, and NOT NULL
// refuses a contact without LastName. AUTOINCREMENT makes SQLite add its table sqlite_sequence,
// which shows up in the table list.
QString TestDbLocalFile::makeBook(const QString& password)
{
    const QString f = file("RolvekDB.mdb");
    makeDatabase(f, password,
                 {"CREATE TABLE Contacts (ID INTEGER PRIMARY KEY AUTOINCREMENT, LastName TEXT NOT NULL UNIQUE, "
                  "FirstName TEXT, IsInactive INTEGER DEFAULT 0)",
                  "INSERT INTO Contacts (LastName, FirstName) VALUES ('Lee', 'Ann')",
                  "CREATE TABLE INIFile (ProgramName TEXT, Version TEXT)",
                  "INSERT INTO INIFile VALUES ('rolvek', '1.0.1')"});
    return f;
}

void TestDbLocalFile::brokenFileIsRefusedAndLeftAlone_data()
{
    QTest::addColumn<QString>("fixture");
    // clang-format off
    QTest::newRow("zero bytes") << "zero-bytes.mdb";
    QTest::newRow("text file named RolvekDB.mdb") << "RolvekDB.mdb";
    QTest::newRow("truncated within a page") << "truncated-mid-page.mdb";
    QTest::newRow("truncated at a page end") << "truncated-at-page.mdb";
    QTest::newRow("header only") << "header-only.mdb";
    // clang-format on
}

void TestDbLocalFile::brokenFileIsRefusedAndLeftAlone()
{
    QFETCH(QString, fixture);
    const QString f = file("RolvekDB.mdb");
    // The fixture is copied, so the test works on a file of its own, and under the same name for
    // each row.
    QVERIFY(QFile::copy(rolvek::test::fixture("db/" + fixture), f));
    const QByteArray before = fileBytes(f);
    // Listed before the attempt, so that a journal file left behind would show as a difference.
    const QStringList entries = folderEntries(m_dir->path());

    Connection c;
    // The check ahead meets the broken file first. It must not throw, and the open after it still
    // has to report the format error itself.
    Connection::checkLocalPasswordAhead(f, "Pass-7#");
    const DbError e = errorOf([&] { c.Open(jetConnectionString(f, "Pass-7#")); });
    QCOMPARE(e.number, Err::UnrecognizedDatabaseFormat);
    // The message has to name the file, but the password from the connection string must not
    // appear in it.
    QVERIFY2(e.description.contains(f), qPrintable(e.description));
    QVERIFY(!e.description.contains("Pass-7#"));
    QCOMPARE(c.State(), adStateClosed);
    QCOMPARE(fileBytes(f), before);
    QCOMPARE(folderEntries(m_dir->path()), entries);
}

// By default SQLite creates a file that does not exist when it is opened. Neither the check ahead
// nor the open may do so, which the empty folder proves.
void TestDbLocalFile::missingFileIsNotCreated()
{
    const QString f = file("Missing.mdb");
    Connection c;
    Connection::checkLocalPasswordAhead(f, {});
    const DbError e = errorOf([&] { c.Open(jetConnectionString(f)); });
    QCOMPARE(e.number, Err::CouldNotFindFile);
    QVERIFY(e.description.contains("Missing.mdb"));
    QVERIFY(!QFile::exists(f));
    QVERIFY(folderEntries(m_dir->path()).isEmpty());
}

// The rows differ from "secret" in case only, in being empty, and in having one character more
// after the right beginning.
void TestDbLocalFile::wrongPasswordIsRefused_data()
{
    QTest::addColumn<QString>("given");
    // clang-format off
    QTest::newRow("another password") << "Secret";
    QTest::newRow("no password") << "";
    QTest::newRow("a longer one") << "secret2";
    // clang-format on
}

void TestDbLocalFile::wrongPasswordIsRefused()
{
    QFETCH(QString, given);
    const QString f = makeBook("secret");
    Connection c;
    // The right password has matched once in this run: a wrong one must still be refused.
    c.OpenLocal(f, "secret");
    c.Close();
    // Read after the successful open and close, so that only what the refused attempt does to the
    // file is measured.
    const QByteArray before = fileBytes(f);
    const DbError e = errorOf([&] { c.Open(jetConnectionString(f, given)); });
    QCOMPARE(e.number, Err::NotValidPassword);
    QCOMPARE(e.description, QString("Not a valid password."));
    QCOMPARE(c.State(), adStateClosed);
    QCOMPARE(fileBytes(f), before);
}

// The semicolon separates the parts of a connection string and the double quote encloses values.
// The password holds both, so the builder has to quote it and Open has to undo that exactly.
void TestDbLocalFile::rightPasswordOpens()
{
    const QString f = makeBook("se;cr\"et");
    Connection c;
    c.Open(buildOleDbConnectionString(
        {{"Provider", "Microsoft.Jet.OLEDB.4.0"}, {"Data Source", f}, {"Jet OLEDB:Database Password", "se;cr\"et"}}));
    QCOMPARE(c.State(), adStateOpen);
    QVERIFY(c.isLocal());
    QCOMPARE(c.databaseFile(), f);
}

// With no password stored there is nothing to compare, so the given one is ignored and not
// refused.
void TestDbLocalFile::fileWithoutPasswordOpensWithAny()
{
    const QString f = makeBook();
    Connection c;
    c.Open(jetConnectionString(f, "anything"));
    QCOMPARE(c.State(), adStateOpen);
}

void TestDbLocalFile::passwordCanBeChanged()
{
    const QString f = makeBook("old");
    Connection c;
    c.OpenLocal(f, "old");
    // A wrong old password must leave the stored one in place; the next line depends on that, as
    // it still names "old".
    QCOMPARE(errorOf([&] { c.setLocalPassword("wrong", "new"); }).number, Err::NotValidPassword);
    c.setLocalPassword("old", "new");
    c.Close();
    // The file is opened anew, so this shows that the change was written and is not merely known
    // to the first connection.
    QCOMPARE(errorOf([&] { c.OpenLocal(f, "old"); }).number, Err::NotValidPassword);
    c.OpenLocal(f, "new");
    QVERIFY(c.isOpen());
    // Our own table stays out of the table list.
    QCOMPARE(c.tableNames().size(), 3); // Contacts, INIFile, sqlite_sequence
}

// Files keep the password as PBKDF2-HMAC-SHA256 (salt, key, rounds): a row written by any standard
// implementation opens with its password and with no other. The rows are RFC 7914's test vectors.
void TestDbLocalFile::storedPasswordIsStandardPbkdf2_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<QByteArray>("salt");
    // The number of rounds is read from the row in the file. Two very different counts show that
    // no fixed one is assumed.
    QTest::addColumn<int>("rounds");
    QTest::addColumn<QByteArray>("key");
    QTest::newRow("one round") << "passwd" << QByteArray("salt") << 1
                               << QByteArray::fromHex(
                                      "55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc");
    QTest::newRow("80000 rounds") << "Password" << QByteArray("NaCl") << 80000
                                  << QByteArray::fromHex(
                                         "4ddcd8f60b98be21830cee5ef22701f9641a4418d04c0414aeff08876b34ab56");
}

void TestDbLocalFile::storedPasswordIsStandardPbkdf2()
{
    QFETCH(QString, password);
    QFETCH(QByteArray, salt);
    QFETCH(int, rounds);
    QFETCH(QByteArray, key);
    // The file starts without a password and gets its row through plain SQLite below, so the code
    // that normally stores passwords takes no part in the result.
    const QString f = makeBook();
    {
        // The block ends the lives of db and q before removeDatabase, which Qt requires to be
        // called with no connection object or query still using that name.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "vector");
        db.setDatabaseName(f);
        QVERIFY(db.open());
        QSqlQuery q(db);
        QVERIFY(q.exec("CREATE TABLE IF NOT EXISTS rolvek_dbpassword (salt BLOB NOT NULL, hash BLOB NOT NULL, "
                       "iterations INTEGER NOT NULL)"));
        // Leaves the inserted row as the only one, whether or not the table existed before.
        QVERIFY(q.exec("DELETE FROM rolvek_dbpassword"));
        QVERIFY(q.prepare("INSERT INTO rolvek_dbpassword VALUES (?, ?, ?)"));
        q.addBindValue(salt);
        q.addBindValue(key);
        q.addBindValue(rounds);
        QVERIFY(q.exec());
        db.close();
    }
    QSqlDatabase::removeDatabase("vector");
    Connection c;
    // The wrong password is tried first, so its refusal cannot rest on an earlier match in this
    // test.
    QCOMPARE(errorOf([&] { c.OpenLocal(f, password + "x"); }).number, Err::NotValidPassword);
    c.OpenLocal(f, password);
    QVERIFY(c.isOpen());
}

// The start-up checks the passwords of its databases ahead, beside its first window: the open
// that follows decides exactly as one without a check ahead, and the file is left as it was.
void TestDbLocalFile::passwordCheckedAheadDecidesAsTheOpen_data()
{
    // The password in ahead goes to the check, the one in given to the open. The expected result
    // follows from stored and given alone: ahead may not change it.
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("ahead");
    QTest::addColumn<QString>("given");
    QTest::addColumn<bool>("opens");
    // clang-format off
    QTest::newRow("right ahead, right at the open") << "secret" << "secret" << "secret" << true;
    // A mismatch found ahead must not be kept as a refusal of the right password.
    QTest::newRow("wrong ahead, right at the open") << "secret" << "Secret" << "secret" << true;
    // A match found ahead holds for the password it was made with, not for the file as such; the
    // next row tries the same with an empty one.
    QTest::newRow("right ahead, wrong at the open") << "secret" << "secret" << "Secret" << false;
    QTest::newRow("right ahead, none at the open") << "secret" << "secret" << "" << false;
    QTest::newRow("file without one") << "" << "secret" << "other" << true;
    // clang-format on
}

void TestDbLocalFile::passwordCheckedAheadDecidesAsTheOpen()
{
    QFETCH(QString, stored);
    QFETCH(QString, ahead);
    QFETCH(QString, given);
    QFETCH(bool, opens);
    const QString f = makeBook(stored);
    const QStringList entries = folderEntries(m_dir->path());
    const QByteArray before = fileBytes(f);
    Connection::checkLocalPasswordAhead(f, ahead);
    Connection c;
    if (opens) {
        c.OpenLocal(f, given);
        QCOMPARE(c.State(), adStateOpen);
        // Reading a row shows that the connection can be used, beyond reporting that it is open.
        QCOMPARE(c.OpenRecordset("SELECT LastName FROM Contacts").fieldText("LastName"), QString("Lee"));
    } else {
        QCOMPARE(errorOf([&] { c.OpenLocal(f, given); }).number, Err::NotValidPassword);
        QCOMPARE(c.State(), adStateClosed);
        // Only a refused open is held to this; a successful one may set up the file for its
        // journal mode.
        QCOMPARE(fileBytes(f), before);
    }
    // Reached on both paths, as closing a connection that did not open is no error. SQLite removes
    // its -wal and -shm files when the last connection closes, so the folder is compared after
    // this.
    c.Close();
    // The check's own connection leaves no journal files behind.
    QCOMPARE(folderEntries(m_dir->path()), entries);
}

// The old password matches ahead, then another connection replaces it. Had the open relied on that
// earlier match alone, it would let the outdated password in; what the file holds at the time of
// the open has to decide.
void TestDbLocalFile::passwordChangedAfterItsCheckAheadCounts()
{
    const QString f = makeBook("old");
    Connection::checkLocalPasswordAhead(f, "old");
    Connection other;
    other.OpenLocal(f, "old");
    other.setLocalPassword("old", "new");
    other.Close();
    Connection c;
    QCOMPARE(errorOf([&] { c.OpenLocal(f, "old"); }).number, Err::NotValidPassword);
    c.OpenLocal(f, "new");
    QVERIFY(c.isOpen());
}

void TestDbLocalFile::newFileIsOwnerOnlyAndNeverReplacesOne()
{
    const QString f = file("New.mdb");
    Connection::CreateLocalDatabase(f, "pw");
    // With the read and write bits of the user and owner masked out, nothing may be left: no
    // rights for group or others, and no right to execute. The next check is needed as well, since
    // a file without rights at all would pass this one.
    QCOMPARE(QFile::permissions(f) & ~(QFile::ReadUser | QFile::WriteUser | QFile::ReadOwner | QFile::WriteOwner),
             QFile::Permissions());
    QVERIFY(QFile::permissions(f) & QFile::ReadOwner);

    const QString existing = file("Existing.mdb");
    QFile out(existing);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write("keep me");
    // Closed here so that the text is on disk before the refused attempt and the comparison after
    // it.
    out.close();
    QCOMPARE(errorOf([&] { Connection::CreateLocalDatabase(existing, "pw"); }).number, Err::FileAlreadyExists);
    QCOMPARE(fileBytes(existing), QByteArray("keep me"));
}

void TestDbLocalFile::opensWithWalAndFullSync()
{
    const QString f = makeBook();
    Connection c;
    c.Open(jetConnectionString(f));
    // The synchronous setting belongs to a connection and is not stored in the file, so it must be
    // asked of the one under test; a second connection would report its own.
    QSqlQuery q(c.database());
    QVERIFY(q.exec("PRAGMA journal_mode") && q.next());
    QCOMPARE(q.value(0).toString(), QString("wal"));
    QVERIFY(q.exec("PRAGMA synchronous") && q.next());
    // SQLite reports the level as a number, and 2 is FULL.
    QCOMPARE(q.value(0).toInt(), 2);
}

void TestDbLocalFile::readOnlyModeRefusesWrites()
{
    const QString f = makeBook();
    const QByteArray before = fileBytes(f);
    Connection c;
    // The mode is given as a part of the connection string. Reading must go on working, while a
    // write ends in its own error number.
    c.Open("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + f + ";Mode=Read");
    Recordset rs;
    rs.Open("SELECT * FROM Contacts", c);
    QCOMPARE(rs.fieldText("LastName"), QString("Lee"));
    QCOMPARE(errorOf([&] { c.Execute("DELETE FROM Contacts"); }).number, Err::CannotUpdateReadOnly);
    c.Close();
    QCOMPARE(fileBytes(f), before);
}

// An empty textHolds is contained in any text, so those rows check the number only.
void TestDbLocalFile::errorsCarryJetNumbers_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QVariantList>("params");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("textHolds");

    // clang-format off
    QTest::newRow("duplicate key") << "INSERT INTO Contacts (LastName) VALUES (?)" << QVariantList{"Lee"} << Err::DuplicateKey << "";
    // INIFile exists and INI does not: a name that merely begins alike is no match. The quotes in
    // the expected text keep a message about INIFile from passing.
    QTest::newRow("missing table") << "SELECT * FROM INI" << QVariantList{} << Err::TableNotFound << "'INI'";
    QTest::newRow("missing column") << "SELECT * FROM INIFile WHERE ProgramName2 = ?" << QVariantList{"x"} << Err::ColumnNotFound << "ProgramName2";
    // LastName is left out of the INSERT and has no default, so its NOT NULL constraint refuses
    // the row.
    QTest::newRow("required column") << "INSERT INTO Contacts (FirstName) VALUES (?)" << QVariantList{"Bo"} << Err::FieldCannotBeNull << "";
    QTest::newRow("syntax") << "SELEC * FROM Contacts" << QVariantList{} << Err::SyntaxError << "";
    // clang-format on
}

void TestDbLocalFile::errorsCarryJetNumbers()
{
    QFETCH(QString, sql);
    QFETCH(QVariantList, params);
    QFETCH(int, number);
    QFETCH(QString, textHolds);
    Connection c;
    c.Open(jetConnectionString(makeBook("pw1"), "pw1"));
    // The same statement fails twice, once through Recordset::Open and once through Execute below,
    // and both ways have to give the same number.
    const DbError e = errorOf([&] {
        Recordset rs;
        rs.Open(sql, c, params);
    });
    QCOMPARE(e.number, number);
    QVERIFY2(e.description.contains(textHolds), qPrintable(e.description));
    QVERIFY(!e.description.contains("pw1"));
    QCOMPARE(errorOf([&] { c.Execute(sql, params); }).number, number);
}

void TestDbLocalFile::lockedFileIsInUse()
{
    const QString f = makeBook();
    // A plain Qt connection plays the other program that holds the file.
    QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "holder");
    {
        other.setDatabaseName(f);
        QVERIFY(other.open());
        QSqlQuery hold(other);
        // In WAL mode BEGIN EXCLUSIVE alone still lets other connections read. The exclusive
        // locking mode keeps them out altogether.
        QVERIFY(hold.exec("PRAGMA locking_mode=EXCLUSIVE"));
        QVERIFY(hold.exec("BEGIN EXCLUSIVE"));
        QVERIFY(hold.exec("INSERT INTO Contacts (LastName) VALUES ('Held')"));
        Connection c;
        // Open and Execute stand in one lambda, because either of them may be the first to meet
        // the lock.
        const DbError e = errorOf([&] {
            c.Open(jetConnectionString(f));
            c.Execute("INSERT INTO Contacts (LastName) VALUES ('Mine')");
        });
        QCOMPARE(e.number, Err::DatabaseInUse);
        QVERIFY(hold.exec("ROLLBACK"));
        other.close();
    }
    // The variable outlives the block and still refers to the connection, so it is emptied before
    // the name is removed.
    other = QSqlDatabase();
    QSqlDatabase::removeDatabase("holder");
}

void TestDbLocalFile::transactionsCommitAndRollBack()
{
    Connection c;
    c.Open(jetConnectionString(makeBook()));
    c.BeginTrans();
    c.Execute("INSERT INTO Contacts (LastName) VALUES (?)", {"Ngo"});
    c.Execute("INSERT INTO Contacts (LastName) VALUES (?)", {"Roe"});
    c.RollbackTrans();
    // Only 'Lee' from makeBook is left, as both inserts went with the rollback. The column is
    // UNIQUE, so inserting 'Ngo' again below depends on that too.
    QCOMPARE(c.OpenRecordset("SELECT * FROM Contacts").RecordCount(), 1);

    c.BeginTrans();
    c.BeginTrans(); // nested: only the outer commit writes
    c.Execute("INSERT INTO Contacts (LastName) VALUES (?)", {"Ngo"});
    c.CommitTrans();
    // The inner commit only lowers the level from 2 to 1; the transaction is still open, and 'Roe'
    // joins it.
    QCOMPARE(c.transactionLevel(), 1);
    c.Execute("INSERT INTO Contacts (LastName) VALUES (?)", {"Roe"});
    c.CommitTrans();
    // A second connection sees committed rows only, so the count of 3 (Lee, Ngo, Roe) proves that
    // the outer commit reached the file.
    Connection again;
    again.Open(jetConnectionString(c.databaseFile()));
    QCOMPARE(again.OpenRecordset("SELECT * FROM Contacts").RecordCount(), 3);

    // The level is back at 0, so a commit or rollback has nothing to end and is reported as an
    // error.
    QCOMPARE(errorOf([&] { c.CommitTrans(); }).number, Err::NoTransaction);
    QCOMPARE(errorOf([&] { c.RollbackTrans(); }).number, Err::NoTransaction);
}

void TestDbLocalFile::transactionGuardRollsBackOnError()
{
    Connection c;
    c.Open(jetConnectionString(makeBook()));
    const DbError e = errorOf([&] {
        // The second insert throws before commit is reached. Leaving the lambda destroys t, which
        // rolls back, so 'Ngo' goes as well although its own insert succeeded.
        Transaction t(c);
        c.Execute("INSERT INTO Contacts (LastName) VALUES (?)", {"Ngo"});
        c.Execute("INSERT INTO Contacts (LastName) VALUES (?)", {"Lee"}); // duplicate: the whole change goes
        t.commit();
    });
    QCOMPARE(e.number, Err::DuplicateKey);
    QVERIFY(isDuplicateKey(e));
    // The guard must also bring the level back to 0, or a later BeginTrans would count as nested
    // and its commit would write nothing.
    QCOMPARE(c.transactionLevel(), 0);
    QCOMPARE(c.OpenRecordset("SELECT * FROM Contacts").RecordCount(), 1);
}

// Every way a database says a key is taken counts as a duplicate; other refusals do not.
void TestDbLocalFile::duplicateKeyIsRecognised_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("duplicate");
    // clang-format off
    QTest::newRow("jet number") << Err::DuplicateKey << "" << true;
    // The constant is too large for a signed int, and Qt Test wants a value of exactly the type of
    // the column, hence the cast.
    QTest::newRow("provider number") << int(0x80040E21) << "" << true;
    // This row and the next two share one error number, so only the text can tell a taken key from
    // another failure.
    QTest::newRow("server primary key") << Err::ProviderError << "Violation of PRIMARY KEY constraint 'PK_Stamps'." << true;
    QTest::newRow("jet index text") << Err::ProviderError << "would create duplicate values in the index" << true;
    QTest::newRow("other failure") << Err::ProviderError << "Cannot insert the value NULL into column" << false;
    QTest::newRow("no current record") << int(Err::NoCurrentRecord) << "No current record." << false;
    // clang-format on
}

void TestDbLocalFile::duplicateKeyIsRecognised()
{
    QFETCH(int, number);
    QFETCH(QString, text);
    QTEST(isDuplicateKey(RtError(number, text)), "duplicate");
}

// Copying a Connection gives a second handle to the same connection, so closing it through one
// closes it for both. A recordset opened from it closes too, and using either afterwards raises
// ObjectClosed.
void TestDbLocalFile::closingClosesRecordsetsAndStatements()
{
    Connection c;
    c.Open(jetConnectionString(makeBook()));
    Recordset rs = c.OpenRecordset("SELECT * FROM Contacts");
    Connection shared = c; // a second reference to the same connection
    shared.Close();
    QCOMPARE(c.State(), adStateClosed);
    QCOMPARE(rs.State(), adStateClosed);
    QCOMPARE(errorOf([&] { rs.MoveNext(); }).number, Err::ObjectClosed);
    QCOMPARE(errorOf([&] { c.Execute("DELETE FROM Contacts"); }).number, Err::ObjectClosed);
    c.Close(); // closing twice is no error
}

// Table names are found whatever their case, but only as a whole: "INI" does not find INIFile. The
// columns come in the order of CREATE TABLE, and an unknown table is an error and not an empty
// list.
void TestDbLocalFile::tablesAndColumns()
{
    Connection c;
    c.Open(jetConnectionString(makeBook()));
    QVERIFY(c.tableExists("inifile"));
    QVERIFY(!c.tableExists("INI"));
    QCOMPARE(c.columnNames("INIFILE"), (QStringList{"ProgramName", "Version"}));
    QCOMPARE(errorOf([&] { c.columnNames("INI"); }).number, Err::TableNotFound);
}

// A provider that is named but has no driver gives a different number from a connection string
// that names none. The message must not repeat the password from the string.
void TestDbLocalFile::oracleHasNoDriver()
{
    Connection c;
    const DbError e = errorOf([&] {
        c.Open("Provider=MSDAORA.1;Password=tiger;User ID=scott;Data Source=ORCL;Persist Security "
               "Info=True");
    });
    QCOMPARE(e.number, Err::ProviderNotFound);
    QVERIFY(!e.description.contains("tiger"));
    QCOMPARE(errorOf([&] { c.Open(""); }).number, Err::ProviderError);
}

QTEST_GUILESS_MAIN(TestDbLocalFile)
#include "test_dblocalfile.moc"
