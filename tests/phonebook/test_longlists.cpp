// The contact editor and the dialer open on a long list with its first rows and read the rest as
// the user goes on: meanwhile another user saves at once, what they saved shows once the rest is
// read, and this user's own save still works.
#include "AnotherUserSave.h"
#include "DialFixture.h"
#include "PhonebookFixture.h"
#include "WindowDriver.h"

#include "RunOnceWhen.h"

#include "framework/modFormControls.h"
#include "phonebook/SearchScreen.h"
#include "phonebook/frmDial.h"
#include "platform/windows/MainForm.h"

#include <QApplication>
#include <QLineEdit>
#include <QTableView>
#include <QtTest>

using namespace rolvek;

namespace {

// More contacts than a recordset reads when it opens.
constexpr int LongList = Recordset::FirstPart + 50;

QString longName(int i)
{
    return QString("Long%1").arg(i, 3, 10, QChar('0'));
}

// The long list's contacts, all first-named Ann.
void addLongList(test::PhonebookFixture& fx)
{
    QStringList names;
    for (int i = 0; i < LongList; ++i)
        names << longName(i) + ",Ann";
    fx.addNamed(names);
}

} // namespace

class TestLongLists : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void editorLetsAnotherUserSave();
    void keysTypedWhileTheRestIsReadLandInOrder();
    void dialerLetsAnotherUserSave();
    void searchRightAfterOpeningFindsEveryMatchInOrder();
};

void TestLongLists::editorLetsAnotherUserSave()
{
    test::PhonebookFixture fx;
    addLongList(fx);
    frmPersonal* editor = fx.openEditor();
    const test::WindowDriver user(editor);
    QCOMPARE(user.text("txtLastName"), longName(0));

    // Their save while the editor shows its first contacts, before it has read the rest.
    const QString file = DataConn.databaseFile();
    QCOMPARE(test::saveByAnotherUser(file, "UPDATE Contacts SET FirstName = 'Theirs' WHERE LastName = 'Long001'"),
             QString());
    QCOMPARE(
        test::saveByAnotherUser(
            file, QString("INSERT INTO Contacts (LastName, FirstName) VALUES ('%1', 'Bo')").arg(longName(LongList))),
        QString());
    QVERIFY(QTest::qWaitForWindowExposed(editor));
    test::PhonebookFixture::boxTexts();

    // The rest, read once the window is up, shows it.
    user.press("movelast");
    QCOMPARE(user.text("txtLastName"), longName(LongList));
    user.press("modify");
    user.type("txtFirstName", "Mine");
    user.press("save");
    QCOMPARE(fx.stored(longName(LongList), "FirstName").toString(), QString("Mine"));
    QCOMPARE(fx.boxTexts(), QStringList());
    user.press("movefirst");
    user.press("movenext");
    QCOMPARE(user.text("txtFirstName"), QString("Theirs"));
    // With the whole list read the other user still saves at once.
    QCOMPARE(test::saveByAnotherUser(file, "UPDATE Contacts SET FirstName = 'Again' WHERE LastName = 'Long002'"),
             QString());
}

// The editor reads the rest of its list beside the window: keys typed meanwhile, queued as a fast
// typist's are, all land in their order, and once the rest has joined the list counts exactly,
// keeps the contact being edited, and shows what another user saved.
void TestLongLists::keysTypedWhileTheRestIsReadLandInOrder()
{
    test::PhonebookFixture fx;
    addLongList(fx);
    frmPersonal* editor = fx.openEditor();
    const test::WindowDriver user(editor);
    QCOMPARE(sharedRecordsets().ContactsRecordset.RecordCount(), LongList);
    const QString file = DataConn.databaseFile();
    QCOMPARE(
        test::saveByAnotherUser(
            file, QString("INSERT INTO Contacts (LastName, FirstName) VALUES ('%1', 'Bo')").arg(longName(LongList))),
        QString());

    // Typed into once active, as a user can: the activation's focus selects the field's text.
    QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget*>(editor));
    user.press("movenext");
    user.press("movenext");
    user.press("modify");
    auto* field = user.find<QLineEdit>("txtFirstName");
    field->setFocus();
    field->selectAll();
    const QString typed = "Quick Brown Fox";
    for (const QChar c : typed) {
        for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease})
            QCoreApplication::postEvent(field, new QKeyEvent(type, c.toUpper().unicode(), Qt::NoModifier, QString(c)));
    }
    QTRY_COMPARE(field->text(), typed);
    QTRY_COMPARE(sharedRecordsets().ContactsRecordset.RecordCount(), LongList + 1);
    QCOMPARE(user.text("txtLastName"), longName(2));

    user.press("save");
    QCOMPARE(fx.boxTexts(), QStringList());
    QCOMPARE(fx.stored(longName(2), "FirstName").toString(), typed);
    QCOMPARE(user.text("txtLastName"), longName(2));
    user.press("movelast");
    QCOMPARE(user.text("txtLastName"), longName(LongList));
    QCOMPARE(sharedRecordsets().ContactsRecordset.AbsolutePosition(), LongList + 1);
}

void TestLongLists::dialerLetsAnotherUserSave()
{
    test::DialFixture fx;
    QList<test::Contact> contacts;
    for (int i = 0; i < LongList; ++i)
        contacts << test::Contact::withHome(longName(i), "Ann", "505", QString("555-%1").arg(i, 4, 10, QChar('0')));
    fx.addContacts(contacts);
    QWidget main;
    main.show();
    setMainForm(&main);
    QPointer<frmDial> dialer = LoadForm<frmDial>();
    dialer->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialer));
    QTableView* grid = dialer->findChild<QTableView*>("Grid1");
    QCOMPARE(grid->model()->rowCount(), LongList);
    QCOMPARE(dialer->DialCount(), LongList);

    const QString file = DataConn.databaseFile();
    QCOMPARE(test::saveByAnotherUser(file, "UPDATE Contacts SET HomePhone = '555-9999' WHERE LastName = 'Long149'"),
             QString());

    // Scrolling to the end reads the rest, as it is stored now.
    grid->scrollToBottom();
    QCOMPARE(grid->model()->index(LongList - 1, 1).data().toString(), QString("505 555-9999"));
    QCOMPARE(grid->model()->index(0, 1).data().toString(), QString("505 555-0000"));
    QCOMPARE(test::saveByAnotherUser(file, "UPDATE Contacts SET HomePhone = '555-8888' WHERE LastName = 'Long000'"),
             QString());
    dialer->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A search right after the editor opens on a list far longer than a search walks between two turns
// of the events, the rest still read beside the window: it lands on the first match in the
// editor's order, Find Next on each later one (the first and the last row of a part walked among
// them), and past the last it says so and starts again at the first.
void TestLongLists::searchRightAfterOpeningFindsEveryMatchInOrder()
{
    test::PhonebookFixture fx;
    constexpr int Contacts = 9000;
    const QList<int> matches{4095, 4096, 8192, Contacts - 1}; // places in the editor's order, from 0
    const auto nameAt = [&](int i) {
        return QString("Many%1%2").arg(i, 5, 10, QChar('0')).arg(matches.contains(i) ? "Smith" : "");
    };
    {
        Connection c = fx.contacts();
        Transaction t(c);
        for (int i = 0; i < Contacts; ++i)
            c.Execute("INSERT INTO Contacts (LastName, FirstName) VALUES (?, 'Ann')", {nameAt(i)});
        t.commit();
        c.Close();
    }
    frmPersonal* editor = fx.openEditor();
    const test::WindowDriver user(editor);
    test::runOnceWhen([] { return formSlot<SearchScreen>() && formSlot<SearchScreen>()->isVisible(); },
                      [] {
                          const test::WindowDriver dialog(formSlot<SearchScreen>());
                          dialog.type("SearchText", "smith");
                          dialog.press("cmdOption_0");
                      },
                      this);
    MsgBoxScript::clear();
    user.press("search");
    QCOMPARE(user.text("txtLastName"), nameAt(matches[0]));
    QCOMPARE(sharedRecordsets().ContactsRecordset.AbsolutePosition(), matches[0] + 1);
    for (int i : matches.mid(1)) {
        user.press("findnext");
        QCOMPARE(user.text("txtLastName"), nameAt(i));
        QCOMPARE(sharedRecordsets().ContactsRecordset.AbsolutePosition(), i + 1);
    }
    QCOMPARE(fx.boxTexts(), QStringList());
    user.press("findnext");
    QCOMPARE(fx.boxTexts(),
             QStringList{"All Records have been located.  Starting search at the beginning of the Recordset"});
    QCOMPARE(user.text("txtLastName"), nameAt(matches[0]));
    QCOMPARE(sharedRecordsets().ContactsRecordset.RecordCount(), Contacts);
    if (SearchScreen* dialog = formSlot<SearchScreen>())
        delete dialog;
}

QTEST_MAIN(TestLongLists)
#include "test_longlists.moc"
