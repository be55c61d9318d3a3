// Who the program is: the program folder, the version text and the splash window's texts.
#include "shell/InitAppInfo.h"
#include "shell/SplashScreen.h"

#include "SqliteShell.h"
#include "TestSupport.h"

#include "platform/files/PrivateFolder.h"
#include "platform/files/SafeFile.h"
#include "platform/db/Connection.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QScopeGuard>
#include <QtTest>

#include <sys/stat.h>

using namespace rolvek;

namespace {

// Gives the permission bits of the entry itself, set-user, set-group and sticky bits included: a
// plain file whose st_mode is 0100600 gives 0600. Because lstat is used, a link is measured and
// not its target. An entry that can't be read gives -1, which equals no real mode, so a missing
// file fails a comparison.
int modeOf(const QString& path)
{
    // The word struct is needed here, since a function called stat hides the type of the same
    // name.
    struct stat info
    {
    };
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
}

// Every entry below the folder with its mode, the folder itself as ".".
QStringList modesBelow(const QString& folder)
{
    // Modes are written in octal without a leading zero, so a folder of mode 0700 gives the row ".
    // 700".
    QStringList modes{". " + QString::number(modeOf(folder), 8)};
    // Without the Hidden filter the mark file .installed-version would be missing from the list.
    // The folder's own row was added above, so the dot entries are filtered out.
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // A link has a mode of its own that says nothing about access to its target, so it gets no
        // row. This lets one expected list serve both before and after a link is added.
        if (!QFileInfo(path).isSymLink())
            modes << QDir(folder).relativeFilePath(path) + " " + QString::number(modeOf(path), 8);
    }
    // A directory is read in no fixed order. Sorting goes by character code: a blank comes before
    // a slash, so "HelpFiles 700" precedes "HelpFiles/rolvek.html 600", and capitals come before
    // small letters. Expected lists must be written in that order.
    modes.sort();
    return modes;
}

} // namespace

// Most tests here are tables: QtTest calls the slot ending in _data first, then runs the test of
// the same name once per row. The tests that need files build their own temporary folders, so no
// test depends on what another left behind.
class TestInitAppInfo : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void versionText_data()
    {
        QTest::addColumn<int>("major");
        QTest::addColumn<int>("minor");
        QTest::addColumn<int>("revision");
        QTest::addColumn<QString>("text");
        // clang-format off
        QTest::newRow("4.3.9") << 4 << 3 << 9 << "4.03.0009";
        QTest::newRow("10.12.123") << 10 << 12 << 123 << "10.12.0123";
        QTest::newRow("1.0.1") << 1 << 0 << 1 << "1.00.0001";
        // Four digits is the least width of the revision, not a limit: 12345 must come through
        // uncut.
        QTest::newRow("wide revision") << 2 << 5 << 12345 << "2.05.12345";
        // clang-format on
    }
    void versionText()
    {
        // QFETCH finds a column by this exact name and type, so a column renamed in the _data slot
        // must be renamed here too.
        QFETCH(int, major);
        QFETCH(int, minor);
        QFETCH(int, revision);
        QFETCH(QString, text);
        QCOMPARE(formatVersionText(major, minor, revision), text);
    }

    void versionNumbers_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("text");
        // clang-format off
        QTest::newRow("build version") << "1.00.0001" << "1.00.0001";
        QTest::newRow("short") << "4.3" << "4.03.0000";
        QTest::newRow("plain") << "10.12.123" << "10.12.0123";
        // clang-format on
    }
    void versionNumbers()
    {
        QFETCH(QString, version);
        QFETCH(QString, text);
        // Starting at -1 makes a part that parseVersion leaves unset show up in the text, where a
        // starting 0 could pass for a parsed one.
        int major = -1, minor = -1, revision = -1;
        parseVersion(version, &major, &minor, &revision);
        QCOMPARE(formatVersionText(major, minor, revision), text);
    }

    void programFolder_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("appFolder");
        // clang-format off
        QTest::newRow("no trailing separator") << "/opt/Rolvek" << "/opt/Rolvek/";
        QTest::newRow("trailing separator") << "/home/ann/Rolvek/" << "/home/ann/Rolvek/";
        // The root already ends in its separator, so a second one must not be added.
        QTest::newRow("root") << "/" << "/";
        QTest::newRow("case kept") << "/Users/ANN/Address Book" << "/Users/ANN/Address Book/";
        // clang-format on
    }
    void programFolder()
    {
        QFETCH(QString, folder);
        QFETCH(QString, appFolder);
        QCOMPARE(programFolderText(folder), appFolder);
    }

    void chooseFolder_data()
    {
        QTest::addColumn<bool>("writable");
        QTest::addColumn<QString>("dataFolder");
        QTest::addColumn<QString>("chosen");
        // clang-format off
        QTest::newRow("portable copy") << true << "/home/ann/.local/share/rolvek" << "/opt/rolvek";
        QTest::newRow("system install") << false << "/home/ann/.local/share/rolvek" << "/home/ann/.local/share/rolvek";
        QTest::newRow("no data folder") << false << "" << "/opt/rolvek";
        // clang-format on
    }
    void chooseFolder()
    {
        QFETCH(bool, writable);
        QFETCH(QString, dataFolder);
        QFETCH(QString, chosen);
        QCOMPARE(chooseProgramFolder("/opt/rolvek", writable, dataFolder), chosen);
    }

    // The installation's files beside the executable win (the build folder, a portable copy); else
    // those of the data folder a system installation put them in; else the executable's folder.
    void installedFilesFolder_data()
    {
        QTest::addColumn<bool>("beside");
        QTest::addColumn<bool>("inDataFolder");
        QTest::addColumn<QString>("relative");
        QTest::addColumn<QString>("chosen");
        // clang-format off
        QTest::newRow("build folder") << true << false << "../share/rolvek" << "bin";
        QTest::newRow("beside wins") << true << true << "../share/rolvek" << "bin";
        QTest::newRow("system installation") << false << true << "../share/rolvek" << "share/rolvek";
        QTest::newRow("none found") << false << false << "../share/rolvek" << "bin";
        QTest::newRow("no data folder built in") << false << true << "" << "bin";
        // clang-format on
    }
    void installedFilesFolder()
    {
        QFETCH(bool, beside);
        QFETCH(bool, inDataFolder);
        QFETCH(QString, relative);
        QFETCH(QString, chosen);
        QTemporaryDir root;
        // The bin folder is made in every row, because a path such as bin/../share/rolvek can be
        // followed on disk only while bin exists.
        QDir().mkpath(root.filePath("bin"));
        if (beside)
            test::writeFile(root.filePath("bin/Installation.ini"), "[Program]\n");
        if (inDataFolder)
            test::writeFile(root.filePath("share/rolvek/Installation.ini"), "[Program]\n");
        // The relative folder is counted from bin, and the strings are compared as they are, so
        // the answer must come back with its ".." resolved: bin and ../share/rolvek give
        // share/rolvek under the root.
        QCOMPARE(rolvek::installedFilesFolder(root.filePath("bin"), relative), root.filePath(chosen));
    }

    // Fills a folder that already holds a database: the missing files must arrive, the executable
    // must stay behind and the existing database must keep its content.
    void fillFromTheInstalledCopy()
    {
        QTemporaryDir installed;
        QTemporaryDir user;
        // The literal is split because E is a hex digit and would otherwise be taken into the \x7f
        // escape.
        test::writeFile(installed.filePath("rolvek"),
                        "\x7f"
                        "ELF",
                        QFile::ExeOwner);
        test::writeFile(installed.filePath("Installation.ini"), "[Program]\nTitle=X\n");
        test::writeFile(installed.filePath("RolvekDB.mdb"), "installed database");
        test::writeFile(installed.filePath("HelpFiles/rolvek.html"), "<html></html>");
        test::writeFile(user.filePath("RolvekDB.mdb"), "the user's contacts");
        QVERIFY(fillProgramFolder(installed.path(), user.path()));
        QVERIFY(!QFileInfo::exists(user.filePath("rolvek")));
        QCOMPARE(test::fileBytes(user.filePath("Installation.ini")), QByteArray("[Program]\nTitle=X\n"));
        QCOMPARE(test::fileBytes(user.filePath("HelpFiles/rolvek.html")), QByteArray("<html></html>"));
        QCOMPARE(test::fileBytes(user.filePath("RolvekDB.mdb")), QByteArray("the user's contacts"));
        // The program's copy has to stay writable by its owner, whatever the installed file
        // allows.
        QVERIFY(QFileInfo(user.filePath("Installation.ini")).permissions() & QFile::WriteOwner);
    }

    // The user's copy is the user's alone whatever the umask: the folder and its folders 0700, every
    // file 0600, a file the program writes there later too; a start that finds it opened closes it
    // again, and leaves alone what a link there points to.
    void aUsersCopyIsTheirsAlone_data()
    {
        QTest::addColumn<int>("mask");
        // clang-format off
        QTest::newRow("umask 022") << 022;
        QTest::newRow("umask 000") << 0;
        // clang-format on
    }
    void aUsersCopyIsTheirsAlone()
    {
        QFETCH(int, mask);
        QTemporaryDir installed;
        QTemporaryDir home;
        // The installed files are readable by group and others, so a copy that took over their
        // permissions would show up in the list of modes.
        test::writeFile(installed.filePath("Installation.ini"), "[Program]\nTitle=X\n",
                        QFile::ReadGroup | QFile::ReadOther);
        test::writeFile(installed.filePath("HelpFiles/rolvek.html"), "<html></html>",
                        QFile::ReadGroup | QFile::ReadOther);
        Connection::CreateLocalDatabase(installed.filePath("RolvekDB.mdb"), {});
        // This folder and its parent don't exist yet, so fillProgramFolder has to create them
        // under the mask being tested.
        const QString user = home.filePath("share/rolvek");
        // The mask belongs to the whole process. It is set only after the installed files are
        // written, and the guard puts it back even when a failed check returns early.
        const mode_t before = ::umask(mode_t(mask));
        const auto restore = qScopeGuard([before] { ::umask(before); });
        QVERIFY(fillProgramFolder(installed.path(), user, "1.00.0002"));
        // Written while the mask is still in force: with mask 022 a file created in the usual way
        // with 0666 would end up 0644, not the 0600 expected below.
        QVERIFY(writeFileSafely(user + "/rolvek.dat", "a list"));
        const QStringList closed{". 700",
                                 ".installed-version 600",
                                 "HelpFiles 700",
                                 "HelpFiles/rolvek.html 600",
                                 "Installation.ini 600",
                                 "RolvekDB.mdb 600",
                                 "rolvek.dat 600"};
        QCOMPARE(modesBelow(user), closed);

        // Opened to all, with a link to a file outside that must stay as it is.
        test::writeFile(home.filePath("outside.txt"), "not the program's");
        ::chmod(QFile::encodeName(home.filePath("outside.txt")).constData(), 0644);
        QVERIFY(QFile::link(home.filePath("outside.txt"), user + "/HelpFiles/link.txt"));
        // The part before the first blank is the path, which works because none of these names
        // contains a blank. The row "." leads to the folder itself.
        for (const QString& entry : closed) {
            const QString path = user + "/" + entry.section(' ', 0, 0);
            ::chmod(QFile::encodeName(path).constData(), QFileInfo(path).isDir() ? 0777 : 0666);
        }
        closeToOthers(user);
        QCOMPARE(modesBelow(user), closed);
        // chmod follows links, so closing link.txt like an ordinary file would have turned this
        // 0644 into 0600.
        QCOMPARE(modeOf(home.filePath("outside.txt")), 0644);
    }

    // A new version of the installation reaches a user's copy filled by another: its help pages,
    // templates and settings file, never a database; a copy the same version filled is left alone.
    void aNewVersionRefreshesAllButTheDatabases_data()
    {
        QTest::addColumn<QString>("filledBy"); // the mark in the user's folder; empty: none
        QTest::addColumn<bool>("refreshed");
        // clang-format off
        QTest::newRow("earlier version") << "1.00.0001" << true;
        QTest::newRow("before the marks") << "" << true;
        QTest::newRow("same version") << "1.00.0002" << false;
        // clang-format on
    }
    void aNewVersionRefreshesAllButTheDatabases()
    {
        QFETCH(QString, filledBy);
        QFETCH(bool, refreshed);
        QTemporaryDir installed;
        QTemporaryDir user;
        test::writeFile(installed.filePath("Installation.ini"), "[Program]\nTitle=New\n");
        test::writeFile(installed.filePath("HelpFiles/rolvek.html"), "new help");
        test::writeFile(installed.filePath("Templates/Address-4x2.lbt"), "label width=4 height=2\n");
        Connection::CreateLocalDatabase(installed.filePath("RolvekDB.mdb"), {});
        test::writeFile(user.filePath("Installation.ini"), "[Program]\nTitle=Old\n");
        test::writeFile(user.filePath("HelpFiles/rolvek.html"), "old help");
        Connection::CreateLocalDatabase(user.filePath("RolvekDB.mdb"), {});
        // The extra table makes the user's database differ from the installed one, so an overwrite
        // can't go unnoticed in the byte comparison below.
        QCOMPARE(test::runSqliteShell(user.filePath("RolvekDB.mdb"), "CREATE TABLE Mine (Name TEXT);").exitCode, 0);
        const QByteArray contacts = test::fileBytes(user.filePath("RolvekDB.mdb"));
        if (!filledBy.isEmpty())
            test::writeFile(user.filePath(".installed-version"), filledBy.toUtf8());

        QVERIFY(fillProgramFolder(installed.path(), user.path(), "1.00.0002"));
        QCOMPARE(test::fileBytes(user.filePath("Installation.ini")),
                 QByteArray(refreshed ? "[Program]\nTitle=New\n" : "[Program]\nTitle=Old\n"));
        QCOMPARE(test::fileBytes(user.filePath("HelpFiles/rolvek.html")),
                 QByteArray(refreshed ? "new help" : "old help"));
        // Expected in the row with the same version too: the user's folder starts without this
        // template, and a missing file is filled in even when existing ones are left alone.
        QCOMPARE(test::fileBytes(user.filePath("Templates/Address-4x2.lbt")), QByteArray("label width=4 height=2\n"));
        QCOMPARE(test::fileBytes(user.filePath("RolvekDB.mdb")), contacts);
        // The mark ends up at the version passed in, whatever it was before, so the next start
        // with that version finds a match.
        QCOMPARE(test::fileBytes(user.filePath(".installed-version")), QByteArray("1.00.0002"));
    }

    void companyTextOnTheSplash_data()
    {
        QTest::addColumn<QString>("companyText");
        QTest::addColumn<QString>("shown");
        // clang-format off
        QTest::newRow("blank after the first only") << "A; B;C" << "A * B *C";
        QTest::newRow("installation's") << "Rolvek Software; 1200 Main Street; Springfield, IL 62701" << "Rolvek Software * 1200 Main Street * Springfield, IL 62701";
        QTest::newRow("no semicolon") << "Rolvek Software" << "Rolvek Software";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("trailing") << "A;" << "A *";
        // clang-format on
    }
    void companyTextOnTheSplash()
    {
        QFETCH(QString, companyText);
        QFETCH(QString, shown);
        QCOMPARE(SplashScreen::companyDisplayText(companyText), shown);
    }
};

// Supplies main, which creates the application object and runs the private slots. The moc file is
// included after it because the Q_OBJECT class is declared in this source file and not in a
// header.
QTEST_MAIN(TestInitAppInfo)
#include "test_initappinfo.moc"
