// Window frames: the designed border and title-bar boxes as window flags, and a fixed border's size.
#include "platform/windows/WindowFrame.h"

#include <QMainWindow>
#include <QStatusBar>
#include <QtTest>

using namespace rolvek;

// Checks what setWindowFrame and setWindowSize leave on a window by reading back its flags, type,
// size limits and size. A table drives the flag checks, and the other tests each work one case
// through by hand. Each test builds its own windows on the stack and never shows them, so no test
// depends on another having run.
class TestWindowFrame : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void boxesAsDesigned_data()
    {
        QTest::addColumn<int>("border");
        QTest::addColumn<bool>("controlBox");
        QTest::addColumn<bool>("minButton");
        QTest::addColumn<bool>("maxButton");
        // From here on the columns are expected results. QTEST looks them up by these names, so a
        // renamed column must be renamed in the test body too.
        QTest::addColumn<bool>("title");
        QTest::addColumn<bool>("close");
        QTest::addColumn<bool>("minimise");
        QTest::addColumn<bool>("maximise");
        // clang-format off
        QTest::newRow("fixed, no min or max") << int(BorderStyle::FixedSingle) << true  << false << false << true  << true  << false << false;
        QTest::newRow("sizable, no max")      << int(BorderStyle::Sizable)     << true  << true  << false << true  << true  << true  << false;
        QTest::newRow("sizable, every box")   << int(BorderStyle::Sizable)     << true  << true  << true  << true  << true  << true  << true;
        // Both size boxes are asked for, yet without a control box all three buttons go and only
        // the title stays.
        QTest::newRow("no control box")       << int(BorderStyle::FixedDialog) << false << true  << true  << true  << false << false << false;
        QTest::newRow("no border")            << int(BorderStyle::None)        << true  << true  << true  << false << false << false << false;
        // clang-format on
    }
    void boxesAsDesigned()
    {
        QFETCH(int, border);
        QFETCH(bool, controlBox);
        QFETCH(bool, minButton);
        QFETCH(bool, maxButton);
        QWidget w;
        setWindowFrame(&w, {BorderStyle(border), controlBox, minButton, maxButton});
        const Qt::WindowFlags flags = w.windowFlags();
        QTEST(flags.testFlag(Qt::WindowTitleHint), "title");
        QTEST(flags.testFlag(Qt::WindowCloseButtonHint), "close");
        QTEST(flags.testFlag(Qt::WindowMinimizeButtonHint), "minimise");
        QTEST(flags.testFlag(Qt::WindowMaximizeButtonHint), "maximise");
        // Needs no column: only the "no border" row expects a frameless window.
        QCOMPARE(flags.testFlag(Qt::FramelessWindowHint), BorderStyle(border) == BorderStyle::None);
    }

    void kindIsKept()
    {
        QWidget dialog;
        setWindowFrame(&dialog, FixedFrame, Qt::Dialog);
        QCOMPARE(dialog.windowType(), Qt::Dialog);
        QWidget tool;
        // No kind is passed here, so the tool type has to come from the border style.
        setWindowFrame(&tool, {BorderStyle::FixedToolWindow, true, false, false});
        QCOMPARE(tool.windowType(), Qt::Tool);
    }

    // A fixed border holds each size the program gives it, and the user none other.
    void fixedBorderHoldsTheSizeGiven()
    {
        QMainWindow w;
        auto* bar = new QStatusBar(&w);
        w.setStatusBar(bar);
        // Sized before the frame is set, because the fixed border pins the size the window has at
        // that moment.
        w.resize(300, 200);
        setWindowFrame(&w, FixedFrame);
        QCOMPARE(w.minimumSize(), QSize(300, 200));
        QCOMPARE(w.maximumSize(), QSize(300, 200));
        setWindowSize(&w, {420, 260});
        QCOMPARE(w.size(), QSize(420, 260));
        QCOMPARE(w.minimumSize(), w.maximumSize());
        // A plain resize is clamped between the equal limits, so 500 by 500 ends as 420 by 260.
        w.resize(500, 500);
        QCOMPARE(w.size(), QSize(420, 260));
        // Its status bar has no grip that would promise otherwise.
        QVERIFY(!bar->isSizeGripEnabled());
    }

    void sizableBorderStaysSizable()
    {
        QMainWindow w;
        auto* bar = new QStatusBar(&w);
        w.setStatusBar(bar);
        setWindowFrame(&w, {BorderStyle::Sizable, true, true, false});
        setWindowSize(&w, {420, 260});
        QCOMPARE(w.size(), QSize(420, 260));
        // Equal limits would pin the window as a fixed border does.
        QVERIFY(w.minimumSize() != w.maximumSize());
        w.resize(500, 300);
        QCOMPARE(w.size(), QSize(500, 300));
        QVERIFY(bar->isSizeGripEnabled());
    }
};

QTEST_MAIN(TestWindowFrame)
#include "test_windowframe.moc"
