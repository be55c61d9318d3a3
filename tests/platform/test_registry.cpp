#include "platform/Registry.h"

#include <QFileInfo>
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
};

QTEST_GUILESS_MAIN(TestRegistry)
#include "test_registry.moc"
