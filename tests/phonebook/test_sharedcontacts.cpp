// One contacts file and other programs on it while the contact editor is open: the sqlite3 shell,
// and another copy of the program, which this test program becomes when started with
// AnotherCopyArgument. Every save the editor reports is in the file as a new process reads it.
#include "DatabaseLocks.h"
#include "PhonebookFixture.h"
#include "ScopedValue.h"
#include "SqliteShell.h"
#include "WindowDriver.h"

#include "common/FatalError.h"
#include "common/InstallSettings.h"
#include "data/DataConnection.h"
#include "data/Services.h"
#include "data/modOpenControlDB.h"
#include "data/modOpenDatabases.h"
#include "phonebook/frmPersonal.h"
#include "platform/windows/ProgramClose.h"

#include <QApplication>
#include <QProcess>
#include <QtTest>

#include <cstdio>

using namespace rolvek;

namespace {

const QString AnotherCopyArgument = "--another-copy";

QString storedCity(const QString& file, const QString& lastName)
{
    return test::readBySqliteShell(file, "SELECT City FROM Contacts WHERE LastName = '" + lastName + "'");
}

// What another copy found wrong; empty when it did what it was asked.
QStringList anotherCopysFaults(test::WindowDriver& user, const QString& lastName, const QString& city)
{
    QStringList faults;
    while (user.text("txtLastName") != lastName && user.offered("movenext"))
        user.press("movenext");
    if (user.text("txtLastName") != lastName)
        return {"no contact " + lastName};
    user.press("modify");
    user.type("txtCity", city);
    user.press("save");
    if (user.editable("txtCity"))
        faults << "the save left the contact in edit mode";
    return faults + test::WindowDriver::boxTexts();
}

// Another copy of the program on the same program folder: it starts as the program does, opens
// the contact editor, saves the city of a contact when given one, and quits, closing its databases
// as logoff does. Its exit code is 0 when all went as a user would expect.
int runAnotherCopy(const QStringList& args)
{
    QStringList faults;
    {
        test::Seams seams;
        test::setProgramIdentity(args.value(0));
        settings().UseDefaultDb = true;
        settings().DefaultDbPassword = InstallSetting("Database", "DefaultDbPassword");
        if (OpenControlDatabase() != 0)
            faults << "the control database did not open";
        const test::ScopedValue gate(data::services.databaseStatusGate, [] {});
        if (faults.isEmpty() && rtnOpenNetworkDatabase() != 0)
            faults << "the contacts database did not open";
        const std::unique_ptr<QWidget> mainWindow = test::makeIconSource();
        QPointer<frmPersonal> editor = faults.isEmpty() ? frmPersonal::open(mainWindow.get()) : nullptr;
        if (editor) {
            test::WindowDriver user;
            user.setWindow(editor);
            // Typed into only once active, as a user can: the activation's focus selects the field's text.
            if (!QTest::qWaitFor([&] { return QApplication::activeWindow() == editor; }))
                faults << "the contact editor did not become active";
            if (args.size() > 1)
                faults << anotherCopysFaults(user, args.value(1), args.value(2));
            closeByProgram(editor);
            delete editor;
        } else if (faults.isEmpty()) {
            faults << "the contact editor did not open";
        }
        CloseAllDAO();
        CloseDataDatabase();
        ControlDb.Close();
    }
    for (const QString& fault : std::as_const(faults))
        std::fprintf(stderr, "%s\n", qPrintable(fault));
    return faults.isEmpty() ? 0 : 1;
}

} // namespace

class TestSharedContacts : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<test::PhonebookFixture> m_fixture;
    QPointer<frmPersonal> m_editor;
    test::WindowDriver m_user;

    QString contactsFile() const { return m_fixture->folder.file("RolvekDB.mdb"); }

    void openEditor()
    {
        m_editor = m_fixture->openEditor();
        QVERIFY(m_editor);
        m_user.setWindow(m_editor);
        QVERIFY(QTest::qWaitForWindowExposed(m_editor));
        QCOMPARE(test::PhonebookFixture::boxTexts(), QStringList());
    }

    // Another copy of this program on the fixture's folder, run to its end.
    void runAnotherCopy(const QStringList& save = {})
    {
        QProcess copy;
        copy.setProcessChannelMode(QProcess::ForwardedOutputChannel);
        copy.start(QCoreApplication::applicationFilePath(),
                   QStringList{AnotherCopyArgument, m_fixture->folder.path()} + save);
        QVERIFY(copy.waitForFinished(60000));
        QVERIFY2(copy.exitStatus() == QProcess::NormalExit && copy.exitCode() == 0,
                 qPrintable(QString::fromLocal8Bit(copy.readAllStandardError())));
    }

    // Modify, a new city and Save, as the user does; the editor then shows the contact as stored.
    void saveCity(const QString& city)
    {
        m_user.press("modify");
        m_user.type("txtCity", city);
        m_user.press("save");
        QCOMPARE(test::PhonebookFixture::boxTexts(), QStringList());
        QVERIFY(!m_user.editable("txtCity"));
        QCOMPARE(m_user.text("txtCity"), city);
    }

    // The editor closed and the databases with it, as the program leaves them when it quits.
    void quitThisCopy()
    {
        m_fixture->closeEditor();
        CloseAllDAO();
        CloseDataDatabase();
        ControlDb.Close();
    }

private Q_SLOTS:
    void init() { m_fixture = std::make_unique<test::PhonebookFixture>(); }
    void cleanup() { m_fixture.reset(); }

    // The editor keeps the file locked as the open program's connection: opening the window opens
    // connections of its own on the file and closes them again.
    void editorKeepsTheConnectionsLocks()
    {
        m_fixture->addNamed({"Adams,Bob"});
        QCOMPARE(test::missingSqliteLocks(contactsFile()), QString());
        openEditor();
        QCOMPARE(test::missingSqliteLocks(contactsFile()), QString());
    }

    // Between the editor's opening and its save another program opens the file and closes it.
    void saveAfterAnotherProgramClosedTheFileIsStored_data()
    {
        QTest::addColumn<bool>("programCopy");
        QTest::newRow("the sqlite3 shell") << false;
        QTest::newRow("another copy of the program") << true;
    }
    void saveAfterAnotherProgramClosedTheFileIsStored()
    {
        QFETCH(bool, programCopy);
        m_fixture->addNamed({"Adams,Bob"});
        openEditor();
        if (programCopy) {
            runAnotherCopy();
        } else {
            const test::ShellRun shell = test::runSqliteShell(contactsFile(), "SELECT count(*) FROM Contacts");
            QVERIFY2(shell.ran && shell.exitCode == 0, qPrintable(shell.errors));
            QCOMPARE(shell.output, QString("1"));
        }
        saveCity("Springfield");
        QCOMPARE(storedCity(contactsFile(), "Adams"), QString("Springfield"));
    }

    // Two copies on one file, each saving its own contact and the other quitting in turn: every save
    // stays, also after this copy quits.
    void twoCopiesSavingInTurnKeepEachOthersSaves()
    {
        m_fixture->addNamed({"Adams,Bob", "Baker,Bo"});
        openEditor();
        for (const QString round : {"1", "2"}) {
            runAnotherCopy({"Baker", "Theirs" + round});
            saveCity("Mine" + round);
            QCOMPARE(storedCity(contactsFile(), "Adams"), "Mine" + round);
            QCOMPARE(storedCity(contactsFile(), "Baker"), "Theirs" + round);
        }
        quitThisCopy();
        QCOMPARE(storedCity(contactsFile(), "Adams"), QString("Mine2"));
        QCOMPARE(storedCity(contactsFile(), "Baker"), QString("Theirs2"));
    }
};

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    const QStringList args = QCoreApplication::arguments();
    if (args.value(1) == AnotherCopyArgument)
        return runAnotherCopy(args.mid(2));
    TestSharedContacts test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "test_sharedcontacts.moc"
