// The program on a MariaDB server that refuses what the user asks, though it is up: a login that
// may only read, a password changed on the server meanwhile, a statement cut short at the server's
// time limit, tables of an older server kept in latin1 on a server that does not run in strict
// mode. Each is told in the user's words, naming the server or the field; nothing typed is lost,
// no text is stored changed, and no fatal report ends the program.
#include "common/FailureNotice.h"
#include "common/Services.h"
#include "data/ConnectString.h"
#include "data/DataConnection.h"
#include "data/Services.h"
#include "data/SqlDialect.h"
#include "data/modOpenControlDB.h"
#include "data/modOpenDatabases.h"
#include "framework/RecordState.h"
#include "phonebook/frmDial.h"
#include "phonebook/frmPersonal.h"
#include "platform/dialogs/CommonDialog.h"
#include "platform/windows/MainForm.h"
#include "platform/dialogs/MsgBox.h"
#include "platform/windows/ProgramClose.h"
#include "platform/db/DbError.h"
#include "platform/db/FailureKind.h"
#include "platform/db/Recordset.h"
#include "reports/modPrintReports.h"
#include "reports/modReports.h"
#include "shell/frmDatabase.h"

#include "DatabaseWindowFiller.h"
#include "FreshRun.h"
#include "ScopedValue.h"
#include "ContactEditorOnServer.h"
#include "ServerFixture.h"
#include "TestSupport.h"
#include "WindowDriver.h"

#include <QFile>
#include <QPointer>
#include <QScopeGuard>
#include <QTableView>
#include <QtTest>

#include <memory>

using namespace rolvek;

namespace {

QString boxes()
{
    return test::WindowDriver::boxTexts().join("\n----\n");
}

constexpr const char* ReaderPassword = "rd-pass-1";
constexpr const char* HurriedPassword = "hu-pass-1";

} // namespace

class TestServerRefusal : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        REQUIRE_MARIADB(test::MariaDbServer());
        QVERIFY2(test::loadContactsTables(m_server),
                 "the private MariaDB server did not start with the contacts tables");
        const test::MariaDbServer& server = m_server.server();
        // A big book, an older server's book in latin1, and the logins that meet them.
        QVERIFY(root("CREATE DATABASE bigbook CHARACTER SET utf8mb4; CREATE DATABASE oldbook CHARACTER SET latin1;"));
        QVERIFY(
            test::runMariaDbClient({"--socket=" + server.socket, "--user=root", "bigbook"}, {}, ROLVEK_SERVER_SCRIPT));
        QVERIFY(
            test::runMariaDbClient({"--socket=" + server.socket, "--user=root", "oldbook"}, {}, ROLVEK_SERVER_SCRIPT));
        QVERIFY(root(QString("CREATE USER reader@localhost IDENTIFIED BY '%1';"
                             "GRANT SELECT ON %2.* TO reader@localhost;"
                             "CREATE USER hurried@localhost IDENTIFIED BY '%3' WITH MAX_STATEMENT_TIME 0.5;"
                             "GRANT ALL ON bigbook.* TO hurried@localhost;"
                             "GRANT ALL ON oldbook.* TO %4@localhost;")
                         .arg(ReaderPassword, server.database, HurriedPassword, server.user)));
        QVERIFY(root("INSERT INTO bigbook.Contacts (LastName, FirstName, Street, City) "
                     "SELECT CONCAT('Name', seq), CONCAT('First', seq MOD 977), CONCAT(seq, ' Long Road'), 'Town' "
                     "FROM bigbook.seq_1_to_1000000;"));
        QVERIFY(root("USE oldbook; ALTER TABLE Contacts CONVERT TO CHARACTER SET latin1;"
                     "ALTER TABLE PhoneDirectory CONVERT TO CHARACTER SET latin1;"
                     "INSERT INTO Contacts (LastName, FirstName) VALUES ('Zander', 'Ute'), ('adler', 'Jan'), "
                     "('Becker', 'Olaf'), ('Ähm', 'Lisa');"));
        // As an older server runs: texts a column cannot hold are changed with a warning only.
        QVERIFY(root("SET GLOBAL sql_mode = '';"));
        QVERIFY(root("INSERT INTO " + server.database +
                     ".Contacts (LastName, FirstName, Street, City) "
                     "VALUES ('Ostermann', 'Lena', '3 List Lane', 'Springfield');"));

        QVERIFY(test::openControlDatabaseIn(m_folder));
        Connection::setDefaultCommandTimeout(30);
    }
    void init() { test::forgetBoxesAndDialogs(); }
    void cleanup()
    {
        test::closeEditor(m_editor);
        if (QWidget* main = mainForm())
            main->show();
        test::verifyNothingEnded(m_seams);
    }
    void cleanupTestCase() { test::closeProgramDatabases(); }

    // A login that may only read: Save and Delete are told as no right to change the contacts on
    // this server, the window keeps its mode and what was typed, and nothing is stored.
    void loginThatMayOnlyRead_data()
    {
        QTest::addColumn<QString>("step");
        QTest::newRow("new contact") << "new";
        QTest::newRow("changed contact") << "modify";
        QTest::newRow("deleted contact") << "delete";
    }
    void loginThatMayOnlyRead()
    {
        QFETCH(QString, step);
        connectAs("reader", ReaderPassword, m_server.server().database);
        test::WindowDriver w(openEditor());
        QVERIFY2(test::WindowDriver::boxTexts().isEmpty(), qPrintable(boxes()));
        QCOMPARE(w.text("txtLastName"), QString("Ostermann"));
        const QString noRight =
            failureMessage(FailureKind::NoPermission, serverName(), true, "The login reader may only read them.");
        if (step == "delete") {
            MsgBoxScript::queueAnswer(vbYes);
            w.press("delete");
            QCOMPARE(test::WindowDriver::boxTexts(),
                     QStringList({"Are you sure you want to delete this record?", noRight}));
            QCOMPARE(storedCount("Ostermann"), 1);
            QCOMPARE(w.text("txtLastName"), QString("Ostermann"));
            QCOMPARE(m_editor->state().TabMode[0], RecordMode::Browse);
            return;
        }
        w.press(step);
        const short mode = m_editor->state().TabMode[0];
        w.type("txtLastName", "Reinhold");
        w.type("txtStreet", "8 Typed Road");
        w.press("save");
        QCOMPARE(test::WindowDriver::boxTexts(), QStringList{noRight});
        QCOMPARE(m_editor->state().TabMode[0], mode);
        QVERIFY(m_editor->state().DataChanged);
        QCOMPARE(w.text("txtLastName"), QString("Reinhold"));
        QCOMPARE(w.text("txtStreet"), QString("8 Typed Road"));
        QCOMPARE(storedCount("Reinhold"), 0);
        QCOMPARE(storedCount("Ostermann"), 1);
    }

    // The password changed on the server while the program runs (and its connection dropped): Save
    // tells that the server refused it and offers the database window; No keeps the typed contact
    // in its mode, Yes takes the new password there, and the Save it was asked for goes on and
    // stores the contact, once.
    void passwordChangedOnTheServer()
    {
        const test::MariaDbServer& server = m_server.server();
        connectAs(server.user, server.password, server.database);
        test::WindowDriver w(openEditor());
        w.press("new");
        w.type("txtLastName", "Pauli");
        w.type("txtStreet", "4 Changed Lane");
        const QString changed = "changed-" + server.password;
        QVERIFY(changePassword(server.user, changed));
        auto restore = qScopeGuard([&] { changePassword(server.user, server.password); });
        const QString refused = refusedPasswordText();
        const test::ScopedValue<common::Services> services(common::services);
        const test::ScopedValue<data::Services> dataServices(data::services);
        common::services.showDatabaseWindow = AskForNewPassword;
        data::services.showDatabaseWindow = frmDatabase::showModal;

        MsgBoxScript::queueAnswer(vbNo);
        w.press("save");
        QCOMPARE(test::WindowDriver::boxTexts(), QStringList{refused + "\r\n\r\n" + newPasswordQuestion()});
        QCOMPARE(m_editor->state().TabMode[0], RecordMode::Add);
        QCOMPARE(w.text("txtLastName"), QString("Pauli"));
        QCOMPARE(w.text("txtStreet"), QString("4 Changed Lane"));

        test::DatabaseWindowFiller typer("MySQL or MariaDB database server", server.database, server.user, changed,
                                         server.socket);
        QCoreApplication::processEvents();
        MsgBoxScript::clear();
        MsgBoxScript::queueAnswer(vbYes);
        w.press("save");
        QCOMPARE(typer.windowsFilled(), 1);
        QVERIFY(DataConn.isOpen());
        QCOMPARE(test::WindowDriver::boxTexts(), QStringList{refused + "\r\n\r\n" + newPasswordQuestion()});
        QCOMPARE(m_editor->state().TabMode[0], RecordMode::Browse);
        QVERIFY(!m_editor->state().DataChanged);
        QCOMPARE(w.text("txtLastName"), QString("Pauli"));
        QCOMPARE(w.text("txtStreet"), QString("4 Changed Lane"));
        QCOMPARE(storedCount("Pauli"), 1);
    }

    // The dialer opened after the password changed on the server tells it once and lists nothing.
    void dialerAfterThePasswordChanged()
    {
        const test::MariaDbServer& server = m_server.server();
        connectAs(server.user, server.password, server.database);
        QVERIFY(changePassword(server.user, "other-" + server.password));
        auto restore = qScopeGuard([&] { changePassword(server.user, server.password); });
        auto window = std::make_unique<frmDial>();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QCOMPARE(test::WindowDriver::boxTexts(), QStringList{refusedPasswordText()});
        auto* grid = window->findChild<QTableView*>("Grid1");
        QVERIFY(grid->model()->index(0, 0).data().toString().isEmpty());
    }

    // The server cuts the statements on a big book short: the editor's opening and the Address
    // List tell it, and the report is never said to have nothing to report.
    void statementCutShort_data()
    {
        QTest::addColumn<QString>("read");
        QTest::newRow("contact editor opened") << "editor";
        QTest::newRow("address list to a text file") << "report";
    }
    void statementCutShort()
    {
        QFETCH(QString, read);
        connectAs("hurried", HurriedPassword, "bigbook");
        const QString cutShort =
            failureMessage(FailureKind::StatementCut, serverName(), true,
                           "It allows a statement only so much time (max_statement_time), and this one needed more.");
        if (read == "editor") {
            openEditor();
            QVERIFY(m_editor && m_editor->isVisible());
        } else {
            QFile::remove(reportTextFileName());
            CommonDialogScript::queueFile(reportTextFileName());
            PrintReports(ReportNumbers::AddressList, "Address List",
                         {ReportOutput::Text, QDate(1900, 1, 1), QDate::currentDate()});
            QVERIFY(!test::fileBytes(reportTextFileName()).contains("Long Road"));
        }
        QCOMPARE(test::WindowDriver::boxTexts(), QStringList{cutShort});
    }

    // Tables kept in latin1: the Phonebook opens and lists the names as a person reads them.
    void latin1BookInNameOrder()
    {
        connectAs(m_server.server().user, m_server.server().password, "oldbook");
        test::WindowDriver w(openEditor());
        QVERIFY2(test::WindowDriver::boxTexts().isEmpty(), qPrintable(boxes()));
        QStringList names;
        for (int i = 0; i < 4; ++i) {
            names << w.text("txtLastName");
            w.press("movenext");
        }
        QCOMPARE(names, QStringList({"adler", "Ähm", "Becker", "Zander"}));
    }

    // On a server without strict mode, a text a latin1 column cannot hold is refused naming the
    // field, never stored changed; the window keeps it typed, and a text it can hold is saved.
    void lettersALatin1ColumnLacks_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("description");
        // clang-format off
        QTest::newRow("a Polish name")    << "txtLastName" << "Łukasiewicz"    << "Last Name";
        QTest::newRow("a Greek street")   << "txtStreet"   << "Οδός Αθηνάς 3" << "Address";
        QTest::newRow("an emoji in City") << "txtCity"     << "Köln 🙂"        << "City";
        // clang-format on
    }
    void lettersALatin1ColumnLacks()
    {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(QString, description);
        connectAs(m_server.server().user, m_server.server().password, "oldbook");
        test::WindowDriver w(openEditor());
        w.press("new");
        if (field != "txtLastName")
            w.type("txtLastName", "Kowalska");
        w.type("txtFirstName", "Latin");
        w.type(field, text);
        w.press("save");
        QCOMPARE(test::WindowDriver::boxTexts(),
                 QStringList{failureMessage(FailureKind::TextNotStorable, serverName(), true,
                                            "The field " + description +
                                                " is kept on the server in a character set without those letters.")});
        QCOMPARE(m_editor->state().TabMode[0], RecordMode::Add);
        QCOMPARE(w.text(field), text);
        QCOMPARE(storedRows("oldbook", "SELECT * FROM Contacts WHERE FirstName = 'Latin'"), 0);

        // What the column can hold is saved as typed.
        QCoreApplication::processEvents();
        MsgBoxScript::clear();
        w.type(field, field == "txtLastName" ? "Müller" : "Straße");
        w.press("save");
        QVERIFY2(test::WindowDriver::boxTexts().isEmpty(), qPrintable(boxes()));
        QCOMPARE(m_editor->state().TabMode[0], RecordMode::Browse);
        QCOMPARE(storedRows("oldbook", "SELECT * FROM Contacts WHERE FirstName = 'Latin'"), 1);
        root("DELETE FROM oldbook.Contacts WHERE FirstName = 'Latin'");
    }

private:
    bool root(const QString& statements) const { return test::runAsRoot(m_server, statements); }
    bool changePassword(const QString& login, const QString& password) const
    {
        return test::changePasswordOnServer(m_server, login, password);
    }
    QString refusedPasswordText() const { return failureMessage(FailureKind::PasswordRefused, serverName(), true); }
    // The server as the words name it.
    QString serverName() const { return m_server.server().socket; }
    void connectAs(const QString& login, const QString& password, const QString& database)
    {
        QString source = database;
        if (BuildConnectString(Providers::OdbcDriver, source, password, m_server.server().socket, login) != 0)
            QFAIL(qPrintable("no connection as " + login + ": " + MsgBoxScript::last().text));
        QCOMPARE(int(settings().SqlType), int(SqlDialects::MySql));
        MsgBoxScript::clear();
    }
    frmPersonal* openEditor() { return test::openEditorOverMainWindow(m_editor); }
    int storedRows(const QString& database, const QString& statement) const
    {
        return test::storedRowsOnServer(m_server, database, statement);
    }
    int storedCount(const QString& lastName) const
    {
        return storedRows(m_server.server().database,
                          "SELECT * FROM Contacts WHERE LastName = '" + QString(lastName).replace('\'', "''") + "'");
    }

    test::PrivateMariaDbServer m_server;
    test::TempProgramFolder m_folder;
    test::Seams m_seams;
    QPointer<frmPersonal> m_editor;
};

QTEST_MAIN(TestServerRefusal)
#include "test_serverrefusal.moc"
