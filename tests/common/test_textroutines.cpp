#include "ScopedValue.h"
#include "TestSupport.h"

#include "common/InstallSettings.h"
#include "common/Messages.h"
#include "common/ProgramIdentity.h"
#include "common/RegistryRoutines.h"
#include "common/RunLog.h"
#include "common/Services.h"
#include "common/TextRoutines.h"
#include "common/modShellUtl.h"
#include "platform/dialogs/MsgBox.h"
#include "platform/RtError.h"
#include "platform/system/Shell.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

using namespace rolvek;

class TestTextRoutines : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // Each writing gets a time of its own: the settings reader keeps a file it has read until its
    // time or size changes, and two writings of one size within a second look alike to it.
    void writeInstallation(const QByteArray& content)
    {
        static int writings = 0;
        QFile f(program().AppFolder + "Installation.ini");
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(content);
        QVERIFY(f.flush());
        QVERIFY(f.setFileTime(QDateTime::currentDateTime().addSecs(++writings), QFileDevice::FileModificationTime));
    }
    void writeCompanyText(const QString& text)
    {
        writeInstallation("[Company]\nCompanyText=\"" + text.toUtf8() + "\"\n");
    }

private Q_SLOTS:
    void init()
    {
        test::setProgramIdentity(m_dir.path());
        resetLogForNewRun();
    }

    void parseString_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("count");
        QTest::addColumn<QStringList>("parts");
        // clang-format off
        QTest::newRow("three with empty middle") << "a\t\tc" << 3 << QStringList{"", "a", "", "c"};
        QTest::newRow("count two drops the rest") << "a\t\tc" << 2 << QStringList{"", "a", "", ""};
        QTest::newRow("leading delimiter") << "\tb" << 2 << QStringList{"", "", "b"};
        // clang-format on
    }
    void parseString()
    {
        QFETCH(QString, text);
        QFETCH(int, count);
        QFETCH(QStringList, parts);
        QStringList got(parts.size());
        ParseString(text, got, count, '\t');
        QCOMPARE(got, parts);
    }

    void parseStringTooSmallRaises9()
    {
        QStringList parts(2);
        try {
            ParseString("a\tb\tc", parts, 3, '\t');
            QFAIL("no error");
        } catch (const RtError& e) {
            QCOMPARE(e.number, 9);
        }
    }

    void parseCompanyName()
    {
        program().CompanyLines[5] = "kept";
        writeCompanyText("Alpha Beta; S; C; W");
        ParseCompanyName();
        QCOMPARE(program().MakerWord, QString("Alpha"));
        QCOMPARE(program().CompanyLines[1], QString("Alpha Beta"));
        QCOMPARE(program().CompanyLines[2], QString("S"));
        QCOMPARE(program().CompanyLines[3], QString("C"));
        QCOMPARE(program().CompanyLines[4], QString("W"));
        QCOMPARE(program().CompanyLines[5], QString("kept"));
    }

    void parseCompanyNameWithoutBlankInFirstPart()
    {
        writeCompanyText("Alpha; Street");
        ParseCompanyName();
        QCOMPARE(program().MakerWord, QString("Alpha;"));
    }

    void installationValueWithCommas()
    {
        writeInstallation("[Company]\nLine4=Springfield, IL 62701\n");
        QCOMPARE(InstallSetting("Company", "Line4"), QString("Springfield, IL 62701"));
    }

    void formatDateMDY_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QVariant>("result");
        // clang-format off
        QTest::newRow("m/d/yyyy") << QVariant("3/7/2011") << QVariant("03/07/2011");
        QTest::newRow("date") << QVariant(QDate(1999, 12, 31)) << QVariant("12/31/1999");
        QTest::newRow("empty") << QVariant("") << QVariant();
        QTest::newRow("null") << QVariant() << QVariant();
        QTest::newRow("no date") << QVariant("13/45/2011") << QVariant();
        // clang-format on
    }
    void formatDateMDY()
    {
        QFETCH(QVariant, value);
        QFETCH(QVariant, result);
        // No date comes back as nothing: a Null to store, an empty text to show.
        QCOMPARE(FormatDateMDY(value), result);
    }

    void numericOnly_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("flag");
        QTest::addColumn<QVariant>("result");
        // clang-format off
        QTest::newRow("money") << QVariant("$1,234.50") << 0 << QVariant("1234.50");
        QTest::newRow("no digits") << QVariant("abc") << 0 << QVariant("");
        QTest::newRow("blanks") << QVariant("   ") << 0 << QVariant("");
        QTest::newRow("empty, flag 0") << QVariant("") << 0 << QVariant(0);
        QTest::newRow("empty, flag -1") << QVariant("") << -1 << QVariant();
        QTest::newRow("null, flag -1") << QVariant() << -1 << QVariant();
        // clang-format on
    }
    void numericOnly()
    {
        QFETCH(QVariant, value);
        QFETCH(int, flag);
        QFETCH(QVariant, result);
        QCOMPARE(NumericOnly(value, flag), result);
    }

    // Characters as a column counts them: a letter outside the basic plane is one, a lone half of
    // a pair is one too, and a cut never splits a pair.
    void charactersAsTheColumnCounts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("take");
        QTest::addColumn<QString>("first");
        const QString smile = QString::fromUtf8("\xF0\x9F\x98\x80");
        const QString lone(QChar(0xD83D));
        // clang-format off
        QTest::newRow("plain")          << "Baker"              << 5 << 3 << "Bak";
        QTest::newRow("accents")        << QString::fromUtf8("Ren\xC3\xA9" "e") << 5 << 4 << QString::fromUtf8("Ren\xC3\xA9");
        QTest::newRow("emoji")          << smile.repeated(3)    << 3 << 2 << smile.repeated(2);
        QTest::newRow("emoji and text") << "a" + smile + "b"    << 3 << 2 << "a" + smile;
        QTest::newRow("lone half")      << "a" + lone + "b"     << 3 << 2 << "a" + lone;
        QTest::newRow("empty")          << ""                   << 0 << 4 << "";
        QTest::newRow("take more")      << "ab"                 << 2 << 9 << "ab";
        // clang-format on
    }
    void charactersAsTheColumnCounts()
    {
        QFETCH(QString, text);
        QFETCH(int, count);
        QFETCH(int, take);
        QCOMPARE(int(characterCount(text)), count);
        QTEST(firstCharacters(text, take), "first");
    }

    void controlCharactersLeftOut_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("clean");
        // clang-format off
        QTest::newRow("NUL")         << QString("Ba") + QChar(0) + "ker" << "Baker";
        QTest::newRow("bell, escape") << "a\ab\x1b" "c"                 << "abc";
        QTest::newRow("line breaks") << "Ann\r\nMarie"                  << "Ann  Marie";
        QTest::newRow("tab")         << "12\tElm"                       << "12 Elm";
        QTest::newRow("C1 control")  << QString("a") + QChar(0x85) + "b" << "ab";
        QTest::newRow("none")        << QString::fromUtf8("Z\xC3\xBCrich") << QString::fromUtf8("Z\xC3\xBCrich");
        // clang-format on
    }
    void controlCharactersLeftOut()
    {
        QFETCH(QString, text);
        QTEST(withoutControlCharacters(text), "clean");
    }

    void registryValues()
    {
        QString value = "x";
        QVERIFY(!ReadRegValue(RegRoot::LocalMachine, "SOFTWARE\\Nobody\\Nothing", "Key Press Time", value));
        QCOMPARE(value, QString());
        QVariant dword = 256;
        QVERIFY(SetRegValue(RegRoot::LocalMachine, "SOFTWARE\\Rolvek\\rolvek\\1.00.0001", "Number", dword, REG_DWORD));
        QVERIFY(ReadRegValue(RegRoot::LocalMachine, "SOFTWARE\\Rolvek\\rolvek\\1.00.0001", "Number", value));
        QCOMPARE(value, QString("256"));
        QVariant text = "2";
        QVERIFY(
            SetRegValue(RegRoot::LocalMachine, "SOFTWARE\\Rolvek\\rolvek\\1.00.0001", "Key Press Time", text, REG_SZ));
        QVERIFY(ReadRegValue(RegRoot::LocalMachine, "SOFTWARE\\Rolvek\\rolvek\\1.00.0001", "Key Press Time", value));
        QCOMPARE(value, QString("2"));
        QVariant other = "ignored";
        QVERIFY(SetRegValue(RegRoot::LocalMachine, "SOFTWARE\\Rolvek\\rolvek\\1.00.0001", "Binary", other, 3));
        QVERIFY(!ReadRegValue(RegRoot::LocalMachine, "SOFTWARE\\Rolvek\\rolvek\\1.00.0001", "Binary", value));
    }

    void shortPathCreatesMissingFile()
    {
        const QString path = program().AppFolder + "new file.txt";
        QCOMPARE(GetShortFilePath(path), path);
        QVERIFY(QFile::exists(path));
    }

    void launchProgramLogsAndPassesArgumentsUnchanged()
    {
        const QString out = program().AppFolder + "arg.txt";
        const QString arg = "two words \"quoted\" ; $HOME";
        const qint64 pid =
            LaunchProgram("/bin/sh", {"-c", "printf %s \"$1\" > \"$2\"", "sh", arg, out}, vbNormalFocus, 0);
        QVERIFY(pid > 0);
        QCOMPARE(QString::fromUtf8(test::fileBytes(out)), arg);
        const QString log = QString::fromLocal8Bit(test::fileBytes(program().AppFolder + "rolvek.log"));
        QVERIFY(log.contains("/bin/sh Process Started"));
        QVERIFY(log.contains("/bin/sh Process Complete"));
    }

    // The wait tells the user once. The program waits on a pipe that showing the status releases
    // (or, should nothing show it, its time limit ends it).
    void waitShowsItsStatusWhileTheProgramRuns()
    {
        const QString fifo = program().AppFolder + "go";
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        QStringList shown;
        const test::ScopedValue status(common::services.showStatus, [&](const QString& text) {
            shown << text;
            QFile release(fifo);
            QVERIFY(release.open(QIODevice::WriteOnly)); // returns once the program has opened its end
        });
        QVERIFY(LaunchProgram("/usr/bin/timeout", {"60", "cat", fifo}, vbNormalFocus, 0) > 0);
        QCOMPARE(shown, QStringList{"Processing..."});
        QVERIFY(LaunchProgram("/bin/true", {}, vbNormalFocus, -1) > 0);
        QCOMPARE(shown.size(), 1); // no wait, no status
    }

    void launchFailureShowsMessage()
    {
        test::Seams seams;
        Shell::Script::enable(false);
        const test::WindowInUse inUse("Update");
        QCOMPARE(LaunchProgram("/no/such program", {}, vbNormalFocus, -1), qint64(0));
        QCOMPARE(MsgBoxScript::last().text, QString("Error trying to launch application /no/such program"));
        QCOMPARE(MsgBoxScript::last().icon, int(vbCritical));
        QCOMPARE(LaunchProgram("", {}, vbNormalFocus, -1), qint64(0));
        QCOMPARE(MsgBoxScript::shown().size(), 1);
    }
};

QTEST_MAIN(TestTextRoutines)
#include "test_textroutines.moc"
