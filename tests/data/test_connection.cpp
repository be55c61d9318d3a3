#include "DataFixture.h"
#include "ScopedValue.h"
#include "SmallDisk.h"
#include "SqliteShell.h"

#include "common/ProgramIdentity.h"
#include "data/DataConnection.h"
#include "data/DatabaseLocation.h"
#include "data/Services.h"
#include "platform/dialogs/MsgBox.h"
#include "platform/settings/Registry.h"
#include "platform/RtError.h"
#include "platform/db/Recordset.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

#include <cstdio>

#include <sys/stat.h>
#include <unistd.h>

using namespace rolvek;

namespace {

const QString RespondText = "Respond 'OK' to try again, or 'CANCEL' to exit program";

// Another program's SQLite file, in the rollback-journal mode WAL would change.
void makeForeignDatabase(const QString& path)
{
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "foreign");
        db.setDatabaseName(path);
        QVERIFY(db.open());
        QSqlQuery q(db);
        QVERIFY(q.exec("CREATE TABLE moz_places (id INTEGER PRIMARY KEY, url TEXT)"));
        QVERIFY(q.exec("INSERT INTO moz_places (url) VALUES ('https://example.org/')"));
        db.close();
    }
    QSqlDatabase::removeDatabase("foreign");
}

// The installed contacts file with some of its tables or columns taken away by another program,
// left in the rollback-journal mode WAL would change.
void damageTables(const QString& path, const QString& statements)
{
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "damage");
        db.setDatabaseName(path);
        QVERIFY(db.open());
        QSqlQuery q(db);
        QVERIFY(q.exec("PRAGMA journal_mode=DELETE"));
        q.finish();
        for (const QString& statement : statements.split("; "))
            QVERIFY2(q.exec(statement), qPrintable(q.lastError().text()));
        db.close();
    }
    QSqlDatabase::removeDatabase("damage");
}

const QString OtherUserArgument = "--open-as-other-user";

// Opens the contacts file as the program does, answering Cancel to a refusal, and writes the texts
// of the boxes shown to the output, one a line. Run as another user.
int openAsOtherUser(const QString& file, const QString& password)
{
    test::Seams seams;
    settings().DataConnString =
        "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + file + ";Jet OLEDB:Database Password=" + password;
    MsgBoxScript::queueAnswer(vbCancel);
    const int result = OpenDataDatabase();
    for (const MsgBoxRecord& box : MsgBoxScript::shown())
        std::printf("%s\n", qPrintable(QString(box.text).replace("\r\n", " | ")));
    CloseDataDatabase();
    return result == 0 ? 0 : 3;
}

const QString ReadOnlyAgainArgument = "--save-after-read-only";

// Opens the contacts file as the program does and saves a change three times: as it is, made
// read-only by its owner, and writable again; writes what each save said, one a line. Run as the
// file's owner, another user than root, whom the file's mode binds.
int saveAfterReadOnlyAsOtherUser(const QString& file, const QString& password)
{
    test::Seams seams;
    settings().DataConnString =
        "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + file + ";Jet OLEDB:Database Password=" + password;
    if (OpenDataDatabase() != 0)
        return 4;
    const auto save = [](const QString& city) -> QString {
        try {
            DataConn.Execute("UPDATE Contacts SET City = ?", {city});
            return "stored";
        } catch (const RtError& e) {
            return e.description;
        }
    };
    const QByteArray path = QFile::encodeName(file);
    std::printf("%s\n", qPrintable(save("Before")));
    ::chmod(path.constData(), 0444);
    std::printf("%s\n", qPrintable(save("Refused")));
    ::chmod(path.constData(), 0644);
    std::printf("%s\n", qPrintable(save("Again")));
    CloseDataDatabase();
    return 0;
}

void clickCancel(QDialog* window)
{
    QTest::mouseClick(window->findChild<QPushButton*>("cmdReturn"), Qt::LeftButton);
}

} // namespace

class TestConnection : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The installed start: the default database opens with no question and is recorded.
    void defaultDatabaseWithoutPrompt()
    {
        test::DataFixture fx;
        int gateRuns = 0;
        const test::ScopedValue gate(data::services.databaseStatusGate, [&] { ++gateRuns; });
        QCOMPARE(OpenControlDatabase(), 0);
        QCOMPARE(rtnOpenNetworkDatabase(), short(0));
        QVERIFY(MsgBoxScript::shown().isEmpty());
        QVERIFY(DataConn.isOpen());
        QCOMPARE(settings().DbLocation, fx.contactsFile());
        QCOMPARE(settings().DbVersion, mkdb::versionText(ROLVEK_VERSION));
        QCOMPARE(fx.labels[0], QString("Using Local Database"));
        QCOMPARE(fx.labels[1], fx.contactsFile());
        QCOMPARE(gateRuns, 0);
        QCOMPARE(GetSetting(program().ExeName, "Directories", "ADIR"), fx.contactsFile());
        QCOMPARE(GetSetting(program().ExeName, "Directories", "DDIR"), program().AppFolder);
        QCOMPARE(int(settings().SqlType), 2);
    }

    void defaultDatabaseChoice_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("taken");
        // clang-format off
        QTest::newRow("installed providers") << "" << true;
        QTest::newRow("two supported local providers") << "UPDATE DataProviders SET IsSupported = -1 WHERE ID = 1" << false;
        QTest::newRow("only Oracle supported") << "UPDATE DataProviders SET IsSupported = 0; UPDATE DataProviders SET IsSupported = -1 WHERE ID = 4" << false;
        QTest::newRow("nothing supported") << "UPDATE DataProviders SET IsSupported = 0" << false;
        QTest::newRow("no default file") << "remove" << false;
        // clang-format on
    }
    void defaultDatabaseChoice()
    {
        QFETCH(QString, change);
        QFETCH(bool, taken);
        test::DataFixture fx;
        if (change == "remove")
            QVERIFY(QFile::remove(fx.contactsFile()));
        for (const QString& statement : mkdb::splitStatements(change == "remove" ? QString() : change))
            fx.executeOnControl(statement);
        QCOMPARE(OpenControlDatabase(), 0);
        QCOMPARE(settings().ProviderID, taken ? 2 : -1);
        QCOMPARE(settings().DataConnString.isEmpty(), !taken);
        QCOMPARE(fx.storedConnection().isEmpty(), !taken);
        QVERIFY(MsgBoxScript::shown().isEmpty());
        QCOMPARE(fx.seams.endCount(), 0);
    }

    void brokenContactsFile_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("message"); // %1: the file
        // clang-format off
        QTest::newRow("wrong password")   << "password"  << "Not a valid password.";
        QTest::newRow("truncated")        << "truncated" << "Unrecognized database format '%1'.";
        QTest::newRow("zero bytes")       << "empty"     << "Unrecognized database format '%1'.";
        QTest::newRow("text file")        << "text"      << "Unrecognized database format '%1'.";
        QTest::newRow("foreign database") << "foreign"   << "Unrecognized database format '%1'.";
        QTest::newRow("damaged pages")    << "corrupt"   << "The database file '%1' is damaged: part of it cannot be read.";
        QTest::newRow("a page of contacts damaged") << "contact page" << "The database file '%1' is damaged: part of it cannot be read.";
        QTest::newRow("no Contacts")      << "DROP TABLE Contacts" << "The database file '%1' holds no Contacts table.";
        QTest::newRow("Contacts in part") << "ALTER TABLE Contacts DROP COLUMN City; ALTER TABLE Contacts DROP COLUMN EMailWork"
                                          << "The database file '%1' is damaged: its Contacts table lacks the columns City, EMailWork.";
        QTest::newRow("Contacts without a country code") << "ALTER TABLE Contacts DROP COLUMN FAXCountryCode"
                                          << "The database file '%1' is damaged: its Contacts table lacks the column FAXCountryCode.";
        QTest::newRow("no Rates")         << "DROP TABLE Rates"
                                          << "The database file '%1' is damaged: it holds no Rates table.";
        QTest::newRow("no Dialer")        << "DROP TABLE Dialer"
                                          << "The database file '%1' is damaged: it holds no Dialer table.";
        QTest::newRow("dangling link")    << "dangling"  << "The database file '%1' is a link to '%1.moved', which does not exist.";
        QTest::newRow("link to a text file") << "link to text" << "Unrecognized database format '%1'.";
        // clang-format on
    }
    // Each: the error and the way out; Cancel ends the program, and the file is as it was.
    void brokenContactsFile()
    {
        QFETCH(QString, damage);
        QFETCH(QString, message);
        test::DataFixture fx;
        if (damage == "password") {
            QVERIFY(QFile::remove(fx.contactsFile()));
            fx.makeContactsDatabase(fx.contactsFile(), "not the installed one");
        } else if (damage == "truncated") {
            const QByteArray whole = test::fileBytes(fx.contactsFile());
            test::writeFile(fx.contactsFile(), whole.left(whole.size() / 3));
        } else if (damage == "empty") {
            test::writeFile(fx.contactsFile(), {});
        } else if (damage == "foreign") {
            QVERIFY(QFile::remove(fx.contactsFile()));
            makeForeignDatabase(fx.contactsFile());
        } else if (damage == "corrupt") {
            // Every page after the first (which lists the tables) overwritten.
            QByteArray whole = test::fileBytes(fx.contactsFile());
            const int pageSize = (quint8(whole[16]) << 8) | quint8(whole[17]);
            QVERIFY(whole.size() > pageSize);
            for (qsizetype i = pageSize; i < whole.size(); ++i)
                whole[i] = char(0xA5);
            test::writeFile(fx.contactsFile(), whole);
        } else if (damage == "contact page") { // opens and takes writes, as if sound
            const QString failed = test::damageContactPage(fx.contactsFile());
            QVERIFY2(failed.isEmpty(), qPrintable(failed));
        } else if (damage.contains(' ') && !damage.startsWith("link")) { // statements another program ran on the file
            damageTables(fx.contactsFile(), damage);
        } else if (damage == "dangling") { // the file moved away from under its link
            QVERIFY(QFile::remove(fx.contactsFile()));
            QVERIFY(QFile::link(fx.contactsFile() + ".moved", fx.contactsFile()));
        } else if (damage == "link to text") {
            test::writeFile(fx.contactsFile() + ".txt", "Name,Phone\nSmith,555-0100\n");
            QVERIFY(QFile::remove(fx.contactsFile()));
            QVERIFY(QFile::link(fx.contactsFile() + ".txt", fx.contactsFile()));
        } else {
            test::writeFile(fx.contactsFile(), "Name,Phone\nSmith,555-0100\n");
        }
        const QByteArray bytes = test::fileBytes(fx.contactsFile());
        MsgBoxScript::queueAnswer(vbCancel);
        OpenControlDatabase();
        QCOMPARE(fx.seams.endCount(), 1);
        const auto shown = MsgBoxScript::shown();
        QVERIFY(shown.size() >= 2);
        QCOMPARE(shown[0].text, message.arg(fx.contactsFile()) + "\r\n" + RespondText);
        QCOMPARE(shown[0].icon, int(vbExclamation));
        QCOMPARE(shown[0].buttons, int(vbOKCancel));
        QCOMPARE(shown[0].title, QString("Rolvek Address Book - Initialization"));
        QCOMPARE(shown[1].text, QString("Program terminated by user"));
        for (const MsgBoxRecord& box : shown) {
            QVERIFY(!box.text.contains(settings().DefaultDbPassword));
            QVERIFY(!box.text.contains("Provider="));
        }
        QCOMPARE(test::fileBytes(fx.contactsFile()), bytes);
        QVERIFY(!QFile::exists(fx.contactsFile() + "-wal"));
        // A connection that failed is not recorded.
        QCOMPARE(fx.storedConnection(), QString());
    }

    // A contacts file kept elsewhere (a synced folder) and linked into the program folder opens as
    // the file itself: no box, and what the program saves lands in the file the link leads to.
    void linkedContactsFileOpens()
    {
        test::DataFixture fx;
        const QTemporaryDir elsewhere;
        const QString real = elsewhere.filePath("Synced Book.mdb");
        QVERIFY(QFile::rename(fx.contactsFile(), real));
        QVERIFY(QFile::link(real, fx.contactsFile()));
        const test::ScopedValue gate(data::services.databaseStatusGate, [] {});
        QCOMPARE(OpenControlDatabase(), 0);
        QCOMPARE(rtnOpenNetworkDatabase(), short(0));
        QCOMPARE(MsgBoxScript::shown().size(), 0);
        QVERIFY(DataConn.isOpen());
        DataConn.Execute("INSERT INTO Contacts (LastName, FirstName) VALUES ('Linked', 'Lee')");
        CloseDataDatabase();
        QVERIFY(QFileInfo(fx.contactsFile()).isSymLink());
        Connection check;
        check.OpenLocal(real, settings().DefaultDbPassword, true);
        QCOMPARE(check.OpenRecordset("SELECT COUNT(*) AS n FROM Contacts WHERE LastName = 'Linked'").fieldInt("n"), 1);
    }

    // A contacts file of another user: one this user may read but not change, one whose log files
    // another user's copy of the program made, and one this user may not even read. The check runs
    // as another user (nobody, through setpriv): the tests run as root, whom no mode bit stops, and
    // a disk mounted read-only could not show the log files of another user. The opening says what
    // is wrong, rather than the first save ending the program, and the file stays as it was.
    void otherUsersFileIsToldAtTheOpening_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("folderMode");
        QTest::addColumn<bool>("logs");       // the log files left by the owner's copy, readable only
        QTest::addColumn<QString>("message"); // %1: the file, %2: its folder
        const QString readOnly = "The database file '%1' can only be read: you need permission to change it (and the "
                                 "files beside it whose names end in -wal and -shm).";
        const QString folderReadOnly = "The database file '%1' cannot be changed: its folder '%2' does not let the "
                                       "program make the files that a change needs beside it (whose names end in "
                                       "-journal, -wal and -shm).";
        // clang-format off
        QTest::newRow("file readable by all")      << 0644 << 0777 << false << readOnly;
        QTest::newRow("log files readable by all") << 0666 << 0777 << true  << readOnly;
        QTest::newRow("file of the owner alone")   << 0600 << 0777 << false << "The database file '%1' cannot be opened: you need permission to use it.";
        QTest::newRow("folder of the owner alone") << 0666 << 0755 << false << folderReadOnly;
        // clang-format on
    }
    void otherUsersFileIsToldAtTheOpening()
    {
        QFETCH(int, mode);
        QFETCH(int, folderMode);
        QFETCH(bool, logs);
        QFETCH(QString, message);
        QVERIFY2(::geteuid() == 0, "the test starts a process as another user, which needs root");
        test::DataFixture fx;
        const QString file = fx.contactsFile();
        QVERIFY(::chmod(QFile::encodeName(fx.folder.path()).constData(), mode_t(folderMode)) == 0);
        QVERIFY(::chmod(QFile::encodeName(file).constData(), mode_t(mode)) == 0);
        // The owner's copy of the program still has the file open, so its log files stay.
        Connection owner;
        if (logs) {
            owner.OpenLocal(file, settings().DefaultDbPassword);
            owner.Execute("UPDATE Contacts SET City = City");
            for (const QString& log : {file + "-wal", file + "-shm"}) {
                QVERIFY2(QFile::exists(log), qPrintable(log));
                QVERIFY(::chmod(QFile::encodeName(log).constData(), 0644) == 0);
            }
        }
        const QByteArray bytes = test::fileBytes(file);
        QProcess other;
        other.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // Under the sanitizers their reports go where the other user may write, and are moved to
        // the run's report folder afterwards.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        QString asan = env.value("ASAN_OPTIONS");
        static const QRegularExpression logPath("log_path=([^:]*)");
        const QString reports = QFileInfo(logPath.match(asan).captured(1)).absolutePath();
        if (logPath.match(asan).hasMatch())
            env.insert("ASAN_OPTIONS", asan.replace(logPath, "log_path=" + fx.folder.file("asan")));
        other.setProcessEnvironment(env);
        const auto keepReports = qScopeGuard([&] {
            for (const QString& name : QDir(fx.folder.path()).entryList({"asan*"}))
                QFile::rename(fx.folder.file(name), reports + "/" + name);
        });
        other.start("setpriv",
                    {"--reuid=65534", "--regid=65534", "--clear-groups", "--", QCoreApplication::applicationFilePath(),
                     OtherUserArgument, file, settings().DefaultDbPassword});
        QVERIFY(other.waitForFinished(60000));
        QCOMPARE(other.exitStatus(), QProcess::NormalExit);
        const QStringList shown = QString::fromLocal8Bit(other.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        QCOMPARE(shown.value(0), message.arg(file).replace("%2", QFileInfo(file).absolutePath()) + " | " + RespondText);
        QCOMPARE(other.exitCode(), 3);
        QCOMPARE(test::fileBytes(file), bytes);
    }

    // The contacts file made read-only by its owner while the program has it open, then writable
    // again: the save between is told as only readable, naming the file, and the next save stores.
    void fileReadOnlyThenWritableAgain()
    {
        QVERIFY2(::geteuid() == 0, "the test starts a process as another user, which needs root");
        test::DataFixture fx;
        const QString file = fx.contactsFile();
        {
            Connection c;
            c.OpenLocal(file, settings().DefaultDbPassword);
            c.Execute("INSERT INTO Contacts (LastName, FirstName, City) VALUES ('Adams', 'Bob', 'Start')");
        }
        QVERIFY(::chmod(QFile::encodeName(fx.folder.path()).constData(), 0777) == 0);
        QVERIFY(::chown(QFile::encodeName(file).constData(), 65534, 65534) == 0);
        QProcess owner;
        owner.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        owner.start("setpriv",
                    {"--reuid=65534", "--regid=65534", "--clear-groups", "--", QCoreApplication::applicationFilePath(),
                     ReadOnlyAgainArgument, file, settings().DefaultDbPassword});
        QVERIFY(owner.waitForFinished(60000));
        QCOMPARE(owner.exitStatus(), QProcess::NormalExit);
        QCOMPARE(owner.exitCode(), 0);
        const QStringList said = QString::fromLocal8Bit(owner.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        QCOMPARE(said.value(0), QString("stored"));
        QVERIFY2(said.value(1).contains("'" + file + "' can only be read"), qPrintable(said.value(1)));
        QCOMPARE(said.value(2), QString("stored"));
        QCOMPARE(test::readBySqliteShell(file, "SELECT DISTINCT City FROM Contacts"), QString("Again"));
    }

    // A stored connection to a missing file: its error, then the notice, then the window.
    void storedConnectionMissing()
    {
        test::DataFixture fx;
        const QString missing = fx.folder.file("gone/Book.mdb");
        fx.executeOnControl("UPDATE INIFile SET ProviderIndex = 2, dbConnect = ?",
                            {"Provider=Microsoft.Jet.OLEDB.4.0;Persist Security Info=False;Data Source=" + missing +
                             ";Mode=ReadWrite"});
        QCOMPARE(OpenControlDatabase(), 0);
        QCOMPARE(settings().DbLocation, missing);
        QList<MsgBoxRecord> beforeWindow;
        test::DatabaseWindowWatcher watcher([&](QDialog* window) {
            beforeWindow = MsgBoxScript::shown();
            // Back in the loop the stored file fails again; Cancel there ends the program.
            MsgBoxScript::queueAnswer(vbCancel);
            clickCancel(window);
        });
        MsgBoxScript::queueAnswer(vbOK);
        QVERIFY(rtnOpenNetworkDatabase() != 0);
        QCOMPARE(watcher.windowsSeen(), 1);
        QCOMPARE(beforeWindow.size(), 2);
        QVERIFY(beforeWindow[0].text.endsWith(RespondText));
        QCOMPARE(beforeWindow[1].text,
                 QString("Network Database is not available\r\nPlease supply the database connection information"));
        QCOMPARE(beforeWindow[1].icon, int(vbCritical));
        QCOMPARE(beforeWindow[1].buttons, int(vbOKOnly));
        QCOMPARE(fx.seams.endCount(), 1);
        QVERIFY(!QFile::exists(missing));
    }

    // No location at all: the window opens at once; closing it empty asks again or ends.
    void noLocationAsksInWindow()
    {
        test::DataFixture fx;
        fx.executeOnControl("UPDATE INIFile SET IsServerProduct = -1");
        settings().UseDefaultDb = false;
        QCOMPARE(OpenControlDatabase(), 0);
        QList<int> boxesAtWindow;
        test::DatabaseWindowWatcher watcher([&](QDialog* window) {
            boxesAtWindow << int(MsgBoxScript::shown().size());
            clickCancel(window);
        });
        MsgBoxScript::queueAnswer(vbOK);
        MsgBoxScript::queueAnswer(vbCancel);
        QVERIFY(rtnOpenNetworkDatabase() != 0);
        QCOMPARE(boxesAtWindow, QList<int>({0, 1}));
        const auto shown = MsgBoxScript::shown();
        QCOMPARE(shown.size(), 3);
        QCOMPARE(shown[0].text, QString("You have not selected a database location\r\n"
                                        "Respond 'OK' to try again or 'CANCEL' to exit program"));
        QCOMPARE(shown[0].icon, int(vbQuestion));
        QCOMPARE(shown[0].buttons, int(vbOKCancel));
        QCOMPARE(shown[2].text, QString("Program terminated by user"));
        QCOMPARE(fx.seams.endCount(), 1);
    }

    // A database outside the program folder goes through the status gate.
    void outsideProgramFolderRunsGate()
    {
        test::DataFixture fx;
        QTemporaryDir elsewhere;
        const QString other = fx.makeContactsDatabase(elsewhere.filePath("Other.mdb"), "");
        fx.executeOnControl(
            "UPDATE INIFile SET ProviderIndex = 2, dbConnect = ?",
            {"Provider=Microsoft.Jet.OLEDB.4.0;Persist Security Info=False;Data Source=" + other + ";Mode=ReadWrite"});
        int gateRuns = 0;
        const test::ScopedValue gate(data::services.databaseStatusGate, [&] { ++gateRuns; });
        QCOMPARE(OpenControlDatabase(), 0);
        QCOMPARE(rtnOpenNetworkDatabase(), short(0));
        QCOMPARE(gateRuns, 1);
        QCOMPARE(settings().DbLocation, other);
        QCOMPARE(fx.labels[0], QString("Using Local Database"));
    }

    void classification_data()
    {
        QTest::addColumn<QString>("connection");
        QTest::addColumn<QByteArray>("fileSystem");
        QTest::addColumn<bool>("network");
        QTest::addColumn<QString>("networkDir");
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("shown");
        // clang-format off
        QTest::newRow("local file") << "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/data/Book.mdb;Mode=ReadWrite" << QByteArray("ext4") << false << "" << "/data/Book.mdb" << "/data/Book.mdb";
        QTest::newRow("file on nfs") << "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/mnt/share/Book.mdb;" << QByteArray("nfs4") << true << "/mnt/share/" << "kept" << "/mnt/share/Book.mdb";
        QTest::newRow("file on a windows share") << "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/net/b.mdb;" << QByteArray("cifs") << true << "/net/" << "kept" << "/net/b.mdb";
        QTest::newRow("oracle server") << "Provider=MSDAORA.1;Password=;User ID=;Data Source=ORCL;" << QByteArray("ext4") << true << "ORCL" << "kept" << "ORCL";
        QTest::newRow("odbc server") << "DRIVER=MySQL ODBC Driver;SERVER=dbhost;DATABASE=book;UID=;PWD=;OPTION=1" << QByteArray("ext4") << true << "dbhost" << "kept" << "DBHOST";
        QTest::newRow("relative name") << "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=Book.mdb;" << QByteArray("ext4") << true << "Book.mdb" << "kept" << "Book.mdb";
        // clang-format on
    }
    void classification()
    {
        QFETCH(QString, connection);
        QFETCH(QByteArray, fileSystem);
        QFETCH(bool, network);
        const DatabaseClass c = classifyConnection(connection, "kept", [&](const QString&) { return fileSystem; });
        QCOMPARE(c.network, network);
        QTEST(c.networkDir, "networkDir");
        QTEST(c.dbLocation, "location");
        QTEST(c.locationText, "shown");
        QCOMPARE(c.kindText, network ? QString("Using Network Database") : QString("Using Local Database"));
    }

    void realFileSystemIsLocal()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("Book.mdb");
        test::writeFile(file, "x");
        QVERIFY(!isNetworkFileSystem(fileSystemTypeOf(file)));
        QVERIFY(!classifyConnection("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + file, {}).network);
    }

    void inProgramFolder_data()
    {
        QTest::addColumn<QString>("location");
        QTest::addColumn<bool>("inside");
        // clang-format off
        QTest::newRow("file in it") << "/opt/rolvek/RolvekDB.mdb" << true;
        QTest::newRow("the folder") << "/opt/rolvek/" << true;
        QTest::newRow("file below it") << "/opt/rolvek/data/RolvekDB.mdb" << false;
        QTest::newRow("other folder") << "/srv/RolvekDB.mdb" << false;
        QTest::newRow("case counts") << "/opt/Rolvek/RolvekDB.mdb" << false;
        QTest::newRow("server database") << "rolvek" << false;
        QTest::newRow("nothing") << "" << false;
        // clang-format on
    }
    void inProgramFolder()
    {
        QFETCH(QString, location);
        QTEST(isInProgramFolder(location, "/opt/rolvek/"), "inside");
    }

    // Each folder key is written only when it changes, and an empty value never overwrites.
    void folderKeys()
    {
        test::DataFixture fx;
        SaveSetting("rolvek-keys", "Directories", "NDIR", "//old/server/");
        settings().DbLocation = "/srv/Book.mdb";
        settings().NetworkDir.clear();
        WriteRegistryKeys("rolvek-keys");
        QCOMPARE(GetSetting("rolvek-keys", "Directories", "ADIR"), QString("/srv/Book.mdb"));
        QCOMPARE(GetSetting("rolvek-keys", "Directories", "DDIR"), program().AppFolder);
        QCOMPARE(GetSetting("rolvek-keys", "Directories", "NDIR"), QString("//old/server/"));
        settings().DbLocation.clear();
        settings().NetworkDir = "dbhost";
        WriteRegistryKeys("rolvek-keys");
        QCOMPARE(GetSetting("rolvek-keys", "Directories", "ADIR"), QString("/srv/Book.mdb"));
        QCOMPARE(GetSetting("rolvek-keys", "Directories", "NDIR"), QString("dbhost"));
    }

    // The three folders changed while the save cannot be made (the settings folder full): one box
    // for the lot, naming that cause, and the next start stores them all.
    void folderKeysNotSavedAreToldOnce()
    {
        test::DataFixture fx;
        test::Seams seams;
        test::SmallDisk disk;
        QVERIFY2(disk.isValid(), test::SmallDisk::NotReady);
        const QString home = QFileInfo(SettingsFileName("x")).absoluteDir().absolutePath();
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, disk.path());
        const auto restore = qScopeGuard([&] {
            disk.lift();
            QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, QFileInfo(home).path());
        });
        SaveSetting("rolvek-keys", "Directories", "NDIR", "//old/server/");
        settings().DbLocation = "/srv/Book.mdb";
        settings().NetworkDir = "dbhost";
        disk.leaveFree(0);
        WriteRegistryKeys("rolvek-keys");
        disk.lift();
        QCOMPARE(MsgBoxScript::shown().size(), 1);
        QCOMPARE(MsgBoxScript::last().text, "The setting could not be saved in the settings file '" +
                                                SettingsFileName("rolvek-keys") + "'.\r\nThe folder '" + disk.path() +
                                                "/rolvek' is full. Free some space there, then set it "
                                                "again.");
        QCOMPARE(GetSetting("rolvek-keys", "Directories", "NDIR"), QString("//old/server/"));
        WriteRegistryKeys("rolvek-keys");
        QCOMPARE(MsgBoxScript::shown().size(), 1);
        QCOMPARE(GetSetting("rolvek-keys", "Directories", "ADIR"), QString("/srv/Book.mdb"));
        QCOMPARE(GetSetting("rolvek-keys", "Directories", "DDIR"), program().AppFolder);
        QCOMPARE(GetSetting("rolvek-keys", "Directories", "NDIR"), QString("dbhost"));
    }

    void fiscalYear_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("start");
        // clang-format off
        QTest::newRow("july, march date") << "7" << QDate(2011, 3, 15) << "07/01/2010";
        QTest::newRow("july, july date") << "7" << QDate(2011, 7, 15) << "07/01/2011";
        QTest::newRow("january") << "1" << QDate(2011, 3, 15) << "01/01/2011";
        QTest::newRow("december, december date") << "12" << QDate(2011, 12, 31) << "12/01/2011";
        QTest::newRow("no month column") << "no column" << QDate(2011, 3, 15) << "01/01/2011";
        QTest::newRow("database closed") << "closed" << QDate(2012, 8, 1) << "01/01/2012";
        // clang-format on
    }
    void fiscalYear()
    {
        QFETCH(QString, table);
        QFETCH(QDate, date);
        test::DataFixture fx;
        DataConn.OpenLocal(fx.contactsFile(), settings().DefaultDbPassword);
        settings().SqlType = 2;
        if (table == "no column")
            DataConn.Execute("ALTER TABLE INIFile DROP COLUMN FYStartMonth");
        else if (table == "closed")
            DataConn.Close();
        else
            DataConn.Execute("UPDATE INIFile SET FYStartMonth = ?", {table.toInt()});
        QTEST(GetFYStartDate(date), "start");
        QCOMPARE(fx.seams.endCount(), 0);
    }

    void fiscalYearWithoutRowIsFatal()
    {
        test::DataFixture fx;
        DataConn.OpenLocal(fx.contactsFile(), settings().DefaultDbPassword);
        DataConn.Execute("DELETE FROM INIFile");
        GetFYStartDate(QDate(2011, 3, 15));
        QCOMPARE(fx.seams.endCount(), 1);
        QVERIFY(MsgBoxScript::shown().first().text.startsWith("Unexpected Error in GetFYStartDate"));
    }
};

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.value(1) == OtherUserArgument)
        return openAsOtherUser(args.value(2), args.value(3));
    if (args.value(1) == ReadOnlyAgainArgument)
        return saveAfterReadOnlyAsOtherUser(args.value(2), args.value(3));
    TestConnection test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "test_connection.moc"
