// The form utilities: status texts, Enter-as-Tab, type-ahead, combo lists, the grid and windows.
#include "common/FatalError.h"
#include "common/ProgramIdentity.h"
#include "common/RegistryRoutines.h"
#include "data/modOpenControlDB.h"
#include "framework/modDataControls.h"
#include "framework/modFormControls.h"
#include "platform/windows/MainForm.h"
#include "platform/dialogs/MsgBox.h"
#include "platform/system/Shell.h"
#include "platform/db/Connection.h"

#include "ScopedValue.h"
#include "TestSupport.h"
#include "WindowDriver.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStatusBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>

using namespace rolvek;

namespace {

// The run log's entries so far (closing it writes them out).
QStringList logEntries()
{
    CloseAllDAO();
    // The name is joined straight on to the folder, so AppFolder has to end with its path
    // separator.
    return test::logEntries(program().AppFolder + program().ExeName + ".log");
}

// Counts whole entries that equal the text, not entries that contain it. An empty text therefore
// counts the empty entries.
int entriesFor(const QString& text)
{
    return int(logEntries().count(text));
}

// A data window with one field of every kind, in tab order, and a status bar.
class FieldWindow : public QWidget
{
public:
    // Qt's tab order follows the order in which the children are made, and the Enter tests name
    // the next field by it. A control added in the middle changes their expected targets.
    FieldWindow()
    {
        setObjectName("frmFields");
        auto* layout = new QVBoxLayout(this);
        txtFirst = add<QLineEdit>("txtFirst", layout);
        cboKind = add<QComboBox>("cboKind", layout);
        // The items are picked for the type-ahead: "ap" fits two of them, "b" finds Banana first,
        // and "bl" leads on to blueberry, which also shows that case does not count.
        cboKind->addItems({"Apple", "Apricot", "Banana", "blueberry", "Cherry"});
        cboEdit = add<QComboBox>("cboEdit", layout);
        cboEdit->setEditable(true);
        chkActive = add<QCheckBox>("chkActive", layout);
        optHome = add<QRadioButton>("optHome", layout);
        spnCount = add<QSpinBox>("spnCount", layout);
        cmdSave = add<QPushButton>("cmdSave", layout);
        txtNotes = add<QPlainTextEdit>("txtNotes", layout);
        txtLast = add<QLineEdit>("txtLast", layout);
        cboOther = add<QComboBox>("cboOther", layout);
        cboOther->addItems({"Avocado", "Beet"});
        auto* bar = new QStatusBar(this);
        bar->setObjectName("StatusBar1");
        layout->addWidget(bar);
    }

    // Makes a child of the window, names it so that findChild can reach it, and puts it in the
    // layout. The window owns it, so the pointers kept below are not deleted by hand.
    template <class W> W* add(const char* name, QVBoxLayout* layout)
    {
        auto* w = new W(this);
        w->setObjectName(name);
        layout->addWidget(w);
        return w;
    }

    QLineEdit* txtFirst;
    QComboBox* cboKind;
    QComboBox* cboEdit;
    QCheckBox* chkActive;
    QRadioButton* optHome;
    QSpinBox* spnCount;
    QPushButton* cmdSave;
    QPlainTextEdit* txtNotes;
    QLineEdit* txtLast;
    QComboBox* cboOther;
};

// Stores the delay as text, under a key that contains the program's version. The value outlives
// the test that wrote it, so a test that depends on the delay sets its own first.
void setKeyPressTime(const QString& value)
{
    QVariant v = value;
    SetRegValue(RegRoot::LocalMachine, keyPressTimeKey(), "Key Press Time", v, REG_SZ);
}

// Builds the connection string in the form that settings().DataConnString takes, around a database
// file made by the test.
QString jetConnection(const QString& file)
{
    return "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + file;
}

} // namespace

// The settings folder, program folder and identity last for the whole run, while seams and window
// are new for each test and each data row. Tests that need focus or key handling call showWindow;
// the others make their own controls.
class TestFormControls : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_config;
    std::unique_ptr<test::TempProgramFolder> m_folder;
    std::unique_ptr<test::Seams> m_seams;
    std::unique_ptr<FieldWindow> m_window;

    // Puts the Enter handling on the window and waits until it is active, since a widget takes the
    // keyboard focus only in an active window.
    void showWindow()
    {
        m_window = std::make_unique<FieldWindow>();
        installEnterToTab(m_window.get());
        m_window->show();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The machine registry lives under the settings folder: keep it out of the user's.
        qputenv("XDG_CONFIG_HOME", m_config.path().toLocal8Bit());
        m_folder = std::make_unique<test::TempProgramFolder>();
        // The version becomes the last part of the registry key for the delay, and the maker's
        // word set next is the part after SOFTWARE.
        test::setProgramIdentity(m_folder->path(), {.version = "1.00.0001"});
        program().MakerWord = "Rolvek";
    }

    // Fresh seams for each test, so endCount() counts only the program ends asked for by that
    // test.
    void init() { m_seams = std::make_unique<test::Seams>(); }

    void cleanup()
    {
        // The window goes first, so whatever runs while it is destroyed still finds the seams in
        // place.
        m_window.reset();
        m_seams.reset();
    }

    // ---- Status texts ----

    void cleanStatusText_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        // clang-format off
        QTest::newRow("two lines") << "Saving\r\nplease wait" << "Saving please wait";
        QTest::newRow("LF CR") << "one\n\rtwo" << "one two";
        // Pairs of blanks become one blank in a single pass. Three blanks are one pair and one
        // over, so two remain; four are two pairs and also leave two. The result is not squeezed
        // down to one.
        QTest::newRow("three blanks") << "a   b" << "a  b";
        QTest::newRow("four blanks") << "a    b" << "a  b";
        // A carriage return on its own counts as a line break too and becomes one blank.
        QTest::newRow("lone CR") << "a\rb" << "a b";
        QTest::newRow("plain") << "Loading Main Menu Screen" << "Loading Main Menu Screen";
        QTest::newRow("empty") << "" << "";
        // clang-format on
    }
    void cleanStatusText()
    {
        QFETCH(QString, message);
        QFETCH(QString, shown);
        // The namespace is written out because this test has the same name as the function and
        // would hide it.
        QCOMPARE(rolvek::cleanStatusText(message), shown);
    }

    void statusBarShowsAndLogs()
    {
        FieldWindow w;
        // The line break is cleaned once for both places: panel and log must carry the same
        // one-line text, and the log must have it exactly once.
        SetStatusBar(&w, "Record saved\r\nnext one");
        QLabel* panel = statusPanel(&w, 1);
        QVERIFY(panel);
        QCOMPARE(panel->text(), QString("Record saved next one"));
        QCOMPARE(entriesFor("Record saved next one"), 1);
    }

    void emptyStatusShowsDefaultAndLogsEmptyEntry()
    {
        FieldWindow w;
        StatusDefault = "Press 'F1' for help on this Form or Highlighted Field";
        // The log is shared by the tests of this run, so only the growth of the count tells
        // something, not the count itself.
        const int before = entriesFor("");
        // The default text is for the eye only: the panel shows StatusDefault, while the log gets
        // the empty message as it was given.
        SetStatusBar(&w, "");
        QCOMPARE(statusPanel(&w, 1)->text(), StatusDefault);
        QCOMPARE(entriesFor(""), before + 1);
        // StatusDefault is global, so it is emptied again for the tests that follow.
        StatusDefault.clear();
    }

    // Without a status bar the text is not logged either, so the whole log is compared before and
    // after the call.
    void windowWithoutStatusBarDoesNothing()
    {
        QWidget bare;
        const QStringList before = logEntries();
        SetStatusBar(&bare, "Nobody sees this");
        QCOMPARE(logEntries(), before);
    }

    void menuNotAvailable()
    {
        // The message box takes its title from the window in use, which stands here for as long as
        // this object lives.
        const test::WindowInUse inUse("Main Menu");
        MenuNotAvailable();
        const MsgBoxRecord box = MsgBoxScript::last();
        QCOMPARE(box.text, QString("This menu selection is not currently available"));
        QCOMPARE(box.icon, int(vbInformation));
        QCOMPARE(box.buttons, int(vbOKOnly));
        QCOMPARE(box.title, QString("Main Menu"));
    }

    // ---- Enter-as-Tab ----

    void enterMovesToNextField_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        // clang-format off
        QTest::newRow("text field") << "txtFirst" << "cboKind";
        QTest::newRow("drop-down list") << "cboKind" << "cboEdit";
        QTest::newRow("editable combo") << "cboEdit" << "chkActive";
        QTest::newRow("check box") << "chkActive" << "optHome";
        QTest::newRow("option button") << "optHome" << "spnCount";
        QTest::newRow("spin box") << "spnCount" << "cmdSave";
        QTest::newRow("button") << "cmdSave" << "txtNotes";
        QTest::newRow("multi-line text") << "txtNotes" << "txtLast";
        // clang-format on
    }
    // Focus changes arrive through the event loop, so both the starting focus and the result are
    // waited for and not read at once.
    void enterMovesToNextField()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        showWindow();
        auto* start = m_window->findChild<QWidget*>(from);
        start->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), start);
        QTest::keyClick(start, Qt::Key_Return);
        QTRY_COMPARE(test::WindowDriver::focusedName(), to);
    }

    // The Enter key must be used up by the move: no returnPressed, no click on the button, no new
    // line in the notes and no new item in the editable combo box.
    void enterNeverReachesTheField()
    {
        showWindow();
        QSignalSpy returns(m_window->txtFirst, &QLineEdit::returnPressed);
        QSignalSpy clicks(m_window->cmdSave, &QPushButton::clicked);
        m_window->txtNotes->setPlainText("line");
        m_window->cboEdit->setEditText("typed");

        for (QWidget* w :
             QList<QWidget*>{m_window->txtFirst, m_window->cmdSave, m_window->txtNotes, m_window->cboEdit}) {
            w->setFocus();
            QTRY_COMPARE(QApplication::focusWidget(), w);
            // This is the Enter key of the number pad, while the test before presses Return; both
            // have to move on.
            QTest::keyClick(w, Qt::Key_Enter);
            // Waiting for the focus to leave makes sure the key was handled before the counts are
            // read and the next field takes over.
            QTRY_VERIFY(QApplication::focusWidget() != w);
        }
        QCOMPARE(returns.count(), 0);
        QCOMPARE(clicks.count(), 0);
        QCOMPARE(m_window->txtNotes->toPlainText(), QString("line"));
        QCOMPARE(m_window->cboEdit->count(), 0); // Enter would have added the typed text as an item
    }

    // ---- Backspace ----

    void backspace_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("selStart");
        QTest::addColumn<int>("selLength");
        QTest::addColumn<QString>("after");
        // clang-format off
        QTest::newRow("caret inside") << "abcdef" << 3 << 0 << "abdef";
        QTest::newRow("caret at end") << "abc" << 3 << 0 << "ab";
        QTest::newRow("caret at start reaches the field") << "abc" << 0 << 0 << "abc";
        QTest::newRow("selection from start reaches the field") << "abcdef" << 0 << 3 << "def";
        // clang-format on
    }
    void backspace()
    {
        QFETCH(QString, text);
        QFETCH(int, selStart);
        QFETCH(int, selLength);
        QFETCH(QString, after);
        showWindow();
        QLineEdit* field = m_window->txtLast;
        field->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), field);
        // Text and selection are set after the focus has arrived, because gaining the focus
        // selects the whole text and would replace the selection under test.
        field->setText(text);
        field->setSelection(selStart, selLength);
        // A row without a selection means a caret, which is placed explicitly.
        if (selLength == 0)
            field->setCursorPosition(selStart);
        QTest::keyClick(field, Qt::Key_Backspace);
        QTRY_COMPARE(field->text(), after);
        // Only the rows with a caret inside or at the end have a start above 0; there the caret
        // must move back by one and not jump to the end of the text.
        if (selStart > 0)
            QCOMPARE(field->cursorPosition(), selStart - 1);
    }

    // Backspace in a multi-line field takes one character and leaves the line break alone.
    void backspaceInMultiLineField()
    {
        showWindow();
        QPlainTextEdit* notes = m_window->txtNotes;
        notes->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), notes);
        notes->setPlainText("ab\ncd");
        // setPlainText leaves the cursor at the start, where Backspace would have nothing to
        // delete.
        notes->moveCursor(QTextCursor::End);
        QTest::keyClick(notes, Qt::Key_Backspace);
        QTRY_COMPARE(notes->toPlainText(), QString("ab\nc"));
    }

    // A QLineEdit selects its text by itself when the focus comes by Tab. The reason given here is
    // another one, so the selection has to come from the program's own handling.
    void focusSelectsTheWholeText()
    {
        showWindow();
        m_window->txtLast->setText("Smith");
        m_window->txtLast->setFocus(Qt::OtherFocusReason);
        QTRY_COMPARE(m_window->txtLast->selectedText(), QString("Smith"));
        m_window->cboEdit->setEditText("typed");
        m_window->cboEdit->setFocus(Qt::OtherFocusReason);
        QTRY_COMPARE(m_window->cboEdit->lineEdit()->selectedText(), QString("typed"));
    }

    // ---- Type-ahead ----

    void typeAheadWithinTheDelay()
    {
        setKeyPressTime("1");
        showWindow();
        installComboKeyPress(m_window->cboKind);
        m_window->cboKind->setFocus();
        QTest::keyClicks(m_window->cboKind, "bl");
        QCOMPARE(m_window->cboKind->currentText(), QString("blueberry"));
        QTest::keyClicks(m_window->cboKind, "a"); // "bla" matches nothing: the selection stays
        QCOMPARE(m_window->cboKind->currentText(), QString("blueberry"));
    }

    void typeAheadStartsAgainAfterTheDelay()
    {
        setKeyPressTime("1");
        showWindow();
        installComboKeyPress(m_window->cboKind);
        m_window->cboKind->setFocus();
        QTest::keyClicks(m_window->cboKind, "ap");
        QCOMPARE(m_window->cboKind->currentText(), QString("Apple"));
        // 1100 ms is just over the delay of 1 second. Without a new start the search text would be
        // "apC", which fits no item, and Apple would stay selected.
        QTest::qWait(1100);
        QTest::keyClicks(m_window->cboKind, "C");
        QCOMPARE(m_window->cboKind->currentText(), QString("Cherry"));
    }

    void typeAheadInAnotherComboStartsAgain()
    {
        // Five seconds is far longer than the test takes, so only the change of combo box can
        // start the search again. A text carried over would be "bb" and would find nothing in the
        // second list.
        setKeyPressTime("5");
        showWindow();
        installComboKeyPress(m_window->cboKind);
        installComboKeyPress(m_window->cboOther);
        QTest::keyClicks(m_window->cboKind, "b");
        QCOMPARE(m_window->cboKind->currentText(), QString("Banana"));
        QTest::keyClicks(m_window->cboOther, "b");
        QCOMPARE(m_window->cboOther->currentText(), QString("Beet"));
    }

    void typeAheadWithZeroDelaySearchesEachKeyAlone()
    {
        setKeyPressTime("x"); // a text that is no number gives a delay of 0
        showWindow();
        installComboKeyPress(m_window->cboKind);
        // "b" selects Banana first. Were the keys joined, "ba" would keep it, so ending on Apple
        // shows that the second key was searched alone.
        QTest::keyClicks(m_window->cboKind, "ba");
        QCOMPARE(m_window->cboKind->currentText(), QString("Apple")); // "a" alone: the first A
    }

    // With both the type-ahead and the Enter handling installed, Return has to move the focus on
    // and not end up in the search text.
    void typeAheadEnterMovesOn()
    {
        setKeyPressTime("1");
        showWindow();
        installComboKeyPress(m_window->cboKind);
        m_window->cboKind->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), m_window->cboKind);
        QTest::keyClick(m_window->cboKind, Qt::Key_Return);
        QTRY_COMPARE(QApplication::focusWidget(), m_window->cboEdit);
    }

    // The number at the start of the stored text counts and the rest is ignored. Halves go to the
    // even number, so 2.5 gives 2, while 3.6 gives 4.
    void keyPressTime_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("delay");
        // clang-format off
        QTest::newRow("3") << "3" << 3;
        QTest::newRow("leading blank") << " 2" << 2;
        QTest::newRow("number then text") << "4 seconds" << 4;
        QTest::newRow("half rounds to even") << "2.5" << 2;
        QTest::newRow("rounds up") << "3.6" << 4;
        QTest::newRow("no number") << "abc" << 0;
        // clang-format on
    }
    void keyPressTime()
    {
        QFETCH(QString, stored);
        QFETCH(int, delay);
        setKeyPressTime(stored);
        // An argument of 0 asks for the stored delay; any other number, as the next test shows
        // with 7, is stored and returned.
        QCOMPARE(int(GetKeyPressTime(0)), delay);
        QString value;
        QVERIFY(ReadRegValue(RegRoot::LocalMachine, keyPressTimeKey(), "Key Press Time", value));
        QCOMPARE(value, stored); // reading never writes
    }

    void missingKeyPressTimeIsCreatedAsOne()
    {
        // Switches to a version whose key does not exist yet, and puts the old version back when
        // the test ends.
        const test::ScopedValue version(program().VersionText, "9.99.9999"); // a key nobody wrote
        QCOMPARE(keyPressTimeKey(), QString("SOFTWARE\\Rolvek\\rolvek\\9.99.9999"));
        QCOMPARE(int(GetKeyPressTime(0)), 1);
        QString value;
        QVERIFY(ReadRegValue(RegRoot::LocalMachine, keyPressTimeKey(), "Key Press Time", value));
        QCOMPARE(value, QString("1"));
        // The new delay is written to the registry, which the call with 0 right after it confirms
        // by reading 7 back.
        QCOMPARE(int(GetKeyPressTime(7)), 7);
        QCOMPARE(int(GetKeyPressTime(0)), 7);
    }

    // ---- Combo lists ----

    void loadComboBox_data()
    {
        QTest::addColumn<QString>("firstItem");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<int>("result");
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<QVariantList>("data");
        const QString all = "SELECT ID, Description FROM Codes ORDER BY Seq";
        // clang-format off
        QTest::newRow("none first") << "<none>" << all << 0 << QStringList{"<none>", "Family", "Friends", "Work"} << QVariantList{-1, 1, 2, 3};
        QTest::newRow("plain first") << "All" << all << 0 << QStringList{"All", "Family", "Friends", "Work"} << QVariantList{0, 1, 2, 3};
        QTest::newRow("no first") << "" << all << 0 << QStringList{"Family", "Friends", "Work"} << QVariantList{1, 2, 3};
        // A query without rows returns -1, but the first item is still there.
        QTest::newRow("no rows") << "<none>" << "SELECT ID, Description FROM Codes WHERE ID > 99" << -1 << QStringList{"<none>"} << QVariantList{-1};
        // An ID that is no number, here the text "F", is stored as 0 and does not stop the
        // loading.
        QTest::newRow("text id") << "" << "SELECT Code AS ID, Description FROM Codes WHERE ID = 1" << 0 << QStringList{"Family"} << QVariantList{0};
        // The text is already in the list when the null ID ends the loading, so "Friends" remains
        // although the result is -1. The invalid value in the last column means that its item data
        // is not compared.
        QTest::newRow("null id stops") << "" << "SELECT NULL AS ID, Description FROM Codes WHERE ID = 2" << -1 << QStringList{"Friends"} << QVariantList{QVariant()};
        QTest::newRow("bad statement") << "<none>" << "SELECT Nothing FROM Nowhere" << -1 << QStringList{"<none>"} << QVariantList{-1};
        // clang-format on
    }
    // Builds a small database, points the settings at it and fills a combo box that already holds
    // an item, which must be gone afterwards.
    void loadComboBox()
    {
        QFETCH(QString, firstItem);
        QFETCH(QString, sql);
        QFETCH(int, result);
        QFETCH(QStringList, items);
        QFETCH(QVariantList, data);
        QTemporaryDir dir;
        const QString file = dir.filePath("contacts.mdb");
        Connection::CreateLocalDatabase(file, QString());
        {
            Connection c;
            c.OpenLocal(file, QString());
            c.Execute("CREATE TABLE Codes (ID INTEGER PRIMARY KEY, Seq INTEGER, Code TEXT, Description TEXT)");
            // The blanks around the name are there to be trimmed: the list is expected to show
            // "Family".
            c.Execute("INSERT INTO Codes VALUES (1, 1, 'F', '  Family  ')");
            c.Execute("INSERT INTO Codes VALUES (2, 2, 'R', 'Friends')");
            // This row and the next have an empty and a null description, and neither may appear
            // in the list.
            c.Execute("INSERT INTO Codes VALUES (4, 3, 'E', '')");
            c.Execute("INSERT INTO Codes VALUES (5, 4, 'N', NULL)");
            // ID 3 comes last in Seq, after the two rows that are dropped, so the list follows the
            // statement's order.
            c.Execute("INSERT INTO Codes VALUES (3, 5, 'W', 'Work')");
            c.Close();
        }
        // LoadComboBox is given no connection, so it finds the database through this global
        // setting, which is cleared again at the end.
        settings().DataConnString = jetConnection(file);
        QComboBox combo;
        combo.addItem("left over");
        QCOMPARE(LoadComboBox(&combo, sql, "ID", "Description", firstItem), result);
        QStringList texts;
        QVariantList itemData;
        for (int i = 0; i < combo.count(); ++i) {
            texts << combo.itemText(i);
            itemData << combo.itemData(i, ComboItemDataRole);
        }
        QCOMPARE(texts, items);
        for (int i = 0; i < data.size(); ++i) {
            if (data[i].isValid())
                QCOMPARE(itemData[i].toInt(), data[i].toInt());
        }
        // No busy cursor may be left over, in the rows that fail as well as in those that succeed.
        QVERIFY(!QApplication::overrideCursor());
        settings().DataConnString.clear();
    }

    void setComboElement_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("index");
        // clang-format off
        QTest::newRow("null clears") << QVariant() << 0 << -1;
        QTest::newRow("number found") << QVariant(7) << 0 << 2;
        QTest::newRow("numeric text found") << QVariant(" 5 ") << 0 << 1;
        QTest::newRow("not a number clears") << QVariant("abc") << -1 << -1;
        QTest::newRow("no such item keeps") << QVariant(42) << -1 << 3;
        QTest::newRow("pseudo item") << QVariant(-1) << 0 << 0;
        // clang-format on
    }
    void setComboElement()
    {
        QFETCH(QVariant, value);
        QFETCH(int, result);
        QFETCH(int, index);
        QComboBox combo;
        combo.addItem("<none>", -1);
        combo.addItem("Five", 5);
        combo.addItem("Seven", 7);
        combo.addItem("Nine", 9);
        combo.setCurrentIndex(3);
        // The mode of the tab must be the same after the call, whether the value was found or not.
        recordState(&combo).TabMode[2] = RecordMode::Modify;
        QCOMPARE(SetComboElement(&combo, value, 2), result);
        QCOMPARE(combo.currentIndex(), index);
        QCOMPARE(recordState(&combo).TabMode[2], RecordMode::Modify);
    }

    void setComboElementHoldsBrowseModeWhileSelecting()
    {
        QComboBox combo;
        combo.addItem("Five", 5);
        combo.addItem("Seven", 7);
        recordState(&combo).TabMode[0] = RecordMode::Add;
        QList<short> modesSeen;
        // Connected after the items are added, because the first item added to an empty combo box
        // already changes the current index and would be recorded too.
        connect(&combo, &QComboBox::currentIndexChanged, this, [&] { modesSeen << recordState(&combo).TabMode[0]; });
        SetComboElement(&combo, 7, 0);
        // One change, seen in browse mode: a handler that reacts to the selection then does not
        // take it for an edit by the user. Afterwards the tab is back in add mode.
        QCOMPARE(modesSeen, QList<short>{RecordMode::Browse});
        QCOMPARE(recordState(&combo).TabMode[0], RecordMode::Add);
    }

    // Index 21 is outside TabMode. The call reports error 9 under its own name, asks for the
    // program to end and, as the seams catch that, returns -1.
    void setComboElementOutsideTheTabsIsFatal()
    {
        QComboBox combo;
        QCOMPARE(SetComboElement(&combo, 1, 21), -1);
        QVERIFY(MsgBoxScript::last().text.startsWith("Unexpected Error in SetComboElement\r\nError:  9;  "));
        QCOMPARE(m_seams->endCount(), 1);
    }

    void getComboValue()
    {
        QComboBox combo;
        combo.addItem("Five", 5);
        combo.addItem("Seven", 7);
        combo.setCurrentIndex(-1);
        // Without a selection the value is an invalid variant, which is not the same as 0, a value
        // an item may carry.
        QVERIFY(!GetComboValue(&combo).isValid());
        combo.setCurrentIndex(1);
        QCOMPARE(GetComboValue(&combo).toInt(), 7);
    }

    // ---- Grid ----

    void removeBlankGridRow_data()
    {
        QTest::addColumn<QStringList>("firstColumn");
        QTest::addColumn<int>("rowsAfter");
        QTest::addColumn<bool>("fixedRow");
        // clang-format off
        QTest::newRow("one row") << QStringList{"Name"} << 1 << false;
        QTest::newRow("two rows") << QStringList{"Name", ""} << 2 << true;
        QTest::newRow("three rows, last empty") << QStringList{"Name", "Smith", ""} << 2 << true;
        QTest::newRow("three rows, last filled") << QStringList{"Name", "Smith", "Jones"} << 3 << true;
        // clang-format on
    }
    void removeBlankGridRow()
    {
        QFETCH(QStringList, firstColumn);
        QFETCH(int, rowsAfter);
        QFETCH(bool, fixedRow);
        QTableWidget grid(int(firstColumn.size()), 2);
        for (int r = 0; r < firstColumn.size(); ++r)
            grid.setItem(r, 0, new QTableWidgetItem(firstColumn[r]));
        RemoveBlankGridRow(&grid);
        QCOMPARE(grid.rowCount(), rowsAfter);
        // A property that was never set reads as 0, so the grid with one row passes as having no
        // fixed row.
        QCOMPARE(grid.property("FixedRows").toInt() == 1, fixedRow);
        if (firstColumn.size() > 2)
            QCOMPARE(grid.currentColumn(), 0);
    }

    // ---- Windows and shell ----

    void centerForm()
    {
        QWidget w;
        w.resize(300, 200);
        w.move(0, 0);
        CenterForm(&w);
        // The whole screen counts, not the part left free by panels. With a screen 800 wide and a
        // frame of 300, the window goes to x = 250 from the screen's left edge.
        const QRect screen = w.screen()->geometry();
        QCOMPARE(w.x(), screen.x() + (screen.width() - w.frameGeometry().width()) / 2);
        QCOMPARE(w.y(), screen.y() + (screen.height() - w.frameGeometry().height()) / 2);
        QCOMPARE(w.size(), QSize(300, 200));
    }

    void unloadAllFormsClosesEveryWindowMainWindowLast()
    {
        QStringList closed;
        // Notes its name for every close event, even one it refuses, so the list shows who was
        // asked and in what order.
        class Form : public QWidget
        {
        public:
            Form(const QString& name, QStringList* log, bool refuse) : m_log(log), m_refuse(refuse)
            {
                setObjectName(name);
            }

        protected:
            void closeEvent(QCloseEvent* e) override
            {
                *m_log << objectName();
                m_refuse ? e->ignore() : e->accept();
            }

        private:
            QStringList* m_log;
            bool m_refuse;
        };
        Form mainWindow("frmMain", &closed, false);
        Form editor("frmEnvelope", &closed, true);
        Form other("frmPostage", &closed, false);
        // This decides which window is closed last. It is shown first below, so its last place
        // cannot come from the order of showing.
        setMainForm(&mainWindow);
        for (QWidget* w :
             {static_cast<QWidget*>(&mainWindow), static_cast<QWidget*>(&editor), static_cast<QWidget*>(&other)})
            w->show();
        UnloadAllForms();
        // Each window is asked exactly once, and the refusal of one does not stop the others or
        // the main window from closing.
        QCOMPARE(closed.size(), 3);
        QCOMPARE(closed.last(), QString("frmMain"));
        QVERIFY(editor.isVisible()); // its own unload refused
        QVERIFY(!other.isVisible());
        QVERIFY(!mainWindow.isVisible());
    }

    void shellOpenFile_data()
    {
        QTest::addColumn<bool>("isFile");
        QTest::addColumn<QString>("kind");
        // clang-format off
        QTest::newRow("web address") << false << "openUrl";
        QTest::newRow("file") << true << "openFile";
        // clang-format on
    }
    void shellOpenFile()
    {
        QFETCH(bool, isFile);
        QFETCH(QString, kind);
        const QString target = isFile ? m_folder->file("Installation.ini") : QString("http://www.rolvek.example");
        // Drops calls recorded earlier, so the single call counted below is the one made here.
        Shell::Script::clear();
        ShellOpenFile(target, nullptr);
        QCOMPARE(Shell::Script::calls().size(), 1);
        QCOMPARE(Shell::Script::calls().first().kind, kind);
        QCOMPARE(Shell::Script::calls().first().target, target);
    }

    void loadFormIsOneInstance()
    {
        // A type of its own gives LoadForm a slot that no other test can have filled.
        class frmSingle : public QWidget
        {
        };
        frmSingle* first = LoadForm<frmSingle>();
        QCOMPARE(LoadForm<frmSingle>(), first);
        QVERIFY(formLoaded<frmSingle>());
        first->close(); // unloading deletes it
        // The deletion happens in the event loop after close(), so the empty slot is waited for.
        QTRY_VERIFY(!formLoaded<frmSingle>());
        QVERIFY(LoadForm<frmSingle>() != nullptr);
        // This second instance is never closed, so the test deletes it itself.
        delete formSlot<frmSingle>().data();
    }
};

// Creates the application object that the widgets need before any test runs; the moc include must
// stay because the test class is declared in this source.
QTEST_MAIN(TestFormControls)
#include "test_formcontrols.moc"
