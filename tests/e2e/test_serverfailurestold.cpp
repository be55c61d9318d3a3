// The contact editor on a MariaDB server that fails in ways the program has no name of its own for,
// or while it reads a long list beside the window: the server killed, stopped or its login's password
// changed while the rest of the list is read aside; the server made read-only, a CHECK constraint and
// a trigger that refuse the save; a statement cut short at the editor's opening. Each is told in the
// user's words with the server's own message, the window keeps its mode and what was typed, and
// nothing ends the program: no fatal report, and no error left to the event loop.
#include "common/FailureNotice.h"
#include "common/Services.h"
#include "data/ConnectString.h"
#include "data/DataConnection.h"
#include "data/Services.h"
#include "data/SqlDialect.h"
#include "data/modOpenControlDB.h"
#include "data/modOpenDatabases.h"
#include "framework/RecordState.h"
#include "phonebook/frmPersonal.h"
#include "platform/windows/MainForm.h"
#include "platform/dialogs/MsgBox.h"
#include "platform/db/DbError.h"
#include "platform/db/FailureKind.h"
#include "platform/db/Recordset.h"
#include "shell/frmDatabase.h"

#include "ContactEditorOnServer.h"
#include "DatabaseWindowFiller.h"
#include "ProgramTestMain.h"
#include "RunOnceWhen.h"
#include "ScopedValue.h"
#include "ServerFixture.h"
#include "TestSupport.h"
#include "WindowDriver.h"
#include "WorkAside.h"

#include <QApplication>
#include <QPointer>
#include <QScopeGuard>
#include <QtTest>

#include <memory>

using namespace rolvek;

namespace {

QString boxes()
{
    return test::WindowDriver::boxTexts().join("\n----\n");
}

constexpr int LongBook = 300000;
constexpr const char* HurriedPassword = "hu-pass-2";

} // namespace

class TestServerFailuresTold : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        REQUIRE_MARIADB(test::MariaDbServer());
        QVERIFY2(test::loadContactsTables(m_server),
                 "the private MariaDB server did not start with the contacts tables");
        const test::MariaDbServer& server = m_server.server();
        // A book the statements are cut short on, for a login with a time limit.
        QVERIFY(root("CREATE DATABASE cutbook CHARACTER SET utf8mb4;"));
        QVERIFY(
            test::runMariaDbClient({"--socket=" + server.socket, "--user=root", "cutbook"}, {}, ROLVEK_SERVER_SCRIPT));
        QVERIFY(root(QString("CREATE USER hurried@localhost IDENTIFIED BY '%1' WITH MAX_STATEMENT_TIME 0.2;"
                             "GRANT ALL ON cutbook.* TO hurried@localhost;")
                         .arg(HurriedPassword)));
        QVERIFY(root("INSERT INTO cutbook.Contacts (LastName, FirstName, Street, City) "
                     "SELECT CONCAT('Name', seq), CONCAT('First', seq MOD 977), CONCAT(seq, ' Long Road'), 'Town' "
                     "FROM cutbook.seq_1_to_2000000;"));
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

    // The server ends, or the login's password changes, right after the editor shows the first
    // contacts of a long book, while the rest is read beside the window. The program runs on with
    // the contacts it has; Last, which needs the rest, tells why it cannot have it; once the server
    // is back (or the password is the login's again) Last shows the last contact.
    void listReadAsideMeetsAnOutage_data()
    {
        QTest::addColumn<QString>("outage");
        // clang-format off
        QTest::newRow("server killed")    << "kill";
        QTest::newRow("server stopped")   << "stop";
        QTest::newRow("password changed") << "password";
        // clang-format on
    }
    void listReadAsideMeetsAnOutage()
    {
        QFETCH(QString, outage);
        const test::MariaDbServer& server = m_server.server();
        QVERIFY(fillLongBook());
        connectAs(server.user, server.password, server.database);
        test::WindowDriver w(openEditor());
        QVERIFY2(test::WindowDriver::boxTexts().isEmpty(), qPrintable(boxes()));
        const QString first = w.text("txtLastName");
        QVERIFY(!first.isEmpty());

        const QString changed = "changed-" + server.password;
        if (outage == "kill")
            QVERIFY(m_server.kill());
        else if (outage == "stop")
            m_server.stop();
        else
            QVERIFY(changePassword(server.user, changed));
        auto back = qScopeGuard([&] {
            if (outage == "password")
                changePassword(server.user, server.password);
            else
                m_server.start();
        });
        // The read aside ends (failed) and hands over at the next turns of the events.
        test::waitForWorkAside();
        for (int turn = 0; turn < 3; ++turn)
            QCoreApplication::processEvents();
        QVERIFY(m_editor && m_editor->isVisible());
        QCOMPARE(m_editor->state().TabMode[0], RecordMode::Browse);
        QCOMPARE(w.text("txtLastName"), first);

        w.press("movelast");
        const QString told = outage == "password" ? failureMessage(FailureKind::PasswordRefused, server.socket, true)
                                                  : failureMessage(FailureKind::ServerUnreachable, server.socket, true);
        QCOMPARE(test::WindowDriver::boxTexts(), QStringList{told});
        QVERIFY(m_editor && m_editor->isVisible());
        QCOMPARE(m_editor->state().TabMode[0], RecordMode::Browse);

        back.dismiss();
        if (outage == "password")
            QVERIFY(changePassword(server.user, server.password));
        else
            QVERIFY(m_server.start());
        QCoreApplication::processEvents();
        MsgBoxScript::clear();
        w.press("movelast");
        if (!test::WindowDriver::boxTexts().isEmpty()) {
            // The first statement after a restart may only find the connection gone, and tell it.
            QCoreApplication::processEvents();
            MsgBoxScript::clear();
            w.press("movelast");
        }
        QVERIFY2(test::WindowDriver::boxTexts().isEmpty(), qPrintable(boxes()));
        QCOMPARE(w.text("txtLastName"), QString("Zz%1").arg(LongBook, 7, 10, QChar('0')));
    }

    // The password changed on the server while the rest of a long book is read beside the window,
    // and the user keeps the old one when Last asks for the new one (No to the database window, the
    // window left as it was, or the old password typed there again): Last is told, the editor stays
    // on its record with its connection, and once the password is the login's again Last shows the
    // last contact.
    void newPasswordDeclinedAtLast_data()
    {
        QTest::addColumn<QString>("answer");
        // clang-format off
        QTest::newRow("No to the database window") << "no";
        QTest::newRow("database window left")      << "leave window";
        QTest::newRow("old password typed there")  << "old password";
        // clang-format on
    }
    void newPasswordDeclinedAtLast()
    {
        QFETCH(QString, answer);
        const test::MariaDbServer& server = m_server.server();
        QVERIFY(fillLongBook());
        connectAs(server.user, server.password, server.database);
        test::WindowDriver w(openEditor());
        const QString first = w.text("txtLastName");
        QVERIFY(!first.isEmpty());
        QVERIFY(changePassword(server.user, "changed-" + server.password));
        auto back = qScopeGuard([&] { changePassword(server.user, server.password); });
        test::waitForWorkAside();
        for (int turn = 0; turn < 3; ++turn)
            QCoreApplication::processEvents();
        const test::ScopedValue<common::Services> services(common::services);
        const test::ScopedValue<data::Services> dataServices(data::services);
        common::services.showDatabaseWindow = AskForNewPassword;
        data::services.showDatabaseWindow = frmDatabase::showModal;
        MsgBoxScript::clear();
        MsgBoxScript::queueAnswer(answer == "no" ? vbNo : vbYes);
        std::unique_ptr<test::DatabaseWindowFiller> typer;
        if (answer == "old password")
            typer = std::make_unique<test::DatabaseWindowFiller>("MySQL or MariaDB database server", server.database,
                                                                 server.user, server.password, server.socket);
        if (answer != "no")
            test::runOnceWhen(
                [&typer] {
                    QWidget* window = QApplication::activeModalWidget();
                    return window && window->objectName() == "frmDatabase" && (!typer || typer->windowsFilled() > 0);
                },
                [] { QApplication::activeModalWidget()->close(); });

        w.press("movelast");
        const QString refused = failureMessage(FailureKind::PasswordRefused, server.socket, true);
        // Typed again in the window, the old password is refused there too, in the window's own boxes.
        QCOMPARE(test::WindowDriver::boxTexts().value(0), refused + "\r\n\r\n" + newPasswordQuestion());
        if (answer != "old password")
            QCOMPARE(test::WindowDriver::boxTexts().size(), 1);
        QVERIFY2(test::WindowDriver::fatalReports().isEmpty(),
                 qPrintable(test::WindowDriver::fatalReports().join("\n")));
        QVERIFY(m_editor && m_editor->isVisible());
        QCOMPARE(m_editor->state().TabMode[0], RecordMode::Browse);
        QCOMPARE(w.text("txtLastName"), first);

        QVERIFY(DataConn.isOpen());

        back.dismiss();
        QVERIFY(changePassword(server.user, server.password));
        QCoreApplication::processEvents();
        MsgBoxScript::clear();
        w.press("movelast");
        QVERIFY2(test::WindowDriver::boxTexts().isEmpty(), qPrintable(boxes()));
        QCOMPARE(w.text("txtLastName"), QString("Zz%1").arg(LongBook, 7, 10, QChar('0')));
    }

    // What the server refuses for a cause the program has no name for: made read-only (1290), a CHECK
    // constraint (4025), a trigger's SIGNAL (1644). The save tells it with the server's own message,
    // the window keeps its mode and every typed value, nothing is stored; once the cause is gone the
    // same Save stores it.
    void refusalsWithoutAName_data()
    {
        QTest::addColumn<QString>("step");
        QTest::addColumn<QString>("refuse");
        QTest::addColumn<QString>("lift");
        QTest::addColumn<QString>("message");
        const QString db = m_server.server().database;
        const QString readOnly = "The MariaDB server is running with the --read-only option so it cannot execute this "
                                 "statement";
        const QString check = "ALTER TABLE " + db + ".Contacts ADD CONSTRAINT KnownCity CHECK (City <> 'Nowhere');";
        const QString trigger = "CREATE TRIGGER " + db + ".NoNowhere%1 BEFORE %2 ON " + db +
                                ".Contacts FOR EACH ROW SIGNAL SQLSTATE '45000' "
                                "SET MESSAGE_TEXT = 'Nobody lives in Nowhere';";
        const QString noCheck = "ALTER TABLE " + db + ".Contacts DROP CONSTRAINT KnownCity;";
        const QString checkFailed = "CONSTRAINT `KnownCity` failed for `" + db + "`.`Contacts`";
        // clang-format off
        QTest::newRow("new, server read-only")     << "new"    << "SET GLOBAL read_only = 1;" << "SET GLOBAL read_only = 0;" << readOnly;
        QTest::newRow("changed, server read-only") << "modify" << "SET GLOBAL read_only = 1;" << "SET GLOBAL read_only = 0;" << readOnly;
        QTest::newRow("new, CHECK constraint")     << "new"    << check                       << noCheck                     << checkFailed;
        QTest::newRow("changed, CHECK constraint") << "modify" << check                       << noCheck                     << checkFailed;
        QTest::newRow("new, trigger's SIGNAL")     << "new"    << trigger.arg("Add", "INSERT") << "DROP TRIGGER " + db + ".NoNowhereAdd;" << "Nobody lives in Nowhere";
        QTest::newRow("changed, trigger's SIGNAL") << "modify" << trigger.arg("Change", "UPDATE") << "DROP TRIGGER " + db + ".NoNowhereChange;" << "Nobody lives in Nowhere";
        // clang-format on
    }
    void refusalsWithoutAName()
    {
        QFETCH(QString, step);
        QFETCH(QString, refuse);
        QFETCH(QString, lift);
        QFETCH(QString, message);
        const test::MariaDbServer& server = m_server.server();
        QVERIFY(root("DELETE FROM " + server.database + ".Contacts;" + "INSERT INTO " + server.database +
                     ".Contacts (LastName, FirstName, Street, City) "
                     "VALUES ('Ostermann', 'Lena', '3 List Lane', 'Springfield');"));
        connectAs(server.user, server.password, server.database);
        QVERIFY(root(refuse));
        auto lifted = qScopeGuard([&] { root(lift); });
        test::WindowDriver w(openEditor());
        QVERIFY2(test::WindowDriver::boxTexts().isEmpty(), qPrintable(boxes()));
        w.press(step);
        const short mode = m_editor->state().TabMode[0];
        w.type("txtLastName", "Reinhold");
        w.type("txtStreet", "8 Typed Road");
        w.type("txtCity", "Nowhere");
        w.press("save");

        const QStringList shown = test::WindowDriver::boxTexts();
        QCOMPARE(shown.size(), 1);
        QVERIFY2(shown.first().startsWith("The database server '" + server.socket + "' refused what was asked:\r\n"),
                 qPrintable(shown.first()));
        QVERIFY2(shown.first().contains(message), qPrintable(shown.first()));
        QVERIFY(test::WindowDriver::fatalReports().isEmpty());
        QCOMPARE(m_editor->state().TabMode[0], mode);
        QVERIFY(m_editor->state().DataChanged);
        QCOMPARE(w.text("txtLastName"), QString("Reinhold"));
        QCOMPARE(w.text("txtStreet"), QString("8 Typed Road"));
        QCOMPARE(w.text("txtCity"), QString("Nowhere"));
        QCOMPARE(storedCount("Reinhold"), 0);
        QCOMPARE(storedCount("Ostermann"), 1);

        lifted.dismiss();
        QVERIFY(root(lift));
        QCoreApplication::processEvents();
        MsgBoxScript::clear();
        w.press("save");
        QVERIFY2(test::WindowDriver::boxTexts().isEmpty(), qPrintable(boxes()));
        QCOMPARE(m_editor->state().TabMode[0], RecordMode::Browse);
        QCOMPARE(storedCount("Reinhold"), 1);
        QCOMPARE(storedCount("Ostermann"), step == "new" ? 1 : 0);
    }

    // The server cuts the editor's opening statement short: it is told, and the contact typed after
    // New is saved once the statement can run (here: the book made small enough for the limit), never
    // ended with "Operation is not allowed when the object is closed".
    void newContactAfterTheOpeningWasCutShort()
    {
        connectAs("hurried", HurriedPassword, "cutbook");
        test::WindowDriver w(openEditor());
        QVERIFY(m_editor && m_editor->isVisible());
        const QStringList opening = test::WindowDriver::boxTexts();
        QCOMPARE(opening.size(), 1);
        QVERIFY2(opening.first().contains("cut the statement short"), qPrintable(opening.first()));

        // A table of a few rows in place of the long one (a DELETE would leave the rows to be
        // passed over until the server purges them).
        QVERIFY(
            root("USE cutbook; CREATE TABLE Few LIKE Contacts; INSERT INTO Few SELECT * FROM Contacts WHERE ID <= 20;"
                 "DROP TABLE Contacts; RENAME TABLE Few TO Contacts;"));
        QCoreApplication::processEvents();
        MsgBoxScript::clear();
        w.press("new");
        w.type("txtLastName", "Quick");
        w.type("txtFirstName", "Anna");
        w.type("txtStreet", "1 Short Street");
        w.press("save");
        QVERIFY2(test::WindowDriver::boxTexts().isEmpty(), qPrintable(boxes()));
        QVERIFY(test::WindowDriver::fatalReports().isEmpty());
        QCOMPARE(m_editor->state().TabMode[0], RecordMode::Browse);
        QCOMPARE(w.text("txtLastName"), QString("Quick"));
        QCOMPARE(storedRows("cutbook", "SELECT * FROM Contacts WHERE LastName = 'Quick'"), 1);
    }

private:
    bool root(const QString& statements) const { return test::runAsRoot(m_server, statements); }
    // A long book, the same whichever test filled it first; its last contact in name order is
    // Zz followed by its number.
    bool fillLongBook() const
    {
        const QString db = m_server.server().database;
        return root(QString("DELETE FROM %1.Contacts;"
                            "INSERT INTO %1.Contacts (LastName, FirstName, Street, City) "
                            "SELECT CONCAT('Zz', LPAD(seq, 7, '0')), 'Long', CONCAT(seq, ' Long Road'), 'Town' "
                            "FROM %1.seq_1_to_%2;")
                        .arg(db)
                        .arg(LongBook));
    }
    bool changePassword(const QString& login, const QString& password) const
    {
        return test::changePasswordOnServer(m_server, login, password);
    }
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

ROLVEK_PROGRAM_TEST_MAIN(TestServerFailuresTold)
#include "test_serverfailurestold.moc"
