// The ZIP+4 lookup: the query it sends, how it reads the postal service's page, and what the
// contact editor's ZIP fields do with the answer. The page is served on loopback.
#include "../platform/test_http_server.h"
#include "TestSupport.h"
#include "PhonebookFixture.h"
#include "WindowDriver.h"
#include "common/ProgramIdentity.h"

#include "phonebook/ZipPlus4.h"
#include "phonebook/frmPersonal.h"
#include "platform/settings/Registry.h"

#include <QApplication>
#include <QTabWidget>
#include <QtTest>

using namespace rolvek;
using test::ContactRow;

namespace {

// The lookup has to show exactly this text whenever it returns no code. Three tests compare the
// box with it, so a change of wording in the lookup must be made here too.
const QString NoZip = "Unable to obtain ZIP+4 Information: Invalid or Incomplete Address Information";

// The results page as the service lays it out: the address is echoed once with its state, and the
// result line shows the state again before the code.
QByteArray resultsPage(const QString& state, const QString& code)
{
    // The state sits between one non-breaking blank and two. The same marker goes into the echoed
    // address and into the result line, so only the text after its second appearance is the code.
    const QString marker = "&nbsp;" + state + "&nbsp;&nbsp;";
    return QString("<html><body><p>You entered: SPRINGFIELD" + marker +
                   "</p><table><tr><td>123 MAIN ST<br>"
                   "SPRINGFIELD" +
                   marker + code + "</td></tr></table></body></html>")
        .toUtf8();
}

// Expects its arguments already encoded, since it inserts them as they are. The result is used
// both as the route a page is served under and as the request expected on the server, so the order
// of the keys and the empty ones count.
QString query(const QString& street, const QString& city, const QString& state)
{
    return "/zip4/zcl_0_results.jsp?visited=1&pagenumber=0&firmname=&address2=" + street + "&address1=&city=" + city +
           "&state=" + state + "&urbanization=&zip5=&submit.x=6&submit.y=15";
}

} // namespace

class TestZipPlus4 : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<test::PhonebookFixture> m_fixture;
    std::unique_ptr<test::WindowInUse> m_inUse;
    std::unique_ptr<test::TestServer> m_server;
    // A QPointer turns null by itself when the window is destroyed, so no stale pointer is carried
    // from one test into the next.
    QPointer<frmPersonal> m_editor;

    // Builds a new driver around the current window at each call, so m_editor must be set before
    // this or field() is used.
    test::WindowDriver editor() const { return test::WindowDriver(m_editor); }
    QWidget* field(const char* name) const { return editor().find(name); }
    // The path is registered with its query string, exactly as query() builds it.
    void serve(const QString& path, const QByteArray& page)
    {
        m_server->routes[path] = test::Route{200, page, {}, false, -1};
    }

private Q_SLOTS:
    // Qt Test runs this before each data row too, so every row starts with its own fixture and
    // with a server that has no routes and no recorded requests.
    void init()
    {
        m_fixture = std::make_unique<test::PhonebookFixture>();
        m_server = std::make_unique<test::TestServer>();
        // Sends the lookup to the loopback server. The site ends in a slash, yet the recorded
        // requests are expected to begin with a single one, as in query().
        SaveSetting(program().ExeName, "Web", "ZIP4Site", m_server->base() + "/");
        // The title given here is the one noCodeTellsTheUser expects on the message box.
        m_inUse = std::make_unique<test::WindowInUse>("Kestrove Maintenance");
    }
    void cleanup()
    {
        m_server.reset();
        m_fixture.reset();
    }

    // Blanks turn into plus signs and reserved characters into percent codes, so a typed value
    // cannot alter the shape of the query.
    void encodesFields_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("encoded");
        // clang-format off
        QTest::newRow("three words") << "123 Main St" << "123+Main+St";
        // Carriage return and line feed are replaced one by one, hence the two plus signs in a
        // row.
        QTest::newRow("line break") << "Main St\r\nApt 4" << "Main+St++Apt+4";
        QTest::newRow("tab") << "Main\tSt" << "Main+St";
        QTest::newRow("ampersand adds no key") << "A&B Building" << "A%26B+Building";
        // A typed plus must become %2B, because a bare plus in a query stands for a blank.
        QTest::newRow("query characters") << "#4 =5% +6" << "%234+%3D5%25+%2B6";
        // Accented letters go out as their UTF-8 bytes: é is the two bytes C3 A9 and becomes
        // %C3%A9.
        QTest::newRow("slash and accents") << "1/2 Rue Été" << "1%2F2+Rue+%C3%89t%C3%A9";
        QTest::newRow("plain") << "IL" << "IL";
        // clang-format on
    }
    void encodesFields()
    {
        QFETCH(QString, value);
        QTEST(URLEncodeField(value), "encoded");
    }

    // These rows go straight to the page reader, without server or message box. An empty code
    // means that the page held none that counts.
    void readsTheCodeAfterTheSecondMarker_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("code");
        // clang-format off
        QTest::newRow("found") << QString(resultsPage("IL", "62701-1234")) << "IL" << "62701-1234";
        // The page shows IL while the state is given as il, so the marker has to be found
        // regardless of case.
        QTest::newRow("state typed in lower case") << QString(resultsPage("IL", "62701-1234")) << "il" << "62701-1234";
        QTest::newRow("leading zero") << QString(resultsPage("MA", "02134-0001")) << "MA" << "02134-0001";
        // A blank between the five and the four digits is accepted as well as a hyphen, and comes
        // back unchanged.
        QTest::newRow("separator kept") << QString(resultsPage("IL", "62701 1234")) << "IL" << "62701 1234";
        // A part made of zeros alone is no code, whichever of the two parts it is. The leading
        // zero of 02134 above does no harm.
        QTest::newRow("zip of zeros") << QString(resultsPage("IL", "00000-1234")) << "IL" << "";
        QTest::newRow("plus four of zeros") << QString(resultsPage("IL", "62701-0000")) << "IL" << "";
        // With the address echoed but no result line there is no second marker, so the code behind
        // the first one must not be taken.
        QTest::newRow("marker once") << "<p>SPRINGFIELD&nbsp;IL&nbsp;&nbsp;62701-1234</p>" << "IL" << "";
        QTest::newRow("another state") << QString(resultsPage("IN", "46201-1234")) << "IL" << "";
        // After 627 the page goes on with its closing tags, which must not be read as the rest of
        // the code.
        QTest::newRow("page ends early") << QString(resultsPage("IL", "627")) << "IL" << "";
        // clang-format on
    }
    void readsTheCodeAfterTheSecondMarker()
    {
        QFETCH(QString, page);
        QFETCH(QString, state);
        QTEST(ZipPlus4FromPage(page, state), "code");
    }

    void asksThePageWithTheEncodedAddress()
    {
        const QString path = query("123+Main+St", "Springfield", "IL");
        serve(path, resultsPage("IL", "62701-1234"));
        QCOMPARE(GetZipPlus4("123 Main St", "Springfield", "IL"), QString("62701-1234"));
        QCOMPARE(m_server->requested, QStringList{path});
        QVERIFY(MsgBoxScript::shown().isEmpty());
        // The lookup may leave no override cursor behind, as it would stay over every window of
        // the program.
        QCOMPARE(QApplication::overrideCursor(), nullptr);
    }

    // A bare ampersand would end address2 after the A and start a new key with the rest of the
    // street.
    void anAmpersandInTheAddressStaysInItsKey()
    {
        const QString path = query("A%26B+Building", "Springfield", "IL");
        serve(path, resultsPage("IL", "62701-1234"));
        QCOMPARE(GetZipPlus4("A&B Building", "Springfield", "IL"), QString("62701-1234"));
        QCOMPARE(m_server->requested, QStringList{path});
    }

    void noCodeTellsTheUser_data()
    {
        QTest::addColumn<QString>("how");
        // clang-format off
        QTest::newRow("refused code") << "refused";
        QTest::newRow("page of another layout") << "layout";
        QTest::newRow("error page") << "404";
        QTest::newRow("no answer") << "closed";
        // clang-format on
    }
    void noCodeTellsTheUser()
    {
        QFETCH(QString, how);
        const QString path = query("1+Elm+St", "Springfield", "IL");
        // The row "404" matches none of these branches: the server keeps running but has no page
        // for the path. Closing the server instead leaves nobody to answer.
        if (how == "refused")
            serve(path, resultsPage("IL", "00000-1234"));
        else if (how == "layout")
            serve(path, "<html>Please try again later</html>");
        else if (how == "closed")
            m_server->close();
        // All four causes look the same to the caller: an empty string, after exactly one box.
        QCOMPARE(GetZipPlus4("1 Elm St", "Springfield", "IL"), QString());
        const MsgBoxRecord box = MsgBoxScript::last();
        QCOMPARE(box.text, NoZip);
        QCOMPARE(box.icon, int(vbInformation));
        QCOMPARE(box.title, QString("Kestrove Maintenance"));
        QCOMPARE(MsgBoxScript::shown().size(), 1);
        QCOMPARE(QApplication::overrideCursor(), nullptr);
    }

    // The page's answer is only taken when it is five digits and four digits: a code that merely
    // reads as two numbers is not found, and nothing of it reaches the editor.
    void onlyDigitsAreACode_data()
    {
        QTest::addColumn<QString>("code");
        // clang-format off
        QTest::newRow("right-to-left override") << QString::fromUtf8("60601\u202E1234");
        // The length is given because the text contains a nul, at which fromUtf8 would otherwise
        // stop.
        QTest::newRow("nul and blank") << QString::fromUtf8("60601\0 1234", 11);
        QTest::newRow("line break") << "60601\n1234";
        // Five characters, a hyphen and four more: the lengths are right, so only a check of each
        // character can refuse it.
        QTest::newRow("blanks between digits") << "1 2 3-4567";
        QTest::newRow("sign") << "+6060-1234";
        QTest::newRow("letters in the four") << "60601-12a4";
        QTest::newRow("decimal point") << "6060.-1234";
        QTest::newRow("exponent") << "6e301-1234";
        // Unicode counts these as digits, so the check has to accept 0 to 9 alone.
        QTest::newRow("full-width digits") << QString::fromUtf8("60601-\uFF11\uFF12\uFF13\uFF14");
        // clang-format on
    }
    void onlyDigitsAreACode()
    {
        QFETCH(QString, code);
        const QString path = query("1+Elm+St", "Chicago", "IL");
        serve(path, resultsPage("IL", code));
        QCOMPARE(GetZipPlus4("1 Elm St", "Chicago", "IL"), QString());
        QCOMPARE(MsgBoxScript::shown().size(), 1);
        QCOMPARE(MsgBoxScript::last().text, NoZip);
        QCOMPARE(m_server->requested, QStringList{path});
    }

    // ---- The editor's ZIP fields ----

    void doubleClickOffersTheCodeWhileEditing_data()
    {
        // An empty command leaves the editor browsing, and answer 0 means that no reply is queued
        // because no question is expected.
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("zip");
        // clang-format off
        QTest::newRow("modify, Yes") << "modify" << int(vbYes) << "62701-1234";
        QTest::newRow("modify, No") << "modify" << int(vbNo) << "62701";
        QTest::newRow("browse") << "" << 0 << "62701";
        // clang-format on
    }
    void doubleClickOffersTheCodeWhileEditing()
    {
        QFETCH(QString, command);
        QFETCH(int, answer);
        m_fixture->addContacts({ContactRow{{"LastName", "Adams"},
                                           {"Street", "123 Main St"},
                                           {"City", "Springfield"},
                                           {"State", "IL"},
                                           {"Zip", "62701"}}});
        serve(query("123+Main+St", "Springfield", "IL"), resultsPage("IL", "62701-1234"));
        m_editor = m_fixture->openEditor();
        QVERIFY(QTest::qWaitForWindowExposed(m_editor));
        if (!command.isEmpty())
            editor().press(command);
        // Drops boxes recorded while the editor opened, so that those found below come from the
        // double click.
        MsgBoxScript::clear();
        // The reply must be queued before the double click, because the question is asked and
        // answered while that event is being handled.
        if (answer)
            MsgBoxScript::queueAnswer(answer);
        QTest::mouseDClick(field("txtZip"), Qt::LeftButton);
        // The page is asked for in browse mode as well. What browsing leaves out is the offer to
        // change the field.
        QCOMPARE(m_server->requested.size(), 1);
        if (command.isEmpty()) {
            QVERIFY(MsgBoxScript::shown().isEmpty());
        } else {
            const MsgBoxRecord box = MsgBoxScript::last();
            QCOMPARE(box.text, QString("Do you want to update the zipcode to '62701-1234'"));
            QCOMPARE(box.icon, int(vbQuestion));
        }
        QTEST(editor().text("txtZip"), "zip");
        // The code taken is a change of the user's, which Save stores.
        QCOMPARE(editor().offered("save"), answer == vbYes);
        if (answer == vbYes) {
            editor().press("save");
            QCOMPARE(m_fixture->stored("Adams", "Zip").toString(), QString("62701-1234"));
        }
    }

    // If the first line starts with a number, both lines are joined as the street. Otherwise the
    // second line is sent alone, and a leading 0 counts as no number, so "0 Pier Road" gives way
    // to "Dock 4".
    void officeStreetLine_data()
    {
        QTest::addColumn<QString>("line1");
        QTest::addColumn<QString>("line2");
        QTest::addColumn<QString>("street");
        // clang-format off
        QTest::newRow("numbered first line") << "123 Main St" << "Suite 100" << "123+Main+St+Suite+100";
        QTest::newRow("building name") << "Acme Building" << "9 Pier Rd" << "9+Pier+Rd";
        QTest::newRow("zero is no number") << "0 Pier Road" << "Dock 4" << "Dock+4";
        // clang-format on
    }
    void officeStreetLine()
    {
        QFETCH(QString, line1);
        QFETCH(QString, line2);
        QFETCH(QString, street);
        m_fixture->addContacts({ContactRow{{"LastName", "Adams"},
                                           {"CompanyAddr1", line1},
                                           {"CompanyAddr2", line2},
                                           {"CompanyCity", "Springfield"},
                                           {"CompanyState", "IL"}}});
        m_editor = m_fixture->openEditor();
        QVERIFY(QTest::qWaitForWindowExposed(m_editor));
        // The company ZIP field is on the second tab, which has to be in front before the field
        // can be clicked.
        editor().find<QTabWidget>("SSTab1")->setCurrentIndex(1);
        MsgBoxScript::clear();
        QTest::mouseDClick(field("txtCompanyZip"), Qt::LeftButton);
        QCOMPARE(m_server->requested, QStringList{query(street, "Springfield", "IL")});
        // No page is served here, so the lookup ends in this box. The request it sent is what the
        // rows differ in.
        QCOMPARE(MsgBoxScript::last().text, NoZip);
    }

    // A ZIP that already has its four extra digits is not looked up: the double click sends no
    // request and asks nothing.
    void fullCodeOnlyBeeps()
    {
        m_fixture->addContacts({ContactRow{{"LastName", "Adams"}, {"Zip", "62701-1234"}}});
        m_editor = m_fixture->openEditor();
        QVERIFY(QTest::qWaitForWindowExposed(m_editor));
        MsgBoxScript::clear();
        QTest::mouseDClick(field("txtZip"), Qt::LeftButton);
        QVERIFY(m_server->requested.isEmpty());
        QVERIFY(MsgBoxScript::shown().isEmpty());
    }
};

QTEST_MAIN(TestZipPlus4)
#include "test_zipplus4.moc"
