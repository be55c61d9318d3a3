/*
 * Checks how a support message reaches the mail program: SendSupportEMail returns 0 or -1, and the
 * recorded Shell calls and message boxes show what it did on the way. The mailto link is compared
 * character by character, because its encoding keeps typed text from turning into extra headers.
 */
#include "TestSupport.h"

#include "common/ProgramIdentity.h"
#include "data/modOpenControlDB.h"
#include "platform/dialogs/MsgBox.h"
#include "platform/system/Shell.h"
#include "shell/modSendEMail.h"

#include <QUrl>
#include <QUrlQuery>
#include <QtTest>

using namespace rolvek;

class TestEMail : public QObject
{
    Q_OBJECT
    // The window the routines under test show their boxes from.
    std::unique_ptr<test::WindowInUse> m_inUse;

private Q_SLOTS:
    // Runs before each test and each data row, and so restores the address that
    // noSupportAddressDoesNothing clears.
    void init()
    {
        program().ExeName = "rolvek";
        m_inUse = std::make_unique<test::WindowInUse>("Main Menu");
        settings().SupportEMail = "support@rolvek.example";
    }

    void noSupportAddressDoesNothing()
    {
        test::Seams seams;
        settings().SupportEMail.clear();
        QCOMPARE(SendSupportEMail(), -1);
        QVERIFY(Shell::Script::calls().isEmpty());
        QVERIFY(MsgBoxScript::shown().isEmpty());
    }

    void handsMessageToMailProgram_data()
    {
        // An empty subject gives the standard inquiry text and an empty body leaves out the body
        // field. A subject of the caller's own gets " - rolvek" added.
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("mailto");
        // clang-format off
        QTest::newRow("as every caller sends it") << "" << "" << "mailto:support@rolvek.example?subject=Technical%20Support%20Inquiry%3A%20rolvek";
        // The line break becomes %0D%0A and "&" becomes %26; a bare "&" would end the body and
        // begin another field. The two adjacent literals join to "Line%20one".
        QTest::newRow("own subject and body") << "Labels" << "Line one\r\nA & B = C?" << "mailto:support@rolvek.example?subject=Labels%20-%20rolvek&body=Line%" "20one%0D%0AA%20%26%20B%20%3D%20C%3F";
        // clang-format on
    }
    void handsMessageToMailProgram()
    {
        QFETCH(QString, subject);
        QFETCH(QString, body);
        QFETCH(QString, mailto);
        test::Seams seams;
        QCOMPARE(SendSupportEMail(subject, body), 0);
        const auto calls = Shell::Script::calls();
        QCOMPARE(calls.size(), 1);
        QCOMPARE(calls[0].kind, QString("openUrl"));
        QCOMPARE(calls[0].target, mailto);
        QVERIFY(MsgBoxScript::shown().isEmpty());
    }

    // Whatever the address holds, the message gets no recipient, header or body the program did not write.
    void addressCannotAddHeaders()
    {
        const QUrl url(supportMailto("help@x.example?cc=all@x.example&body=spam", "S", ""));
        QCOMPARE(url.scheme(), QString("mailto"));
        // The whole input decodes back as the recipient, so its "?" and "&" were encoded, and the
        // query below holds nothing but the subject.
        QCOMPARE(url.path(QUrl::FullyDecoded), QString("help@x.example?cc=all@x.example&body=spam"));
        const QUrlQuery query(url);
        QCOMPARE(query.queryItems().size(), 1);
        QCOMPARE(query.queryItemValue("subject"), QString("S"));
    }

    void noMailProgramNamesTheAddress()
    {
        test::Seams seams;
        // With the shell switched to fail, the routine returns -1 and shows the address for the
        // user to write to.
        Shell::Script::enable(false);
        QCOMPARE(SendSupportEMail(), -1);
        QCOMPARE(MsgBoxScript::shown().size(), 1);
        const MsgBoxRecord box = MsgBoxScript::last();
        QCOMPARE(box.text,
                 QString("To Contact Technical Support, please send an email message to support@rolvek.example"));
        QCOMPARE(box.icon, int(vbInformation));
        QCOMPARE(box.buttons, int(vbOKOnly));
        // The box takes its title from the window in use that init() sets up.
        QCOMPARE(box.title, QString("Main Menu"));
    }

    void attachmentIsNotSent()
    {
        test::Seams seams;
        QCOMPARE(SendSupportEMail({}, {}, "/tmp/rolvek.log"), 0);
        QVERIFY(!Shell::Script::calls().value(0).target.contains("attach"));
    }
};

QTEST_MAIN(TestEMail)
#include "test_email.moc"
