// The postage calculator as a user drives it, over a contacts database of the test's own.
#include "PostageFixture.h"
#include "TestSupport.h"
#include "WindowDriver.h"

#include "common/FieldColours.h"
#include "data/modOpenControlDB.h"
#include "platform/windows/Twips.h"
#include "postage/StampCombinationModel.h"
#include "framework/ModalWindow.h"
#include "framework/modFormControls.h"
#include "postage/frmPostage.h"
#include "postage/frmSetup.h"
#include "postage/frmStamps.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

using namespace rolvek;

namespace {

// Every non-decreasing sequence of n stamp indices 0 .. S (0 an empty slot) in lexicographic
// order, summed in full; a match as the grid's row text, its stamps from the largest.
void walkEverySelection(const QList<int>& cents, int postage, QList<int>& seq, qsizetype pos, QStringList& rows)
{
    if (pos == seq.size()) {
        int sum = 0;
        QString text;
        for (qsizetype k = seq.size(); k-- > 0;) {
            if (seq[k] == 0)
                continue;
            sum += cents[seq[k] - 1];
            text += QString("%1¢\t").arg(cents[seq[k] - 1]);
        }
        if (sum == postage)
            rows << text;
        return;
    }
    for (int i = pos == 0 ? 0 : seq[pos - 1]; i <= cents.size(); ++i) {
        seq[pos] = i;
        walkEverySelection(cents, postage, seq, pos + 1, rows);
    }
}

QStringList plainWalkRows(const QList<int>& cents, int stamps, int postage)
{
    QList<int> seq(stamps, 0);
    QStringList rows;
    walkEverySelection(cents, postage, seq, 0, rows);
    return rows;
}

QList<int> centsFromTo(int first, int last)
{
    QList<int> cents;
    for (int c = first; c <= last; ++c)
        cents << c;
    return cents;
}

} // namespace

class TestFrmPostage : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<test::PostageFixture> m_fx;
    std::unique_ptr<test::WindowInUse> m_inUse;
    QPointer<frmPostage> m_window;
    test::WindowDriver m_user;

    QGroupBox* stampsFrame() const { return m_user.find<QGroupBox>("StampsFrame"); }

    void open()
    {
        m_window = frmPostage::instance();
        m_user.setWindow(m_window);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
        // Typed into once active, as a user can: the activation's focus selects a field's text.
        m_window->activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget*>(m_window));
        MsgBoxScript::clear();
    }
    // Types the weight, leaves the field for the stamp count and clicks "Show Stamps".
    void showStamps(const QString& weight, int stamps)
    {
        m_user.type("txtWeightOz", weight);
        m_user.choose("cboStampCount", QString::number(stamps));
        m_user.press("cmdStamps");
    }
    QStringList rowTexts() const
    {
        QStringList rows;
        for (int r = 0; r < m_window->combinations()->rowCount(); ++r)
            rows << m_window->combinations()->rowText(r);
        return rows;
    }

private Q_SLOTS:
    void init()
    {
        m_fx = std::make_unique<test::PostageFixture>();
        m_fx->setTwoTiers();
        m_fx->setStamps({0.02, 0.20, 0.41, 0.42, 0.44});
        m_inUse = std::make_unique<test::WindowInUse>("Main Menu");
    }
    void cleanup()
    {
        if (m_window)
            m_window->close();
        QTRY_VERIFY(!m_window);
        m_fx.reset();
    }

    void opensWithTheRatesForOneOunce()
    {
        open();
        QCOMPARE(m_window->windowTitle(), QString("Rolvek Address Book - Calculate Postage"));
        QCOMPARE(m_user.text("txtWeightOz"), QString("1"));
        QCOMPARE(m_user.text("FirstOunceValue"), QString("0.44"));
        QCOMPARE(m_user.text("SecondOunceValue"), QString("0.20"));
        QCOMPARE(m_user.text("txtOversized"), QString("0.20"));
        QCOMPARE(m_user.text("cboStampCount"), QString("5"));
        QCOMPARE(m_user.find<QComboBox>("cboStampCount")->count(), 7);
        QVERIFY(!stampsFrame()->isVisible());
        QCOMPARE(stampInventory().StampCount, 5);
        QCOMPARE(m_user.find("RequiredPostage")->palette().color(QPalette::Base), fieldColours().ColorLocked);
    }

    void postageOfAWeight_data()
    {
        QTest::addColumn<QString>("weight");
        QTest::addColumn<QString>("postage");
        // 44 cents for the first ounce and 20 for each further one, to 4 ounces; then 60 and 30.
        // clang-format off
        QTest::newRow("1")    << "1"    << "$0.44";
        QTest::newRow("1.05") << "1.05" << "$0.44";
        QTest::newRow("1.09") << "1.09" << "$0.44";
        QTest::newRow("1.1")  << "1.1"  << "$0.64";
        QTest::newRow("1.5")  << "1.5"  << "$0.64";
        QTest::newRow("2")    << "2"    << "$0.64";
        QTest::newRow("2.05") << "2.05" << "$0.64";
        QTest::newRow("2.1")  << "2.1"  << "$0.84";
        QTest::newRow("2.2")  << "2.2"  << "$0.84";
        QTest::newRow("13")   << "13"   << "$4.20";
        // clang-format on
    }
    void postageOfAWeight()
    {
        QFETCH(QString, weight);
        open();
        showStamps(weight, 7);
        QTEST(m_user.text("RequiredPostage"), "postage");
        QVERIFY(stampsFrame()->isVisible());
    }

    void anInvalidWeightIsRefused_data()
    {
        QTest::addColumn<QString>("weight");
        QTest::addColumn<QStringList>("boxes");
        const QString invalid = "Invalid weight!\r\nMust be between 1 and 13 ounces\r\n";
        // The limit named is the loaded tier's: a light weight loads the 4-ounce tier.
        const QString invalidLight = "Invalid weight!\r\nMust be between 1 and 4 ounces\r\n";
        const QString notice14 = "No rate information was found for Letters/Packages weighing 14 ounces.\r\n"
                                 "Please select 'setup' from the main menu to enter postal rate information for "
                                 "Letters/Packages of this weight.";
        const auto noticeFor = [&](const QString& ounces) {
            return QString(notice14).replace(" 14 ", " " + ounces + " ");
        };
        // clang-format off
        QTest::newRow("0.5")                    << "0.5" << QStringList{invalidLight};
        QTest::newRow("exponent")               << "1e3" << QStringList{noticeFor("1000"), invalid};
        QTest::newRow("exponent of a double's range") << "1e308" << QStringList{noticeFor("100000000000000"), invalid};
        QTest::newRow("not a number")           << "abc" << QStringList{invalidLight};
        // Above every tier in force, though an older date's tier reaches 20 ounces.
        QTest::newRow("14, above every tier")   << "14"  << QStringList{notice14, invalid};
        // clang-format on
    }
    void anInvalidWeightIsRefused()
    {
        QFETCH(QString, weight);
        open();
        showStamps("1", 3);
        QCOMPARE(m_user.text("RequiredPostage"), QString("$0.44"));
        MsgBoxScript::clear();
        // Straight from the weight field to the button, as a user does.
        m_user.type("txtWeightOz", weight);
        m_user.press("cmdStamps");
        QStringList shown = test::WindowDriver::boxTexts();
        shown.removeDuplicates(); // leaving the field may give the notice once more
        QTEST(shown, "boxes");
        QCOMPARE(MsgBoxScript::last().icon, int(vbExclamation));
        QCOMPARE(MsgBoxScript::last().title, QString("Calculate Postage"));
        QCOMPARE(m_user.text("RequiredPostage"), QString("$0.44"));
        QTRY_COMPARE(QApplication::focusWidget(), m_user.find("txtWeightOz"));
    }

    void theStampsThatPay84Cents_data()
    {
        QTest::addColumn<int>("stamps");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("status");
        // clang-format off
        QTest::newRow("3 stamps") << 3 << QStringList{"42¢\t42¢\t", "41¢\t41¢\t2¢\t", "44¢\t20¢\t20¢\t"}
                                  << "3 stamp combinations found!";
        QTest::newRow("2 stamps") << 2 << QStringList{"42¢\t42¢\t"} << "1 stamp combinations found!";
        // clang-format on
    }
    void theStampsThatPay84Cents()
    {
        QFETCH(int, stamps);
        open();
        showStamps("2.1", stamps);
        QCOMPARE(m_user.text("RequiredPostage"), QString("$0.84"));
        QTEST(rowTexts(), "rows");
        QTEST(m_user.status(), "status");
        QVERIFY(MsgBoxScript::shown().isEmpty());
        StampCombinationModel* grid = m_window->combinations();
        QCOMPARE(grid->columnCount(), stamps + 1);
        QCOMPARE(grid->headerData(0, Qt::Horizontal).toString(), QString("Stamp # 1"));
        QCOMPARE(grid->headerData(stamps - 1, Qt::Horizontal).toString(), QString("Stamp # %1").arg(stamps));
        QCOMPARE(grid->index(0, stamps).data().toString(), QString());
        QCOMPARE(m_user.find<QTableView>("StampRpt")->model(), grid);
    }

    void noCombinationSaysSorry()
    {
        open();
        showStamps("2.1", 1);
        QCOMPARE(MsgBoxScript::shown().size(), 1);
        QCOMPARE(MsgBoxScript::last().text, QString("Sorry, there are no stamp combinations possible with  1 stamps!"));
        QCOMPARE(MsgBoxScript::last().icon, int(vbExclamation));
        QCOMPARE(m_window->combinations()->rowCount(), 0);
        QVERIFY(stampsFrame()->isVisible());
    }

    void theShapeBoxes_data()
    {
        QTest::addColumn<bool>("oversized");
        QTest::addColumn<bool>("rigid");
        QTest::addColumn<bool>("nonUniform");
        QTest::addColumn<QString>("postage");
        // Rigid or non-uniform items take the widest tier (60 + 30 cents); the surcharge counts once.
        // clang-format off
        QTest::newRow("none")          << false << false << false << "$0.64";
        QTest::newRow("oversized")     << true  << false << false << "$0.84";
        QTest::newRow("rigid")         << false << true  << false << "$1.30";
        QTest::newRow("non-uniform")   << false << false << true  << "$1.30";
        QTest::newRow("all three")     << true  << true  << true  << "$1.30";
        // clang-format on
    }
    void theShapeBoxes()
    {
        QFETCH(bool, oversized);
        QFETCH(bool, rigid);
        QFETCH(bool, nonUniform);
        open();
        m_user.setChecked("chkOversized", oversized);
        m_user.setChecked("chkRigid", rigid);
        m_user.setChecked("chkNonUniform", nonUniform);
        showStamps("2", 5);
        QTEST(m_user.text("RequiredPostage"), "postage");
    }

    // The installed rates in force: letters to 3.5 ounces (78 + 29 cents, 49 nonmachinable), large
    // envelopes to 13 ounces (163 + 29 cents, no surcharge).
    void theInstalledRatesPriceLettersAndLargeEnvelopes_data()
    {
        QTest::addColumn<QString>("weight");
        QTest::addColumn<bool>("oversized");
        QTest::addColumn<QString>("postage");
        // clang-format off
        QTest::newRow("1 oz letter")               << "1"   << false << "$0.78";
        QTest::newRow("3.5 oz letter")             << "3.5" << false << "$1.65";
        QTest::newRow("1 oz oversized letter")     << "1"   << true  << "$1.27";
        QTest::newRow("4 oz oversized")            << "4"   << true  << "$2.50";
        QTest::newRow("4 oz, past the letters")    << "4"   << false << "$2.50";
        QTest::newRow("13 oz oversized")           << "13"  << true  << "$5.11";
        // clang-format on
    }
    void theInstalledRatesPriceLettersAndLargeEnvelopes()
    {
        QFETCH(QString, weight);
        QFETCH(bool, oversized);
        m_fx.reset(); // a fresh installation: its rates and stamps
        m_fx = std::make_unique<test::PostageFixture>();
        open();
        m_user.setChecked("chkOversized", oversized);
        showStamps(weight, 7);
        QVERIFY2(MsgBoxScript::shown().isEmpty(), qPrintable(MsgBoxScript::last().text));
        QTEST(m_user.text("RequiredPostage"), "postage");
        QVERIFY(stampsFrame()->isVisible());
        QVERIFY(m_window->combinations()->rowCount() > 0);
    }

    void ratesToComeWaitForTheirDay()
    {
        const QDate today = QDate::currentDate();
        m_fx->setRates({{today.addDays(-1), 4, 0.44, 0.20, 0.20}, {today.addDays(1), 4, 0.99, 0.50, 0.50}});
        open();
        QCOMPARE(m_user.text("FirstOunceValue"), QString("0.44"));
        showStamps("1", 3);
        QCOMPARE(m_user.text("RequiredPostage"), QString("$0.44"));
    }

    void anEmptyRateTableGivesNoSearch()
    {
        m_fx->setRates({});
        open();
        showStamps("1", 3);
        // Leaving the weight field and the search each say so; neither goes on to a weight check.
        QVERIFY(!MsgBoxScript::shown().isEmpty());
        for (const MsgBoxRecord& box : MsgBoxScript::shown())
            QVERIFY2(box.text.startsWith("No postal rates have been entered."), qPrintable(box.text));
        QVERIFY(!stampsFrame()->isVisible());
        QCOMPARE(m_user.text("RequiredPostage"), QString());
    }

    // Thirty values of 1 to 30 cents pay a dollar in 153,015 ways: every row is kept and shown.
    void aLargeListKeepsEveryRow()
    {
        QList<double> values;
        for (int cents = 1; cents <= 30; ++cents)
            values << cents / 100.0;
        m_fx->setStamps(values);
        m_fx->setRates({{QDate::currentDate(), 4, 0.40, 0.60, 0.20}});
        open();
        showStamps("2", 7);
        QCOMPARE(m_user.text("RequiredPostage"), QString("$1.00"));
        QCOMPARE(m_window->combinations()->rowCount(), 153015);
        QCOMPARE(m_user.status(), QString("153,015 stamp combinations found!"));
        // Four stamps at least, the smallest as small as it can be.
        QCOMPARE(m_window->combinations()->rowText(0), QString("30¢\t30¢\t30¢\t10¢\t"));
        QCOMPARE(m_window->combinations()->rowText(153014), QString("15¢\t15¢\t14¢\t14¢\t14¢\t14¢\t14¢\t"));
        auto* grid = m_user.find<QTableView>("StampRpt");
        grid->scrollToBottom();
        QCOMPARE(grid->model()->index(153014, 0).data().toString(), QString("15¢"));
    }

    // The grid makes its rows as it draws them: asked for in any order, from the last row up, each
    // is the row the plain walk over every selection lists at that place.
    void theGridListsThePlainWalksRows_data()
    {
        QTest::addColumn<QList<int>>("cents");
        QTest::addColumn<int>("postage");
        QTest::addColumn<int>("stamps");
        // A first ounce at the postage, nothing more: the weight 1 asks for it.
        // clang-format off
        QTest::newRow("letter stamps, 4")     << QList<int>{1, 2, 3, 5, 10, 29, 49, 78} << 107 << 4;
        QTest::newRow("one to twelve, 6")     << centsFromTo(1, 12)                     << 40  << 6;
        QTest::newRow("even stamps, odd sum") << QList<int>{2, 4, 6, 8}                 << 17  << 5;
        QTest::newRow("one to thirty, 5")     << centsFromTo(1, 30)                     << 84  << 5;
        QTest::newRow("a dollar of 1 to 30")  << centsFromTo(1, 30)                     << 100 << 7;
        // clang-format on
    }
    void theGridListsThePlainWalksRows()
    {
        QFETCH(QList<int>, cents);
        QFETCH(int, postage);
        QFETCH(int, stamps);
        QList<double> values;
        for (int c : cents)
            values << c / 100.0;
        m_fx->setStamps(values);
        m_fx->setRates({{QDate::currentDate(), 4, postage / 100.0, 0.00, 0.00}});
        open();
        showStamps("1", stamps);
        const QStringList expected = plainWalkRows(cents, stamps, postage);
        const QAbstractItemModel* grid = m_user.find<QTableView>("StampRpt")->model();
        QCOMPARE(grid->rowCount(), int(expected.size()));
        QStringList shown(expected.size());
        for (int r = grid->rowCount(); r-- > 0;) {
            QString text;
            for (int column = 0; column < stamps; ++column) {
                const QString cell = grid->index(r, column).data().toString();
                if (!cell.isEmpty())
                    text += cell + '\t';
            }
            shown[r] = text;
        }
        QCOMPARE(shown, expected);
        if (!expected.isEmpty())
            QCOMPARE(m_user.status(), countText(expected.size()) + " stamp combinations found!");
    }

    void theColumnsNarrowForTheScrollBarAtTheTenthRow()
    {
        m_fx->setStamps({0.01, 0.02, 0.03, 0.04, 0.05, 0.06});
        m_fx->setRates({{QDate::currentDate(), 4, 0.06, 0.00, 0.00}});
        open();
        auto* grid = m_user.find<QTableView>("StampRpt");
        showStamps("1", 2);
        QCOMPARE(m_window->combinations()->rowCount(), 4);
        QCOMPARE(grid->columnWidth(0), twipsToPixels(9150 / 2 - 20));
        showStamps("1", 4);
        QCOMPARE(m_window->combinations()->rowCount(), 9);
        QCOMPARE(grid->columnWidth(0), twipsToPixels(9150 / 4 - 20));
        showStamps("1", 5);
        QCOMPARE(m_window->combinations()->rowCount(), 10);
        QCOMPARE(grid->columnWidth(0), twipsToPixels((9150 - 252) / 5 - 20));
    }

    // Nine rows of five stamps: the heading is one row high, so all nine show whole with no scroll bar,
    // and each stamp column ends inside the view.
    void nineRowsOfFiveStampsShowWhole()
    {
        m_fx->setStamps({0.01, 0.02, 0.03, 0.04, 0.05});
        m_fx->setRates({{QDate::currentDate(), 4, 0.06, 0.00, 0.00}});
        open();
        auto* grid = m_user.find<QTableView>("StampRpt");
        showStamps("1", 5);
        QCOMPARE(m_window->combinations()->rowCount(), 9);
        QCoreApplication::processEvents();
        QVERIFY(!grid->verticalScrollBar()->isVisible());
        QVERIFY(grid->rowViewportPosition(8) + grid->rowHeight(8) <= grid->viewport()->height());
        for (int k = 0; k < 5; ++k)
            QVERIFY2(grid->columnViewportPosition(k) + grid->columnWidth(k) <= grid->viewport()->width(),
                     qPrintable(QString("stamp %1").arg(k + 1)));
        QCOMPARE(grid->horizontalHeader()->height(), grid->rowHeight(0));
    }

    void leavingTheWeightFieldReloadsTheRatesAndHidesTheStamps()
    {
        open();
        showStamps("2.1", 3);
        QVERIFY(stampsFrame()->isVisible());
        m_user.type("txtWeightOz", "5");
        m_user.leave("txtWeightOz");
        QCOMPARE(m_user.text("FirstOunceValue"), QString("0.60"));
        QVERIFY(!stampsFrame()->isVisible());
        QCOMPARE(m_user.status(), QString("Enter the maximum number of stamps to use"));
    }

    void enterMovesOnAndFocusShowsTheHint()
    {
        open();
        m_user.focus("txtWeightOz");
        QCOMPARE(m_user.status(), QString("Enter the weight of the item in ounces"));
        QTest::keyClick(m_user.find("txtWeightOz"), Qt::Key_Return);
        QTRY_COMPARE(QApplication::focusWidget(), m_user.find("cboStampCount"));
    }

    void theItemsWindowsPresetOversized()
    {
        frmPostage::showForItem(true, false);
        m_window = frmPostage::instance();
        m_user.setWindow(m_window);
        QVERIFY(m_user.find<QCheckBox>("chkOversized")->isChecked());
        frmPostage::showForItem(false, false);
        QCOMPARE(frmPostage::instance(), m_window.data());
        QVERIFY(!m_user.find<QCheckBox>("chkOversized")->isChecked());
    }

    // A huge weight gets a clear refusal, never the fatal report, and the typed weight stays.
    void aHugeWeightIsRefusedAndKept_data()
    {
        QTest::addColumn<QString>("weight");
        QTest::addColumn<QString>("refusal");
        const QString invalid = "Invalid weight!\r\nMust be between 1 and 13 ounces\r\n";
        // clang-format off
        QTest::newRow("99999")  << "99999"  << invalid;
        QTest::newRow("1e308")  << "1e308"  << invalid;
        QTest::newRow("-1e308") << "-1e308" << "Invalid weight!\r\nMust be between 1 and 4 ounces\r\n";
        // clang-format on
    }
    void aHugeWeightIsRefusedAndKept()
    {
        QFETCH(QString, weight);
        open();
        showStamps("1", 3);
        auto* field = m_user.find<QLineEdit>("txtWeightOz");
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, weight);
        MsgBoxScript::clear();
        QTest::mouseClick(m_user.find<QToolButton>("cmdStamps"), Qt::LeftButton);
        QCOMPARE(m_fx->seams.endCount(), 0);
        QCOMPARE(m_user.text("txtWeightOz"), weight);
        QVERIFY(!MsgBoxScript::shown().isEmpty());
        QTEST(MsgBoxScript::last().text, "refusal");
        QCOMPARE(m_user.text("RequiredPostage"), QString("$0.44"));
    }

    // The stamp count is chosen from its list: a huge number typed at it leaves one of the list's
    // counts, which prices the letter, and never reaches the fatal report.
    void aHugeStampCountTypedLeavesAListedCount_data()
    {
        QTest::addColumn<QString>("typed");
        // clang-format off
        QTest::newRow("99999")  << "99999";
        QTest::newRow("1e308")  << "1e308";
        QTest::newRow("-32769") << "-32769";
        // clang-format on
    }
    void aHugeStampCountTypedLeavesAListedCount()
    {
        QFETCH(QString, typed);
        open();
        auto* count = m_user.find<QComboBox>("cboStampCount");
        count->setFocus();
        QTest::keyClicks(count, typed);
        QVERIFY(!count->isEditable());
        const int chosen = count->currentText().toInt();
        QVERIFY2(chosen >= 1 && chosen <= 7, qPrintable(count->currentText()));
        QTest::mouseClick(m_user.find<QToolButton>("cmdStamps"), Qt::LeftButton);
        QCOMPARE(m_fx->seams.endCount(), 0);
        QCOMPARE(m_user.text("RequiredPostage"), QString("$0.44"));
        QVERIFY(m_user.find<QGroupBox>("StampsFrame")->isVisible());
    }

    void closingUnloadsAsReturnDoes()
    {
        open();
        m_user.press("cmdDone");
        QTRY_VERIFY(!m_window);
        open();
        m_window->close();
        QTRY_VERIFY(!m_window);
    }
    // A window loading over a modal window owns the boxes of its load: the calculator opened from the
    // addressing window, and the setup window and the stamp inventory opened from that calculator.
    void theBoxesOfALoadOverAModalWindowAreItsOwn()
    {
        ControlDb.OpenLocal(m_fx->folder.file("rolvek.CFG"), InstallSetting("Database", "ControlDbPassword"));
        const std::unique_ptr<QWidget> icons = test::makeIconStore();
        setIconStore(icons.get());
        m_fx->setStamps({});
        DataConn.Execute("DELETE FROM Dialer");
        QDialog addresser;
        addresser.setObjectName("frmAddress");
        setWindowMsgTitle(&addresser, "Envelope Addresser");
        addresser.setWindowModality(Qt::ApplicationModal);
        addresser.show();
        QVERIFY(QTest::qWaitForWindowActive(&addresser));
        MsgBoxScript::clear();

        // Inside the calculator's modal loop: Edit Rates, then Inventory, each closed again. A timer
        // does not fire inside its own handler: the windows opened from it are closed by another.
        bool done = false;
        QTimer closer;
        connect(&closer, &QTimer::timeout, this, [] {
            QWidget* modal = QApplication::activeModalWidget();
            if (modal && (modal->objectName() == "frmSetup" || modal->objectName() == "frmStamps"))
                modal->close();
        });
        closer.start(50);
        QTimer user;
        connect(&user, &QTimer::timeout, this, [&] {
            frmPostage* calculator = formSlot<frmPostage>();
            if (done || !calculator || QApplication::activeModalWidget() != calculator)
                return;
            done = true;
            QTest::mouseClick(calculator->findChild<QToolButton*>("cmdRates"), Qt::LeftButton);
            QTest::mouseClick(calculator->findChild<QToolButton*>("cmdEdit"), Qt::LeftButton);
            if (formSlot<frmPostage>())
                formSlot<frmPostage>()->close();
        });
        user.start(50);
        frmPostage::showForItem(false, true);
        QVERIFY(done);
        // The stamp inventory took the calculator's place; its Return brings the calculator back.
        if (formSlot<frmStamps>())
            formSlot<frmStamps>()->close();
        if (formSlot<frmPostage>())
            formSlot<frmPostage>()->close();
        QTRY_VERIFY(!formLoaded<frmStamps>() && !formLoaded<frmPostage>() && !formLoaded<frmSetup>());
        closer.stop();
        user.stop();
        addresser.close();

        QStringList seen;
        for (const MsgBoxRecord& box : MsgBoxScript::shown())
            seen << box.title + "|" + box.text;
        const QStringList expected{"Calculate Postage|No Stamp Inventory Information",
                                   "Setup Postage/Com|Please select 'setup' from the main menu to enter Modem Setup "
                                   "information",
                                   "Stamp Inventory|No Stamp Inventory Information"};
        qsizetype at = -1;
        for (const QString& box : expected) {
            const qsizetype found = seen.indexOf(box, at + 1);
            QVERIFY2(found > at, qPrintable(box + " not in order among: " + seen.join(" / ")));
            at = found;
        }
        setIconStore(nullptr);
        ControlDb.Close();
    }
};

QTEST_MAIN(TestFrmPostage)
#include "test_frmpostage.moc"
