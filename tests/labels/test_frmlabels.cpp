// The label window on the installed contacts database: its stocks, the queue with its room, the
// hand-over from the address lookup, the return-address questions, the preferences, the ZIP digits, and
// the prints of a sheet and of a template label read back from PDF.

#include "../envelopes/test_addressing_fixture.h"
#include "LabelReadBack.h"
#include "WindowDriver.h"

#include "common/ProgramIdentity.h"
#include "common/TextRoutines.h"
#include "envelopes/frmAddress.h"
#include "envelopes/FontSpec.h"
#include "envelopes/frmLookup.h"
#include "framework/ModalWindow.h"
#include "framework/modDataControls.h"
#include "framework/modFormControls.h"
#include "labels/LabelZip.h"
#include "labels/frmLabels.h"
#include "platform/dialogs/CommonDialog.h"
#include "platform/windows/MainForm.h"
#include "platform/dialogs/MsgBox.h"
#include "platform/print/Printer.h"
#include "postage/frmPostage.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QToolButton>
#include <QtTest>

#include <memory>

using namespace rolvek;
using namespace rolvek::test;

namespace {

const QString SheetStock = "Address Labels 4 x 2 in, 10 per Sheet";
const QString TemplateStock = "Label Printer 4 x 2 in";
const QString RoomText =
    "The limit of 10 labels per page has been reached.\r\nPlease print the stored labels before continuing";
const QString AddQuestion = "Do you want to Add this new record to the Return Address Database?\r\n";
const QString UpdateQuestion = "The Return Address Information for this record has changed.\r\n"
                               "Do you want to update the Return Address Database?\r\n";
const QString CountZipText =
    "Invalid Zip Code Specified!\r\nIf present, zip code must be either\r\n5 or 9-digits in length\r\n";
constexpr int Dpi = 600;

const ContactRow Jane{{"FirstName", "Jane"},
                      {"LastName", "Doe"},
                      {"Salutation", "Dr."},
                      {"Family", "Family"},
                      {"Street", "42 Elm Street"},
                      {"City", "Boston"},
                      {"State", "MA"},
                      {"Zip", "02134"},
                      {"CompanyName", "Acme Inc"},
                      {"CompanyAddr1", "5 Mill Rd"},
                      {"CompanyCity", "Boston"},
                      {"CompanyState", "MA"},
                      {"CompanyZip", "02110"}};

QString countQuestion(int labels)
{
    return "If there are blank labels on your label stock, be sure to feed the end of the sheet with the missing "
           "labels LAST.\r\n\r\nYou are about to print " +
           QString::number(labels) + " Labels\r\nDo you wish to continue?";
}

QStringList texts()
{
    QStringList t;
    for (const MsgBoxRecord& r : MsgBoxScript::shown())
        t << r.text;
    return t;
}

QStringList titles()
{
    QStringList t;
    for (const MsgBoxRecord& r : MsgBoxScript::shown())
        t << r.title;
    return t;
}

} // namespace

class TestFrmLabels : public QObject
{
    Q_OBJECT

    std::unique_ptr<Seams> m_seams;
    std::unique_ptr<AddressingDatabase> m_db;
    std::unique_ptr<QWidget> m_icons = makeIconStore();
    QTemporaryDir m_out;

    template <class T> static T* child(QWidget* w, const QString& name) { return test::WindowDriver(w).find<T>(name); }
    static QLineEdit* line(QWidget* w, const char* name, int n)
    {
        return w->findChild<QLineEdit*>(QString("%1_%2").arg(name).arg(n));
    }
    static QStringList lines(QWidget* w)
    {
        QStringList l;
        for (int n = 1; n <= 5; ++n)
            l << line(w, "MLine", n)->text();
        return l;
    }
    // Picks a cell in the lookup opened by the window's "Lookup Address" button.
    static void lookUp(QWidget* w, int row, int column)
    {
        runOnceWhen([] { return formLoaded<frmLookup>() && formSlot<frmLookup>()->isVisible(); },
                    [row, column] {
                        frmLookup* lookup = formSlot<frmLookup>();
                        clickLookupCell(lookup, row, column);
                        lookup->SelectAddress();
                    });
        click(w, "cmdAddress");
    }
    static QTableWidget* grid(QWidget* w) { return child<QTableWidget>(w, "grdAddressees"); }
    static QToolButton* place(QWidget* w, int index)
    {
        return child<QToolButton>(w, QString("cmdUsedLabel_%1").arg(index));
    }
    static bool shown(QWidget* w, const char* name) { return child<QWidget>(w, name)->isVisibleTo(w); }
    static void click(QWidget* w, const char* name) { test::WindowDriver(w).press(name); }
    static void typeLines(QWidget* w, const QStringList& lines)
    {
        for (int n = 1; n <= 5; ++n)
            line(w, "MLine", n)->setText(lines.value(n - 1));
    }
    static void queueEntry(QWidget* w, const QString& name)
    {
        typeLines(w, {name, "12 Oak Street", "Springfield IL 62704"});
        click(w, "cmdAddList");
    }
    static void chooseStock(QWidget* w, const QString& stock)
    {
        QComboBox* list = child<QComboBox>(w, "cboLabelName");
        list->setCurrentIndex(list->findText(stock));
        Q_EMIT list->activated(list->currentIndex());
    }
    static void chooseReturnAddress(QWidget* w, const QString& description)
    {
        QComboBox* list = child<QComboBox>(w, "Rtitle");
        list->setCurrentIndex(list->findText(description));
        Q_EMIT list->activated(list->currentIndex());
    }
    static void typeDescription(QWidget* w, const QString& description)
    {
        QLineEdit* box = child<QComboBox>(w, "Rtitle")->lineEdit();
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Backspace);
        QTest::keyClicks(box, description);
    }
    static QString tags(QWidget* w)
    {
        QString t;
        for (int i = 0; i < 10; ++i)
            t += place(w, i)->property("Tag").toString();
        return t;
    }
    static QStringList cellsOf(QWidget* w, int row)
    {
        QStringList cells;
        for (int c = 0; c < 5; ++c)
            cells << (grid(w)->item(row, c) ? grid(w)->item(row, c)->text() : QString());
        return cells;
    }
    QStringList storedReturnAddress(const QString& description)
    {
        Recordset rs = DataConn.OpenRecordset("SELECT * FROM ReturnAddresses WHERE Description = ?", CursorType::Static,
                                              LockType::ReadOnly, {description});
        if (rs.atEOF())
            return {};
        return {rs.fieldTextOr("Line1"), rs.fieldTextOr("Line2"), rs.fieldTextOr("Line3"), rs.fieldTextOr("Line4")};
    }
    QString pdf(const QString& name) const { return m_out.filePath(name + ".pdf"); }

private Q_SLOTS:
    void initTestCase()
    {
        QFont::insertSubstitution("Arial", "Liberation Sans");
        // The shipped templates folder stands in for the program folder's.
        program().AppFolder = sourceDir() + "/install/";
    }
    void init()
    {
        m_seams = std::make_unique<Seams>();
        setIconStore(m_icons.get());
        setMainForm(m_icons.get()); // the stand-in main window the label window hides
        m_db = std::make_unique<AddressingDatabase>();
        m_db->addReturnAddress("Home", {"Ann Lee", "1 Main St", "", "Springfield, IL 62701"});
        m_db->addReturnAddress("Office", {"Ann Lee", "Acme Inc", "5 Mill Rd", "Springfield, IL 62702"});
        MsgBoxScript::clear();
        m_icons->show();
    }
    void cleanup()
    {
        if (formLoaded<frmLookup>())
            delete formSlot<frmLookup>().data();
        m_db.reset();
        QCOMPARE(m_seams->endCount(), 0);
        m_seams.reset();
    }

    // The window opens on the first stock, a sheet; a template stock hides the sheet's controls.
    void stocksAndTheirModes()
    {
        frmLabels w;
        QCOMPARE(w.windowTitle(), program().ProgramTitle + " - Label Addresser");
        QVERIFY(!m_icons->isVisible());
        QComboBox* stocks = child<QComboBox>(&w, "cboLabelName");
        QCOMPARE(stocks->count(), 2);
        QCOMPARE(stocks->currentText(), SheetStock);
        QCOMPARE(stocks->itemData(1).toInt(), -1);
        QCOMPARE(tags(&w), QString(10, '0'));
        for (const char* name : {"fraLabels", "lblMark", "cmdPrintSheet", "grdAddressees", "cmdClear"})
            QVERIFY2(shown(&w, name), name);
        QVERIFY(!shown(&w, "cmdAddList") && !shown(&w, "cmdDuplicate"));
        QCOMPARE(grid(&w)->item(0, 1)->text(), QString("Address Line 1"));

        chooseStock(&w, TemplateStock);
        for (const char* name : {"fraLabels", "lblMark", "cmdPrintSheet", "grdAddressees"})
            QVERIFY2(!shown(&w, name), name);
        typeLines(&w, {"Jane Doe"});
        QVERIFY(!shown(&w, "cmdAddList"));
        QVERIFY(shown(&w, "cmdClear"));
        chooseStock(&w, SheetStock);
        QVERIFY(shown(&w, "fraLabels") && shown(&w, "grdAddressees"));

        // Return drops the window and brings the main window back.
        w.close();
        QVERIFY(m_icons->isVisible());
    }

    // The used-label heading stands clear of its frame, and the ten places stand apart inside it, each
    // tall enough for its text, with the two frames still clear of each other.
    void usedLabelColumnStandsClear()
    {
        frmLabels w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        auto* outer = child<QGroupBox>(&w, "fraReturn");
        auto* heading = child<QLabel>(&w, "lblMark");
        auto* frame = child<QGroupBox>(&w, "fraLabels");
        QVERIFY(clearOfCaption(outer).contains(heading->geometry()));
        QVERIFY(clearOfCaption(outer).contains(frame->geometry()));
        QVERIFY(!heading->geometry().intersects(frame->geometry()));
        QVERIFY(outer->geometry().bottom() < child<QGroupBox>(&w, "fraAddressee")->y());
        const QRect inside = clearOfCaption(frame);
        for (int i = 0; i < 10; ++i) {
            auto* place = child<QToolButton>(&w, QString("cmdUsedLabel_%1").arg(i));
            QVERIFY2(inside.contains(place->geometry()), qPrintable(place->objectName()));
            QVERIFY(place->height() >= place->fontMetrics().height() + 4);
            for (int j = i + 1; j < 10; ++j)
                QVERIFY(!place->geometry().intersects(
                    child<QToolButton>(&w, QString("cmdUsedLabel_%1").arg(j))->geometry()));
        }
    }

    void emptyStockTableStillOpens()
    {
        DataConn.Execute("DELETE FROM Labels");
        frmLabels w;
        QCOMPARE(texts(), QStringList{"No Label Information\r\nStart by adding new Label information"});
        QCOMPARE(child<QComboBox>(&w, "cboLabelName")->count(), 0);
        MsgBoxScript::clear();
        click(&w, "cmdPrint");
        QCOMPARE(texts(), QStringList{"No Label Size has been Selected!"});
    }

    // Typed entries join the queue; the entry buttons follow the lines.
    void queueOfTypedEntries()
    {
        frmLabels w;
        line(&w, "MLine", 3)->setText("x");
        QVERIFY(shown(&w, "cmdAddList") && shown(&w, "cmdClear"));
        line(&w, "MLine", 3)->clear();
        QVERIFY(!shown(&w, "cmdAddList") && !shown(&w, "cmdClear"));

        // A blank first line queues nothing.
        typeLines(&w, {"   ", "12 Oak Street"});
        click(&w, "cmdAddList");
        QCOMPARE(grid(&w)->rowCount(), 1);
        QCOMPARE(line(&w, "MLine", 2)->text(), QString("12 Oak Street"));

        typeLines(&w, {"Jane Doe", "12 Oak Street", "Springfield IL 62704", " ", ""});
        click(&w, "cmdAddList");
        QCOMPARE(cellsOf(&w, 1), QStringList({"Jane Doe", "12 Oak Street", "Springfield IL 62704", " ", ""}));
        QCOMPARE(w.LastEntry[1], QString("Jane Doe"));
        QVERIFY(!recordState(&w).DataChanged);
        QVERIFY(line(&w, "MLine", 1)->text().isEmpty());
        QVERIFY(shown(&w, "cmdDuplicate") && !shown(&w, "cmdAddList"));
        QVERIFY(child<QWidget>(&w, "cmdPrintSheet")->isEnabled());

        click(&w, "cmdDuplicate");
        QCOMPARE(cellsOf(&w, 2), cellsOf(&w, 1));
        QVERIFY(child<QWidget>(&w, "cmdPrintSheet")->isEnabled());
        queueEntry(&w, "John Roe");
        QVERIFY(!child<QWidget>(&w, "cmdPrintSheet")->isEnabled());
        QCOMPARE(w.LastEntry[1], QString("John Roe"));
        QCOMPARE(w.queuedEntries().size(), 3);
        QCOMPARE(texts(), QStringList());
    }

    // Places 9 and 10 marked used leave room for eight entries; the ninth is refused.
    void roomOfAPartlyUsedSheet()
    {
        frmLabels w;
        place(&w, 9)->click();
        place(&w, 8)->click();
        QCOMPARE(tags(&w), QString("0000000022"));
        QCOMPARE(place(&w, 9)->text(), QString("99999"));
        // The top left label is never marked used.
        place(&w, 0)->click();
        QCOMPARE(tags(&w), QString("0000000022"));
        QCOMPARE(texts().size(), 1);
        MsgBoxScript::clear();
        for (int n = 1; n <= 9; ++n)
            queueEntry(&w, QString("Name%1").arg(n));
        QCOMPARE(texts(), QStringList{RoomText});
        QCOMPARE(w.queuedEntries().size(), 8);
        QVERIFY(!child<QWidget>(&w, "cmdAddList")->isEnabled());
        QVERIFY(!child<QWidget>(&w, "cmdDuplicate")->isEnabled());
        QCOMPARE(line(&w, "MLine", 1)->text(), QString("Name9"));
    }

    void lookupHandsOverTheLines_data()
    {
        QTest::addColumn<bool>("prefix");
        QTest::addColumn<bool>("family");
        QTest::addColumn<int>("column");
        QTest::addColumn<QStringList>("lines");
        // clang-format off
        QTest::newRow("home") << false << false << 1 << QStringList{"Jane Doe", "42 Elm Street", "Boston, MA  02134", " ", " "};
        QTest::newRow("prefix and family") << true << true << 1 << QStringList{"Dr. Jane Doe and Family", "42 Elm Street", "Boston, MA  02134", " ", " "};
        QTest::newRow("office") << false << true << 2 << QStringList{"Jane Doe and Family", "Acme Inc", "5 Mill Rd", "Boston, MA  02110", " "};
        // clang-format on
    }
    void lookupHandsOverTheLines()
    {
        QFETCH(bool, prefix);
        QFETCH(bool, family);
        QFETCH(int, column);
        QFETCH(QStringList, lines);
        m_db->addContact(Jane);
        frmLabels w;
        w.show();
        child<QCheckBox>(&w, "chkSelect_0")->setChecked(prefix);
        child<QCheckBox>(&w, "chkSelect_1")->setChecked(family);
        // An entry being typed is queued before the lookup opens.
        typeLines(&w, {"Typed First"});
        runOnceWhen([] { return formLoaded<frmLookup>() && formSlot<frmLookup>()->isVisible(); },
                    [column] {
                        frmLookup* lookup = formSlot<frmLookup>();
                        clickLookupCell(lookup, 1, column);
                        lookup->SelectAddress();
                    });
        click(&w, "cmdAddress");
        QCOMPARE(cellsOf(&w, 1).first(), QString("Typed First"));
        QStringList got;
        for (int n = 1; n <= 5; ++n)
            got << line(&w, "MLine", n)->text();
        QCOMPARE(got, lines);
        QVERIFY(shown(&w, "cmdAddList"));
        // Back in the label window, its boxes bear its own title again.
        QCOMPARE(boxTitle(), QString("Label Addresser"));

        // A box ticked again composes the contact's home address under the boxes' new states.
        child<QCheckBox>(&w, "chkSelect_0")->click();
        QCOMPARE(line(&w, "MLine", 1)->text().startsWith("Dr. "), !prefix);
        QCOMPARE(line(&w, "MLine", 2)->text(), QString("42 Elm Street"));
    }

    // Lines typed and not queued (no name: Add to List refuses them) are the label window's unsaved
    // change: the lookup left without a choice asks whether to abandon them under its own title.
    // Yes clears the change, so Print Label does not try to queue them; No keeps the lookup open.
    void lookupLeftAsksAboutUnqueuedLines_data()
    {
        QTest::addColumn<int>("answer");
        // clang-format off
        QTest::newRow("Yes") << int(vbYes);
        QTest::newRow("No")  << int(vbNo);
        // clang-format on
    }
    void lookupLeftAsksAboutUnqueuedLines()
    {
        QFETCH(int, answer);
        m_db->addContact(Jane);
        frmLabels w;
        w.show();
        typeLines(&w, {"", "12 Oak Street"});
        bool openAfterAnswer = false;
        runOnceWhen([] { return formLoaded<frmLookup>() && formSlot<frmLookup>()->isVisible(); },
                    [answer, &openAfterAnswer] {
                        const test::WindowDriver lookup(formSlot<frmLookup>());
                        MsgBoxScript::queueAnswer(answer);
                        lookup.press("cancel");
                        openAfterAnswer = formLoaded<frmLookup>() && formSlot<frmLookup>()->isVisible();
                        if (openAfterAnswer) {
                            MsgBoxScript::queueAnswer(vbYes);
                            lookup.press("cancel");
                        }
                    });
        MsgBoxScript::clear();
        click(&w, "cmdAddress");
        const QString question = "The changes that you are currently working on have not been saved\n"
                                 "Do you want to abandon the changes that you have made?";
        QCOMPARE(texts(), QStringList(answer == vbYes ? 1 : 2, question));
        QCOMPARE(titles().first(), QString("Lookup Address"));
        QCOMPARE(openAfterAnswer, answer == vbNo);
        QVERIFY(!recordState(&w).DataChanged);
        QCOMPARE(lines(&w), QStringList({"", "12 Oak Street", "", "", ""}));
        QCOMPARE(w.queuedEntries().size(), 0);
    }

    // Before a lookup from this window the boxes leave typed lines alone, also after a pick in the
    // addressing window.
    void boxesWithoutALookup()
    {
        m_db->addContact(Jane);
        m_db->addEnvelope("#10");
        frmLabels w;
        typeLines(&w, {"Typed Name", "42 Typed Street"});
        {
            frmAddress address;
            lookUp(&address, 1, 1);
            QCOMPARE(lines(&address).first(), QString("Jane Doe"));
        }
        child<QCheckBox>(&w, "chkSelect_0")->click();
        child<QCheckBox>(&w, "chkSelect_1")->click();
        QCOMPARE(lines(&w), QStringList({"Typed Name", "42 Typed Street", "", "", ""}));
    }

    // The label window and the addressing window each keep the contact handed to them: a pick in one
    // changes nothing in the other, and each window's boxes compose its own contact again.
    void eachWindowKeepsItsOwnPick()
    {
        m_db->addContact(Jane);
        m_db->addContact({{"FirstName", "Tom"},
                          {"LastName", "Zed"},
                          {"Salutation", "Mr."},
                          {"Street", "9 Pine Rd"},
                          {"CompanyName", "Zed Co"},
                          {"CompanyAddr1", "3 Dock St"}});
        m_db->addEnvelope("#10");
        frmLabels w;
        w.show();
        lookUp(&w, 1, 2);
        const QStringList janeOffice{"Jane Doe", "Acme Inc", "5 Mill Rd", "Boston, MA  02110", " "};
        QCOMPARE(lines(&w), janeOffice);

        frmAddress address;
        lookUp(&address, 2, 1);
        QCOMPARE(lines(&address), QStringList({"Tom Zed", "9 Pine Rd", " ", " ", " "}));
        QCOMPARE(lines(&w), janeOffice);

        child<QCheckBox>(&w, "chkSelect_0")->click();
        QCOMPARE(lines(&w), QStringList({"Dr. Jane Doe", "42 Elm Street", "Boston, MA  02134", " ", " "}));
        child<QCheckBox>(&address, "Check2")->click();
        QCOMPARE(lines(&address), QStringList({"Mr. Tom Zed", "9 Pine Rd", " ", " ", " "}));
        QCOMPARE(lines(&w).first(), QString("Dr. Jane Doe"));

        // Opened again from the label window, the lookup queues the entry first; left without a choice,
        // it hands nothing to either window.
        runOnceWhen([] { return formLoaded<frmLookup>() && formSlot<frmLookup>()->isVisible(); },
                    [] { formSlot<frmLookup>()->ReturnToMainMenu(); });
        click(&w, "cmdAddress");
        QCOMPARE(cellsOf(&w, 1).first(), QString("Dr. Jane Doe"));
        QCOMPARE(lines(&w), QStringList({"", "", "", "", ""}));
        QCOMPARE(lines(&address).first(), QString("Mr. Tom Zed"));
    }

    void returnAddressQuestions_data()
    {
        QTest::addColumn<QString>("description"); // typed over the chosen "Home"; empty keeps it chosen
        QTest::addColumn<QString>("line2");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QString>("firstTitle");
        QTest::addColumn<QStringList>("storedHome");
        QTest::addColumn<QStringList>("storedNew");
        QTest::addColumn<bool>("askedAgain");
        const QStringList home{"Ann Lee", "1 Main St", "", "Springfield, IL 62701"};
        const QStringList edited{"Ann Lee", "9 New Road", "", "Springfield, IL 62701"};
        const QString tooLong = "Return Address Information is longer than 30 characters!\nPlease shorten the "
                                "information placed in the Line 2 of the Return Address";
        const QString line31(31, 'x');
        const QString line30(30, 'x');
        QStringList edited30 = home;
        edited30[1] = line30;
        // clang-format off
        QTest::newRow("edited entry updated") << "" << "9 New Road" << int(vbYes) << QStringList{UpdateQuestion} << "Dialer Program" << edited << QStringList() << false;
        QTest::newRow("edited entry kept") << "" << "9 New Road" << int(vbNo) << QStringList{UpdateQuestion} << "Dialer Program" << home << QStringList() << false;
        QTest::newRow("30 characters stored") << "" << line30 << int(vbYes) << QStringList{UpdateQuestion} << "Dialer Program" << edited30 << QStringList() << false;
        QTest::newRow("31 characters refused") << "" << line31 << int(vbYes) << QStringList{UpdateQuestion, tooLong} << "Dialer Program" << home << QStringList() << true;
        QTest::newRow("changed description makes a new entry") << "Cottage" << "9 New Road" << int(vbYes) << QStringList{AddQuestion} << "Label Addresser" << home << edited << false;
        QTest::newRow("new entry declined") << "Cottage" << "9 New Road" << int(vbNo) << QStringList{AddQuestion, "No Return Address has been Selected!"} << "Label Addresser" << home << QStringList() << false;
        QTest::newRow("quote in the description") << "Ann's" << "9 New Road" << int(vbYes) << QStringList{AddQuestion} << "Label Addresser" << home << edited << false;
        QTest::newRow("empty description refused") << " " << "9 New Road" << int(vbYes) << QStringList{AddQuestion, "A Return Address needs a Description.\r\nPlease enter the Return Address Description", "No Return Address has been Selected!"} << "Label Addresser" << home << QStringList() << true;
        // clang-format on
    }
    void returnAddressQuestions()
    {
        QFETCH(QString, description);
        QFETCH(QString, line2);
        QFETCH(int, answer);
        QFETCH(QStringList, messages);
        QFETCH(QString, firstTitle);
        QFETCH(QStringList, storedHome);
        QFETCH(QStringList, storedNew);
        QFETCH(bool, askedAgain);
        frmLabels w;
        chooseStock(&w, TemplateStock);
        chooseReturnAddress(&w, "Home");
        QVERIFY(!w.returnAddressChanged());
        if (!description.isEmpty())
            typeDescription(&w, description);
        line(&w, "RLine", 2)->setText(line2);
        MsgBoxScript::clear();
        MsgBoxScript::queueAnswer(answer);
        const bool passed = w.ValidFieldsLabel(true);

        QCOMPARE(texts(), messages);
        QCOMPARE(titles().first(), firstTitle);
        QCOMPARE(storedReturnAddress("Home"), storedHome);
        const QString newDescription = VbTrim(description);
        if (!newDescription.isEmpty())
            QCOMPARE(storedReturnAddress(newDescription), storedNew);
        QCOMPARE(m_db->count("ReturnAddresses"), 2 + (storedNew.isEmpty() ? 0 : 1));
        // The edited lines stay in the boxes, and are what prints.
        QCOMPARE(line(&w, "RLine", 2)->text(), line2);
        QCOMPARE(passed, !messages.contains("No Return Address has been Selected!"));
        if (!storedNew.isEmpty())
            QCOMPARE(child<QComboBox>(&w, "Rtitle")->currentText(), newDescription);
        QCOMPARE(w.returnAddressChanged(), askedAgain);
    }

    // Return-address lines typed and not stored stay, still to be stored, while the lookup or the
    // calculator opens and closes over the window.
    void typedReturnLinesOutliveTheHelperWindows()
    {
        m_db->addContact(Jane);
        frmLabels w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        chooseReturnAddress(&w, "Home");
        line(&w, "RLine", 2)->setFocus();
        line(&w, "RLine", 2)->selectAll();
        QTest::keyClicks(line(&w, "RLine", 2), "9 New Road");
        runOnceWhen([] { return formLoaded<frmLookup>() && formSlot<frmLookup>()->isVisible(); },
                    [] { test::WindowDriver(formSlot<frmLookup>()).press("cancel"); });
        click(&w, "cmdAddress");
        QTRY_VERIFY(!formLoaded<frmLookup>() || !formSlot<frmLookup>()->isVisible());
        click(&w, "cmdPostage");
        QVERIFY(formLoaded<frmPostage>());
        frmPostage::instance()->close();
        QTRY_VERIFY(!formLoaded<frmPostage>());
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QCOMPARE(child<QComboBox>(&w, "Rtitle")->currentText(), QString("Home"));
        QCOMPARE(line(&w, "RLine", 2)->text(), QString("9 New Road"));
        QVERIFY(w.returnAddressChanged());
    }

    // Editing the lines and then choosing another entry drops the edit without a question.
    void anotherChoiceDropsTheEdit()
    {
        frmLabels w;
        chooseReturnAddress(&w, "Home");
        line(&w, "RLine", 2)->setText("9 New Road");
        chooseReturnAddress(&w, "Office");
        QCOMPARE(line(&w, "RLine", 2)->text(), QString("Acme Inc"));
        chooseStock(&w, TemplateStock);
        QVERIFY(w.ValidFieldsLabel(true));
        QCOMPARE(texts(), QStringList());
    }

    void preferences_data()
    {
        QTest::addColumn<QVariantList>("row"); // RAddrName, then the return and addressee font columns
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("returnFont");
        QTest::addColumn<QString>("addressFont");
        const QVariant null;
        // clang-format off
        QTest::newRow("fonts taken") << QVariantList{"Office", "Courier New", 12, -1, 0, "Times New Roman", 11, 0, -1} << "Office" << "Courier New 12 bold" << "Times New Roman 11 italic";
        QTest::newRow("null fonts are Arial 10") << QVariantList{"Office", null, null, null, null, "Verdana", null, -1, 0} << "Office" << "Arial 10" << "Arial 10";
        QTest::newRow("unknown description leaves the last") << QVariantList{"Cottage", "Arial", 9, 0, 0, "Arial", 10, 0, 0} << "Office" << "Arial 9" << "Arial 10";
        QTest::newRow("letter case counts") << QVariantList{"home", "Arial", 9, 0, 0, "Arial", 10, 0, 0} << "Office" << "Arial 9" << "Arial 10";
        // clang-format on
    }
    void preferences()
    {
        QFETCH(QVariantList, row);
        QFETCH(QString, chosen);
        QFETCH(QString, returnFont);
        QFETCH(QString, addressFont);
        DataConn.Execute("INSERT INTO Preferences (RAddrName, RAddrFontName, RAddrFontSize, RAddrFontBold, "
                         "RAddrFontItalic, AddrFontName, AddrFontSize, AddrFontBold, AddrFontItalic) "
                         "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
                         row);
        frmLabels w;
        const auto describe = [](const FontSpec& f) {
            return f.Name + " " + QString::number(f.Size) + (f.Bold ? " bold" : "") + (f.Italic ? " italic" : "");
        };
        QCOMPARE(child<QComboBox>(&w, "Rtitle")->currentText(), chosen);
        QCOMPARE(line(&w, "RLine", 2)->text(), storedReturnAddress(chosen).value(1));
        QCOMPARE(describe(w.fonts().RAddrFont), returnFont);
        QCOMPARE(describe(w.fonts().AddrFont), addressFont);
        QVERIFY(!w.returnAddressChanged());
    }

    void zipDigits_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("digits");
        QTest::addColumn<int>("bars");
        QTest::addColumn<QStringList>("messages");
        // clang-format off
        QTest::newRow("ZIP+4 with a dash") << QStringList{"Jane Doe", "Springfield IL 62704-1234", " "} << "627041234" << 52 << QStringList();
        QTest::newRow("five digits") << QStringList{"Jane Doe", "Boston MA 02134"} << "02134" << 32 << QStringList();
        QTest::newRow("check digit 0") << QStringList{"Jane Doe", "Town 55550"} << "55550" << 32 << QStringList();
        QTest::newRow("no digits") << QStringList{"Jane Doe", "Nowhere"} << "" << 0 << QStringList();
        QTest::newRow("house number on the ZIP line") << QStringList{"Jane Doe", "12 Elm 62704"} << "" << 0 << QStringList{CountZipText};
        QTest::newRow("more than nine digits") << QStringList{"Jane Doe", "1234 627041234"} << "" << 0 << QStringList{"Invalid Zip Code Specified in address"};
        // clang-format on
    }
    void zipDigits()
    {
        QFETCH(QStringList, lines);
        QFETCH(QString, digits);
        QFETCH(int, bars);
        QFETCH(QStringList, messages);
        frmLabels w;
        typeLines(&w, lines);
        // The typed lines of a template label give the digits only.
        const LabelZipCode typed = w.rtnZipBarCode(std::nullopt);
        QCOMPARE(typed.zip, digits);
        QVERIFY(!typed.UseLabelBarCode);
        QVERIFY(typed.BarCodeString.isEmpty());
        click(&w, "cmdAddList");
        MsgBoxScript::clear();
        const LabelZipCode queued = w.rtnZipBarCode(1);
        QCOMPARE(queued.zip, digits);
        // Bars are drawn only for a ZIP of five or nine digits.
        if (bars > 0)
            QCOMPARE(queued.BarCodeString.size(), bars);
        QCOMPARE(queued.UseLabelBarCode, bars > 0);
        QCOMPARE(texts(), messages);
        if (bars > 0)
            QCOMPARE(queued.ZipDigits[10], withCheckDigit(digits).right(1));
    }

    // A fresh sheet prints three entries at places 10, 9 and 8, read back from PDF with their bars;
    // Yes marks them used, and the next run starts at place 7.
    void sheetPrintsAtTheLowestFreePlaces()
    {
        frmLabels w;
        chooseReturnAddress(&w, "Home");
        for (int n = 1; n <= 3; ++n)
            queueEntry(&w, QString("Name%1").arg(n));
        const QString file = pdf("sheet");
        printToPdf(file);
        MsgBoxScript::clear();
        MsgBoxScript::queueAnswer(vbYes);
        MsgBoxScript::queueAnswer(vbYes);
        click(&w, "cmdPrint");
        QCOMPARE(texts(), QStringList({countQuestion(3), "Did the labels print properly?"}));
        QCOMPARE(tags(&w), QString("0000000222"));
        QCOMPARE(place(&w, 7)->text(), QString("77777"));
        QCOMPARE(grid(&w)->rowCount(), 1);

        const QList<PdfWord> words = pdfWords(file);
        const QList<QRect> areas = darkAreas(pdfPageImage(file, Dpi));
        for (int n = 1; n <= 3; ++n) {
            const int at = 11 - n;
            const double column = at % 2 == 0 ? 41.5 : 0;
            const double row = (at - 1) / 2 * 20;
            const QRectF box = wordBox(words, QString("Name%1").arg(n));
            QVERIFY(qAbs(box.left() - (10 + column) * 7.2) < 1.5);
            QVERIFY(qAbs(box.top() - (14 + row + 0.5) * 7.2) < 2.5);
            QVERIFY(qAbs(wordBox(words, "Ann").left() - 3 * 7.2) < 1.5 ||
                    qAbs(wordBox(words, "Ann").left() - (3 + 41.5) * 7.2) < 1.5);
            const QList<QRect> bars =
                barsInside(areas, QRectF((10 + column) * 144 - 60, (23 + row) * 144 - 30, 52 * 68 + 120, 220), Dpi);
            QCOMPARE(decodePostnet(barPattern(bars)), withCheckDigit("62704"));
        }

        // No after the next run frees its places and keeps the queue.
        queueEntry(&w, "Name4");
        printToPdf(pdf("again"));
        MsgBoxScript::clear();
        MsgBoxScript::queueAnswer(vbYes);
        MsgBoxScript::queueAnswer(vbNo);
        click(&w, "cmdPrint");
        QCOMPARE(tags(&w), QString("0000000222"));
        const QRectF fourth = wordBox(pdfWords(pdf("again")), "Name4");
        QVERIFY(qAbs(fourth.top() - (14 + 60 + 0.5) * 7.2) < 2.5 && qAbs(fourth.left() - 10 * 7.2) < 1.5);
        QCOMPARE(w.queuedEntries().size(), 1);
    }

    // On the print dialog's PDF printer, which leaves a printer's unprintable border, every label of a
    // run lands on its own place of the sheet: the stock's offsets from the paper's corner.
    void sheetLabelsStayOnTheirLabelsOnThePdfPrinter_data()
    {
        QTest::addColumn<QString>("border");
        QTest::addColumn<QList<int>>("used");
        QTest::addColumn<int>("entries");
        QTest::addColumn<QList<int>>("places");
        // clang-format off
        QTest::newRow("its default border, fresh sheet") << "" << QList<int>{} << 4 << QList<int>{10, 9, 8, 7};
        QTest::newRow("its default border, bottom rows used") << "" << QList<int>{7, 8, 9, 10} << 6 << QList<int>{6, 5, 4, 3, 2, 1};
        QTest::newRow("no border, bottom rows used") << "0" << QList<int>{7, 8, 9, 10} << 6 << QList<int>{6, 5, 4, 3, 2, 1};
        QTest::newRow("0.17 in border, places 3 and 10 used") << "0.17" << QList<int>{3, 10} << 3 << QList<int>{9, 8, 7};
        // clang-format on
    }
    void sheetLabelsStayOnTheirLabelsOnThePdfPrinter()
    {
        QFETCH(QString, border);
        QFETCH(QList<int>, used);
        QFETCH(int, entries);
        QFETCH(QList<int>, places);
        frmLabels w;
        chooseReturnAddress(&w, "Home");
        for (const int p : used)
            place(&w, p - 1)->click();
        for (int n = 1; n <= entries; ++n)
            queueEntry(&w, QString("Name%1").arg(n));
        const QString file =
            pdf("pdfprinter-" + QString(QTest::currentDataTag()).replace(QRegularExpression("\\W+"), "_"));
        // The PDF printer is chosen in the printer dialog, as a user does.
        printToPdfPrinter(file, border);
        const PrinterTarget pdfPrinter = printer().target();
        printToPdf(pdf("before"));
        CommonDialogScript::enable();
        CommonDialogScript::queuePrinter(pdfPrinter);
        click(&w, "cmdSetupPrinter");
        CommonDialogScript::disable();
        QCOMPARE(printer().target().fileName, file);
        QCOMPARE(printer().target().margins, pdfPrinter.margins);
        MsgBoxScript::clear();
        MsgBoxScript::queueAnswer(vbYes);
        MsgBoxScript::queueAnswer(vbYes);
        click(&w, "cmdPrint");
        QCOMPARE(texts(), QStringList({countQuestion(entries), "Did the labels print properly?"}));

        const QList<PdfWord> words = pdfWords(file);
        const QList<QRect> areas = darkAreas(pdfPageImage(file, Dpi));
        const QString off = areasOffTheLabels(areas, Dpi);
        QVERIFY2(off.isEmpty(), qPrintable(off));
        for (int n = 1; n <= entries; ++n) {
            const int at = places[n - 1];
            const double column = at % 2 == 0 ? 41.5 : 0;
            const double row = (at - 1) / 2 * 20;
            const QString where = QString("entry %1 at place %2").arg(n).arg(at);
            const QRectF box = wordBox(words, QString("Name%1").arg(n));
            QVERIFY2(qAbs(box.left() - (10 + column) * 7.2) < 1.5, qPrintable(where));
            QVERIFY2(qAbs(box.top() - (14 + row + 0.5) * 7.2) < 2.5, qPrintable(where));
            const QList<QRect> bars =
                barsInside(areas, QRectF((10 + column) * 144 - 60, (23 + row) * 144 - 30, 52 * 68 + 120, 220), Dpi);
            QCOMPARE(decodePostnet(barPattern(bars)), withCheckDigit("62704"));
            QVERIFY2(qAbs(bars.first().top() - pixelsOf((23 + row) * 144, Dpi)) <= 1, qPrintable(where));
        }
    }

    // The printer chosen in the dialog is the one the labels print on; a cancelled dialog keeps it.
    void setupPrinterChoosesWhereLabelsPrint()
    {
        frmLabels w;
        chooseReturnAddress(&w, "Home");
        queueEntry(&w, "Name1");
        CommonDialogScript::enable();
        PrinterTarget office = PrinterTarget::pdf(pdf("office"), QPageSize(QPageSize::Letter), 600);
        office.deviceName = "Office Laser";
        CommonDialogScript::queuePrinter(office);
        click(&w, "cmdSetupPrinter");
        QCOMPARE(child<QLabel>(&w, "Current_Printer")->text(), QString("Active Printer: Office Laser"));
        CommonDialog1().CancelError = true;
        CommonDialogScript::queueCancel();
        child<QAction>(&w, "mnuPSetup")->trigger();
        CommonDialog1().CancelError = false;
        CommonDialogScript::disable();
        QCOMPARE(child<QLabel>(&w, "Current_Printer")->text(), QString("Active Printer: Office Laser"));
        MsgBoxScript::clear();
        MsgBoxScript::queueAnswer(vbYes);
        MsgBoxScript::queueAnswer(vbYes);
        child<QAction>(&w, "mnuPrint")->trigger();
        QCOMPARE(texts(), QStringList({countQuestion(1), "Did the labels print properly?"}));
        QVERIFY(!wordBox(pdfWords(pdf("office")), "Name1").isNull());
    }

    // Print Full Sheet pads the queue to the free places; the copies stay when the count is declined.
    void fullSheetPadsToTheFreePlaces()
    {
        frmLabels w;
        chooseReturnAddress(&w, "Home");
        place(&w, 9)->click();
        place(&w, 8)->click();
        typeLines(&w, {"Jane Doe", "Boston MA 02134"});
        MsgBoxScript::clear();
        MsgBoxScript::queueAnswer(vbNo);
        click(&w, "cmdPrintSheet");
        QCOMPARE(texts(), QStringList{countQuestion(8)});
        QCOMPARE(w.queuedEntries().size(), 8);
        QCOMPARE(cellsOf(&w, 8).first(), QString("Jane Doe"));
        QCOMPARE(tags(&w), QString("0000000022"));

        printToPdf(pdf("full"));
        MsgBoxScript::clear();
        MsgBoxScript::queueAnswer(vbYes);
        MsgBoxScript::queueAnswer(vbYes);
        click(&w, "cmdPrintSheet");
        QCOMPARE(texts(), QStringList({countQuestion(8), "Did the labels print properly?"}));
        QCOMPARE(w.queuedEntries().size(), 0);
        QCOMPARE(tags(&w), QString(10, '0'));
        int printed = 0;
        for (const PdfWord& word : pdfWords(pdf("full")))
            printed += word.text == "Jane" ? 1 : 0;
        QCOMPARE(printed, 8);
    }

    // The calculator comes up beside the window, its box ticked unless the stock is named after an
    // envelope size of letter shape.
    void calculatorPresetFromTheStock_data()
    {
        QTest::addColumn<QString>("stockName");
        QTest::addColumn<bool>("oversized");
        // clang-format off
        QTest::newRow("no envelope of its name") << SheetStock << true;
        QTest::newRow("an oversized envelope") << "Square card" << true;
        QTest::newRow("a letter envelope") << "No. 10" << false;
        // clang-format on
    }
    void calculatorPresetFromTheStock()
    {
        QFETCH(QString, stockName);
        QFETCH(bool, oversized);
        m_db->addEnvelope("No. 10", {4.125, 9.5, 3, 3, 20, 40, 34, 40, 0, 0});
        m_db->addEnvelope("Square card", {6, 6, 3, 3, 20, 40, 34, 40, 0, 0});
        DataConn.Execute("UPDATE Labels SET Name = ? WHERE UseTemplate = 0", {stockName});
        frmLabels w;
        w.show();
        QCOMPARE(child<QComboBox>(&w, "cboLabelName")->currentText(), stockName);
        click(&w, "cmdPostage");
        QVERIFY(formLoaded<frmPostage>());
        frmPostage* calculator = frmPostage::instance();
        QVERIFY(calculator->isVisible());
        QVERIFY(!calculator->isModal());
        QCOMPARE(calculator->findChild<QCheckBox*>("chkOversized")->isChecked(), oversized);
        QVERIFY(w.isVisible());
        calculator->close();
        QTRY_VERIFY(!formLoaded<frmPostage>());
    }

    void templateLabel_data()
    {
        QTest::addColumn<QString>("templateName");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QString>("border");
        // clang-format off
        QTest::newRow("shipped template") << "Address-4x2.lbt" << QStringList() << "none";
        QTest::newRow("shipped template, PDF printer, its default border") << "Address-4x2.lbt" << QStringList() << "";
        QTest::newRow("shipped template, PDF printer, no border") << "Address-4x2.lbt" << QStringList() << "0";
        QTest::newRow("outside the folder") << "../x" << QStringList{"Unable to locate the spcified label template at: '" + program().AppFolder + "Templates/../x'"} << "none";
        // clang-format on
    }
    // The label at the template's offsets from its corner, whatever border the printer leaves.
    void templateLabel()
    {
        QFETCH(QString, templateName);
        QFETCH(QStringList, messages);
        QFETCH(QString, border);
        DataConn.Execute("UPDATE Labels SET TemplateName = ? WHERE Name = ?", {templateName, TemplateStock});
        frmLabels w;
        chooseStock(&w, TemplateStock);
        chooseReturnAddress(&w, "Office");
        typeLines(&w, {"Jane Doe", "42 Elm Street", "Boston MA 02134"});
        const QString file =
            pdf("template-" + QString(QTest::currentDataTag()).replace(QRegularExpression("\\W+"), "_"));
        printToLabelPrinter(file, border);
        MsgBoxScript::clear();
        click(&w, "cmdPrint");
        QCOMPARE(texts(), messages);
        QVERIFY(!recordState(&w).DataChanged);
        QCOMPARE(tags(&w), QString(10, '0'));
        QCOMPARE(line(&w, "MLine", 1)->text(), QString("Jane Doe"));
        if (!messages.isEmpty()) {
            QVERIFY(!QFileInfo::exists(file) || pdfPageCount(file) == 0);
            return;
        }
        QCOMPARE(pdfPageSize(file), QSizeF(288, 144));
        const QList<PdfWord> words = pdfWords(file);
        QVERIFY(qAbs(wordBox(words, "Jane").left() - 0.90 * 72) < 1.5);
        QVERIFY(qAbs(wordBox(words, "Jane").top() - 0.72 * 72) < 2.5);
        QVERIFY(qAbs(wordBox(words, "Acme").left() - 0.15 * 72) < 1.5);
        QVERIFY(qAbs(wordBox(words, "Acme").top() - 0.25 * 72) < 2.5);
        const QList<QRect> bars =
            barsInside(darkAreas(pdfPageImage(file, Dpi)), QRectF(0.9 * 1440 - 60, 1.7 * 1440 - 30, 3700, 220), Dpi);
        QCOMPARE(decodePostnet(barPattern(bars)), withCheckDigit("02134"));
        QVERIFY(qAbs(bars.first().top() - pixelsOf(1.7 * 1440, Dpi)) <= 1);
        QVERIFY(qAbs(bars.first().center().x() + 0.5 - pixelsOf(0.9 * 1440, Dpi)) <= 2);
    }
};

QTEST_MAIN(TestFrmLabels)
#include "test_frmlabels.moc"
