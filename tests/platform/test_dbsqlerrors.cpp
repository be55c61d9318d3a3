/*
 * Builds QSqlError objects by hand, passes them through detail::mapSqlError and checks the number,
 * description and column of the DbError that comes back, so no server is needed. Each data row
 * pairs a native code and a server text with the three expected values, and one test body runs
 * them all. A further server message needs just a row; a further error number must also satisfy
 * the last check of that body.
 */
#include "platform/db/DbError.h"
#include "platform/db/FailureKind.h"
#include "platform/db/SqlErrors.h"

#include <QSqlError>
#include <QTest>

using namespace rolvek;

// What a MariaDB or MySQL server says, as Qt's MySQL driver passes it on, and the error the program
// handles: what the server refuses is one of the failure kinds the user is told, with what its words
// add (the login, the field), the rest keeps its meaning.
class TestDbSqlErrors : public QObject
{
    Q_OBJECT

private slots:
    void serverWords_data()
    {
        QTest::addColumn<int>("native");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("number");
        // Matched with contains, so an empty string accepts whatever the description is: the
        // password and duplicate rows check just the number and the column.
        QTest::addColumn<QString>("says"); // a part of the description
        QTest::addColumn<QString>("column");
        // clang-format off
        QTest::newRow("insert denied")    << 1142 << "INSERT command denied to user 'reader'@'localhost' for table `book`.`Contacts`" << int(Err::PermissionDenied) << "The login reader may only read them." << "";
        QTest::newRow("update denied")    << 1142 << "UPDATE command denied to user 'reader'@'localhost' for table `Contacts`" << int(Err::PermissionDenied) << "may only read them" << "";
        // Same native code and error number as the two rows above. Only the verb in the server's
        // text differs, so the words "may not read them either" have to depend on that verb.
        QTest::newRow("select denied")    << 1142 << "SELECT command denied to user 'reader'@'localhost' for table `Contacts`" << int(Err::PermissionDenied) << "The login reader may not read them either." << "";
        // The text names the column 'City', yet the expected column stays empty: in these rows a
        // column is reported just with TextNotStorable.
        QTest::newRow("column denied")    << 1143 << "UPDATE command denied to user 'reader'@'localhost' for column 'City' in table 'Contacts'" << int(Err::PermissionDenied) << "may only read them" << "";
        QTest::newRow("password")         << 1045 << "Access denied for user 'book'@'localhost' (using password: YES)" << int(Err::NotValidPassword) << "" << "";
        QTest::newRow("statement time")   << 1969 << "Query execution was interrupted (max_statement_time exceeded)" << int(Err::StatementCut) << "max_statement_time" << "";
        // This text does not contain max_statement_time, so the mapping itself has to put the
        // setting's name in the description.
        QTest::newRow("MySQL's time")     << 3024 << "Query execution was interrupted, maximum statement execution time exceeded" << int(Err::StatementCut) << "max_statement_time" << "";
        // The name is the last part of a backquoted path: `book`.`Contacts`.`LastName` must give
        // LastName. The doubled backslash keeps \xC5 as four characters of text instead of one
        // byte.
        QTest::newRow("letters")          << 1366 << "Incorrect string value: '\\xC5\\x81ukas...' for column `book`.`Contacts`.`LastName` at row 1" << int(Err::TextNotStorable) << "The field LastName is kept on the server in a character set without those letters." << "LastName";
        // The refused bytes stand in single quotes too, so taking the first quoted piece would
        // give them instead of City.
        QTest::newRow("letters, quoted")  << 1366 << "Incorrect string value: '\\xF0\\x9F\\x99\\x82' for column 'City' at row 1" << int(Err::TextNotStorable) << "The field City is kept" << "City";
        QTest::newRow("too long")         << 1406 << "Data too long for column 'Street' at row 1" << int(Err::TextNotStorable) << "The text typed in Street is longer than the field holds." << "Street";
        // Opens with the same words as the password row; code 1044 must lead to the database's
        // name, not to a refused password.
        QTest::newRow("unknown database") << 1044 << "Access denied for user 'book'@'localhost' to database 'other'" << int(Err::UnknownDatabase) << "no database 'other'" << "";
        QTest::newRow("gone")             << 2006 << "MySQL server has gone away" << int(Err::InvalidPath) << "cannot be reached" << "";
        QTest::newRow("duplicate")        << 1062 << "Duplicate entry 'a-b' for key 'NameKey'" << int(Err::DuplicateKey) << "" << "";
        // clang-format on
    }
    void serverWords()
    {
        QFETCH(int, native);
        QFETCH(QString, text);
        QFETCH(int, number);
        QFETCH(QString, says);
        QFETCH(QString, column);
        const QSqlError error("QMYSQL: Unable to execute query", text, QSqlError::StatementError,
                              QString::number(native));
        // The login passed here is also the user in the texts of the denied rows, so both must
        // change together if "The login reader" is to stay the expected wording.
        const DbError e = detail::mapSqlError(error, false, {}, true, "reader");
        QCOMPARE(e.number, number);
        QVERIFY2(e.description.contains(says), qPrintable(e.description));
        QCOMPARE(e.column, column);
        // The two numbers named here pass whatever isUsersSituation answers; for the others it
        // must be true.
        QVERIFY(isUsersSituation(e) || number == Err::UnknownDatabase || number == Err::DuplicateKey);
    }
};

QTEST_MAIN(TestDbSqlErrors)
#include "test_dbsqlerrors.moc"
