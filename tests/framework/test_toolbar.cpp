// Toolbar and menu state: what SetToolbars builds for a mask, and how SetDataChanged switches the
// buttons and menu items by record mode, record count and unsaved changes.
#include "FrameworkFixture.h"
#include "TestDataWindow.h"
#include "TestSupport.h"

#include "framework/DataWindow.h"
#include "framework/SetToolBar.h"
#include "framework/modDataControls.h"
#include "platform/dialogs/MsgBox.h"
#include "platform/RtError.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

using namespace rolvek;
using namespace rolvek::test;

namespace {

// The toolbar as a line: keys, with "|" for each separator.
QString layoutOf(const QWidget* window)
{
    // findChild is not checked for null, so the window must already have a "Toolbar1", even if it
    // is empty. An empty toolbar gives an empty string, while one with two separators and no
    // button gives "| |".
    QStringList parts;
    for (const QAction* a : window->findChild<QToolBar*>("Toolbar1")->actions())
        parts << (a->isSeparator() ? QString("|") : ToolbarKey(a));
    return parts.join(' ');
}

// The actions in toolbar order with the separators dropped, so that index i here matches entry i
// of a row's picture and tooltip lists in build_data.
QList<QAction*> buttonsOf(const QWidget* window)
{
    QList<QAction*> buttons;
    for (QAction* a : window->findChild<QToolBar*>("Toolbar1")->actions())
        if (!a->isSeparator())
            buttons << a;
    return buttons;
}

// A name that belongs to no QAction is taken for a submenu, whose state is held by its
// menuAction(). The name must be one or the other, because the second lookup is dereferenced
// unchecked.
QAction* menuAction(const QWidget* window, const QString& name)
{
    if (auto* a = window->findChild<QAction*>(name))
        return a;
    return window->findChild<QMenu*>(name)->menuAction();
}

// The keys and menu items a mode switches, each with its state, as "key:1" or "key:0".
QString statesOf(const QWidget* window, const QStringList& names)
{
    QStringList parts;
    for (const QString& name : names) {
        // Names that start with "mnu" are looked up in the menus, the rest as toolbar keys. A key
        // without a button gives null and reads as ":0", so a missing button and a disabled one
        // look the same in the result.
        const QAction* a = name.startsWith("mnu") ? menuAction(window, name) : ToolbarButton(window, name);
        parts << name + (a && a->isEnabled() ? ":1" : ":0");
    }
    return parts.join(' ');
}

// statesOf and expectedStates both walk this list in its order, which makes their strings
// comparable as a whole. A name that is not listed here is never checked, even if a row's expected
// text contains it.
const QStringList switchedKeys = {"new",    "modify",    "save",      "cancel",        "delete",
                                  "print",  "movefirst", "moveprior", "movenext",      "movelast",
                                  "search", "findnext",  "return",    "mnuNavigation", "mnuFind"};

// Turns the short list of enabled names in a row into the full form statesOf gives. "new return"
// becomes "new:1 modify:0 save:0" and so on, with "return:1" and the rest at 0. The order of the
// names passed in does not matter.
QString expectedStates(const QString& enabledNames)
{
    const QStringList on = enabledNames.split(' ', Qt::SkipEmptyParts);
    QStringList parts;
    for (const QString& name : switchedKeys)
        parts << name + (on.contains(name) ? ":1" : ":0");
    return parts.join(' ');
}

} // namespace

// The slots run under Qt Test: a slot that has a partner ending in _data runs once for each row of
// it, the others once. Tests compare the toolbar as text where they can, so a failure prints the
// whole layout or state line.
class TestToolbar : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before each test and before each data row, so state shared by the whole
    // process does not carry over from one row to the next.
    void init()
    {
        resetFrameworkState();
        MsgBoxScript::clear();
    }

    // Each row lists one picture number and one tooltip per button, in toolbar order and with
    // nothing for the separators. The address lookup has two buttons, cancel and return, hence the
    // pictures 15 and 12.
    void build_data()
    {
        // QFETCH finds a column by its name and needs the same type as given here, so a change to
        // a column must be made in build() too.
        QTest::addColumn<int>("mask");
        QTest::addColumn<QString>("layout");
        QTest::addColumn<QList<int>>("pictures");
        QTest::addColumn<QStringList>("tooltips");

        // clang-format off
        QTest::newRow("contact editor &H6EB8") << 0x6EB8 << "| new modify save cancel delete | print | movefirst moveprior " "movenext movelast | search findnext | return" << QList<int>{0, 21, 2, 15, 3, 4, 6, 7, 8, 9, 10, 11, 12} << QStringList{"New Record", "Modify Record", "Save Record", "Cancel Changes", "Delete Record", "Print Reports", "Move to First Record", "Move to Prior Record", "Move to Next Record", "Move to Last Record", "Search for Record", "Find Next Record", "Return"};
        QTest::newRow("address lookup &H408") << 0x408 << "| cancel | return" << QList<int>{15, 12} << QStringList{"Cancel Changes", "Return"};
        QTest::newRow("nothing") << 0 << "| |" << QList<int>{} << QStringList{};
        // Bits 0, 15 and 16 are set, and the layout is still that of mask 0: the two separators
        // and no button.
        QTest::newRow("bits that name no item") << int(0x18001) << "| |" << QList<int>{} << QStringList{};
        // With the open button present, new, modify and save speak of a file in their tooltips,
        // but delete still speaks of a record.
        QTest::newRow("open bit makes it a file") << 0x7A00 << "| new open modify save delete |" << QList<int>{0, 1, 21, 2, 3} << QStringList{"New File", "Open File", "Modify File", "Save File", "Delete Record"};
        QTest::newRow("preview without print, exit without return") << 0x2044 << "| new preview | exit" << QList<int>{0, 5, 13} << QStringList{"New Record", "Print Preview", "Exit Rolvek Address Book"};
        // Three bits are set and five buttons appear, so a single bit can bring more than one
        // button.
        QTest::newRow("edit and help") << 0x10A << "| | cut copy paste | return | help" << QList<int>{17, 18, 19, 12, 14} << QStringList{"Cut Field", "Copy Field", "Paste Field", "Return", "Help"};
        // clang-format on
    }

    void build()
    {
        QFETCH(int, mask);
        QFETCH(QString, layout);
        QFETCH(QList<int>, pictures);
        QFETCH(QStringList, tooltips);
        // The window and SetToolbars get a bare pointer, so the icon source is kept in a local
        // that is declared before the window and outlives it.
        auto icons = makeIconSource();
        TestDataWindow w(icons.get(), "frmTestData", mask);
        SetToolbars(icons.get(), &w, mask, 32);

        QCOMPARE(layoutOf(&w), layout);
        const QList<QAction*> buttons = buttonsOf(&w);
        // A failed QCOMPARE leaves the test, so the loop below cannot index past the end of
        // pictures. The tooltips are not counted, so a row must give as many of them as pictures.
        QCOMPARE(buttons.size(), pictures.size());
        for (int i = 0; i < buttons.size(); ++i) {
            QCOMPARE(iconColour(buttons[i]->icon()), pictureColour(pictures[i]));
            QCOMPARE(buttons[i]->toolTip(), tooltips[i]);
            // Each button is a control of its own key, as the window's handler knows it.
            QVERIFY(w.findChild<QToolButton*>(ToolbarKey(buttons[i])));
        }
        QCOMPARE(w.findChild<QToolBar*>("Toolbar1")->iconSize(), QSize(32, 32));
    }

    void buildShowsTheMirroringMenuItems_data()
    {
        QTest::addColumn<int>("mask");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QStringList>("hidden");
        // clang-format off
        QTest::newRow("cancel, edit and navigation") << 0x520 << QStringList{"mnuCancel", "mnuEdit", "mnuNavigation"} << QStringList{};
        // A hidden item must still exist in the window, because menuAction dereferences what it
        // finds.
        QTest::newRow("nothing shows nothing") << 0 << QStringList{} << QStringList{"mnuCancel", "mnuEdit", "mnuNavigation"};
        // clang-format on
    }

    // isVisible of an action is the action's own flag and does not depend on the window being on
    // screen.
    void buildShowsTheMirroringMenuItems()
    {
        QFETCH(int, mask);
        QFETCH(QStringList, shown);
        QFETCH(QStringList, hidden);
        auto icons = makeIconSource();
        TestDataWindow w(icons.get(), "frmTestData", mask);
        SetToolbars(icons.get(), &w, mask, 32);
        for (const QString& name : shown)
            QVERIFY2(menuAction(&w, name)->isVisible(), qPrintable(name));
        for (const QString& name : hidden)
            QVERIFY2(!menuAction(&w, name)->isVisible(), qPrintable(name));
    }

    // A button and the menu item of its command are one action; a command without a menu item
    // on this window gets an action of its own.
    void buttonAndMenuItemShareOneAction()
    {
        auto icons = makeIconSource();
        TestDataWindow w(icons.get());
        SetToolbars(icons.get(), &w, RecordWindowToolbar, 32);
        // These compare pointers, so an equal but separate action would fail.
        QCOMPARE(ToolbarButton(&w, "save"), w.findChild<QAction*>("mnuSave"));
        QCOMPARE(ToolbarButton(&w, "movelast"), w.findChild<QAction*>("mnuNavigateRecord_4"));
        QCOMPARE(ToolbarButton(&w, "search"), w.findChild<QAction*>("mnuSearch")); // found without regard to case
        QVERIFY(ToolbarButton(&w, "new"));
        // The mask has no open button, and a key without a button is answered with null rather
        // than an error. statesOf relies on this.
        QCOMPARE(ToolbarButton(&w, "open"), nullptr);

        ToolbarButton(&w, "save")->setEnabled(false);
        QVERIFY(!w.findChild<QAction*>("mnuSave")->isEnabled());
    }

    void missingPictureIsFatal()
    {
        Seams seams;
        auto icons = makeIconSource();
        // Deleting the child also takes it out of its parent, so the icon source no longer finds
        // picture 21, the one build_data expects on modify.
        delete icons->findChild<QWidget*>("imgPicture_21");
        TestDataWindow w(icons.get());
        SetToolbars(icons.get(), &w, RecordWindowToolbar, 32);
        // Seams counts the end of the program, so the test goes on and can look at the message and
        // the toolbar.
        QCOMPARE(seams.endCount(), 1);
        QVERIFY(MsgBoxScript::last().text.contains("SetToolbars"));
        // Not even the separators are there, which tells this case from mask 0 with its "| |".
        QCOMPARE(layoutOf(&w), QString()); // no button was built before the pictures were all there
    }

    // A command's error that nothing trapped is reported with the window and key, never thrown
    // through the event loop; the other commands still run.
    void untrappedCommandErrorIsReported()
    {
        Seams seams;
        auto icons = makeIconSource();
        TestDataWindow w(icons.get());
        SetToolbars(icons.get(), &w, RecordWindowToolbar, 32);
        int saved = 0;
        ConnectToolbarCommands(
            &w, {{"delete", [] { throw RtError(Err::SubscriptOutOfRange); }}, {"save", [&saved] { ++saved; }}});
        // The command runs inside trigger(), so its error has been reported by the time the call
        // returns.
        ToolbarButton(&w, "delete")->trigger();
        QCOMPARE(seams.endCount(), 1);
        // Without a place given to ConnectToolbarCommands, the report names the window and the
        // key. The 9 is the number of Err::SubscriptOutOfRange.
        QVERIFY(MsgBoxScript::last().text.startsWith("Unexpected Error in frmTestData:delete\r\nError:  9;  "));
        // The command was connected under the toolbar key "save" and is reached from the menu,
        // because both are the same action.
        w.findChild<QAction*>("mnuSave")->trigger();
        QCOMPARE(saved, 1);
    }

    // A window may name the place its toolbar reports under and the errors that only end a
    // command: such an error is no report, and the toolbar is given back after it as after any other.
    void toolbarTrapOfTheWindow_data()
    {
        // "ends" is the number of program ends counted by Seams: 0 for an error the window
        // expects, 1 for one that is reported.
        QTest::addColumn<int>("error");
        QTest::addColumn<int>("ends");
        // clang-format off
        QTest::newRow("expected") << int(Err::NoCurrentRecord) << 0;
        QTest::newRow("other")    << int(Err::SubscriptOutOfRange) << 1;
        // clang-format on
    }
    void toolbarTrapOfTheWindow()
    {
        QFETCH(int, error);
        Seams seams;
        auto icons = makeIconSource();
        TestDataWindow w(icons.get());
        SetToolbars(icons.get(), &w, 0x6EB8, 32);
        // The third argument gives the place that replaces "frmTestData:delete" in the report, and
        // the errors that end the command without one.
        ConnectToolbarCommands(&w, {{"delete", [error] { throw RtError(error); }}},
                               {"frmTestData:Toolbar1", {Err::NoCurrentRecord}});
        ToolbarButton(&w, "delete")->trigger();
        QTEST(seams.endCount(), "ends");
        // An expected error shows no message, so there is a text to check just in the other row.
        if (seams.endCount() > 0)
            QVERIFY(MsgBoxScript::last().text.startsWith("Unexpected Error in frmTestData:Toolbar1\r\n"));
        QVERIFY(w.findChild<QToolBar*>("Toolbar1")->isEnabled());
    }

    // Navigation needs browse mode and more than one record, and save needs a change in modify or
    // add mode. Each expected text lists the enabled names; the others in switchedKeys must be
    // off.
    void modes_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("tab");
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("changed");
        QTest::addColumn<QString>("enabled");

        const QString browseItems = "new modify delete print return";
        // The leading space lets this be appended to browseItems as it stands.
        const QString navigation = " movefirst moveprior movenext movelast search findnext mnuNavigation mnuFind";
        // clang-format off
        QTest::newRow("browse, one record") << 0 << 0 << 1 << false << browseItems;
        QTest::newRow("browse, two records") << 0 << 0 << 2 << false << browseItems + navigation;
        QTest::newRow("browse, two records in slot 1") << 0 << 1 << 2 << false << browseItems + navigation;
        // RecCount is filled with 2 throughout, but tab 2 has no slot there, so the navigation
        // stays off.
        QTest::newRow("browse in a tab without a count slot") << 0 << 2 << 2 << false << browseItems;
        QTest::newRow("modify, nothing changed") << 1 << 0 << 5 << false << "cancel return";
        QTest::newRow("modify, changed") << 1 << 0 << 5 << true << "save cancel return";
        QTest::newRow("add, changed") << 2 << 0 << 5 << true << "save cancel return";
        // The change flag is set here and save stays off all the same, so the flag does not matter
        // in this mode.
        QTest::newRow("empty") << 4 << 0 << 0 << true << "new return";
        // clang-format on
    }

    void modes()
    {
        QFETCH(int, mode);
        QFETCH(int, tab);
        QFETCH(int, count);
        QFETCH(bool, changed);
        QFETCH(QString, enabled);
        auto icons = makeIconSource();
        TestDataWindow w(icons.get());
        SetToolbars(icons.get(), &w, RecordWindowToolbar, 32);
        // Mode and counts must be in place before SetDataChanged, which reads them to choose the
        // states.
        recordState(&w).TabMode[tab] = short(mode);
        recordState(&w).RecCount.fill(count);

        SetDataChanged(&w, changed, tab);
        QCOMPARE(recordState(&w).DataChanged, changed);
        QCOMPARE(statesOf(&w, switchedKeys), expectedStates(enabled));
    }

    // Modes outside the table switch nothing: the items keep the last mode's states.
    void unknownModeSwitchesNothing_data()
    {
        QTest::addColumn<int>("mode");
        // clang-format off
        QTest::newRow("5") << 5;
        QTest::newRow("-1") << -1;
        // clang-format on
    }

    void unknownModeSwitchesNothing()
    {
        QFETCH(int, mode);
        auto icons = makeIconSource();
        TestDataWindow w(icons.get());
        SetToolbars(icons.get(), &w, RecordWindowToolbar, 32);
        // Mode 4 leaves just new and return on. None of the other modes gives that set, so
        // treating the unknown mode as one of them would show in the comparison.
        recordState(&w).TabMode[0] = 4;
        SetDataChanged(&w, false, 0);
        const QString before = statesOf(&w, switchedKeys);
        recordState(&w).TabMode[0] = short(mode);
        SetDataChanged(&w, true, 0);
        // The change flag is stored even when the mode switches nothing.
        QVERIFY(recordState(&w).DataChanged);
        QCOMPARE(statesOf(&w, switchedKeys), before);
    }

    void tabOutsideTheModesThrowsAfterSettingTheFlag()
    {
        auto icons = makeIconSource();
        TestDataWindow w(icons.get());
        try {
            SetDataChanged(&w, true, 21);
            // QFAIL leaves the test, so a call that does not throw cannot go on to the last check
            // and pass.
            QFAIL("no error");
        } catch (const RtError& e) {
            QCOMPARE(e.number, int(Err::SubscriptOutOfRange));
        }
        // The flag is set before the tab is used as an index, so it keeps the new value although
        // the call threw.
        QVERIFY(recordState(&w).DataChanged);
    }

    // A window with the print menu item and no toolbar has the item switched all the same.
    void menuItemWithoutToolbar_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("enabled");
        // clang-format off
        QTest::newRow("browse") << 0 << true;
        QTest::newRow("modify") << 1 << false;
        QTest::newRow("add") << 2 << false;
        QTest::newRow("empty") << 4 << false;
        // clang-format on
    }

    // A plain QWidget is enough: the record state is kept for it too, and the action is found as a
    // child by its object name.
    void menuItemWithoutToolbar()
    {
        QFETCH(int, mode);
        QFETCH(bool, enabled);
        QWidget w;
        auto* print = new QAction("Print", &w);
        print->setObjectName("mnuPrint");
        // The item starts in the opposite state, so the test passes only if SetDataChanged really
        // switches it.
        print->setEnabled(!enabled);
        recordState(&w).TabMode[0] = short(mode);
        SetDataChanged(&w, false, 0);
        QCOMPARE(print->isEnabled(), enabled);
    }

    // The window itself, as the user drives it: the toolbar follows its record modes.
    void windowModes_data()
    {
        // The steps are carried out in order by windowModes: "type" enters a letter in txtName, a
        // name starting with "mnu" triggers that menu item, and any other word clicks the toolbar
        // button of that key.
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("enabled");

        const QString browseItems = "new modify delete print return";
        const QString navigation = " movefirst moveprior movenext movelast search findnext mnuNavigation mnuFind";
        // clang-format off
        QTest::newRow("one record") << QStringList{"Anvil"} << QStringList{} << browseItems;
        QTest::newRow("two records") << QStringList{"Anvil", "Bolt"} << QStringList{} << browseItems + navigation;
        QTest::newRow("empty table") << QStringList{} << QStringList{} << "new return";
        QTest::newRow("modify, nothing typed") << QStringList{"Anvil", "Bolt"} << QStringList{"modify"} << "cancel return";
        QTest::newRow("modify, typed") << QStringList{"Anvil", "Bolt"} << QStringList{"modify", "type"} << "save cancel return";
        QTest::newRow("new on an empty table, typed") << QStringList{} << QStringList{"new", "type"} << "save cancel return";
        QTest::newRow("modify from the menu item") << QStringList{"Anvil", "Bolt"} << QStringList{"mnuModify"} << "cancel return";
        QTest::newRow("cancel of a change") << QStringList{"Anvil", "Bolt"} << QStringList{"modify", "type", "cancel"} << browseItems + navigation;
        // clang-format on
    }

    void windowModes()
    {
        QFETCH(QStringList, items);
        QFETCH(QStringList, steps);
        QFETCH(QString, enabled);
        Seams seams;
        // The fixture is declared before the window, so the data passed to Form_Load outlives the
        // window that uses it.
        FrameworkFixture fixture;
        fixture.addItems(items);
        auto icons = makeIconSource();
        TestDataWindow w(icons.get());
        w.show();
        w.Form_Load(fixture.data());
        // The answer is queued for every row, though only the row that cancels has a change to
        // abandon.
        MsgBoxScript::queueAnswer(vbYes); // abandon the change when cancelling
        for (const QString& step : steps) {
            if (step == "type")
                QTest::keyClicks(w.findChild<QLineEdit*>("txtName"), "x");
            else if (step.startsWith("mnu"))
                w.findChild<QAction*>(step)->trigger();
            else
                QTest::mouseClick(w.findChild<QToolButton*>(step), Qt::LeftButton);
        }
        QCOMPARE(statesOf(&w, switchedKeys), expectedStates(enabled));
        // An untrapped error in a command is reported and counted instead of thrown, so without
        // this check it could pass unnoticed.
        QCOMPARE(seams.endCount(), 0);
    }
};

// QTEST_MAIN supplies a main() that creates the QApplication and runs the slots. The class with
// Q_OBJECT is defined in a .cpp file, so its moc output has to be included after it.
QTEST_MAIN(TestToolbar)
#include "test_toolbar.moc"
