#include "TestSupport.h"

#include "platform/MsgBox.h"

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
};

QTEST_MAIN(TestMsgBox)
#include "test_msgbox.moc"
