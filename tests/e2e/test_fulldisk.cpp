// The program folder on a small file system that fills up while the user works: a save the disk
// refuses is told in the user's words, the window keeps its mode and every typed value, nothing
// ends the program, and the same Save stores once there is room again. A real tmpfs where the test
// may mount one (as root, as CI runs), else the preloaded fault-injecting library.
#include "FrameworkFixture.h"
#include "ProgramInFolder.h"
#include "ScopedValue.h"
#include "SmallDisk.h"
#include "TestSupport.h"
#include "WindowDriver.h"

#include "common/InstallSettings.h"
#include "common/ProgramIdentity.h"
#include "data/DataConnection.h"
#include "data/SettingsRecord.h"
#include "data/modOpenControlDB.h"
#include "data/modOpenDatabases.h"
#include "envelopes/PrintRoutines.h"
#include "envelopes/frmAddress.h"
#include "envelopes/frmEnvelope.h"
#include "framework/ModalWindow.h"
#include "framework/modFormControls.h"
#include "phonebook/frmPersonal.h"
#include "platform/serial/CommPort.h"
#include "platform/dialogs/MsgBox.h"
#include "platform/windows/ProgramClose.h"
#include "platform/settings/Registry.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "postage/frmStamps.h"

#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QPointer>
#include <QSettings>
#include <QSqlQuery>
#include <QTableWidget>
#include <QtTest>

#include <memory>

using namespace rolvek;

namespace {

// How the disk refuses: a tmpfs that is full, the same on the injected disk, and a disk whose syncs
// fail with room to spare. The row's name says which.
enum class Refusal { Full, SyncFails };

void addRefusalRows()
{
    QTest::addColumn<int>("refusal");
    QTest::addColumn<QString>("told"); // the first line of the box
    const QString noRoom = "There is not enough disk space to save the changes.";
    // clang-format off
    QTest::newRow("tmpfs, full")           << int(Refusal::Full)      << noRoom;
    QTest::newRow("injected, full")        << int(Refusal::Full)      << noRoom;
    QTest::newRow("injected, sync fails")  << int(Refusal::SyncFails) << QString("The changes could not be written to the disk.");
    // clang-format on
}

} // namespace

class TestFullDisk : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<test::TempProgramFolder> m_source;
    std::unique_ptr<test::SmallDisk> m_disk;
    std::unique_ptr<test::Seams> m_seams;
    std::unique_ptr<QWidget> m_icons;
    QPointer<QWidget> m_window;
    test::WindowDriver m_user;

    QString contactsFile() const { return m_disk->file("RolvekDB.mdb"); }
    QString controlFile() const { return m_disk->file("rolvek.CFG"); }

    // A column of the rows that meet the condition, read by a connection of the test's own.
    QString stored(const QString& sql, const QVariantList& params = {}) const
    {
        Connection c;
        c.OpenLocal(contactsFile(), InstallSetting("Database", "DefaultDbPassword"), true);
        Recordset rs = c.OpenRecordset(sql, CursorType::Static, LockType::ReadOnly, params);
        return rs.atEOF() ? QString("<none>") : rs.field(0).toString();
    }

    // From now on the disk refuses as the row says. The log of the database starts empty, so the
    // next change needs new room on the disk.
    void fillDisk(Connection& connection)
    {
        QSqlQuery(connection.database()).exec("PRAGMA wal_checkpoint(TRUNCATE)");
        if (Refusal(*static_cast<int*>(QTest::qData("refusal", qMetaTypeId<int>()))) == Refusal::SyncFails)
            m_disk->leaveFree(1 << 20, true);
        else
            m_disk->leaveFree(0);
    }

    // The settings record as stored, into the settings.
    void readStoredSettings() const
    {
        Connection c;
        c.OpenLocal(controlFile(), InstallSetting("Database", "ControlDbPassword"), true);
        Recordset rs = c.OpenRecordset(settings().UseINIFile ? "SELECT * FROM INIFile" : "SELECT * FROM INI",
                                       CursorType::Static, LockType::ReadOnly);
        if (settings().UseINIFile)
            readNamedSettings(rs);
        else
            readPositionalSettings(rs);
    }

    // The box shown for the refused save, after the questions asked before it: the words, and the
    // database's place.
    void verifyToldNoRoom(const QString& database, int asked = 0)
    {
        const QStringList shown = test::WindowDriver::boxTexts();
        QCOMPARE(shown.size(), asked + 1);
        const QString told = *static_cast<QString*>(QTest::qData("told", qMetaTypeId<QString>()));
        QVERIFY2(shown.last().startsWith(told), qPrintable(shown.last()));
        QVERIFY2(shown.last().contains(database), qPrintable(shown.last()));
        QCOMPARE(m_seams->endCount(), 0);
        MsgBoxScript::clear();
    }

    // Modify, a new value typed into the field and Save on a full disk: told, the window still in
    // its mode with the typed value, nothing stored. With room again the same Save stores it.
    void saveOnFullDiskThenWithRoom(const QString& field, const QString& typed, const QString& storedSql,
                                    const QVariantList& params = {})
    {
        const QString before = stored(storedSql, params);
        QVERIFY(before != typed);
        m_user.press("modify");
        m_user.type(field, typed);
        fillDisk(DataConn);
        m_user.press("save");
        verifyToldNoRoom(contactsFile());
        QVERIFY(m_user.editable(field));
        QCOMPARE(m_user.text(field), typed);
        m_disk->lift();
        QCOMPARE(stored(storedSql, params), before);
        m_user.press("save");
        QCOMPARE(test::WindowDriver::boxTexts(), QStringList());
        QVERIFY(!m_user.editable(field));
        QCOMPARE(stored(storedSql, params), typed);
    }

    void showWindow(QWidget* window) { test::showWindowUnderTest(window, m_window, m_user); }

private Q_SLOTS:
    void init()
    {
        test::resetFrameworkState();
        m_source = std::make_unique<test::TempProgramFolder>();
        const bool injected = QByteArray(QTest::currentDataTag()).startsWith("injected");
        m_disk = std::make_unique<test::SmallDisk>(injected ? test::SmallDisk::Injected : test::SmallDisk::Tmpfs);
        QVERIFY2(m_disk->isValid(), test::SmallDisk::NotReady);
        test::openProgramIn(m_disk->path(), *m_source, m_seams, m_icons);
    }

    void cleanup()
    {
        test::closeProgramIn(m_window, m_icons, m_seams);
        m_disk.reset();
        m_source.reset();
    }

    void contactEditorKeepsTheTypedCity_data() { addRefusalRows(); }
    void contactEditorKeepsTheTypedCity()
    {
        {
            Connection c;
            c.OpenLocal(contactsFile(), InstallSetting("Database", "DefaultDbPassword"));
            c.Execute("INSERT INTO Contacts (LastName, FirstName, City) VALUES ('Adams', 'Bob', 'Shelbyville')");
        }
        showWindow(frmPersonal::open(m_icons.get()));
        QCOMPARE(m_user.text("txtLastName"), QString("Adams"));
        saveOnFullDiskThenWithRoom("txtCity", "Springfield", "SELECT City FROM Contacts WHERE LastName = 'Adams'");
    }

    void stampInventoryKeepsTheTypedCount_data() { addRefusalRows(); }
    void stampInventoryKeepsTheTypedCount()
    {
        DataConn.Execute("DELETE FROM Stamps");
        DataConn.Execute("INSERT INTO Stamps (Postage, Quantity) VALUES (1, 1200)");
        showWindow(LoadForm<frmStamps>());
        m_user.find<QTableWidget>("grdStamps")->setCurrentCell(0, 0);
        saveOnFullDiskThenWithRoom("txtStampCount", "30", "SELECT Quantity FROM Stamps");
    }

    void envelopeSizesKeepTheTypedHeight_data() { addRefusalRows(); }
    void envelopeSizesKeepTheTypedHeight()
    {
        m_window = frmEnvelope::showModeless(m_icons.get());
        m_user.setWindow(m_window);
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
        MsgBoxScript::clear();
        const QString name = m_user.text("txtNewEnvelopeName");
        saveOnFullDiskThenWithRoom("txtEnvHgt", "4.5", "SELECT Height FROM Envelopes WHERE Name = ?", {name});
    }

    // A chosen return address with a changed line, stored over the entry: the question and the
    // description asked, then the refusal; the window keeps the typed lines for the next try.
    void returnAddressKeepsTheTypedLines_data() { addRefusalRows(); }
    void returnAddressKeepsTheTypedLines()
    {
        const QString storedLines = "SELECT Line1 || '|' || Line2 FROM ReturnAddresses WHERE Description = 'Home'";
        DataConn.Execute("DELETE FROM ReturnAddresses");
        DataConn.Execute(
            "INSERT INTO ReturnAddresses (Description, Line1, Line2) VALUES ('Home', 'Ann Lee', '1 Main St')");
        DataConn.Execute("INSERT INTO ReturnAddresses (Description, Line1) VALUES ('Office', 'Acme')");
        auto* window = LoadForm<frmAddress>();
        showWindow(window);
        m_user.choose("Rtitle", "Office");
        m_user.choose("Rtitle", "Home");
        QCOMPARE(m_user.text("RLine_2"), QString("1 Main St"));
        m_user.type("RLine_2", "2 New St");
        QVERIFY(window->returnAddressChanged());
        const auto storeAsHome = [window] {
            MsgBoxScript::clear();
            MsgBoxScript::queueAnswer(vbYes);
            MsgBoxScript::queueInput(QString("Home"));
            window->TestReturnAddress();
        };
        fillDisk(DataConn);
        storeAsHome();
        verifyToldNoRoom(contactsFile(), 2);
        QCOMPARE(m_user.text("Rtitle"), QString("Home"));
        QCOMPARE(m_user.text("RLine_1"), QString("Ann Lee"));
        QCOMPARE(m_user.text("RLine_2"), QString("2 New St"));
        QVERIFY(window->returnAddressChanged());
        m_disk->lift();
        QCOMPARE(stored(storedLines), QString("Ann Lee|1 Main St"));
        storeAsHome();
        QCOMPARE(test::WindowDriver::boxTexts().size(), 2); // the questions, no refusal
        QCOMPARE(m_seams->endCount(), 0);
        QVERIFY(!window->returnAddressChanged());
        QCOMPARE(stored(storedLines), QString("Ann Lee|2 New St"));
        QCOMPARE(m_user.text("RLine_2"), QString("2 New St"));
    }

    // The settings record in the control database: the value stays in the settings, and the
    // next save stores it.
    void settingsRecordSaveIsToldAndRetried_data() { addRefusalRows(); }
    void settingsRecordSaveIsToldAndRetried()
    {
        settings().UseINIFile = !ControlDb.tableExists("INI");
        readStoredSettings();
        const bool before = settings().UOpt0;
        settings().UOpt0 = !before;
        fillDisk(ControlDb);
        QVERIFY(rtnSaveINIData(SettingsGroup::UserOptions, 0) != 0);
        verifyToldNoRoom(controlFile());
        QCOMPARE(settings().UOpt0, !before);
        readStoredSettings();
        QCOMPARE(settings().UOpt0, before);
        settings().UOpt0 = !before;
        m_disk->lift();
        QCOMPARE(rtnSaveINIData(SettingsGroup::UserOptions, 0), short(0));
        QCOMPARE(test::WindowDriver::boxTexts(), QStringList());
        readStoredSettings();
        QCOMPARE(settings().UOpt0, !before);
    }

    // The settings file beside the user's other settings: a printer's line offset, a serial port's
    // device or the database's folders that cannot be saved are told, and the stored value stays.
    void settingsFileSaveIsTold_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::newRow("printer line offset") << "offset";
        QTest::newRow("serial port") << "port";
        QTest::newRow("database folder") << "folder";
    }
    void settingsFileSaveIsTold()
    {
        QFETCH(QString, setting);
        const QString home = QFileInfo(QSettings(QSettings::IniFormat, QSettings::UserScope, "rolvek", "x").fileName())
                                 .absoluteDir()
                                 .absolutePath();
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_disk->path());
        const auto restore = qScopeGuard(
            [&] { QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, QFileInfo(home).path()); });
        // Saves the value through the program's own routine, and reads back what is stored.
        const auto save = [&](const QString& value) {
            if (setting == "offset")
                SavePrinterLineOffsetSetting("Office Laser", value.toFloat());
            else if (setting == "port")
                CommPort::setDevicePath(program().ExeName, 2, value);
            else {
                settings().DbLocation = value;
                WriteRegistryKeys(program().ExeName);
            }
        };
        const auto storedValue = [&] {
            if (setting == "offset")
                return QString::number(GetPrinterLineOffsetSetting("Office Laser"));
            if (setting == "port")
                return CommPort::devicePath(program().ExeName, 2);
            return GetSetting(program().ExeName, "Directories", "ADIR");
        };
        const QString first = setting == "offset" ? "-36" : setting == "port" ? "/dev/ttyUSB0" : "/home/user/Book.mdb";
        const QString second = setting == "offset" ? "24" : setting == "port" ? "/dev/ttyACM1" : "/media/user/Book.mdb";
        save(first);
        QCOMPARE(test::WindowDriver::boxTexts(), QStringList());
        QCOMPARE(storedValue(), first);
        m_disk->leaveFree(0);
        save(second);
        const QStringList shown = test::WindowDriver::boxTexts();
        QCOMPARE(shown.size(), 1);
        QVERIFY2(shown.first().startsWith("The setting could not be saved in the settings file '" +
                                          SettingsFileName(program().ExeName) + "'."),
                 qPrintable(shown.first()));
        MsgBoxScript::clear();
        m_disk->lift();
        QCOMPARE(storedValue(), first);
        save(second);
        QCOMPARE(test::WindowDriver::boxTexts(), QStringList());
        QCOMPARE(storedValue(), second);
    }
};

QTEST_MAIN(TestFullDisk)
#include "test_fulldisk.moc"
