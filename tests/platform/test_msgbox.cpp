#include "TestSupport.h"

#include "platform/MsgBox.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <QtTest>

using namespace rolvek;

class TestMsgBox : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void defaultAnswer_data()
    {
        QTest::addColumn<int>("flags");
        QTest::addColumn<int>("answer");
        // clang-format off
        QTest::newRow("ok") << int(vbOKOnly) << int(vbOK);
        QTest::newRow("ok cancel, cancel default") << int(vbOKCancel | vbCritical | vbDefaultButton2) << int(vbCancel);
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
        QCOMPARE(MsgBox("text", flags, "title"), answer);
    }

    void recordsEveryBox()
    {
        test::Seams seams;
        MsgBoxScript::queueAnswer(vbNo);
        QCOMPARE(MsgBox("Abandon?", vbYesNo | vbExclamation | vbDefaultButton2, "Edit"), int(vbNo));
        QCOMPARE(MsgBox("Done", vbInformation, "Edit"), int(vbOK));
        const auto shown = MsgBoxScript::shown();
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown[0].title, QString("Edit"));
        QCOMPARE(shown[0].text, QString("Abandon?"));
        QCOMPARE(shown[0].icon, int(vbExclamation));
        QCOMPARE(shown[0].buttons, int(vbYesNo));
        QCOMPARE(shown[0].defaultButton, 2);
        QCOMPARE(shown[1].icon, int(vbInformation));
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
        QVERIFY(!MsgBoxScript::enabled());
        for (int shape : pointers)
            QApplication::setOverrideCursor(Qt::CursorShape(shape));
        bool boxSeen = false;
        const QCursor* pointerWhileShown = &m_unset;
        QTimer::singleShot(0, this, [&] {
            QWidget* box = QApplication::activeModalWidget();
            boxSeen = box != nullptr;
            pointerWhileShown = QApplication::overrideCursor();
            if (auto* dialog = qobject_cast<QDialog*>(box))
                dialog->reject();
        });
        if (kind == "message")
            MsgBox("Database not found", vbOKOnly | vbInformation, "Start");
        else
            InputBox("Database password", "Start");
        QVERIFY(boxSeen);
        QCOMPARE(pointerWhileShown, nullptr);
        QList<int> after;
        while (const QCursor* pointer = QApplication::overrideCursor()) {
            after.prepend(pointer->shape());
            QApplication::restoreOverrideCursor();
        }
        QCOMPARE(after, pointers);
    }

private:
    QCursor m_unset;
};

QTEST_MAIN(TestMsgBox)
#include "test_msgbox.moc"
