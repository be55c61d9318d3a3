// The rate and modem setup window: what it checks, what it stores, and the calculator's use of it.
#include "PostageFixture.h"
#include "ScopedValue.h"
#include "TestSupport.h"

#include "common/InstallSettings.h"
#include "common/Services.h"
#include "data/modOpenControlDB.h"
#include "framework/ModalWindow.h"
#include "framework/SetToolBar.h"
#include "framework/modFormControls.h"
#include "postage/LoadDialerSetup.h"
#include "platform/windows/ProgramClose.h"
#include "postage/frmPostage.h"
#include "postage/frmSetup.h"
#include "postage/frmStamps.h"
#include "WindowDriver.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

using namespace rolvek;

// Works the rate and modem setup window through its controls and checks the outcome in the
// recorded message boxes, in the Rates and Dialer tables and in what the calculator then shows.
// QTest runs init and cleanup around each test function and each data row, so every run starts
// from a fresh fixture with the installed rates. In between, open shows the window with the frames
// a test asks for, m_user types and presses, and m_window turning null tells that the window has
// gone.
class TestFrmSetup : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<test::PostageFixture> m_fx;
    std::unique_ptr<test::WindowInUse> m_inUse;
    std::unique_ptr<QWidget> m_icons;
    // A QPointer turns null by itself once the window is deleted. The tests rely on that: waiting
    // for !m_window is how they see that a save or Return has really closed it.
    QPointer<frmSetup> m_window;
    // Holds one window at a time, so it has to be pointed at the new one after each opening. open
    // does this; the tests that reach the window from the calculator do it themselves.
    test::WindowDriver m_user;

    // Taken before and after a save, the two counts show whether a refused set of rates still left
    // a row behind.
    int storedRates()
    {
        Recordset rs =
            DataConn.OpenRecordset("SELECT COUNT(*) AS n FROM Rates", CursorType::Static, LockType::ReadOnly);
        return rs.fieldInt("n");
    }
    // The frames are chosen before the window is shown. The record of message boxes is emptied
    // last, so a test counts just those that its own steps bring up.
    void open(bool rates, bool modem)
    {
        m_window = frmSetup::instance();
        m_user.setWindow(m_window);
        m_window->setFramesVisible(rates, modem);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
        MsgBoxScript::clear();
    }

private Q_SLOTS:
    void init()
    {
        m_fx = std::make_unique<test::PostageFixture>();
        // The control database lies in the fixture's folder, so the fixture has to exist first.
        ControlDb.OpenLocal(m_fx->folder.file("rolvek.CFG"), InstallSetting("Database", "ControlDbPassword"));
        m_icons = test::makeIconStore();
        // Only a bare pointer is handed over and m_icons stays the owner. That is why cleanup sets
        // the store to null before it destroys the widget.
        setIconStore(m_icons.get());
        m_inUse = std::make_unique<test::WindowInUse>("Main Menu");
    }
    void cleanup()
    {
        // Unloaded as the program does it: an edit a test left pending asks nothing.
        if (m_window)
            closeByProgram(m_window);
        // The deletion may wait for the event loop, hence the polling. It has to be over before
        // the icons, the control database and the fixture are taken away beneath the window.
        QTRY_VERIFY(!m_window);
        setIconStore(nullptr);
        m_icons.reset();
        ControlDb.Close();
        m_fx.reset();
    }

    void loadsTheStoredSettings()
    {
        open(true, true);
        QCOMPARE(m_window->windowTitle(), QString("Rolvek Address Book - Setup Postage/Com"));
        QCOMPARE(m_user.find<QLineEdit>("txt1stOunce")->text(), QString("0.78"));
        QCOMPARE(m_user.find<QLineEdit>("txt2ndOunce")->text(), QString("0.29"));
        QCOMPARE(m_user.find<QLineEdit>("txtOversize")->text(), QString("0.49"));
        QCOMPARE(m_user.find<QLineEdit>("txtEffDate")->text(), QString("07/13/2025"));
        QCOMPARE(m_user.find<QComboBox>("cboComPort")->currentText(), QString("COM1"));
        QCOMPARE(m_user.find<QComboBox>("cboComPort")->count(), 5);
        QVERIFY(ToolbarButton(m_window, "save"));
        QVERIFY(ToolbarButton(m_window, "return"));
    }

    // Each row spoils one field and gives good values to those checked before it, so its message
    // can come from that field alone. With first ounce .80, for instance, the additional ounce "3"
    // is the first entry to fail.
    void rateChecks_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("additional");
        QTest::addColumn<QString>("oversize");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        const QString in = "Invalid or missing Postal Rate ";
        // clang-format off
        QTest::newRow("1 is one character") << "1"    << ".30" << ".50" << "" << in + "for first ounce" << "txt1stOunce";
        // Well formed and longer than one character, so this amount is refused for its size, which
        // the row before does not show.
        QTest::newRow("0.31 is too low")    << "0.31" << ".30" << ".50" << "" << in + "for first ounce" << "txt1stOunce";
        QTest::newRow("not a number")       << "abc"  << ".30" << ".50" << "" << in + "for first ounce" << "txt1stOunce";
        QTest::newRow("additional short")   << ".80"  << "3"   << ".50" << "" << in + "for each additional ounce" << "txt2ndOunce";
        // It is not the zero amount that is refused: aNewRateSetPricesTheNextLetter enters "00"
        // here and is saved.
        QTest::newRow("oversize 0")         << ".80"  << ".30" << "0"   << "" << in + "for oversize charge" << "txtOversize";
        // The date already stored is refused with the same words as the earlier one in the next
        // row, so an equal date does not count as new.
        QTest::newRow("a date of the stored rates") << ".80" << ".30" << ".50" << "07/13/2025"
                                            << "A new Effective date must be entered" << "txtEffDate";
        QTest::newRow("an earlier date")    << ".80"  << ".30" << ".50" << "01/01/2024"
                                            << "A new Effective date must be entered" << "txtEffDate";
        // Neither month 13 nor day 45 exists. The entry gets the message about the format, not the
        // one about a date that is too old.
        QTest::newRow("not a date")         << ".80"  << ".30" << ".50" << "13/45/2026"
                                            << "Invalid Effective Date\r\nPlease enter the date as MM/DD/YYYY" << "txtEffDate";
        // clang-format on
    }
    void rateChecks()
    {
        QFETCH(QString, first);
        QFETCH(QString, additional);
        QFETCH(QString, oversize);
        QFETCH(QString, date);
        QFETCH(QString, focus);
        open(true, false);
        const int before = storedRates();
        m_user.type("txt1stOunce", first);
        m_user.type("txt2ndOunce", additional);
        m_user.type("txtOversize", oversize);
        m_user.type("txtEffDate", date);
        m_user.press("save");
        // Exactly one box: the checks stop at the first entry that fails.
        QCOMPARE(MsgBoxScript::shown().size(), 1);
        // QTEST compares with the row's "message" column directly, which is why that column is not
        // fetched above.
        QTEST(MsgBoxScript::last().text, "message");
        QCOMPARE(MsgBoxScript::last().icon, int(vbExclamation));
        // The focus may settle only after further events, so it is polled and not read once.
        QTRY_COMPARE(test::WindowDriver::focusedName(), focus);
        QCOMPARE(storedRates(), before);
        QVERIFY(m_window && m_window->isVisible()); // the window stays open for a correction
    }

    void aNewRateSetPricesTheNextLetter()
    {
        open(true, false);
        m_user.type("txt1stOunce", ".80");
        m_user.type("txt2ndOunce", "0.3");
        // No oversize charge, written with two characters because a single "0" is refused.
        m_user.type("txtOversize", "00");
        // An empty date is accepted and stands for today, so the new row is looked up below under
        // the current date and is in force at once.
        m_user.type("txtEffDate", "");
        m_user.press("save");
        QVERIFY(MsgBoxScript::shown().isEmpty());
        QTRY_VERIFY(!m_window);
        Recordset rs = DataConn.OpenRecordset("SELECT * FROM Rates WHERE EffectiveDate = ?", CursorType::Static,
                                              LockType::ReadOnly, {QDate::currentDate()});
        QVERIFY(!rs.atEOF());
        QCOMPARE(Currency::fromVariant(rs.field("Rate1")).cents(), qint64(80));
        // Nothing was typed for this column, yet the new row has to carry a weight limit as well.
        QCOMPARE(Ounces::fromVariant(rs.field("MaxOunces")).text(), QString("3.5"));
        // Read without loading the rates again: the save itself must have brought the rates in
        // force up to date.
        QCOMPARE(ratesInForce().PostRate1.format00(), QString("0.80"));

        auto* calculator = frmPostage::instance();
        calculator->show();
        const test::WindowDriver user(calculator);
        user.type("txtWeightOz", "3");
        user.press("cmdStamps");
        // The first ounce costs 0.80 and the two further ones 0.30 each: 0.80 + 2 x 0.30 = 1.40.
        QCOMPARE(user.text("RequiredPostage"), QString("$1.40"));
        calculator->close();
    }

    void theModemSetupIsStoredAndReadBack()
    {
        open(false, true);
        // The index, not the entry's text, is what gets stored: 3 is read back below as "3".
        m_user.find<QComboBox>("cboComPort")->setCurrentIndex(3);
        m_user.type("txtAreaCode", "555");
        m_user.find<QCheckBox>("chkUseAreaCode")->setChecked(true);
        m_user.press("save");
        QVERIFY(MsgBoxScript::shown().isEmpty());
        QTRY_VERIFY(!m_window);
        // Emptied so that the values compared next can only come from the Dialer table and not
        // from what the save left in memory.
        dialerSetup() = {};
        LoadDialerSetup();
        QCOMPARE(dialerSetup().DialComPort, QString("3"));
        QCOMPARE(dialerSetup().DialLocalArea, QString("555"));
        QVERIFY(dialerSetup().DialUseAreaCode);
        Recordset rs =
            DataConn.OpenRecordset("SELECT COUNT(*) AS n FROM Dialer", CursorType::Static, LockType::ReadOnly);
        // The installed database already has its Dialer row, so a count of 1 shows that saving
        // adds no second one.
        QCOMPARE(rs.fieldInt("n"), 1);
    }

    // An empty message marks a row whose save must succeed. The area codes part the two
    // conditions: "55" is a number but too short, "abc" is long enough but no number, and "1.5"
    // meets both with its three characters. Port -1 is a combo box with nothing selected.
    void modemChecks_data()
    {
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("area");
        QTest::addColumn<QString>("message");
        // clang-format off
        QTest::newRow("no port")          << -1 << "555" << "Invalid COM Port specified";
        QTest::newRow("two digits")       <<  1 << "55"  << "Invalid or missing Area Code";
        QTest::newRow("letters")          <<  1 << "abc" << "Invalid or missing Area Code";
        QTest::newRow("1.5 is a number")  <<  0 << "1.5" << "";
        // clang-format on
    }
    void modemChecks()
    {
        QFETCH(int, port);
        QFETCH(QString, area);
        QFETCH(QString, message);
        open(false, true);
        m_user.find<QComboBox>("cboComPort")->setCurrentIndex(port);
        m_user.type("txtAreaCode", area);
        m_user.press("save");
        // No box counts as an empty text, so one comparison serves the refused rows and the
        // accepted one.
        QCOMPARE(MsgBoxScript::shown().isEmpty() ? QString() : MsgBoxScript::last().text, message);
        if (message.isEmpty()) {
            QTRY_VERIFY(!m_window);
            LoadDialerSetup();
            // For the accepted row this is index 0, which must come back as "0" and not be taken
            // for a missing port.
            QCOMPARE(dialerSetup().DialComPort, QString::number(port));
        }
    }

    // Save is there from the start: pressed on the window as it opens, with the installed Dialer
    // row that holds no local area code, it checks what is shown.
    void saveAsOpenedChecksTheStoredSetup()
    {
        open(true, true);
        // The precondition of this test: with an area code stored, the save would get past the
        // modem's check.
        QCOMPARE(m_user.text("txtAreaCode"), QString());
        QVERIFY(m_user.offered("save"));
        m_user.press("save");
        // The rates shown still bear their stored date, which rateChecks finds refused too. One
        // box alone means that the modem's failure ends the save before the rates are looked at.
        QCOMPARE(MsgBoxScript::shown().size(), 1);
        QCOMPARE(MsgBoxScript::last().text, QString("Invalid or missing Area Code"));
        QCOMPARE(MsgBoxScript::last().title, QString("Setup Postage/Com"));
        QTRY_COMPARE(QApplication::focusWidget(), m_user.find("txtAreaCode"));
        QVERIFY(m_window->isVisible());
        QVERIFY(m_user.offered("save"));
    }

    // A refusal of the database the save does not expect while it stores the rates is told at the save.
    void anUnexpectedStoreErrorIsToldAtTheSave()
    {
        // RAISE(ABORT) makes SQLite fail the INSERT, undo what that statement did and hand back
        // the given text as the error message.
        DataConn.Execute("CREATE TRIGGER RefuseRates BEFORE INSERT ON Rates BEGIN SELECT RAISE(ABORT, 'disk "
                         "controller fault'); END");
        // The report's unloading of every window ends with this one; the test's own stay.
        const test::ScopedValue unload(common::services.unloadAllForms,
                                       std::function<void()>([this] { closeByProgram(m_window); }));
        open(true, false);
        const int before = storedRates();
        m_user.type("txt1stOunce", ".80");
        m_user.type("txt2ndOunce", ".30");
        m_user.type("txtOversize", ".50");
        // Later than the stored date, so the entries pass the window's checks and the save gets as
        // far as the INSERT.
        m_user.type("txtEffDate", "01/01/2031");
        m_user.press("save");
        // The database's refusal, here a trigger's, is told with its own words: no fatal report.
        QCOMPARE(m_fx->seams.endCount(), 0);
        // value(0) gives an empty entry when no box was shown, so a missing message fails the next
        // check instead of reading past the end of the list.
        const QString told = MsgBoxScript::shown().value(0).text;
        // Only the first line is looked at, and only its ending, which leaves the words before it
        // open.
        QVERIFY2(told.section("\r\n", 0, 0).endsWith("refused what was asked:"), qPrintable(told));
        QVERIFY2(told.contains("disk controller fault"), qPrintable(told));
        QCOMPARE(m_user.text("txtEffDate"), QString("01/01/2031"));
        // The count below needs a connection, so it is opened again if dealing with the error has
        // closed it.
        if (!DataConn.isOpen())
            DataConn.OpenLocal(m_fx->folder.file("RolvekDB.mdb"), InstallSetting("Database", "DefaultDbPassword"));
        QCOMPARE(storedRates(), before);
    }

    // With both frames the modem is stored first, whatever the rates' checks then find.
    void theModemIsStoredBeforeTheRatesAreChecked()
    {
        open(true, true);
        m_user.find<QComboBox>("cboComPort")->setCurrentIndex(2);
        m_user.type("txtAreaCode", "212");
        // One character is refused as a rate, so the save fails in its second half, after the
        // modem's entries have passed.
        m_user.type("txt1stOunce", "1");
        m_user.press("save");
        QCOMPARE(MsgBoxScript::last().text, QString("Invalid or missing Postal Rate for first ounce"));
        QVERIFY(m_window->isVisible());
        // Read again from the table, so the two values below are those stored and not merely those
        // typed.
        LoadDialerSetup();
        QCOMPARE(dialerSetup().DialComPort, QString("2"));
        QCOMPARE(dialerSetup().DialLocalArea, QString("212"));
    }

    // A set saved ahead of its day is what the window shows and edits from then on, at its next
    // opening and from the calculator's "Edit Rates"; the calculator charges the set in force.
    void aSetSavedAheadIsShownAgainAndWaitsForItsDay()
    {
        // Counted from today, so the set still lies ahead on whatever day the test runs.
        const QString ahead = QDate::currentDate().addDays(30).toString("MM/dd/yyyy");
        open(true, false);
        m_user.type("txt1stOunce", ".90");
        m_user.type("txt2ndOunce", ".35");
        m_user.type("txtOversize", ".55");
        m_user.type("txtEffDate", ahead);
        m_user.press("save");
        QVERIFY(MsgBoxScript::shown().isEmpty());
        QTRY_VERIFY(!m_window);

        // Used for both openings. It reads m_window and m_user when called, so they must already
        // point at the window in question.
        const auto showsTheSetAhead = [this, ahead] {
            // Typed as .90: the window writes the stored amount without the trailing zero.
            QCOMPARE(m_user.find<QLineEdit>("txt1stOunce")->text(), QString("0.9"));
            QCOMPARE(m_user.find<QLineEdit>("txt2ndOunce")->text(), QString("0.35"));
            QCOMPARE(m_user.find<QLineEdit>("txtOversize")->text(), QString("0.55"));
            QCOMPARE(m_user.find<QLineEdit>("txtEffDate")->text(), ahead);
            // The hint compared next belongs to the date field, so that field gets the focus
            // first.
            m_user.find<QLineEdit>("txtEffDate")->setFocus();
            QCOMPARE(statusPanel(m_window, 1)->text(),
                     "These rates apply from " + ahead + "; until then those of 07/13/2025");
        };
        open(true, false);
        showsTheSetAhead();
        m_window->close();
        QTRY_VERIFY(!m_window);

        auto* calculator = frmPostage::instance();
        calculator->show();
        const test::WindowDriver user(calculator);
        QCOMPARE(user.text("FirstOunceValue"), QString("0.78"));
        // Set inside the callback. Checking it afterwards proves that the steps on the setup
        // window really ran.
        bool shown = false;
        // Armed before cmdRates is pressed, so that the steps run as soon as the setup window is
        // up, whether or not the press returns before that window closes.
        test::runOnceWhen([] { return formLoaded<frmSetup>() && frmSetup::instance()->isVisible(); },
                          [&] {
                              m_window = frmSetup::instance();
                              m_user.setWindow(m_window);
                              showsTheSetAhead();
                              shown = true;
                              m_user.press("return");
                          });
        user.press("cmdRates");
        QTRY_VERIFY(!formLoaded<frmSetup>());
        QVERIFY(shown);
        QCOMPARE(user.text("FirstOunceValue"), QString("0.78"));
        QCOMPARE(ratesInForce().PostRateDate, QDate(2025, 7, 13));
        calculator->close();
    }

    void theCalculatorsEditRatesShowsTheStoredRates()
    {
        auto* calculator = frmPostage::instance();
        calculator->show();
        const test::WindowDriver user(calculator);
        // Armed before the press below, as the entries have to be made while the setup window is
        // open.
        test::runOnceWhen([] { return formLoaded<frmSetup>() && frmSetup::instance()->isVisible(); },
                          [this] {
                              m_window = frmSetup::instance();
                              m_user.setWindow(m_window);
                              // Keys go to the active window: on a busy machine the activation,
                              // and with it the focus's select-all, could land among the keys.
                              QVERIFY(QTest::qWaitForWindowActive(m_window));
                              // isHidden tells whether the frame itself was hidden, whatever the
                              // state of the windows around it.
                              QVERIFY(m_user.find<QGroupBox>("Modem_Frame")->isHidden());
                              QVERIFY(!m_user.find<QGroupBox>("Rates_Frame")->isHidden());
                              m_user.type("txt1stOunce", ".80");
                              m_user.type("txt2ndOunce", ".40");
                              m_user.type("txtOversize", ".50");
                              // Left empty, the date becomes today's, so the calculator must show
                              // the new ounce rates as soon as the window has closed.
                              m_user.type("txtEffDate", "");
                              m_user.press("save");
                          });
        user.press("cmdRates");
        QTRY_VERIFY(!formLoaded<frmSetup>());
        QCOMPARE(user.text("FirstOunceValue"), QString("0.8"));
        QCOMPARE(user.text("SecondOunceValue"), QString("0.4"));
        QCOMPARE(user.text("txtOversized"), QString("0.49"));
        calculator->close();
    }

    // Return and the close box leave at once when nothing typed is pending; an edit not saved is
    // asked about first, No (the default) keeping the window with the edit, and Yes leaving without
    // storing it.
    void leavingAsksOnlyAboutAnEditNotSaved_data()
    {
        // The answer is queued only for rows with "asked" set; 0 stands where no question is
        // expected.
        QTest::addColumn<bool>("byCloseBox");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("asked");
        // clang-format off
        QTest::newRow("Return, nothing typed")     << false << ""            << ""    << 0          << false;
        QTest::newRow("close box, nothing typed")  << true  << ""            << ""    << 0          << false;
        QTest::newRow("Return, rate typed, No")    << false << "txt1stOunce" << ".95" << int(vbNo)  << true;
        QTest::newRow("Return, rate typed, Yes")   << false << "txt1stOunce" << ".95" << int(vbYes) << true;
        QTest::newRow("Return, area typed, No")    << false << "txtAreaCode" << "212" << int(vbNo)  << true;
        QTest::newRow("close box, rate typed, No") << true  << "txt1stOunce" << ".95" << int(vbNo)  << true;
        QTest::newRow("close box, date typed, Yes") << true << "txtEffDate"  << "12/31/2030" << int(vbYes) << true;
        // clang-format on
    }
    void leavingAsksOnlyAboutAnEditNotSaved()
    {
        QFETCH(bool, byCloseBox);
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(int, answer);
        QFETCH(bool, asked);
        open(true, true);
        const int before = storedRates();
        // Kept before anything is typed, for comparison after the window has been opened again.
        const QString storedArea = m_user.text("txtAreaCode");
        if (!field.isEmpty())
            m_user.type(field, typed);
        if (asked)
            MsgBoxScript::queueAnswer(answer);
        if (byCloseBox)
            m_window->close();
        else
            m_user.press("return");
        QCOMPARE(MsgBoxScript::shown().size(), asked ? 1 : 0);
        if (asked) {
            QCOMPARE(MsgBoxScript::last().text,
                     QString("The changes that you are currently working on have not been "
                             "saved\nDo you want to abandon the changes that you have made?"));
            QCOMPARE(MsgBoxScript::last().title, QString("Setup Postage/Com"));
            // Button 2 is No, so pressing Enter without reading keeps the edit.
            QCOMPARE(MsgBoxScript::last().defaultButton, 2);
        }
        QCOMPARE(storedRates(), before);
        QCOMPARE(ratesInForce().PostRate1.format00(), QString("0.78"));
        // After No the window stays open and the checks on its closing do not apply. cleanup then
        // unloads it with the edit still pending.
        if (answer == vbNo) {
            QVERIFY(m_window && m_window->isVisible());
            QCOMPARE(m_user.text(field), typed);
            return;
        }
        QTRY_VERIFY(!m_window);
        // Opened again, it shows what is stored, not what was typed and dropped.
        open(true, true);
        QCOMPARE(m_user.text("txt1stOunce"), QString("0.78"));
        QCOMPARE(m_user.text("txtEffDate"), QString("07/13/2025"));
        QCOMPARE(m_user.text("txtAreaCode"), storedArea);
    }

    // Another window's edit is that window's: the setup window leaves without asking about it,
    // and the other window still holds it.
    void anotherWindowsEditIsNotAskedAbout()
    {
        QPointer<frmStamps> stamps = LoadForm<frmStamps>();
        stamps->show();
        QVERIFY(QTest::qWaitForWindowExposed(stamps));
        const test::WindowDriver inventory(stamps);
        inventory.press("new");
        inventory.type("txtStampValue", ".55");
        QVERIFY(inventory.action("save")->isEnabled()); // the inventory holds an edit

        open(true, true);
        m_user.press("return");
        QVERIFY(MsgBoxScript::shown().isEmpty());
        QTRY_VERIFY(!m_window);
        QCOMPARE(inventory.text("txtStampValue"), QString(".55"));
        // cleanup knows only the setup window, so this one is closed here, by the program's way
        // that asks nothing about its pending edit.
        closeByProgram(stamps);
        QTRY_VERIFY(!stamps);
    }
};

// The class is declared in a .cpp file, so its moc output has to be included after it for the
// slots to be found.
QTEST_MAIN(TestFrmSetup)
#include "test_frmsetup.moc"
