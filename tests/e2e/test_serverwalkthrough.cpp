// The README's section "Contacts on a MariaDB server" followed step by step on a server of the
// test's own: its SQL run as written, its load command run on the script the build wrote, the
// database window reached and filled in as it says, and the program then working on the server.
#include "common/InstallSettings.h"
#include "data/DataConnection.h"
#include "data/Services.h"
#include "data/SqlDialect.h"
#include "data/modDbStatus.h"
#include "data/modOpenControlDB.h"
#include "data/modOpenDatabases.h"
#include "framework/RecordState.h"
#include "phonebook/frmPersonal.h"
#include "platform/dialogs/MsgBox.h"
#include "platform/windows/ProgramClose.h"
#include "platform/db/Recordset.h"
#include "shell/MainMenu.h"
#include "shell/frmDatabase.h"

#include "DatabaseWindowFiller.h"
#include "FreshRun.h"
#include "ScopedValue.h"
#include "ServerFixture.h"
#include "TestSupport.h"
#include "WindowDriver.h"

#include <QFile>
#include <QPointer>
#include <QRegularExpression>
#include <QVersionNumber>
#include <QtTest>

using namespace rolvek;

namespace {

const QString AnswerTheFileBox = "Respond 'OK' to try again, or 'CANCEL' to exit program";

QString readmeSection(const QString& heading)
{
    const QString readme = QString::fromUtf8(test::fileBytes(test::sourceDir() + "/README.md"));
    const qsizetype start = readme.indexOf("\n" + heading + "\n");
    if (start < 0)
        return {};
    const qsizetype end = readme.indexOf("\n## ", start + heading.size() + 2);
    return readme.mid(start, end < 0 ? -1 : end - start);
}

// The section's words as one line, for finding a text that its lines break.
bool says(const QString& section, const QString& text)
{
    return section.simplified().contains(text);
}

// The lines of the section's first code block of that language, their indentation removed.
QString codeBlock(const QString& section, const QString& language)
{
    const QRegularExpression block("```" + language + "\\n(.*?)\\n\\s*```",
                                   QRegularExpression::DotMatchesEverythingOption);
    QStringList lines = block.match(section).captured(1).split('\n');
    for (QString& line : lines)
        line = line.trimmed();
    return lines.join('\n');
}

// The text the section gives in double quotes after a field's caption ("Database Driver: "…"").
QString quotedAfter(const QString& section, const QString& caption)
{
    return QRegularExpression(QRegularExpression::escape(caption) + "\\s*\"([^\"]+)\"").match(section).captured(1);
}

QString programVersion()
{
    const QVersionNumber v = QVersionNumber::fromString(ROLVEK_VERSION);
    return QString("%1.%2.%3")
        .arg(v.majorVersion())
        .arg(v.minorVersion(), 2, 10, QChar('0'))
        .arg(v.microVersion(), 4, 10, QChar('0'));
}

} // namespace

class TestServerWalkthrough : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        REQUIRE_MARIADB(test::MariaDbServer());
        QVERIFY2(m_server.isStarted(), "the private MariaDB server did not start");
    }
    void cleanup()
    {
        CloseDataDatabase();
        ControlDb.Close();
    }

    void readmeSectionWordForWord()
    {
        const QString section = readmeSection("## Contacts on a MariaDB server");
        QVERIFY2(!section.isEmpty(), "no section \"Contacts on a MariaDB server\" in README.md");
        const test::MariaDbServer& server = m_server.server();

        // 1. The database and its user, made by the server's administrator.
        const QString sql = codeBlock(section, "sql");
        QVERIFY(sql.contains("CREATE DATABASE rolvek"));
        QVERIFY(test::runMariaDbClient({"--socket=" + server.socket, "--user=root"}, sql));

        // 2. The ready script loaded by that user, as the section's command does (with this server's
        // socket, and the password given where a user types it at the prompt).
        const QString load = codeBlock(section, "sh");
        QCOMPARE(load, QString("mariadb --user=book --password rolvek < build/install-image/RolvekDB-mariadb.sql"));
        QVERIFY(QString(ROLVEK_SERVER_SCRIPT).endsWith("/install-image/RolvekDB-mariadb.sql"));
        const QString password = QRegularExpression("IDENTIFIED BY '([^']+)'").match(sql).captured(1);
        QVERIFY(test::runMariaDbClient({"--socket=" + server.socket, "--user=book", "--password=" + password, "rolvek"},
                                       {}, ROLVEK_SERVER_SCRIPT));

        // 3. A program that used its local database, which is then moved out of the program folder.
        test::TempProgramFolder folder;
        test::ProgramIdentity identity;
        identity.version = programVersion();
        test::setProgramIdentity(folder.path(), identity);
        test::Seams seams;
        QStringList labels(2);
        const test::ScopedValue<data::Services> services(data::services);
        data::services.databaseStatusGate = DatabaseStatusGate;
        data::services.showDatabaseWindow = frmDatabase::showModal;
        data::services.showDatabaseLabel = [&labels](int index, const QString& text) { labels[index] = text; };
        settings().UseDefaultDb = true;
        settings().DefaultDbPassword = InstallSetting("Database", "DefaultDbPassword");
        QCOMPARE(OpenControlDatabase(), 0);
        QCOMPARE(rtnOpenNetworkDatabase(), short(0));
        QCOMPARE(DataConn.databaseFile(), folder.file("RolvekDB.mdb"));
        CloseDataDatabase();
        QVERIFY(QFile::rename(folder.file("RolvekDB.mdb"), folder.file("RolvekDB.mdb.local")));

        // 4. Started again, it asks for the database, and the window is filled in as the section says.
        test::startAgain();
        MsgBoxScript::clear();
        QCOMPARE(OpenControlDatabase(), 0);
        const QString driver = quotedAfter(section, "Database Driver:");
        QCOMPARE(driver, QString("MySQL or MariaDB database server"));
        test::DatabaseWindowFiller filler(driver, "rolvek", "book", password, server.socket);
        QCOMPARE(rtnOpenNetworkDatabase(), short(0));
        QCOMPARE(filler.windowsFilled(), 1);
        const QList<MsgBoxRecord> boxes = MsgBoxScript::shown();
        QCOMPARE(boxes.size(), 2);
        QVERIFY(boxes[0].text.startsWith("Could not find file"));
        QVERIFY(boxes[0].text.endsWith(AnswerTheFileBox));
        QVERIFY(says(section, AnswerTheFileBox));
        QCOMPARE(boxes[1].text, QString("Network Database is not available\r\n"
                                        "Please supply the database connection information"));
        QVERIFY(says(section, "\"Network Database is not available\""));
        QCOMPARE(seams.endCount(), 0);
        QVERIFY(DataConn.isOpen());
        QCOMPARE(int(settings().SqlType), int(SqlDialects::MySql));
        QCOMPARE(settings().DbVersion, programVersion());
        QCOMPARE(labels[0], QString("Using Network Database"));
        QVERIFY(says(section, "\"Using Network Database\""));

        // The program works on the server: a contact typed in the editor is stored there.
        {
            QPointer<frmPersonal> editor = frmPersonal::open(MainMenu::instance());
            test::WindowDriver w(editor);
            w.press("new");
            w.type("txtLastName", "Winter");
            w.type("txtFirstName", "Nora");
            w.press("save");
            QCOMPARE(editor->state().TabMode[0], RecordMode::Browse);
            closeByProgram(editor);
            delete editor;
        }
        Connection check;
        check.Open("DRIVER={" + server.driver + "};SERVER=localhost;SOCKET=" + server.socket +
                   ";DATABASE=rolvek;UID=book;PWD=" + password + ";");
        QCOMPARE(check.OpenRecordset("SELECT * FROM Contacts WHERE LastName = 'Winter'").RecordCount(), 1);

        // 5. At the next start the program connects to the server without asking.
        CloseDataDatabase();
        test::startAgain();
        MsgBoxScript::clear();
        QCOMPARE(OpenControlDatabase(), 0);
        QCOMPARE(rtnOpenNetworkDatabase(), short(0));
        QVERIFY2(MsgBoxScript::shown().isEmpty(), qPrintable(MsgBoxScript::last().text));
        QCOMPARE(filler.windowsFilled(), 1);
        QVERIFY(DataConn.isOpen());
        QCOMPARE(int(settings().SqlType), int(SqlDialects::MySql));
    }

private:
    test::PrivateMariaDbServer m_server;
};

QTEST_MAIN(TestServerWalkthrough)
#include "test_serverwalkthrough.moc"
