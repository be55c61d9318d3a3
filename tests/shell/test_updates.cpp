/*
 * Drives the program's update check from the version file to the started installer or the opened
 * download page, against a loopback server that the tests fill themselves. An Updates fixture sets
 * up a program folder, a site and a signing key. A test then publishes files or sets a route,
 * queues the answer to the offer and calls mnuUpdateCheck_Click. The outcome is read from what was
 * recorded: message boxes, server requests, shell calls, the run log and the Updates folder. The
 * zips are built once in initTestCase and shared, while the settings and database connections are
 * global, so Updates and cleanup() reset what the tests depend on.
 */
#include "../platform/test_http_server.h"
#include "../platform/test_manifest_signer.h"
#include "ScopedValue.h"
#include "TestSupport.h"

#include "common/InstallSettings.h"
#include "common/Messages.h"
#include "common/ProgramIdentity.h"
#include "common/RunLog.h"
#include "data/modOpenControlDB.h"
#include "data/modOpenDatabases.h"
#include "platform/dialogs/MsgBox.h"
#include "platform/system/Shell.h"
#include "platform/db/Connection.h"
#include "shell/MainMenu.h"
#include "shell/modUpdates.h"

#include <QAction>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

#include <algorithm>

using namespace rolvek;

namespace {

const QString CrLf = "\r\n";
const QByteArray Installer = "#!/bin/sh\necho installing\n";

// The update site: the test's own loopback server over a folder of the test's own.
class Site
{
public:
    // The members are initialised in the order they are declared, and each builds on an earlier
    // one: folder and server need root, base needs server. Reordering them would read a member
    // before it exists.
    QTemporaryDir root;
    QString folder = root.filePath("ROLVEK") + "/";
    // Serves the parent of folder, so the paths it is asked for begin with /ROLVEK/, as in
    // "/ROLVEK/version.txt".
    test::TestServer server{root.path()};
    QString base = server.base();

    // filePath() only composes a name; the folder itself is created here.
    Site() { QDir().mkpath(folder); }
    // Touches only the one file, not SHA256SUMS. Putting a listed name again therefore leaves the
    // signed list describing the old bytes, which the "tampered file" row uses.
    void put(const QString& name, const QByteArray& bytes) { test::writeBytes(folder + name, bytes); }
    // The paths the server was asked for so far.
    QStringList requests() const { return server.requested; }
};

// Zips of the given files, made once with python's zipfile; each ends up in `into` under its name.
void makeZips(const QMap<QString, QMap<QString, QByteArray>>& zips, const QString& into)
{
    // Holds the input files until python has packed them, and goes when the function returns.
    QTemporaryDir dir;
    // Each argument is one zip: its output path, then its input files, joined by "|", so no path
    // may contain that character. The script stores a file under the last part of its path, which
    // makes these zips flat: "/a/good.zip|/b/0/Notes.txt|/b/0/Urolvek" gives the entries Notes.txt
    // and Urolvek.
    QStringList args{"-c", "import sys, zipfile\n"
                           "for entry in sys.argv[1:]:\n"
                           "    out, *paths = entry.split('|')\n"
                           "    with zipfile.ZipFile(out, 'w') as z:\n"
                           "        for p in paths:\n"
                           "            z.write(p, p.split('/')[-1])\n"};
    // Numbers an input folder for each zip, because several zips hold a file of the same name with
    // different contents: Urolvek in good.zip and in evil.zip would otherwise overwrite each
    // other.
    int n = 0;
    for (auto zip = zips.begin(); zip != zips.end(); ++zip) {
        QStringList entry{into + "/" + zip.key()};
        const QString files = dir.filePath(QString::number(n++));
        QDir().mkpath(files);
        for (auto it = zip->begin(); it != zip->end(); ++it) {
            test::writeBytes(files + "/" + it.key(), it.value());
            entry << files + "/" + it.key();
        }
        args << entry.join('|');
    }
    QProcess py;
    py.start("python3", args);
    // waitForFinished() is also false when python3 could not be started. qFatal ends the whole
    // run, since the tests that use the zips would mean nothing without them.
    if (!py.waitForFinished(60000) || py.exitCode() != 0)
        qFatal("zip failed: %s", py.readAllStandardError().constData());
}

// A zip with entries under the given names: a value starting "->" is a link to that target.
void makeZipWithLinks(const QString& out, const QList<QPair<QString, QByteArray>>& entries)
{
    // After the output path the arguments alternate between name and content, which the script
    // pairs up with the two slices. create_system 3 marks an entry as made on Unix, so the upper
    // 16 bits of external_attr are read as its file mode: 0o120777 is a symbolic link whose
    // content is its target, 0o100755 an executable plain file. Names are stored as given, so an
    // entry may lie below a link.
    QStringList args{"-c",
                     "import sys, zipfile\n"
                     "with zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
                     "    for name, data in zip(sys.argv[2::2], sys.argv[3::2]):\n"
                     "        info = zipfile.ZipInfo(name)\n"
                     "        info.create_system = 3\n"
                     "        if data.startswith('->'):\n"
                     "            info.external_attr = 0o120777 << 16\n"
                     "            data = data[2:]\n"
                     "        else:\n"
                     "            info.external_attr = 0o100755 << 16\n"
                     "        z.writestr(info, data)\n",
                     out};
    // Keeps the order of the list, which matters for linkdir.zip: the link "out" has to come
    // before "out/Urolvek" for an unpacker to meet the link first.
    for (const auto& [name, data] : entries)
        args << name << QString::fromUtf8(data);
    QProcess py;
    py.start("python3", args);
    if (!py.waitForFinished(60000) || py.exitCode() != 0)
        qFatal("zip failed: %s", py.readAllStandardError().constData());
}

// One folder for the whole run, created at the first call and removed when the program exits. It
// is a function's static, so it is not created before main() starts.
QTemporaryDir& zipFolder()
{
    static QTemporaryDir dir;
    return dir;
}

// The bytes of a zip that initTestCase has made; the name must be one of those.
QByteArray zipOf(const QString& name)
{
    return test::fileBytes(zipFolder().filePath(name));
}

// The program folder, the update site and the publisher's key, with the key installed.
struct Updates
{
    test::Seams seams;
    // Inside this struct the name program means this member and hides the function, which is why
    // the code below writes rolvek::program().
    test::TempProgramFolder program;
    Site site;
    // Signs the published lists. The "signed by another key" row depends on a second Signer having
    // a different public key.
    test::Signer signer;
    // Stands for places outside the program folder: the shared database and the user's own
    // documents are put here.
    QTemporaryDir data;

    test::WindowInUse inUse{"Main Menu"};
    // With installKey false the PublicKey entry is left without a value, which is the case of a
    // copy that has no update key.
    Updates(bool installKey = true)
    {
        // Has to come first: the lines below, and setInstallation(), find their files through the
        // AppFolder of this identity.
        test::setProgramIdentity(program.path());
        // Sends the check to the loopback site. Expected addresses are built from the same base,
        // such as base + "/ROLVEK/download.html".
        settings().Web2URL = site.base;
        // The connection is global. Starting closed means a test that looks at its state has
        // opened it itself.
        DataConn.Close();
        QDir().mkpath(rolvek::program().AppFolder + "Updates");
        setKey(installKey ? signer.publicKey() : QString());
    }
    void setKey(const QString& key) { setInstallation("PublicKey", key); }
    void setInstallation(const QString& key, const QString& value)
    {
        QString ini = QString::fromUtf8(test::fileBytes(rolvek::program().AppFolder + "Installation.ini"));
        // Changes an entry that is already in the file; a key without a line of its own is not
        // added. (?m) lets ^ and $ match at each line, so only that line changes:
        // "MaxDownloadSeconds" with "2" leaves "MaxDownloadSeconds=2". The key goes into the
        // pattern unescaped, so it must be a plain word.
        ini.replace(QRegularExpression("(?m)^" + key + "=.*$"), key + "=" + value);
        test::writeBytes(rolvek::program().AppFolder + "Installation.ini", ini.toUtf8());
    }
    // Publishes files with a signed list of them; `unsigned_` are put up without being listed.
    void publish(const QMap<QString, QByteArray>& files, bool sign = true)
    {
        // Gathers one checksum line for each file. The signature is made over exactly these bytes,
        // so the list and its signature have to be written from the same value.
        QByteArray sums;
        for (auto it = files.begin(); it != files.end(); ++it) {
            site.put(it.key(), it.value());
            sums += test::sumLine(it.value(), it.key().toUtf8());
        }
        // Replaces the list as a whole. After a second publish() only the files of that call are
        // listed, though files put up earlier stay on the site.
        site.put("SHA256SUMS", sums);
        if (sign)
            site.put("SHA256SUMS.sig", signer.sign(sums));
    }
    // The packed update with the program's own installer, and the rest of an automatic update.
    void publishPackedUpdate(const QString& versionFile)
    {
        site.put("version.txt", versionFile.toUtf8());
        // Puts up no file named "Update". That is what leads the check to the zip: where the site
        // offers an installer of its own, as in automaticInstaller(), the zip is not fetched.
        publish({{"Update.zip", zipOf("good.zip")}, {"ReadMe.txt", "read me"}, {"version.txt", versionFile.toUtf8()}});
    }
    // The texts in the order the boxes were shown, the offer among them, so comparing the whole
    // list also catches a box too many.
    QStringList boxTexts() const
    {
        QStringList texts;
        for (const MsgBoxRecord& b : MsgBoxScript::shown())
            texts << b.text;
        return texts;
    }
    QStringList updateFiles() const { return QDir(rolvek::program().AppFolder + "Updates").entryList(QDir::Files); }
    // Everything left in Updates/: files, folders and links, broken ones among them.
    QStringList updateEntries() const
    {
        // QDir::System is needed for links whose target does not exist, and Hidden for names that
        // start with a dot; AllEntries alone would pass over both and make the folder look empty.
        return QDir(rolvek::program().AppFolder + "Updates")
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }
};

// The whole text of the offer, compared character for character, with the double space after the
// bracket. The version named in it as the program's own, 4.03.0009, is the one the rows of
// check_data() are older than, equal to or newer than.
QString offer(const QString& version)
{
    return "A new version (V" + version +
           ")  of the Rolvek Address Book has been released.\r\n\r\n"
           "This program version is V4.03.0009.\r\n\r\n"
           "Would you like to download an update for this application now?";
}

// Seven fields separated by tabs: version, download page, instructions, counter page, two empty
// ones and "auto" in the seventh place. Without that last field the check takes the manual path,
// as manualPath() shows.
const QString AutoVersion = "4.04.0000\tdownload.html\tinstructions.txt\tcount.txt\t\t\tauto";

const QString NoConnection =
    "There was a problem accessing the internet update web site.\r\n\r\n"
    "Make sure that you have an active internet connection and try again.\r\n\r\n"
    "Should the problem persist, please contact Technical Support by going to our web site.\r\n";

// Ends in a blank line because the reason for the failure follows it. DownloadPageNext then
// supplies the full stop after the reason, so a complete box reads DownloadFailed + reason +
// DownloadPageNext.
const QString DownloadFailed = "An error occured while downloading the application update files.\r\n"
                               "Please try the Update Process again.  If the problem persists, Please contact "
                               "Technical Support.\r\n\r\n";
const QString DownloadPageNext = ".\r\n\r\nThe download page will be opened instead.";

QStringList logLines()
{
    // The log separates its entries with CR LF. If the file ends in a line break, the last element
    // of the list is empty.
    return QString::fromLocal8Bit(test::fileBytes(program().AppFolder + "rolvek.log")).split("\r\n");
}

} // namespace

// Qt Test calls initTestCase() once, then runs each test once for every row of its _data function,
// with cleanup() after each run. Tests that run a check build their own Updates, so no row sees
// the files or requests of another.
class TestUpdates : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // good.zip and evil.zip name their installer alike and differ in its content, so only a
        // checksum tells them apart. empty.zip is a sound zip without an installer.
        makeZips({{"good.zip", {{"Urolvek", Installer}, {"Notes.txt", "notes"}}},
                  {"evil.zip", {{"Urolvek", "#!/bin/sh\necho evil\n"}}},
                  {"empty.zip", {{"Notes.txt", "notes"}}}},
                 zipFolder().path());
        // The links in the packs hold this path as text, so refused() has to create its folder
        // under the same name.
        const QString outside = zipFolder().filePath("outside");
        // The link bears the name of the script the update generates. Were it unpacked, writing
        // Update.sh would write to a file in the outside folder instead.
        makeZipWithLinks(zipFolder().filePath("linkscript.zip"),
                         {{"Urolvek", Installer}, {"Update.sh", "->" + outside.toUtf8() + "/Update.sh"}});
        // Here the folder is the link: unpacking "out/Urolvek" through it would land outside. The
        // proper Urolvek at the top leaves the link as the only ground for refusal.
        makeZipWithLinks(zipFolder().filePath("linkdir.zip"),
                         {{"out", "->" + outside.toUtf8()}, {"out/Urolvek", Installer}, {"Urolvek", Installer}});
        // Has files in subfolders only, so the refusal must also clear away nested folders, not
        // just files.
        makeZipWithLinks(zipFolder().filePath("subfolder.zip"), {{"sub/Notes.txt", "notes"}, {"sub/deep/x", "x"}});
    }

    // No database stays open into the next test or the end of the run.
    void cleanup()
    {
        // Closed here and not at the end of the tests, because a failing QCOMPARE or QVERIFY
        // returns from its test at once; cleanup() still runs then.
        ControlDb.Close();
        DataConn.Close();
    }

    void versionFileFields_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("count");
        QTest::addColumn<QStringList>("fields");
        // clang-format off
        QTest::newRow("three") << "4.04.0000\tpage.html\tread.txt" << 3 << QStringList{"4.04.0000", "page.html", "read.txt", "", "", "", ""};
        // An empty text counts as one empty field, not as none.
        QTest::newRow("empty") << "" << 1 << QStringList{"", "", "", "", "", "", ""};
        // The line break stays part of the last field, so whoever uses that field has to cope with
        // it; check_data() has a row where the version itself carries one.
        QTest::newRow("trailing break stays") << "4.1\tp\r\n" << 2 << QStringList{"4.1", "p\r\n", "", "", "", "", ""};
        // The count stops at seven and the fields beyond are dropped, here 8 and 9.
        QTest::newRow("more than seven") << "1\t2\t3\t4\t5\t6\t7\t8\t9" << 7 << QStringList{"1", "2", "3", "4", "5", "6", "7"};
        // clang-format on
    }
    void versionFileFields()
    {
        QFETCH(QString, text);
        QFETCH(int, count);
        QFETCH(QStringList, fields);
        int n = 0;
        const QStringList got = rolvek::versionFileFields(text, &n);
        QCOMPARE(n, count);
        // The fields are numbered from 1, so element 0 is left out of the comparison. Seven follow
        // it whatever the count, the absent ones empty, so a caller can read field 7 of a shorter
        // file.
        QCOMPARE(got.mid(1), fields);
        // Counts the pieces, one more than the separators: two tabs give 3.
        QCOMPARE(int(CountFields("a\tb\tc", "\t")), 3);
        // "A" and "a" both separate here, leaving x, y and z: the separator is matched without
        // regard to case.
        QCOMPARE(int(CountFields("xAyaz", "a")), 3);
    }

    void dueRule_data()
    {
        QTest::addColumn<QDate>("last");
        QTest::addColumn<int>("interval");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<bool>("due");
        // clang-format off
        QTest::newRow("a day early") << QDate(2026, 12, 20) << 30 << QDate(2027, 1, 18) << false;
        // 20 December plus 30 days is 19 January, and the check is due on that day itself. The row
        // before it, 18 January, is only 29 days on.
        QTest::newRow("on the day") << QDate(2026, 12, 20) << 30 << QDate(2027, 1, 19) << true;
        QTest::newRow("later") << QDate(2026, 12, 20) << 30 << QDate(2027, 3, 1) << true;
        // An interval of 0 makes a check due again on the very day of the last one.
        QTest::newRow("interval 0, same day") << QDate(2027, 1, 5) << 0 << QDate(2027, 1, 5) << true;
        // A null date stands for no check so far, and is due whatever the interval.
        QTest::newRow("never checked") << QDate() << 30 << QDate(2027, 1, 5) << true;
        // clang-format on
    }
    // The current day is passed in, so the rule is tested without the clock.
    void dueRule()
    {
        QFETCH(QDate, last);
        QFETCH(int, interval);
        QFETCH(QDate, today);
        QFETCH(bool, due);
        QCOMPARE(updateCheckDue(last, interval, today), due);
    }

    // No answer, or an empty page that says it is fine: either way the site was not reached.
    void noConnection_data()
    {
        QTest::addColumn<bool>("silent");
        QTest::addColumn<bool>("emptyPage"); // the site answers 200 with nothing
        // clang-format off
        QTest::newRow("menu")                   << false << false;
        QTest::newRow("automatic")              << true  << false;
        QTest::newRow("menu, empty page")       << false << true;
        QTest::newRow("automatic, empty page")  << true  << true;
        // clang-format on
    }
    void noConnection()
    {
        QFETCH(bool, silent);
        QFETCH(bool, emptyPage);
        Updates u;
        if (emptyPage) {
            u.site.put("version.txt", QByteArray());
        } else {
            // Listening on port 0 lets the system pick a free port. The probe closes at the end of
            // this block, so nothing listens there when the check connects and the connection is
            // refused. The port has to be read while the probe still listens.
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
            settings().Web2URL = QString("http://127.0.0.1:%1").arg(probe.serverPort());
        }
        // MsgText is global; emptied first, it can only match below if this check has set it.
        MsgText.clear();
        resetLogForNewRun(); // this run's log, in this program folder
        mnuUpdateCheck_Click(silent);
        QVERIFY(QString::fromLocal8Bit(test::fileBytes(rolvek::program().AppFolder + "rolvek.log"))
                    .contains("No Internet Connection"));
        // The text is set for the silent check as well. Silence only keeps back the box, as the
        // next comparison shows.
        QCOMPARE(MsgText, "There was a problem accessing the internet update web site.\r\n\r\n"
                          "Make sure that you have an active internet connection and try again.\r\n\r\n"
                          "Should the problem persist, please contact Technical Support by going to our web site.\r\n");
        QCOMPARE(MsgBoxScript::shown().size(), silent ? 0 : 1);
        if (!silent) {
            QCOMPARE(MsgBoxScript::last().icon, int(vbExclamation));
            QCOMPARE(MsgBoxScript::last().title, QString("Rolvek Address Book - Checking for Updates"));
        }
    }

    // What the site's version file makes of a check; the offer is declined.
    void check_data()
    {
        QTest::addColumn<QString>("versionFile"); // empty: the site has none (404)
        QTest::addColumn<bool>("silent");
        QTest::addColumn<QStringList>("boxes");
        // Shown when the site has no version file at all. A version file naming the same or an
        // older version brings no box, even from the menu.
        const QString none = "There are no program updates available for Rolvek Address Book.\r\n\r\n"
                             "Please check back another time";
        // clang-format off
        QTest::newRow("404") << "" << false << QStringList{none};
        // At start-up a missing version file is passed over without a word.
        QTest::newRow("404, silent") << "" << true << QStringList{};
        QTest::newRow("same version") << "4.03.0009\tdownload.html" << false << QStringList{};
        // The parts are compared as numbers, so 4.3.9 equals 4.03.0009.
        QTest::newRow("same, short form") << "4.3.9\tdownload.html" << false << QStringList{};
        QTest::newRow("older") << "4.02.0100\tdownload.html" << false << QStringList{};
        QTest::newRow("newer revision") << "4.03.0010\tdownload.html" << false << QStringList{offer("4.03.0010")};
        // As text "10" would sort before "4"; as numbers the major version 10 is newer.
        QTest::newRow("two-digit major") << "10.00.0000\tdownload.html" << false << QStringList{offer("10.00.0000")};
        // Silence holds back the messages but not the offer. A file with the version as its only
        // field is enough for it.
        QTest::newRow("newer, silent: still offered") << "4.04.0000" << true << QStringList{offer("4.04.0000")};
        QTest::newRow("a page, not a version") << "<html>File Not Found</html>" << false << QStringList{NoConnection};
        // The line break that versionFileFields() leaves on the field does not spoil the version.
        // A blank in front of it does, as a row further down shows.
        QTest::newRow("one field, its line break") << "4.04.0000\r\n" << false << QStringList{offer("4.04.0000")};
        // Only dotted numbers that a version's parts hold are a version; anything else is no version file.
        QTest::newRow("a number too large") << "99999999999999999999999.9\tdownload.html" << false << QStringList{NoConnection};
        QTest::newRow("too large, silent") << "99999999999999999999999.9\tdownload.html" << true << QStringList{};
        // 32767 is the largest value a part may have, so 32768 is the first to be refused.
        QTest::newRow("a part past 32767") << "4.32768\tdownload.html" << false << QStringList{NoConnection};
        // The NUL is added as a QChar because a plain string literal converted to QString would
        // end at it.
        QTest::newRow("a NUL inside") << QString("4.04") + QChar(0) + "0000\tdownload.html" << false << QStringList{NoConnection};
        QTest::newRow("a NUL after it") << QString("4.04.0000") + QChar(0) + "\tdownload.html" << false << QStringList{NoConnection};
        QTest::newRow("letters after it") << "4.04.0000beta\tdownload.html" << false << QStringList{NoConnection};
        QTest::newRow("a blank before it") << " 4.04.0000\tdownload.html" << false << QStringList{NoConnection};
        QTest::newRow("five parts") << "4.04.0000.1.2\tdownload.html" << false << QStringList{NoConnection};
        // clang-format on
    }
    void check()
    {
        QFETCH(QString, versionFile);
        QFETCH(bool, silent);
        QFETCH(QStringList, boxes);
        Updates u;
        // With no file put up the server answers 404, which the rows with an empty text stand for.
        if (!versionFile.isEmpty())
            u.site.put("version.txt", versionFile.toUtf8());
        // Declines the offer in the rows that make one, so the checks below can demand that
        // nothing was started and the program was not ended.
        MsgBoxScript::queueAnswer(vbNo);
        mnuUpdateCheck_Click(silent);
        QCOMPARE(u.boxTexts(), boxes);
        if (!boxes.isEmpty() && boxes[0].startsWith("A new"))
            QCOMPARE(MsgBoxScript::last().buttons, int(vbYesNo));
        QVERIFY(Shell::Script::calls().isEmpty());
        QCOMPARE(u.seams.endCount(), 0);
    }

    // However the site sends its version file, the check has its answer within the one deadline of
    // the site's texts: a site that never answers, or sends a byte every two seconds, is no connection.
    void aSlowSiteIsNoConnection_data()
    {
        QTest::addColumn<test::Route>("route");
        test::Route silent;
        silent.silent = true;
        // The 23 bytes of this body would take about 46 seconds at one every 2 seconds, against a
        // deadline of 15. Complete, it would be a valid offer, and even the first seven bytes,
        // "4.04.00", look like a version. The expected box therefore shows that the deadline
        // covers the whole answer and that a partial one is not used.
        test::Route trickle;
        trickle.body = "4.04.0000\tdownload.html";
        trickle.byteEveryMs = 2000;
        QTest::newRow("never answers") << silent;
        QTest::newRow("a byte every 2 s") << trickle;
    }
    void aSlowSiteIsNoConnection()
    {
        QFETCH(test::Route, route);
        Updates u;
        // The route gives the answer for this path; no version file is put in the folder.
        u.site.server.routes["/ROLVEK/version.txt"] = route;
        resetLogForNewRun(); // this run's log, in this program folder
        MsgBoxScript::queueAnswer(vbNo);
        mnuUpdateCheck_Click(false);
        QCOMPARE(u.boxTexts(), QStringList{NoConnection});
        QCOMPARE(MsgBoxScript::last().icon, int(vbExclamation));
        const QStringList log = logLines();
        // The box is the same for every failed connection, so only the log tells that the deadline
        // was the cause. The line is compared by its beginning, as more may follow.
        QVERIFY2(std::any_of(log.begin(), log.end(),
                             [](const QString& line) {
                                 return line.startsWith("No Internet Connection: The answer took longer than 15000 ms");
                             }),
                 qPrintable(log.join("\n")));
        QCOMPARE(u.seams.endCount(), 0);
    }

    // Without the automatic flag: the instructions, then the download page in the browser.
    void manualPath()
    {
        Updates u;
        // Four fields, so the seventh, which would ask for the automatic update, is empty.
        u.site.put("version.txt", "4.04.0000\tdownload.html\tinstructions.txt\tcount.txt");
        u.site.put("instructions.txt", "Unpack it.\r\n");
        MsgBoxScript::queueAnswer(vbYes);
        mnuUpdateCheck_Click(false);

        // The second box is the content of instructions.txt with the suggested folder added by the
        // program.
        QCOMPARE(u.boxTexts(), (QStringList{offer("4.04.0000"), "Unpack it.\r\nWe suggest using the following download "
                                                                "directory: " +
                                                                    rolvek::program().AppFolder + "Updates/\r\n"}));
        QCOMPARE(MsgBoxScript::last().icon, int(vbInformation));
        const auto calls = Shell::Script::calls();
        QCOMPARE(calls.size(), 1);
        QCOMPARE(calls[0].target, u.site.base + "/ROLVEK/download.html");
        // The counter page of the fourth field is requested too, though nothing of it is shown.
        QVERIFY(u.site.requests().contains("/ROLVEK/count.txt"));
        QCOMPARE(u.seams.endCount(), 0);
    }

    // A verified packed update: unpacked with unzip, its installer started by the generated script.
    void automaticPackedUpdate()
    {
        Updates u;
        u.publishPackedUpdate(AutoVersion);
        // Opens a shared database so that the check further down, that the connection is closed
        // once the installer has been started, has something to prove.
        Connection::CreateLocalDatabase(u.data.filePath("Shared.mdb"), {});
        DataConn.OpenLocal(u.data.filePath("Shared.mdb"), {});
        MsgBoxScript::queueAnswer(vbYes);
        mnuUpdateCheck_Click(false);

        QCOMPARE(u.boxTexts(), QStringList{offer("4.04.0000")});
        const QString dir = rolvek::program().AppFolder + "Updates/";
        const auto calls = Shell::Script::calls();
        QCOMPARE(calls.size(), 1);
        QCOMPARE(calls[0].kind, QString("start"));
        QCOMPARE(calls[0].target, QString("/bin/sh"));
        // The shell gets the script as its argument, so Update.sh itself needs no execute
        // permission. The installer does, because the script runs it with exec.
        QCOMPARE(calls[0].args, QStringList{dir + "Update.sh"});
        QCOMPARE(test::fileBytes(dir + "Urolvek"), Installer);
        QVERIFY(QFileInfo(dir + "Urolvek").isExecutable());
        // The path stands in single quotes so that a blank in the program folder's name does not
        // split it.
        QCOMPARE(QString::fromUtf8(test::fileBytes(dir + "Update.sh")),
                 "#!/bin/sh\necho \"Running Update Application\"\nexec '" + dir + "Urolvek'\n");
        QVERIFY(!DataConn.isOpen());
        // The program ends itself once after handing over to the installer; on the paths that only
        // open the download page the count stays 0.
        QCOMPARE(u.seams.endCount(), 1);
    }

    // An Updates that is no plain folder of the program (a link to a folder of the user's, a link
    // that leads nowhere, a file) is replaced by one before anything is emptied or downloaded: what
    // the link pointed at stays as it was.
    void updatesThatIsNoFolderIsReplaced_data()
    {
        QTest::addColumn<QString>("kind");
        // clang-format off
        QTest::newRow("link to a folder") << "link";
        QTest::newRow("dangling link")    << "dangling";
        QTest::newRow("file")             << "file";
        // clang-format on
    }
    void updatesThatIsNoFolderIsReplaced()
    {
        QFETCH(QString, kind);
        Updates u;
        u.publishPackedUpdate(AutoVersion);
        const QString updates = rolvek::program().AppFolder + "Updates";
        // The fixture has made a real folder here. It must go first, since QFile::link() does not
        // replace an existing name.
        QVERIFY(QDir(updates).removeRecursively());
        const QString mine = u.data.filePath("Documents");
        // The nested folder would show a recursive emptying that followed the link.
        QDir().mkpath(mine + "/letters");
        test::writeBytes(mine + "/taxes.txt", "mine");
        test::writeBytes(mine + "/letters/aunt.txt", "dear aunt");
        if (kind == "link")
            QVERIFY(QFile::link(mine, updates));
        // The target is never created. QFile::exists() says false for such a link although the
        // name is taken, so this row covers a case that a plain existence test misses.
        if (kind == "dangling")
            QVERIFY(QFile::link(u.data.filePath("gone"), updates));
        if (kind == "file")
            test::writeBytes(updates, "a file");
        MsgBoxScript::queueAnswer(vbYes);
        mnuUpdateCheck_Click(false);

        QCOMPARE(u.boxTexts(), QStringList{offer("4.04.0000")});
        QCOMPARE(test::fileBytes(mine + "/taxes.txt"), QByteArray("mine"));
        QCOMPARE(test::fileBytes(mine + "/letters/aunt.txt"), QByteArray("dear aunt"));
        // The exact list shows both that nothing was deleted and that no download was written
        // through the link.
        QCOMPARE(QDir(mine).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), (QStringList{"letters", "taxes.txt"}));
        // Asked separately because isDir() follows links and would be true for a link to a folder
        // as well.
        QVERIFY(!QFileInfo(updates).isSymLink());
        QVERIFY(QFileInfo(updates).isDir());
        QCOMPARE(test::fileBytes(updates + "/Urolvek"), Installer);
        const auto calls = Shell::Script::calls();
        QCOMPARE(calls.size(), 1);
        QCOMPARE(calls[0].args, QStringList{updates + "/Update.sh"});
        QCOMPARE(u.seams.endCount(), 1);
    }

    // A file that trickles (a byte every half second) is given the installation's deadline for the
    // whole of it, not one per byte: then the download-failed message names why, and the download
    // page follows. The same for the signed file list.
    void aTricklingDownloadFailsAtItsDeadline_data()
    {
        QTest::addColumn<QString>("file");
        // clang-format off
        QTest::newRow("packed update") << "Update.zip";
        QTest::newRow("file list")     << "SHA256SUMS";
        // clang-format on
    }
    void aTricklingDownloadFailsAtItsDeadline()
    {
        QFETCH(QString, file);
        Updates u;
        u.publishPackedUpdate(AutoVersion);
        // Two seconds keep the test short; at a byte every half second only about four arrive by
        // then.
        u.setInstallation("MaxDownloadSeconds", "2");
        test::Route trickle;
        // All 200 bytes would need about 100 seconds, yet there is never a pause longer than half
        // a second. A limit on idle time alone would not stop this download.
        trickle.body = QByteArray(200, 'x');
        trickle.byteEveryMs = 500;
        // The route answers in place of the published file of that name; the other files are
        // served as they are.
        u.site.server.routes["/ROLVEK/" + file] = trickle;
        MsgBoxScript::queueAnswer(vbYes);
        mnuUpdateCheck_Click(false);

        QCOMPARE(u.boxTexts(), (QStringList{offer("4.04.0000"), DownloadFailed + "The download of " + file +
                                                                    " was stopped after 2 seconds, the longest a "
                                                                    "download may take" +
                                                                    DownloadPageNext}));
        QCOMPARE(MsgBoxScript::last().icon, int(vbExclamation));
        // The part that had arrived must be gone. Other files of the update may remain, so only
        // this name is looked for.
        QVERIFY2(!u.updateEntries().contains(file), qPrintable(u.updateEntries().join(", ")));
        const auto calls = Shell::Script::calls();
        QCOMPARE(calls.size(), 1);
        QCOMPARE(calls[0].target, u.site.base + "/ROLVEK/download.html");
        QCOMPARE(u.seams.endCount(), 0);
    }

    // An installed copy asks no site and writes nothing: its package manager updates it, and the
    // automatic check at start-up only notes so in the log.
    void anInstalledCopyLeavesUpdatesToThePackageManager_data()
    {
        QTest::addColumn<bool>("silent");
        QTest::newRow("menu") << false;
        QTest::newRow("at start-up") << true;
    }
    void anInstalledCopyLeavesUpdatesToThePackageManager()
    {
        QFETCH(bool, silent);
        Updates u;
        u.publishPackedUpdate(AutoVersion);
        QTemporaryDir installed;
        // A filled InstalledFolder is what marks the copy as installed. It lies in a folder of its
        // own, so the test can see that nothing is written there either.
        const test::ScopedValue installedFolder(rolvek::program().InstalledFolder, installed.path() + "/");
        resetLogForNewRun();
        // Yes is queued so that an offer made by mistake would go on to download, and show in the
        // requests and in Updates.
        MsgBoxScript::queueAnswer(vbYes);
        mnuUpdateCheck_Click(silent);

        const QString text = "Rolvek Address Book is installed by the system's package manager, which updates it: "
                             "install the new version through the package manager (for example \"sudo apt "
                             "upgrade\"). The program does not change its installed files itself.";
        QCOMPARE(u.boxTexts(), silent ? QStringList() : QStringList{text});
        // Not even the version file is asked for, so the decision comes before any contact with
        // the site.
        QVERIFY(u.site.requests().isEmpty());
        QVERIFY(u.updateEntries().isEmpty());
        QVERIFY(QDir(installed.path()).isEmpty());
        QVERIFY(Shell::Script::calls().isEmpty());
        const QStringList log = logLines();
        // The log has the text in both rows, also where no box is shown.
        QVERIFY2(std::any_of(log.begin(), log.end(),
                             [&](const QString& line) { return line.startsWith("Update check: " + text); }),
                 qPrintable(log.join("\n")));
    }

    // The publisher's own installer is enough: nothing else is fetched.
    void automaticInstaller()
    {
        Updates u;
        u.site.put("version.txt", AutoVersion.toUtf8());
        // The zip is listed and signed, so nothing but the choice of the installer keeps it from
        // being fetched. Its content is no zip at all.
        u.publish({{"Update", Installer}, {"Update.zip", "never fetched"}});
        MsgBoxScript::queueAnswer(vbYes);
        mnuUpdateCheck_Click(false);

        const QString dir = rolvek::program().AppFolder + "Updates/";
        const auto calls = Shell::Script::calls();
        QCOMPARE(calls.size(), 1);
        // The installer is started directly, without the generated script that a packed update
        // uses.
        QCOMPARE(calls[0].target, dir + "Update");
        QVERIFY(QFileInfo(dir + "Update").isExecutable());
        QVERIFY(!u.site.requests().contains("/ROLVEK/Update.zip"));
        QCOMPARE(u.seams.endCount(), 1);
    }

    // Nothing unverified runs: the download is deleted, the user told, and the page opened instead.
    void refused_data()
    {
        // A fault that ends in ".zip" names the pack to publish; the others name a change made to
        // a good update in the test below.
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("why");
        // clang-format off
        QTest::newRow("tampered file") << "tamper" << "Update.zip does not match the signed file list";
        QTest::newRow("no signature") << "unsigned" << "The signature is missing or malformed";
        QTest::newRow("signed by another key") << "otherkey" << "The signature does not match";
        QTest::newRow("no key installed") << "nokey" << "No valid update key is installed";
        QTest::newRow("installer not listed") << "unlisted" << "Update is not in the signed file list";
        QTest::newRow("no installer in the pack") << "emptypack" << "The update holds no installer Urolvek";
        QTest::newRow("no installer, a subfolder") << "subfolder.zip" << "The update holds no installer Urolvek";
        QTest::newRow("script as a link") << "linkscript.zip" << "The update holds a link, which is never unpacked";
        QTest::newRow("folder as a link") << "linkdir.zip" << "The update holds a link, which is never unpacked";
        // clang-format on
    }
    void refused()
    {
        QFETCH(QString, fault);
        QFETCH(QString, why);
        Updates u(fault != "nokey");
        u.publishPackedUpdate(AutoVersion);
        // Replaced after signing: the list is genuine but still holds the checksum of good.zip.
        if (fault == "tamper")
            u.site.put("Update.zip", zipOf("evil.zip"));
        if (fault == "unsigned")
            QFile::remove(u.site.folder + "SHA256SUMS.sig");
        // The installed key belongs to a signer that signed nothing here, so a well-formed
        // signature fails to match.
        if (fault == "otherkey")
            u.setKey(test::Signer().publicKey());
        // Put up after the list was signed. The site's own installer is preferred to the zip, so
        // its absence from the list refuses the update although the zip is in order.
        if (fault == "unlisted")
            u.site.put("Update", Installer);
        // Signed and listed correctly, so the refusal can only come from what the pack contains.
        if (fault == "emptypack")
            u.publish({{"Update.zip", zipOf("empty.zip")}, {"ReadMe.txt", "r"}, {"version.txt", AutoVersion.toUtf8()}});
        // Created afresh for each row: the links then lead to a folder that can be written to, and
        // a file found in it afterwards comes from this row.
        const QString outside = zipFolder().filePath("outside");
        QDir(outside).removeRecursively();
        QDir().mkpath(outside);
        if (fault.endsWith(".zip"))
            u.publish({{"Update.zip", zipOf(fault)}, {"ReadMe.txt", "r"}, {"version.txt", AutoVersion.toUtf8()}});
        MsgBoxScript::queueAnswer(vbYes);
        mnuUpdateCheck_Click(false);

        const QStringList boxes = u.boxTexts();
        QCOMPARE(boxes.size(), 2);
        QCOMPARE(boxes[1], "The downloaded update could not be verified, so it was deleted and nothing was "
                           "installed.\r\n\r\n" +
                               why + ".\r\n\r\nThe download page will be opened instead.");
        QCOMPARE(MsgBoxScript::last().icon, int(vbExclamation));
        // Looks at folders and links as well as files, since a pack may leave any of these behind.
        QVERIFY2(u.updateEntries().isEmpty(), qPrintable(u.updateEntries().join(", ")));
        QVERIFY2(QDir(outside).isEmpty(), "a link in the pack was written through");
        const auto calls = Shell::Script::calls();
        QCOMPARE(calls.size(), 1);
        QCOMPARE(calls[0].kind, QString("openUrl"));
        QCOMPARE(calls[0].target, u.site.base + "/ROLVEK/download.html");
        QCOMPARE(u.seams.endCount(), 0);
    }

    // Empty fields of the version file name nothing to fetch or open: never the bare folder.
    void emptyFieldsFetchNothing()
    {
        Updates u;
        // Five fields, all empty but the version.
        u.site.put("version.txt", "4.04.0000\t\t\t\t");
        MsgBoxScript::queueAnswer(vbYes);
        mnuUpdateCheck_Click(false);
        QCOMPARE(u.boxTexts(), QStringList{offer("4.04.0000")});
        // Adding an empty name to the site's address would request "/ROLVEK/" itself; the single
        // request shows that this does not happen.
        QCOMPARE(u.site.requests(), QStringList{"/ROLVEK/version.txt"});
        QVERIFY(Shell::Script::calls().isEmpty());
    }

    // A download past the installation's limit stops with the download error: no part of it stays,
    // and the download page is offered instead.
    void downloadPastItsLimit_data()
    {
        QTest::addColumn<QString>("file");
        // clang-format off
        QTest::newRow("packed update") << "Update.zip";
        QTest::newRow("installer") << "Update";
        // clang-format on
    }
    void downloadPastItsLimit()
    {
        QFETCH(QString, file);
        Updates u;
        u.publishPackedUpdate(AutoVersion);
        u.setInstallation("MaxDownloadBytes", "100000");
        resetLogForNewRun(); // this run's log, in this program folder
        // Answers in place of the published zip. In the "Update" row no such file is published or
        // listed, yet the size message is expected and not the refusal of an unlisted file: the
        // limit acts while the file is still arriving, before it is looked up in the list.
        u.site.server.routes["/ROLVEK/" + file] = test::Route{200, {}, {}, false, -1, 65536, 0};
        MsgBoxScript::queueAnswer(vbYes);
        mnuUpdateCheck_Click(false);

        QCOMPARE(u.boxTexts(),
                 (QStringList{offer("4.04.0000"),
                              DownloadFailed + "The download of " + file +
                                  " was stopped when it grew past 100,000 bytes, the most an update file may be" +
                                  DownloadPageNext}));
        QVERIFY2(!u.updateEntries().contains(file), qPrintable(u.updateEntries().join(", ")));
        // What was fetched before the failure may stay, but only these names; anything else left
        // in Updates fails the test.
        for (const QString& name : u.updateEntries())
            QVERIFY2(QStringList({"SHA256SUMS", "SHA256SUMS.sig", "ReadMe.txt"}).contains(name), qPrintable(name));
        const QString log = QString::fromLocal8Bit(test::fileBytes(rolvek::program().AppFolder + "rolvek.log"));
        QVERIFY2(log.contains("An error occured while downloading the application update files."), qPrintable(log));
        const auto calls = Shell::Script::calls();
        QCOMPARE(calls.size(), 1);
        QCOMPARE(calls[0].target, u.site.base + "/ROLVEK/download.html");
        QCOMPARE(u.seams.endCount(), 0);
    }

    // The automatic update needs a default database in the program folder. Without one the check
    // falls back to the download page, even though the version file says "auto" and the signed
    // files are all there.
    void noDefaultDatabaseMeansManualPath()
    {
        Updates u;
        u.publishPackedUpdate(AutoVersion);
        // Removes the files whose names end in DB.mdb; the list of names is complete before the
        // first one is deleted.
        for (const QString& name : QDir(rolvek::program().AppFolder).entryList({"*DB.mdb"}, QDir::Files))
            QFile::remove(rolvek::program().AppFolder + name);
        MsgBoxScript::queueAnswer(vbYes);
        mnuUpdateCheck_Click(false);
        QVERIFY(!u.site.requests().contains("/ROLVEK/SHA256SUMS"));
        // value(0) yields an empty entry when no call was made, so the comparison fails instead of
        // reading past the end of the list.
        QCOMPARE(Shell::Script::calls().value(0).target, u.site.base + "/ROLVEK/download.html");
        QCOMPARE(u.seams.endCount(), 0);
    }

    // The menu item switches the checks and saves the choice; switching on runs a due check at once.
    void toggle_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("daysSinceCheck");
        // The result of the toggle: 0 when the checks are now off, -1 when they are on.
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("newCaption");
        QTest::addColumn<bool>("checked");
        // clang-format off
        QTest::newRow("switch off") << "&Disable Automatic Updates" << 40 << 0 << "&Enable Automatic Updates" << false;
        QTest::newRow("switch on, due") << "&Enable Automatic Updates" << 40 << -1 << "&Disable Automatic Updates" << true;
        // Thirty days since the last check at an interval of 30 is due; the 29 days of the next
        // row are not.
        QTest::newRow("switch on, on the day") << "&Enable Automatic Updates" << 30 << -1 << "&Disable Automatic Updates" << true;
        QTest::newRow("switch on, not due") << "&Enable Automatic Updates" << 29 << -1 << "&Disable Automatic Updates" << false;
        // clang-format on
    }
    void toggle()
    {
        QFETCH(QString, caption);
        QFETCH(int, daysSinceCheck);
        QFETCH(int, state);
        QFETCH(QString, newCaption);
        QFETCH(bool, checked);
        Updates u;
        settings().DefaultDbPassword = InstallSetting("Database", "DefaultDbPassword");
        QCOMPARE(OpenControlDatabase(), 0);
        // Set again after the database is opened, because opening it loads the stored settings, as
        // the end of this test relies on. The same goes for the values below.
        settings().Web2URL = u.site.base;
        const QDate last = QDate::currentDate().addDays(-daysSinceCheck);
        // The setting before the click is the opposite of the result: a row that ends in 0 starts
        // with the checks on.
        settings().Opt3 = state == 0;
        settings().Interval = 30;
        settings().LastDate = last;
        // Stored before the click, so what is read back at the end differs from this only by what
        // the toggle itself has saved.
        QCOMPARE(rtnSaveINIData(SettingsGroup::UpdateCheck, 0), short(0));
        QAction item(caption);
        QCOMPARE(int(rtnToggleAutoUpdates(nullptr, &item)), state);
        QCOMPARE(item.text(), newCaption);
        QCOMPARE(u.site.requests().contains("/ROLVEK/version.txt"), checked);
        // The site has no version file, which a check from the menu would report in a box. None
        // appears, so the check that follows switching on is a silent one.
        QVERIFY2(MsgBoxScript::shown().isEmpty(), qPrintable(u.boxTexts().join(" | ")));
        // What the next start reads back.
        QCOMPARE(OpenControlDatabase(), 0);
        QCOMPARE(settings().Opt3, state != 0);
        // The date moves to today only if a check was made, and a check that finds no version file
        // counts as one.
        QCOMPARE(settings().LastDate, checked ? QDate::currentDate() : last);
    }

    // The main window's item, as the user clicks it.
    void mainMenuItemSwitchesChecks()
    {
        Updates u;
        settings().DefaultDbPassword = InstallSetting("Database", "DefaultDbPassword");
        QCOMPARE(OpenControlDatabase(), 0);
        settings().Web2URL = u.site.base;
        settings().Opt3 = false;
        settings().Interval = 30;
        // Checked today with an interval of 30 days, so switching on finds no check due and the
        // list of requests stays empty.
        settings().LastDate = QDate::currentDate();
        MainMenu* main = MainMenu::instance();
        QAction* item = main->findChild<QAction*>("mnuAutoUpdate");
        // Brings the caption into line with the setting before the first click; 0 reports that the
        // checks are off.
        QCOMPARE(int(rtnSetAutoUpdates(item)), 0);
        QCOMPARE(item->text(), QString("&Enable Automatic Updates"));
        item->trigger();
        QCOMPARE(item->text(), QString("&Disable Automatic Updates"));
        QVERIFY(settings().Opt3);
        item->trigger();
        QCOMPARE(item->text(), QString("&Enable Automatic Updates"));
        QVERIFY(!settings().Opt3);
        QVERIFY(u.site.requests().isEmpty());
        QVERIFY(MsgBoxScript::shown().isEmpty());
    }

    // Setting the caption neither changes the setting nor runs a check; it only shows which way
    // the next click will switch.
    void captionFollowsTheSetting()
    {
        Updates u;
        // Starts with a caption that is wrong for the setting and has no "&", so a text left
        // untouched would be noticed.
        QAction item("Disable Automatic Updates");
        settings().Opt3 = false;
        QCOMPARE(int(rtnSetAutoUpdates(&item)), 0);
        QCOMPARE(item.text(), QString("&Enable Automatic Updates"));
        settings().Opt3 = true;
        settings().LastDate = QDate::currentDate();
        settings().Interval = 30;
        QCOMPARE(int(rtnSetAutoUpdates(&item)), -1);
        QCOMPARE(item.text(), QString("&Disable Automatic Updates"));
        QVERIFY(u.site.requests().isEmpty());
    }
};

// Supplies main() with an application object and runs the class. The moc file is included after it
// because a class with Q_OBJECT declared in a .cpp file needs its generated code in the same file.
QTEST_MAIN(TestUpdates)
#include "test_updates.moc"
