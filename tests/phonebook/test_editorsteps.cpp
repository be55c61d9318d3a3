// The contact editor's own steps as the user meets them: what its activation does when the user
// comes back to it from the search dialog or the addressing window, where Tab goes on its tabs, and
// how a value longer than its box is shown.
#include "PhonebookFixture.h"
#include "RunOnceWhen.h"
#include "WindowDriver.h"

#include "envelopes/frmAddress.h"
#include "phonebook/SearchScreen.h"
#include "phonebook/frmPersonal.h"

#include <QApplication>
#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QtTest>

#include <functional>

using namespace rolvek;
using test::ContactRow;

namespace {

// Runs `act` once a window of the class is up, while the editor waits for it.
template <class W> void whenShown(QObject* owner, std::function<void(W*)> act)
{
    const auto shown = [] {
        const W* window = formSlot<W>();
        return window && window->isVisible() && window->isActiveWindow();
    };
    test::runOnceWhen(
        shown, [act] { act(formSlot<W>()); }, owner);
}

const QString LongStreet = QStringLiteral("Sabcdefghijklmnopqrs tuvwxyz 0123456789 Long Winding Boulevard, "
                                          "Building Seven, Suite 1200, Back Entrance");

} // namespace

class TestEditorSteps : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<test::PhonebookFixture> m_fixture;
    QPointer<frmPersonal> m_editor;
    test::WindowDriver m_user;

    void openEditor()
    {
        m_editor = m_fixture->openEditor();
        m_user.setWindow(m_editor);
        QVERIFY(QTest::qWaitForWindowActive(m_editor));
        MsgBoxScript::clear();
    }
    QTabWidget* tabs() const { return m_user.find<QTabWidget>("SSTab1"); }
    QString focusName() const
    {
        QWidget* w = QApplication::focusWidget();
        return w ? w->objectName() : QString("<none>");
    }
    // The controls Tab comes to from the focus, as many as asked for.
    QStringList tabbing(int presses) const
    {
        QStringList names;
        for (int i = 0; i < presses; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            names << focusName();
        }
        return names;
    }

private Q_SLOTS:
    void init()
    {
        m_fixture = std::make_unique<test::PhonebookFixture>();
        m_fixture->addContacts({
            ContactRow{{"LastName", "Adams"}, {"FirstName", "Cy"}, {"CompanyName", "Big Acme"}},
            ContactRow{{"LastName", "Smith"},
                       {"FirstName", "Al"},
                       {"Street", "1 Main St"},
                       {"CompanyName", "Acme Tools"},
                       {"WorkAreaCode", "503"},
                       {"WorkPhone", "555-9876"}},
        });
    }
    void cleanup()
    {
        if (SearchScreen* dialog = formSlot<SearchScreen>())
            delete dialog;
        m_fixture.reset();
    }

    // Back from the search dialog the editor is activated again: in browse mode it shows the Home
    // tab with the focus in the salutation, so a search started on the Office tab shows the contact
    // found on the Home tab.
    void aSearchFromTheOfficeTabShowsTheHomeTab()
    {
        openEditor();
        tabs()->setCurrentIndex(1);
        QCOMPARE(tabs()->currentIndex(), 1);
        whenShown<SearchScreen>(this, [](SearchScreen* dialog) {
            const test::WindowDriver user(dialog);
            user.type("SearchText", "Smith");
            user.press("cmdOption_0");
        });
        m_user.press("search");
        m_editor->activateWindow(); // as the window manager does once the dialog has gone
        QTRY_COMPARE(tabs()->currentIndex(), 0);
        QCOMPARE(m_user.text("txtLastName"), QString("Smith"));
        QTRY_COMPARE(focusName(), QString("txtSalutation"));
        QCOMPARE(test::PhonebookFixture::boxTexts(), QStringList());
    }

    // Address on the Office tab and RETURN in the addressing window: the editor is back on the
    // Home tab with the contact it showed.
    void backFromTheAddressingWindowOnTheHomeTab()
    {
        openEditor();
        m_user.press("movenext");
        tabs()->setCurrentIndex(1);
        bool shown = false;
        whenShown<frmAddress>(this, [&shown](frmAddress* address) {
            shown = true;
            test::WindowDriver(address).press("cmdReturn");
        });
        m_user.press("cmdAddress_1");
        QVERIFY(shown);
        QTRY_VERIFY(m_editor->isActiveWindow());
        QTRY_COMPARE(tabs()->currentIndex(), 0);
        QCOMPARE(m_user.text("txtLastName"), QString("Smith"));
        QTRY_COMPARE(focusName(), QString("txtSalutation"));
    }

    // While the Office tab is being edited, coming back keeps it, with a beep and the typed text.
    void backWhileEditingKeepsTheOfficeTab()
    {
        openEditor();
        tabs()->setCurrentIndex(1);
        m_user.press("modify");
        m_user.type("txtCompanyName", "Acme Works");
        whenShown<SearchScreen>(this, [](SearchScreen* dialog) { test::WindowDriver(dialog).press("cmdReturn"); });
        SearchScreen::ask({"Search for Last Name", "Search for Company Name", "Search for Phone Number"});
        m_editor->activateWindow(); // as the window manager does once the dialog has gone
        QTRY_VERIFY(m_editor->isActiveWindow());
        QCOMPARE(tabs()->currentIndex(), 1);
        QCOMPARE(m_user.text("txtCompanyName"), QString("Acme Works"));
    }

    // In browse mode the fields are locked and take no Tab: Tab goes from the salutation the
    // activation chose to the tab strip and the tab's buttons, round and round, on either tab.
    void tabInBrowseModeReachesTheButtons()
    {
        openEditor();
        QCOMPARE(focusName(), QString("txtSalutation"));
        const QStringList home = tabbing(10);
        for (const char* name : {"qt_tabwidget_tabbar", "cmdAddress_0", "cmdCopy_0", "cmdDial_0", "cmdDial_2"})
            QVERIFY2(home.count(name) == 2, qPrintable(home.join(' ')));
        m_user.press("movenext");
        tabs()->setCurrentIndex(1);
        MsgBoxScript::clear();
        const QStringList office = tabbing(8);
        for (const char* name : {"qt_tabwidget_tabbar", "cmdAddress_1", "cmdCopy_1", "cmdDial_1"})
            QVERIFY2(office.count(name) == 2, qPrintable(office.join(' ')));
        // Tab onto the dial button dials the office number.
        QTRY_VERIFY(m_user.status().startsWith("dial Office Phone Number: 503 555-9876") ||
                    test::WindowDriver::boxTexts().join('\n').contains("COM"));
    }

    // Editing, Tab goes through the open fields and on to the buttons.
    void tabWhileEditingReachesTheButtons()
    {
        openEditor();
        m_user.press("modify");
        m_user.focus("txtBirthDate");
        const QStringList after = tabbing(4);
        QVERIFY2(after.contains("cmdAddress_0") && after.contains("cmdCopy_0"), qPrintable(after.join(' ')));
    }

    // Each box shows the start of its text when the contact is shown, also after moving away and back.
    void longValuesShowTheirStart()
    {
        m_fixture->addContacts({ContactRow{{"LastName", "Baker" + LongStreet}, {"Street", LongStreet}}});
        openEditor();
        m_user.press("movenext");
        QCOMPARE(m_user.text("txtStreet"), LongStreet);
        m_user.press("movelast");
        m_user.press("moveprior");
        QCOMPARE(m_user.text("txtStreet"), LongStreet);
        for (const char* name : {"txtStreet", "txtLastName"}) {
            auto* box = m_user.find<QLineEdit>(name);
            QVERIFY2(box->fontMetrics().horizontalAdvance(box->text()) > box->width(), name);
            QCOMPARE(box->cursorPosition(), 0);
            // The first character is where the box begins to draw.
            QVERIFY2(box->inputMethodQuery(Qt::ImCursorRectangle).toRect().left() < box->width() / 4, name);
        }
    }
};

QTEST_MAIN(TestEditorSteps)
#include "test_editorsteps.moc"
