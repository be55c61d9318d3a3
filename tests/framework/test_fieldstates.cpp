// The field-state engine on the test data window over its FormFieldsDisabled rows: loading the
// rules, switching every behaviour class in every record mode, and clearing one tab.
#include "FrameworkFixture.h"
#include "TestDataWindow.h"
#include "TestSupport.h"

#include "common/FieldColours.h"
#include "framework/ControlArray.h"
#include "framework/FieldStates.h"
#include "framework/SetToolBar.h"
#include "framework/modDataControls.h"
#include "platform/dialogs/MsgBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QtTest>

using namespace rolvek;
using namespace rolvek::test;

namespace {

// Painted on before a switch as a marker, so a control whose colour the engine never sets reads
// back as "kept" and cannot be mistaken for one set to white, yellow or blue.
const QColor untouched(1, 2, 3);

// Turns the base colour into a word the tables can spell out. The three field colours are tested
// before the marker, and a colour that is none of the four comes back as its hex name, so a failed
// comparison shows what was really painted.
QString colourName(const QWidget* w)
{
    const QColor c = w->palette().color(QPalette::Base);
    if (c == fieldColours().ColorEditable)
        return "white";
    if (c == fieldColours().ColorHighlight)
        return "yellow";
    if (c == fieldColours().ColorLocked)
        return "blue";
    return c == untouched ? "kept" : c.name();
}

// How a control stands after a switch: "open"/"locked" and its colour for the painted kinds,
// "enabled"/"disabled" for the others, then "tab" or "notab".
QString stateOf(const QWidget* w)
{
    // The parts are joined in a fixed order, because the tests compare the whole string. A control
    // that is neither painted nor switched by its enabled flag, such as SSTab1, yields the tab
    // part alone.
    QStringList parts;
    // The painted kinds are asked for first, so for them the enabled flag is never reported; their
    // lock is read through isLocked instead.
    if (rtnCtlBackColor(w))
        parts << (isLocked(w) ? "locked" : "open") << colourName(w);
    else if (rtnCtlUsesEnabled(w))
        parts << (w->isEnabled() ? "enabled" : "disabled");
    parts << (hasTabStop(w) ? "tab" : "notab");
    return parts.join(',');
}

// Has to run before the switch under test, since it overwrites whatever colour a control has. It
// skips the kinds for which stateOf reports no colour.
void paintUntouched(QWidget* window)
{
    for (QWidget* w : formControls(window)) {
        if (!rtnCtlBackColor(w))
            continue;
        // The palette is copied, changed and set back, so its other colour roles stay as they
        // were.
        QPalette pal = w->palette();
        pal.setColor(QPalette::Base, untouched);
        w->setPalette(pal);
    }
}

} // namespace

// Most tests build a RuledWindow, write a record mode into TabMode, call EnableDisableFormFields
// and then read the controls back. The mode is not an argument of that call: it comes from the
// window's record state for the given tab, so it has to be in place first.
class TestFieldStates : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this before every test function and again before every data row, so no row sees
    // framework state or a recorded message box from the one before.
    void init()
    {
        resetFrameworkState();
        MsgBoxScript::clear();
    }

    // One row is one control after one switch. The number that opens a row name is the class of
    // the control's rule, and the words after it tell the mode: 0 browse, 1 modify, 2 add, 4
    // empty.
    void classes_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("enable");
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("state");

        // The three commonest outcomes, written exactly as stateOf builds them: lock, colour, tab
        // stop.
        const QString locked = "locked,blue,notab";
        const QString white = "open,white,tab";
        const QString yellow = "open,yellow,tab";
        // class 0: editable while modifying or adding on its own tab
        // clang-format off
        QTest::newRow("0 browse") << "txtName" << 0 << false << 0 << locked;
        QTest::newRow("0 modify") << "txtName" << 1 << true << 0 << white;
        QTest::newRow("0 add") << "txtName" << 2 << true << 0 << white;
        // Mode 4 locks a class 0 field although the enable flag is true, so for this class the
        // record mode decides and not the caller.
        QTest::newRow("0 empty") << "txtName" << 4 << true << 0 << locked;
        // An element of a control array is found under its own object name, here the one ending in
        // its index, 2.
        QTest::newRow("0 array element") << "txtPhone_2" << 1 << true << 0 << white;
        QTest::newRow("0 combo modify") << "cboCategory" << 1 << true << 0 << white;
        QTest::newRow("0 combo browse") << "cboCategory" << 0 << false << 0 << locked;
        // A check box is not a painted kind, so its state is told by the enabled flag and carries
        // no colour.
        QTest::newRow("0 check box modify") << "chkActive" << 1 << true << 0 << "enabled,tab";
        QTest::newRow("0 check box browse") << "chkActive" << 0 << false << 0 << "disabled,notab";
        QTest::newRow("0 button add") << "cmdLookup" << 2 << true << 0 << "enabled,tab";
        QTest::newRow("0 button empty") << "cmdLookup" << 4 << true << 0 << "disabled,notab";
        // A class 0 rule that counts for every tab stays locked even in modify and add mode,
        // unlike the same class on its own tab. Class 1 differs here: txtAll1 opens in modify
        // mode.
        QTest::newRow("0 all tabs modify") << "txtAll0" << 1 << true << 0 << locked;
        QTest::newRow("0 all tabs add") << "txtAll0" << 2 << true << 0 << locked;
        // Switching tab 0 does not paint a field of tab 1, so the marker colour survives. The next
        // row switches tab 1 itself, and the same field opens white.
        QTest::newRow("0 other tab add") << "txtCompany" << 2 << true << 0 << "locked,kept,notab";
        QTest::newRow("0 own tab 1 modify") << "txtCompany" << 1 << true << 1 << white;
        // class 1: editable while modifying
        QTest::newRow("1 modify") << "txtCity" << 1 << true << 0 << white;
        QTest::newRow("1 add") << "txtCity" << 2 << true << 0 << locked;
        QTest::newRow("1 list modify") << "lstColour" << 1 << true << 0 << white;
        QTest::newRow("1 options add") << "optKind_1" << 2 << true << 0 << "disabled,notab";
        QTest::newRow("1 options modify") << "optKind_0" << 1 << true << 0 << "enabled,tab";
        QTest::newRow("1 all tabs modify") << "txtAll1" << 1 << true << 0 << white;
        // class 5: as 1, highlighted
        QTest::newRow("5 modify") << "txtState" << 1 << true << 0 << yellow;
        QTest::newRow("5 add") << "txtState" << 2 << true << 0 << locked;
        // class 2: editable while adding, on its own tab
        QTest::newRow("2 add") << "txtZip" << 2 << true << 0 << white;
        QTest::newRow("2 modify") << "txtZip" << 1 << true << 0 << locked;
        // Class 2 treats a rule for every tab as class 0 does: the field stays locked in add mode,
        // where txtZip on its own tab opens.
        QTest::newRow("2 all tabs add") << "txtAll2" << 2 << true << 0 << locked;
        // class 6: as 2, highlighted
        QTest::newRow("6 add") << "txtCounty" << 2 << true << 0 << yellow;
        QTest::newRow("6 browse") << "txtCounty" << 0 << false << 0 << locked;
        QTest::newRow("6 all tabs add") << "txtAll6" << 2 << true << 0 << locked;
        // class 3: always locked
        QTest::newRow("3 modify") << "txtID" << 1 << true << 0 << locked;
        QTest::newRow("3 add") << "txtID" << 2 << true << 0 << locked;
        QTest::newRow("3 frame") << "fraExtras" << 2 << true << 0 << "disabled,notab";
        // class 4: follows the caller's enable flag
        QTest::newRow("4 browse enabled") << "txtFlag" << 0 << true << 0 << yellow;
        // The same mode as the row before with only the flag turned round, which flips the result
        // from yellow to locked.
        QTest::newRow("4 browse not enabled") << "txtFlag" << 0 << false << 0 << locked;
        QTest::newRow("4 empty enabled") << "txtFlag" << 4 << true << 0 << yellow;
        QTest::newRow("4 modify enabled") << "txtFlag" << 1 << true << 0 << yellow;
        QTest::newRow("4 add not enabled") << "txtFlag" << 2 << false << 0 << locked;
        // For a class 4 rule on every tab the flag alone is not enough: in browse mode the field
        // stays locked with the flag on, while in add mode it opens.
        QTest::newRow("4 all tabs browse enabled") << "txtAll4" << 0 << true << 0 << locked;
        QTest::newRow("4 all tabs add enabled") << "txtAll4" << 2 << true << 0 << yellow;
        // class 8 and 12: always editable
        QTest::newRow("8 browse") << "txtAlways" << 0 << false << 0 << white;
        // The flag is false and the mode is empty, yet the field opens, so neither of them has a
        // say in class 8.
        QTest::newRow("8 empty") << "txtAlways" << 4 << false << 0 << white;
        QTest::newRow("12 browse") << "txtHint" << 0 << false << 0 << yellow;
        QTest::newRow("12 add") << "txtHint" << 2 << true << 0 << yellow;
        QTest::newRow("12 all tabs empty") << "txtAll12" << 4 << false << 0 << yellow;
        // class 32: only the tab stop; any other class: nothing
        QTest::newRow("32 modify") << "txtCode" << 1 << true << 0 << "locked,kept,tab";
        // Same result as in modify mode: the tab stop is given whatever the mode, and lock and
        // colour are left alone.
        QTest::newRow("32 browse") << "txtCode" << 0 << false << 0 << "locked,kept,tab";
        // A class the engine does not act on leaves the field as a text box without a row: locked,
        // unpainted and without a tab stop.
        QTest::newRow("7 modify") << "txtOther" << 1 << true << 0 << "locked,kept,notab";
        // controls without a row
        QTest::newRow("text box without a row") << "txtNoRule" << 2 << true << 0 << "locked,kept,notab";
        // A tab control is neither painted nor switched by its enabled flag, so the expected state
        // is the single word for its tab stop.
        QTest::newRow("tab control") << "SSTab1" << 1 << true << 0 << "tab";
        QTest::newRow("grid") << "grdList" << 1 << true << 0 << "notab";
        // clang-format on
    }

    // The order matters: the marker colour, the mode and the change flag are all set before the
    // switch, so that what is read afterwards is the work of that one call.
    void classes()
    {
        QFETCH(QString, control);
        QFETCH(int, mode);
        QFETCH(bool, enable);
        QFETCH(int, tab);
        QFETCH(QString, state);
        RuledWindow ruled;
        TestDataWindow& w = ruled.window;
        paintUntouched(&w);
        recordState(&w).TabMode[tab] = short(mode);
        // Raised on purpose, so the last check proves that the switch lowers the flag and not that
        // it was down all along.
        recordState(&w).DataChanged = true;

        EnableDisableFormFields(&w, enable, tab, false);
        QWidget* c = w.findChild<QWidget*>(control);
        // Ends the row when the name in the table matches no control, before stateOf would read
        // through a null pointer.
        QVERIFY(c);
        QCOMPARE(stateOf(c), state);
        QVERIFY(!recordState(&w).DataChanged); // every switch ends with no unsaved changes
    }

    // The last argument asks for locked fields to stay reachable by Tab. It works only through a
    // rule: txtName keeps its tab stop, while txtNoRule still has none.
    void lockedFieldsKeepTabStopsWhenAsked()
    {
        RuledWindow ruled;
        TestDataWindow& w = ruled.window;
        paintUntouched(&w);
        EnableDisableFormFields(&w, false, 0, true);
        QCOMPARE(stateOf(w.findChild<QWidget*>("txtName")), QString("locked,blue,tab"));
        QCOMPARE(stateOf(w.findChild<QWidget*>("txtNoRule")), QString("locked,kept,notab"));
    }

    // A frame switched off takes its controls with it, as the user sees them.
    void lockedFrameDisablesItsControls()
    {
        RuledWindow ruled;
        TestDataWindow& w = ruled.window;
        // Add mode with the enable flag on, so the frame is off because of its class 3 rule and
        // not because of the mode.
        recordState(&w).TabMode[0] = 2;
        EnableDisableFormFields(&w, true, 0, false);
        // In Qt isEnabled() is also false when a parent is disabled, so this holds without the
        // check box being switched itself.
        QVERIFY(!w.findChild<QWidget*>("chkExtra")->isEnabled());
    }

    // Locked lists and combo boxes keep the focus but take no change from the user.
    void lockedListsRefuseChanges_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("changes");
        // clang-format off
        QTest::newRow("browse: locked") << 0 << false;
        QTest::newRow("modify: open") << 1 << true;
        // clang-format on
    }

    // Sends real key and mouse events, because a locked list can still be changed by the program,
    // as the two calls that select row 0 do, and only user input shows the lock.
    void lockedListsRefuseChanges()
    {
        QFETCH(int, mode);
        QFETCH(bool, changes);
        RuledWindow ruled;
        TestDataWindow& w = ruled.window;
        // The list needs its layout done before visualItemRect gives a usable place to click.
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        auto* combo = w.findChild<QComboBox*>("cboCategory");
        auto* list = w.findChild<QListWidget*>("lstColour");
        // Both start on row 0, so one press of Down leads to row 1 when open and stays on 0 when
        // locked.
        combo->setCurrentIndex(0);
        list->setCurrentRow(0);
        recordState(&w).TabMode[0] = short(mode);
        EnableDisableFormFields(&w, true, 0, false);

        QTest::keyClick(combo, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Down);
        QCOMPARE(combo->currentIndex(), changes ? 1 : 0);
        QCOMPARE(list->currentRow(), changes ? 1 : 0);
        // visualItemRect answers in viewport coordinates, so the click goes to the viewport and
        // not to the list itself. Item 2 differs from both rows the key press can have left.
        const QRect third = list->visualItemRect(list->item(2));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, third.center());
        QCOMPARE(list->currentRow(), changes ? 2 : 0);
        // Checked in both modes: the lock must not be made by taking the focus away.
        QVERIFY(combo->focusPolicy() != Qt::NoFocus);
    }

    // No switch is made here: the help ids, tooltips and lengths are in place as soon as the rules
    // are loaded.
    void loadGivesHelpTooltipsAndLengths()
    {
        RuledWindow ruled;
        TestDataWindow& w = ruled.window;
        const auto line = [&w](const char* name) { return w.findChild<QLineEdit*>(name); };

        QCOMPARE(helpContextId(&w), 100); // "<form>" in any case is the window
        QCOMPARE(helpContextId(line("txtName")), 101);
        QCOMPARE(helpContextId(line("txtCity")), 0); // an id of 0 sets nothing
        // One rule named txtPhone reaches each element of the control array, indexes 0 to 2.
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(helpContextId(control(&w, "txtPhone", i)), 105);
            QCOMPARE(control(&w, "txtPhone", i)->toolTip(), QString("Phone number"));
        }
        QCOMPARE(line("txtName")->toolTip(), QString("The name of the item"));
        // This tooltip is not taken from a rule: loading leaves the text the field had from its
        // design.
        QCOMPARE(line("txtCity")->toolTip(), QString("Tip of the design"));
        QCOMPARE(fieldMaxLength(line("txtName")), 20);
        QCOMPARE(fieldMaxLength(line("txtCity")), 15);
        QCOMPARE(fieldMaxLength(line("txtState")), 0); // no size
        QCOMPARE(fieldMaxLength(line("txtZip")), 0);   // size 0

        const QList<FieldRule> rules = loadedFieldRules(&w);
        QCOMPARE(rules.size(), 31);
        QCOMPARE(rules.first().fieldName, QString("txtName"));
        // The expected value is cast because QCOMPARE needs the same type on both sides and
        // disableOn is a short.
        QCOMPARE(fieldRuleFor(&w, "txtName")->disableOn, short(0));
    }

    // The size limits what the user types; a longer text the program shows stays whole.
    void sizeLimitsTypingOnly()
    {
        RuledWindow ruled;
        TestDataWindow& w = ruled.window;
        // txtCity has a class 1 rule, so it takes typing only in modify mode.
        recordState(&w).TabMode[0] = 1;
        EnableDisableFormFields(&w, true, 0, false);
        auto* city = w.findChild<QLineEdit*>("txtCity");

        // The limit is 15, yet 20 characters set by the program stay. QLineEdit's own maxLength
        // would cut them, so the size cannot simply be handed to it.
        city->setText(QString(20, 's'));
        QCOMPARE(city->text().size(), 20);
        city->end(false);
        // Deleting has to work above the limit, taking 20 down to 19. The typed letter after it is
        // refused, since 19 is still more than 15.
        QTest::keyClick(city, Qt::Key_Backspace);
        QCOMPARE(city->text().size(), 19);
        QTest::keyClicks(city, "x");
        QCOMPARE(city->text().size(), 19);

        city->clear();
        // From empty, the first 15 letters go in and the 16th is refused.
        QTest::keyClicks(city, QString(16, 't'));
        QCOMPARE(city->text(), QString(15, 't'));
    }

    // The optional columns may be absent from the table: loading still gives both rules, with the
    // size of 20 but no tooltip, and the switch works as usual.
    void loadWithoutTheOptionalColumns()
    {
        RuledWindow ruled("frmTestData", {"fieldrules-nooptional.sql"});
        TestDataWindow& w = ruled.window;
        QCOMPARE(loadedFieldRules(&w).size(), 2);
        auto* name = w.findChild<QLineEdit*>("txtName");
        QCOMPARE(name->toolTip(), QString());
        QCOMPARE(fieldMaxLength(name), 20);
        recordState(&w).TabMode[0] = 1;
        EnableDisableFormFields(&w, true, 0, false);
        QCOMPARE(stateOf(name), QString("open,white,tab"));
    }

    void missingTableIsFatal()
    {
        // Made before the window, because the load that fails runs while RuledWindow is being
        // built and its request to end the program has to be caught and counted.
        Seams seams;
        RuledWindow ruled("frmTestData", {"items.sql"}); // a control database without the table
        QCOMPARE(seams.endCount(), 1);
        QVERIFY(MsgBoxScript::last().text.contains("LoadFieldsDisabled"));
    }

    // Add mode would open many fields if they had rules. Without any, the text and combo boxes are
    // locked and only the tab control keeps a tab stop.
    void windowWithoutRulesLocksEveryField()
    {
        RuledWindow ruled("frmNoRules");
        TestDataWindow& w = ruled.window;
        QVERIFY(loadedFieldRules(&w).isEmpty());
        recordState(&w).TabMode[0] = 2;
        EnableDisableFormFields(&w, true, 0, false);
        for (QWidget* c : formControls(&w)) {
            if (controlKind(c) == ControlKind::TextBox || controlKind(c) == ControlKind::ComboBox)
                QVERIFY2(isLocked(c), qPrintable(c->objectName()));
            if (c->objectName() != "SSTab1")
                QVERIFY2(!hasTabStop(c), qPrintable(c->objectName()));
        }
        QVERIFY(hasTabStop(w.findChild<QWidget*>("SSTab1")));
    }

    // Each window keeps its own rules: loading another window's leaves the first one's alone.
    void rulesBelongToTheirWindow()
    {
        FrameworkFixture fixture;
        auto icons = makeIconSource();
        TestDataWindow first(icons.get(), "frmTestData");
        TestDataWindow second(icons.get(), "frmTestOther");
        // Both windows are loaded before either is switched, so a store shared between them would
        // show up as the first window following the second one's rules.
        LoadFieldsDisabled(&first);
        LoadFieldsDisabled(&second);
        recordState(&first).TabMode[0] = 1;
        recordState(&second).TabMode[0] = 1;
        EnableDisableFormFields(&first, true, 0, false);
        EnableDisableFormFields(&second, true, 0, false);
        QCOMPARE(stateOf(first.findChild<QWidget*>("txtName")), QString("open,white,tab"));
        // Blue and not the bare lock of a field without a row: the second window has a rule of its
        // own for txtName, which keeps it locked in modify mode.
        QCOMPARE(stateOf(second.findChild<QWidget*>("txtName")), QString("locked,blue,notab"));
    }

    // Fills fields inside and outside tab 0, clears that tab, and checks both that its own fields
    // are empty and that the others are untouched.
    void clearingOneTab()
    {
        RuledWindow ruled;
        TestDataWindow& w = ruled.window;
        recordState(&w).TabMode[0] = 1;
        EnableDisableFormFields(&w, true, 0, false);
        const auto line = [&w](const char* name) { return w.findChild<QLineEdit*>(name); };
        line("txtName")->setText("Anvil");
        control(&w, "txtPhone", 1)->setProperty("text", "555-0101");
        w.findChild<QComboBox*>("cboCategory")->setCurrentIndex(1);
        w.findChild<QListWidget*>("lstColour")->setCurrentRow(1);
        w.findChild<QCheckBox*>("chkActive")->setChecked(true);
        w.findChild<QRadioButton*>("optKind_1")->setChecked(true);
        line("txtCompany")->setText("Acme");
        w.findChild<QCheckBox*>("chkOffice")->setChecked(true);
        line("txtAll0")->setText("all tabs");
        line("txtNoRule")->setText("no rule");
        // Lowers the change flag after the filling, so the final check speaks about
        // ClearFormFields alone: emptying the fields must not count as an edit by the user.
        SetDataChanged(&w, false, 0);

        ClearFormFields(&w, 0);
        QCOMPARE(line("txtName")->text(), QString());
        QCOMPARE(control(&w, "txtPhone", 1)->property("text").toString(), QString());
        // Cleared means no choice at all, index -1, and not a return to the first item.
        QCOMPARE(w.findChild<QComboBox*>("cboCategory")->currentIndex(), -1);
        QVERIFY(w.findChild<QListWidget*>("lstColour")->selectedItems().isEmpty());
        QVERIFY(!w.findChild<QCheckBox*>("chkActive")->isChecked());
        QVERIFY(!w.findChild<QRadioButton*>("optKind_1")->isChecked());
        // Another tab's fields, rows for every tab and controls without a row stay.
        QCOMPARE(line("txtCompany")->text(), QString("Acme"));
        QVERIFY(w.findChild<QCheckBox*>("chkOffice")->isChecked());
        QCOMPARE(line("txtAll0")->text(), QString("all tabs"));
        QCOMPARE(line("txtNoRule")->text(), QString("no rule"));
        // Clearing empties the controls but leaves the record mode of the tab in modify.
        QCOMPARE(recordState(&w).TabMode[0], short(1));
        QVERIFY(!recordState(&w).DataChanged);
    }

    void tabOutsideTheModesIsFatal()
    {
        Seams seams;
        RuledWindow ruled;
        // Tab 21 lies outside TabMode, so the call has to end in the fatal error path, with a
        // message that names the routine, and not write past the modes.
        EnableDisableFormFields(&ruled.window, true, 21, false);
        QCOMPARE(seams.endCount(), 1);
        QVERIFY(MsgBoxScript::last().text.contains("EnableDisableFormFields"));
    }
};

// Supplies main() with the application object the widgets need. The moc file is included below
// because a class with Q_OBJECT is declared in a source file and not in a header.
QTEST_MAIN(TestFieldStates)
#include "test_fieldstates.moc"
