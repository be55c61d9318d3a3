#pragma once

// A program folder with the installed databases open as the running program has them: the control
// database as ControlDb and the contacts database as DataConn, with the record-editing globals as
// they are at start-up and every platform seam in test mode.

#include "FrameworkFixture.h"
#include "TestSupport.h"
#include "WindowDriver.h"

#include "common/InstallSettings.h"
#include "common/RunLog.h"
#include "data/SqlDialect.h"
#include "data/modOpenControlDB.h"
#include "data/modOpenDatabases.h"
#include "framework/modDataControls.h"
#include "framework/modFormControls.h"
#include "phonebook/frmPersonal.h"
#include "platform/dialogs/MsgBox.h"
#include "platform/windows/ProgramClose.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"

#include <QPointer>
#include <QStringList>
#include <QTemporaryDir>
#include <QWidget>
#include <QtTest>

#include <memory>

namespace rolvek::test {

// One contact's columns by name; the others stay as the table's defaults.
using ContactRow = QVariantMap;

class PhonebookFixture
{
public:
    PhonebookFixture()
    {
        static QTemporaryDir config;
        qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
        resetFrameworkState();
        setProgramIdentity(folder.path());
        resetLogForNewRun();
        settings().SqlType = 0;
        settings().WildcardAny = "%";
        StatusDefault.clear();
        ControlDb.OpenLocal(folder.file("rolvek.CFG"), InstallSetting("Database", "ControlDbPassword"));
        settings().DataConnString = "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + folder.file("RolvekDB.mdb") +
                                    ";Jet OLEDB:Database Password=" + InstallSetting("Database", "DefaultDbPassword");
        DataConn = Connection();
        DataConn.Open(settings().DataConnString);
        sharedRecordsets().ContactsRecordset = Recordset();
        frmPersonal::runState() = {};
        MsgBoxScript::clear();
    }
    ~PhonebookFixture()
    {
        closeEditor();
        sharedRecordsets().ContactsRecordset = Recordset();
        DataConn.Close();
        DataConn = Connection();
        ControlDb.Close();
        settings().DataConnString.clear();
    }
    PhonebookFixture(const PhonebookFixture&) = delete;
    PhonebookFixture& operator=(const PhonebookFixture&) = delete;

    // The contact editor, opened from the stand-in main window.
    frmPersonal* openEditor()
    {
        editor = frmPersonal::open(mainWindow.get());
        return editor;
    }
    void closeEditor()
    {
        if (!editor)
            return;
        closeByProgram(editor); // nothing left to ask about

        delete editor;
    }

    // Adds contacts straight into the table, as another program or an earlier run left them.
    void addContacts(const QList<ContactRow>& rows)
    {
        Connection c = contacts();
        for (const ContactRow& row : rows) {
            QStringList marks(row.size(), "?");
            c.Execute("INSERT INTO Contacts (" + row.keys().join(", ") + ") VALUES (" + marks.join(", ") + ")",
                      row.values());
        }
        c.Close();
    }
    void addNamed(const QStringList& lastFirst)
    {
        QList<ContactRow> rows;
        for (const QString& name : lastFirst)
            rows << ContactRow{{"LastName", name.section(',', 0, 0)}, {"FirstName", name.section(',', 1, 1)}};
        addContacts(rows);
    }

    // A connection of the test's own, to check what the program stored.
    Connection contacts() const
    {
        Connection c;
        c.Open(settings().DataConnString);
        return c;
    }
    int contactCount() const { return count("SELECT COUNT(*) AS n FROM Contacts"); }
    int count(const QString& sql, const QVariantList& params = {}) const
    {
        Recordset rs = contacts().OpenRecordset(sql, CursorType::Static, LockType::ReadOnly, params);
        return rs.fieldInt("n");
    }
    // A column of the contact with the last name, as stored.
    QVariant stored(const QString& lastName, const QString& column) const
    {
        Recordset rs = contacts().OpenRecordset("SELECT * FROM Contacts WHERE LastName = ?", CursorType::Static,
                                                LockType::ReadOnly, {lastName});
        return rs.atEOF() ? QVariant(QString("<no such contact>")) : rs.field(column);
    }

    // The texts of the message boxes shown since the last call.
    static QStringList boxTexts()
    {
        const QStringList texts = WindowDriver::boxTexts();
        MsgBoxScript::clear();
        return texts;
    }

    TempProgramFolder folder;
    Seams seams;
    std::unique_ptr<QWidget> mainWindow = makeIconSource();
    QPointer<frmPersonal> editor;
};

} // namespace rolvek::test
