#pragma once

// A program folder with freshly made installed databases and the settings as they stand at the
// start of a run, for the tests of this folder.

#include "FreshRun.h"
#include "ScopedValue.h"
#include "TestSupport.h"

#include "DatabaseMaker.h"
#include "common/FieldColours.h"
#include "data/Services.h"
#include "data/modOpenControlDB.h"
#include "data/modOpenDatabases.h"
#include "platform/dialogs/MsgBox.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "shell/frmDatabase.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <array>
#include <functional>

namespace rolvek::test {

inline QString installationIni()
{
    return sourceDir() + "/install/Installation.ini";
}

inline QString installationPassword(const QString& key)
{
    return mkdb::installationSetting(installationIni(), "Database", key);
}

inline mkdb::Tokens installTokens()
{
    return {"rolvek", mkdb::versionText(ROLVEK_VERSION)};
}

// Settings of the platform's store go to a folder of this test run, never the user's.
inline void keepSettingsPrivate()
{
    static QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
}

// Runs `handle` on each database window once it is shown modally, while the code under test waits
// in it; the watcher lives as long as this object.
class DatabaseWindowWatcher
{
public:
    explicit DatabaseWindowWatcher(std::function<void(QDialog*)> handle, bool fallback = false)
        : m_handle(std::move(handle)), m_fallback(fallback)
    {
        if (!m_fallback)
            ++activeWatchers();
        QObject::connect(&m_timer, &QTimer::timeout, [this] { poll(); });
        m_timer.start(20);
    }
    ~DatabaseWindowWatcher()
    {
        if (!m_fallback)
            --activeWatchers();
    }
    DatabaseWindowWatcher(const DatabaseWindowWatcher&) = delete;
    DatabaseWindowWatcher& operator=(const DatabaseWindowWatcher&) = delete;
    int windowsSeen() const { return m_seen; }

private:
    static int& activeWatchers()
    {
        static int n = 0;
        return n;
    }
    void poll()
    {
        if (m_fallback && activeWatchers() > 0)
            return;
        auto* window = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!window || window->objectName() != "frmDatabase" || window == m_last)
            return;
        m_last = window;
        ++m_seen;
        m_handle(window);
    }

    std::function<void(QDialog*)> m_handle;
    bool m_fallback = false;
    QTimer m_timer;
    QPointer<QDialog> m_last;
    int m_seen = 0;
};

class DataFixture
{
public:
    DataFixture()
    {
        keepSettingsPrivate();
        closeDatabases();
        settings() = startSettings();
        setProgramIdentity(folder.path());
        fieldColours() = {.ColorLocked = QColor(0xC1, 0xD8, 0xE6),
                          .ColorEditable = Qt::white,
                          .ColorHighlight = QColor(0xFF, 0xFF, 0xC0)};
        remakeControlDatabase();
        remakeContactsDatabase();
    }
    ~DataFixture()
    {
        closeDatabases();
        settings() = {};
    }
    DataFixture(const DataFixture&) = delete;
    DataFixture& operator=(const DataFixture&) = delete;

    // The settings start-up hands OpenControlDatabase: the default database in use, with its password.
    static Settings startSettings()
    {
        Settings start;
        start.UseDefaultDb = true;
        start.DefaultDbPassword = installationPassword("DefaultDbPassword");
        return start;
    }

    QString controlFile() const { return folder.file("rolvek.CFG"); }
    QString contactsFile() const { return folder.file("RolvekDB.mdb"); }

    // The installed databases as the build makes them, whatever a run of the program left in the
    // build's own copies.
    void remakeControlDatabase(const QStringList& extraScripts = {})
    {
        mkdb::makeLocalDatabase(controlFile(), installationPassword("ControlDbPassword"),
                                installScripts("control") + extraScripts, installTokens());
    }
    void remakeContactsDatabase()
    {
        mkdb::makeLocalDatabase(contactsFile(), settings().DefaultDbPassword, installScripts("contacts"),
                                installTokens());
    }

    // A connection of the test's own to the control database, for preparing and checking rows.
    Connection openControl() const
    {
        Connection c;
        c.OpenLocal(controlFile(), installationPassword("ControlDbPassword"));
        return c;
    }
    // A column of the first row of a control-database table, as stored.
    QVariant storedSetting(const QString& column, const QString& table = "INIFile") const
    {
        Connection c = openControl();
        Recordset rs = c.OpenRecordset("SELECT * FROM " + table, CursorType::Static, LockType::ReadOnly);
        rs.MoveFirst();
        return rs.field(column);
    }
    QString storedConnection() const { return storedSetting("dbConnect").toString(); }
    void executeOnControl(const QString& sql, const QVariantList& params = {}) const
    {
        Connection c = openControl();
        c.Execute(sql, params);
        c.Close();
    }

    // Another local contacts database beside the program folder's.
    QString makeContactsDatabase(const QString& path, const QString& password) const
    {
        mkdb::makeLocalDatabase(path, password, installScripts("contacts"), installTokens());
        return path;
    }

    Seams seams;
    TempProgramFolder folder;
    std::array<QString, 2> labels; // the main window's lblDatabase(0) and (1)

private:
    ScopedValue<decltype(data::Services::showDatabaseLabel)> m_labels{
        data::services.showDatabaseLabel, [this](int index, const QString& text) { labels.at(index) = text; }};
    // Start-up asks through the real database window, as the shell hands it over.
    ScopedValue<decltype(data::Services::showDatabaseWindow)> m_databaseWindow{data::services.showDatabaseWindow,
                                                                               frmDatabase::showModal};
    // A database window no test expected is a failure, not a hang: it is cancelled and the
    // program ended through the seam.
    DatabaseWindowWatcher m_unexpectedWindow{[](QDialog* window) {
                                                 QTest::qFail("an unexpected database window was shown", __FILE__,
                                                              __LINE__);
                                                 MsgBoxScript::queueAnswer(vbCancel);
                                                 MsgBoxScript::queueAnswer(vbCancel);
                                                 window->reject();
                                             },
                                             true};
};

} // namespace rolvek::test
