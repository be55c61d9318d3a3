/*
 * Opens the About box through frmAbout::showFor and from the main window's menu, and checks the
 * text, buttons and modality it ends up with. Each test first builds an About fixture, which fills
 * the program folder and the settings, then shows the box and picks it out of the application's
 * top-level widgets. Values have to be in place before the showing, because the box takes its text
 * then. Where a window blocks its caller, the test hands its steps to whenShown beforehand and
 * checks the results once the call has returned.
 */
#include "RunOnceWhen.h"
#include "TestSupport.h"

#include "common/ProgramIdentity.h"
#include "data/modOpenControlDB.h"
#include "platform/system/Shell.h"
#include "shell/MainMenu.h"
#include "shell/frmAbout.h"
#include "shell/frmSystemInfo.h"

#include <QAction>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextCursor>
#include <QtTest>

using namespace rolvek;

namespace {

// The program folder and the values the About box shows.
struct About
{
    test::Seams seams;
    test::TempProgramFolder program;

    About()
    {
        // The file date turns up in brackets after the version, as "Version 4.03.0009
        // (01/02/2027)".
        test::setProgramIdentity(program.path(), {.fileDate = "01/02/2027"});
        settings().DbVersion = "4.03.0009";
        settings().DbLocation = "/srv/Data/";
        for (int i = 1; i <= 5; ++i)
            rolvek::program().CompanyLines[i] = QString("Main window line %1").arg(i);
    }
    // The body runs before the members are destroyed, so the boxes close while the folder and the
    // seams still exist.
    ~About() { closeAll(); }
    // Replaces the key's existing line and adds none, so a key the file lacks leaves it unchanged.
    // The key goes into the pattern as it is and must be a plain word. Call this before the box is
    // shown.
    void setInstallation(const QString& key, const QString& value)
    {
        QString ini = QString::fromUtf8(test::fileBytes(rolvek::program().AppFolder + "Installation.ini"));
        // Quoted, so the ini reader keeps the text after a ";".
        ini.replace(QRegularExpression("(?m)^" + key + "=.*$"), key + "=\"" + value + "\"");
        test::writeFile(rolvek::program().AppFolder + "Installation.ini", ini.toUtf8());
    }
    static void closeAll()
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<frmAbout*>(w))
                w->close();
        // Lets queued events and deferred deletions run, so nothing a closed box left behind
        // reaches the next test.
        QTest::qWait(0);
    }
};

// Skips hidden boxes, because a closed one can stay in the widget list until its deletion runs.
// Returns null when no box is showing, which modalBesideModalCaller relies on.
frmAbout* openBox()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* f = qobject_cast<frmAbout*>(w); f && f->isVisible())
            return f;
    return nullptr;
}

// A text that ends in a line break gives an empty last entry, which is why the expected lists for
// txtCopyright end in "". The name must be that of an existing text box, as the result of the
// search is used unchecked.
QStringList lines(const QWidget* box, const char* name)
{
    return box->findChild<QPlainTextEdit*>(name)->toPlainText().split('\n');
}

// Runs `act` on the first visible top-level window of type T once it is up.
template <typename T> T* shownWindow()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* t = qobject_cast<T*>(w); t && t->isVisible())
            return t;
    return nullptr;
}
// Call this before the step that opens a blocking window, and let the action close that window, or
// the step never returns. The window is looked up again when the action runs, so no pointer is
// kept from the check. Actions may capture the test's locals by reference, since the blocked test
// is still on the stack.
template <typename T> void whenShown(std::function<void(T*)> act)
{
    test::runOnceWhen([] { return shownWindow<T>() != nullptr; }, [act] { act(shownWindow<T>()); });
}

} // namespace

class TestAbout : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void showsProgramVersionAndDatabase()
    {
        About a;
        frmAbout::showFor(nullptr);
        frmAbout* box = openBox();
        QVERIFY(box);
        QCOMPARE(box->windowTitle(), QString("About Rolvek Address Book"));
        // The last two lines carry DbVersion and DbLocation from the fixture. The space after the
        // closing bracket belongs to the expected text.
        QCOMPARE(lines(box, "txtAbout"),
                 (QStringList{"rolvek - Rolvek Address Book", "Version 4.03.0009 (01/02/2027)",
                              "Database last updated: (v4.03.0009) ", "Database location:     /srv/Data/"}));
        QCOMPARE(box->findChild<QLabel*>("lblWarning")->text(),
                 QString("Warning:  This program is protected by copyright law and international treaties.  Copying or "
                         "distributing any part of it without the maker's permission is not allowed."));
        // Without a caller the box is modeless, so showFor came back with the box still open for
        // these checks.
        QVERIFY(!box->isModal());
    }

    // A text box shows its lines whole, or not at all: none is cut at the bottom of the box.
    void textBoxesShowWholeLines_data()
    {
        QTest::addColumn<QString>("box");
        QTest::newRow("program, version and database") << "txtAbout";
        QTest::newRow("legal notice and company lines") << "txtCopyright";
    }
    void textBoxesShowWholeLines()
    {
        QFETCH(QString, box);
        About a;
        frmAbout::showFor(nullptr);
        // The box has its final size and line layout only once it is on the screen, so measuring
        // waits for that.
        QVERIFY(QTest::qWaitForWindowExposed(openBox()));
        auto* text = openBox()->findChild<QPlainTextEdit*>(box);
        const int bottom = text->viewport()->height();
        int whole = 0;
        QTextCursor cursor(text->document());
        for (int line = 1; !cursor.atEnd() || line == 1; ++line) {
            const QRect shown = text->cursorRect(cursor);
            // A line must begin below the visible area or end inside it. In a view 40 px high, a
            // line from 26 to 39 passes and one from 30 to 43 fails, as its top is visible and its
            // bottom is not.
            QVERIFY2(shown.top() >= bottom || shown.bottom() < bottom,
                     qPrintable(QString("line %1 is cut: %2 to %3 px in %4 px")
                                    .arg(line)
                                    .arg(shown.top())
                                    .arg(shown.bottom())
                                    .arg(bottom)));
            whole += shown.bottom() < bottom ? 1 : 0;
            if (!cursor.movePosition(QTextCursor::Down))
                break;
        }
        // Without this a box too low to show a single line would pass.
        QVERIFY(whole >= 2);
    }

    void emptyDatabaseLocation()
    {
        About a;
        settings().DbLocation.clear();
        frmAbout::showFor(nullptr);
        // The label stays, with its trailing spaces, when there is no location. value(3) gives an
        // empty string if the line is absent, so the comparison fails instead of reading past the
        // list.
        QCOMPARE(lines(openBox(), "txtAbout").value(3), QString("Database location:     "));
    }

    void legalNoticeAndCompanyLines_data()
    {
        QTest::addColumn<QString>("notice");
        QTest::addColumn<QString>("company");
        QTest::addColumn<QStringList>("expected");
        // clang-format off
        QTest::newRow("one-line notice, five parts") << "Copyright (C) 2026 Rolvek Software" << "Rolvek Software ; 1 Main St; Suite 9; Springfield, IL 62701; www.rolvek.example" << QStringList{"Copyright (C) 2026 Rolvek Software", "", "Rolvek Software", "1 Main St", "Suite 9", "Springfield, IL 62701", "www.rolvek.example", ""};
        // Both texts split at ";" and lose the spaces around each part. The company text yields
        // only four lines here, so the fifth comes from the fixture's CompanyLines.
        QTest::newRow("notice in parts, four company parts") << "Copyright (C) 2026; All rights reserved" << "Alpha Beta ; S; C; W" << QStringList{"Copyright (C) 2026", "All rights reserved", "", "Alpha Beta", "S", "C", "W", "Main window line 5", ""};
        // clang-format on
    }
    void legalNoticeAndCompanyLines()
    {
        QFETCH(QString, notice);
        QFETCH(QString, company);
        QFETCH(QStringList, expected);
        About a;
        a.setInstallation("LegalCopyright", notice);
        a.setInstallation("CompanyText", company);
        frmAbout::showFor(nullptr);
        QCOMPARE(lines(openBox(), "txtCopyright"), expected);
    }

    void licenceButton_data()
    {
        QTest::addColumn<bool>("installed");
        // clang-format off
        QTest::newRow("no License.txt") << false;
        QTest::newRow("License.txt") << true;
        // clang-format on
    }
    void licenceButton()
    {
        QFETCH(bool, installed);
        About a;
        // Both rows start without the file, whatever the temporary folder came with.
        QFile::remove(rolvek::program().AppFolder + "License.txt");
        if (installed)
            test::writeFile(rolvek::program().AppFolder + "License.txt", "terms");
        frmAbout::showFor(nullptr);
        auto* eula = openBox()->findChild<QPushButton*>("cmdEULA");
        QCOMPARE(eula->isVisible(), installed);
        if (!installed)
            return;
        QTest::mouseClick(eula, Qt::LeftButton);
        // The click is judged by the recorded Shell call: the licence file is the single argument
        // to xdg-open.
        const auto calls = Shell::Script::calls();
        QCOMPARE(calls.size(), 1);
        QCOMPARE(calls[0].kind, QString("start"));
        QCOMPARE(calls[0].target, QString("xdg-open"));
        QCOMPARE(calls[0].args, QStringList{rolvek::program().AppFolder + "License.txt"});
    }

    void okayClosesAndNextShowingFillsAnew()
    {
        About a;
        frmAbout::showFor(nullptr);
        QPointer<frmAbout> first = openBox();
        frmAbout::showFor(nullptr);
        // A second showing while the box is open brings up the same object, not another box.
        QCOMPARE(openBox(), first.data());
        QTest::mouseClick(first->findChild<QPushButton*>("cmdOkay"), Qt::LeftButton);
        // The box is deleted some time after the click, so the guarded pointer is polled until it
        // turns null. The next showing then has to build a new box, which reads the changed
        // version.
        QTRY_VERIFY(!first);
        settings().DbVersion = "4.03.0010";
        frmAbout::showFor(nullptr);
        QCOMPARE(lines(openBox(), "txtAbout").value(2), QString("Database last updated: (v4.03.0010) "));
    }

    void modalBesideModalCaller()
    {
        About a;
        QDialog caller;
        caller.setModal(true);
        caller.show();
        bool wasModal = false;
        // Set up before showFor, which blocks until Okay is pressed. The modality is noted inside
        // the action because the box is no longer showing afterwards.
        whenShown<frmAbout>([&](frmAbout* box) {
            wasModal = box->isModal() && QApplication::activeModalWidget() == box;
            QTest::mouseClick(box->findChild<QPushButton*>("cmdOkay"), Qt::LeftButton);
        });
        frmAbout::showFor(&caller);
        QVERIFY(wasModal);
        QVERIFY(!openBox());
    }

    // From the main window's Help menu: modeless beside it, with the main window's icon.
    void fromTheMainMenu()
    {
        About a;
        MainMenu* main = MainMenu::instance();
        main->show();
        main->findChild<QAction*>("mnuAbout")->trigger();
        frmAbout* box = openBox();
        QVERIFY(box);
        QVERIFY(!box->isModal());
        QVERIFY(main->isEnabled());
        QVERIFY(!box->findChild<QLabel*>("Picture1")->pixmap().isNull());
        // The main window is reached through instance() and not owned by this test, so it is only
        // hidden.
        main->hide();
    }

    void systemInformation()
    {
        About a;
        frmAbout::showFor(nullptr);
        QString shown;
        // The click on cmdSystem returns only after the information window closes, so its text is
        // copied out first. If the window never came up, the copy would stay empty and the checks
        // below would fail.
        whenShown<frmSystemInfo>([&](frmSystemInfo* info) {
            shown = info->findChild<QPlainTextEdit*>("txtInfo")->toPlainText();
            info->accept();
        });
        QTest::mouseClick(openBox()->findChild<QPushButton*>("cmdSystem"), Qt::LeftButton);
        QVERIFY2(shown.contains("Qt version: " + QString(qVersion())), qPrintable(shown));
        QVERIFY(shown.contains("Kernel: " + QSysInfo::kernelType()));
        QVERIFY(shown.contains(QRegularExpression("Printers: \\d+")));
        QVERIFY(shown.contains(QRegularExpression("Screen 1: \\d+ x \\d+ pixels")));
    }
};

QTEST_MAIN(TestAbout)
#include "test_about.moc"
