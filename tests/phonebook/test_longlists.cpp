// The contact editor and the dialer open on a long list with its first rows and read the rest as
// the user goes on: meanwhile another user saves at once, what they saved shows once the rest is
// read, and this user's own save still works.
#include "DialFixture.h"
#include "PhonebookFixture.h"
#include "WindowDriver.h"

#include "framework/modFormControls.h"
#include "phonebook/frmDial.h"
#include "platform/MainForm.h"

#include <QLineEdit>
#include <QTableView>
#include <QtTest>

#include <sqlite3.h>

using namespace rolvek;

namespace {

// More contacts than a recordset reads when it opens.
constexpr int LongList = Recordset::FirstPart + 50;

QString longName(int i)
{
    return QString("Long%1").arg(i, 3, 10, QChar('0'));
}

// A save by another user on the same file, which must not wait: a busy file fails at once.
QString saveByAnotherUser(const QString& file, const QString& sql)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_busy_timeout(db, 0);
    char* message = nullptr;
    const int rc =
        sqlite3_exec(db, ("BEGIN IMMEDIATE; " + sql + "; COMMIT").toUtf8().constData(), nullptr, nullptr, &message);
    const QString error = rc == SQLITE_OK ? QString() : QString::fromUtf8(message);
    sqlite3_free(message);
    sqlite3_close(db);
    return error;
}

} // namespace

class TestLongLists : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void editorLetsAnotherUserSave();
    void dialerLetsAnotherUserSave();
};

void TestLongLists::editorLetsAnotherUserSave()
{
    test::PhonebookFixture fx;
    QStringList names;
    for (int i = 0; i < LongList; ++i)
        names << longName(i) + ",Ann";
    fx.addNamed(names);
    frmPersonal* editor = fx.openEditor();
    QVERIFY(QTest::qWaitForWindowExposed(editor));
    test::PhonebookFixture::boxTexts();
    const test::WindowDriver user(editor);
    QCOMPARE(user.text("txtLastName"), longName(0));

    const QString file = DataConn.databaseFile();
    QCOMPARE(saveByAnotherUser(file, "UPDATE Contacts SET FirstName = 'Theirs' WHERE LastName = 'Long001'"), QString());
    QCOMPARE(
        saveByAnotherUser(
            file, QString("INSERT INTO Contacts (LastName, FirstName) VALUES ('%1', 'Bo')").arg(longName(LongList))),
        QString());

    // The rest read after their save shows it.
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
    QCOMPARE(saveByAnotherUser(file, "UPDATE Contacts SET FirstName = 'Again' WHERE LastName = 'Long002'"), QString());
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
    QCOMPARE(DialCount, LongList);

    const QString file = DataConn.databaseFile();
    QCOMPARE(saveByAnotherUser(file, "UPDATE Contacts SET HomePhone = '555-9999' WHERE LastName = 'Long149'"),
             QString());

    // Scrolling to the end reads the rest, as it is stored now.
    grid->scrollToBottom();
    QCOMPARE(grid->model()->index(LongList - 1, 1).data().toString(), QString("505 555-9999"));
    QCOMPARE(grid->model()->index(0, 1).data().toString(), QString("505 555-0000"));
    QCOMPARE(saveByAnotherUser(file, "UPDATE Contacts SET HomePhone = '555-8888' WHERE LastName = 'Long000'"),
             QString());
    dialer->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QTEST_MAIN(TestLongLists)
#include "test_longlists.moc"
