// The main window's way into the contact editor and back.
#include "PhonebookFixture.h"

#include "framework/SetToolBar.h"
#include "phonebook/frmPersonal.h"
#include "shell/MainMenu.h"

#include <QAction>
#include <QLineEdit>
#include <QToolButton>
#include <QtTest>

using namespace rolvek;

class TestPhonebookMenu : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void buttonAndMenuOpenTheEditor_data()
    {
        QTest::addColumn<bool>("fromMenu");
        // clang-format off
        QTest::newRow("Phonebook button") << false;
        QTest::newRow("Edit Phonebook") << true;
        // clang-format on
    }
    void buttonAndMenuOpenTheEditor()
    {
        QFETCH(bool, fromMenu);
        test::PhonebookFixture fixture;
        fixture.addNamed({"Adams,Bob"});
        MainMenu* main = MainMenu::instance();
        main->show();
        QVERIFY(QTest::qWaitForWindowExposed(main));
        auto* button = main->findChild<QToolButton*>("cmdPhonebook");
        QAction* item = main->findChild<QAction*>("mnuPhonebook");
        QVERIFY(button->isEnabled());
        QVERIFY(item->isEnabled());
        if (fromMenu)
            item->trigger();
        else
            QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(formLoaded<frmPersonal>());
        frmPersonal* editor = formSlot<frmPersonal>();
        QVERIFY(editor->isVisible());
        QVERIFY(!main->isVisible());
        QCOMPARE(editor->findChild<QLineEdit*>("txtLastName")->text(), QString("Adams"));
        // The toolbar has the main window's pictures.
        QVERIFY(!ToolbarButton(editor, "new")->icon().isNull());
        ToolbarButton(editor, "return")->trigger();
        QTRY_VERIFY(!formLoaded<frmPersonal>());
        QVERIFY(main->isVisible());
        QVERIFY(button->isEnabled());
        main->hide();
    }
};

QTEST_MAIN(TestPhonebookMenu)
#include "test_phonebookmenu.moc"
