// The addressing window: its lists, the stored return addresses with their questions, and the
// preferences saved and applied at the next opening.

#include "ScopedValue.h"
#include "SqliteShell.h"
#include "TextFit.h"
#include "test_addressing_fixture.h"

#include "common/InstallSettings.h"
#include "common/ProgramIdentity.h"
#include "envelopes/FontSpec.h"
#include "envelopes/frmAddress.h"
#include "envelopes/frmEnvelope.h"
#include "framework/ModalWindow.h"
#include "framework/Services.h"
#include "framework/SetToolBar.h"
#include "framework/modFormControls.h"
#include "platform/dialogs/CommonDialog.h"
#include "platform/dialogs/MsgBox.h"
#include "postage/frmPostage.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QToolBar>
#include <QtTest>

#include <memory>

using namespace rolvek;
using namespace rolvek::test;

// Opens the addressing window on a database made anew for each test and checks what it shows, asks
// and stores. Rows a window should show at opening are put in before it is constructed, since its
// constructor reads the tables and reports empty ones. Answers to message boxes are queued before
// the call that asks, and results are then read from three places: the recorded boxes, the
// window's controls and the tables by SQL. Where a click opens a modal window, the step that
// closes it is set up first, because the click does not return until that window has closed.
class TestFrmAddress : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<Seams> m_seams;
    std::unique_ptr<AddressingDatabase> m_db;
    // Made once with the test object and kept for the whole run; init() hands the window code a
    // plain pointer to it each time, so it has to outlive the windows the tests open.
    std::unique_ptr<QWidget> m_icons = makeIconStore();

    static QComboBox* combo(QWidget* w, const char* name) { return w->findChild<QComboBox*>(name); }
    static QLineEdit* line(QWidget* w, const char* name, int n)
    {
        return w->findChild<QLineEdit*>(QString("%1_%2").arg(name).arg(n));
    }
    static QStringList returnLines(QWidget* w)
    {
        QStringList l;
        for (int n = 1; n <= 4; ++n)
            l << line(w, "RLine", n)->text();
        return l;
    }
    // Enters the description by keystrokes instead of picking it from the list, so the window
    // treats it as a typed entry even when a stored one has the same text. Selecting all and
    // pressing Backspace first clears the description shown at opening.
    static void typeReturnAddress(QWidget* w, const QString& description, const QStringList& lines)
    {
        QComboBox* title = combo(w, "Rtitle");
        title->lineEdit()->selectAll();
        QTest::keyClick(title->lineEdit(), Qt::Key_Backspace);
        QTest::keyClicks(title->lineEdit(), description);
        for (int n = 1; n <= 4; ++n) {
            line(w, "RLine", n)->clear();
            QTest::keyClicks(line(w, "RLine", n), lines.value(n - 1));
        }
    }
    static void choose(QComboBox* list, const QString& text)
    {
        list->setCurrentIndex(list->findText(text));
        // QComboBox emits activated only for a choice the user makes, not for setCurrentIndex, so
        // it is sent by hand here. Tests that need the chosen entry's lines loaded go through this
        // helper.
        Q_EMIT list->activated(list->currentIndex());
    }
    // Reads the table itself and not the window's list, so a test sees what was really stored. The
    // sort makes the expected lists independent of the order in which the rows were added.
    QStringList storedDescriptions()
    {
        QStringList d;
        Recordset rs = DataConn.OpenRecordset("SELECT Description FROM ReturnAddresses ORDER BY Description",
                                              CursorType::Static, LockType::ReadOnly);
        for (; !rs.atEOF(); rs.MoveNext())
            d << rs.fieldText("Description");
        return d;
    }
    // Gives the texts in the order shown since the last clear. Requests for a typed value are
    // recorded along with the message boxes, so a question followed by an input prompt counts as
    // two.
    QStringList texts()
    {
        QStringList t;
        for (const MsgBoxRecord& r : MsgBoxScript::shown())
            t << r.text;
        return t;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The designed font names stand for their metric-compatible fonts, as at start-up.
        QFont::insertSubstitution("Arial", "Liberation Sans");
        // The substitution changes which font is drawn, not the name asked for: QFont::family()
        // still gives "Times New Roman" or "Arial", and the tests compare with those names.
        QFont::insertSubstitution("Times New Roman", "Liberation Serif");
    }
    // The seams come first and the database after them, the reverse of the order in cleanup(). The
    // message script is cleared last, so the boxes a test reads come from its own steps, those of
    // the window's opening included.
    void init()
    {
        m_seams = std::make_unique<Seams>();
        setIconStore(m_icons.get());
        m_db = std::make_unique<AddressingDatabase>();
        MsgBoxScript::clear();
    }
    // Closes the control database that some tests open, then drops the test database, and only
    // then reads the count of program ends, so an end raised while closing still fails the test.
    // The count has to be read before the seams are released.
    void cleanup()
    {
        ControlDb.Close();
        m_db.reset();
        QCOMPARE(m_seams->endCount(), 0);
        m_seams.reset();
    }

    // Both reports come from the constructor, the return addresses before the envelopes. No clear
    // is needed between opening and checking, as init() has just emptied the script.
    void emptyTablesAreReported()
    {
        frmAddress w;
        QCOMPARE(texts(), QStringList({"No Return Address Information",
                                       "No Envelope Information\nStart by adding new envelope information"}));
        QComboBox* messages = combo(&w, "cboMessage");
        QCOMPARE(messages->itemText(0), QString("<none>"));
        QCOMPARE(messages->count(), 1 + m_db->count("Messages"));
        QCOMPARE(messages->currentIndex(), -1);
        QCOMPARE(w.windowTitle(), rolvek::program().ProgramTitle + " - Envelope Addresser");
        QCOMPARE(w.fonts().RAddrFont.Name, QString("Arial"));
        QCOMPARE(w.fonts().AddrFont.Size, 10.0f);
    }

    // Makes changes in one window, saves them and looks for them in a second. The inner block
    // destroys the first window before the second is constructed, so what the second shows can
    // only come from the database.
    void preferencesSavedAndAppliedAtTheNextOpening()
    {
        m_db->addEnvelope("#10");
        m_db->addEnvelope("A2");
        m_db->addReturnAddress("Home", {"Ann Lee", "1 Main St"});
        m_db->addReturnAddress("Office", {"Ann Lee", "Acme Inc"});
        {
            frmAddress w;
            // No preferences row yet: the first return address is chosen and shown.
            QCOMPARE(combo(&w, "Rtitle")->currentText(), QString("Home"));
            QCOMPARE(returnLines(&w), QStringList({"Ann Lee", "1 Main St", "", ""}));
            // The return address goes through choose(), because its lines are loaded when the list
            // is activated. For the envelope the index alone is enough: 1 is "A2", after "#10".
            choose(combo(&w, "Rtitle"), "Office");
            combo(&w, "EnvelopeName")->setCurrentIndex(1);
            QFont chosen("Times New Roman");
            chosen.setPointSizeF(14);
            chosen.setBold(true);
            // The font dialog takes its answer from the script while the click is handled, so the
            // font is queued before the click. The script is switched off again afterwards so that
            // it does not stay on for later tests.
            CommonDialogScript::enable();
            CommonDialogScript::queueFont(chosen);
            w.findChild<QAbstractButton*>("cmdFonts_1")->click();
            CommonDialogScript::disable();
            QCOMPARE(w.fonts().AddrFont.Name, QString("Times New Roman"));
            w.SavePreferences();
            QCOMPARE(m_db->count("Preferences"), 1);
        }
        frmAddress w;
        QCOMPARE(combo(&w, "Rtitle")->currentText(), QString("Office"));
        QCOMPARE(returnLines(&w), QStringList({"Ann Lee", "Acme Inc", "", ""}));
        QCOMPARE(combo(&w, "EnvelopeName")->currentText(), QString("A2"));
        QCOMPARE(w.fonts().AddrFont.Name, QString("Times New Roman"));
        QCOMPARE(w.fonts().AddrFont.Size, 14.0f);
        QVERIFY(w.fonts().AddrFont.Bold);
        QCOMPARE(line(&w, "MLine", 1)->font().family(), QString("Times New Roman"));
        w.SavePreferences(); // the row is written again, not added
        QCOMPARE(m_db->count("Preferences"), 1);
    }

    // A null font name drops the stored size with it: the row says 12, but the window comes up
    // with Arial at 10, the same font it uses when no preferences are stored.
    void nullFontFallsBackToArial()
    {
        m_db->addReturnAddress("Home", {"Ann"});
        DataConn.Execute("INSERT INTO Preferences (RAddrName, RAddrFontName, RAddrFontSize) VALUES ('Home', NULL, 12)");
        frmAddress w;
        QCOMPARE(w.fonts().RAddrFont.Name, QString("Arial"));
        QCOMPARE(w.fonts().RAddrFont.Size, 10.0f);
    }

    // The constructor checks the stored font names and reports the bad one by its name. Only the
    // last box is compared, because no envelope is stored here and the report of that comes up at
    // opening too.
    void unknownFontIsNamed()
    {
        m_db->addReturnAddress("Home", {"Ann"});
        DataConn.Execute("INSERT INTO Preferences (RAddrName, RAddrFontName, RAddrFontSize, AddrFontName, "
                         "AddrFontSize) VALUES ('Home', 'No Such Font', 12, 'Arial', 10)");
        frmAddress w;
        QCOMPARE(MsgBoxScript::last().text, QString("Invalid Font Specified 'No Such Font'"));
        QCOMPARE(MsgBoxScript::last().icon, int(vbCritical));
    }

    // The menu item is a toggle: the first trigger shows the return address lines in the design
    // font, the second brings back the font chosen for printing. family() gives the name
    // requested, so the check does not depend on MS Sans Serif being installed.
    void designFontWithoutTheCheckMark()
    {
        m_db->addReturnAddress("Home", {"Ann"});
        frmAddress w;
        w.findChild<QAction*>("mnuFonts")->trigger();
        QCOMPARE(line(&w, "RLine", 2)->font().family(), QString("MS Sans Serif"));
        w.findChild<QAction*>("mnuFonts")->trigger();
        QCOMPARE(line(&w, "RLine", 2)->font().family(), QString("Arial"));
    }

    // "Cabin" matches no stored entry, so the window asks whether to add it and needs no further
    // prompt for a description. After the store the new entry is the selected one and the change
    // mark is gone, so a second call would ask nothing.
    void newReturnAddressAddedOnYes()
    {
        m_db->addReturnAddress("Home", {"Ann"});
        frmAddress w;
        typeReturnAddress(&w, "Cabin", {"Ann Lee", "Lake Rd"});
        MsgBoxScript::queueAnswer(vbYes);
        w.TestReturnAddress();
        QCOMPARE(MsgBoxScript::last().text,
                 QString("Do you want to Add this new record to the Return Address Database?\n"));
        QCOMPARE(MsgBoxScript::last().icon, int(vbQuestion));
        QCOMPARE(storedDescriptions(), QStringList({"Cabin", "Home"}));
        QCOMPARE(combo(&w, "Rtitle")->currentText(), QString("Cabin"));
        QCOMPARE(returnLines(&w), QStringList({"Ann Lee", "Lake Rd", "", ""}));
        QVERIFY(!w.returnAddressChanged());
    }

    // No is a final answer: nothing is stored and the typed line stays on show, but the change
    // mark is dropped, so the same question does not come up again for these lines.
    void newReturnAddressNotStoredOnNo()
    {
        m_db->addReturnAddress("Home", {"Ann"});
        frmAddress w;
        typeReturnAddress(&w, "Cabin", {"Ann Lee"});
        MsgBoxScript::queueAnswer(vbNo);
        w.TestReturnAddress();
        QCOMPARE(storedDescriptions(), QStringList({"Home"}));
        QCOMPARE(returnLines(&w).first(), QString("Ann Lee"));
        QVERIFY(!w.returnAddressChanged());
    }

    // "Home" is typed and not chosen, so the window takes it for a new entry and asks to add it.
    // The refusal comes after the Yes, and a second row with that description would show up as a
    // second "Home" in the list compared here.
    void descriptionAlreadyStoredIsRefused()
    {
        m_db->addReturnAddress("Home", {"Ann"});
        frmAddress w;
        typeReturnAddress(&w, "Home", {"Someone else"});
        MsgBoxScript::queueAnswer(vbYes);
        w.TestReturnAddress();
        QVERIFY(MsgBoxScript::last().text.startsWith("A Return Address with the description 'Home' is stored"));
        QCOMPARE(storedDescriptions(), QStringList({"Home"}));
    }

    void tooLongIsRefused_data()
    {
        QTest::addColumn<QString>("description");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("place");
        // 31 is the first length past the limit of 30; thirtyCharactersAreAccepted() holds the
        // other side of the boundary.
        const QString thirtyOne(31, 'x');
        // clang-format off
        QTest::newRow("description") << thirtyOne << QStringList{"a"}                       << "Return Address Description";
        // A missing description is refused with the same text as one that is too long, and the
        // place named is the description.
        QTest::newRow("empty")       << QString()  << QStringList{"a"}                       << "Return Address Description";
        QTest::newRow("line 3")      << "Cabin"    << QStringList{"a", "b", thirtyOne, "d"}  << "Line 3 of the Return Address";
        // clang-format on
    }
    void tooLongIsRefused()
    {
        QFETCH(QString, description);
        QFETCH(QStringList, lines);
        QFETCH(QString, place);
        m_db->addReturnAddress("Home", {"Ann"});
        frmAddress w;
        typeReturnAddress(&w, description, lines);
        MsgBoxScript::queueAnswer(vbYes);
        w.TestReturnAddress();
        QCOMPARE(
            MsgBoxScript::last().text,
            "Return Address Information is longer than 30 characters!\nPlease shorten the information placed in the " +
                place);
        QCOMPARE(storedDescriptions(), QStringList({"Home"}));
        QVERIFY(w.returnAddressChanged()); // the next print asks again
    }

    // The description and the four lines stand at exactly 30 characters together, so a limit that
    // was one too strict in any of the five would leave the table empty.
    void thirtyCharactersAreAccepted()
    {
        frmAddress w;
        const QString thirty(30, 'y');
        typeReturnAddress(&w, thirty, {thirty, thirty, thirty, thirty});
        MsgBoxScript::queueAnswer(vbYes);
        w.TestReturnAddress();
        QCOMPARE(storedDescriptions(), QStringList({thirty}));
    }

    void selectedEntryUpdatedOrCopied_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QString>("homeLine2");
        // clang-format off
        QTest::newRow("same description overwrites") << "Home" << QStringList{"Home"} << "Home" << "2 New St";
        // With "Home 2" given as the description, the changed lines go into a new row and the
        // "Home" row keeps "1 Main St". With "Home" given, as in the row above, that same row
        // takes "2 New St".
        QTest::newRow("new description adds") << "Home 2" << QStringList{"Home", "Home 2"} << "Home 2" << "1 Main St";
        // clang-format on
    }
    void selectedEntryUpdatedOrCopied()
    {
        QFETCH(QString, answer);
        QFETCH(QStringList, stored);
        QFETCH(QString, selected);
        QFETCH(QString, homeLine2);
        // With an envelope and a return address stored, the window opens without a report. That is
        // what lets the test take the first box shown as the update question.
        m_db->addEnvelope("#10");
        m_db->addReturnAddress("Home", {"Ann Lee", "1 Main St"});
        frmAddress w;
        line(&w, "RLine", 2)->setText("2 New St");
        // Two things are asked in turn: whether to update, answered Yes, and then under which
        // description to store. The second answer decides between overwriting the chosen entry and
        // adding a new one.
        MsgBoxScript::queueAnswer(vbYes);
        MsgBoxScript::queueInput(answer);
        w.TestReturnAddress();
        const QList<MsgBoxRecord> boxes = MsgBoxScript::shown();
        QCOMPARE(boxes.first().text, QString("The Return Address Information for this record has changed.\n"
                                             "Do you want to update the Return Address Database?\n"));
        QCOMPARE(boxes.first().title, QString("Dialer Program"));
        QCOMPARE(storedDescriptions(), stored);
        QCOMPARE(combo(&w, "Rtitle")->currentText(), selected);
        QCOMPARE(returnLines(&w).at(1), QString("2 New St"));
        Recordset rs = DataConn.OpenRecordset("SELECT Line2 FROM ReturnAddresses WHERE Description = 'Home'",
                                              CursorType::Static, LockType::ReadOnly);
        QCOMPARE(rs.fieldText("Line2"), homeLine2);
    }

    // Another program (the sqlite3 shell, a process of its own) changed or deleted the chosen entry:
    // the refusal is told once with the lines typed, the entries are read again and shown as stored,
    // and the next store goes through.
    void entryChangedByAnotherProgramIsReadAgain_data()
    {
        QTest::addColumn<QString>("theirs");
        QTest::addColumn<QString>("what");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QStringList>("listed");
        // clang-format off
        QTest::newRow("changed") << "UPDATE ReturnAddresses SET Line2 = '9 Their St' WHERE Description = 'Home'"
                                 << "Another user changed this record while you were changing it; it now shows as they saved it"
                                 << QStringList{"Ann Lee", "9 Their St", "", ""} << QStringList{"Home", "Office"};
        // After a deletion there is nothing to show as stored, so the lines come up blank and
        // "Home" leaves the list. After a change, as in the row above, the lines show the other
        // program's values.
        QTest::newRow("deleted") << "DELETE FROM ReturnAddresses WHERE Description = 'Home'"
                                 << "Another user deleted this record while you were changing it"
                                 << QStringList{"", "", "", ""} << QStringList{"Office"};
        // clang-format on
    }
    void entryChangedByAnotherProgramIsReadAgain()
    {
        QFETCH(QString, theirs);
        QFETCH(QString, what);
        QFETCH(QStringList, shown);
        QFETCH(QStringList, listed);
        m_db->addEnvelope("#10");
        m_db->addReturnAddress("Home", {"Ann Lee", "1 Main St"});
        m_db->addReturnAddress("Office", {"Acme"});
        frmAddress w;
        choose(combo(&w, "Rtitle"), "Home");
        line(&w, "RLine", 2)->selectAll();
        QTest::keyClicks(line(&w, "RLine", 2), "2 New St");
        const test::ShellRun other = test::runSqliteShell(m_db->file(), theirs);
        QVERIFY2(other.ran && other.exitCode == 0, qPrintable(other.errors));
        MsgBoxScript::clear();
        MsgBoxScript::queueAnswer(vbYes);
        MsgBoxScript::queueInput(QString("Home"));
        w.TestReturnAddress();
        QCOMPARE(texts().size(), 3); // the question, the description asked, the refusal
        QCOMPARE(texts().last(), "Row cannot be located for updating. Some values may have been changed since it was "
                                 "last read.\n\n" +
                                     what + ". Your changes were not saved:\nLine 2 of the Return Address: 2 New St");
        QCOMPARE(MsgBoxScript::last().icon, int(vbExclamation));
        // A refused store is an ordinary warning: it must not end the program.
        QCOMPARE(m_seams->endCount(), 0);
        QCOMPARE(returnLines(&w), shown);
        QVERIFY(!w.returnAddressChanged());
        QStringList inList;
        for (int i = 0; i < combo(&w, "Rtitle")->count(); ++i)
            inList << combo(&w, "Rtitle")->itemText(i);
        QCOMPARE(inList, listed);
        // The next store succeeds: over the entry as the other program left it, or as a new one.
        if (listed.contains("Home")) {
            line(&w, "RLine", 3)->setText("Apt 4");
            MsgBoxScript::clear();
            MsgBoxScript::queueAnswer(vbYes);
            MsgBoxScript::queueInput(QString("Home"));
        } else {
            // "Home" no longer exists, so it is typed in as a new entry. That path asks one
            // question and needs no description prompt, so no input is queued.
            typeReturnAddress(&w, "Home", {"Ann Lee", "2 New St", "Apt 4"});
            MsgBoxScript::clear();
            MsgBoxScript::queueAnswer(vbYes);
        }
        w.TestReturnAddress();
        QCOMPARE(texts().size(), listed.contains("Home") ? 2 : 1); // no refusal after the questions
        QVERIFY(!w.returnAddressChanged());
        // The second read also goes through the shell, which sees just what has reached the file.
        // In SQLite, joining with a NULL gives NULL, so the comparison holds only if all three
        // lines were stored.
        const QString stored = test::readBySqliteShell(
            m_db->file(),
            "SELECT Line1 || '|' || Line2 || '|' || Line3 FROM ReturnAddresses WHERE Description = 'Home'");
        QCOMPARE(stored,
                 listed.contains("Home") ? QString("Ann Lee|9 Their St|Apt 4") : QString("Ann Lee|2 New St|Apt 4"));
        // Chosen again, the entry shows as stored.
        choose(combo(&w, "Rtitle"), "Office");
        choose(combo(&w, "Rtitle"), "Home");
        QCOMPARE(returnLines(&w).mid(0, 3), stored.split('|'));
    }

    // Yes to the question but no description given: the row keeps "1 Main St", and unlike an
    // answer of No the change mark stays, so the window will ask again.
    void emptyAnswerStoresNothing()
    {
        m_db->addReturnAddress("Home", {"Ann Lee", "1 Main St"});
        frmAddress w;
        line(&w, "RLine", 2)->setText("2 New St");
        MsgBoxScript::queueAnswer(vbYes);
        MsgBoxScript::queueInput(QString());
        w.TestReturnAddress();
        Recordset rs =
            DataConn.OpenRecordset("SELECT Line2 FROM ReturnAddresses", CursorType::Static, LockType::ReadOnly);
        QCOMPARE(rs.fieldText("Line2"), QString("1 Main St"));
        QVERIFY(w.returnAddressChanged());
    }

    void unchangedLinesAskNothing()
    {
        m_db->addReturnAddress("Home", {"Ann"});
        frmAddress w;
        // No envelope is stored, so opening the window has already shown a report. It is cleared
        // so that an empty script means TestReturnAddress() itself asked nothing.
        MsgBoxScript::clear();
        w.TestReturnAddress();
        QVERIFY(MsgBoxScript::shown().isEmpty());
    }

    // Choosing another entry drops the unsaved edit without a question. The lines are those of the
    // new entry and no longer count as changed.
    void choosingAnotherEntryReplacesEdits()
    {
        m_db->addReturnAddress("Home", {"Ann", "1 Main St"});
        m_db->addReturnAddress("Office", {"Ann", "Acme"});
        frmAddress w;
        line(&w, "RLine", 2)->setText("edited");
        choose(combo(&w, "Rtitle"), "Office");
        QCOMPARE(returnLines(&w).at(1), QString("Acme"));
        QVERIFY(!w.returnAddressChanged());
        QCOMPARE(storedDescriptions(), QStringList({"Home", "Office"}));
    }

    // Activating the window reads its lists again, and this must not undo what the user has chosen
    // or typed. The second half shows when the stored lines do come back: after No has dropped the
    // edit, the next activation puts "Acme" in place of the typed line.
    void activationKeepsTheChoices()
    {
        m_db->addEnvelope("#10");
        m_db->addEnvelope("A2");
        m_db->addReturnAddress("Home", {"Ann"});
        m_db->addReturnAddress("Office", {"Acme"});
        frmAddress w;
        choose(combo(&w, "Rtitle"), "Office");
        combo(&w, "EnvelopeName")->setCurrentIndex(1);
        w.findChild<QRadioButton*>("optPrinter_2")->setChecked(true);
        line(&w, "MLine", 1)->setText("Bob");
        line(&w, "RLine", 1)->setText("edited, not stored");
        w.Form_Activate();
        QCOMPARE(combo(&w, "Rtitle")->currentText(), QString("Office"));
        QCOMPARE(combo(&w, "EnvelopeName")->currentText(), QString("A2"));
        QCOMPARE(line(&w, "MLine", 1)->text(), QString("Bob"));
        QVERIFY(w.findChild<QRadioButton*>("optPrinter_2")->isChecked());
        // The typed line stays, still to be stored, until the user drops it.
        QCOMPARE(returnLines(&w).first(), QString("edited, not stored"));
        QVERIFY(w.returnAddressChanged());
        MsgBoxScript::queueAnswer(vbNo);
        w.TestReturnAddress();
        QVERIFY(!w.returnAddressChanged());
        w.Form_Activate();
        QCOMPARE(returnLines(&w).first(), QString("Acme"));
        QVERIFY(!w.returnAddressChanged());
    }

    // A new return address typed, description and lines, outlives an activation and is then offered
    // for storing as a new entry.
    void activationKeepsATypedNewReturnAddress()
    {
        m_db->addEnvelope("#10");
        m_db->addReturnAddress("Home", {"Ann"});
        m_db->addReturnAddress("Office", {"Acme"});
        frmAddress w;
        typeReturnAddress(&w, "Cabin", {"Ann Lee", "Lake Rd 4"});
        w.Form_Activate();
        QCOMPARE(combo(&w, "Rtitle")->currentText(), QString("Cabin"));
        QCOMPARE(returnLines(&w), (QStringList{"Ann Lee", "Lake Rd 4", "", ""}));
        QVERIFY(w.returnAddressChanged());
        MsgBoxScript::clear();
        MsgBoxScript::queueAnswer(vbYes);
        w.TestReturnAddress();
        // Exactly one box, and it is the question to add. Had the activation tied the typed lines
        // to a stored entry, the window would have asked to update that one instead.
        QCOMPARE(texts(), QStringList{"Do you want to Add this new record to the Return Address Database?\n"});
        QCOMPARE(storedDescriptions(), (QStringList{"Cabin", "Home", "Office"}));
    }

    // The choice is kept by name. "A2" is renamed behind the window's back, so the reload no
    // longer finds it among "#10", "A2 card" and "Sheet", and the selection ends on the last entry
    // instead of following the renamed row.
    void renamedEnvelopeLeavesTheLastChosen()
    {
        m_db->addEnvelope("#10");
        m_db->addEnvelope("A2");
        m_db->addEnvelope("Sheet");
        m_db->addReturnAddress("Home", {"Ann"});
        frmAddress w;
        combo(&w, "EnvelopeName")->setCurrentIndex(1);
        DataConn.Execute("UPDATE Envelopes SET Name = 'A2 card' WHERE Name = 'A2'");
        w.Form_Activate(); // as when the size editor closes
        QCOMPARE(combo(&w, "EnvelopeName")->currentText(), QString("Sheet"));
    }

    // The calculator opens modally with "Oversized?" ticked when the chosen envelope is not a standard
    // letter, and when none is chosen.
    void calculatePostagePresetsOversized_data()
    {
        QTest::addColumn<QString>("envelope");
        QTest::addColumn<bool>("oversized");
        // clang-format off
        QTest::newRow("No. 10") << "No. 10" << false;
        QTest::newRow("6 x 6 card") << "Square card" << true;
        QTest::newRow("none chosen") << "" << true;
        // clang-format on
    }
    void calculatePostagePresetsOversized()
    {
        QFETCH(QString, envelope);
        QFETCH(bool, oversized);
        // The sizes are inserted directly below, so the table needs both columns; they are added
        // only if it does not have them, since adding a column twice is an error in SQL.
        if (!DataConn.columnNames("Envelopes").contains("Height", Qt::CaseInsensitive)) {
            DataConn.Execute("ALTER TABLE Envelopes ADD COLUMN Height REAL");
            DataConn.Execute("ALTER TABLE Envelopes ADD COLUMN Width REAL");
        }
        DataConn.Execute("INSERT INTO Envelopes (Name, Height, Width) VALUES ('No. 10', 4.125, 9.5)");
        DataConn.Execute("INSERT INTO Envelopes (Name, Height, Width) VALUES ('Square card', 6, 6)");
        frmAddress w;
        QComboBox* list = combo(&w, "EnvelopeName");
        // No return address is stored, so the window opens with the first envelope chosen. For the
        // row without a choice that has to be undone: findText() gives -1 for a text no entry has,
        // and setting -1 clears the selection.
        list->setCurrentIndex(list->findText(envelope));
        QCOMPARE(list->currentText(), envelope);
        // Starts as the opposite of what is expected, so the test fails if the calculator never
        // comes up to be read.
        bool ticked = !oversized;
        bool modal = false;
        // Closed once it has come up and taken the focus, as a user would find it.
        QElapsedTimer waited;
        waited.start();
        runOnceWhen(
            [&waited] {
                // Asks whether the form is loaded before touching its instance. If the window does
                // not become the active one, the wait for the focus is given up after two seconds
                // and the form is closed all the same.
                return formLoaded<frmPostage>() && frmPostage::instance()->isVisible() &&
                       (QApplication::activeWindow() == frmPostage::instance() || waited.elapsed() > 2000);
            },
            [&] {
                ticked = frmPostage::instance()->findChild<QCheckBox*>("chkOversized")->isChecked();
                modal = frmPostage::instance()->isModal() ||
                        frmPostage::instance()->windowModality() == Qt::ApplicationModal;
                frmPostage::instance()->close();
            });
        QTest::mouseClick(w.findChild<QWidget*>("cmdPostage"), Qt::LeftButton);
        // The form may go away only once events have run after the close, so this retries for a
        // while. A calculator left loaded would satisfy the condition of the next row too early.
        QTRY_VERIFY(!formLoaded<frmPostage>());
        QCOMPARE(ticked, oversized);
        QVERIFY(modal);
    }

    // Each window the addressing window opens may change what its lists show: once it has closed, the
    // lists are read again, keeping the choices made.
    void listsAreReloadedWhenAnOpenedWindowCloses_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("window");
        // clang-format off
        QTest::newRow("lookup")             << "cmdAddress"       << "frmLookup";
        QTest::newRow("size editor")        << "cmdEnvelopeSizes" << "frmEnvelope";
        QTest::newRow("About")              << "mnuAbout"         << "frmAbout";
        QTest::newRow("postage calculator") << "cmdPostage"       << "frmPostage";
        // clang-format on
    }
    void listsAreReloadedWhenAnOpenedWindowCloses()
    {
        QFETCH(QString, control);
        QFETCH(QString, window);
        m_db->addEnvelope("#10");
        m_db->addReturnAddress("Home", {"Ann"});
        // The size editor loads its field rules from the control database, as the program has it open:
        // without it the load ends in the fatal report, whose unloading leaves the editor's loop waiting.
        const TempProgramFolder program;
        const ScopedValue folder(rolvek::program().AppFolder, program.path());
        ControlDb.OpenLocal(program.file("rolvek.CFG"), InstallSetting("Database", "ControlDbPassword"));
        // The About box is the shell's: a modal box of that name stands in for it.
        const ScopedValue about(framework::services.showAbout, std::function<bool(QWidget*)>([](QWidget* caller) {
                                    QDialog box(caller);
                                    box.setObjectName("frmAbout");
                                    box.exec();
                                    return true;
                                }));
        frmAddress w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // With a return address stored and no preferences, the window opens without an envelope,
        // so one is chosen here to have a choice that the reload must keep.
        combo(&w, "EnvelopeName")->setCurrentIndex(combo(&w, "EnvelopeName")->findText("#10"));
        choose(combo(&w, "Rtitle"), "Home");
        // A line typed and not stored yet.
        line(&w, "RLine", 2)->setFocus();
        QTest::keyClicks(line(&w, "RLine", 2), "2 New St");
        bool closed = false;
        // The opened window is closed once it is the modal one, as a user closes it.
        runOnceWhen(
            [window] {
                QWidget* modal = QApplication::activeModalWidget();
                return modal && modal->objectName() == window && modal->isVisible();
            },
            [this, &closed] {
                // The rows are added while the opened window is still up. The addressing window's
                // lists were filled before that, so the new names can appear only if the lists are
                // read again after the close.
                m_db->addEnvelope("Added meanwhile");
                m_db->addReturnAddress("Office", {"Acme"});
                QApplication::activeModalWidget()->close();
                closed = true;
            });
        // The control is either a menu action or a button. The search for an action gives null for
        // a button's name, and that case is clicked with the mouse.
        if (QAction* item = w.findChild<QAction*>(control))
            item->trigger();
        else
            QTest::mouseClick(w.findChild<QWidget*>(control), Qt::LeftButton);
        QVERIFY(closed);
        QVERIFY(combo(&w, "EnvelopeName")->findText("Added meanwhile") >= 0);
        QVERIFY(combo(&w, "Rtitle")->findText("Office") >= 0);
        QCOMPARE(combo(&w, "EnvelopeName")->currentText(), QString("#10"));
        QCOMPARE(combo(&w, "Rtitle")->currentText(), QString("Home"));
        QCOMPARE(returnLines(&w), (QStringList{"Ann", "2 New St", "", ""}));
        QVERIFY(w.returnAddressChanged());
        QCOMPARE(boxTitle(), QString("Envelope Addresser"));
    }

    // What a captioned frame holds stands below its caption and inside its border, a pixel clear.
    void framesHoldTheirControlsClearOfTheBorder_data()
    {
        QTest::addColumn<QString>("frame");
        QTest::newRow("Return Address") << "fraReturn";
        QTest::newRow("Printer Options") << "fraPrinterOptions";
        QTest::newRow("Addressee") << "fraAddressee";
    }
    void framesHoldTheirControlsClearOfTheBorder()
    {
        QFETCH(QString, frame);
        frmAddress w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // The check covers the whole window, so its findings are narrowed to the frame of this
        // row. The colon after the name keeps out a frame whose name merely begins the same way.
        // The window is shown first so that its controls have their final places.
        const QStringList faults = test::frameCaptionFaults(&w).filter("QGroupBox " + frame + ":");
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
    }

    // Without a Preferences row (as installed) the first return address is chosen and no envelope,
    // so Print asks for one; with no return address stored, the first envelope is chosen.
    void noPreferencesChoosesNoEnvelopeBesideAReturnAddress_data()
    {
        QTest::addColumn<bool>("withReturnAddress");
        QTest::addColumn<QString>("envelope");
        QTest::addColumn<QString>("message");
        // clang-format off
        QTest::newRow("return addresses stored") << true  << ""    << "No Envelope Size has been Selected!";
        QTest::newRow("no return address")       << false << "#10" << "No Return Address has been Selected!";
        // clang-format on
    }
    void noPreferencesChoosesNoEnvelopeBesideAReturnAddress()
    {
        QFETCH(bool, withReturnAddress);
        QFETCH(QString, message);
        m_db->addEnvelope("#10");
        m_db->addEnvelope("A2");
        if (withReturnAddress)
            m_db->addReturnAddress("Home", {"Ann Lee", "1 Main St"});
        frmAddress w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.Form_Activate(); // and again as its activation reloads the lists
        // QTEST compares with the "envelope" column of the current row, which is why that column
        // is not fetched above.
        QTEST(combo(&w, "EnvelopeName")->currentText(), "envelope");
        QCOMPARE(combo(&w, "Rtitle")->currentText(), withReturnAddress ? QString("Home") : QString("<none>"));
        MsgBoxScript::clear();
        QTest::mouseClick(w.findChild<QWidget*>("cmdPrint"), Qt::LeftButton);
        // The list must hold exactly one text: Print stops at the first thing missing. Without a
        // return address the envelope "#10" is already chosen, so the return address is what it
        // asks for.
        QCOMPARE(texts(), QStringList{message});
    }

    // The size editor already open beside the main window comes up modal over the addressing
    // window from its envelope-sizes button, takes the user's clicks, and the typed addressee
    // lines are there when it has closed.
    void openSizeEditorComesUpModalOverTheAddressingWindow()
    {
        m_db->addEnvelope("#10");
        m_db->addReturnAddress("Home", {"Ann"});
        const TempProgramFolder program;
        const ScopedValue folder(rolvek::program().AppFolder, program.path());
        ControlDb.OpenLocal(program.file("rolvek.CFG"), InstallSetting("Database", "ControlDbPassword"));
        // A guarded pointer, which turns null when the editor is deleted. The steps below rely on
        // that to tell a closed editor from an open one.
        QPointer<frmEnvelope> beside = frmEnvelope::showModeless(m_icons.get());
        QVERIFY(QTest::qWaitForWindowExposed(beside));
        QVERIFY(!beside->isModal());
        // Loaded but not shown yet, so that the waiting step below has the window to look for
        // before showModal() blocks.
        frmAddress* address = frmAddress::load();
        const QStringList typed{"Bob Cole", "9 Elm St", "Salem, OR  97301", "", ""};
        bool editorModal = false;
        bool editorTookClick = false;
        QStringList linesAfter;
        // Two waits are nested here, each set up before the call that blocks. The outer one runs
        // once the addressing window is modal, types the addressee and clicks the sizes button;
        // the inner one runs once the editor is modal over it and closes it. Only then does the
        // click return, the lines are read and the addressing window is closed, which lets
        // showModal() return.
        runOnceWhen(
            [address] { return address->isVisible() && QApplication::activeModalWidget() == address; },
            [&] {
                for (int n = 1; n <= 5; ++n)
                    QTest::keyClicks(line(address, "MLine", n), typed.value(n - 1));
                runOnceWhen(
                    [&] { return beside && beside->isVisible() && QApplication::activeModalWidget() == beside; },
                    [&] {
                        editorModal = beside->isModal();
                        // A click on its toolbar is taken: Return closes it.
                        QWidget* button =
                            beside->findChild<QToolBar*>("Toolbar1")->widgetForAction(ToolbarButton(beside, "return"));
                        QTest::mouseClick(button, Qt::LeftButton);
                        // Closing may delete the editor at once or only hide it for now; either
                        // way the click was taken.
                        editorTookClick = !beside || !beside->isVisible();
                    });
                QTest::mouseClick(address->findChild<QWidget*>("cmdEnvelopeSizes"), Qt::LeftButton);
                // Read before the window is closed, as it may not exist any more once showModal()
                // has returned.
                for (int n = 1; n <= 5; ++n)
                    linesAfter << line(address, "MLine", n)->text();
                address->close();
            });
        frmAddress::showModal(address);
        QVERIFY(editorModal);
        QVERIFY(editorTookClick);
        QTRY_VERIFY(!beside);
        QCOMPARE(linesAfter, typed);
    }

    void printLabelIsNotSupported()
    {
        frmAddress w;
        // Opening on empty tables has already shown reports; clearing them makes sure the box
        // checked below came from the click.
        MsgBoxScript::clear();
        QTest::mouseClick(w.findChild<QWidget*>("cmdLabel"), Qt::LeftButton);
        QCOMPARE(MsgBoxScript::last().text, QString("This Function is not currently supported!\n"));
        QCOMPARE(MsgBoxScript::last().title, QString("Dialer Program"));
        QCOMPARE(MsgBoxScript::last().icon, int(vbCritical));
    }
};

QTEST_MAIN(TestFrmAddress)
#include "test_frmaddress.moc"
