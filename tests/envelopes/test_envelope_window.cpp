// The envelope size editor as a user meets it, on the installed databases.
#include "FrameworkFixture.h"
#include "HeldWriteLock.h"
#include "PdfReadBack.h"
#include "TestSupport.h"

#include "common/InstallSettings.h"
#include "common/Messages.h"
#include "data/modOpenControlDB.h"
#include "data/modOpenDatabases.h"
#include "envelopes/EnvelopeLayout.h"
#include "envelopes/PrintRoutines.h"
#include "envelopes/frmEnvelope.h"
#include "framework/FieldStates.h"
#include "framework/SetToolBar.h"
#include "framework/modDataControls.h"
#include "framework/modFormControls.h"
#include "platform/Help.h"
#include "platform/MsgBox.h"
#include "platform/Printer.h"
#include "platform/RtError.h"
#include "platform/db/DbError.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QtTest>

using namespace rolvek;

namespace {

const QString DuplicateText = "This record already exists in the database.\r\nEither use another Name for your entry "
                              "-or-\r\nCancel this ADD And modify The original record";
const QString ReturnText = "Fields have been modified.\r\nExit without updating?\r\n";
const QString DeleteText = "Are you sure you want to delete this Envelope Definition?";
const QStringList Keys{"new", "modify", "save", "cancel", "delete", "print", "movefirst", "movenext", "return"};

// The fields in the order of the table's columns after the name.
const QStringList NumberFields{"txtEnvHgt", "txtEnvWid", "txtRowRet", "txtColRet", "txtRowAdd",
                               "txtColAdd", "txtRowBar", "txtColBar", "txtRowFIM", "txtColFIM"};
const QStringList NumberColumns{"Height",  "Width",      "RAddrRow",   "RAddrCol",   "AddrRow",
                                "AddrCol", "BarCodeRow", "BarCodeCol", "FIMCodeRow", "FIMCodeCol"};

} // namespace

class TestEnvelopeWindow : public QObject
{
    Q_OBJECT

    std::unique_ptr<test::TempProgramFolder> m_folder;
    std::unique_ptr<test::Seams> m_seams;
    std::unique_ptr<QWidget> m_icons;
    QTemporaryDir m_out;
    frmEnvelope* m_form = nullptr;

    QLineEdit* field(const QString& name) const { return m_form->findChild<QLineEdit*>(name); }
    QString text(const QString& name) const { return field(name)->text(); }
    QCheckBox* autoCalc() const { return m_form->findChild<QCheckBox*>("chkAutoCalc"); }
    QAction* button(const QString& key) const { return ToolbarButton(m_form, key); }
    void click(const QString& key) { button(key)->trigger(); }
    QString status() const { return statusPanel(m_form, 1)->text(); }

    // The keys that are on, in the order of Keys.
    QStringList enabledKeys() const
    {
        QStringList on;
        for (const QString& key : Keys)
            if (button(key) && button(key)->isEnabled())
                on << key;
        return on;
    }

    // Replaces a field's text as a user does: select it all and type.
    void type(const QString& name, const QString& value)
    {
        QLineEdit* f = field(name);
        f->setFocus();
        f->selectAll();
        if (value.isEmpty())
            QTest::keyClick(f, Qt::Key_Delete);
        else
            QTest::keyClicks(f, value);
    }

    // The stored row of a name: its columns as numbers, or an empty list when there is none.
    QVariantList storedRow(const QString& name) const
    {
        Recordset rs = DataConn.OpenRecordset("SELECT * FROM Envelopes WHERE Name = ?", CursorType::Static,
                                              LockType::ReadOnly, {name});
        QVariantList values;
        if (rs.atEOF())
            return values;
        for (const QString& column : NumberColumns)
            values << rs.field(column);
        return values;
    }
    int envelopeCount() const
    {
        Recordset rs =
            DataConn.OpenRecordset("SELECT COUNT(*) AS n FROM Envelopes", CursorType::Static, LockType::ReadOnly);
        return rs.fieldInt("n");
    }

    void openEditor()
    {
        m_form = frmEnvelope::showModeless(m_icons.get());
        QVERIFY(QTest::qWaitForWindowExposed(m_form));
        m_form->activateWindow();
    }

private Q_SLOTS:
    void initTestCase() { m_icons = test::makeIconSource(); }

    void init()
    {
        test::resetFrameworkState();
        m_folder = std::make_unique<test::TempProgramFolder>();
        m_seams = std::make_unique<test::Seams>();
        test::setProgramIdentity(m_folder->path());
        PageWidth = PageHeight = 0;
        ControlDb.OpenLocal(m_folder->file("rolvek.CFG"), InstallSetting("Database", "ControlDbPassword"));
        DataConn.OpenLocal(m_folder->file("RolvekDB.mdb"), InstallSetting("Database", "DefaultDbPassword"));
        printer().KillDoc();
        printer().setTarget(PrinterTarget::pdf(m_out.filePath("sheet.pdf")));
        openEditor();
    }

    void cleanup()
    {
        if (frmEnvelope::loaded()) {
            SetDataChanged(m_form, false, 0);
            m_form->close();
            delete frmEnvelope::loaded();
        }
        EnvelopesRecordset = Recordset();
        DataConn.Close();
        ControlDb.Close();
        m_seams.reset();
        m_folder.reset();
    }

    void opensOnTheFirstSizeByName()
    {
        QCOMPARE(m_form->windowTitle(), QString("Rolvek Address Book - Envelope Maintenance"));
        QCOMPARE(MsgTitle, QString("Envelope Maintenance"));
        QCOMPARE(status(), QString("Record 1 of 5"));
        QCOMPARE(recordState(m_form).TabMode[0], RecordMode::Browse);
        QStringList shown{text("txtNewEnvelopeName")};
        for (const QString& name : NumberFields)
            shown << text(name);
        QCOMPARE(shown,
                 (QStringList{"#10", "4.125", "9.5", "21.875", "15", "39.5", "60.5", "57.125", "72", "19.875", "83"}));
        QCOMPARE(enabledKeys(), (QStringList{"new", "modify", "delete", "print", "movefirst", "movenext", "return"}));
        QVERIFY(isLocked(field("txtEnvHgt")));
        QVERIFY(!autoCalc()->isChecked());
        click("movelast");
        QCOMPARE(text("txtNewEnvelopeName"), QString("Full Sheet"));
        QCOMPARE(status(), QString("Record 5 of 5"));
    }

    // The stock sizes carry their automatic layout, every position on the paper, and pass Save.
    void stockSizesAreTheirAutomaticLayout()
    {
        Recordset rs =
            DataConn.OpenRecordset("SELECT * FROM Envelopes ORDER BY Name", CursorType::Static, LockType::ReadOnly);
        QStringList names;
        for (; !rs.atEOF(); rs.MoveNext()) {
            const QString name = rs.fieldText("Name");
            names << name;
            const double height = rs.field("Height").toDouble();
            const double width = rs.field("Width").toDouble();
            PrintArea area;
            layoutArea(area, height, width, 11, 8.5f);
            const AutoColumns c = autoColumns(area, 11);
            const AutoLines l = autoLines(area);
            QList<double> expected{l.ret, c.ret, l.add, c.add, l.bar, c.bar, l.fim, c.fim};
            if (l.fim < 0)
                expected[6] = expected[7] = 0; // a FIM above the page is left out
            QList<double> stored;
            for (const QString& column : NumberColumns.mid(2)) {
                stored << rs.field(column).toDouble();
                QVERIFY2(stored.last() >= 0 && stored.last() <= (column.endsWith("Row") ? 85 : 110),
                         qPrintable(name + " " + column));
            }
            QCOMPARE(stored, expected);
            EnvelopeEntry e;
            e.name = name;
            e.height = plainNumber(height);
            e.width = plainNumber(width);
            e.rowRet = plainNumber(stored[0]);
            e.colRet = plainNumber(stored[1]);
            e.rowAdd = plainNumber(stored[2]);
            e.colAdd = plainNumber(stored[3]);
            e.rowBar = plainNumber(stored[4]);
            e.colBar = plainNumber(stored[5]);
            e.rowFim = plainNumber(stored[6]);
            e.colFim = plainNumber(stored[7]);
            PrintArea saved;
            QVERIFY2(checkEnvelope(e, true, saved, 11, 8.5f).fault == EnvelopeFault::None, qPrintable(name));
        }
        QCOMPARE(names, (QStringList{"#10", "#6 3/4", "6 x 9", "A2", "Full Sheet"}));
        QCOMPARE(test::rtErrorOf([] { DataConn.Execute("INSERT INTO Envelopes (Name) VALUES (?)", {"A2"}); }),
                 int(Err::DuplicateKey));
    }

    // New keeps the values shown; with the box checked each keystroke of the width rewrites the
    // columns, and the proposed layout saves, for a width whose tenths end past a half too.
    void addsASizeWithTheAutomaticLayout()
    {
        click("new");
        QCOMPARE(recordState(m_form).TabMode[0], RecordMode::Add);
        QCOMPARE(QApplication::focusWidget(), field("txtNewEnvelopeName"));
        QCOMPARE(text("txtEnvWid"), QString("9.5"));
        type("txtNewEnvelopeName", "Invitation");
        QVERIFY(!button("save")->isEnabled());
        QCOMPARE(enabledKeys(), (QStringList{"cancel", "return"}));

        autoCalc()->setChecked(true);
        type("txtEnvWid", "8");
        QCOMPARE(text("txtColRet"), QString("30"));
        QTest::keyClicks(field("txtEnvWid"), ".875");
        QStringList columns{text("txtColRet"), text("txtColAdd"), text("txtColBar"), text("txtColFIM")};
        QCOMPARE(columns, (QStringList{"22", "64", "72", "83"}));
        type("txtEnvHgt", "4");
        QStringList lines{text("txtRowRet"), text("txtRowAdd"), text("txtRowBar"), text("txtRowFIM")};
        QCOMPARE(lines, (QStringList{"22.5", "39.5", "56.5", "20.5"}));
        QVERIFY(button("save")->isEnabled());

        click("save");
        QCOMPARE(MsgBoxScript::shown().size(), 0);
        QCOMPARE(recordState(m_form).TabMode[0], RecordMode::Browse);
        QCOMPARE(storedRow("Invitation"), (QVariantList{4.0, 8.875, 22.5, 22.0, 39.5, 64.0, 56.5, 72.0, 20.5, 83.0}));
        // Stored as numbers, not as the texts typed.
        Recordset types = DataConn.OpenRecordset("SELECT typeof(Height) AS h, typeof(RAddrCol) AS c FROM Envelopes "
                                                 "WHERE Name = ?",
                                                 CursorType::Static, LockType::ReadOnly, {"Invitation"});
        QCOMPARE(types.fieldText("h") + types.fieldText("c"), QString("realreal"));
        QCOMPARE(text("txtNewEnvelopeName"), QString("Invitation"));
    }

    void uncheckedBoxRewritesNothing()
    {
        click("modify");
        type("txtEnvWid", "6.5");
        QCOMPARE(text("txtColRet"), QString("15"));
        QCOMPARE(text("txtColAdd"), QString("60.5"));
    }

    void duplicateNameStaysInAddMode()
    {
        click("movenext");
        QCOMPARE(text("txtNewEnvelopeName"), QString("#6 3/4"));
        click("new");
        type("txtNewEnvelopeName", "#10");
        type("txtEnvHgt", "4.2");
        click("save");
        const MsgBoxRecord box = MsgBoxScript::last();
        QCOMPARE(box.text, DuplicateText);
        QCOMPARE(box.title, QString("Envelope Maintenance"));
        QCOMPARE(box.icon, int(vbExclamation));
        QCOMPARE(recordState(m_form).TabMode[0], RecordMode::Add);
        QCOMPARE(text("txtNewEnvelopeName"), QString("#10"));
        QCOMPARE(text("txtEnvHgt"), QString("4.2"));
        QCOMPARE(envelopeCount(), 5);
        QCOMPARE(storedRow("#10").first().toDouble(), 4.125);

        MsgBoxScript::queueAnswer(vbYes); // abandon the changes
        click("cancel");
        QCOMPARE(recordState(m_form).TabMode[0], RecordMode::Browse);
        QCOMPARE(text("txtNewEnvelopeName"), QString("#6 3/4"));
        QCOMPARE(text("txtEnvHgt"), QString("3.625"));
    }

    void modifyKeepsTheName()
    {
        click("modify");
        QCOMPARE(recordState(m_form).TabMode[0], RecordMode::Modify);
        QVERIFY(isLocked(field("txtNewEnvelopeName")));
        QTest::keyClicks(field("txtNewEnvelopeName"), "X");
        QCOMPARE(text("txtNewEnvelopeName"), QString("#10"));
        type("txtRowRet", "25");
        click("save");
        QCOMPARE(MsgBoxScript::shown().size(), 0);
        QCOMPARE(storedRow("#10")[2].toDouble(), 25.0);
        QCOMPARE(envelopeCount(), 5);
        QCOMPARE(text("txtNewEnvelopeName"), QString("#10"));
    }

    // Another user changed or deleted the size meanwhile: Save tells so, keeps the program and the
    // typed values, and writes nothing of them, not even on a later Cancel.
    void writeConflictOnSaveIsToldNotFatal_data()
    {
        QTest::addColumn<QString>("theirs");
        QTest::addColumn<int>("left");
        // clang-format off
        QTest::newRow("changed") << "UPDATE Envelopes SET RAddrRow = 7 WHERE Name = '#10'" << 5;
        QTest::newRow("deleted") << "DELETE FROM Envelopes WHERE Name = '#10'" << 4;
        // clang-format on
    }
    void writeConflictOnSaveIsToldNotFatal()
    {
        QFETCH(QString, theirs);
        click("modify");
        type("txtRowRet", "25");
        Connection other;
        other.OpenLocal(m_folder->file("RolvekDB.mdb"), InstallSetting("Database", "DefaultDbPassword"));
        QCOMPARE(other.Execute(theirs), 1);
        other.Close();
        click("save");
        QCOMPARE(MsgBoxScript::last().text, QString("Row cannot be located for updating. Some values may have been "
                                                    "changed since it was last read."));
        QCOMPARE(m_seams->endCount(), 0);
        QCOMPARE(recordState(m_form).TabMode[0], RecordMode::Modify);
        QCOMPARE(text("txtRowRet"), QString("25"));
        QTEST(envelopeCount(), "left");
        const auto mine = [this] {
            Recordset rs = DataConn.OpenRecordset("SELECT COUNT(*) AS n FROM Envelopes WHERE RAddrRow = 25",
                                                  CursorType::Static, LockType::ReadOnly);
            return rs.fieldInt("n");
        };
        QCOMPARE(mine(), 0);
        MsgBoxScript::queueAnswer(vbYes);
        click("cancel");
        QCOMPARE(m_seams->endCount(), 0);
        QCOMPARE(recordState(m_form).TabMode[0], RecordMode::Browse);
        QCOMPARE(mine(), 0);
    }

    // Another copy of the program holds the contacts file past the wait: Save tells the database is
    // in use, keeps the program and the typed values, and stores them once the file is free.
    void saveWhileAnotherCopyHoldsTheDatabaseIsTold()
    {
        click("modify");
        type("txtRowRet", "25");
        DataConn.setLockWait(200);
        const auto mine = [this] {
            Recordset rs = DataConn.OpenRecordset("SELECT COUNT(*) AS n FROM Envelopes WHERE RAddrRow = 25",
                                                  CursorType::Static, LockType::ReadOnly);
            return rs.fieldInt("n");
        };
        {
            test::HeldWriteLock other(m_folder->file("RolvekDB.mdb"));
            QVERIFY2(other.held(), qPrintable(other.error()));
            click("save");
        }
        QCOMPARE(MsgBoxScript::last().text,
                 QString("Database currently in use by someone else.  Please try again later."));
        QCOMPARE(m_seams->endCount(), 0);
        QCOMPARE(recordState(m_form).TabMode[0], RecordMode::Modify);
        QCOMPARE(text("txtRowRet"), QString("25"));
        QCOMPARE(mine(), 0);
        click("save");
        QCOMPARE(recordState(m_form).TabMode[0], RecordMode::Browse);
        QCOMPARE(mine(), 1);
    }

    void saveRefusals_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("message");
        const QString height = "Invalid Height specified for Envelope!\r\nEnvelope Height must be between\r\n3.5 and "
                               "8.5 inches.\r\n";
        const QString width = "Invalid Width specified for Envelope!\r\nEnvelope Width must be between\r\n5.5 and 11 "
                              "inches.\r\n";
        // clang-format off
        QTest::newRow("height 3.49")   << "txtEnvHgt" << "3.49"  << height;
        QTest::newRow("height 8.51")   << "txtEnvHgt" << "8.51"  << height;
        QTest::newRow("width 5.49")    << "txtEnvWid" << "5.49"  << width;
        QTest::newRow("width 11.01")   << "txtEnvWid" << "11.01" << width;
        QTest::newRow("width letters") << "txtEnvWid" << "wide"  << width;
        QTest::newRow("width 5000")    << "txtEnvWid" << "5000"  << width;
        QTest::newRow("return column 14") << "txtColRet" << "14"
            << "Column specified for RETURN ADDRESS\r\nwill not print within the area available\r\nfor the Envelope Width specified.";
        QTest::newRow("return line 19.8") << "txtRowRet" << "19.8"
            << "Line specified for RETURN ADDRESS\r\nwill not print within the area available\r\nfor the Envelope Height specified.";
        QTest::newRow("bar line 18.875") << "txtRowBar" << "18.875"
            << "Line specified for BAR CODE\r\nwill not print within the area available\r\nfor the Envelope Height specified.";
        QTest::newRow("FIM column 10") << "txtColFIM" << "10"
            << "Column specified for FIM CODE\r\nwill not print within the area available\r\nfor the Envelope Width specified.";
        // clang-format on
    }
    void saveRefusals()
    {
        QFETCH(QString, name);
        QFETCH(QString, value);
        QFETCH(QString, message);
        const QVariantList before = storedRow("#10");
        click("modify");
        type(name, value);
        click("save");
        QCOMPARE(MsgBoxScript::shown().size(), 1);
        const MsgBoxRecord box = MsgBoxScript::last();
        QCOMPARE(box.text, message);
        QCOMPARE(box.title, QString("Dialer Program"));
        QCOMPARE(box.icon, int(vbExclamation));
        QCOMPARE(box.buttons, int(vbOKOnly));
        QCOMPARE(recordState(m_form).TabMode[0], RecordMode::Modify);
        QCOMPARE(text(name), value);
        QCOMPARE(storedRow("#10"), before);
        QCOMPARE(m_seams->endCount(), 0);
    }

    void nameMissingWhenAdding()
    {
        click("new");
        type("txtNewEnvelopeName", "");
        type("txtEnvHgt", "4");
        click("save");
        const MsgBoxRecord box = MsgBoxScript::last();
        QCOMPARE(box.text, QString("Envelope Descriptor Missing!\r\n"));
        QCOMPARE(box.title, QString("Envelope Maintenance"));
        QCOMPARE(QApplication::focusWidget(), field("txtNewEnvelopeName"));
        QCOMPARE(envelopeCount(), 5);

        // A name of blanks passes that check; the field rules then ask for a name.
        MsgBoxScript::clear();
        type("txtNewEnvelopeName", "   ");
        click("save");
        QCOMPARE(MsgBoxScript::last().text, QString("Envelope Name is a required field"));
        QCOMPARE(envelopeCount(), 5);
    }

    void pairsWithoutAPositionSaveAsZero()
    {
        click("modify");
        type("txtColBar", "0");
        type("txtRowBar", "");
        type("txtColFIM", "");
        type("txtRowFIM", "0");
        click("save");
        QCOMPARE(MsgBoxScript::shown().size(), 0);
        const QVariantList row = storedRow("#10");
        QCOMPARE(row.mid(6), (QVariantList{0.0, 0.0, 0.0, 0.0}));
        QStringList shown{text("txtRowBar"), text("txtColBar"), text("txtRowFIM"), text("txtColFIM")};
        QCOMPARE(shown, (QStringList{"0", "0", "0", "0"}));
    }

    void returnAsksAboutChanges_data()
    {
        QTest::addColumn<bool>("closeBox");
        // clang-format off
        QTest::newRow("Return") << false;
        QTest::newRow("close box") << true;
        // clang-format on
    }
    void returnAsksAboutChanges()
    {
        QFETCH(bool, closeBox);
        const auto leave = [&] {
            if (closeBox)
                m_form->close();
            else
                click("return");
        };
        click("modify");
        type("txtEnvHgt", "5");
        MsgBoxScript::queueAnswer(vbCancel);
        leave();
        const MsgBoxRecord box = MsgBoxScript::last();
        QCOMPARE(box.text, ReturnText);
        QCOMPARE(box.title, QString("Dialer Program"));
        QCOMPARE(box.buttons, int(vbOKCancel));
        QCOMPARE(box.icon, int(vbExclamation));
        QVERIFY(frmEnvelope::loaded());
        QVERIFY(m_form->isVisible());
        QCOMPARE(text("txtEnvHgt"), QString("5"));

        MsgBoxScript::queueAnswer(vbOK);
        leave();
        QTRY_VERIFY(!frmEnvelope::loaded());
        QCOMPARE(storedRow("#10").first().toDouble(), 4.125);

        // Unchanged, the window closes without a question.
        MsgBoxScript::clear();
        openEditor();
        click("return");
        QTRY_VERIFY(!frmEnvelope::loaded());
        QCOMPARE(MsgBoxScript::shown().size(), 0);
    }

    // Opened from another window it is modal and returns once closed, leaving the shared set on
    // the row it showed last, in name order.
    void modalOpeningReturnsWhenClosed()
    {
        SetDataChanged(m_form, false, 0);
        m_form->close();
        QTRY_VERIFY(!frmEnvelope::loaded());
        bool wasModal = false;
        QTimer poll;
        connect(&poll, &QTimer::timeout, this, [&] {
            frmEnvelope* editor = frmEnvelope::loaded();
            if (!editor || !editor->isVisible())
                return; // still loading
            poll.stop();
            wasModal = editor->isModal();
            ToolbarButton(editor, "movenext")->trigger();
            ToolbarButton(editor, "return")->trigger();
        });
        poll.start(10);
        frmEnvelope::showModal(m_icons.get());
        QVERIFY(wasModal);
        QVERIFY(!frmEnvelope::loaded());
        QCOMPARE(EnvelopesRecordset.fieldText("Name"), QString("#6 3/4"));
    }

    void opensEmptyOnAnEmptyTable()
    {
        SetDataChanged(m_form, false, 0);
        m_form->close();
        QTRY_VERIFY(!frmEnvelope::loaded());
        DataConn.Execute("DELETE FROM Envelopes");
        openEditor();
        QCOMPARE(recordState(m_form).TabMode[0], RecordMode::Empty);
        QCOMPARE(enabledKeys(), (QStringList{"new", "return"}));
        QCOMPARE(text("txtNewEnvelopeName"), QString());
        QCOMPARE(text("txtColRet"), QString());
        QCOMPARE(m_seams->endCount(), 0);
    }

    void deletingEveryRowLeavesTheEmptyMode()
    {
        for (int left = 5; left > 0; --left) {
            MsgBoxScript::queueAnswer(vbYes);
            click("delete");
            QCOMPARE(MsgBoxScript::last().text, DeleteText);
            QCOMPARE(envelopeCount(), left - 1);
            if (left == 5)
                QCOMPARE(status(), QString("Record 1 of 4"));
        }
        QCOMPARE(recordState(m_form).TabMode[0], RecordMode::Empty);
        QCOMPARE(status(), QString("Dataset is Empty"));
        QCOMPARE(enabledKeys(), (QStringList{"new", "return"}));
        QCOMPARE(text("txtNewEnvelopeName"), QString());
        QCOMPARE(text("txtEnvWid"), QString());

        click("new");
        type("txtNewEnvelopeName", "First");
        const QStringList values{"4.125", "9.5", "21.875", "15", "39.5", "60.5", "", "", "", ""};
        for (int i = 0; i < NumberFields.size(); ++i)
            type(NumberFields[i], values[i]);
        click("save");
        QCOMPARE(MsgBoxScript::shown().size(), 5);
        QCOMPARE(recordState(m_form).TabMode[0], RecordMode::Browse);
        QCOMPARE(enabledKeys(), (QStringList{"new", "modify", "delete", "print", "return"}));
        QCOMPARE(storedRow("First"), (QVariantList{4.125, 9.5, 21.875, 15.0, 39.5, 60.5, 0.0, 0.0, 0.0, 0.0}));

        // Cancel of a New on an empty table returns to the empty mode.
        MsgBoxScript::queueAnswer(vbYes);
        click("delete");
        click("new");
        click("cancel");
        QCOMPARE(recordState(m_form).TabMode[0], RecordMode::Empty);
    }

    void printKeyPrintsTheStoredRow()
    {
        const QString pdf = m_out.filePath("sheet.pdf");
        QFile::remove(pdf);
        click("modify");
        QVERIFY(!button("print")->isEnabled());
        MsgBoxScript::queueAnswer(vbYes);
        click("cancel");
        click("movenext");
        click("print");
        QVERIFY(QFile::exists(pdf));
        QVERIFY(test::pdfText(pdf).contains("Envelope Name: #6 3/4"));
        QCOMPARE(PageWidth, 11.0f);
    }

    // F1 finds the window's page, and a field's part of it, through the field rules.
    void helpOfTheWindowAndItsFields()
    {
        SetHelpFile();
        QCOMPARE(Help::topicForContext(helpContextId(m_form)), QString("frmEnvelope.html"));
        QCOMPARE(Help::topicForContext(helpContextId(field("txtRowFIM"))), QString("frmEnvelope.html#fim"));
        QCOMPARE(Help::topicForContext(helpContextId(field("txtNewEnvelopeName"))), QString("frmEnvelope.html#name"));
        QCOMPARE(fieldMaxLength(field("txtNewEnvelopeName")), 50);
    }

    void fieldsShowTheirHints_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("hint");
        // clang-format off
        QTest::newRow("name")   << "txtNewEnvelopeName" << "Select an Existing Envelope Description";
        QTest::newRow("height") << "txtEnvHgt" << "Enter the Height of the Envelope in inches";
        QTest::newRow("box")    << "chkAutoCalc" << "Automatically calculate Column & Line Information if checked";
        QTest::newRow("to line") << "txtRowAdd" << "Enter the Line Number for the To Address (1-80)";
        QTest::newRow("FIM column") << "txtColFIM" << "Enter the Column Location for the Postal FIM Code (1-105)";
        // clang-format on
    }
    void fieldsShowTheirHints()
    {
        QFETCH(QString, name);
        m_form->findChild<QWidget*>(name)->setFocus();
        QTEST(status(), "hint");
    }
};

QTEST_MAIN(TestEnvelopeWindow)
#include "test_envelope_window.moc"
