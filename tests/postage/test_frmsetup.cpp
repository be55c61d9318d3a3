// The rate and modem setup window: what it checks, what it stores, and the calculator's use of it.
#include "PostageFixture.h"

#include "common/Messages.h"
#include "framework/ModalWindow.h"
#include "framework/SetToolBar.h"
#include "framework/modFormControls.h"
#include "postage/LoadDialerSetup.h"
#include "postage/frmPostage.h"
#include "postage/frmSetup.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

using namespace rolvek;

class TestFrmSetup : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<test::PostageFixture> m_fx;
    std::unique_ptr<QWidget> m_icons;
    QPointer<frmSetup> m_window;

    template <class T> T* control(const char* name) const { return m_window->findChild<T*>(name); }
    void type(const char* name, const QString& text)
    {
        auto* field = control<QLineEdit>(name);
        field->setFocus();
        field->clear();
        QTest::keyClicks(field, text);
    }
    void save() { ToolbarButton(m_window, "save")->trigger(); }
    int storedRates()
    {
        Recordset rs =
            DataConn.OpenRecordset("SELECT COUNT(*) AS n FROM Rates", CursorType::Static, LockType::ReadOnly);
        return rs.fieldInt("n");
    }
    void open(bool rates, bool modem)
    {
        m_window = frmSetup::instance();
        m_window->setFramesVisible(rates, modem);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
        MsgBoxScript::clear();
    }

private Q_SLOTS:
    void init()
    {
        m_fx = std::make_unique<test::PostageFixture>();
        m_icons = test::makeIconStore();
        setIconStore(m_icons.get());
        MsgTitle = "Main Menu";
    }
    void cleanup()
    {
        if (m_window)
            m_window->close();
        QTRY_VERIFY(!m_window);
        setIconStore(nullptr);
        m_icons.reset();
        m_fx.reset();
    }

    void loadsTheStoredSettings()
    {
        open(true, true);
        QCOMPARE(m_window->windowTitle(), QString("Rolvek Address Book - Setup Postage/Com"));
        QCOMPARE(control<QLineEdit>("txt1stOunce")->text(), QString("0.78"));
        QCOMPARE(control<QLineEdit>("txt2ndOunce")->text(), QString("0.29"));
        QCOMPARE(control<QLineEdit>("txtOversize")->text(), QString("0.49"));
        QCOMPARE(control<QLineEdit>("txtEffDate")->text(), QString("07/13/2025"));
        QCOMPARE(control<QComboBox>("cboComPort")->currentText(), QString("COM1"));
        QCOMPARE(control<QComboBox>("cboComPort")->count(), 5);
        QVERIFY(ToolbarButton(m_window, "save"));
        QVERIFY(ToolbarButton(m_window, "return"));
    }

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
        QTest::newRow("0.31 is too low")    << "0.31" << ".30" << ".50" << "" << in + "for first ounce" << "txt1stOunce";
        QTest::newRow("not a number")       << "abc"  << ".30" << ".50" << "" << in + "for first ounce" << "txt1stOunce";
        QTest::newRow("additional short")   << ".80"  << "3"   << ".50" << "" << in + "for each additional ounce" << "txt2ndOunce";
        QTest::newRow("oversize 0")         << ".80"  << ".30" << "0"   << "" << in + "for oversize charge" << "txtOversize";
        QTest::newRow("a date of the stored rates") << ".80" << ".30" << ".50" << "07/13/2025"
                                            << "A new Effective date must be entered" << "txtEffDate";
        QTest::newRow("an earlier date")    << ".80"  << ".30" << ".50" << "01/01/2024"
                                            << "A new Effective date must be entered" << "txtEffDate";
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
        type("txt1stOunce", first);
        type("txt2ndOunce", additional);
        type("txtOversize", oversize);
        type("txtEffDate", date);
        save();
        QCOMPARE(MsgBoxScript::shown().size(), 1);
        QTEST(MsgBoxScript::last().text, "message");
        QCOMPARE(MsgBoxScript::last().icon, int(vbExclamation));
        QCOMPARE(QApplication::focusWidget()->objectName(), focus);
        QCOMPARE(storedRates(), before);
        QVERIFY(m_window && m_window->isVisible()); // the window stays open for a correction
    }

    void aNewRateSetPricesTheNextLetter()
    {
        open(true, false);
        type("txt1stOunce", ".80");
        type("txt2ndOunce", "0.3");
        type("txtOversize", "00");
        type("txtEffDate", "");
        save();
        QVERIFY(MsgBoxScript::shown().isEmpty());
        QTRY_VERIFY(!m_window);
        Recordset rs = DataConn.OpenRecordset("SELECT * FROM Rates WHERE EffectiveDate = ?", CursorType::Static,
                                              LockType::ReadOnly, {QDate::currentDate()});
        QVERIFY(!rs.atEOF());
        QCOMPARE(Currency::fromVariant(rs.field("Rate1")).cents(), qint64(80));
        QCOMPARE(Ounces::fromVariant(rs.field("MaxOunces")).text(), QString("3.5"));
        QCOMPARE(PostRate1.format00(), QString("0.80"));

        auto* calculator = frmPostage::instance();
        calculator->show();
        auto* weight = calculator->findChild<QLineEdit*>("txtWeightOz");
        weight->setFocus();
        weight->selectAll();
        QTest::keyClicks(weight, "3");
        QTest::mouseClick(calculator->findChild<QToolButton*>("cmdStamps"), Qt::LeftButton);
        QCOMPARE(calculator->findChild<QLineEdit*>("RequiredPostage")->text(), QString("$1.40"));
        calculator->close();
    }

    void theModemSetupIsStoredAndReadBack()
    {
        open(false, true);
        control<QComboBox>("cboComPort")->setCurrentIndex(3);
        type("txtAreaCode", "555");
        control<QCheckBox>("chkUseAreaCode")->setChecked(true);
        save();
        QVERIFY(MsgBoxScript::shown().isEmpty());
        QTRY_VERIFY(!m_window);
        DialComPort.clear();
        DialLocalArea.clear();
        DialUseAreaCode = false;
        LoadDialerSetup();
        QCOMPARE(DialComPort, QString("3"));
        QCOMPARE(DialLocalArea, QString("555"));
        QVERIFY(DialUseAreaCode);
        Recordset rs =
            DataConn.OpenRecordset("SELECT COUNT(*) AS n FROM Dialer", CursorType::Static, LockType::ReadOnly);
        QCOMPARE(rs.fieldInt("n"), 1);
    }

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
        control<QComboBox>("cboComPort")->setCurrentIndex(port);
        type("txtAreaCode", area);
        save();
        QCOMPARE(MsgBoxScript::shown().isEmpty() ? QString() : MsgBoxScript::last().text, message);
        if (message.isEmpty()) {
            QTRY_VERIFY(!m_window);
            LoadDialerSetup();
            QCOMPARE(DialComPort, QString::number(port));
        }
    }

    // With both frames the modem is stored first, whatever the rates' checks then find.
    void theModemIsStoredBeforeTheRatesAreChecked()
    {
        open(true, true);
        control<QComboBox>("cboComPort")->setCurrentIndex(2);
        type("txtAreaCode", "212");
        type("txt1stOunce", "1");
        save();
        QCOMPARE(MsgBoxScript::last().text, QString("Invalid or missing Postal Rate for first ounce"));
        QVERIFY(m_window->isVisible());
        LoadDialerSetup();
        QCOMPARE(DialComPort, QString("2"));
        QCOMPARE(DialLocalArea, QString("212"));
    }

    // A set saved ahead of its day is what the window shows and edits from then on, at its next
    // opening and from the calculator's "Edit Rates"; the calculator charges the set in force.
    void aSetSavedAheadIsShownAgainAndWaitsForItsDay()
    {
        const QString ahead = QDate::currentDate().addDays(30).toString("MM/dd/yyyy");
        open(true, false);
        type("txt1stOunce", ".90");
        type("txt2ndOunce", ".35");
        type("txtOversize", ".55");
        type("txtEffDate", ahead);
        save();
        QVERIFY(MsgBoxScript::shown().isEmpty());
        QTRY_VERIFY(!m_window);

        const auto showsTheSetAhead = [this, ahead] {
            QCOMPARE(control<QLineEdit>("txt1stOunce")->text(), QString("0.9"));
            QCOMPARE(control<QLineEdit>("txt2ndOunce")->text(), QString("0.35"));
            QCOMPARE(control<QLineEdit>("txtOversize")->text(), QString("0.55"));
            QCOMPARE(control<QLineEdit>("txtEffDate")->text(), ahead);
            control<QLineEdit>("txtEffDate")->setFocus();
            QCOMPARE(statusPanel(m_window, 1)->text(),
                     "These rates apply from " + ahead + "; until then those of 07/13/2025");
        };
        open(true, false);
        showsTheSetAhead();
        m_window->close();
        QTRY_VERIFY(!m_window);

        auto* calculator = frmPostage::instance();
        calculator->show();
        QCOMPARE(calculator->findChild<QLineEdit*>("FirstOunceValue")->text(), QString("0.78"));
        bool shown = false;
        test::runWhenShown([] { return formLoaded<frmSetup>() && frmSetup::instance()->isVisible(); },
                           [&] {
                               m_window = frmSetup::instance();
                               showsTheSetAhead();
                               shown = true;
                               ToolbarButton(m_window, "return")->trigger();
                           });
        QTest::mouseClick(calculator->findChild<QToolButton*>("cmdRates"), Qt::LeftButton);
        QTRY_VERIFY(!formLoaded<frmSetup>());
        QVERIFY(shown);
        QCOMPARE(calculator->findChild<QLineEdit*>("FirstOunceValue")->text(), QString("0.78"));
        QCOMPARE(PostRateDate, QDate(2025, 7, 13));
        calculator->close();
    }

    void theCalculatorsEditRatesShowsTheStoredRates()
    {
        auto* calculator = frmPostage::instance();
        calculator->show();
        test::runWhenShown([] { return formLoaded<frmSetup>() && frmSetup::instance()->isVisible(); },
                           [this] {
                               m_window = frmSetup::instance();
                               QVERIFY(m_window->findChild<QGroupBox*>("Modem_Frame")->isHidden());
                               QVERIFY(!m_window->findChild<QGroupBox*>("Rates_Frame")->isHidden());
                               type("txt1stOunce", ".80");
                               type("txt2ndOunce", ".40");
                               type("txtOversize", ".50");
                               type("txtEffDate", "");
                               save();
                           });
        QTest::mouseClick(calculator->findChild<QToolButton*>("cmdRates"), Qt::LeftButton);
        QTRY_VERIFY(!formLoaded<frmSetup>());
        QCOMPARE(calculator->findChild<QLineEdit*>("FirstOunceValue")->text(), QString("0.8"));
        QCOMPARE(calculator->findChild<QLineEdit*>("SecondOunceValue")->text(), QString("0.4"));
        QCOMPARE(calculator->findChild<QLineEdit*>("txtOversized")->text(), QString("0.49"));
        calculator->close();
    }
};

QTEST_MAIN(TestFrmSetup)
#include "test_frmsetup.moc"
