// Windows open side by side keep their own record modes and unsaved changes: what one window
// does never changes another's, and the program's own unloading asks nothing.
#include "PhonebookFixture.h"
#include "WindowDriver.h"

#include "common/FatalError.h"
#include "common/Services.h"
#include "data/modOpenDatabases.h"
#include "envelopes/frmEnvelope.h"
#include "platform/dialogs/MsgBox.h"
#include "platform/RtError.h"
#include "shell/frmLogoff.h"

#include <QPointer>
#include <QtTest>

using namespace rolvek;

namespace {

const QString ReturnText = "Fields have been modified.\r\nExit without updating?\r\n";

struct StoredEnvelope
{
    double height = 0;
    double width = 0;
    bool operator==(const StoredEnvelope&) const = default;
};

} // namespace

class TestWindowState : public QObject
{
    Q_OBJECT

    std::unique_ptr<test::PhonebookFixture> m_fixture;
    QPointer<frmEnvelope> m_envelopes;
    test::WindowDriver m_user; // on the envelope editor

    std::optional<StoredEnvelope> stored(const QString& name) const
    {
        Recordset rs = m_fixture->contacts().OpenRecordset("SELECT Height, Width FROM Envelopes WHERE Name = ?",
                                                           CursorType::Static, LockType::ReadOnly, {name});
        if (rs.atEOF())
            return std::nullopt;
        return StoredEnvelope{rs.field("Height").toDouble(), rs.field("Width").toDouble()};
    }
    int envelopeCount() const { return m_fixture->count("SELECT COUNT(*) AS n FROM Envelopes"); }

    void openEnvelopes()
    {
        m_envelopes = frmEnvelope::showModeless(m_fixture->mainWindow.get());
        m_user.setWindow(m_envelopes);
        QVERIFY(QTest::qWaitForWindowExposed(m_envelopes));
    }

    // The user opens the contact editor from the main window and leaves it by Return.
    void visitContactEditor()
    {
        frmPersonal* editor = m_fixture->openEditor();
        QVERIFY(editor);
        test::WindowDriver(editor).press("return");
        QTRY_VERIFY(!m_fixture->editor || !m_fixture->editor->isVisible());
        m_envelopes->activateWindow();
    }

    // The shown envelope's height changed, as a user does it through Modify.
    void changeShownHeight(const QString& height)
    {
        m_user.press("modify");
        m_user.type("txtEnvHgt", height);
        QVERIFY(m_user.offered("save"));
    }

private Q_SLOTS:
    void init()
    {
        m_fixture = std::make_unique<test::PhonebookFixture>();
        m_fixture->addNamed({"Doe,Jane", "Roe,Richard"});
        openEnvelopes();
        MsgBoxScript::clear();
    }

    void cleanup()
    {
        if (m_envelopes)
            delete m_envelopes;
        sharedRecordsets().EnvelopesRecordset = Recordset();
        m_fixture.reset();
    }

    // A new envelope typed before the contact editor opened and closed is still a new row.
    void newEnvelopeStaysNewAcrossTheContactEditor()
    {
        const std::optional<StoredEnvelope> ten = stored("#10");
        QVERIFY(ten);
        const int before = envelopeCount();
        m_user.press("new");
        m_user.type("txtNewEnvelopeName", "Invitation");
        m_user.setChecked("chkAutoCalc", true); // the layout fits the size
        m_user.type("txtEnvHgt", "4");
        m_user.type("txtEnvWid", "8.875");
        visitContactEditor();
        m_user.press("save");

        QCOMPARE(test::PhonebookFixture::boxTexts(), QStringList());
        QCOMPARE(envelopeCount(), before + 1);
        QCOMPARE(stored("Invitation"), (StoredEnvelope{4, 8.875}));
        QCOMPARE(stored("#10"), ten);
    }

    // An edit pending in one window is still asked about after another window was used.
    void pendingEditIsAskedAboutAfterTheContactEditor()
    {
        const QString name = m_user.text("txtNewEnvelopeName");
        const std::optional<StoredEnvelope> before = stored(name);
        changeShownHeight("7.5");
        visitContactEditor();
        MsgBoxScript::clear();
        MsgBoxScript::queueAnswer(vbCancel);
        m_user.press("return");

        QCOMPARE(MsgBoxScript::shown().size(), 1);
        QCOMPARE(MsgBoxScript::last().text, ReturnText);
        QVERIFY(m_envelopes && m_envelopes->isVisible());
        QCOMPARE(m_user.text("txtEnvHgt"), QString("7.5"));
        QCOMPARE(stored(name), before);
    }

    // An edit pending in the contact editor is the editor's own: the untouched envelope editor
    // moves without a question, and the editor still asks about its edit.
    void untouchedWindowMovesWithoutAQuestion()
    {
        const test::WindowDriver editor(m_fixture->openEditor());
        editor.press("modify");
        editor.typeOn("txtFirstName", "x");
        MsgBoxScript::clear();

        m_envelopes->activateWindow();
        const QString first = m_user.text("txtNewEnvelopeName");
        m_user.press("movenext");
        QCOMPARE(MsgBoxScript::shown().size(), 0);
        QVERIFY(m_user.text("txtNewEnvelopeName") != first);

        editor.press("return");
        QCOMPARE(MsgBoxScript::shown().size(), 1);
        QVERIFY(editor.window()->isVisible());
    }

    // The program's unloading closes a window with an edit pending without a question.
    void logoffWithAnEditPendingAsksNothing()
    {
        const QString name = m_user.text("txtNewEnvelopeName");
        const std::optional<StoredEnvelope> before = stored(name);
        changeShownHeight("7.5");
        MsgBoxScript::clear();
        frmLogoff::setTickInterval(2);
        frmLogoff::showModal();
        frmLogoff::setTickInterval(frmLogoff::TickMs);

        QCOMPARE(MsgBoxScript::shown().size(), 0);
        QTRY_VERIFY(!m_envelopes);
        QVERIFY(!DataConn.isOpen());
        QCOMPARE(stored(name), before);
    }

    // The fatal report ends the program after its own box alone, edit pending or not.
    void fatalReportWithAnEditPendingAsksNothingMore()
    {
        changeShownHeight("7.5");
        MsgBoxScript::clear();
        const auto services = common::services;
        common::services.unloadAllForms = UnloadAllForms;
        ReportUnexpectedError("frmEnvelope:test", RtError(Err::InvalidProcedureCall, "Invalid procedure call"));
        common::services = services;

        QCOMPARE(MsgBoxScript::shown().size(), 1);
        QCOMPARE(MsgBoxScript::last().icon, int(vbCritical));
        QCOMPARE(m_fixture->seams.endCount(), 1);
        QTRY_VERIFY(!m_envelopes);
    }
};

QTEST_MAIN(TestWindowState)
#include "test_windowstate.moc"
