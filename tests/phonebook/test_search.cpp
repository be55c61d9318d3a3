// The contact editor's search: the search dialog, a search by last name, company or phone number,
// Find Next, and the texts that must find nothing.
#include "PhonebookFixture.h"
#include "RunOnceWhen.h"
#include "WindowDriver.h"

#include "phonebook/SearchScreen.h"
#include "phonebook/frmPersonal.h"

#include <QtTest>

#include <functional>

using namespace rolvek;
using test::ContactRow;

namespace {

const QString InvalidPhone = "Invalid Phone Number entered.  Must be in the form 'AAA NNN-NNNN' where 'AAA' is the "
                             "Area Code (if used) and 'NNN-NNNN' is the 7-digit phone number.";

QString nothingFound(const QString& text)
{
    return "No information found for '" + text + "'\nBe sure the correct key and search function were specified";
}

// The address book every search runs on, in the editor's order: Adams, Brown, O'Brien, Olsen,
// Smith, Smyth, Zeta.
const QList<ContactRow>& book()
{
    static const QList<ContactRow> rows = {
        {{"LastName", "Smith"},
         {"FirstName", "Al"},
         {"CompanyName", "Acme Tools"},
         {"HomeAreaCode", "312"},
         {"HomePhone", "555-1234"}},
        {{"LastName", "Smyth"},
         {"FirstName", "Bo"},
         {"CompanyName", "Zenith"},
         {"WorkAreaCode", "212"},
         {"WorkPhone", "555-1234"}},
        {{"LastName", "Adams"}, {"FirstName", "Cy"}, {"CompanyName", "Big Acme"}, {"CarPhone", "555-9876"}},
        {{"LastName", "Olsen"}, {"FirstName", "Di"}, {"CompanyName", "100% Cotton"}},
        {{"LastName", "O'Brien"}, {"FirstName", "Ed"}, {"CompanyName", "Under_score"}},
        {{"LastName", "Brown"}, {"FirstName", "Fay"}},
        {{"LastName", "Zeta"}, {"FirstName", "Gil"}},
    };
    return rows;
}

} // namespace

class TestSearch : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<test::PhonebookFixture> m_fixture;
    QPointer<frmPersonal> m_editor;
    QString m_shownText; // the dialog's text when it came up

    test::WindowDriver editor() const { return test::WindowDriver(m_editor); }
    QString lastName() const { return editor().text("txtLastName"); }
    void press(const QString& key) const { editor().press(key); }
    // The contact shows as stored, and the editor takes every record command.
    void verifyBrowsing() const
    {
        QVERIFY(!editor().editable("txtLastName"));
        for (const char* key : {"movefirst", "movenext", "search", "findnext", "modify", "delete"})
            QVERIFY2(editor().offered(key), key);
        QVERIFY(!editor().offered("save"));
    }
    void moveTo(const QString& last)
    {
        press("movefirst");
        for (int i = 0; i < 10 && lastName() != last; ++i)
            press("movenext");
        QCOMPARE(lastName(), last);
    }
    // Runs `act` on the search dialog once it is up, while the editor waits for it.
    void whenDialogShown(std::function<void(SearchScreen*)> act)
    {
        const auto shown = [] {
            const SearchScreen* dialog = formSlot<SearchScreen>();
            return dialog && dialog->isVisible();
        };
        test::runOnceWhen(
            shown, [act] { act(formSlot<SearchScreen>()); }, this);
    }
    // Runs the search; the dialog, once up, gets the text and the option (-1: Cancel, -2: Escape).
    void search(const QString& text, int option)
    {
        whenDialogShown([this, text, option](SearchScreen* dialog) {
            const test::WindowDriver user(dialog);
            m_shownText = user.text("SearchText");
            user.type("SearchText", text);
            if (option == -2)
                QTest::keyClick(dialog->findChild<QWidget*>("SearchText"), Qt::Key_Escape);
            else
                user.press(option < 0 ? QString("cmdReturn") : QString("cmdOption_%1").arg(option));
        });
        MsgBoxScript::clear();
        press("search");
    }
    QStringList boxes() const { return test::PhonebookFixture::boxTexts(); }

private Q_SLOTS:
    void init()
    {
        m_fixture = std::make_unique<test::PhonebookFixture>();
        m_fixture->addContacts(book());
        m_editor = m_fixture->openEditor();
        QVERIFY(QTest::qWaitForWindowExposed(m_editor));
        moveTo("Brown");
    }
    void cleanup()
    {
        if (SearchScreen* dialog = formSlot<SearchScreen>())
            delete dialog;
        m_fixture.reset();
    }

    void findsTheFirstMatchInTheEditorsOrder_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("option");
        QTest::addColumn<QString>("found");
        QTest::addColumn<QString>("next"); // after Find Next
        // clang-format off
        QTest::newRow("last name anywhere") << "mit" << 0 << "Smith" << "Smith";
        QTest::newRow("star is any text") << "Sm*th" << 0 << "Smith" << "Smyth";
        QTest::newRow("any case") << "SMYTH" << 0 << "Smyth" << "Smyth";
        QTest::newRow("apostrophe kept") << "O'Brien" << 0 << "O'Brien" << "O'Brien";
        QTest::newRow("company") << "Acme" << 1 << "Adams" << "Smith";
        QTest::newRow("percent is itself") << "%" << 1 << "Olsen" << "Olsen";
        QTest::newRow("underscore is itself") << "r_s" << 1 << "O'Brien" << "O'Brien";
        QTest::newRow("area code in brackets") << "(212) 555-1234" << 2 << "Smyth" << "Smyth";
        QTest::newRow("area code") << "312 555-1234" << 2 << "Smith" << "Smith";
        QTest::newRow("number alone") << "555-9876" << 2 << "Adams" << "Adams";
        // clang-format on
    }
    void findsTheFirstMatchInTheEditorsOrder()
    {
        QFETCH(QString, text);
        QFETCH(int, option);
        search(text, option);
        QTEST(lastName(), "found");
        QCOMPARE(boxes(), QStringList());
        press("findnext");
        QTEST(lastName(), "next");
        QCOMPARE(editor().status(), QString("Viewing matching search records"));
    }

    // The last search holds while the editor is closed: opened again, Find Next goes on with it.
    void findNextAfterTheEditorIsOpenedAgain()
    {
        search("Sm*th", 0);
        QCOMPARE(lastName(), QString("Smith"));
        press("return");
        QTRY_VERIFY(!m_editor);
        m_editor = m_fixture->openEditor();
        QVERIFY(QTest::qWaitForWindowExposed(m_editor));
        QCOMPARE(lastName(), QString("Adams")); // a fresh opening starts at the first contact
        press("findnext");
        QCOMPARE(lastName(), QString("Smith"));
        press("findnext");
        QCOMPARE(lastName(), QString("Smyth"));
    }

    void nothingFoundReturnsToTheContactShownBefore_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("option");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("beeps"); // the box of a number of the wrong form comes without a beep
        // clang-format off
        QTest::newRow("no such name") << "Sm*q" << 0 << nothingFound("Sm%q") << true;
        QTest::newRow("a statement of SQL") << "' OR 1=1 --" << 0 << nothingFound("' OR 1=1 --") << true;
        QTest::newRow("percent in a name") << "%" << 0 << nothingFound("%") << true;
        QTest::newRow("apostrophe alone") << "'" << 1 << nothingFound("'") << true;
        QTest::newRow("unknown number") << "212 555-0000" << 2 << nothingFound("212 555-0000") << true;
        QTest::newRow("number of another area") << "415 555-9876" << 2 << nothingFound("415 555-9876") << true;
        QTest::newRow("twelve characters") << "212-555-1234" << 2 << InvalidPhone << false;
        QTest::newRow("seven characters") << "555 1234" << 2 << InvalidPhone << false;
        // clang-format on
    }
    void nothingFoundReturnsToTheContactShownBefore()
    {
        QFETCH(QString, text);
        QFETCH(int, option);
        search(text, option);
        const MsgBoxRecord box = MsgBoxScript::last();
        QTEST(box.text, "message");
        QCOMPARE(box.icon, int(vbExclamation));
        QTEST(box.beeped, "beeps");
        QCOMPARE(box.title, QString("Kestrove Maintenance"));
        QCOMPARE(MsgBoxScript::shown().size(), 1);
        QCOMPARE(lastName(), QString("Brown"));
        QCOMPARE(m_fixture->contactCount(), book().size());
        // Find Next after it keeps the contact shown and the window usable.
        press("findnext");
        QCOMPARE(lastName(), QString("Brown"));
        QCOMPARE(editor().text("txtFirstName"), QString("Fay"));
        verifyBrowsing();
    }

    // A name search that finds nothing is the search Find Next goes on with, now and after the
    // editor is opened again: it finds nothing either and says so. A phone number no contact has,
    // or one of the wrong form, names no contact to go on to: the search before it stays.
    void findNextAfterASearchThatFoundNothing_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("option");
        QTest::addColumn<QString>("next");      // after Find Next
        QTest::addColumn<QString>("reopened");  // after Find Next in the editor opened again
        QTest::addColumn<QStringList>("boxes"); // at each Find Next
        const QStringList allLocated{
            "All Records have been located.  Starting search at the beginning of the Recordset"};
        // clang-format off
        QTest::newRow("no such name")     << "Sm*q"         << 0 << "Smith" << "Adams" << allLocated;
        QTest::newRow("no such company")  << "xyzzy"        << 1 << "Smith" << "Adams" << allLocated;
        QTest::newRow("unknown number")   << "212 555-0000" << 2 << "Smyth" << "Smith" << QStringList();
        QTest::newRow("seven characters") << "555 1234"     << 2 << "Smyth" << "Smith" << QStringList();
        // clang-format on
    }
    void findNextAfterASearchThatFoundNothing()
    {
        QFETCH(QString, text);
        QFETCH(int, option);
        search("Sm*th", 0);
        QCOMPARE(lastName(), QString("Smith"));
        search(text, option);
        QCOMPARE(MsgBoxScript::shown().size(), 1);
        QCOMPARE(lastName(), QString("Smith"));
        MsgBoxScript::clear();
        press("findnext");
        QTEST(lastName(), "next");
        QTEST(boxes(), "boxes");
        press("return");
        QTRY_VERIFY(!m_editor);
        m_editor = m_fixture->openEditor();
        QVERIFY(QTest::qWaitForWindowExposed(m_editor));
        MsgBoxScript::clear();
        press("findnext");
        QTEST(lastName(), "reopened");
        QTEST(boxes(), "boxes");
        verifyBrowsing();
    }

    // Find Next matches the criterion on the contacts as they are now: a contact renamed out of
    // the match since the search is left out, one renamed into it is found.
    void findNextOnTheContactsAsTheyAreNow_data()
    {
        QTest::addColumn<QString>("renamed");
        QTest::addColumn<QString>("newName");
        QTest::addColumn<QString>("from"); // where Find Next starts
        QTest::addColumn<QString>("next");
        QTest::addColumn<QStringList>("boxes");
        const QStringList allLocated{
            "All Records have been located.  Starting search at the beginning of the Recordset"};
        QTest::newRow("out of the match") << "Smyth"
                                          << "Jones"
                                          << "Smith"
                                          << "Smith" << allLocated;
        QTest::newRow("into the match") << "Brown"
                                        << "Smale"
                                        << "Adams"
                                        << "Smale" << QStringList();
        QTest::newRow("into it, case aside") << "Zeta"
                                             << "SMOLL"
                                             << "Smyth"
                                             << "SMOLL" << QStringList();
    }
    void findNextOnTheContactsAsTheyAreNow()
    {
        QFETCH(QString, renamed);
        QFETCH(QString, newName);
        QFETCH(QString, from);
        search("Sm", 0);
        QCOMPARE(lastName(), QString("Smith"));
        moveTo(renamed);
        press("modify");
        editor().type("txtLastName", newName);
        press("save");
        QCOMPARE(boxes(), QStringList());
        verifyBrowsing();
        moveTo(from);
        MsgBoxScript::clear();
        press("findnext");
        QTEST(lastName(), "next");
        QTEST(boxes(), "boxes");
        QCOMPARE(editor().status(), QString("Viewing matching search records"));
    }

    // The contact found is deleted before Find Next: the one shown stays.
    void findNextWhenTheMatchesAreGone()
    {
        search("Zeta", 0);
        QCOMPARE(lastName(), QString("Zeta"));
        press("delete"); // Yes, the default answer
        moveTo("Brown");
        MsgBoxScript::clear();
        press("findnext");
        QCOMPARE(lastName(), QString("Brown"));
        verifyBrowsing();
        QCOMPARE(m_fixture->contactCount(), book().size() - 1);
    }

    void emptyTextOrCancelSearchesNothing_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("option");
        // clang-format off
        QTest::newRow("empty text") << "" << 0;
        QTest::newRow("cancel") << "Smith" << -1;
        QTest::newRow("escape") << "Smith" << -2;
        // clang-format on
    }
    void emptyTextOrCancelSearchesNothing()
    {
        QFETCH(QString, text);
        QFETCH(int, option);
        search(text, option);
        QCOMPARE(lastName(), QString("Brown"));
        QVERIFY(MsgBoxScript::shown().isEmpty());
        QVERIFY(!formSlot<SearchScreen>() || !formSlot<SearchScreen>()->isVisible());
    }

    // Each opening answers for itself: a Cancel after a search does not search again.
    void cancelAfterASearchStaysPut()
    {
        search("Zeta", 0);
        QCOMPARE(lastName(), QString("Zeta"));
        moveTo("Brown");
        search("Zeta", -1);
        QCOMPARE(lastName(), QString("Brown"));
        search("Adams", -1);
        QCOMPARE(lastName(), QString("Brown"));
        QVERIFY(MsgBoxScript::shown().isEmpty());
    }

    void dialogKeepsItsTextOnlyAfterCancel()
    {
        search("Zeta", -1);
        QVERIFY(formSlot<SearchScreen>()); // hidden, not unloaded
        search("Zeta", 0);
        QCOMPARE(m_shownText, QString("Zeta"));
        QCOMPARE(lastName(), QString("Zeta"));
        QVERIFY(!formSlot<SearchScreen>()); // an option unloads it
        search("Adams", 0);
        QCOMPARE(m_shownText, QString());
    }

    void dialogShowsTheCallersOptions()
    {
        QStringList captions;
        QString caption;
        QString status;
        whenDialogShown([&](SearchScreen* dialog) {
            caption = dialog->windowTitle();
            const test::WindowDriver user(dialog);
            for (int i = 0; i < 3; ++i)
                captions << user.text(QString("SearchLabel_%1").arg(i));
            // The text field's hint comes with its focus, which follows the activation of the window
            // shown; the dialog is closed whatever it read, so a wrong hint cannot hang the test.
            if (QTest::qWaitForWindowActive(dialog))
                (void)QTest::qWaitFor([&] { return !user.status().isEmpty(); }, 2000);
            status = user.status();
            user.press("cmdReturn");
        });
        press("search");
        QCOMPARE(caption, QString("Search Screen"));
        QCOMPARE(captions, (QStringList{"Search for Last Name", "Search for Company Name", "Search for Phone Number"}));
        QCOMPARE(status, QString("Enter search argument described under 'Search Option'"));
    }
};

QTEST_MAIN(TestSearch)
#include "test_search.moc"
