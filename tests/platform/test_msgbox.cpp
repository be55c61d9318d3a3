/*
 * Tests MsgBox and InputBox in two ways. Where test::Seams is in scope, calls return at once with
 * a queued or default answer, and MsgBoxScript keeps a record of title, text, icon and buttons.
 * The other tests open real modal boxes: they queue a timer first, call the box, and the timer
 * inspects and dismisses it from inside the box's own event loop. What the timer saw is kept in
 * local variables and checked after the call returns.
 */
#include "TestSupport.h"

#include "platform/dialogs/MsgBox.h"
#include "platform/windows/WindowInUse.h"

#include <QApplication>
#include <QDialog>
#include <QFontMetrics>
#include <QFontDatabase>
#include <QMessageBox>
#include <QTimer>
#include <QtTest>

using namespace rolvek;

class TestMsgBox : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Each row combines a set of buttons, an icon and a default button in one integer, as callers
    // do, and names the answer the default button stands for.
    void defaultAnswer_data()
    {
        QTest::addColumn<int>("flags");
        QTest::addColumn<int>("answer");
        // clang-format off
        QTest::newRow("ok") << int(vbOKOnly) << int(vbOK);
        // Button 2 of OK and Cancel is Cancel; the icon flag must not disturb this.
        QTest::newRow("ok cancel, cancel default") << int(vbOKCancel | vbCritical | vbDefaultButton2) << int(vbCancel);
        // Without a default-button flag the first button counts, here Yes.
        QTest::newRow("yes no") << int(vbYesNo | vbQuestion) << int(vbYes);
        QTest::newRow("yes no, no default") << int(vbYesNo | vbExclamation | vbDefaultButton2) << int(vbNo);
        QTest::newRow("yes no cancel, third") << int(vbYesNoCancel | vbDefaultButton3) << int(vbCancel);
        // clang-format on
    }
    void defaultAnswer()
    {
        QFETCH(int, flags);
        QFETCH(int, answer);
        test::Seams seams;
        // No answer has been queued, so the box answers with its default button.
        QCOMPARE(MsgBox("text", flags, "title"), answer);
    }

    void recordsEveryBox()
    {
        test::Seams seams;
        // Answers the next box only: the second call below gets its own default, vbOK, and not
        // this vbNo.
        MsgBoxScript::queueAnswer(vbNo);
        QCOMPARE(MsgBox("Abandon?", vbYesNo | vbExclamation | vbDefaultButton2, "Edit"), int(vbNo));
        QCOMPARE(MsgBox("Done", vbInformation, "Edit"), int(vbOK));
        const auto shown = MsgBoxScript::shown();
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown[0].title, QString("Edit"));
        QCOMPARE(shown[0].text, QString("Abandon?"));
        // The flags passed as one sum are recorded apart: icon, button set and the default button
        // as a number counted from 1.
        QCOMPARE(shown[0].icon, int(vbExclamation));
        QCOMPARE(shown[0].buttons, int(vbYesNo));
        QCOMPARE(shown[0].defaultButton, 2);
        QCOMPARE(shown[1].icon, int(vbInformation));
    }

    // A box without a title: the work outside any window titles it while it runs, innermost first,
    // over the window in use; with neither, the application's name.
    void titleOfABoxWithoutOne()
    {
        test::Seams seams;
        QWidget window;
        // The window exists but has no message title yet, so the application's name is used.
        MsgBox("No window");
        QCOMPARE(MsgBoxScript::last().title, QCoreApplication::applicationName());
        setWindowMsgTitle(&window, "Main Menu");
        MsgBox("Window");
        QCOMPARE(MsgBoxScript::last().title, QString("Main Menu"));
        {
            // The title holds until the end of the block. The inner scope covers it for a while,
            // and the check on "Outer" shows that it comes back.
            const BoxTitleScope outer("Rolvek Address Book - Checking for Updates");
            {
                const BoxTitleScope inner("Rolvek Address Book - Initialization");
                // An input box follows the same title rule and lands in the same record.
                InputBox("Inner");
                QCOMPARE(MsgBoxScript::last().title, QString("Rolvek Address Book - Initialization"));
            }
            MsgBox("Outer");
            QCOMPARE(MsgBoxScript::last().title, QString("Rolvek Address Book - Checking for Updates"));
            // A title given in the call beats any scope.
            MsgBox("Own", vbOKOnly, "ERROR");
            QCOMPARE(MsgBoxScript::last().title, QString("ERROR"));
        }
        // Both scopes have ended, and the window's title is still there: the scopes covered it
        // without replacing it.
        MsgBox("Window again");
        QCOMPARE(MsgBoxScript::last().title, QString("Main Menu"));
    }

    // A box shown under the hourglass (start-up's, before the main window) shows the arrow while
    // it waits for the user; the pointers set before come back after it.
    void boxesLiftTheBusyPointer_data()
    {
        QTest::addColumn<QString>("kind");        // "message" or "input"
        QTest::addColumn<QList<int>>("pointers"); // override pointers set before, the lowest first
        // clang-format off
        QTest::newRow("message, no pointer set") << "message" << QList<int>{};
        QTest::newRow("message, hourglass") << "message" << QList<int>{Qt::WaitCursor};
        QTest::newRow("message, hourglass over a pointer") << "message" << QList<int>{Qt::IBeamCursor, Qt::WaitCursor};
        QTest::newRow("input, hourglass") << "input" << QList<int>{Qt::WaitCursor};
        // clang-format on
    }
    void boxesLiftTheBusyPointer()
    {
        QFETCH(QString, kind);
        QFETCH(QList<int>, pointers);
        // The pointer can only be observed on a box that really opens, so scripted answers must be
        // off.
        QVERIFY(!MsgBoxScript::enabled());
        for (int shape : pointers)
            QApplication::setOverrideCursor(Qt::CursorShape(shape));
        bool boxSeen = false;
        // Starts as a pointer that is not null, because null is the result hoped for. If the timer
        // never stored anything, the comparison below would fail instead of passing by accident.
        const QCursor* pointerWhileShown = &m_unset;
        // Must be queued before the box opens, since the call below blocks until the box is
        // closed. The timer then fires in the box's event loop.
        QTimer::singleShot(0, this, [&] {
            QWidget* box = QApplication::activeModalWidget();
            boxSeen = box != nullptr;
            // Read before the box is dismissed, as the earlier pointers return afterwards.
            pointerWhileShown = QApplication::overrideCursor();
            if (auto* dialog = qobject_cast<QDialog*>(box))
                dialog->reject();
        });
        if (kind == "message")
            MsgBox("Database not found", vbOKOnly | vbInformation, "Start");
        else
            InputBox("Database password", "Start");
        QVERIFY(boxSeen);
        // Null means that no override is left at all, not even one below the hourglass, so the box
        // shows its normal arrow.
        QCOMPARE(pointerWhileShown, nullptr);
        QList<int> after;
        // Takes the pointers off from the top and prepends each, which restores the order of the
        // row: with an I-beam under an hourglass, the hourglass comes off first and ends up last.
        // Emptying the stack also gives the next row a clean start.
        while (const QCursor* pointer = QApplication::overrideCursor()) {
            after.prepend(pointer->shape());
            QApplication::restoreOverrideCursor();
        }
        QCOMPARE(after, pointers);
    }

    // A box narrower than its title would have the title cut by the window manager: the box is as
    // wide as its title in a bold title-bar or desktop font beside four title-bar buttons, and keeps
    // its text and buttons.
    void boxesHoldTheirTitles_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("flags");
        QTest::addColumn<QString>("title");
        // How many buttons the box must show, to prove that widening it loses none.
        QTest::addColumn<int>("buttons");
        // clang-format off
        QTest::newRow("short text, program title") << "Nothing to report" << int(vbExclamation) << "Rolvek Address Book" << 1;
        QTest::newRow("required field") << "Last Name is a required field" << int(vbExclamation) << "Kestrove Maintenance" << 1;
        QTest::newRow("one word, long title") << "Saved" << int(vbInformation) << "Contact Editor - Personal and Business Entries" << 1;
        QTest::newRow("question, two buttons") << "Delete?" << int(vbYesNo | vbQuestion) << "Rolvek Address Book" << 2;
        // The text alone makes this box wide, so the title must not be what decides its width.
        QTest::newRow("long text, short title") << QString("A line of text that is much wider than its title ").repeated(2) << int(vbOKOnly) << "Start" << 1;
        // clang-format on
    }
    void boxesHoldTheirTitles()
    {
        QFETCH(QString, text);
        QFETCH(int, flags);
        QFETCH(QString, title);
        QFETCH(int, buttons);
        // The larger need of the two fonts counts. A title 200 px wide in a font 18 px high, for
        // example, needs 200 + 4 * 18 = 272 px; the font's height stands for the width of one
        // title-bar button.
        int needed = 0;
        for (QFont font :
             {QApplication::font("QMdiSubWindowTitleBar"), QFontDatabase::systemFont(QFontDatabase::GeneralFont)}) {
            font.setBold(true);
            const QFontMetrics metrics(font);
            needed = qMax(needed, metrics.horizontalAdvance(title) + 4 * metrics.height());
        }
        // Zero and empty to begin with, so the checks fail if the timer finds no message box.
        int width = 0;
        QString shownText;
        qsizetype shownButtons = 0;
        QTimer::singleShot(0, this, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            // Measured while the box is on screen; after MsgBox returns there is nothing left to
            // ask.
            width = box->width();
            shownText = box->text();
            shownButtons = box->buttons().size();
            box->reject();
        });
        MsgBox(text, flags, title);
        QVERIFY2(width >= needed, qPrintable(QString("%1 px wide for a title needing %2").arg(width).arg(needed)));
        QCOMPARE(shownText, text);
        QCOMPARE(shownButtons, qsizetype(buttons));
    }

private:
    // Only its address is used, as a value that QApplication::overrideCursor() cannot return.
    QCursor m_unset;
};

// Real boxes need widgets, hence a full QApplication here.
QTEST_MAIN(TestMsgBox)
#include "test_msgbox.moc"
