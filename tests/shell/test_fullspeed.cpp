// Keys and clicks sent with no delay through the real windows, queued as a display server queues
// them while a window is still busy with the key before, and with the program's real pause for a
// status hint: every character must land in its field and every click must act.
#include "common/FatalError.h"
#include "common/InstallSettings.h"
#include "data/Services.h"
#include "data/modOpenControlDB.h"
#include "data/modOpenDatabases.h"
#include "envelopes/frmAddress.h"
#include "framework/modFormControls.h"
#include "labels/frmLabels.h"
#include "phonebook/frmPersonal.h"
#include "platform/dialogs/MsgBox.h"
#include "platform/system/Pause.h"
#include "postage/frmPostage.h"
#include "postage/frmStamps.h"
#include "shell/MainMenu.h"

#include "QueuedInput.h"
#include "StartedProgram.h"
#include "TestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QWindow>
#include <QtTest>

#include <functional>

using namespace rolvek;

namespace {

// The status hints pause as the program does: the keys typed meanwhile wait in the queue.
class RealPauses
{
public:
    RealPauses() { setPausesEnabled(true); }
    ~RealPauses() { setPausesEnabled(false); }
    RealPauses(const RealPauses&) = delete;
    RealPauses& operator=(const RealPauses&) = delete;
};

template <class W = QWidget> W* child(QWidget* window, const char* name)
{
    W* w = window->findChild<W*>(name);
    if (!w)
        qWarning("no control %s", name);
    return w;
}

void showActive(QWidget* window)
{
    window->show();
    QApplication::setActiveWindow(window);
    QVERIFY(QTest::qWaitForWindowActive(window));
}

// A text field as Tab reaches it: the Tabs that lead there from the field before.
struct Stop
{
    QLineEdit* field = nullptr;
    int tabs = 0;
};

// The text fields of a window in the order Tab visits them from the first, as many as asked for.
QList<Stop> tabOrder(QLineEdit* first, int count)
{
    QList<Stop> stops{{first, 0}};
    first->setFocus();
    QCoreApplication::processEvents();
    int tabs = 0;
    for (int guard = 0; stops.size() < count && guard < 100; ++guard) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ++tabs;
        if (auto* edit = qobject_cast<QLineEdit*>(QApplication::focusWidget())) {
            stops << Stop{edit, tabs};
            tabs = 0;
        }
    }
    first->setFocus();
    QCoreApplication::processEvents();
    return stops;
}

QList<QLineEdit*> fieldsOf(const QList<Stop>& stops)
{
    QList<QLineEdit*> fields;
    for (const Stop& stop : stops)
        fields << stop.field;
    return fields;
}

// Types the texts field after field with the Tabs between them, with no delay: Tab and the first
// letter reach the window together, while the new field's hint pauses, the rest as it is handled.
// Returns the characters that did not arrive, and logs how many were typed and stored.
int typeFieldByField(const char* window, const QList<Stop>& stops, const QStringList& texts)
{
    {
        const RealPauses pauses;
        for (int i = 0; i < texts.size(); ++i) {
            test::queueKeyClicks(stops.first().field, QString(stops[i].tabs, '\t') + texts[i].left(1));
            test::deliverQueuedInput();
            test::queueKeyClicks(stops.first().field, texts[i].mid(1));
            test::deliverQueuedInput();
        }
    }
    int typed = 0;
    int stored = 0;
    for (int i = 0; i < texts.size(); ++i) {
        QLineEdit* field = stops[i].field;
        typed += int(texts[i].size());
        stored += field->text() == texts[i] ? int(texts[i].size()) : 0;
        if (field->text() != texts[i])
            qWarning("%s: %s holds \"%s\", typed \"%s\"", window, qPrintable(field->objectName()),
                     qPrintable(field->text()), qPrintable(texts[i]));
    }
    qInfo("%s: %d characters typed with no delay, %d stored", window, typed, stored);
    return typed - stored;
}

// Steps taken one after another inside the modal windows they open: each acts once its window is up.
class Walk : public QObject
{
public:
    struct Step
    {
        const char* what;
        std::function<QWidget*()> window; // the window to act in, once it is ready
        std::function<void(QWidget*)> act;
    };
    explicit Walk(QList<Step> steps) : m_steps(std::move(steps))
    {
        connect(&m_timer, &QTimer::timeout, this, &Walk::next);
        m_timer.start(20);
    }
    bool done() const { return m_next == m_steps.size(); }
    bool gaveUp() const { return m_gaveUp; }
    QString waitingFor() const { return done() ? QString() : QString(m_steps[m_next].what); }

private:
    // A step that never comes is given up after a while: the windows are closed, so that the modal
    // loops end and the test reports which step it waited for.
    static constexpr int GiveUpTicks = 500;

    void next()
    {
        if (done())
            return;
        if (++m_ticks > GiveUpTicks) {
            m_timer.stop();
            m_gaveUp = true;
            closeEveryWindow();
            return;
        }
        QWidget* window = m_steps[m_next].window();
        if (!window)
            return;
        m_ticks = 0;
        const Step step = m_steps[m_next++];
        step.act(window);
    }

    static void closeEveryWindow()
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w != MainMenu::instance())
                w->close();
    }

    QList<Step> m_steps;
    qsizetype m_next = 0;
    int m_ticks = 0;
    bool m_gaveUp = false;
    QTimer m_timer;
};

// The window once it is shown and is the one that takes the input.
// The modal window once it is up as a user sees it: on the screen and active.
template <class W> QWidget* modalUp()
{
    QWidget* window = formLoaded<W>() ? LoadForm<W>() : nullptr;
    const bool up = window && window->isVisible() && QApplication::activeModalWidget() == window &&
                    window->windowHandle() && window->windowHandle()->isExposed() &&
                    QApplication::activeWindow() == window;
    return up ? window : nullptr;
}

// A click queued as the window system queues it: the window's event loop takes it, modal or not.
void click(QWidget* control)
{
    test::queueMouseClick(control);
}

// Main window, Address an Envelope, Calculate Postage, Inventory, Return, RETURN: the steps from the
// addressing window (the boxes shown so far forgotten) to `back`, run in it once the calculator has gone.
QList<Walk::Step> throughTheInventory(std::function<void(QWidget*)> back)
{
    return {
        {"the addressing window", modalUp<frmAddress>,
         [](QWidget* w) {
             MsgBoxScript::clear();
             click(child(w, "cmdPostage"));
         }},
        {"the calculator", modalUp<frmPostage>, [](QWidget* w) { click(child(w, "cmdEdit")); }},
        {"the stamp inventory", modalUp<frmStamps>, [](QWidget* w) { click(child(w, "return")); }},
        {"the calculator again", modalUp<frmPostage>, [](QWidget* w) { click(child(w, "cmdDone")); }},
        {"the addressing window again",
         [] {
             const bool calculatorUp = formLoaded<frmPostage>() && frmPostage::instance()->isVisible();
             return !calculatorUp && formLoaded<frmAddress>() ? LoadForm<frmAddress>() : nullptr;
         },
         std::move(back)},
    };
}

} // namespace

class TestFullSpeed : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<test::StartedProgram> m_program;
    QPointer<QWidget> m_window;

private Q_SLOTS:
    void initTestCase() { m_program = std::make_unique<test::StartedProgram>(); }
    void init()
    {
        m_program->openDatabases();
        MsgBoxScript::clear();
    }
    void cleanup()
    {
        setPausesEnabled(false);
        if (m_window) {
            m_window->hide();
            m_window->deleteLater();
        }
        QCoreApplication::processEvents();
    }
    void cleanupTestCase() { m_program.reset(); }

    void contactTypedFieldByField()
    {
        auto* editor = frmPersonal::open(MainMenu::instance());
        m_window = editor;
        showActive(editor);
        QTest::keyClick(editor, Qt::Key_N, Qt::ControlModifier);
        auto* first = child<QLineEdit>(editor, "txtSalutation");
        QTRY_VERIFY(first->isEnabled());
        const QStringList texts = {"Ms.", "Carol", "Ann", "White", "9 Birch Ln", "Boulder", "CO", "80302"};
        const QList<Stop> stops = tabOrder(first, int(texts.size()));
        QCOMPARE(stops.size(), texts.size());
        QCOMPARE(typeFieldByField("frmPersonal", stops, texts), 0);
    }

    void labelLinesTypedFieldByField()
    {
        frmLabels* labels = frmLabels::showModeless();
        m_window = labels;
        showActive(labels);
        const QStringList texts = {"Carol White", "9 Birch Ln", "Apt 4", "Boulder, CO  80302", "USA"};
        QList<QLineEdit*> fields;
        for (int n = 1; n <= 5; ++n)
            fields << child<QLineEdit>(labels, qPrintable(QString("MLine_%1").arg(n)));
        const QList<Stop> stops = tabOrder(fields.first(), 5);
        QCOMPARE(fieldsOf(stops), fields);
        QCOMPARE(typeFieldByField("frmLabels", stops, texts), 0);
    }

    void addressingCheckBoxesTakeAnInstantClick_data()
    {
        QTest::addColumn<QString>("box");
        QTest::newRow("Use 'family' options") << "Check3";
        QTest::newRow("Use Prefix") << "Check2";
    }
    void addressingCheckBoxesTakeAnInstantClick()
    {
        QFETCH(QString, box);
        frmAddress* address = frmAddress::load();
        m_window = address;
        showActive(address);
        auto* check = child<QCheckBox>(address, qPrintable(box));
        check->setChecked(false);
        child<QLineEdit>(address, "MLine_1")->setFocus();
        const RealPauses pauses;
        // On its box, as a person aims.
        test::queueMouseClick(check, QPoint(8, check->height() / 2));
        test::deliverQueuedInput();
        QVERIFY(check->isChecked());
    }

    void showStampsTakesAnInstantClick()
    {
        frmPostage* postage = frmPostage::instance();
        m_window = postage;
        showActive(postage);
        auto* weight = child<QLineEdit>(postage, "txtWeightOz");
        weight->setText("1");
        weight->setFocus();
        QWidget* stamps = child(postage, "StampsFrame");
        QVERIFY(!stamps->isVisible());
        const RealPauses pauses;
        test::queueMouseClick(child(postage, "cmdStamps"));
        test::deliverQueuedInput();
        QVERIFY2(stamps->isVisible(),
                 qPrintable(MsgBoxScript::shown().isEmpty() ? QString("no box") : MsgBoxScript::shown().last().text));
    }

    void stampGridTakesTheFirstDoubleClick()
    {
        auto* inventory = LoadForm<frmStamps>();
        m_window = inventory;
        showActive(inventory);
        auto* grid = child<QTableWidget>(inventory, "grdStamps");
        QVERIFY(grid->rowCount() > 1);
        child<QLineEdit>(inventory, "txtStampValue")->setFocus();
        const QRect cell = grid->visualItemRect(grid->item(1, 0));
        const RealPauses pauses;
        test::queueMouseDoubleClick(grid->viewport(), cell.center());
        test::deliverQueuedInput();
        QCOMPARE(child<QLabel>(inventory, "StampValueLabel")->text(), QString("Stamp Value:"));
        QVERIFY(child<QLineEdit>(inventory, "txtStampCount")->hasFocus());
    }

    // Main window, Address an Envelope, Calculate Postage, Inventory, Return, RETURN: the calculator
    // comes back over the addressing window, and once it has gone the addressing window takes clicks
    // again, on its fields, its menu and its own RETURN.
    void addressingWindowTakesClicksAfterTheInventory()
    {
        MainMenu* main = MainMenu::instance();
        showActive(main);
        QPointer<QCheckBox> prefix;
        Walk walk(throughTheInventory([&prefix](QWidget* w) {
                      prefix = child<QCheckBox>(w, "Check2");
                      prefix->setChecked(false);
                      test::queueMouseClick(prefix, QPoint(8, prefix->height() / 2));
                  }) +
                  QList<Walk::Step>{
                      {"\"Use Prefix\" to take the click",
                       [&prefix]() -> QWidget* { return prefix && prefix->isChecked() ? prefix->window() : nullptr; },
                       [](QWidget* w) { click(child(w, "cmdReturn")); }},
                  });
        QTimer::singleShot(0, main, [main] { click(child(main, "cmdAddress")); });
        QTRY_VERIFY_WITH_TIMEOUT((walk.done() && !formLoaded<frmAddress>()) || walk.gaveUp(), 60000);
        QVERIFY2(walk.done(), qPrintable("waited in vain for " + walk.waitingFor()));
        QVERIFY(main->isVisible());
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
    }

    // The same chain with no return address stored: back in the addressing window, its reload says so
    // under its own title, not under the title of the windows that were opened from it.
    void aBoxBearsTheTitleOfTheWindowThatShowsIt()
    {
        DataConn.Execute("CREATE TABLE ReturnAddressesKept AS SELECT * FROM ReturnAddresses");
        DataConn.Execute("DELETE FROM ReturnAddresses");
        MainMenu* main = MainMenu::instance();
        showActive(main);
        Walk walk(throughTheInventory([](QWidget* w) { click(child(w, "cmdReturn")); }));
        QTimer::singleShot(0, main, [main] { click(child(main, "cmdAddress")); });
        QTRY_VERIFY_WITH_TIMEOUT((walk.done() && !formLoaded<frmAddress>()) || walk.gaveUp(), 60000);
        DataConn.Execute("INSERT INTO ReturnAddresses SELECT * FROM ReturnAddressesKept");
        DataConn.Execute("DROP TABLE ReturnAddressesKept");
        QVERIFY2(walk.done(), qPrintable("waited in vain for " + walk.waitingFor()));
        // Read once the walk is over: a slow machine may show the reload's box after the addressing
        // window is already back.
        QStringList titles;
        for (const MsgBoxRecord& box : MsgBoxScript::shown())
            if (box.text == "No Return Address Information")
                titles << box.title;
        QVERIFY(!titles.isEmpty());
        QCOMPARE(titles.count("Envelope Addresser"), titles.size());
    }
};

QTEST_MAIN(TestFullSpeed)
#include "test_fullspeed.moc"
