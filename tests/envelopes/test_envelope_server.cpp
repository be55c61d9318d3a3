// The envelope size editor on a contacts database on the MariaDB test server.
#include "../data/ServerFixture.h"
#include "DatabaseMaker.h"
#include "FrameworkFixture.h"
#include "TestSupport.h"
#include "WindowDriver.h"

#include "common/InstallSettings.h"
#include "data/modOpenControlDB.h"
#include "data/modOpenDatabases.h"
#include "envelopes/frmEnvelope.h"
#include "platform/dialogs/MsgBox.h"
#include "platform/windows/ProgramClose.h"

#include <QtTest>

using namespace rolvek;

// Drives one window through the same controls a user has, then reads the table directly to see
// what was kept. The window and database are made once and shared, and Qt Test runs the slots in
// declared order, so each test has to leave the form browsing for the next.
class TestEnvelopeServer : public QObject
{
    Q_OBJECT

    std::unique_ptr<test::TempProgramFolder> m_folder;
    std::unique_ptr<test::Seams> m_seams;
    std::unique_ptr<test::OwnDatabase> m_db;
    std::unique_ptr<QWidget> m_icons;
    // Not owned here: cleanupTestCase deletes the window through frmEnvelope::loaded().
    frmEnvelope* m_form = nullptr;
    test::WindowDriver m_user;

    // The size shows as stored: its fields locked and Modify offered.
    void verifyBrowsing() const
    {
        QVERIFY(!m_user.editable("txtEnvHgt"));
        QVERIFY(m_user.offered("modify"));
        QVERIFY(!m_user.offered("save"));
    }
    // The columns go into the SQL as written, so an expression such as COUNT(*) works too; the
    // name is bound. Only the first row is read, and no match gives an empty list.
    QVariantList stored(const QString& name, const QString& columns)
    {
        Recordset rs = DataConn.OpenRecordset("SELECT " + columns + " FROM Envelopes WHERE Name = ?",
                                              CursorType::Static, LockType::ReadOnly, {name});
        QVariantList values;
        for (int i = 0; !rs.atEOF() && i < rs.fieldCount(); ++i)
            values << rs.field(i).toDouble();
        return values;
    }

private Q_SLOTS:
    void initTestCase()
    {
        test::resetFrameworkState();
        m_folder = std::make_unique<test::TempProgramFolder>();
        m_seams = std::make_unique<test::Seams>();
        test::setProgramIdentity(m_folder->path());
        m_db = std::make_unique<test::OwnDatabase>("rolvek_envelopes");
        REQUIRE_MARIADB(m_db->server());
        mkdb::runScripts(m_db->connection(), test::installScripts("mariadb"), {"rolvek", "1.00.0001"});
        ControlDb.OpenLocal(m_folder->file("rolvek.CFG"), InstallSetting("Database", "ControlDbPassword"));
        DataConn = m_db->connection();
        m_icons = test::makeIconSource();
        m_form = frmEnvelope::showModeless(m_icons.get());
        m_user.setWindow(m_form);
        QVERIFY(QTest::qWaitForWindowExposed(m_form));
    }
    // Also runs when initTestCase stopped early, hence the check for a loaded window. The window
    // goes first, then the shared recordset and connections, and the database they used last.
    void cleanupTestCase()
    {
        if (frmEnvelope::loaded()) {
            closeByProgram(m_form);
            delete frmEnvelope::loaded();
        }
        sharedRecordsets().EnvelopesRecordset = Recordset();
        DataConn = Connection();
        ControlDb.Close();
        m_db.reset();
    }

    // Has to run before a size is added, as it counts five records.
    void opensOnTheStockSizes()
    {
        QCOMPARE(m_user.text("txtNewEnvelopeName"), QString("#10"));
        QCOMPARE(m_user.text("txtRowRet"), QString("21.875"));
        QCOMPARE(m_user.status(), QString("Record 1 of 5"));
    }

    void duplicateNameIsRefused()
    {
        m_user.press("new");
        m_user.type("txtNewEnvelopeName", "A2");
        // Differs from the stored 4.375, so an overwrite of the existing A2 would show.
        m_user.type("txtEnvHgt", "4.2");
        m_user.press("save");
        QCOMPARE(MsgBoxScript::last().text, QString("This record already exists in the database.\r\nEither use another "
                                                    "Name for your entry -or-\r\nCancel this ADD And modify The "
                                                    "original record"));
        QCOMPARE(m_user.offeredKeys(), (QStringList{"save", "cancel", "return"}));
        QVERIFY(m_user.editable("txtNewEnvelopeName"));
        QCOMPARE(m_user.text("txtEnvHgt"), QString("4.2"));
        QCOMPARE(stored("A2", "Height"), QVariantList{4.375});
        // Queued before the press, because the question is answered while cancel is being handled.
        MsgBoxScript::queueAnswer(vbYes);
        m_user.press("cancel");
        verifyBrowsing();
    }

    void addsAndChangesASize()
    {
        m_user.press("new");
        m_user.type("txtNewEnvelopeName", "Monarch");
        m_user.setChecked("chkAutoCalc", true);
        m_user.type("txtEnvHgt", "3.875");
        m_user.type("txtEnvWid", "7.5");
        m_user.press("save");
        verifyBrowsing();
        // The last four are calculated. On an 11 by 8.5 inch page, in tenths: (11 - 7.5) * 10 = 35
        // for RAddrCol and (8.5 - 3.875) / 2 * 10 = 23.125 for RAddrRow.
        QCOMPARE(stored("Monarch", "Height, Width, RAddrCol, RAddrRow, AddrCol, FIMCodeRow"),
                 (QVariantList{3.875, 7.5, 35.0, 23.125, 70.5, 21.125}));

        m_user.press("modify");
        m_user.type("txtColAdd", "72");
        m_user.press("save");
        QCOMPARE(stored("Monarch", "AddrCol"), QVariantList{72.0});
        // Still one row: the change updated Monarch instead of adding a second.
        QCOMPARE(stored("Monarch", "COUNT(*)"), QVariantList{1.0});
    }
};

QTEST_MAIN(TestEnvelopeServer)
#include "test_envelope_server.moc"
