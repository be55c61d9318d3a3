// Help: choosing the help file and opening the right page for a topic, a window or a field.
#include "common/ProgramIdentity.h"
#include "framework/modFormControls.h"
#include "platform/dialogs/Help.h"

#include "ScopedValue.h"
#include "TestSupport.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTextBrowser>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest>

using namespace rolvek;

namespace {

// Gives the file name of the page on show, with its anchor if it has one, such as
// "General.html#keys", and an empty string when no help window is open. Dropping the folder lets
// the tests compare against plain names.
QString shownPage()
{
    HelpWindow* w = HelpWindow::openWindow();
    if (!w)
        return {};
    const QUrl page = w->currentPage();
    return QFileInfo(page.toLocalFile()).fileName() + (page.hasFragment() ? "#" + page.fragment() : QString());
}

} // namespace

// The tests ask for help by topic, by context id or with F1 and then read the one open help window
// through HelpWindow::openWindow(). That window and the chosen help file outlive a single call, so
// init() clears the file and cleanup() deletes the window; otherwise a later test could see the
// page of an earlier one.
class TestHelp : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<test::TempProgramFolder> m_folder;
    std::unique_ptr<test::Seams> m_seams;

    // Sets the program folder first, because SetHelpFile searches from there. The temporary folder
    // has its help in HelpFiles, so this goes through the second place of the search order.
    void useInstalledHelp()
    {
        program().AppFolder = m_folder->path();
        SetHelpFile();
        QCOMPARE(Help::helpFile(), m_folder->file("HelpFiles/rolvek.html"));
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_folder = std::make_unique<test::TempProgramFolder>();
        test::setProgramIdentity(m_folder->path());
    }

    void init()
    {
        m_seams = std::make_unique<test::Seams>();
        Help::setHelpFile(QString());
        StatusDefault.clear();
    }

    void cleanup()
    {
        // Deleted at once and not merely closed, so that the tests expecting no help window start
        // without one.
        if (HelpWindow* w = HelpWindow::openWindow())
            delete w;
        m_seams.reset();
    }

    // The program's own folder comes before HelpFiles. Only the name rolvek.html counts, so a
    // folder with just other.html gives no help file.
    void helpFileSearchOrder_data()
    {
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QString>("chosen");
        // clang-format off
        QTest::newRow("both: the program folder's") << QStringList{"rolvek.html", "HelpFiles/rolvek.html"} << "rolvek.html";
        QTest::newRow("only in HelpFiles") << QStringList{"HelpFiles/rolvek.html"} << "HelpFiles/rolvek.html";
        QTest::newRow("none") << QStringList{} << "";
        QTest::newRow("another program's") << QStringList{"other.html"} << "";
        // clang-format on
    }
    void helpFileSearchOrder()
    {
        QFETCH(QStringList, present);
        QFETCH(QString, chosen);
        QTemporaryDir dir;
        for (const QString& f : present)
            test::writeFile(dir.filePath(f), "<html><title>Help</title></html>");
        // Puts the former folder back when the test ends. The slash is added because file names
        // are appended to AppFolder directly.
        const test::ScopedValue folder(program().AppFolder, dir.path() + "/");
        // A marker text: it must survive when no help file is found, and give way to the F1 hint
        // when one is.
        StatusDefault = "as it was";
        SetHelpFile();
        QCOMPARE(Help::helpFile(), chosen.isEmpty() ? QString() : program().AppFolder + chosen);
        QCOMPARE(StatusDefault, chosen.isEmpty() ? QString("as it was")
                                                 : QString("Press 'F1' for help on this Form or Highlighted Field"));
    }

    void topicOpensItsPage_data()
    {
        QTest::addColumn<QString>("topic");
        QTest::addColumn<QString>("page");
        // clang-format off
        QTest::newRow("a page") << "MainMenu.html" << "MainMenu.html";
        QTest::newRow("a page and anchor") << "General.html#keys" << "General.html#keys";
        // clang-format on
    }
    void topicOpensItsPage()
    {
        QFETCH(QString, topic);
        QFETCH(QString, page);
        useInstalledHelp();
        rtnHelpContents(topic);
        QCOMPARE(shownPage(), page);
        QVERIFY(HelpWindow::openWindow()->isVisible());
    }

    // Id 1000 leads to the main menu page. An id without an entry in the map, such as 4242, and
    // the id 0 both end at the start page.
    void emptyTopicShowsTheActiveWindowsHelp_data()
    {
        QTest::addColumn<int>("contextId");
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("title");
        // clang-format off
        QTest::newRow("main window") << 1000 << "MainMenu.html" << "The Main Menu";
        QTest::newRow("an id the map lacks") << 4242 << "rolvek.html" << "Rolvek Address Book Help";
        QTest::newRow("no id") << 0 << "rolvek.html" << "Rolvek Address Book Help";
        // clang-format on
    }
    void emptyTopicShowsTheActiveWindowsHelp()
    {
        QFETCH(int, contextId);
        QFETCH(QString, page);
        QFETCH(QString, title);
        useInstalledHelp();
        QWidget w;
        w.setProperty("HelpContextID", contextId);
        w.show();
        // With an empty topic the active window decides the page, so the request must not come
        // before the activation.
        QVERIFY(QTest::qWaitForWindowActive(&w));
        rtnHelpContents(QString());
        QCOMPARE(shownPage(), page);
        // The title comes from the loaded document, so this shows that the page was read and not
        // just its address set.
        QCOMPARE(HelpWindow::openWindow()->browser()->documentTitle(), title);
    }

    void f1OpensTheFieldsHelpElseTheWindows_data()
    {
        QTest::addColumn<int>("fieldId");
        QTest::addColumn<QString>("page");
        // clang-format off
        QTest::newRow("field with its own id") << 1002 << "General.html#keys";
        QTest::newRow("field without one") << 0 << "MainMenu.html";
        // clang-format on
    }
    // The field's own id goes first: 1002 opens General.html at the anchor keys. An id of 0 counts
    // as none, so the window's 1000 applies and MainMenu.html opens.
    void f1OpensTheFieldsHelpElseTheWindows()
    {
        QFETCH(int, fieldId);
        QFETCH(QString, page);
        useInstalledHelp();
        installHelpKey();
        QWidget w;
        w.setProperty("HelpContextID", 1000);
        auto* layout = new QVBoxLayout(&w);
        auto* field = new QLineEdit(&w);
        layout->addWidget(field);
        field->setProperty("HelpContextID", fieldId);
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        field->setFocus();
        // Focus may arrive later than setFocus() returns, hence the repeated check before the key
        // is pressed.
        QTRY_COMPARE(QApplication::focusWidget(), field);
        QTest::keyClick(field, Qt::Key_F1);
        QCOMPARE(shownPage(), page);
    }

    void helpFromAModalWindowBelongsToIt()
    {
        useInstalledHelp();
        rtnHelpContents("General.html"); // a help window from before the modal one
        QDialog dialog;
        QWidget* owner = nullptr;
        QString page;
        // Runs inside the loop of dialog.exec(), as the help must be asked for while the dialog is
        // modal. Owner and page are noted before accept() ends that loop and are compared
        // afterwards.
        QTimer::singleShot(0, &dialog, [&] {
            rtnHelpContents("MainMenu.html");
            owner = HelpWindow::openWindow()->parentWidget();
            page = shownPage();
            dialog.accept();
        });
        dialog.exec();
        // Owned by the modal window, the help is not blocked by it.
        QCOMPARE(owner, &dialog);
        QCOMPARE(page, QString("MainMenu.html"));
    }

    // The help opens over the middle of the window that asked for it, and stays on its screen.
    void helpOpensCentredOnItsWindow_data()
    {
        QTest::addColumn<QRect>("asking");
        // clang-format off
        QTest::newRow("in the middle")     << QRect(100, 100, 600, 400);
        QTest::newRow("at a corner")       << QRect(0, 0, 200, 150);
        QTest::newRow("at the far corner") << QRect(650, 480, 150, 120);
        // clang-format on
    }
    void helpOpensCentredOnItsWindow()
    {
        QFETCH(QRect, asking);
        useInstalledHelp();
        QWidget w;
        w.setGeometry(asking);
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        rtnHelpContents("MainMenu.html");
        HelpWindow* help = HelpWindow::openWindow();
        QVERIFY(help && help->isVisible());
        // Under a window manager the frame comes once the window is mapped.
        QVERIFY(QTest::qWaitForWindowExposed(help));
        const QRect screen = w.screen()->availableGeometry();
        // The expected place is worked out from the help window's real frame size: first centred
        // on the asking window, then pushed back inside the free area of the screen.
        QRect expected(QPoint(), help->frameGeometry().size());
        expected.moveCenter(w.frameGeometry().center());
        // The + 1 is needed because QRect::right() is left + width - 1. On a free area 800 wide, a
        // help window 400 wide may start at 799 - 400 + 1 = 400 at most; asked for from a frame at
        // 650 to 799, with centre 724, it would start at 525 and is moved to 400.
        expected.moveTopLeft({qBound(screen.left(), expected.left(), screen.right() - expected.width() + 1),
                              qBound(screen.top(), expected.top(), screen.bottom() - expected.height() + 1)});
        // Repeated until it holds, since a window manager may place the window some time after it
        // is shown.
        QTRY_COMPARE(help->frameGeometry(), expected);
        QVERIFY(screen.contains(help->frameGeometry()));
    }

    void helpOfAModalWindowOpensCentredOnIt()
    {
        useInstalledHelp();
        QDialog dialog;
        // Leaves room around the dialog's centre, about (449, 299), because the check below
        // compares centres and allows for no push back from a screen edge.
        dialog.setGeometry(300, 200, 300, 200);
        QRect helpPlace;
        QTimer::singleShot(0, &dialog, [&] {
            rtnHelpContents("MainMenu.html");
            // Read while the dialog is still running, before accept() can change anything about
            // the help window.
            helpPlace = HelpWindow::openWindow()->frameGeometry();
            dialog.accept();
        });
        dialog.exec();
        QCOMPARE(helpPlace.center(), dialog.frameGeometry().center());
    }

    void withoutHelpFileNothingOpens()
    {
        // init() has cleared the help file, and this folder keeps a new search away from the
        // installed pages. Both direct calls must then report false, and the general one must open
        // no window.
        const test::ScopedValue folder(program().AppFolder, QDir::tempPath() + "/");
        QVERIFY(!Help::showContents());
        QVERIFY(!Help::showContext(1000));
        rtnHelpContents("MainMenu.html");
        QVERIFY(!HelpWindow::openWindow());
        // Asking for help that does not exist must not count as an end of the program.
        QCOMPARE(m_seams->endCount(), 0);
    }

    void missingPageOpensNothing()
    {
        useInstalledHelp();
        // A help file is set here, so the refusal comes from the missing page alone, and no empty
        // window may be left behind.
        QVERIFY(!Help::showTopic("NoSuchPage.html"));
        QVERIFY(!HelpWindow::openWindow());
    }

    void oneHelpWindowFollowsTheLinks()
    {
        useInstalledHelp();
        rtnHelpContents("rolvek.html");
        HelpWindow* first = HelpWindow::openWindow();
        rtnHelpContents("MainMenu.html");
        // The second request has to reuse the window. The step back below depends on that, because
        // the history with both pages belongs to its browser.
        QCOMPARE(HelpWindow::openWindow(), first);
        QTextBrowser* browser = first->browser();
        browser->backward();
        QCOMPARE(shownPage(), QString("rolvek.html"));
        // Every link of the installed pages leads to a page that is there.
        for (const QString& name : QDir(m_folder->file("HelpFiles")).entryList({"*.html"})) {
            QFile f(m_folder->file("HelpFiles/" + name));
            QVERIFY(f.open(QIODevice::ReadOnly));
            const QString html = QString::fromUtf8(f.readAll());
            // Captures the target up to the closing quote or a #, so "General.html#keys" is
            // checked as General.html, and a link that is only an anchor is skipped. Whatever is
            // captured is looked up as a file in HelpFiles, so a link to a web address would fail
            // the test.
            QRegularExpressionMatchIterator links = QRegularExpression("href=\"([^\"#]+)").globalMatch(html);
            while (links.hasNext()) {
                const QString target = links.next().captured(1);
                QVERIFY2(QFileInfo::exists(m_folder->file("HelpFiles/" + target)), qPrintable(name + " -> " + target));
            }
        }
    }
};

// Provides main() with the QApplication that the help window and the F1 key test need.
QTEST_MAIN(TestHelp)
#include "test_help.moc"
