#include "SmallDisk.h"
#include "TestSupport.h"

#include "platform/dialogs/MsgBox.h"
#include "platform/settings/Registry.h"
#include "platform/settings/SettingKeys.h"

#include <QApplication>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>

#include <sys/stat.h>

using namespace rolvek;

Q_DECLARE_METATYPE(const rolvek::SettingKey*)

namespace {

const QString SaverArgument = "--save-settings";

// Another copy of the program saving settings in the folder: `rounds` keys of its own, each read
// back right after its save. Exit code 0 when every save was reported and read back.
int runSaver(const QStringList& args)
{
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, args.value(0));
    const QString who = args.value(1);
    const int rounds = args.value(2).toInt();
    for (int i = 0; rounds == 0 || i < rounds; ++i) {
        const QString key = who + QString::number(i % 1000);
        if (!SaveSetting("rolvek", "Race", key, QString::number(i))) {
            std::fprintf(stderr, "%s: save %d refused\n", qPrintable(who), i);
            return 1;
        }
        if (GetSetting("rolvek", "Race", key) != QString::number(i)) {
            std::fprintf(stderr, "%s: save %d read back as %s\n", qPrintable(who), i,
                         qPrintable(GetSetting("rolvek", "Race", key)));
            return 1;
        }
        if (i == 0) {
            // Tells a watching test that the saves are under way.
            std::printf("saving\n");
            std::fflush(stdout);
        }
    }
    return 0;
}

// The settings of a test function in a folder of their own, the test's folder again afterwards.
struct OwnSettingsFolder
{
    explicit OwnSettingsFolder(QString restoreTo) : m_restoreTo(std::move(restoreTo))
    {
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_dir.path());
    }
    ~OwnSettingsFolder() { QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_restoreTo); }
    OwnSettingsFolder(const OwnSettingsFolder&) = delete;
    OwnSettingsFolder& operator=(const OwnSettingsFolder&) = delete;
    QString filePath(const QString& name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
    QString m_restoreTo;
};

QStringList hiddenEntries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

} // namespace

// The program's settings file holds its folders and connection: the user's alone.
class TestRegistry : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    static int modeOf(const QString& path)
    {
        struct stat st
        {
        };
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
    }

private Q_SLOTS:
    void initTestCase() { QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_dir.path()); }

    void settingsFilesArePrivate_data()
    {
        QTest::addColumn<bool>("existedOpen"); // a file readable by all from an earlier run
        // clang-format off
        QTest::newRow("new file") << false;
        QTest::newRow("earlier file readable by all") << true;
        // clang-format on
    }
    void settingsFilesArePrivate()
    {
        QFETCH(bool, existedOpen);
        const QString program = m_dir.filePath("rolvek/rolvek.ini");
        const QString machine = m_dir.filePath("rolvek/machine.ini");
        QFile::remove(program);
        QFile::remove(machine);
        if (existedOpen) {
            QDir().mkpath(m_dir.filePath("rolvek"));
            for (const QString& path : {program, machine}) {
                QFile f(path);
                QVERIFY(f.open(QIODevice::WriteOnly));
                f.write("[Directories]\n");
                f.close();
                QVERIFY(f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
            }
        }
        SaveSetting("rolvek", "Directories", "ADIR", "/home/user/Contacts");
        QVERIFY(MachineRegistry::write("SOFTWARE\\Rolvek", "Key Press Time", "250"));
        for (const QString& path : {program, machine}) {
            QVERIFY2(QFile::exists(path), qPrintable(path));
            QCOMPARE(modeOf(path), 0600);
        }
        QCOMPARE(GetSetting("rolvek", "Directories", "ADIR"), QString("/home/user/Contacts"));
    }

    // A settings file read once is read again whenever it changed, however it changed: rewritten
    // in place to the same size, replaced by another copy's save, or removed.
    void aChangedFileIsReadAgain_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("expected");
        // clang-format off
        QTest::newRow("rewritten in place, same size") << "in place" << "/b";
        QTest::newRow("replaced by another copy's save") << "replaced" << "/b";
        QTest::newRow("removed") << "removed" << "(default)";
        // clang-format on
    }
    void aChangedFileIsReadAgain()
    {
        QFETCH(QString, how);
        QFETCH(QString, expected);
        const OwnSettingsFolder folder(m_dir.path());
        const QString path = folder.filePath("rolvek/rolvek.ini");
        test::writeFile(path, "[Directories]\nADIR=/a\n");
        // Written a while ago, as a file the program has read before usually was.
        QFile written(path);
        QVERIFY(written.open(QIODevice::ReadWrite));
        QVERIFY(written.setFileTime(QDateTime::currentDateTime().addSecs(-60), QFileDevice::FileModificationTime));
        written.close();
        QCOMPARE(GetSetting("rolvek", "Directories", "ADIR"), QString("/a"));
        if (how == "in place") {
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadWrite));
            const QByteArray bytes = file.readAll().replace("ADIR=/a", "ADIR=/b");
            QVERIFY(file.seek(0));
            QCOMPARE(file.write(bytes), bytes.size());
        } else if (how == "replaced") {
            // As a save replaces it: a new file renamed over the old one.
            test::writeFile(path + ".new", test::fileBytes(path).replace("ADIR=/a", "ADIR=/b"));
            QVERIFY(::rename(QFile::encodeName(path + ".new").constData(), QFile::encodeName(path).constData()) == 0);
        } else {
            QVERIFY(QFile::remove(path));
        }
        QCOMPARE(GetSetting("rolvek", "Directories", "ADIR", "(default)"), expected);
    }

    // A save on a full disk says so and leaves the stored settings byte for byte; QSettings alone
    // would put a cut file in their place and report no error.
    void fullDiskKeepsTheSettings_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<qint64>("room");
        QTest::addColumn<bool>("saved");
        for (const auto kind : {test::SmallDisk::Injected, test::SmallDisk::Tmpfs}) {
            const char* name = kind == test::SmallDisk::Tmpfs ? "tmpfs" : "injected";
            // clang-format off
            QTest::addRow("%s, full", name)       << int(kind) << qint64(0)     << false;
            QTest::addRow("%s, 512 bytes", name)  << int(kind) << qint64(512)   << false;
            QTest::addRow("%s, 2 KiB", name)      << int(kind) << qint64(2048)  << false;
            QTest::addRow("%s, 3 KiB", name)      << int(kind) << qint64(3072)  << false;
            QTest::addRow("%s, 64 KiB", name)     << int(kind) << qint64(65536) << true;
            // clang-format on
        }
    }
    void fullDiskKeepsTheSettings()
    {
        QFETCH(int, kind);
        QFETCH(qint64, room);
        QFETCH(bool, saved);
        test::SmallDisk disk{test::SmallDisk::Kind(kind)};
        QVERIFY2(disk.isValid(), test::SmallDisk::NotReady);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, disk.path());
        const auto restore =
            qScopeGuard([&] { QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_dir.path()); });
        QByteArray old = "[Directories]\nADIR=/home/user/Contacts\n\n[Printer%20Line%20Offset]\n";
        for (int i = 0; i < 200; ++i)
            old += "Printer" + QByteArray::number(i) + "=" + QByteArray::number(i * 15) + "\n";
        const QString file = disk.file("rolvek/rolvek.ini");
        test::writeFile(file, old);
        disk.leaveFree(room);
        const bool result = SaveSetting("rolvek", "Directories", "ADIR", "/home/user/Elsewhere");
        disk.lift();
        qInfo("%s: settings of %lld bytes, %lld free: %s", qPrintable(disk.kindName()), qint64(old.size()), room,
              result ? "saved" : "refused, old file kept");
        QCOMPARE(result, saved);
        QCOMPARE(QDir(disk.file("rolvek")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{"rolvek.ini"});
        QCOMPARE(GetSetting("rolvek", "Printer Line Offset", "Printer59"), QString("885"));
        if (saved) {
            QCOMPARE(GetSetting("rolvek", "Directories", "ADIR"), QString("/home/user/Elsewhere"));
            QCOMPARE(modeOf(file), 0600);
            return;
        }
        QCOMPARE(test::fileBytes(file), old);
        QCOMPARE(GetSetting("rolvek", "Directories", "ADIR"), QString("/home/user/Contacts"));
    }

    // A settings file that cannot be read is kept aside byte for byte and told once, whether the
    // start finds it or a save; a fresh file takes the saves, and the next start tells nothing.
    void unreadableSettingsAreKeptAside_data()
    {
        QTest::addColumn<QByteArray>("damaged");
        QTest::addColumn<bool>("foundAtStart");
        const QByteArray binary("\x7f"
                                "ELF\x02\x01\0\0[\x03\xff\xfe=\x80\n[Dir\x01",
                                18);
        const QByteArray unclosed = "[Directories\nADIR=/home/user/Book.mdb\n";
        const QByteArray nul("[Directories]\nADIR=/home/user/\0Book.mdb\n", 40);
        for (const bool atStart : {true, false}) {
            const char* when = atStart ? "at start" : "at a save";
            // clang-format off
            QTest::addRow("binary garbage, %s", when)       << binary   << atStart;
            QTest::addRow("section never closed, %s", when) << unclosed << atStart;
            QTest::addRow("NUL in a value, %s", when)       << nul      << atStart;
            // clang-format on
        }
    }
    void unreadableSettingsAreKeptAside()
    {
        QFETCH(QByteArray, damaged);
        QFETCH(bool, foundAtStart);
        QTemporaryDir config;
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, config.path());
        MsgBoxScript::enable();
        const auto restore = qScopeGuard([&] {
            MsgBoxScript::disable();
            QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_dir.path());
        });
        const QString file = config.filePath("rolvek/rolvek.ini");
        const QString aside = file + ".unreadable";
        test::writeFile(file, damaged);
        if (foundAtStart) {
            KeepUnreadableSettingsAside("rolvek");
            QCOMPARE(hiddenEntries(config.filePath("rolvek")), (QStringList{"rolvek.ini", "rolvek.ini.unreadable"}));
            QCOMPARE(modeOf(file), 0600);
        }
        QString why;
        QVERIFY2(SaveSetting("rolvek", "Directories", "ADIR", "/home/user/Elsewhere", &why), qPrintable(why));
        KeepUnreadableSettingsAside("rolvek");
        QCOMPARE(MsgBoxScript::shown().size(), 1);
        QCOMPARE(MsgBoxScript::last().text, "The settings file '" + file +
                                                "' could not be read. It has been kept as '" + aside +
                                                "' and a new settings file begun.\r\n" +
                                                "Settings kept there (folders, serial ports, printer offsets) take "
                                                "their usual values until set again.");
        QCOMPARE(test::fileBytes(aside), damaged);
        QCOMPARE(GetSetting("rolvek", "Directories", "ADIR"), QString("/home/user/Elsewhere"));
        QCOMPARE(hiddenEntries(config.filePath("rolvek")), (QStringList{"rolvek.ini", "rolvek.ini.unreadable"}));
        // Damaged again: the first file kept aside stays as it is.
        test::writeFile(file, damaged + "again");
        KeepUnreadableSettingsAside("rolvek");
        QCOMPARE(test::fileBytes(aside), damaged);
        QCOMPARE(test::fileBytes(aside + "-2"), damaged + "again");
        QCOMPARE(MsgBoxScript::shown().size(), 2);
    }

    // A save is one read and one write of the settings file, beside it: a temporary folder that is
    // missing or full stops nothing. The settings folder full is told as such, the file kept.
    void aSaveNeedsOnlyTheSettingsFolder_data()
    {
        QTest::addColumn<QString>("full"); // the folder with no room left
        QTest::addColumn<bool>("saved");
        // clang-format off
        QTest::newRow("temporary folder missing") << "none"     << true;
        QTest::newRow("temporary folder full")    << "temp"     << true;
        QTest::newRow("settings folder full")     << "settings" << false;
        // clang-format on
    }
    void aSaveNeedsOnlyTheSettingsFolder()
    {
        QFETCH(QString, full);
        QFETCH(bool, saved);
        test::SmallDisk disk;
        QVERIFY2(disk.isValid(), test::SmallDisk::NotReady);
        QTemporaryDir elsewhere;
        const QString settingsRoot = full == "settings" ? disk.path() : elsewhere.path();
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsRoot);
        const QByteArray tmpBefore = qgetenv("TMPDIR");
        qputenv("TMPDIR", (full == "temp" ? disk.path() : elsewhere.filePath("no such folder")).toLocal8Bit());
        const auto restore = qScopeGuard([&] {
            disk.lift();
            qputenv("TMPDIR", tmpBefore);
            QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_dir.path());
        });
        const QString file = settingsRoot + "/rolvek/rolvek.ini";
        const QByteArray old = "[Directories]\nADIR=/home/user/Contacts\n";
        test::writeFile(file, old);
        disk.leaveFree(0);
        QString why;
        QCOMPARE(SaveSetting("rolvek", "Directories", "ADIR", "/home/user/Elsewhere", &why), saved);
        disk.lift();
        if (saved) {
            QCOMPARE(GetSetting("rolvek", "Directories", "ADIR"), QString("/home/user/Elsewhere"));
            return;
        }
        QCOMPARE(why, "The folder '" + settingsRoot + "/rolvek' is full. Free some space there, then set it again.");
        QCOMPARE(test::fileBytes(file), old);
        QVERIFY(SaveSetting("rolvek", "Directories", "ADIR", "/home/user/Elsewhere", &why));
        QCOMPARE(GetSetting("rolvek", "Directories", "ADIR"), QString("/home/user/Elsewhere"));
    }

    // Every key of the settings file through its table: absent, it reads its default; written, it
    // is stored under its section and name as earlier versions wrote them, and read back.
    void everyKeyThroughTheTable_data()
    {
        QTest::addColumn<const SettingKey*>("key");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("fallback"); // read while nothing is stored
        QTest::addColumn<QString>("fileKey");  // as QSettings finds it in the file
        QTest::addColumn<QString>("value");
        // clang-format off
        QTest::newRow("database folder") << &SettingKeys::DatabaseFolder      << ""             << ""                      << "Directories/ADIR"                   << "/home/user/Book.mdb";
        QTest::newRow("program folder")  << &SettingKeys::ProgramFolder       << ""             << ""                      << "Directories/DDIR"                   << "/opt/rolvek/";
        QTest::newRow("network folder")  << &SettingKeys::NetworkFolder       << ""             << ""                      << "Directories/NDIR"                   << "//server/rolvek/";
        QTest::newRow("serial port")     << &SettingKeys::SerialPortDevice    << "3"            << "/dev/ttyS2"            << "Serial Ports/COM3"                  << "/dev/ttyUSB0";
        QTest::newRow("line offset")     << &SettingKeys::PrinterLineOffset   << "Office%20Jet" << "0"                     << "Printer Line Offset/Office%20Jet"   << "-36";
        QTest::newRow("PDF margin")      << &SettingKeys::PdfPrinterMargin    << ""             << "0.25"                  << "PDF Printer/Margin"                 << "0.5";
        QTest::newRow("answer time-out") << &SettingKeys::DialerAnswerTimeout << ""             << "60"                    << "Dialer/Answer Timeout"              << "45";
        QTest::newRow("ZIP+4 site")      << &SettingKeys::ZipPlus4Site        << ""             << "https://zip4.usps.com" << "Web/ZIP4Site"                       << "http://127.0.0.1:8080";
        // clang-format on
    }
    void everyKeyThroughTheTable()
    {
        QFETCH(const SettingKey*, key);
        QFETCH(QString, item);
        QFETCH(QString, fallback);
        QFETCH(QString, fileKey);
        QFETCH(QString, value);
        const OwnSettingsFolder config(m_dir.path());
        const QString defaultItem = item.isEmpty() ? QString() : QString::number(item.toInt() - 1);
        QCOMPARE(ReadSetting("rolvek", *key, item, defaultItem), fallback);
        QVERIFY(WriteSetting("rolvek", *key, value, item));
        QCOMPARE(ReadSetting("rolvek", *key, item, defaultItem), value);
        const QSettings file(config.filePath("rolvek/rolvek.ini"), QSettings::IniFormat);
        QCOMPARE(file.allKeys(), QStringList{fileKey});
        QCOMPARE(file.value(fileKey).toString(), value);
        if (key->kind == SettingKind::Number)
            QCOMPARE(ReadSettingNumber("rolvek", *key, item), value.toDouble());
    }

    // The network folder as earlier versions spelt it is still read; its own spelling wins.
    void networkFolderOfEitherSpelling()
    {
        const OwnSettingsFolder config(m_dir.path());
        test::writeFile(config.filePath("rolvek/rolvek.ini"), "[Directories]\nNDir=//old/server/\n");
        QCOMPARE(ReadSetting("rolvek", SettingKeys::NetworkFolder), QString("//old/server/"));
        QVERIFY(WriteSetting("rolvek", SettingKeys::NetworkFolder, "//new/server/"));
        QCOMPARE(ReadSetting("rolvek", SettingKeys::NetworkFolder), QString("//new/server/"));
    }

    // Several keys of one section saved in one change, each under its name in the table; nothing to
    // save writes no file.
    void severalKeysThroughTheTableInOneSave()
    {
        const OwnSettingsFolder config(m_dir.path());
        const QString path = config.filePath("rolvek/rolvek.ini");
        QVERIFY(WriteSettings("rolvek", {}));
        QVERIFY(!QFileInfo::exists(path));
        QVERIFY(WriteSettings("rolvek", {{SettingKeys::DatabaseFolder, "/home/user/Book.mdb"},
                                         {SettingKeys::NetworkFolder, "//server/rolvek/"}}));
        const QSettings file(path, QSettings::IniFormat);
        QCOMPARE(file.allKeys(), (QStringList{"Directories/ADIR", "Directories/NDIR"}));
        QCOMPARE(ReadSetting("rolvek", SettingKeys::DatabaseFolder), QString("/home/user/Book.mdb"));
        QCOMPARE(ReadSetting("rolvek", SettingKeys::NetworkFolder), QString("//server/rolvek/"));
    }

    // A number outside its key's bounds, or no number, reads as the key's default.
    void numbersOutsideTheirBoundsReadAsTheDefault_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<double>("read");
        // clang-format off
        QTest::newRow("within")     << "30"   << 30.0;
        QTest::newRow("lowest")     << "1"    << 1.0;
        QTest::newRow("highest")    << "600"  << 600.0;
        QTest::newRow("below")      << "0.5"  << 60.0;
        QTest::newRow("above")      << "601"  << 60.0;
        QTest::newRow("no number")  << "soon" << 60.0;
        QTest::newRow("not finite") << "inf"  << 60.0;
        QTest::newRow("blanks")     << " 45 " << 45.0;
        // clang-format on
    }
    void numbersOutsideTheirBoundsReadAsTheDefault()
    {
        QFETCH(QString, stored);
        const OwnSettingsFolder config(m_dir.path());
        QVERIFY(WriteSetting("rolvek", SettingKeys::DialerAnswerTimeout, stored));
        QTEST(ReadSettingNumber("rolvek", SettingKeys::DialerAnswerTimeout), "read");
    }

    // Two copies of the program saving the same settings file at once: each save rereads the file
    // under the lock, so every reported save is there afterwards.
    void twoCopiesSavingKeepEachOthersSaves()
    {
        QTemporaryDir config;
        constexpr int Rounds = 60;
        QList<QProcess*> copies;
        for (const QString who : {"a", "b"}) {
            auto* copy = new QProcess(this);
            copy->setProcessChannelMode(QProcess::ForwardedChannels);
            copy->start(QCoreApplication::applicationFilePath(),
                        {SaverArgument, config.path(), who, QString::number(Rounds)});
            copies << copy;
        }
        for (QProcess* copy : std::as_const(copies)) {
            QVERIFY(copy->waitForFinished(120000));
            QCOMPARE(copy->exitStatus(), QProcess::NormalExit);
            QCOMPARE(copy->exitCode(), 0);
            delete copy;
        }
        const QSettings written(config.filePath("rolvek/rolvek.ini"), QSettings::IniFormat);
        QStringList lost;
        for (const QString who : {"a", "b"})
            for (int i = 0; i < Rounds; ++i)
                if (written.value("Race/" + who + QString::number(i)).toString() != QString::number(i))
                    lost << who + QString::number(i);
        QCOMPARE(lost, QStringList());
        QCOMPARE(hiddenEntries(config.filePath("rolvek")), QStringList{"rolvek.ini"});
    }

    // A copy killed while it saves leaves nothing in the settings folder but the settings once the
    // next save has run (a lock it left is taken over); what earlier versions left there goes at
    // the next start.
    void killedSavesLeaveNothingAfterTheNextSave()
    {
        QTemporaryDir config;
        QTemporaryDir scratch;
        const QString folder = config.filePath("rolvek");
        for (int kill = 0; kill < 8; ++kill) {
            QProcess copy;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert("TMPDIR", scratch.path());
            copy.setProcessEnvironment(env);
            copy.start(QCoreApplication::applicationFilePath(), {SaverArgument, config.path(), "k", "0"});
            QVERIFY(copy.waitForStarted());
            // Killed at a different point of its saves each time, once the first has been made: a
            // slow start (a loaded machine, a sanitizer build) must not end the copy before it saves.
            QVERIFY(copy.waitForReadyRead(60000));
            QTest::qWait(7 + 37 * kill);
            copy.kill();
            QVERIFY(copy.waitForFinished());
        }
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, config.path());
        const auto restore =
            qScopeGuard([&] { QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_dir.path()); });
        QVERIFY(SaveSetting("rolvek", "Race", "after", "1"));
        QCOMPARE(hiddenEntries(folder).join(", "), QString("rolvek.ini"));
        QCOMPARE(GetSetting("rolvek", "Race", "after"), QString("1"));
        QVERIFY(!GetSetting("rolvek", "Race", "k0").isEmpty());
        // An earlier version's scratch folder, left by a kill, goes at the start.
        QDir().mkpath(folder + "/.settings-Ab12Cd");
        test::writeFile(folder + "/.settings-Ab12Cd/changed.ini", "[Race]\n");
        ClearSettingsLeftovers("rolvek");
        QCOMPARE(hiddenEntries(folder).join(", "), QString("rolvek.ini"));
    }
};

int main(int argc, char** argv)
{
    if (argc > 1 && argv[1] == SaverArgument) {
        QCoreApplication saver(argc, argv);
        return runSaver(QCoreApplication::arguments().mid(2));
    }
    // The boxes a damaged file brings stand over the window in use.
    QApplication app(argc, argv);
    TestRegistry test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "test_registry.moc"
