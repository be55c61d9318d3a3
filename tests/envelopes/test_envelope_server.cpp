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
#include "framework/SetToolBar.h"
#include "framework/modDataControls.h"
#include "platform/MsgBox.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QtTest>

using namespace rolvek;

class TestEnvelopeServer : public QObject
{
    Q_OBJECT

    std::unique_ptr<test::TempProgramFolder> m_folder;
    std::unique_ptr<test::Seams> m_seams;
    std::unique_ptr<test::OwnDatabase> m_db;
    std::unique_ptr<QWidget> m_icons;
    frmEnvelope* m_form = nullptr;

    QLineEdit* field(const QString& name) const { return m_form->findChild<QLineEdit*>(name); }
    void click(const QString& key) { test::WindowDriver(m_form).press(key); }
    void type(const QString& name, const QString& value) { test::WindowDriver(m_form).type(name, value); }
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
        QVERIFY(QTest::qWaitForWindowExposed(m_form));
    }
    void cleanupTestCase()
    {
        if (frmEnvelope::loaded()) {
            SetDataChanged(m_form, false, 0);
            m_form->close();
            delete frmEnvelope::loaded();
        }
        EnvelopesRecordset = Recordset();
        DataConn = Connection();
        ControlDb.Close();
        m_db.reset();
    }

    void opensOnTheStockSizes()
    {
        QCOMPARE(field("txtNewEnvelopeName")->text(), QString("#10"));
        QCOMPARE(field("txtRowRet")->text(), QString("21.875"));
        QCOMPARE(recordState(m_form).RecCount[0], 5);
    }

    void duplicateNameIsRefused()
    {
        click("new");
        type("txtNewEnvelopeName", "A2");
        type("txtEnvHgt", "4.2");
        click("save");
        QCOMPARE(MsgBoxScript::last().text, QString("This record already exists in the database.\r\nEither use another "
                                                    "Name for your entry -or-\r\nCancel this ADD And modify The "
                                                    "original record"));
        QCOMPARE(recordState(m_form).TabMode[0], RecordMode::Add);
        QCOMPARE(stored("A2", "Height"), QVariantList{4.375});
        MsgBoxScript::queueAnswer(vbYes);
        click("cancel");
        QCOMPARE(recordState(m_form).TabMode[0], RecordMode::Browse);
    }

    void addsAndChangesASize()
    {
        click("new");
        type("txtNewEnvelopeName", "Monarch");
        m_form->findChild<QCheckBox*>("chkAutoCalc")->setChecked(true);
        type("txtEnvHgt", "3.875");
        type("txtEnvWid", "7.5");
        click("save");
        QCOMPARE(recordState(m_form).TabMode[0], RecordMode::Browse);
        QCOMPARE(stored("Monarch", "Height, Width, RAddrCol, RAddrRow, AddrCol, FIMCodeRow"),
                 (QVariantList{3.875, 7.5, 35.0, 23.125, 70.5, 21.125}));

        click("modify");
        type("txtColAdd", "72");
        click("save");
        QCOMPARE(stored("Monarch", "AddrCol"), QVariantList{72.0});
        QCOMPARE(stored("Monarch", "COUNT(*)"), QVariantList{1.0});
    }
};

QTEST_MAIN(TestEnvelopeServer)
#include "test_envelope_server.moc"
