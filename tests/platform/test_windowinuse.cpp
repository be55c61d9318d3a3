// The window in use: whose title a box bears and which window it stands over, and what the main window
// names when the user comes back to it.
#include "TestSupport.h"

#include "platform/windows/MainForm.h"
#include "platform/dialogs/MsgBox.h"
#include "platform/windows/WindowInUse.h"

#include <QApplication>
#include <QDialog>
#include <QtTest>

#include <map>
#include <memory>

using namespace rolvek;

namespace {

// The program's windows of one case, made as the steps name them by their titles.
class Windows
{
public:
    ~Windows()
    {
        setMainForm(nullptr);
        m_windows.clear();
    }

    QWidget* get(const QString& title)
    {
        auto& w = m_windows[title];
        if (!w) {
            w = std::make_unique<QDialog>();
            w->setObjectName(QString(title).remove(' '));
            w->setWindowTitle(title);
        }
        return w.get();
    }

    // One step: "*T" the start window shown, "~T" the main window loaded hidden, "!T" a window shown
    // modally, "-T" a window closed, "T" a window shown or clicked (activated).
    bool run(const QString& step)
    {
        const QString title = step.mid(QString("*~!-").contains(step.front()) ? 1 : 0);
        QWidget* w = get(title);
        switch (step.front().unicode()) {
        case '*':
            setStartWindowMsgTitle(w, title);
            return show(w);
        case '~':
            setWindowMsgTitle(w, title);
            setMainForm(w);
            return true;
        case '!':
            setWindowMsgTitle(w, title);
            w->setWindowModality(Qt::ApplicationModal);
            return show(w);
        case '-':
            m_windows.erase(title);
            return true;
        default:
            if (!w->property(MsgTitleProperty).isValid())
                setWindowMsgTitle(w, title);
            return show(w);
        }
    }

    void closeAll() { m_windows.clear(); }

private:
    static bool show(QWidget* w)
    {
        w->show();
        w->activateWindow();
        return QTest::qWaitForWindowActive(w);
    }

    std::map<QString, std::unique_ptr<QDialog>> m_windows;
};

} // namespace

class TestWindowInUse : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Each case: the windows shown in turn, a window loading when the box comes (given its title at
    // the start of its load), the window whose procedure waits and the window the user clicks
    // meanwhile, or every window unloaded first.
    void boxOwner_data()
    {
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QString>("loading");
        QTest::addColumn<QString>("waiting");
        QTest::addColumn<QString>("clicked");
        QTest::addColumn<bool>("noneLeft");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("over"); // the window the box stands over; empty: the active one
        // clang-format off
        QTest::newRow("start, before the main window")           << QStringList{"*Rolvek Address Book - Initialization"} << "" << "" << "" << false << "Rolvek Address Book - Initialization" << "";
        QTest::newRow("start, main window loaded, splash active") << QStringList{"*Rolvek Address Book - Initialization", "~Main Menu", "Rolvek Address Book - Initialization"} << "" << "" << "" << false << "Main Menu" << "";
        QTest::newRow("start, main window loading")               << QStringList{"*Rolvek Address Book - Initialization"} << "Main Menu" << "" << "" << false << "Main Menu" << "";
        QTest::newRow("window shown last")                         << QStringList{"Main Menu", "Calculate Postage"} << "" << "" << "" << false << "Calculate Postage" << "";
        QTest::newRow("window clicked beside another")             << QStringList{"Main Menu", "Calculate Postage", "Main Menu"} << "" << "" << "" << false << "Main Menu" << "";
        QTest::newRow("modal window")                              << QStringList{"Main Menu", "!Envelope Addresser"} << "" << "" << "" << false << "Envelope Addresser" << "";
        QTest::newRow("loading over a modal window")               << QStringList{"Main Menu", "!Envelope Addresser"} << "Calculate Postage" << "" << "" << false << "Calculate Postage" << "";
        QTest::newRow("loading over a modal loaded from a modal")  << QStringList{"Main Menu", "!Envelope Addresser", "!Calculate Postage"} << "Setup Postage/Com" << "" << "" << false << "Setup Postage/Com" << "";
        QTest::newRow("clicked during a wait")                     << QStringList{"Main Menu", "Setup Postage/Com", "Personal Phone List"} << "" << "Personal Phone List" << "Setup Postage/Com" << false << "Personal Phone List" << "PersonalPhoneList";
        QTest::newRow("clicked during a wait, loading meanwhile")  << QStringList{"Main Menu", "Personal Phone List"} << "Setup Postage/Com" << "Personal Phone List" << "Main Menu" << false << "Setup Postage/Com" << "";
        QTest::newRow("window closed, the one before")             << QStringList{"Main Menu", "Calculate Postage", "-Calculate Postage"} << "" << "" << "" << false << "Main Menu" << "";
        QTest::newRow("no window left")                            << QStringList{"Main Menu", "Personal Phone List"} << "" << "" << "" << true << "Rolvek Address Book" << "";
        // clang-format on
    }
    void boxOwner()
    {
        QFETCH(QStringList, shown);
        QFETCH(QString, loading);
        QFETCH(QString, waiting);
        QFETCH(QString, clicked);
        QFETCH(bool, noneLeft);
        QFETCH(QString, title);
        QFETCH(QString, over);
        test::Seams seams;
        setProgramBoxTitle("Rolvek Address Book");
        Windows windows;
        for (const QString& step : shown)
            QVERIFY2(windows.run(step), qPrintable(step));
        std::optional<BoxOwnerScope> wait;
        if (!waiting.isEmpty())
            wait.emplace(windows.get(waiting));
        if (!clicked.isEmpty())
            QVERIFY(windows.run(clicked));
        std::optional<WindowLoadScope> load;
        if (!loading.isEmpty()) {
            load.emplace();
            setWindowMsgTitle(windows.get(loading), loading); // not shown yet
        }
        if (noneLeft)
            windows.closeAll();
        MsgBox("A notice", vbInformation);
        QCOMPARE(MsgBoxScript::last().title, title);
        if (!over.isEmpty())
            QCOMPARE(MsgBoxScript::last().windowName, over);
        load.reset();
        wait.reset();
    }

    // What the main window names as the user comes back to it: its own title when it has loaded since
    // it was last left, else the title of the window in use before, also when that one is gone.
    void titleComingFrom_data()
    {
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QString>("title");
        // clang-format off
        QTest::newRow("start-up")                       << QStringList{"*Rolvek Address Book - Initialization", "~Main Menu", "Rolvek Address Book - Initialization", "Main Menu"} << "Main Menu";
        QTest::newRow("back from a window now gone")    << QStringList{"~Main Menu", "Main Menu", "Kestrove Maintenance", "-Kestrove Maintenance", "Main Menu"} << "Kestrove Maintenance";
        QTest::newRow("clicked beside a window")        << QStringList{"~Main Menu", "Main Menu", "Calculate Postage", "Main Menu"} << "Calculate Postage";
        QTest::newRow("the last of two beside windows") << QStringList{"~Main Menu", "Main Menu", "Calculate Postage", "Envelope Maintenance", "Calculate Postage", "-Envelope Maintenance", "-Calculate Postage", "Main Menu"} << "Calculate Postage";
        QTest::newRow("a box between changes nothing")  << QStringList{"~Main Menu", "Main Menu", "Stamp Inventory", "-Stamp Inventory", "Main Menu", "Box", "-Box", "Main Menu"} << "Stamp Inventory";
        // clang-format on
    }
    void titleComingFrom()
    {
        QFETCH(QStringList, shown);
        QFETCH(QString, title);
        Windows windows;
        for (const QString& step : shown) {
            if (step == "Box") { // a window without a title, as a message box
                QWidget* box = windows.get(step);
                box->show();
                box->activateWindow();
                QVERIFY(QTest::qWaitForWindowActive(box));
                continue;
            }
            QVERIFY2(windows.run(step), qPrintable(step));
        }
        QWidget* main = mainForm();
        QVERIFY(main);
        QCOMPARE(rolvek::titleComingFrom(main), title);
    }
};

QTEST_MAIN(TestWindowInUse)
#include "test_windowinuse.moc"
