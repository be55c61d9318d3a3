#include "TestSupport.h"

#include <QDirIterator>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using namespace rolvek;

namespace {

// A copy of the sources and the layer check in a repository of its own, for a change to be checked
// without touching the tree.
class SourceCopy
{
public:
    SourceCopy()
    {
        const QString from = test::sourceDir();
        QDirIterator it(from + "/src", QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            copy(file, m_dir.filePath(QDir(from).relativeFilePath(file)));
        }
        copy(from + "/scripts/check-layers", m_dir.filePath("scripts/check-layers"));
    }

    // Replaces the first occurrence of the text in the file; false where the file does not hold it.
    bool change(const QString& file, const QString& text, const QString& replacement)
    {
        const QString path = m_dir.filePath(file);
        QString content = QString::fromUtf8(test::fileBytes(path));
        const qsizetype at = content.indexOf(text);
        if (at < 0)
            return false;
        content.replace(at, text.size(), replacement);
        test::writeFile(path, content.toUtf8());
        return true;
    }

    // The check's output and whether it passed.
    bool check(QString* output)
    {
        run("git", {"init", "-q"});
        run("git", {"add", "-A"});
        QProcess check;
        check.setWorkingDirectory(m_dir.path());
        check.setProcessChannelMode(QProcess::MergedChannels);
        check.start(m_dir.filePath("scripts/check-layers"), {});
        check.waitForFinished(120000);
        *output = QString::fromUtf8(check.readAll());
        return check.exitStatus() == QProcess::NormalExit && check.exitCode() == 0;
    }

private:
    static void copy(const QString& from, const QString& to)
    {
        QDir().mkpath(QFileInfo(to).path());
        QFile::copy(from, to);
    }
    void run(const QString& program, const QStringList& args)
    {
        QProcess p;
        p.setWorkingDirectory(m_dir.path());
        p.start(program, args);
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), 0);
    }

    QTemporaryDir m_dir;
};

} // namespace

class TestCheckLayers : public QObject
{
    Q_OBJECT

private slots:
    void theTreeAsItStandsPasses()
    {
        SourceCopy copy;
        QString output;
        QVERIFY2(copy.check(&output), qPrintable(output));
        QVERIFY(output.contains("widgets: rolvek_platform_core rolvek_db link neither Widgets nor PrintSupport"));
    }

    // Each way the database layer or the widget-free platform could come to reach the windows.
    void aLinkOrIncludeOfTheWindowsFails_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("replacement");
        QTest::addColumn<QString>("told");
        // clang-format off
        QTest::newRow("database layer links the windows part") << "src/platform/db/CMakeLists.txt" << "DEPS rolvek_platform_core " << "DEPS rolvek_platform " << "rolvek_db: links Qt6::Widgets (through rolvek_platform)";
        QTest::newRow("database layer links the windows part, unused") << "src/platform/db/CMakeLists.txt" << "DEPS rolvek_platform_core " << "DEPS rolvek_platform_core rolvek_platform " << "platform/db: links rolvek_platform but includes none of its headers";
        QTest::newRow("database layer links Widgets") << "src/platform/db/CMakeLists.txt" << "PkgConfig::ICU)" << "PkgConfig::ICU)\ntarget_link_libraries(rolvek_db PRIVATE Qt6::Widgets)" << "rolvek_db: links Qt6::Widgets (through rolvek_db)";
        QTest::newRow("widget-free part links PrintSupport through a variable") << "src/platform/CMakeLists.txt" << "# The windows part" << "set(PRINTING Qt6::PrintSupport)\ntarget_link_libraries(rolvek_platform_core PRIVATE ${PRINTING})\n# The windows part" << "rolvek_db: links Qt6::PrintSupport (through rolvek_platform_core)";
        QTest::newRow("an unknown variable in the link graph") << "src/platform/db/CMakeLists.txt" << "PkgConfig::ICU)" << "PkgConfig::ICU ${SOMETHING})" << "rolvek_db: links through rolvek_db the unknown ${SOMETHING}";
        QTest::newRow("data includes a widget header") << "src/data/modDbStatus.cpp" << "\n" << "\n#include <QWidget>\n" << "src/data/modDbStatus.cpp:2: includes <QWidget>, a header of the widgets";
        QTest::newRow("data includes a widget header by its module path") << "src/data/modDbStatus.cpp" << "\n" << "\n#include <QtWidgets/QLabel>\n" << "src/data/modDbStatus.cpp:2: includes <QtWidgets/QLabel>, a header of the widgets";
        QTest::newRow("a header data includes pulls in a widget header") << "src/platform/windows/BoxTitleScope.h" << "\n" << "\n#include <QWidget>\n" << "includes <QWidget> through platform/windows/BoxTitleScope.h";
        QTest::newRow("a header data includes declares the widget class") << "src/platform/windows/BoxTitleScope.h" << "\n" << "\nclass QWidget;\n" << "src/data/modOpenControlDB.cpp:17: reaches QWidget, declared in platform/windows/BoxTitleScope.h:2, through platform/windows/BoxTitleScope.h";
        QTest::newRow("a header the database layer includes pulls in a printer header") << "src/platform/RtError.h" << "\n" << "\n#include <QPrinter>\n" << "includes <QPrinter> through platform/RtError.h";
        QTest::newRow("database layer includes a printer header") << "src/platform/db/ServerWait.cpp" << "\n" << "\n#include <QPrinter>\n" << "src/platform/db/ServerWait.cpp:2: includes <QPrinter>, a header of the widgets";
        QTest::newRow("settings store includes a message box") << "src/platform/settings/Registry.cpp" << "\n" << "\n#include \"platform/dialogs/MsgBox.h\"\n" << "src/platform/settings/Registry.cpp:2: rolvek_platform_core includes platform/dialogs/MsgBox.h but does not link rolvek_platform";
        QTest::newRow("database layer includes a message box") << "src/platform/db/ServerWait.cpp" << "\n" << "\n#include \"platform/dialogs/MsgBox.h\"\n" << "src/platform/db/ServerWait.cpp:2: platform/db includes platform/dialogs/MsgBox.h but does not link rolvek_platform";
        QTest::newRow("a room no library is built from") << "src/platform/CMakeLists.txt" << "FOLDERS . files net settings system" << "FOLDERS . files net settings" << "src/platform/system/Pause.cpp: in a room that no library of src/platform is built from";
        // clang-format on
    }
    void aLinkOrIncludeOfTheWindowsFails()
    {
        QFETCH(QString, file);
        QFETCH(QString, text);
        QFETCH(QString, replacement);
        QFETCH(QString, told);
        SourceCopy copy;
        QVERIFY(copy.change(file, text, replacement));
        QString output;
        QVERIFY2(!copy.check(&output), qPrintable(output));
        QVERIFY2(output.contains(told), qPrintable(output));
    }

    // A widget header two headers down: the message box's header, were it to bring the window in use
    // back with it.
    void aWidgetHeaderThroughAChainOfHeadersFails()
    {
        SourceCopy copy;
        QVERIFY(copy.change("src/platform/dialogs/MsgBox.h", "#include <QStringList>\n",
                            "#include <QStringList>\n#include \"platform/windows/WindowInUse.h\"\n"));
        QVERIFY(copy.change("src/platform/windows/WindowInUse.h", "class QWidget;", "#include <QWidget>"));
        QString output;
        QVERIFY2(!copy.check(&output), qPrintable(output));
        QVERIFY2(output.contains(QRegularExpression(
                     "src/data/ConnectSecrets.cpp:[0-9]+: includes <QWidget> through platform/dialogs/MsgBox.h, "
                     "platform/windows/WindowInUse.h\n")),
                 qPrintable(output));
        // The windows part itself may include them.
        QVERIFY2(!output.contains("src/platform/dialogs/MsgBox.cpp:"), qPrintable(output));
    }
};

QTEST_GUILESS_MAIN(TestCheckLayers)
#include "test_checklayers.moc"
