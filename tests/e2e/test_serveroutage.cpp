// The program on a MariaDB server that stops in the middle of the user's work and comes back: the
// user is told, nothing typed is lost, no fatal report, and the work goes on once the server is back.
#include "common/InstallSettings.h"
#include "common/ServerOutage.h"
#include "data/DataConnection.h"
#include "data/ConnectString.h"
#include "data/SqlDialect.h"
#include "data/modOpenControlDB.h"
#include "data/modOpenDatabases.h"
#include "framework/RecordState.h"
#include "phonebook/PhoneDirectory.h"
#include "phonebook/frmPersonal.h"
#include "platform/CommonDialog.h"
#include "platform/MsgBox.h"
#include "platform/ProgramClose.h"
#include "platform/db/Recordset.h"
#include "reports/modPrintReports.h"
#include "reports/modReports.h"
#include "shell/MainMenu.h"

#include "ServerFixture.h"
#include "TestSupport.h"
#include "WindowDriver.h"

#include <QFile>
#include <QPointer>
#include <QtTest>

#include <functional>

using namespace rolvek;

namespace {

QStringList fatalReports()
{
    QStringList found;
    for (const MsgBoxRecord& box : MsgBoxScript::shown())
        if (box.text.startsWith("Unexpected Error"))
            found << box.text;
    return found;
}

} // namespace

class TestServerOutage : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        REQUIRE_MARIADB(test::MariaDbServer());
        QVERIFY2(m_server.isStarted(), "the private MariaDB server did not start");
        const test::MariaDbServer& server = m_server.server();
        QVERIFY(test::runMariaDbClient(
            {"--socket=" + server.socket, "--user=" + server.user, "--password=" + server.password, server.database},
            {}, ROLVEK_SERVER_SCRIPT));
        test::setProgramIdentity(m_folder.path());
        settings().DefaultDbPassword = InstallSetting("Database", "DefaultDbPassword");
        QCOMPARE(OpenControlDatabase(), 0);
        QString database = server.database;
        QCOMPARE(BuildConnectString(Providers::OdbcDriver, database, server.password, server.socket, server.user), 0);
        QCOMPARE(int(settings().SqlType), int(SqlDialects::MySql));
        Connection c;
        c.Open(m_server.userConnection());
        c.Execute("INSERT INTO Contacts (LastName, FirstName, Street, City, HomeAreaCode, HomePhone) "
                  "VALUES ('Ostermann', 'Lena', '3 List Lane', 'Springfield', '217', '5550100')");
    }
    void init()
    {
        QVERIFY(m_server.start());
        QCoreApplication::processEvents();
        MsgBoxScript::clear();
        CommonDialogScript::enable();
        CommonDialogScript::clear();
    }
    void cleanup()
    {
        if (m_editor)
            closeByProgram(m_editor);
        delete m_editor;
        QVERIFY(m_server.start());
        QVERIFY2(fatalReports().isEmpty(), qPrintable(fatalReports().join("\n")));
        QCOMPARE(m_seams.endCount(), 0);
    }
    void cleanupTestCase()
    {
        CloseDataDatabase();
        ControlDb.Close();
    }

    // The server stops while a new contact is typed: Save tells the user, the contact stays on
    // screen to be saved, and the next Save stores it once the server is back.
    void saveDuringTheOutage()
    {
        test::WindowDriver w(openEditor());
        w.press("new");
        typeContact(w, "Vogel", "Bruno", "7 Typed Street");
        m_server.stop();
        w.press("save");
        QCOMPARE(test::WindowDriver::boxTexts(), QStringList{serverUnreachableMessage()});
        QCOMPARE(m_editor->state().TabMode[0], RecordMode::Add);
        QVERIFY(m_editor->state().DataChanged);
        QCOMPARE(w.text("txtLastName"), QString("Vogel"));
        QCOMPARE(w.text("txtFirstName"), QString("Bruno"));
        QCOMPARE(w.text("txtStreet"), QString("7 Typed Street"));
        // Tried again while the server is still down: told again, still nothing lost.
        QCoreApplication::processEvents();
        MsgBoxScript::clear();
        w.press("save");
        QCOMPARE(test::WindowDriver::boxTexts(), QStringList{serverUnreachableMessage()});
        QCOMPARE(w.text("txtLastName"), QString("Vogel"));

        QVERIFY(m_server.start());
        QCoreApplication::processEvents();
        MsgBoxScript::clear();
        w.press("save");
        QVERIFY2(test::WindowDriver::boxTexts().isEmpty(), qPrintable(test::WindowDriver::boxTexts().join("\n")));
        QCOMPARE(m_editor->state().TabMode[0], RecordMode::Browse);
        QCOMPARE(storedCount("Vogel"), 1);
        QCOMPARE(storedText("Vogel", "Street"), QString("7 Typed Street"));
    }

    // The server restarted while the contact was typed: the Save stores it at once.
    void saveAfterARestart()
    {
        test::WindowDriver w(openEditor());
        w.press("new");
        typeContact(w, "Kellner", "Ida", "9 Restart Road");
        m_server.stop();
        QVERIFY(m_server.start());
        w.press("save");
        QVERIFY2(test::WindowDriver::boxTexts().isEmpty(), qPrintable(test::WindowDriver::boxTexts().join("\n")));
        QCOMPARE(m_editor->state().TabMode[0], RecordMode::Browse);
        QCOMPARE(storedCount("Kellner"), 1);
    }

    // A change to a stored contact, saved while the server is down, is saved once it is back.
    void modifyDuringTheOutage()
    {
        test::WindowDriver w(openEditor());
        w.press("new");
        typeContact(w, "Adler", "Eva", "1 First Street");
        w.press("save");
        QCOMPARE(storedCount("Adler"), 1);
        w.press("modify");
        w.type("txtStreet", "2 Second Street");
        m_server.stop();
        w.press("save");
        QCOMPARE(test::WindowDriver::boxTexts(), QStringList{serverUnreachableMessage()});
        QCOMPARE(m_editor->state().TabMode[0], RecordMode::Modify);
        QCOMPARE(w.text("txtStreet"), QString("2 Second Street"));
        QVERIFY(m_server.start());
        QCoreApplication::processEvents();
        MsgBoxScript::clear();
        w.press("save");
        QVERIFY2(test::WindowDriver::boxTexts().isEmpty(), qPrintable(test::WindowDriver::boxTexts().join("\n")));
        QCOMPARE(storedText("Adler", "Street"), QString("2 Second Street"));
    }

    // The editor opened while the server is down shows no contact; once the server is back a
    // contact typed there is saved.
    void editorOpenedDuringTheOutage()
    {
        m_server.stop();
        test::WindowDriver w(openEditor());
        QCOMPARE(test::WindowDriver::boxTexts(), QStringList{serverUnreachableMessage()});
        QVERIFY(m_editor->isVisible());
        QVERIFY(m_server.start());
        QCoreApplication::processEvents();
        MsgBoxScript::clear();
        w.press("new");
        typeContact(w, "Brandt", "Olga", "5 Late Lane");
        w.press("save");
        QVERIFY2(test::WindowDriver::boxTexts().isEmpty(), qPrintable(test::WindowDriver::boxTexts().join("\n")));
        QCOMPARE(storedCount("Brandt"), 1);
    }

    // Reads while the server is down are told, and work again once it is back.
    void readsDuringTheOutage_data()
    {
        QTest::addColumn<std::function<bool(TestServerOutage*)>>("read");
        // clang-format off
        QTest::newRow("contact editor opened") << std::function<bool(TestServerOutage*)>([](TestServerOutage* t) {
            t->openEditor();
            return t->m_editor && t->m_editor->isVisible() && sharedRecordsets().ContactsRecordset.isOpen();
        });
        QTest::newRow("phone directory rebuilt") << std::function<bool(TestServerOutage*)>([](TestServerOutage* t) {
            UpdatePhoneDirectory();
            return t->storedRows("SELECT * FROM PhoneDirectory WHERE LastName = 'Ostermann'") == 1;
        });
        QTest::newRow("address list to a text file") << std::function<bool(TestServerOutage*)>([](TestServerOutage*) {
            QFile::remove(reportTextFileName());
            CommonDialogScript::queueFile(reportTextFileName());
            PrintReports(ReportNumbers::AddressList, "Address List", {ReportOutput::Text, QDate(1900, 1, 1), QDate::currentDate()});
            return test::fileBytes(reportTextFileName()).contains("3 List Lane");
        });
        // clang-format on
    }
    void readsDuringTheOutage()
    {
        QFETCH(std::function<bool(TestServerOutage*)>, read);
        m_server.stop();
        QVERIFY(!read(this));
        QCOMPARE(test::WindowDriver::boxTexts(), QStringList{serverUnreachableMessage()});
        if (m_editor)
            closeByProgram(m_editor);
        delete m_editor;
        QVERIFY(m_server.start());
        QCoreApplication::processEvents();
        MsgBoxScript::clear();
        QVERIFY(read(this));
        QVERIFY2(test::WindowDriver::boxTexts().isEmpty(), qPrintable(test::WindowDriver::boxTexts().join("\n")));
    }

private:
    frmPersonal* openEditor()
    {
        m_editor = frmPersonal::open(MainMenu::instance());
        if (m_editor && !QTest::qWaitForWindowExposed(m_editor))
            qWarning("the contact editor was not shown");
        return m_editor;
    }
    static void typeContact(const test::WindowDriver& w, const QString& last, const QString& first,
                            const QString& street)
    {
        w.type("txtLastName", last);
        w.type("txtFirstName", first);
        w.type("txtStreet", street);
    }
    Recordset stored(const QString& lastName) const
    {
        Connection c;
        c.Open(m_server.userConnection());
        return c.OpenRecordset("SELECT * FROM Contacts WHERE LastName = ?", CursorType::Static, LockType::ReadOnly,
                               {lastName});
    }
    int storedCount(const QString& lastName) const { return stored(lastName).RecordCount(); }
    // -1 while the server cannot be asked.
    int storedRows(const QString& statement) const
    {
        try {
            Connection c;
            c.Open(m_server.userConnection());
            return c.OpenRecordset(statement, CursorType::Static, LockType::ReadOnly).RecordCount();
        } catch (const RtError&) {
            return -1;
        }
    }
    QString storedText(const QString& lastName, const QString& column) const
    {
        return stored(lastName).fieldTextOr(column);
    }

    test::PrivateMariaDbServer m_server;
    test::TempProgramFolder m_folder;
    test::Seams m_seams;
    QPointer<frmPersonal> m_editor;
};

QTEST_MAIN(TestServerOutage)
#include "test_serveroutage.moc"
