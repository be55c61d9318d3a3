#include "SmallDisk.h"
#include "TestSupport.h"

#include "platform/Registry.h"

#include <QFileInfo>
#include <QScopeGuard>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

using namespace rolvek;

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
            QTest::addRow("%s, 4 KiB", name)      << int(kind) << qint64(4096)  << false;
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
};

QTEST_GUILESS_MAIN(TestRegistry)
#include "test_registry.moc"
