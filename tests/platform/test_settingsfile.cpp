// The settings file as the program reads and writes it, against QSettings both ways: what one
// writes the other reads, with the escapes of section and key names ("[Printer%20Line%20Offset]").
#include "TestSupport.h"

#include "platform/settings/SettingsFile.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

using namespace rolvek;

class TestSettingsFile : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    int m_files = 0;

    // A file name of its own for each QSettings, which keeps the first parse of a file.
    QString freshFile() { return m_dir.filePath(QString("settings%1.ini").arg(++m_files)); }

    static void addCases()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
        // clang-format off
        QTest::newRow("plain")              << "Directories"         << "ADIR"           << "/home/user/Book.mdb";
        QTest::newRow("blank in names")     << "Dialer"              << "Answer Timeout" << "45";
        QTest::newRow("printer name")       << "Printer Line Offset" << "Office%20Jet"   << "-36";
        QTest::newRow("slash in a key")     << "Printer Line Offset" << "Jet 5/6"        << "15";
        QTest::newRow("letters in names")   << QString::fromUtf8("B\xC3\xBCro") << QString::fromUtf8("Drucker \xE2\x8C\x98") << "1";
        QTest::newRow("a section General")  << "General"             << "Key"            << "x";
        QTest::newRow("empty")              << "Web"                 << "ZIP4Site"       << "";
        QTest::newRow("blanks around")      << "Web"                 << "ZIP4Site"       << "  spaced  ";
        QTest::newRow("comma")              << "Directories"         << "ADIR"           << "/srv/Smith, Ann/Book.mdb";
        QTest::newRow("semicolon, equals")  << "Directories"         << "ADIR"           << "a;b=c";
        QTest::newRow("quotes, backslash")  << "Directories"         << "NDIR"           << "\\\\server\\\"share\"";
        QTest::newRow("controls")           << "Directories"         << "NDIR"           << QString("a\tb\nc\rd") + QChar(0) + "1" + QChar(1) + "f";
        QTest::newRow("accents and emoji")  << "Directories"         << "ADIR"           << QString::fromUtf8("/home/Ren\xC3\xA9" "e/") + emoji;
        QTest::newRow("at sign first")      << "Web"                 << "ZIP4Site"       << "@Invalid()";
        QTest::newRow("percent")            << "Web"                 << "ZIP4Site"       << "100%20";
        // clang-format on
    }

private Q_SLOTS:
    void writtenHereReadByQSettings_data() { addCases(); }
    void writtenHereReadByQSettings()
    {
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, value);
        SettingsFile file;
        file.setValue("Serial Ports", "COM1", "/dev/ttyACM0");
        file.setValue(section, key, value);
        const QString path = freshFile();
        test::writeFile(path, file.bytes());
        const QSettings read(path, QSettings::IniFormat);
        QCOMPARE(read.status(), QSettings::NoError);
        QCOMPARE(read.value(section + "/" + key).toString(), value);
        QCOMPARE(read.value("Serial Ports/COM1").toString(), QString("/dev/ttyACM0"));
        QCOMPARE(read.allKeys().size(), 2);
    }

    void writtenByQSettingsReadHere_data() { addCases(); }
    void writtenByQSettingsReadHere()
    {
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, value);
        const QString path = freshFile();
        {
            QSettings written(path, QSettings::IniFormat);
            written.setValue("Serial Ports/COM1", "/dev/ttyACM0");
            written.setValue(section + "/" + key, value);
        }
        const SettingsFile file = SettingsFile::parse(test::fileBytes(path));
        QCOMPARE(file.value(section, key), std::optional<QString>(value));
        QCOMPARE(file.value("Serial Ports", "COM1"), std::optional<QString>("/dev/ttyACM0"));
        // Written again unchanged, QSettings reads the same.
        const QString again = freshFile();
        test::writeFile(again, file.bytes());
        QCOMPARE(QSettings(again, QSettings::IniFormat).value(section + "/" + key).toString(), value);
    }

    // A file a person wrote or changed reads here as QSettings reads it.
    void handWrittenFilesReadAsQSettingsReads_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("key"); // "section/key"
        // clang-format off
        QTest::newRow("Windows line ends")   << QByteArray("[Dialer]\r\nAnswer%20Timeout=45\r\n")      << "Dialer/Answer Timeout";
        QTest::newRow("blanks about")        << QByteArray("  [Web]  \n  ZIP4Site  =  http://a.example  \n") << "Web/ZIP4Site";
        QTest::newRow("quoted blanks")       << QByteArray("[Web]\nZIP4Site=\"  a  \"\n")                  << "Web/ZIP4Site";
        QTest::newRow("unquoted comma")      << QByteArray("[Directories]\nADIR=/srv/Smith, Ann\n")       << "Directories/ADIR";
        QTest::newRow("comment lines")       << QByteArray("; mine\n[Dialer]\n# also\nAnswer%20Timeout=5\n") << "Dialer/Answer Timeout";
        QTest::newRow("key read twice")      << QByteArray("[Dialer]\nAnswer%20Timeout=5\nAnswer%20Timeout=7\n") << "Dialer/Answer Timeout";
        QTest::newRow("section twice")       << QByteArray("[Dialer]\nA=1\n[Web]\nB=2\n[Dialer]\nC=3\n")   << "Dialer/C";
        QTest::newRow("blank in a name")     << QByteArray("[Printer Line Offset]\nOffice Jet=15\n")        << "Printer Line Offset/Office Jet";
        QTest::newRow("escapes in a value")  << QByteArray("[Web]\nZIP4Site=a\\tb\\x41\\101\\\\c\n")      << "Web/ZIP4Site";
        QTest::newRow("UTF-8 value")         << QByteArray("[Directories]\nADIR=/home/Ren\xC3\xA9" "e\n")  << "Directories/ADIR";
        // clang-format on
    }
    void handWrittenFilesReadAsQSettingsReads()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, key);
        const QString path = freshFile();
        test::writeFile(path, bytes);
        const QString expected = QSettings(path, QSettings::IniFormat).value(key).toString();
        const qsizetype slash = key.indexOf('/');
        QCOMPARE(SettingsFile::parse(bytes).value(key.left(slash), key.mid(slash + 1)).value_or("(none)"), expected);
    }

    // Names are escaped as QSettings escapes them, and a value this program does not change is
    // written back as it stood, whatever QSettings made of it.
    void namesEscapedAndOtherValuesKept()
    {
        const QString path = freshFile();
        {
            QSettings written(path, QSettings::IniFormat);
            written.setValue("Printer Line Offset/Office Jet", "-36");
            written.setValue("Lists/Several", QStringList{"a", "b, c"});
            written.setValue("Lists/Number", 42);
        }
        SettingsFile file = SettingsFile::parse(test::fileBytes(path));
        file.setValue("Dialer", "Answer Timeout", "45");
        file.remove("Printer Line Offset", "Office Jet");
        const QByteArray bytes = file.bytes();
        QVERIFY2(bytes.contains("[Dialer]\nAnswer%20Timeout=45\n"), bytes.constData());
        QVERIFY2(!bytes.contains("Printer%20Line%20Offset"), bytes.constData());
        const QString again = freshFile();
        test::writeFile(again, bytes);
        const QSettings read(again, QSettings::IniFormat);
        QCOMPARE(read.value("Lists/Several").toStringList(), (QStringList{"a", "b, c"}));
        QCOMPARE(read.value("Lists/Number").toInt(), 42);
        QCOMPARE(read.value("Dialer/Answer Timeout").toString(), QString("45"));
        QVERIFY(!read.contains("Printer Line Offset/Office Jet"));
        QCOMPARE(SettingsFile::parse("[Printer%20Line%20Offset]\nOffice%20Jet=15\n")
                     .value("Printer Line Offset", "Office Jet"),
                 std::optional<QString>("15"));
    }
};

QTEST_GUILESS_MAIN(TestSettingsFile)
#include "test_settingsfile.moc"
