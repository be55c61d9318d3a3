// The contact editor as a user keeps an address book in it: its record modes, the display and
// save of a contact, and what its fields do.
#include "HeldWriteLock.h"
#include "PhonebookFixture.h"

#include "common/FatalError.h"
#include "common/Messages.h"
#include "common/ProgramIdentity.h"
#include "common/RunLog.h"
#include "framework/SetToolBar.h"
#include "phonebook/frmPersonal.h"
#include "reports/frmReports.h"
#include "reports/modReports.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QtTest>

using namespace rolvek;
using namespace std::chrono_literals;
using test::ContactRow;

namespace {

const QString DefaultQuestion = "The changes that you are currently working on have not been saved\n"
                                "Do you want to abandon the changes that you have made?";

} // namespace

class TestFrmPersonal : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<test::PhonebookFixture> m_fixture;
    QPointer<frmPersonal> m_editor;

    frmPersonal* openEditor()
    {
        m_editor = m_fixture->openEditor();
        if (m_editor)
            [&] { QVERIFY(QTest::qWaitForWindowExposed(m_editor)); }();
        test::PhonebookFixture::boxTexts(); // what the opening showed is not the test's
        return m_editor;
    }
    QLineEdit* field(const char* name) const { return m_editor->findChild<QLineEdit*>(name); }
    QComboBox* codes() const { return m_editor->findChild<QComboBox*>("cboCodes"); }
    QCheckBox* inactive() const { return m_editor->findChild<QCheckBox*>("chkInactive"); }
    QTabWidget* tabs() const { return m_editor->findChild<QTabWidget*>("SSTab1"); }
    QString status() const { return statusPanel(m_editor, 1)->text(); }
    void press(const QString& key) const
    {
        QAction* button = ToolbarButton(m_editor, key);
        QVERIFY2(button, qPrintable(key));
        button->trigger();
    }
    bool offered(const QString& key) const { return ToolbarButton(m_editor, key)->isEnabled(); }
    QStringList offeredKeys() const
    {
        QStringList keys;
        for (const char* key : {"new", "modify", "save", "cancel", "delete", "print", "movefirst", "moveprior",
                                "movenext", "movelast", "search", "findnext", "return"})
            if (offered(key))
                keys << key;
        return keys;
    }
    void type(const char* name, const QString& text) const
    {
        QLineEdit* f = field(name);
        f->setFocus();
        f->selectAll();
        QTest::keyClicks(f, text);
    }
    // Moves the focus off a field, which runs its LostFocus handler.
    void leave(const char* name) const
    {
        field(name)->setFocus();
        field("txtSalutation")->setFocus();
        if (QString(name) == "txtSalutation")
            field("txtFirstName")->setFocus();
    }

private Q_SLOTS:
    void init()
    {
        m_fixture = std::make_unique<test::PhonebookFixture>();
        frmPersonal::PhoneChanged = false;
        UOpt0 = false;
    }
    void cleanup() { m_fixture.reset(); }

    // ---- Opening and record modes ----

    void opensOnTheFirstContactInNameOrder()
    {
        m_fixture->addNamed({"Young,Amy", "Adams,Zoe", "Adams,Bob"});
        openEditor();
        QCOMPARE(m_editor->windowTitle(), QString("Rolvek Address Book - Kestrove Maintenance"));
        QCOMPARE(MsgTitle, QString("Kestrove Maintenance"));
        QVERIFY(!m_fixture->mainWindow->isVisible());
        QCOMPARE(tabs()->currentIndex(), 0);
        QCOMPARE(tabs()->tabText(0), QString("Home Information"));
        QCOMPARE(tabs()->tabText(1), QString("Office Information"));
        QCOMPARE(field("txtLastName")->text(), QString("Adams"));
        QCOMPARE(field("txtFirstName")->text(), QString("Bob"));
        QCOMPARE(m_editor->findChild<QGroupBox*>("fraWork")->title(), QString("Bob Adams"));
        QCOMPARE(recordState(m_editor).TabMode[0], RecordMode::Browse);
        QVERIFY(field("txtLastName")->isReadOnly());
        QCOMPARE(offeredKeys(), (QStringList{"new", "modify", "delete", "print", "movefirst", "moveprior", "movenext",
                                             "movelast", "search", "findnext", "return"}));
        // The categories, "<none>" first, in the order of their descriptions.
        QCOMPARE(codes()->itemText(0), QString("<none>"));
        QCOMPARE(codes()->itemData(0).toInt(), -1);
        QCOMPARE(codes()->itemText(1), QString("Business"));
        press("movenext");
        QCOMPARE(field("txtFirstName")->text(), QString("Zoe"));
        QCOMPARE(status(), QString("Record 2 of 3"));
        press("movelast");
        QCOMPARE(field("txtLastName")->text(), QString("Young"));
    }

    // The move arrows as drawn: while a contact is edited they are off and show it, faint beside the
    // same arrows offered in browse mode, yet still there to see.
    void disabledMoveArrowsLookDisabled()
    {
        m_fixture->addNamed({"Adams,Amy", "Baker,Bo"});
        // The program's own arrows: dark ink, which the toolkit's derived disabled look keeps dark.
        const QStringList arrows{"go-first", "go-previous", "go-next", "go-last"};
        for (int i = 0; i < 4; ++i) {
            const QPixmap arrow("/usr/share/icons/Adwaita/48x48/legacy/" + arrows[i] + ".png");
            QVERIFY(!arrow.isNull());
            m_fixture->mainWindow->findChild<QLabel*>(QString("imgPicture_%1").arg(6 + i))->setPixmap(arrow);
        }
        openEditor();
        auto* toolbar = m_editor->findChild<QToolBar*>("Toolbar1");
        const QStringList keys{"movefirst", "moveprior", "movenext", "movelast"};
        // How far the drawn button departs from its own background, summed over its pixels.
        const auto ink = [&](const QString& key) {
            QWidget* button = toolbar->widgetForAction(ToolbarButton(m_editor, key));
            const QImage image = button->grab().toImage().convertToFormat(QImage::Format_RGB32);
            const QRgb background = image.pixel(1, 1);
            qint64 sum = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    sum += qAbs(qGray(image.pixel(x, y)) - qGray(background));
            return sum;
        };
        QHash<QString, qint64> offeredInk;
        for (const QString& key : keys) {
            QVERIFY(offered(key));
            offeredInk[key] = ink(key);
        }
        press("modify");
        for (const QString& key : keys) {
            QVERIFY(!offered(key));
            const qint64 disabledInk = ink(key);
            QVERIFY2(disabledInk * 2 < offeredInk[key] && disabledInk * 10 > offeredInk[key],
                     qPrintable(QString("%1: %2 disabled, %3 enabled").arg(key).arg(disabledInk).arg(offeredInk[key])));
        }
    }

    void emptyTableOffersOnlyNewAndReturn()
    {
        openEditor();
        QCOMPARE(recordState(m_editor).TabMode[0], RecordMode::Empty);
        QCOMPARE(offeredKeys(), (QStringList{"new", "return"}));
        QVERIFY(field("txtLastName")->text().isEmpty());
        QVERIFY(field("txtLastName")->isReadOnly());
    }

    void newAndSaveAddTheFirstContact()
    {
        openEditor();
        press("new");
        QCOMPARE(recordState(m_editor).TabMode[0], RecordMode::Add);
        QCOMPARE(offeredKeys(), (QStringList{"cancel", "return"}));
        type("txtLastName", "Baker");
        type("txtFirstName", "Ann");
        type("txtStreet", "12 Elm St");
        QVERIFY(recordState(m_editor).DataChanged);
        QCOMPARE(offeredKeys(), (QStringList{"save", "cancel", "return"}));
        press("save");
        QCOMPARE(recordState(m_editor).TabMode[0], RecordMode::Browse);
        QCOMPARE(m_fixture->contactCount(), 1);
        QCOMPARE(m_fixture->stored("Baker", "Street").toString(), QString("12 Elm St"));
        // Empty fields are stored as empty texts, never as Null.
        QCOMPARE(m_fixture->stored("Baker", "City"), QVariant(QString()));
        QVERIFY(!m_fixture->stored("Baker", "HomePhone").isNull());
        QCOMPARE(m_fixture->stored("Baker", "DateOfLastUpdate").toString(),
                 QDate::currentDate().toString("MM/dd/yyyy"));
        QCOMPARE(field("txtDateOfLastUpdate")->text(), QDate::currentDate().toString("MM/dd/yyyy"));
        QCOMPARE(status(), QString("Record 1 of 1"));
        QVERIFY(offered("modify"));
    }

    void cancelOfAnAddReturnsToWhereItStood_data()
    {
        QTest::addColumn<QStringList>("contacts");
        QTest::addColumn<short>("mode");
        QTest::addColumn<QString>("shown");
        // clang-format off
        QTest::newRow("empty table") << QStringList{} << RecordMode::Empty << QString();
        QTest::newRow("on a contact") << QStringList{"Adams,Bob", "Cole,Dan"} << RecordMode::Browse << QString("Adams");
        // clang-format on
    }
    void cancelOfAnAddReturnsToWhereItStood()
    {
        QFETCH(QStringList, contacts);
        m_fixture->addNamed(contacts);
        openEditor();
        press("new");
        type("txtLastName", "Typed");
        MsgBoxScript::queueAnswer(vbYes);
        press("cancel");
        QCOMPARE(test::PhonebookFixture::boxTexts(), QStringList{DefaultQuestion});
        QTEST(recordState(m_editor).TabMode[0], "mode");
        QTEST(field("txtLastName")->text(), "shown");
        QCOMPARE(m_fixture->contactCount(), contacts.size());
    }

    void deleteShowsTheNeighbourOrTheEmptyMode_data()
    {
        QTest::addColumn<QStringList>("contacts");
        QTest::addColumn<QString>("move");
        QTest::addColumn<short>("mode");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("position");
        // clang-format off
        QTest::newRow("last in order") << QStringList{"Adams,Bob", "Cole,Dan", "Young,Amy"} << "movelast"
                                       << RecordMode::Browse << "Cole" << "Record 2 of 2";
        QTest::newRow("first in order") << QStringList{"Adams,Bob", "Cole,Dan", "Young,Amy"} << "movefirst"
                                        << RecordMode::Browse << "Cole" << "Record 1 of 2";
        QTest::newRow("only contact") << QStringList{"Adams,Bob"} << "movefirst"
                                      << RecordMode::Empty << "" << "Dataset is Empty";
        // clang-format on
    }
    void deleteShowsTheNeighbourOrTheEmptyMode()
    {
        QFETCH(QStringList, contacts);
        QFETCH(QString, move);
        m_fixture->addNamed(contacts);
        openEditor();
        press(move);
        MsgBoxScript::queueAnswer(vbYes);
        press("delete");
        const MsgBoxRecord question = MsgBoxScript::last();
        QCOMPARE(question.text, QString("Are you sure you want to delete this record?"));
        QCOMPARE(question.title, QString("Kestrove Maintenance"));
        QCOMPARE(question.icon, int(vbQuestion));
        QCOMPARE(m_fixture->contactCount(), contacts.size() - 1);
        QTEST(recordState(m_editor).TabMode[0], "mode");
        QTEST(field("txtLastName")->text(), "shown");
        QVERIFY(field("txtFirstName")->text().isEmpty() == (recordState(m_editor).TabMode[0] == RecordMode::Empty));
        QTEST(status(), "position");
    }

    void deleteAnsweredNoKeepsTheContact()
    {
        m_fixture->addNamed({"Adams,Bob"});
        openEditor();
        MsgBoxScript::queueAnswer(vbNo);
        press("delete");
        QCOMPARE(m_fixture->contactCount(), 1);
        QCOMPARE(field("txtLastName")->text(), QString("Adams"));
    }

    void officeTabIsRefusedWhileATabIsEdited_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("typed");
        // clang-format off
        QTest::newRow("modify, nothing typed") << "modify" << false;
        QTest::newRow("modify, typed") << "modify" << true;
        QTest::newRow("add, nothing typed") << "new" << false;
        // clang-format on
    }
    void officeTabIsRefusedWhileATabIsEdited()
    {
        QFETCH(QString, command);
        QFETCH(bool, typed);
        m_fixture->addNamed({"Adams,Bob", "Cole,Dan"});
        openEditor();
        press(command);
        if (typed)
            type("txtLastName", "Adamson");
        const short mode = recordState(m_editor).TabMode[0];
        tabs()->setCurrentIndex(1);
        QCOMPARE(tabs()->currentIndex(), 0);
        QCOMPARE(m_editor->CurrentTab, short(0));
        QCOMPARE(recordState(m_editor).TabMode[0], mode);
        QCOMPARE(field("txtLastName")->text(), typed ? QString("Adamson") : QString(command == "new" ? "" : "Adams"));
        QVERIFY(MsgBoxScript::shown().isEmpty());
    }

    void officeTabNavigatesWithCountersOfItsOwn()
    {
        m_fixture->addNamed({"Adams,Bob", "Cole,Dan", "Young,Amy"});
        openEditor();
        press("movenext");
        tabs()->setCurrentIndex(1);
        QCOMPARE(m_editor->CurrentTab, short(1));
        QCOMPARE(status(), QString("Record 2 of 3"));
        QVERIFY(offered("movenext"));
        // New stays on the menu, not on the toolbar, of the Office tab.
        auto* toolbar = m_editor->findChild<QToolBar*>("Toolbar1");
        QVERIFY(!toolbar->widgetForAction(ToolbarButton(m_editor, "new"))->isEnabled());
        QVERIFY(ToolbarButton(m_editor, "new")->isEnabled());
        press("movenext");
        QCOMPARE(status(), QString("Record 3 of 3"));
        QCOMPARE(m_editor->findChild<QGroupBox*>("fraWork")->title(), QString("Amy Young"));
        // Edit on the Office tab opens the Office fields only.
        press("modify");
        QVERIFY(!field("txtCompanyName")->isReadOnly());
        QVERIFY(field("txtLastName")->isReadOnly());
    }

    void closeBoxWithUnsavedChangesAsks_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("stays");
        // clang-format off
        QTest::newRow("No keeps the window") << int(vbNo) << true;
        QTest::newRow("Yes closes it") << int(vbYes) << false;
        // clang-format on
    }
    void closeBoxWithUnsavedChangesAsks()
    {
        QFETCH(int, answer);
        QFETCH(bool, stays);
        m_fixture->addNamed({"Adams,Bob"});
        openEditor();
        press("modify");
        type("txtCity", "Springfield");
        MsgBoxScript::queueAnswer(answer);
        m_editor->close();
        const MsgBoxRecord box = MsgBoxScript::last();
        QCOMPARE(box.text, DefaultQuestion);
        QCOMPARE(box.defaultButton, 2);
        if (stays) {
            QVERIFY(m_editor && m_editor->isVisible());
            QCOMPARE(recordState(m_editor).TabMode[0], RecordMode::Modify);
            QCOMPARE(field("txtCity")->text(), QString("Springfield"));
            QVERIFY(!m_fixture->mainWindow->isVisible());
        } else {
            QTRY_VERIFY(!m_editor);
            QVERIFY(m_fixture->mainWindow->isVisible());
        }
        QCOMPARE(m_fixture->stored("Adams", "City"), QVariant());
    }

    // Each move writes the position to the status bar (and so to the log) once.
    void aMoveShowsItsPositionOnce_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("position");
        // clang-format off
        QTest::newRow("next")           << "movenext"  << "Record 3 of 3";
        QTest::newRow("prior")          << "moveprior" << "Record 1 of 3";
        QTest::newRow("first")          << "movefirst" << "Record 1 of 3";
        QTest::newRow("last")           << "movelast"  << "Record 3 of 3";
        // clang-format on
    }
    void aMoveShowsItsPositionOnce()
    {
        QFETCH(QString, key);
        QFETCH(QString, position);
        m_fixture->addNamed({"Adams,Amy", "Baker,Bo", "Cole,Cy"});
        openEditor();
        press("movenext");
        closeRunLog(); // what is written so far is in the file
        const qsizetype before = test::logEntries(AppFolder + ExeName + ".log").size();
        press(key);
        QCOMPARE(status(), position);
        closeRunLog();
        const QStringList written = test::logEntries(AppFolder + ExeName + ".log").mid(before);
        QCOMPARE(written.count(position), 1);
    }

    void reopenedEditorFindsTheSavedContactsOnTheHomeTab()
    {
        openEditor();
        for (const auto& [last, first] : {std::pair{"Zeller", "Al"}, std::pair{"Moss", "Kim"}}) {
            press("new");
            type("txtLastName", last);
            type("txtFirstName", first);
            press("save");
        }
        tabs()->setCurrentIndex(1);
        press("return");
        QTRY_VERIFY(!m_editor);
        QVERIFY(m_fixture->mainWindow->isVisible());
        // The run's log entries from before Return are kept by the entries after it.
        WriteLog("After Return");
        CloseAllDAO();
        const QStringList log = test::logEntries(AppFolder + ExeName + ".log");
        QVERIFY(log.contains("Form Loaded: frmPersonal"));
        QCOMPARE(log.last(), QString("After Return"));
        openEditor();
        QCOMPARE(tabs()->currentIndex(), 0);
        QCOMPARE(field("txtLastName")->text(), QString("Moss"));
        press("movenext");
        QCOMPARE(field("txtLastName")->text(), QString("Zeller"));
        press("modify");
        QVERIFY(!field("txtLastName")->isReadOnly());
    }

    void addAndDeleteRecountThePosition()
    {
        m_fixture->addNamed({"Adams,Bob", "Cole,Dan"});
        openEditor();
        press("new");
        type("txtLastName", "Evans");
        press("save");
        QCOMPARE(status(), QString("Record 3 of 3"));
        MsgBoxScript::queueAnswer(vbYes);
        press("delete");
        QCOMPARE(status(), QString("Record 2 of 2"));
        QCOMPARE(recordState(m_editor).RecCount[1], 2);
    }

    // A contact's life as a user leads it: mouse clicks on the toolbar's buttons and the tabs, and
    // typing, from New to Delete and Return.
    void aContactFromNewToDeleteByMouseAndKeys()
    {
        m_fixture->addNamed({"Adams,Bob"});
        openEditor();
        auto* toolbar = m_editor->findChild<QToolBar*>("Toolbar1");
        const auto click = [&](const QString& key) {
            QWidget* button = toolbar->widgetForAction(ToolbarButton(m_editor, key));
            QVERIFY2(button && button->isEnabled(), qPrintable(key));
            QTest::mouseClick(button, Qt::LeftButton);
        };
        const auto showTab = [&](int index) {
            QTest::mouseClick(tabs()->tabBar(), Qt::LeftButton, {}, tabs()->tabBar()->tabRect(index).center());
            QCOMPARE(tabs()->currentIndex(), index);
        };
        click("new");
        type("txtLastName", "Baker");
        type("txtFirstName", "Ann");
        type("txtState", "or");
        leave("txtState");
        click("save");
        QCOMPARE(status(), QString("Record 2 of 2"));
        QCOMPARE(m_fixture->stored("Baker", "State").toString(), QString("OR"));

        showTab(1);
        QCOMPARE(m_editor->findChild<QGroupBox*>("fraWork")->title(), QString("Ann Baker"));
        click("modify");
        type("txtCompanyName", "Acme");
        click("save");
        QCOMPARE(m_fixture->stored("Baker", "CompanyName").toString(), QString("Acme"));
        click("modify");
        type("txtCompanyName", "Other");
        MsgBoxScript::queueAnswer(vbYes);
        click("cancel");
        QCOMPARE(test::PhonebookFixture::boxTexts(), QStringList{DefaultQuestion});
        QCOMPARE(field("txtCompanyName")->text(), QString("Acme"));
        QCOMPARE(m_fixture->stored("Baker", "CompanyName").toString(), QString("Acme"));

        showTab(0);
        MsgBoxScript::queueAnswer(vbYes);
        click("delete");
        QCOMPARE(m_fixture->contactCount(), 1);
        QCOMPARE(field("txtLastName")->text(), QString("Adams"));
        QCOMPARE(status(), QString("Record 1 of 1"));
        click("return");
        QTRY_VERIFY(!m_editor);
        QVERIFY(m_fixture->mainWindow->isVisible());
    }

    void findNextBeforeAnySearchOnlyRedisplays()
    {
        m_fixture->addNamed({"Adams,Bob", "Cole,Dan"});
        openEditor();
        press("movenext");
        press("findnext");
        QCOMPARE(field("txtLastName")->text(), QString("Cole"));
        QCOMPARE(status(), QString("Viewing matching search records"));
        QVERIFY(MsgBoxScript::shown().isEmpty());
    }

    // ---- Display and save ----

    void duplicateNameIsRefusedWithTheMessage_data()
    {
        QTest::addColumn<QString>("command");
        // clang-format off
        QTest::newRow("add") << "new";
        QTest::newRow("modify") << "modify";
        // clang-format on
    }
    void duplicateNameIsRefusedWithTheMessage()
    {
        QFETCH(QString, command);
        m_fixture->addNamed({"Adams,Bob", "Cole,Dan"});
        openEditor();
        press("movelast");
        press(command);
        type("txtFirstName", "Bob");
        type("txtLastName", "Adams");
        press("save");
        const MsgBoxRecord box = MsgBoxScript::last();
        QCOMPARE(box.text, QString("A record for 'Bob Adams' already exists in the database.\n"
                                   "Please change the user name, or edit the existing record.\n"
                                   "Add Contact Process terminated."));
        QCOMPARE(box.icon, int(vbExclamation));
        QCOMPARE(box.title, QString("Kestrove Maintenance"));
        QCOMPARE(m_fixture->contactCount(), 2);
        QCOMPARE(m_fixture->stored("Cole", "FirstName").toString(), QString("Dan"));
        QCOMPARE(recordState(m_editor).TabMode[0], command == "new" ? RecordMode::Add : RecordMode::Modify);
        QVERIFY(recordState(m_editor).DataChanged);
        QCOMPARE(field("txtLastName")->text(), QString("Adams"));
        // A changed name saves.
        type("txtFirstName", "Bill");
        press("save");
        QCOMPARE(recordState(m_editor).TabMode[0], RecordMode::Browse);
        QCOMPARE(m_fixture->count("SELECT COUNT(*) AS n FROM Contacts WHERE FirstName = 'Bill'"), 1);
        QCOMPARE(m_fixture->contactCount(), command == "new" ? 3 : 2);
    }

    // Another user changed or deleted the contact after the editor read it: Save shows the write
    // conflict's message, the program goes on with the typed values on screen, nothing of the other
    // user's is overwritten, and Cancel then drops the typed values.
    void writeConflictOnSaveKeepsTheProgramAndTheirChange_data()
    {
        QTest::addColumn<QString>("theirs");
        QTest::addColumn<int>("left");
        // clang-format off
        QTest::newRow("changed") << "UPDATE Contacts SET City = 'Theirs' WHERE LastName = 'Adams'" << 2;
        QTest::newRow("deleted") << "DELETE FROM Contacts WHERE LastName = 'Adams'" << 1;
        // clang-format on
    }
    void writeConflictOnSaveKeepsTheProgramAndTheirChange()
    {
        QFETCH(QString, theirs);
        m_fixture->addNamed({"Adams,Bob", "Cole,Dan"});
        openEditor();
        press("modify");
        type("txtCity", "Mine");
        Connection other = m_fixture->contacts();
        QCOMPARE(other.Execute(theirs), 1);
        other.Close();
        press("save");
        const MsgBoxRecord box = MsgBoxScript::last();
        QCOMPARE(box.text, QString("Row cannot be located for updating. Some values may have been changed since it "
                                   "was last read."));
        QCOMPARE(box.icon, int(vbExclamation));
        QCOMPARE(box.title, QString("Kestrove Maintenance"));
        QCOMPARE(m_fixture->seams.endCount(), 0);
        QCOMPARE(recordState(m_editor).TabMode[0], RecordMode::Modify);
        QCOMPARE(field("txtCity")->text(), QString("Mine"));
        QTEST(m_fixture->contactCount(), "left");
        QCOMPARE(m_fixture->count("SELECT COUNT(*) AS n FROM Contacts WHERE City = 'Mine'"), 0);
        // The dropped update is neither written by Cancel nor shown: the contact shows as it was read.
        MsgBoxScript::queueAnswer(vbYes);
        press("cancel");
        QCOMPARE(m_fixture->seams.endCount(), 0);
        QCOMPARE(recordState(m_editor).TabMode[0], RecordMode::Browse);
        QCOMPARE(field("txtLastName")->text(), QString("Adams"));
        QCOMPARE(field("txtCity")->text(), QString());
        press("movenext");
        QCOMPARE(m_fixture->seams.endCount(), 0);
        QCOMPARE(field("txtLastName")->text(), QString("Cole"));
        QCOMPARE(m_fixture->count("SELECT COUNT(*) AS n FROM Contacts WHERE City = 'Mine'"), 0);
    }

    // Another copy of the program on the same contacts file saves at the same moment: this save
    // waits for it and is stored, without a word.
    void saveWaitsWhileAnotherCopySaves()
    {
        m_fixture->addNamed({"Adams,Bob"});
        openEditor();
        press("modify");
        type("txtCity", "Mine");
        {
            test::HeldWriteLock other(DataConn.databaseFile(), 300ms);
            QVERIFY2(other.held(), qPrintable(other.error()));
            press("save");
        }
        QCOMPARE(test::PhonebookFixture::boxTexts(), QStringList());
        QCOMPARE(m_fixture->seams.endCount(), 0);
        QCOMPARE(recordState(m_editor).TabMode[0], RecordMode::Browse);
        QCOMPARE(m_fixture->stored("Adams", "City").toString(), QString("Mine"));
    }

    // Another copy holds the contacts file longer than a save waits: the database in use is told, the
    // program goes on with the typed values in their mode, and Save stores them once it is free.
    void saveWhileAnotherCopyHoldsTheDatabaseIsTold_data()
    {
        QTest::addColumn<bool>("adding");
        // clang-format off
        QTest::newRow("modify") << false;
        QTest::newRow("add")    << true;
        // clang-format on
    }
    void saveWhileAnotherCopyHoldsTheDatabaseIsTold()
    {
        QFETCH(bool, adding);
        m_fixture->addNamed({"Adams,Bob"});
        openEditor();
        DataConn.setLockWait(200);
        press(adding ? "new" : "modify");
        if (adding)
            type("txtLastName", "Baker");
        type("txtCity", "Mine");
        {
            test::HeldWriteLock other(DataConn.databaseFile());
            QVERIFY2(other.held(), qPrintable(other.error()));
            press("save");
        }
        const MsgBoxRecord box = MsgBoxScript::last();
        QCOMPARE(box.text, QString("Database currently in use by someone else.  Please try again later."));
        QCOMPARE(box.icon, int(vbExclamation));
        QCOMPARE(box.title, QString("Kestrove Maintenance"));
        QCOMPARE(MsgBoxScript::shown().size(), 1);
        QCOMPARE(m_fixture->seams.endCount(), 0);
        QCOMPARE(recordState(m_editor).TabMode[0], adding ? RecordMode::Add : RecordMode::Modify);
        QVERIFY(recordState(m_editor).DataChanged);
        QCOMPARE(field("txtCity")->text(), QString("Mine"));
        QCOMPARE(field("txtLastName")->text(), QString(adding ? "Baker" : "Adams"));
        QCOMPARE(m_fixture->count("SELECT COUNT(*) AS n FROM Contacts WHERE City = 'Mine'"), 0);
        MsgBoxScript::clear();
        press("save");
        QCOMPARE(test::PhonebookFixture::boxTexts(), QStringList());
        QCOMPARE(recordState(m_editor).TabMode[0], RecordMode::Browse);
        QCOMPARE(m_fixture->stored(adding ? "Baker" : "Adams", "City").toString(), QString("Mine"));
        QCOMPARE(m_fixture->contactCount(), adding ? 2 : 1);
    }

    void lastNameIsRequired()
    {
        openEditor();
        press("new");
        type("txtFirstName", "Ann");
        press("save");
        QCOMPARE(MsgBoxScript::last().text, QString("Last Name is a required field"));
        QCOMPARE(m_fixture->contactCount(), 0);
        QCOMPARE(recordState(m_editor).TabMode[0], RecordMode::Add);
    }

    void birthDateIsStoredMonthFirst_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QVariant>("stored");
        // clang-format off
        QTest::newRow("one-digit month and day") << "1/2/1990" << "01/02/1990" << QVariant("01/02/1990");
        QTest::newRow("month first") << "12/7/1941" << "12/07/1941" << QVariant("12/07/1941");
        QTest::newRow("no date") << "n/a" << "" << QVariant();
        QTest::newRow("empty") << "" << "" << QVariant();
        // clang-format on
    }
    void birthDateIsStoredMonthFirst()
    {
        QFETCH(QString, typed);
        QFETCH(QVariant, stored);
        openEditor();
        press("new");
        type("txtLastName", "Baker");
        type("txtBirthDate", typed);
        leave("txtBirthDate");
        QTEST(field("txtBirthDate")->text(), "shown");
        press("save");
        const QVariant value = m_fixture->stored("Baker", "BirthDate");
        QCOMPARE(value.isNull(), stored.isNull());
        if (!stored.isNull())
            QCOMPARE(value.toString(), stored.toString());
    }

    void categoryNoneAndNoSelection_data()
    {
        QTest::addColumn<QString>("choice");
        QTest::addColumn<QVariant>("stored");
        // clang-format off
        QTest::newRow("<none>") << "<none>" << QVariant(-1);
        QTest::newRow("a category") << "Family" << QVariant(1);
        QTest::newRow("no selection") << "" << QVariant();
        // clang-format on
    }
    void categoryNoneAndNoSelection()
    {
        QFETCH(QString, choice);
        QFETCH(QVariant, stored);
        openEditor();
        press("new");
        type("txtLastName", "Baker");
        codes()->setCurrentIndex(codes()->findText(choice));
        press("save");
        const QVariant value = m_fixture->stored("Baker", "Codes");
        QCOMPARE(value.isNull(), stored.isNull());
        if (!stored.isNull())
            QCOMPARE(value.toInt(), stored.toInt());
        QCOMPARE(codes()->currentText(), choice);
    }

    void nullRowShowsBlankFieldsAfterAFullOne()
    {
        // One field without its rule: showing a contact still blanks it.
        ControlDb.Execute("DELETE FROM FormFieldsDisabled WHERE FormName = 'frmPersonal' AND FieldName = 'txtSpouse'");
        m_fixture->addContacts({ContactRow{{"LastName", "Adams"},
                                           {"FirstName", "Bob"},
                                           {"Spouse", "Eve"},
                                           {"IsInactive", -1},
                                           {"Codes", 3},
                                           {"CompanyName", "Acme"},
                                           {"BirthDate", "05/06/1970"}},
                                ContactRow{{"LastName", "Baker"}}});
        openEditor();
        QCOMPARE(field("txtSpouse")->text(), QString("Eve"));
        QVERIFY(inactive()->isChecked());
        QCOMPARE(codes()->currentText(), QString("Business"));
        press("movenext");
        QCOMPARE(field("txtLastName")->text(), QString("Baker"));
        for (const char* name : {"txtSpouse", "txtFirstName", "txtCompanyName", "txtBirthDate"})
            QVERIFY2(field(name)->text().isEmpty(), name);
        QVERIFY(!inactive()->isChecked());
        QCOMPARE(codes()->currentIndex(), -1);
        QCOMPARE(m_editor->findChild<QGroupBox*>("fraWork")->title(), QString(" Baker"));
    }

    // ---- Fields ----

    void changeMarking_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("control");
        QTest::addColumn<bool>("phone");
        // clang-format off
        QTest::newRow("area code") << 0 << "txtHomeAreaCode" << false;
        QTest::newRow("home phone") << 0 << "txtHomePhone" << true;
        QTest::newRow("pager number") << 0 << "txtPagerNumber" << true;
        QTest::newRow("mobile phone") << 0 << "txtCarPhone" << true;
        QTest::newRow("voice mail") << 0 << "txtVoiceNumber" << true;
        QTest::newRow("spouse") << 0 << "txtSpouse" << false;
        QTest::newRow("work phone") << 1 << "txtWorkPhone" << true;
        QTest::newRow("work extension") << 1 << "txtWorkExtension" << false;
        QTest::newRow("fax number") << 1 << "txtFAXNumber" << true;
        QTest::newRow("fax extension") << 1 << "txtFAXExtension" << false;
        QTest::newRow("category typed") << 0 << "cboCodes" << false;
        QTest::newRow("inactive") << 0 << "chkInactive" << false;
        // clang-format on
    }
    void changeMarking()
    {
        QFETCH(int, tab);
        QFETCH(QString, control);
        QFETCH(bool, phone);
        m_fixture->addNamed({"Adams,Bob"});
        openEditor();
        tabs()->setCurrentIndex(tab);
        // Browse mode: the field takes no typing and nothing is marked.
        QWidget* w = m_editor->findChild<QWidget*>(control);
        w->setFocus();
        QTest::keyClicks(w, "5");
        QVERIFY(!recordState(m_editor).DataChanged);
        press("modify");
        w->setFocus();
        if (control == "chkInactive")
            QTest::keyClick(w, Qt::Key_Space);
        else if (control == "cboCodes")
            QTest::keyClicks(w, "fa");
        else
            QTest::keyClicks(w, "5");
        QVERIFY(recordState(m_editor).DataChanged);
        QCOMPARE(frmPersonal::PhoneChanged, phone);
        if (control == "cboCodes")
            QCOMPARE(codes()->currentText(), QString("Family"));
    }

    void focusWritesTheHint_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("hint");
        // clang-format off
        QTest::newRow("salutation") << "txtSalutation" << "Please enter the Salutation (eg,Mr., Mrs., Ms.)";
        QTest::newRow("last update") << "txtDateOfLastUpdate" << "Date Records last updated";
        QTest::newRow("codes") << "cboCodes" << "Please select a Special Code";
        QTest::newRow("mobile") << "txtCarPhone" << "Please enter the Moble Phone Number";
        // clang-format on
    }
    void focusWritesTheHint()
    {
        QFETCH(QString, control);
        m_fixture->addNamed({"Adams,Bob"});
        openEditor();
        field("txtLastName")->setFocus();
        m_editor->findChild<QWidget*>(control)->setFocus();
        QTEST(status(), "hint");
    }

    void stateIsUpperCasedWithoutMarkingInBrowseMode()
    {
        m_fixture->addContacts({ContactRow{{"LastName", "Adams"}, {"State", "ny"}, {"BirthDate", "someday"}}});
        openEditor();
        leave("txtState");
        leave("txtBirthDate");
        QCOMPARE(field("txtState")->text(), QString("NY"));
        QVERIFY(field("txtBirthDate")->text().isEmpty());
        QVERIFY(!recordState(m_editor).DataChanged);
        QCOMPARE(m_fixture->stored("Adams", "State").toString(), QString("ny"));
        press("modify");
        type("txtState", "il");
        leave("txtState");
        QCOMPARE(field("txtState")->text(), QString("IL"));
        press("save");
        QCOMPARE(m_fixture->stored("Adams", "State").toString(), QString("IL"));
    }

    void enterMovesOnLikeTab()
    {
        m_fixture->addNamed({"Adams,Bob"});
        openEditor();
        press("modify");
        field("txtFirstName")->setFocus();
        QTest::keyClick(field("txtFirstName"), Qt::Key_Return);
        QTRY_COMPARE(QApplication::focusWidget(), field("txtMiddleName"));
    }

    // Print, on the toolbar and as "&Print Reports..." in the menu, opens the editor's reports.
    void printOpensTheEditorsReports()
    {
        m_fixture->addNamed({"Adams,Bob"});
        openEditor();
        QStringList listed;
        QString caller;
        QTimer poll;
        connect(&poll, &QTimer::timeout, [&] {
            frmReports* window = frmReports::loaded();
            if (!listed.isEmpty() || !window || !window->isVisible())
                return;
            caller = window->ListedFormKey;
            auto* names = window->findChild<QComboBox*>("cboReportNames");
            for (int i = 0; i < names->count(); ++i)
                listed << names->itemText(i);
            window->mnuReturn_Click();
        });
        poll.start(20);
        QVERIFY(offered("print"));
        press("print");
        QCOMPARE(listed, (QStringList{"Address List", "Christmas List", "Phone List"}));
        QCOMPARE(caller, QString("frmPersonal"));
        QTRY_VERIFY(!frmReports::loaded());
        auto* menu = m_editor->findChild<QAction*>("mnuPrint");
        QCOMPARE(menu->shortcut(), QKeySequence("Ctrl+P"));
        listed.clear();
        menu->trigger();
        QCOMPARE(listed.size(), 3);
        QVERIFY(m_editor->isVisible());
    }
};

QTEST_MAIN(TestFrmPersonal)
#include "test_frmpersonal.moc"
