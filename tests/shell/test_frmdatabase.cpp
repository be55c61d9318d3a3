/*
 * Drives the Select Database window over working databases in a temporary folder. A DataFixture
 * supplies the files, OpenWindow opens the control database and shows the window, and the tests
 * type and press through WindowDriver. Results are read from the settings, DataConn, the
 * connection stored in the control database and the recorded message boxes. Changes to the
 * DataProviders table have to come before the window is built, because it fills its provider list
 * while loading. Answers and file choices for scripted dialogs have to be queued before the click
 * that raises them.
 */
#include "DataFixture.h"
#include "ScopedValue.h"
#include "WindowDriver.h"

#include "common/FieldColours.h"
#include "common/ProgramIdentity.h"
#include "data/DataConnection.h"
#include "data/Services.h"
#include "data/modOpenControlDB.h"
#include "platform/dialogs/CommonDialog.h"
#include "platform/dialogs/MsgBox.h"
#include "platform/system/Shell.h"
#include "platform/db/Recordset.h"
#include "shell/frmAbout.h"
#include "shell/frmDatabase.h"

#include <QAction>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

#include <memory>

using namespace rolvek;

namespace {

// The window as start-up shows it, on the installed default database.
struct OpenWindow
{
    explicit OpenWindow(test::DataFixture& fx)
    {
        QCOMPARE(OpenControlDatabase(), 0);
        QCOMPARE(fx.seams.endCount(), 0);
        // Drops whatever was recorded while the databases opened, so the tests count only the
        // boxes the window itself shows.
        MsgBoxScript::clear();
        window = std::make_unique<frmDatabase>();
        window->show();
        window->activateWindow();
        // Several tests check which field has the focus, and that is only meaningful in an active
        // window.
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
    }
    test::WindowDriver driver() const { return test::WindowDriver(window.get()); }
    template <class T> T* find(const char* name) const { return driver().find<T>(name); }
    QComboBox* providers() const { return find<QComboBox>("cboDataProvider"); }
    QLineEdit* field(const char* name) const { return find<QLineEdit>(name); }
    void click(const char* button) const { driver().press(button); }
    void type(const char* name, const QString& text) const { driver().type(name, text); }
    void choose(const QString& description) const { driver().choose("cboDataProvider", description); }
    QString shownProvider() const { return providers()->currentText(); }

    // The constructor needs the fixture, so a test declares this object after it, and the window
    // is destroyed while the fixture's databases still exist.
    std::unique_ptr<frmDatabase> window;
};

// These must match the descriptions in the provider list letter for letter, since choose() selects
// by them and the tests compare them with the list's entries.
const QString LocalFile = "Local database file";
const QString SqlServer = "Microsoft SQL Server";
const QString MySql = "MySQL or MariaDB database server";

QColor background(QWidget* w)
{
    // Base is the palette's fill for text entry fields, which is where the window's field colours
    // show.
    return w->palette().color(QPalette::Base);
}

frmAbout* shownAboutBox()
{
    // A closed About box may linger in this list until it is deleted, hence the check for
    // visibility.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<frmAbout*>(w); box && box->isVisible())
            return box;
    return nullptr;
}

} // namespace

class TestFrmDatabase : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The stored connection in the fields: the data source opens as it stands, no password.
    void loadsTheCurrentConnection()
    {
        test::DataFixture fx;
        OpenWindow w(fx);
        QCOMPARE(w.window->windowTitle(), QString("Rolvek Address Book - Select Database"));
        // Only supported providers are offered. The Oracle row, ID 4, is absent until a test sets
        // its IsSupported.
        QCOMPARE(w.providers()->count(), 3);
        QCOMPARE(w.providers()->itemText(0), LocalFile);
        QCOMPARE(w.providers()->itemText(1), SqlServer);
        QCOMPARE(w.providers()->itemText(2), MySql);
        QCOMPARE(w.shownProvider(), LocalFile);
        QVERIFY(w.providers()->isVisible());
        QCOMPARE(w.field("txtDataSource")->text(), fx.contactsFile());
        QVERIFY(w.field("txtPassword")->text().isEmpty());
        QCOMPARE(w.field("txtPassword")->echoMode(), QLineEdit::Password);
        QVERIFY(w.find<QPushButton>("cmdBrowse")->isVisible());
        QVERIFY(!w.field("txtServer")->isVisible());
        // The login field is coloured for a local file and turns white for the server providers,
        // as fieldsFollowTheProvider checks.
        QCOMPARE(background(w.field("txtLoginID")), fieldColours().ColorHighlight);
        QVERIFY(MsgBoxScript::shown().isEmpty());
    }

    void fieldsFollowTheProvider_data()
    {
        QTest::addColumn<QString>("provider");
        QTest::addColumn<bool>("source");
        QTest::addColumn<bool>("server");
        QTest::addColumn<bool>("browse");
        QTest::addColumn<QColor>("login");
        // clang-format off
        QTest::newRow("sql server") << SqlServer << true << true << false << QColor(Qt::white);
        QTest::newRow("mysql") << MySql << true << true << false << QColor(Qt::white);
        // Oracle shows the server field but no data source, unlike the two other server providers.
        QTest::newRow("oracle") << "Oracle database server (not supported)" << false << true << false << QColor(Qt::white);
        // clang-format on
    }
    void fieldsFollowTheProvider()
    {
        QFETCH(QString, provider);
        test::DataFixture fx;
        // Done before the window is built, or Oracle would not be in the list to choose. -1 is how
        // Access databases store True.
        fx.executeOnControl("UPDATE DataProviders SET IsSupported = -1 WHERE ID = 4");
        OpenWindow w(fx);
        w.choose(provider);
        QTEST(w.field("txtDataSource")->isVisible(), "source");
        QTEST(w.find<QLabel>("lblDataSource")->isVisible(), "source");
        QTEST(w.field("txtServer")->isVisible(), "server");
        QTEST(w.find<QLabel>("lblServer")->isVisible(), "server");
        QTEST(w.find<QPushButton>("cmdBrowse")->isVisible(), "browse");
        QTEST(background(w.field("txtLoginID")), "login");
        // The password colour is the same for all three rows, so it is not a column of the table.
        QCOMPARE(background(w.field("txtPassword")), QColor(0xFF, 0xFF, 0xC0));
    }

    // With no provider to offer the window cannot load: a fatal report that names it.
    void noProviderIsFatal()
    {
        test::DataFixture fx;
        // The control database is opened directly, because OpenWindow would go on to show the
        // window and wait for it, and this one fails while it is being built.
        QCOMPARE(OpenControlDatabase(), 0);
        fx.executeOnControl("UPDATE DataProviders SET IsSupported = 0");
        MsgBoxScript::clear();
        // A guarded pointer, so that the delete at the end does nothing if the window has already
        // gone.
        QPointer<frmDatabase> window = new frmDatabase;
        // The seams count the request to end the program, so a fatal error can be checked without
        // the test process stopping.
        QCOMPARE(fx.seams.endCount(), 1);
        QVERIFY(MsgBoxScript::shown().first().text.startsWith("Unexpected Error in frmDatabase:LoadFields\r\n"));
        delete window;
    }

    void onlyOneProvider()
    {
        test::DataFixture fx;
        // Leaves SQL Server, ID 3, as the only choice, although the installed connection is a
        // local file with provider ID 2.
        fx.executeOnControl("UPDATE DataProviders SET IsSupported = 0 WHERE ID <> 3");
        settings().UseDefaultDb = false;
        OpenWindow w(fx);
        // The list is hidden when there is nothing to choose, but it still holds the provider, and
        // the fields for that provider are shown.
        QVERIFY(!w.providers()->isVisible());
        QVERIFY(!w.find<QLabel>("lblDataProvider")->isVisible());
        QCOMPARE(w.shownProvider(), SqlServer);
        QVERIFY(w.field("txtServer")->isVisible());
    }

    void anotherProviderEmptiesTheFields()
    {
        test::DataFixture fx;
        OpenWindow w(fx);
        w.type("txtLoginID", "me");
        w.type("txtPassword", "pw");
        // Choosing the provider that is already selected is no change, so the typed login and the
        // data source stay.
        w.choose(LocalFile);
        QCOMPARE(w.field("txtDataSource")->text(), fx.contactsFile());
        QCOMPARE(w.field("txtLoginID")->text(), QString("me"));
        // A different provider makes the old entries meaningless, so all four fields are emptied,
        // the password among them.
        w.choose(SqlServer);
        for (const char* name : {"txtDataSource", "txtLoginID", "txtPassword", "txtServer"})
            QVERIFY2(w.field(name)->text().isEmpty(), name);
    }

    void missingInputs_data()
    {
        // Each row lacks exactly one required input, so the message and the focus can only come
        // from that one. The first row fills in a source for this reason.
        QTest::addColumn<QString>("provider");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        // clang-format off
        QTest::newRow("no provider") << "" << "x" << "" << "You must select a Provider Name" << "cboDataProvider";
        QTest::newRow("sql server without server") << SqlServer << "book" << "" << "You must enter a SQL Server Name" << "txtServer";
        QTest::newRow("local file without source") << LocalFile << "" << "" << "You must enter a Datasource" << "txtDataSource";
        QTest::newRow("mysql without source") << MySql << "" << "dbhost" << "You must enter a Datasource" << "txtDataSource";
        // clang-format on
    }
    // Nothing is tried while an input is missing.
    void missingInputs()
    {
        QFETCH(QString, provider);
        QFETCH(QString, source);
        QFETCH(QString, server);
        test::DataFixture fx;
        OpenWindow w(fx);
        if (provider.isEmpty()) {
            // The window starts with the current provider selected, so having none means clearing
            // the selection by hand.
            w.providers()->setCurrentIndex(-1);
        } else {
            w.choose(provider);
        }
        // The provider has to be chosen first, as switching to another one empties the fields.
        w.type("txtDataSource", source);
        // A local file has no server field on show, and the driver types as a user would, so the
        // step is left out there.
        if (w.field("txtServer")->isVisible())
            w.type("txtServer", server);
        const QString before = settings().DataConnString;
        w.click("cmdBuildConnection");
        QCOMPARE(MsgBoxScript::shown().size(), 1);
        QTEST(MsgBoxScript::last().text, "message");
        QCOMPARE(MsgBoxScript::last().icon, int(vbExclamation));
        QCOMPARE(MsgBoxScript::last().title, QString("Select Database"));
        QTEST(test::WindowDriver::focusedName(), "focus");
        QVERIFY(w.window->isVisible());
        QCOMPARE(settings().DataConnString, before);
        // The connection that was open before the click is still open, because the checks on the
        // inputs come before any attempt to connect.
        QVERIFY(DataConn.isOpen());
    }

    // Oracle is tried with empty fields; there is no driver for it, and its error says so.
    void oracleIsTriedWithoutChecks()
    {
        test::DataFixture fx;
        fx.executeOnControl("UPDATE DataProviders SET IsSupported = -1 WHERE ID = 4");
        OpenWindow w(fx);
        const QString before = settings().DataConnString;
        const QString stored = fx.storedConnection();
        w.choose("Oracle database server (not supported)");
        // OK means try again, so the window stays open after the error. CANCEL would mean leaving
        // the program.
        MsgBoxScript::queueAnswer(vbOK);
        w.click("cmdBuildConnection");
        QCOMPARE(MsgBoxScript::shown().size(), 1);
        QVERIFY(MsgBoxScript::last().text.endsWith("Respond 'OK' to try again, or 'CANCEL' to exit program"));
        QVERIFY(w.window->isVisible());
        QCOMPARE(settings().DataConnString, before);
        // Polled, since the focus may return to the provider list only after the box has closed
        // and events have run.
        QTRY_COMPARE(QApplication::focusWidget(), w.providers());
        QCOMPARE(fx.storedConnection(), stored);
    }

    void browse_data()
    {
        QTest::addColumn<bool>("cancel");
        // clang-format off
        QTest::newRow("a file chosen") << false;
        QTest::newRow("cancelled keeps the text") << true;
        // clang-format on
    }
    void browse()
    {
        QFETCH(bool, cancel);
        test::DataFixture fx;
        QTemporaryDir dir;
        const QString other = fx.makeContactsDatabase(dir.filePath("Other.mdb"), "");
        OpenWindow w(fx);
        // Something other than the stored file is typed first, so the cancelled row can show that
        // the text is left alone.
        w.type("txtDataSource", "/typed/before.mdb");
        // Scripted answers take the place of the real file dialog, which would otherwise wait for
        // a user.
        CommonDialogScript::enable();
        if (cancel)
            CommonDialogScript::queueCancel();
        else
            CommonDialogScript::queueFile(other);
        w.click("cmdBrowse");
        const auto dialogs = CommonDialogScript::shown();
        // Switched off before the first check, because a failing QCOMPARE leaves the function at
        // once and would leave the script on for later tests.
        CommonDialogScript::disable();
        QCOMPARE(dialogs.size(), 1);
        QCOMPARE(dialogs[0].action, int(cdlShowOpen));
        QCOMPARE(dialogs[0].given.DialogTitle, QString("Open a Database"));
        QCOMPARE(dialogs[0].given.Flags, 0xA3000L);
        // With CancelError set, cancelling arrives as an error. The window has to absorb it, which
        // is why no message box may appear in either row.
        QVERIFY(dialogs[0].given.CancelError);
        QCOMPARE(dialogs[0].given.FileName, QString("RolvekDB.mdb"));
        // The dialog starts in the folder of the current contacts file, not in the folder of the
        // path typed above.
        QCOMPARE(dialogs[0].given.InitDir, QFileInfo(fx.contactsFile()).absolutePath());
        QCOMPARE(dialogs[0].given.Filter, QString("Access Files (*.mdb)|*.MDB|All Files (*.*)|*.*"));
        QCOMPARE(dialogs[0].given.DefaultExt, QString("MDB"));
        QCOMPARE(w.field("txtDataSource")->text(), cancel ? QString("/typed/before.mdb") : other);
        QCOMPARE(w.window->focusWidget(), w.field("txtDataSource"));
        QVERIFY(MsgBoxScript::shown().isEmpty());
    }

    // Another local file, its name holding ";" and "'": it opens, is recorded, and holds at the next start.
    void connectsToAnotherFile()
    {
        test::DataFixture fx;
        QTemporaryDir dir;
        // Unquoted, the ";" would end the Data Source value and turn "Mode=Read.mdb" into a
        // setting of its own, and the "'" could close a quoted value early. The name has to come
        // back whole from the stored connection.
        const QString other = fx.makeContactsDatabase(dir.filePath("o'neil;Mode=Read.mdb"), "");
        OpenWindow w(fx);
        w.type("txtDataSource", other);
        w.click("cmdBuildConnection");
        QVERIFY(MsgBoxScript::shown().isEmpty());
        // A successful attempt closes the window by itself and shows no box.
        QVERIFY(!w.window->isVisible());
        QCOMPARE(settings().DbLocation, other);
        QCOMPARE(settings().ProviderID, 2);
        QVERIFY(DataConn.isOpen());
        QCOMPARE(DataConn.databaseFile(), other);
        QCOMPARE(ParseDBConnect(fx.storedConnection(), "Data Source="), other);

        // The next start opens it without asking.
        test::startAgain();
        // From here on the location can come only from what was recorded in the control database,
        // so this proves that the new connection was stored and not just kept in memory.
        QCOMPARE(OpenControlDatabase(), 0);
        QCOMPARE(settings().DbLocation, other);
        // The status gate is replaced by one that does nothing for the rest of the test, and
        // ScopedValue puts the earlier one back at the end.
        const test::ScopedValue gate(data::services.databaseStatusGate, [] {});
        QCOMPARE(rtnOpenNetworkDatabase(), short(0));
        QCOMPARE(DataConn.databaseFile(), other);
        QCOMPARE(fx.labels[1], other);
        QVERIFY(MsgBoxScript::shown().isEmpty());
    }

    // A failed attempt keeps the stored connection; CANCEL then opens the previous one again.
    void failedAttemptThenCancel()
    {
        test::DataFixture fx;
        OpenWindow w(fx);
        const QString before = settings().DataConnString;
        const QString stored = fx.storedConnection();
        // The path lies in an existing folder, so the attempt fails only because the file is
        // missing.
        w.type("txtDataSource", fx.folder.file("missing.mdb"));
        MsgBoxScript::queueAnswer(vbOK);
        w.click("cmdBuildConnection");
        QCOMPARE(MsgBoxScript::shown().size(), 1);
        QVERIFY(w.window->isVisible());
        // The settings and the stored connection are changed only by an attempt that succeeds,
        // which is what lets CANCEL go back.
        QCOMPARE(settings().DataConnString, before);
        QCOMPARE(fx.storedConnection(), stored);
        w.click("cmdReturn");
        QVERIFY(!w.window->isVisible());
        QVERIFY(DataConn.isOpen());
        QCOMPARE(DataConn.databaseFile(), fx.contactsFile());
        // Still the one box from the failed attempt: going back to the previous connection
        // succeeds silently.
        QCOMPARE(MsgBoxScript::shown().size(), 1);
        // Trying a missing file must not create an empty database in its place.
        QVERIFY(!QFile::exists(fx.folder.file("missing.mdb")));
    }

    // When the previous connection fails too, the window stays with a warning; its close box still closes it.
    void previousConnectionFailsToo()
    {
        test::DataFixture fx;
        OpenWindow w(fx);
        // The file is moved away while the window is up, so the connection that CANCEL falls back
        // on can no longer be opened.
        QVERIFY(QFile::rename(fx.contactsFile(), fx.folder.file("moved.mdb")));
        w.type("txtDataSource", fx.folder.file("missing.mdb"));
        MsgBoxScript::queueAnswer(vbOK);
        w.click("cmdBuildConnection");
        MsgBoxScript::queueAnswer(vbOK);
        w.click("cmdReturn");
        QVERIFY(w.window->isVisible());
        const auto shown = MsgBoxScript::shown();
        // One box for the failed attempt, one for the previous connection failing, and then the
        // warning that keeps the window open.
        QCOMPARE(shown.size(), 3);
        QCOMPARE(shown[2].text, QString("You must specify a valid database location"));
        QCOMPARE(shown[2].icon, int(vbExclamation));
        QCOMPARE(shown[2].title, program().ProgramTitle);
        QVERIFY(w.window->close());
        QVERIFY(!w.window->isVisible());
        // Closing adds two more boxes to the three, yet the window goes this time and the program
        // is not ended.
        QCOMPARE(MsgBoxScript::shown().size(), 5);
        QCOMPARE(fx.seams.endCount(), 0);
    }

    void cancelWithoutAttempt_data()
    {
        // The four ways out must all give the same result, so the rows differ only in the key or
        // button used.
        QTest::addColumn<QString>("how");
        // clang-format off
        QTest::newRow("CANCEL") << "button";
        QTest::newRow("close box") << "close";
        QTest::newRow("Ctrl+R") << "menu";
        QTest::newRow("Escape") << "escape";
        // clang-format on
    }
    void cancelWithoutAttempt()
    {
        QFETCH(QString, how);
        test::DataFixture fx;
        OpenWindow w(fx);
        const QString before = settings().DataConnString;
        const QString location = settings().DbLocation;
        // Leaves unsaved choices in the window, so there is something to discard. None of it may
        // reach the settings.
        w.choose(SqlServer);
        w.type("txtServer", "dbhost");
        if (how == "button")
            w.click("cmdReturn");
        else if (how == "close")
            w.window->close();
        else if (how == "menu")
            QTest::keyClick(w.window.get(), Qt::Key_R, Qt::ControlModifier);
        else
            QTest::keyClick(w.field("txtServer"), Qt::Key_Escape);
        QVERIFY(!w.window->isVisible());
        QCOMPARE(settings().DataConnString, before);
        QCOMPARE(settings().DbLocation, location);
        // No connection was attempted, so there is nothing to reopen and nothing to warn about.
        QVERIFY(MsgBoxScript::shown().isEmpty());
    }

    // The standard frame names the web links in the Help menu, About opens the About box, and the
    // support entry hands a message to the mail program.
    void frameAboutBoxAndSupport()
    {
        test::DataFixture fx;
        OpenWindow w(fx);
        QVERIFY(w.find<QAction>("mnuWeb2")->isVisible());
        // The menu text is built from the Web2Name setting, so the test follows whatever the
        // installed databases hold.
        QCOMPARE(w.find<QAction>("mnuWeb2")->text(), settings().Web2Name + " on the Web");

        w.find<QAction>("mnuAbout")->trigger();
        // Guarded, because closing the box may delete it.
        QPointer<frmAbout> about = shownAboutBox();
        QVERIFY(about);
        about->close();

        settings().SupportEMail = "support@rolvek.example";
        w.find<QAction>("mnuSupport")->trigger();
        const auto calls = Shell::Script::calls();
        // Only the support entry goes through the shell; opening the About box recorded no call.
        QCOMPARE(calls.size(), 1);
        QCOMPARE(calls[0].kind, QString("openUrl"));
        QVERIFY(calls[0].target.startsWith("mailto:support@rolvek.example?subject="));
        QVERIFY(MsgBoxScript::shown().isEmpty());
        // Sending the message must leave no wait cursor behind.
        QVERIFY(!QApplication::overrideCursor());
    }

    void enterMovesOnAndFocusSelects()
    {
        test::DataFixture fx;
        OpenWindow w(fx);
        w.field("txtDataSource")->setFocus();
        // Gaining the focus selects the whole text, so typing replaces the old path. Polled, as
        // the focus change may arrive later.
        QTRY_COMPARE(w.field("txtDataSource")->selectedText(), fx.contactsFile());
        // Return moves on to another field and does not press the connect button: the window stays
        // open and no box appears.
        QTest::keyClick(w.field("txtDataSource"), Qt::Key_Return);
        QVERIFY(QApplication::focusWidget() != w.field("txtDataSource"));
        QVERIFY(MsgBoxScript::shown().isEmpty());
        QVERIFY(w.window->isVisible());
    }
};

QTEST_MAIN(TestFrmDatabase)
#include "test_frmdatabase.moc"
