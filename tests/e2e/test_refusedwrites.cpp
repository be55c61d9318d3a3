// Every record window's Save, Delete and opening, and the phone directory rebuild, against each way
// the disk or the file refuses a write: a full tmpfs, a file system that turns read-only under the
// program, and another program moving, copying over or deleting the contacts file while a record is
// open. Each refusal is told once naming its cause and the file, no fatal report ends the program,
// the window keeps its mode and the typed value, and the same Save stores once the cause is gone,
// in the file now at the path.
#include "FrameworkFixture.h"
#include "ProgramInFolder.h"
#include "SmallDisk.h"
#include "SqliteShell.h"
#include "TestSupport.h"
#include "WindowDriver.h"

#include "common/ProgramIdentity.h"
#include "data/DataConnection.h"
#include "data/modOpenControlDB.h"
#include "data/modOpenDatabases.h"
#include "envelopes/frmEnvelope.h"
#include "framework/ModalWindow.h"
#include "framework/modFormControls.h"
#include "phonebook/PhoneDirectory.h"
#include "phonebook/frmPersonal.h"
#include "platform/dialogs/MsgBox.h"
#include "platform/windows/ProgramClose.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "postage/frmSetup.h"
#include "postage/frmStamps.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace rolvek;

namespace {

QString run(const QString& program, const QStringList& arguments)
{
    QProcess p;
    p.start(program, arguments);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return program + " " + arguments.join(' ') + ": " + QString::fromLocal8Bit(p.readAllStandardError());
    return {};
}

// A small ext4 file system on a loop device that turns read-only under the program, as one does
// after an error of its disk; mounted again afterwards, as the user does once the disk is sound.
class TurningDisk
{
public:
    TurningDisk()
    {
        m_image = m_images.filePath("disk.img");
        m_why = run("truncate", {"-s", "16M", m_image});
        if (m_why.isEmpty())
            m_why = run("mkfs.ext4", {"-q", "-F", m_image});
        if (m_why.isEmpty())
            m_why = mount();
    }
    ~TurningDisk()
    {
        run("umount", {"-l", m_dir.path()});
        for (const QString& device : m_devices)
            run("losetup", {"-d", device});
    }
    TurningDisk(const TurningDisk&) = delete;
    TurningDisk& operator=(const TurningDisk&) = delete;

    QString why() const { return m_why; }
    QString path() const { return m_dir.path(); }

    // The file system's error: from now on it can only be read.
    QString turnReadOnly() const
    {
        QFile trigger("/sys/fs/ext4/" + m_loop + "/trigger_fs_error");
        if (!trigger.open(QIODevice::WriteOnly) || trigger.write("test") <= 0)
            return "cannot trigger an error of " + m_loop;
        return {};
    }

    // Unmounted (what the program holds open stays with the old mount) and mounted again.
    QString mountAgain()
    {
        const QString why = run("umount", {"-l", m_dir.path()});
        return why.isEmpty() ? mount() : why;
    }

private:
    // On a loop device of its own: the one the old mount keeps while the program holds its files
    // would bring back the file system as the error left it.
    QString mount()
    {
        QProcess p;
        p.start("losetup", {"-f", "--show", m_image});
        p.waitForFinished();
        const QString device = QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
        if (device.isEmpty())
            return "no loop device for the disk: " + QString::fromLocal8Bit(p.readAllStandardError());
        m_loop = QFileInfo(device).fileName();
        m_devices << device;
        return run("mount", {"-o", "errors=remount-ro", device, m_dir.path()});
    }

    QTemporaryDir m_images;
    QTemporaryDir m_dir;
    QString m_image;
    QString m_loop;
    QStringList m_devices;
    QString m_why;
};

enum class Cause { Full, ReadOnly, Replaced, FileReadOnly };

// The words the box starts with for each cause.
QString toldFor(Cause cause)
{
    switch (cause) {
    case Cause::Full:
        return "There is not enough disk space to save the changes.";
    case Cause::ReadOnly:
    case Cause::FileReadOnly:
        return "The changes cannot be saved: ";
    case Cause::Replaced:
        return "The database file ";
    }
    return {};
}

} // namespace

class TestRefusedWrites : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<test::TempProgramFolder> m_source;
    std::unique_ptr<test::SmallDisk> m_small;
    std::unique_ptr<TurningDisk> m_turning;
    std::unique_ptr<test::Seams> m_seams;
    std::unique_ptr<QWidget> m_icons;
    QPointer<QWidget> m_window;
    test::WindowDriver m_user;
    Cause m_cause = Cause::Full;

    QString folder() const { return m_small ? m_small->path() : m_turning->path(); }
    QString contactsFile() const { return folder() + "/RolvekDB.mdb"; }

    // A value of the file now at the path, read by another program.
    QString stored(const QString& sql) const { return test::readBySqliteShell(contactsFile(), sql); }

    // Another program replaces the file: a copy of it, made while the program has it open, moved
    // over it (as a synced folder does).
    void replaceByCopy() const
    {
        const QString copy = folder() + "/copy.mdb";
        const test::ShellRun backup = test::runSqliteShell(contactsFile(), ".backup '" + copy + "'");
        QVERIFY2(backup.ran && backup.exitCode == 0, qPrintable(backup.errors));
        QCOMPARE(run("mv", {copy, contactsFile()}), QString());
    }

    void startCause()
    {
        switch (m_cause) {
        case Cause::Full:
            if (DataConn.isOpen())
                QSqlQuery(DataConn.database()).exec("PRAGMA wal_checkpoint(TRUNCATE)");
            m_small->leaveFree(0);
            break;
        case Cause::ReadOnly:
            QCOMPARE(m_turning->turnReadOnly(), QString());
            break;
        case Cause::Replaced:
            replaceByCopy();
            break;
        case Cause::FileReadOnly:
            // Made so for every user, root too, as a user's chmod does for the user.
            QCOMPARE(run("chattr", {"+i", contactsFile()}), QString());
            break;
        }
    }

    void endCause()
    {
        if (m_cause == Cause::Full)
            m_small->lift();
        else if (m_cause == Cause::ReadOnly)
            QCOMPARE(m_turning->mountAgain(), QString());
        else if (m_cause == Cause::FileReadOnly)
            QCOMPARE(run("chattr", {"-i", contactsFile()}), QString());
    }

    // The one box of the refusal: its cause and the file.
    void verifyToldOnce()
    {
        const QStringList shown = test::WindowDriver::boxTexts();
        QCOMPARE(shown.size(), 1);
        QVERIFY2(shown.first().startsWith(toldFor(m_cause)), qPrintable(shown.first()));
        QVERIFY2(shown.first().contains(contactsFile()), qPrintable(shown.first()));
        QCOMPARE(m_seams->endCount(), 0);
        MsgBoxScript::clear();
    }

    void showWindow(QWidget* window) { test::showWindowUnderTest(window, m_window, m_user); }

    // Modify, a value typed, Save while the cause stands: told once, the window still in its mode
    // with the typed value. Once the cause is gone the same Save stores it in the file at the path.
    void saveRefusedThenStored(const QString& field, const QString& typed, const QString& storedSql)
    {
        const QString before = stored(storedSql);
        QVERIFY(before != typed);
        m_user.press("modify");
        m_user.type(field, typed);
        startCause();
        m_user.press("save");
        verifyToldOnce();
        QVERIFY(m_user.editable(field));
        QCOMPARE(m_user.text(field), typed);
        endCause();
        QCOMPARE(stored(storedSql), before);
        m_user.press("save");
        QVERIFY2(test::WindowDriver::boxTexts().isEmpty(), qPrintable(test::WindowDriver::boxTexts().join('|')));
        QCOMPARE(m_seams->endCount(), 0);
        QVERIFY(!m_user.editable(field));
        QCOMPARE(stored(storedSql), typed);
        QCOMPARE(stored("PRAGMA integrity_check"), QString("ok"));
    }

    static void addCauseRows()
    {
        QTest::addColumn<int>("cause");
        QTest::newRow("full tmpfs") << int(Cause::Full);
        QTest::newRow("turned read-only") << int(Cause::ReadOnly);
        QTest::newRow("replaced by another program") << int(Cause::Replaced);
    }
    // The same, and the contacts file itself made read-only and then writable again.
    static void addFileCauseRows()
    {
        addCauseRows();
        QTest::newRow("file made read-only") << int(Cause::FileReadOnly);
    }

private Q_SLOTS:
    void init()
    {
        test::resetFrameworkState();
        m_cause = Cause(*static_cast<int*>(QTest::qData("cause", qMetaTypeId<int>())));
        m_source = std::make_unique<test::TempProgramFolder>();
        if (m_cause == Cause::ReadOnly) {
            m_turning = std::make_unique<TurningDisk>();
            QVERIFY2(m_turning->why().isEmpty(), qPrintable(m_turning->why()));
        } else {
            m_small = std::make_unique<test::SmallDisk>(test::SmallDisk::Tmpfs);
            QVERIFY2(m_small->kind() == test::SmallDisk::Tmpfs, "a tmpfs needs root, as CI runs the tests");
        }
        test::openProgramIn(folder(), *m_source, m_seams, m_icons);
        DataConn.Execute("INSERT INTO Contacts (LastName, FirstName, City, HomePhone) VALUES "
                         "('Adams', 'Bob', 'Shelbyville', '555-123-4567')");
    }

    void cleanup()
    {
        if (m_cause == Cause::FileReadOnly)
            run("chattr", {"-i", contactsFile()});
        test::closeProgramIn(m_window, m_icons, m_seams);
        m_small.reset();
        m_turning.reset();
        m_source.reset();
    }

    void contactEditorSave_data() { addFileCauseRows(); }
    void contactEditorSave()
    {
        showWindow(frmPersonal::open(m_icons.get()));
        QCOMPARE(m_user.text("txtLastName"), QString("Adams"));
        saveRefusedThenStored("txtCity", "Springfield", "SELECT City FROM Contacts WHERE LastName = 'Adams'");
    }

    void contactEditorDelete_data() { addFileCauseRows(); }
    void contactEditorDelete()
    {
        showWindow(frmPersonal::open(m_icons.get()));
        QCOMPARE(m_user.text("txtLastName"), QString("Adams"));
        startCause();
        MsgBoxScript::queueAnswer(vbYes);
        m_user.press("delete");
        QStringList shown = test::WindowDriver::boxTexts();
        QVERIFY2(shown.size() == 2 && shown.last().startsWith(toldFor(m_cause)), qPrintable(shown.join('|')));
        QCOMPARE(m_seams->endCount(), 0);
        QCOMPARE(m_user.text("txtLastName"), QString("Adams"));
        MsgBoxScript::clear();
        endCause();
        MsgBoxScript::queueAnswer(vbYes);
        m_user.press("delete");
        QCOMPARE(test::WindowDriver::boxTexts().size(), 1); // the question alone
        QCOMPARE(stored("SELECT count(*) FROM Contacts WHERE LastName = 'Adams'"), QString("0"));
        QCOMPARE(m_seams->endCount(), 0);
    }

    // Opened while the cause stands: the records are read, nothing ends the program.
    void contactEditorOpening_data() { addCauseRows(); }
    void contactEditorOpening()
    {
        startCause();
        showWindow(frmPersonal::open(m_icons.get()));
        QCOMPARE(m_user.text("txtLastName"), QString("Adams"));
        QCOMPARE(m_seams->endCount(), 0);
        endCause();
    }

    void stampInventorySave_data() { addFileCauseRows(); }
    void stampInventorySave()
    {
        DataConn.Execute("DELETE FROM Stamps");
        DataConn.Execute("INSERT INTO Stamps (Postage, Quantity) VALUES (1, 1200)");
        showWindow(LoadForm<frmStamps>());
        m_user.find<QTableWidget>("grdStamps")->setCurrentCell(0, 0);
        saveRefusedThenStored("txtStampCount", "30", "SELECT Quantity FROM Stamps");
    }

    void envelopeSizesSave_data() { addCauseRows(); }
    void envelopeSizesSave()
    {
        m_window = frmEnvelope::showModeless(m_icons.get());
        m_user.setWindow(m_window);
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
        MsgBoxScript::clear();
        const QString name = m_user.text("txtNewEnvelopeName");
        saveRefusedThenStored("txtEnvHgt", "4.5", "SELECT Height FROM Envelopes WHERE Name = '" + name + "'");
    }

    // The rates setup writes its Dialer row at every Save: refused, the typed rates stay, and the
    // same Save stores both once the cause is gone.
    void ratesSetupSave_data() { addCauseRows(); }
    void ratesSetupSave()
    {
        auto* setup = LoadForm<frmSetup>();
        showWindow(setup);
        const QString effective = QDate::currentDate().addYears(3).toString("MM/dd/yyyy");
        m_user.type("txtAreaCode", "617");
        m_user.type("txt1stOunce", ".97");
        m_user.type("txt2ndOunce", ".28");
        m_user.type("txtOversize", ".46");
        m_user.type("txtEffDate", effective);
        startCause();
        m_user.press("save");
        verifyToldOnce();
        QVERIFY(m_window);
        QCOMPARE(m_user.text("txt1stOunce"), QString(".97"));
        QCOMPARE(m_user.text("txtEffDate"), effective);
        endCause();
        m_user.press("save");
        QCOMPARE(m_seams->endCount(), 0);
        QCOMPARE(stored("SELECT LocalArea FROM Dialer"), QString("617"));
        QCOMPARE(stored("SELECT count(*) FROM Rates WHERE Rate1 = 0.97 OR Rate1 = '.97' OR Rate1 = '0.97'"),
                 QString("1"));
    }

    // The rebuild refused: told once, the old directory kept, and run again later.
    void phoneDirectoryRebuild_data() { addCauseRows(); }
    void phoneDirectoryRebuild()
    {
        UpdatePhoneDirectory();
        QVERIFY(!PhoneDirectoryRebuildPending());
        MsgBoxScript::clear();
        const QString directory = "SELECT group_concat(FullName || '=' || PhoneNumber) FROM PhoneDirectory";
        const QString before = stored(directory);
        QVERIFY(before.contains("Bob Adams"));
        DataConn.Execute("UPDATE Contacts SET FirstName = 'Rob' WHERE LastName = 'Adams'");
        startCause();
        UpdatePhoneDirectory();
        verifyToldOnce();
        QVERIFY(PhoneDirectoryRebuildPending());
        endCause();
        if (m_cause == Cause::Replaced) // the copy holds the contact as it was copied
            DataConn.Execute("UPDATE Contacts SET FirstName = 'Rob' WHERE LastName = 'Adams'");
        QCOMPARE(stored(directory), before);
        UpdatePhoneDirectory();
        QCOMPARE(test::WindowDriver::boxTexts(), QStringList());
        QVERIFY(!PhoneDirectoryRebuildPending());
        QVERIFY2(stored(directory).contains("Rob Adams"), qPrintable(stored(directory)));
        QCOMPARE(m_seams->endCount(), 0);
    }

    // Start-up opening the contacts file on a disk with no room for its log: told once naming the
    // cause and the file, with the offer to try again, which opens it once there is room.
    void startupOpening_data()
    {
        QTest::addColumn<int>("cause");
        QTest::newRow("full tmpfs") << int(Cause::Full);
    }
    void startupOpening()
    {
        DataConn.Close();
        QVERIFY(!QFile::exists(contactsFile() + "-shm"));
        startCause();
        MsgBoxScript::queueAnswer(vbOK);
        QVERIFY(OpenDataDatabase() != 0);
        const QStringList shown = test::WindowDriver::boxTexts();
        QVERIFY2(shown.size() == 1 && shown.first().startsWith(toldFor(m_cause)) &&
                     shown.first().contains(contactsFile()) && shown.first().contains("Respond 'OK' to try again"),
                 qPrintable(shown.join('|')));
        QCOMPARE(m_seams->endCount(), 0);
        MsgBoxScript::clear();
        endCause();
        QCOMPARE(OpenDataDatabase(), 0);
        QCOMPARE(test::WindowDriver::boxTexts(), QStringList());
        QCOMPARE(DataConn.OpenRecordset("SELECT count(*) AS n FROM Contacts WHERE LastName = 'Adams'").fieldInt("n"),
                 1);
    }

    // With a contact open in the editor and a city typed, another program moves, copies over or
    // deletes the contacts file in one of the ways synced and backed-up folders do. The Save lands
    // in the file at the path, or is told; the file there is never damaged.
    void contactFileChangedWhileOpen_data()
    {
        QTest::addColumn<int>("cause");
        QTest::addColumn<QString>("way");
        QTest::addColumn<QString>("outcome"); // lands, told then lands, told until put back, another user's change
        const int replaced = int(Cause::Replaced);
        // clang-format off
        QTest::newRow("a copy moved over it")           << replaced << "move copy"         << "told then lands";
        QTest::newRow("a copy copied over it")          << replaced << "copy copy"         << "lands";
        QTest::newRow("deleted")                        << replaced << "delete"            << "told until put back";
        QTest::newRow("moved away")                     << replaced << "move away"         << "told until put back";
        QTest::newRow("a vacuumed copy moved over it")  << replaced << "move vacuumed"     << "told then lands";
        QTest::newRow("a copy with rows added moved")   << replaced << "move added"        << "told then lands";
        QTest::newRow("a vacuumed copy copied over it") << replaced << "copy vacuumed"     << "lands";
        QTest::newRow("a text file moved over it")      << replaced << "move text"         << "told until put back";
        QTest::newRow("another program's database moved over it") << replaced << "foreign moved" << "told until put back";
        QTest::newRow("deleted, a copy put there")      << replaced << "delete, copy"      << "told then lands";
        QTest::newRow("a changed copy moved over it")   << replaced << "move changed"      << "another user's change";
        QTest::newRow("a vacuumed copy, no save after") << replaced << "move vacuumed, quit" << "untouched";
        QTest::newRow("a damaged copy moved over it")  << replaced << "move damaged"      << "told damaged until put back";
        // clang-format on
    }
    void contactFileChangedWhileOpen()
    {
        QFETCH(QString, way);
        QFETCH(QString, outcome);
        const QString city = "SELECT City FROM Contacts WHERE LastName = 'Adams'";
        const QString copy = folder() + "/copy.mdb";
        const QString kept = folder() + "/kept.mdb";
        const auto shell = [](const QString& file, const QString& sql) {
            const test::ShellRun r = test::runSqliteShell(file, sql);
            QVERIFY2(r.ran && r.exitCode == 0, qPrintable(r.errors));
        };
        // The contacts database open as the program opens it, knowing the tables it must hold.
        if (way == "foreign moved") {
            sharedRecordsets() = SharedRecordsets();
            DataConn.Close();
            DataConn.Open(settings().DataConnString, {"INIFile", "Contacts"});
        }
        // Saves before the change, so that the file has a log of its own while it is open.
        DataConn.Execute("INSERT INTO Contacts (LastName, FirstName) VALUES ('Baker', 'Cy'), ('Cole', 'Di')");
        showWindow(frmPersonal::open(m_icons.get()));
        QCOMPARE(m_user.text("txtLastName"), QString("Adams"));
        m_user.press("modify");
        m_user.type("txtCity", "Springfield");
        shell(contactsFile(), ".backup '" + copy + "'");
        shell(contactsFile(), ".backup '" + kept + "'");
        if (way.contains("vacuumed"))
            shell(copy, "INSERT INTO Contacts (LastName) SELECT 'Row' || value FROM generate_series(1, 300); "
                        "DELETE FROM Contacts WHERE LastName IN ('Baker', 'Cole'); VACUUM");
        if (way == "move added")
            shell(copy, "INSERT INTO Contacts (LastName, FirstName) VALUES ('Zed', 'Al')");
        if (way == "move changed")
            shell(copy, "UPDATE Contacts SET City = 'Ogdenville' WHERE LastName = 'Adams'");
        if (way == "move damaged") {
            const QString failed = test::damageContactPage(copy);
            QVERIFY2(failed.isEmpty(), qPrintable(failed));
        }
        if (way.startsWith("move") && way != "move away" && way != "move text")
            QCOMPARE(run("mv", {copy, contactsFile()}), QString());
        else if (way.startsWith("copy"))
            QCOMPARE(run("cp", {copy, contactsFile()}), QString());
        else if (way == "delete")
            QCOMPARE(run("rm", {contactsFile()}), QString());
        else if (way == "move away")
            QCOMPARE(run("mv", {contactsFile(), folder() + "/away.mdb"}), QString());
        else if (way == "move text") {
            QFile text(folder() + "/notes.txt");
            QVERIFY(text.open(QIODevice::WriteOnly) && text.write("not a database\n") > 0);
            text.close();
            QCOMPARE(run("mv", {text.fileName(), contactsFile()}), QString());
        } else if (way == "foreign moved") {
            shell(folder() + "/other.db", "CREATE TABLE Notes (Text TEXT); INSERT INTO Notes VALUES ('not ours')");
            QCOMPARE(run("mv", {folder() + "/other.db", contactsFile()}), QString());
        } else if (way == "delete, copy") {
            QCOMPARE(run("rm", {contactsFile()}), QString());
            QCOMPARE(run("cp", {copy, contactsFile()}), QString());
        }

        if (outcome == "untouched") {
            closeByProgram(m_window);
            delete m_window;
            sharedRecordsets() = SharedRecordsets();
            DataConn.Close();
            QCOMPARE(stored("PRAGMA integrity_check"), QString("ok"));
            QCOMPARE(stored("SELECT count(*) FROM Contacts WHERE LastName LIKE 'Row%'"), QString("300"));
            QCOMPARE(m_seams->endCount(), 0);
            return;
        }
        m_user.press("save");
        QCOMPARE(m_seams->endCount(), 0);
        if (outcome == "told damaged until put back") {
            // Told at every Save while the file there is malformed, the typed city kept, never a save.
            for (int attempt = 0; attempt < 2; ++attempt) {
                const QStringList shown = test::WindowDriver::boxTexts();
                QVERIFY2(shown.size() == 1 &&
                             shown.first().startsWith("The database file '" + contactsFile() + "' is damaged"),
                         qPrintable(shown.join('|')));
                MsgBoxScript::clear();
                QVERIFY(m_user.editable("txtCity"));
                QCOMPARE(m_user.text("txtCity"), QString("Springfield"));
                QCOMPARE(m_seams->endCount(), 0);
                if (attempt == 0) {
                    QCoreApplication::processEvents(); // the user's next action
                    m_user.press("save");
                }
            }
            QCOMPARE(run("mv", {kept, contactsFile()}), QString());
            m_user.press("save");
        } else if (outcome != "lands") {
            const QStringList shown = test::WindowDriver::boxTexts();
            QVERIFY2(shown.size() == 1, qPrintable(shown.join('|')));
            QVERIFY2(shown.first().startsWith("The database file '" + contactsFile() +
                                              "' was moved, replaced or "
                                              "deleted"),
                     qPrintable(shown.first()));
            QCOMPARE(shown.first().contains("No database"), outcome == "told until put back");
            MsgBoxScript::clear();
            QVERIFY(m_user.editable("txtCity"));
            QCOMPARE(m_user.text("txtCity"), QString("Springfield"));
            if (outcome == "told until put back") {
                QCoreApplication::processEvents(); // the user's next action
                m_user.press("save");
                QCOMPARE(test::WindowDriver::boxTexts().size(), 1); // still nothing there
                MsgBoxScript::clear();
                QCOMPARE(run("mv", {kept, contactsFile()}), QString());
            }
            m_user.press("save");
        }
        QCOMPARE(m_seams->endCount(), 0);
        if (outcome == "another user's change") {
            const QStringList shown = test::WindowDriver::boxTexts();
            QVERIFY2(shown.size() == 1 && shown.first().contains("Another user changed this record") &&
                         shown.first().contains("Springfield"),
                     qPrintable(shown.join('|')));
            QCOMPARE(stored(city), QString("Ogdenville"));
        } else {
            QVERIFY2(test::WindowDriver::boxTexts().isEmpty(), qPrintable(test::WindowDriver::boxTexts().join('|')));
            QVERIFY(!m_user.editable("txtCity"));
            QCOMPARE(stored(city), QString("Springfield"));
        }
        if (way == "move added")
            QCOMPARE(stored("SELECT count(*) FROM Contacts WHERE LastName = 'Zed'"), QString("1"));
        QCOMPARE(stored("PRAGMA integrity_check"), QString("ok"));
    }
};

QTEST_MAIN(TestRefusedWrites)
#include "test_refusedwrites.moc"
