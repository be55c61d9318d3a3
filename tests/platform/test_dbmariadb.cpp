#include "platform/db/Connection.h"
#include "platform/db/ConnectionString.h"
#include "platform/db/DbError.h"
#include "platform/db/PreparedStatement.h"
#include "platform/db/Recordset.h"

#include "TypedTexts.h"
#include "test_db_support.h"

#include <QRandomGenerator>
#include <QSqlQuery>
#include <QTest>

using namespace rolvek;
using namespace rolvek::test;

// The server path against the real MariaDB server that the test runner starts (scripts/test-servers),
// reached through unixODBC and MariaDB's ODBC driver registered as "MySQL ODBC Driver".
class TestDbMariaDb : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void opensTheStoredFormOfTheString();
    void boundValuesKeepQuotesAndSemicolons();
    void preparedStatementRunsForManyRows();
    void everyTypedTextRoundTrips_data();
    void everyTypedTextRoundTrips();
    void recordsetMovesAndFields();
    void longListIsReadInParts_data();
    void longListIsReadInParts();
    void recordsetWritesThrough();
    void duplicateKey();
    void missingTableAndColumn();
    void transactionRollsBack();
    void lockedRowIsInUse();
    void insertWhoseAnswerWasLostIsStoredOnce_data();
    void insertWhoseAnswerWasLostIsStoredOnce();
    void lostUpdateIsAWriteConflict_data();
    void lostUpdateIsAWriteConflict();
    void typedSemicolonCannotAddKeys();
    void wrongPassword();
    void unknownDatabase_data();
    void unknownDatabase();
    void unreachableServer();
    void jetSqlIsNotTranslated();
    void sqlServerGoesThroughFreeTds();

private:
    QString m_socket, m_database, m_user, m_password, m_driver;
    QString m_table; // a table of this run, so tests running beside it do not meet
    Connection m_conn;
    QString connectionString(const QString& database, const QString& password) const;
};

QString TestDbMariaDb::connectionString(const QString& database, const QString& password) const
{
    // The order of provider 5, with the socket of the test server added.
    return buildOdbcConnectionString({{"DRIVER", m_driver},
                                      {"SERVER", "localhost"},
                                      {"SOCKET", m_socket},
                                      {"DATABASE", database},
                                      {"UID", m_user},
                                      {"PWD", password},
                                      {"OPTION", "165932"}});
}

void TestDbMariaDb::initTestCase()
{
    m_socket = qEnvironmentVariable("ROLVEK_MARIADB_SOCKET");
    m_database = qEnvironmentVariable("ROLVEK_MARIADB_DATABASE");
    m_user = qEnvironmentVariable("ROLVEK_MARIADB_USER");
    m_password = qEnvironmentVariable("ROLVEK_MARIADB_PASSWORD");
    m_driver = qEnvironmentVariable("ROLVEK_MARIADB_DRIVER", "MySQL ODBC Driver");
    if (m_socket.isEmpty() || m_database.isEmpty() || m_user.isEmpty())
        QFAIL("No MariaDB test server: run the tests through scripts/run-tests (make test), which starts it.");
    QVERIFY2(QFile::exists(m_socket), qPrintable("The MariaDB socket is missing: " + m_socket));
}

void TestDbMariaDb::init()
{
    m_table = QString("dbtest_%1").arg(QRandomGenerator::global()->generate(), 8, 16, QChar('0'));
    m_conn = Connection();
    m_conn.setConnectionTimeout(30);
    m_conn.Open(connectionString(m_database, m_password));
    m_conn.Execute("CREATE TABLE " + m_table +
                   " (ID INT AUTO_INCREMENT PRIMARY KEY, LastName VARCHAR(50) NOT NULL UNIQUE, FirstName VARCHAR(50), "
                   "IsInactive SMALLINT NOT NULL DEFAULT 0, Note VARCHAR(200)) ENGINE=InnoDB");
    for (const char* name : {"Lee", "Abel", "Ngo"})
        m_conn.Execute("INSERT INTO " + m_table + " (LastName, FirstName) VALUES (?, ?)", {name, "x"});
}

void TestDbMariaDb::cleanup()
{
    if (m_conn.isOpen())
        m_conn.Execute("DROP TABLE IF EXISTS " + m_table);
    m_conn.Close();
}

void TestDbMariaDb::opensTheStoredFormOfTheString()
{
    // Unbraced, as provider 5 writes it, with the server's socket.
    Connection c;
    c.Open("DRIVER={" + m_driver + "};SERVER=localhost;SOCKET=" + m_socket + ";DATABASE=" + m_database +
           ";UID=" + m_user + ";PWD=" + m_password + ";OPTION=165932");
    QCOMPARE(c.State(), adStateOpen);
    QCOMPARE(c.provider(), ProviderKind::OdbcDriver);
    QVERIFY(!c.isLocal());
    QVERIFY(c.tableExists(m_table));
}

void TestDbMariaDb::boundValuesKeepQuotesAndSemicolons()
{
    const QString typed = "O'Brien; DROP TABLE " + m_table + "; --";
    QCOMPARE(m_conn.Execute("INSERT INTO " + m_table + " (LastName, Note) VALUES (?, ?)", {typed, "a ' b ; c"}), 1);
    Recordset rs;
    rs.Open("SELECT * FROM " + m_table + " WHERE LastName = ?", m_conn, {typed});
    QCOMPARE(rs.RecordCount(), 1);
    QCOMPARE(rs.fieldText("LastName"), typed);
    QCOMPARE(rs.fieldText("Note"), QString("a ' b ; c"));
    QVERIFY(m_conn.tableExists(m_table));
    // Stored as typed, with nothing after it (the ODBC driver adds a NUL to bound text).
    rs.Open("SELECT CHAR_LENGTH(LastName) AS n, HEX(Note) AS h FROM " + m_table + " WHERE LastName = ?", m_conn,
            {typed});
    QCOMPARE(rs.fieldInt("n"), int(typed.size()));
    QCOMPARE(rs.fieldText("h"), QString(QByteArray("a ' b ; c").toHex().toUpper()));
}

// One statement for many rows, a Null among its texts: each row stored as given, without the
// driver's NUL after a text.
void TestDbMariaDb::preparedStatementRunsForManyRows()
{
    PreparedStatement insert(m_conn, "INSERT INTO " + m_table + " (LastName, FirstName, IsInactive) VALUES (?, ?, ?)");
    QCOMPARE(insert.Execute({"Öberg", QVariant(), -1}), 1);
    QCOMPARE(insert.Execute({"Zed", "Zoë", 0}), 1);
    QCOMPARE(insert.Execute({"Yu", "", 0}), 1);
    QCOMPARE(errorOf([&] { insert.Execute({"Zed", "again", 0}); }).number, Err::DuplicateKey);
    Recordset rs;
    rs.Open("SELECT LastName, FirstName, CHAR_LENGTH(FirstName) AS n, IsInactive FROM " + m_table +
                " WHERE LastName IN ('Öberg', 'Zed', 'Yu') ORDER BY ID",
            m_conn, {});
    QStringList rows;
    for (; !rs.atEOF(); rs.MoveNext())
        rows << QString("%1|%2|%3|%4")
                    .arg(rs.fieldText("LastName"), rs.isNull("FirstName") ? "Null" : rs.fieldText("FirstName"),
                         rs.fieldTextOr("n", "-"), rs.fieldText("IsInactive"));
    QCOMPARE(rows, (QStringList{"Öberg|Null|-|-1", "Zed|Zoë|3|0", "Yu||0|0"}));
}

void TestDbMariaDb::everyTypedTextRoundTrips_data()
{
    QTest::addColumn<QString>("text");
    for (const auto& [tag, text] : test::typedTexts())
        QTest::newRow(tag) << text;
}

// Stored byte for byte as typed (the server's own HEX of it), read back the same, found by it, and
// kept when only another column of the row is saved.
void TestDbMariaDb::everyTypedTextRoundTrips()
{
    QFETCH(QString, text);
    QCOMPARE(m_conn.Execute("INSERT INTO " + m_table + " (LastName, FirstName) VALUES (?, ?)", {text, text}), 1);
    Recordset rs;
    rs.Open("SELECT ID, LastName, FirstName, HEX(LastName) AS h, CHAR_LENGTH(LastName) AS n FROM " + m_table +
                " WHERE LastName = ?",
            m_conn, {text});
    QCOMPARE(rs.RecordCount(), 1);
    QCOMPARE(rs.fieldText("h"), QString::fromLatin1(text.toUtf8().toHex().toUpper()));
    QCOMPARE(rs.fieldInt("n"), int(text.toUcs4().size()));
    QCOMPARE(rs.fieldText("LastName"), text);
    QCOMPARE(rs.fieldText("FirstName"), text);

    Recordset edit;
    edit.Open("SELECT * FROM " + m_table + " WHERE LastName = ?", m_conn, {text});
    edit.setField("Note", "street only");
    edit.Update();
    edit.Requery();
    QCOMPARE(edit.fieldText("LastName"), text);
    QCOMPARE(m_conn.Execute("INSERT INTO " + m_table + " (LastName) VALUES (?)", {text + "2"}), 1);
    QCOMPARE(errorOf([&] { m_conn.Execute("INSERT INTO " + m_table + " (LastName) VALUES (?)", {text}); }).number,
             Err::DuplicateKey);
}

void TestDbMariaDb::recordsetMovesAndFields()
{
    Recordset rs;
    rs.Open("SELECT * FROM " + m_table + " ORDER BY LastName", m_conn);
    QCOMPARE(rs.RecordCount(), 3);
    QCOMPARE(rs.fieldText("lastname"), QString("Abel"));
    rs.MoveNext();
    QCOMPARE(rs.fieldText("LASTNAME"), QString("Lee"));
    rs.MoveLast();
    QCOMPARE(rs.fieldText("LastName"), QString("Ngo"));
    rs.MoveNext();
    QVERIFY(rs.atEOF());
    QCOMPARE(errorOf([&] { rs.field("LastName"); }).number, Err::NoCurrentRecord);
    QCOMPARE(errorOf([&] { rs.MoveNext(); }).number, Err::NoCurrentRecord);
    rs.MoveFirst();
    QVERIFY(rs.Find({"LastName", CompareOp::Like, "%g%"}, 0, SearchDirection::Forward, FindStart::First));
    QCOMPARE(rs.AbsolutePosition(), 3);
    QCOMPARE(errorOf([&] { rs.field("Nope"); }).number, Err::ItemNotFound);
}

void TestDbMariaDb::longListIsReadInParts_data()
{
    QTest::addColumn<bool>("aside");
    QTest::newRow("rest read on its need") << false;
    QTest::newRow("rest read beside") << true;
}

// A long list on the server shows its first rows at once and reads the rest later, in the same
// order, with the same count, its bookmarks and the row it stands on kept, and writes as before.
void TestDbMariaDb::longListIsReadInParts()
{
    QFETCH(bool, aside);
    PreparedStatement insert(m_conn, "INSERT INTO " + m_table + " (LastName, FirstName) VALUES (?, ?)");
    // Equal first names in another order than their keys: the order must not depend on the part read.
    for (int i = 0; i < 3 * Recordset::FirstPart; ++i)
        insert.Execute({QString("Name %1").arg(i % 97, 3, 10, QChar('0')) + QString(" %1").arg(i), "Øle"});
    const int total = 3 * Recordset::FirstPart + 3;
    Recordset whole;
    whole.Open("SELECT ID, LastName FROM " + m_table + " ORDER BY FirstName, LastName", m_conn, CursorType::ForwardOnly,
               LockType::ReadOnly);
    QStringList expected;
    for (; !whole.atEOF(); whole.MoveNext())
        expected << whole.fieldText("LastName");

    Recordset rs;
    rs.Open("SELECT * FROM " + m_table + " ORDER BY FirstName, LastName", m_conn);
    QCOMPARE(rs.RecordCount(), total);
    rs.Move(5);
    const QVariant bookmark = rs.Bookmark();
    const QString standing = rs.fieldText("LastName");
    if (aside) {
        rs.readRestAside();
        QTest::qWait(300); // the rest joins as an event, or the next move waits for it
        QCOMPARE(rs.AbsolutePosition(), 6);
    }
    QStringList seen;
    for (rs.MoveFirst(); !rs.atEOF(); rs.MoveNext())
        seen << rs.fieldText("LastName");
    QCOMPARE(seen, expected);
    rs.setBookmark(bookmark);
    QCOMPARE(rs.fieldText("LastName"), standing);
    rs.setAbsolutePosition(2 * Recordset::FirstPart);
    rs.setField("Note", "late row");
    rs.Update();
    Recordset check;
    check.Open("SELECT COUNT(*) AS n FROM " + m_table + " WHERE Note = 'late row'", m_conn);
    QCOMPARE(check.fieldInt("n"), 1);
}

void TestDbMariaDb::recordsetWritesThrough()
{
    Recordset rs;
    rs.Open("SELECT * FROM " + m_table + " ORDER BY LastName", m_conn);
    rs.AddNew();
    rs.setField("LastName", "Roe; x'");
    rs.setField("IsInactive", true);
    rs.Update();
    QVERIFY(rs.fieldInt("ID") > 3); // the server's AUTO_INCREMENT value
    QCOMPARE(rs.fieldInt("IsInactive"), -1);
    rs.MoveFirst(); // Abel
    rs.setField("FirstName", "Cy");
    rs.Update();
    rs.MoveNext(); // Lee
    rs.Delete();
    rs.MoveNext();
    QCOMPARE(rs.fieldText("LastName"), QString("Ngo"));

    Recordset check;
    check.Open("SELECT LastName, FirstName, IsInactive FROM " + m_table + " ORDER BY ID", m_conn);
    QStringList rows;
    for (; !check.atEOF(); check.MoveNext())
        rows << check.fieldText("LastName") + ":" + check.fieldTextOr("FirstName") + ":" +
                    check.fieldText("IsInactive");
    QCOMPARE(rows, (QStringList{"Abel:Cy:0", "Ngo:x:0", "Roe; x'::-1"}));
}

void TestDbMariaDb::duplicateKey()
{
    QCOMPARE(errorOf([&] { m_conn.Execute("INSERT INTO " + m_table + " (LastName) VALUES (?)", {"Lee"}); }).number,
             Err::DuplicateKey);
    Recordset rs;
    rs.Open("SELECT * FROM " + m_table + " ORDER BY LastName", m_conn);
    rs.setField("LastName", "Ngo");
    QCOMPARE(errorOf([&] { rs.Update(); }).number, Err::DuplicateKey);
    rs.CancelUpdate();
    QCOMPARE(rs.fieldText("LastName"), QString("Abel"));
}

void TestDbMariaDb::missingTableAndColumn()
{
    const DbError table = errorOf([&] { m_conn.OpenRecordset("SELECT * FROM INIFile_" + m_table); });
    QCOMPARE(table.number, Err::TableNotFound);
    QVERIFY2(table.description.contains("'INIFile_" + m_table + "'"), qPrintable(table.description));
    const DbError column =
        errorOf([&] { m_conn.OpenRecordset("SELECT * FROM " + m_table + " WHERE ProgramName = ?", {}, {}, {"x"}); });
    QCOMPARE(column.number, Err::ColumnNotFound);
    QVERIFY(column.description.contains("ProgramName"));
}

void TestDbMariaDb::transactionRollsBack()
{
    m_conn.BeginTrans();
    m_conn.Execute("DELETE FROM " + m_table);
    QCOMPARE(m_conn.OpenRecordset("SELECT * FROM " + m_table).RecordCount(), 0);
    m_conn.RollbackTrans();
    QCOMPARE(m_conn.OpenRecordset("SELECT * FROM " + m_table).RecordCount(), 3);
}

void TestDbMariaDb::lockedRowIsInUse()
{
    Connection other;
    other.Open(connectionString(m_database, m_password));
    other.Execute("SET SESSION innodb_lock_wait_timeout = 1");
    m_conn.BeginTrans();
    m_conn.Execute("UPDATE " + m_table + " SET Note = 'mine' WHERE LastName = 'Lee'");
    const DbError e =
        errorOf([&] { other.Execute("UPDATE " + m_table + " SET Note = 'theirs' WHERE LastName = 'Lee'"); });
    m_conn.RollbackTrans();
    QCOMPARE(e.number, Err::TableLocked);
}

// Another session holds every row and gap of a table without a unique index, so a recordset's
// insert waits past its bound on the answer, and the server stores the row once the other session
// lets go. The insert fails as unanswered, never as not done; the same row added again, once the
// server answers, is found and not stored a second time, whether it was stored meanwhile or the
// new attempt ended the first for good and was the one stored.
void TestDbMariaDb::insertWhoseAnswerWasLostIsStoredOnce_data()
{
    QTest::addColumn<bool>("letGoBeforeTheNextAdd");
    QTest::newRow("stored meanwhile") << true;
    QTest::newRow("still held at the next add") << false;
}

void TestDbMariaDb::insertWhoseAnswerWasLostIsStoredOnce()
{
    QFETCH(bool, letGoBeforeTheNextAdd);
    const QString table = m_table + "_plain";
    m_conn.Execute("CREATE TABLE " + table +
                   " (ID INT AUTO_INCREMENT PRIMARY KEY, LastName VARCHAR(50), Note VARCHAR(200)) ENGINE=InnoDB");
    const auto count = [&] {
        QSqlQuery q = m_conn.Query("SELECT COUNT(*) FROM " + table + " WHERE LastName = 'Late'");
        return q.next() ? q.value(0).toInt() : -1;
    };
    Connection mine;
    mine.Open(connectionString(m_database, m_password) + ";READ_TIMEOUT=2;WRITE_TIMEOUT=2");
    Recordset rs;
    rs.Open("SELECT * FROM " + table + " ORDER BY LastName", mine);
    const auto addLate = [&rs] {
        rs.AddNew();
        rs.setField("LastName", "Late");
        rs.setField("Note", "typed once");
        rs.Update();
    };
    Connection holder;
    holder.Open(connectionString(m_database, m_password));
    holder.BeginTrans();
    holder.Query("SELECT * FROM " + table + " FOR UPDATE");
    QCOMPARE(errorOf(addLate).number, Err::WriteUnanswered);
    if (!letGoBeforeTheNextAdd) {
        QCoreApplication::processEvents(); // the next step, with a bound of its own
        QCOMPARE(errorOf(addLate).number, Err::WriteUnanswered);
    }
    holder.CommitTrans();
    QTRY_COMPARE_WITH_TIMEOUT(count(), 1, 60000);
    QCoreApplication::processEvents();
    addLate();
    QCOMPARE(rs.fieldText("Note"), QString("typed once"));
    QVERIFY(rs.fieldInt("ID") > 0);
    QCOMPARE(count(), 1);
    m_conn.Execute("DROP TABLE " + table);
}

// Two users on the server: the second changes the row the first has read; the first's write fails
// with the write conflict and the second's change stays.
void TestDbMariaDb::lostUpdateIsAWriteConflict_data()
{
    QTest::addColumn<QString>("theirs");
    QTest::addColumn<bool>("deleteMine");
    // clang-format off
    QTest::newRow("update after theirs")       << "UPDATE %1 SET Note = 'theirs' WHERE LastName = 'Abel'" << false;
    QTest::newRow("delete after their update") << "UPDATE %1 SET Note = 'theirs' WHERE LastName = 'Abel'" << true;
    QTest::newRow("update after their delete") << "DELETE FROM %1 WHERE LastName = 'Abel'"                << false;
    // clang-format on
}

void TestDbMariaDb::lostUpdateIsAWriteConflict()
{
    QFETCH(QString, theirs);
    QFETCH(bool, deleteMine);
    Recordset rs;
    rs.Open("SELECT * FROM " + m_table + " ORDER BY LastName", m_conn);
    QCOMPARE(rs.fieldText("LastName"), QString("Abel"));
    Connection other;
    other.Open(connectionString(m_database, m_password));
    other.Execute(theirs.arg(m_table));

    const DbError e = writeAfterTheirs(rs, deleteMine);
    QCOMPARE(e.number, Err::RowNotFound);
    Recordset check;
    check.Open("SELECT LastName, FirstName, Note FROM " + m_table + " WHERE LastName = 'Abel'", other);
    QCOMPARE(check.RecordCount(), theirs.startsWith("DELETE") ? 0 : 1);
    if (check.RecordCount() == 1) {
        QCOMPARE(check.fieldText("Note"), QString("theirs"));
        QCOMPARE(check.fieldText("FirstName"), QString("x"));
    }
    // Our own writes after a fresh read go through, and the row is not left locked.
    rs.Requery();
    rs.setField("FirstName", "Mine");
    rs.Update();
    rs.setField("FirstName", "Mine again");
    rs.Update();
    other.Execute("SET SESSION innodb_lock_wait_timeout = 1");
    QCOMPARE(other.Execute("UPDATE " + m_table + " SET Note = 'later' WHERE LastName = 'Lee'"), 1);
}

void TestDbMariaDb::typedSemicolonCannotAddKeys()
{
    // A database name typed as "<db>;UID=root" stays one value: the server gets no second UID.
    Connection c;
    const DbError e = errorOf([&] { c.Open(connectionString(m_database + ";UID=root;PWD=", m_password)); });
    QVERIFY(e.number != 0);
    QCOMPARE(c.State(), adStateClosed);
    QVERIFY(!e.description.contains(m_password));
}

void TestDbMariaDb::wrongPassword()
{
    Connection c;
    const QString wrong = "Wrong-" + m_password;
    const DbError e = errorOf([&] { c.Open(connectionString(m_database, wrong)); });
    QCOMPARE(e.number, Err::NotValidPassword);
    QVERIFY(!e.description.contains(wrong));
    QVERIFY(!e.description.contains("PWD", Qt::CaseInsensitive));
}

// A database the server lacks is not a wrong password: the user is told which database it was.
void TestDbMariaDb::unknownDatabase_data()
{
    QTest::addColumn<QString>("database");
    // clang-format off
    QTest::newRow("no such database") << "rolvek_nosuch";
    QTest::newRow("database of another login") << "mysql";
    // clang-format on
}

void TestDbMariaDb::unknownDatabase()
{
    QFETCH(QString, database);
    Connection c;
    const DbError e = errorOf([&] { c.Open(connectionString(database, m_password)); });
    QCOMPARE(e.number, Err::UnknownDatabase);
    QCOMPARE(e.description, "The server has no database '" + database + "', or this login may not use it.");
}

void TestDbMariaDb::unreachableServer()
{
    Connection c;
    c.setConnectionTimeout(2);
    const DbError e = errorOf([&] {
        c.Open(buildOdbcConnectionString({{"DRIVER", m_driver},
                                          {"SERVER", "localhost"},
                                          {"SOCKET", m_socket + ".gone"},
                                          {"DATABASE", m_database},
                                          {"UID", m_user},
                                          {"PWD", m_password}}));
    });
    QCOMPARE(e.number, Err::InvalidPath);
    QVERIFY(!e.description.contains(m_password));
}

void TestDbMariaDb::jetSqlIsNotTranslated()
{
    // The dialect layer rewrites statements for servers; this layer hands them over as written.
    QCOMPARE(errorOf([&] { m_conn.OpenRecordset("SELECT * FROM [" + m_table + "]"); }).number, Err::SyntaxError);
}

void TestDbMariaDb::sqlServerGoesThroughFreeTds()
{
    // Provider 3 as it is stored, aimed at a port where no server listens: FreeTDS, registered as
    // "SQL Server" beside the MariaDB driver, answers that the server cannot be reached.
    Connection c;
    c.setConnectionTimeout(2);
    const DbError e = errorOf([&] {
        c.Open("UID=sa;PWD=Tds-Secret;DRIVER={SQL Server};SERVER=127.0.0.1;DATABASE=book;Port=9;TDS_Version=7.4;");
    });
    QCOMPARE(c.provider(), ProviderKind::None);
    QCOMPARE(e.number, Err::InvalidPath);
    QVERIFY(!e.description.contains("Tds-Secret"));
}

QTEST_GUILESS_MAIN(TestDbMariaDb)
#include "test_dbmariadb.moc"
