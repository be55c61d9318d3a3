// The envelope size editor as a user meets it, on the installed databases.
#include "AnotherUserSave.h"
#include "FrameworkFixture.h"
#include "HeldWriteLock.h"
#include "PdfReadBack.h"
#include "TestSupport.h"
#include "WindowDriver.h"

#include "common/InstallSettings.h"
#include "common/Messages.h"
#include "data/modOpenControlDB.h"
#include "data/modOpenDatabases.h"
#include "envelopes/EnvelopeLayout.h"
#include "envelopes/PrintRoutines.h"
#include "envelopes/frmEnvelope.h"
#include "framework/FieldStates.h"
#include "framework/modFormControls.h"
#include "platform/dialogs/Help.h"
#include "platform/dialogs/MsgBox.h"
#include "platform/print/Printer.h"
#include "platform/windows/ProgramClose.h"
#include "platform/RtError.h"
#include "platform/db/DbError.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QTimer>
#include <QtTest>

using namespace rolvek;

namespace {

// The tests compare these message texts whole, so a line break, a space or a capital changed here
// or in the program makes them fail.
const QString DuplicateText = "This record already exists in the database.\r\nEither use another Name for your entry "
                              "-or-\r\nCancel this ADD And modify The original record";
const QString ReturnText = "Fields have been modified.\r\nExit without updating?\r\n";
const QString DeleteText = "Are you sure you want to delete this Envelope Definition?";
// The keys offered on a stored size among several, on an edit before anything is typed and after,
// and on an empty table.
const QStringList BrowseKeys{"new",       "modify",   "delete",   "print", "movefirst",
                             "moveprior", "movenext", "movelast", "return"};
// Save is missing from this list. Typing a new name alone does not bring it, which is why tests
// that want to press Save in add mode also type a number field first.
const QStringList UntouchedKeys{"cancel", "return"};
const QStringList EditKeys{"save", "cancel", "return"};
// This is the list for no rows at all. With a single row the keys differ again: modify, delete and
// print are there but the four move keys are not, as the delete test checks.
const QStringList EmptyKeys{"new", "return"};

// The fields in the order of the table's columns after the name.
const QStringList NumberFields{"txtEnvHgt", "txtEnvWid", "txtRowRet", "txtColRet", "txtRowAdd",
                               "txtColAdd", "txtRowBar", "txtColBar", "txtRowFIM", "txtColFIM"};
// NumberFields and NumberColumns run in step, index by index, and storedRow() returns its values
// in this order. Tests pick values by position: 2 is RAddrRow, and mid(6) gives the bar code and
// FIM pairs. Reordering one list alone would make them compare the wrong columns.
const QStringList NumberColumns{"Height",  "Width",      "RAddrRow",   "RAddrCol",   "AddrRow",
                                "AddrCol", "BarCodeRow", "BarCodeCol", "FIMCodeRow", "FIMCodeCol"};

} // namespace

// Each test starts with the window already open on a program folder and databases of its own, so a
// test may change or empty the table freely. Tests act through m_user, read message boxes back
// from MsgBoxScript, and check what was stored by querying DataConn instead of trusting what the
// window shows.
class TestEnvelopeWindow : public QObject
{
    Q_OBJECT

    std::unique_ptr<test::TempProgramFolder> m_folder;
    // Made anew by init() and released by cleanup(), so the endCount() a test reads comes from its
    // own object.
    std::unique_ptr<test::Seams> m_seams;
    // Made once for the whole run and lent to the windows as a plain pointer, so it has to outlive
    // each of them.
    std::unique_ptr<QWidget> m_icons;
    // This folder lasts for the whole run, unlike m_folder. A sheet.pdf printed by an earlier test
    // can therefore still be in it when a later one starts.
    QTemporaryDir m_out;
    // Points at the window opened last and does not own it. It is not cleared when a test closes
    // the window, so ask frmEnvelope::loaded() before using it after a close.
    frmEnvelope* m_form = nullptr;
    test::WindowDriver m_user;

    // The stored row of a name: its columns as numbers, or an empty list when there is none.
    QVariantList storedRow(const QString& name) const
    {
        // The name is bound as a parameter, so names such as #6 3/4 need no quoting.
        Recordset rs = DataConn.OpenRecordset("SELECT * FROM Envelopes WHERE Name = ?", CursorType::Static,
                                              LockType::ReadOnly, {name});
        QVariantList values;
        // Compared with a full list, the empty result simply fails the test. Callers that take
        // first() or [2] from it need the row to exist.
        if (rs.atEOF())
            return values;
        for (const QString& column : NumberColumns)
            values << rs.field(column);
        return values;
    }
    // Counts in the table itself, so a size that is typed in the window but not saved is not
    // included.
    int envelopeCount() const
    {
        Recordset rs =
            DataConn.OpenRecordset("SELECT COUNT(*) AS n FROM Envelopes", CursorType::Static, LockType::ReadOnly);
        return rs.fieldInt("n");
    }

    // QVERIFY returns from this helper only: if the window is never exposed the test is marked
    // failed, but a test that called the helper carries on with its next line. The window is
    // activated because QApplication::focusWidget() is null while no window of the program is
    // active, and several tests read it.
    void openEditor()
    {
        m_form = frmEnvelope::showModeless(m_icons.get());
        m_user.setWindow(m_form);
        QVERIFY(QTest::qWaitForWindowExposed(m_form));
        m_form->activateWindow();
    }

private Q_SLOTS:
    void initTestCase() { m_icons = test::makeIconSource(); }

    // Qt Test calls this before each test function, and again for each row of a data-driven one.
    // The order matters: the folder must exist before the two databases are opened from it, and
    // the databases must be open before the window, which shows the first record as soon as it
    // opens.
    void init()
    {
        test::resetFrameworkState();
        m_folder = std::make_unique<test::TempProgramFolder>();
        m_seams = std::make_unique<test::Seams>();
        test::setProgramIdentity(m_folder->path());
        ControlDb.OpenLocal(m_folder->file("rolvek.CFG"), InstallSetting("Database", "ControlDbPassword"));
        DataConn.OpenLocal(m_folder->file("RolvekDB.mdb"), InstallSetting("Database", "DefaultDbPassword"));
        printer().KillDoc();
        printer().setTarget(PrinterTarget::pdf(m_out.filePath("sheet.pdf")));
        openEditor();
    }

    // Runs after failed tests too, so it takes the state as it finds it. The window goes first,
    // while its database is still open; then the shared set is replaced by an empty one, the
    // connections close, and the folder with the files goes last.
    void cleanup()
    {
        if (frmEnvelope::loaded()) {
            closeByProgram(m_form);
            // Asks loaded() again instead of deleting m_form, because the close may already have
            // destroyed the window. Deleting a null pointer does nothing.
            delete frmEnvelope::loaded();
        }
        sharedRecordsets().EnvelopesRecordset = Recordset();
        DataConn.Close();
        ControlDb.Close();
        m_seams.reset();
        m_folder.reset();
    }

    void opensOnTheFirstSizeByName()
    {
        QCOMPARE(m_form->windowTitle(), QString("Rolvek Address Book - Envelope Maintenance"));
        QCOMPARE(m_user.status(), QString("Record 1 of 5"));
        QStringList shown{m_user.text("txtNewEnvelopeName")};
        for (const QString& name : NumberFields)
            shown << m_user.text(name);
        // The name comes first and the ten numbers follow in the order of NumberFields. The order
        // by name is one of text, not of size: #10 comes before #6 3/4 because the character 1
        // sorts before 6, and Full Sheet comes last.
        QCOMPARE(shown,
                 (QStringList{"#10", "4.125", "9.5", "21.875", "15", "39.5", "60.5", "57.125", "72", "19.875", "83"}));
        QCOMPARE(m_user.offeredKeys(), BrowseKeys);
        QVERIFY(!m_user.editable("txtEnvHgt"));
        QVERIFY(!m_user.find<QCheckBox>("chkAutoCalc")->isChecked());
        // The window's boxes carry its title.
        MsgBoxScript::queueAnswer(vbNo);
        m_user.press("delete");
        QCOMPARE(MsgBoxScript::last().title, QString("Envelope Maintenance"));
        // The No queued above leaves the row in place, so there are still five records to move
        // through.
        QCOMPARE(envelopeCount(), 5);
        m_user.press("movelast");
        QCOMPARE(m_user.text("txtNewEnvelopeName"), QString("Full Sheet"));
        QCOMPARE(m_user.status(), QString("Record 5 of 5"));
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
            // Line and column alternate here, matching NumberColumns without its first two
            // entries, Height and Width.
            QList<double> expected{l.ret, c.ret, l.add, c.add, l.bar, c.bar, l.fim, c.fim};
            // Indexes 6 and 7 are the last pair, the FIM line and column. Both become 0 together,
            // even though the column alone would have had a value.
            if (l.fim < 0)
                expected[6] = expected[7] = 0; // a FIM above the page is left out
            QList<double> stored;
            for (const QString& column : NumberColumns.mid(2)) {
                stored << rs.field(column).toDouble();
                // The column's name selects the limit: RAddrRow may go up to 85, RAddrCol up to
                // 110. The message names the size and the column, since a failure inside the loops
                // would otherwise not tell which one it was.
                QVERIFY2(stored.last() >= 0 && stored.last() <= (column.endsWith("Row") ? 85 : 110),
                         qPrintable(name + " " + column));
            }
            QCOMPARE(stored, expected);
            EnvelopeEntry e;
            e.name = name;
            e.height = plainNumber(height);
            e.width = plainNumber(width);
            // These indexes are two lower than in storedRow(), because stored leaves out Height
            // and Width: stored[0] is RAddrRow and stored[7] is FIMCodeCol.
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
        // This insert goes round the window, so it shows that the table itself refuses a second
        // A2. The duplicate message of the window can rest on that error.
        QCOMPARE(test::rtErrorOf([] { DataConn.Execute("INSERT INTO Envelopes (Name) VALUES (?)", {"A2"}); }),
                 int(Err::DuplicateKey));
    }

    // New keeps the values shown; with the box checked each keystroke of the width rewrites the
    // columns, and the proposed layout saves, for a width whose tenths end past a half too.
    void addsASizeWithTheAutomaticLayout()
    {
        m_user.press("new");
        QTRY_COMPARE(QApplication::focusWidget(), m_user.find("txtNewEnvelopeName"));
        QVERIFY(m_user.editable("txtNewEnvelopeName"));
        QCOMPARE(m_user.text("txtEnvWid"), QString("9.5"));
        m_user.type("txtNewEnvelopeName", "Invitation");
        QVERIFY(!m_user.offered("save"));
        QCOMPARE(m_user.offeredKeys(), UntouchedKeys);

        m_user.setChecked("chkAutoCalc", true);
        m_user.type("txtEnvWid", "8");
        // A half-typed width already counts: 8 alone gives column 30. Once .875 is added the width
        // is 8.875 and the same field must read 22, so a calculation made on the first keystroke
        // alone would be caught.
        QCOMPARE(m_user.text("txtColRet"), QString("30"));
        m_user.typeOn("txtEnvWid", ".875");
        QStringList columns{m_user.text("txtColRet"), m_user.text("txtColAdd"), m_user.text("txtColBar"),
                            m_user.text("txtColFIM")};
        QCOMPARE(columns, (QStringList{"22", "64", "72", "83"}));
        // The height drives the lines as the width drives the columns. The columns worked out
        // before stay as they are, which the stored row further down confirms.
        m_user.type("txtEnvHgt", "4");
        QStringList lines{m_user.text("txtRowRet"), m_user.text("txtRowAdd"), m_user.text("txtRowBar"),
                          m_user.text("txtRowFIM")};
        QCOMPARE(lines, (QStringList{"22.5", "39.5", "56.5", "20.5"}));
        QVERIFY(m_user.offered("save"));

        m_user.press("save");
        // No box at all means the proposed layout passed the field rules as it stood.
        QCOMPARE(MsgBoxScript::shown().size(), 0);
        QCOMPARE(m_user.offeredKeys(), BrowseKeys);
        QVERIFY(!m_user.editable("txtEnvHgt"));
        QCOMPARE(storedRow("Invitation"), (QVariantList{4.0, 8.875, 22.5, 22.0, 39.5, 64.0, 56.5, 72.0, 20.5, 83.0}));
        // Stored as numbers, not as the texts typed.
        Recordset types = DataConn.OpenRecordset("SELECT typeof(Height) AS h, typeof(RAddrCol) AS c FROM Envelopes "
                                                 "WHERE Name = ?",
                                                 CursorType::Static, LockType::ReadOnly, {"Invitation"});
        // typeof() is SQLite's and tells how the value itself is stored. The two answers are
        // joined into one text, so realreal means both are real, also for 4 and 22, which have no
        // fraction.
        QCOMPARE(types.fieldText("h") + types.fieldText("c"), QString("realreal"));
        QCOMPARE(m_user.text("txtNewEnvelopeName"), QString("Invitation"));
    }

    // The counterpart of the automatic layout test: the box is left as the window opens it,
    // unticked. A new width of 6.5 must leave 15 and 60.5, the stored columns of #10, in place.
    void uncheckedBoxRewritesNothing()
    {
        m_user.press("modify");
        m_user.type("txtEnvWid", "6.5");
        QCOMPARE(m_user.text("txtColRet"), QString("15"));
        QCOMPARE(m_user.text("txtColAdd"), QString("60.5"));
    }

    void duplicateNameStaysInAddMode()
    {
        // Moving to the second record first makes the end of the test meaningful: after Cancel the
        // window has to return to #6 3/4, the record shown before New, and not merely to the first
        // one.
        m_user.press("movenext");
        QCOMPARE(m_user.text("txtNewEnvelopeName"), QString("#6 3/4"));
        m_user.press("new");
        m_user.type("txtNewEnvelopeName", "#10");
        m_user.type("txtEnvHgt", "4.2");
        m_user.press("save");
        const MsgBoxRecord box = MsgBoxScript::last();
        QCOMPARE(box.text, DuplicateText);
        QCOMPARE(box.title, QString("Envelope Maintenance"));
        QCOMPARE(box.icon, int(vbExclamation));
        QCOMPARE(m_user.offeredKeys(), EditKeys);
        QVERIFY(m_user.editable("txtNewEnvelopeName"));
        QCOMPARE(m_user.text("txtNewEnvelopeName"), QString("#10"));
        QCOMPARE(m_user.text("txtEnvHgt"), QString("4.2"));
        QCOMPARE(envelopeCount(), 5);
        // The existing #10 must not have been overwritten with the 4.2 typed for the refused
        // entry.
        QCOMPARE(storedRow("#10").first().toDouble(), 4.125);

        MsgBoxScript::queueAnswer(vbYes); // abandon the changes
        m_user.press("cancel");
        QCOMPARE(m_user.offeredKeys(), BrowseKeys);
        QVERIFY(!m_user.editable("txtNewEnvelopeName"));
        QCOMPARE(m_user.text("txtNewEnvelopeName"), QString("#6 3/4"));
        QCOMPARE(m_user.text("txtEnvHgt"), QString("3.625"));
    }

    void modifyKeepsTheName()
    {
        m_user.press("modify");
        QCOMPARE(m_user.offeredKeys(), UntouchedKeys);
        QVERIFY(m_user.editable("txtRowRet"));
        QVERIFY(!m_user.editable("txtNewEnvelopeName"));
        // The keystroke goes to a locked field and must leave no trace, neither in the window nor
        // in the name the row is saved under.
        m_user.typeOn("txtNewEnvelopeName", "X");
        QCOMPARE(m_user.text("txtNewEnvelopeName"), QString("#10"));
        m_user.type("txtRowRet", "25");
        m_user.press("save");
        QCOMPARE(MsgBoxScript::shown().size(), 0);
        QCOMPARE(storedRow("#10")[2].toDouble(), 25.0);
        QCOMPARE(envelopeCount(), 5);
        QCOMPARE(m_user.text("txtNewEnvelopeName"), QString("#10"));
    }

    // Another user changed or deleted the size meanwhile: Save tells so once, naming the typed value
    // that was not stored, writes nothing of it, and shows the sizes as stored now, so the next
    // change saves.
    void writeConflictOnSaveIsToldAndReadAgain_data()
    {
        // "theirs" is the statement the other user runs, "what" the part of the message that
        // differs between the two cases, and the last three columns tell which record shows
        // afterwards, its return line, and how many rows are left.
        QTest::addColumn<QString>("theirs");
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("shownName");
        QTest::addColumn<QString>("shownRow");
        QTest::addColumn<int>("left");
        // clang-format off
        QTest::newRow("changed") << "UPDATE Envelopes SET RAddrRow = 7 WHERE Name = '#10'" << "Another user changed this record while you were changing it; it now shows as they saved it" << "#10" << "7" << 5;
        // With #10 gone the window moves on to the next name, #6 3/4, whose own return line is
        // 24.375. In the case above it stays on #10 and shows the other user's 7, neither the
        // typed 25 nor the former 21.875.
        QTest::newRow("deleted") << "DELETE FROM Envelopes WHERE Name = '#10'" << "Another user deleted this record while you were changing it" << "#6 3/4" << "24.375" << 4;
        // clang-format on
    }
    void writeConflictOnSaveIsToldAndReadAgain()
    {
        QFETCH(QString, theirs);
        QFETCH(QString, what);
        QFETCH(QString, shownName);
        m_user.press("modify");
        m_user.type("txtRowRet", "25");
        // This has to happen between Modify and Save, so that the window still holds the row as it
        // was before the other user's change. The empty text compared with here is what the helper
        // gives when their statement went through.
        QCOMPARE(test::saveByAnotherUser(m_folder->file("RolvekDB.mdb"), theirs), QString());
        m_user.press("save");
        // Comparing the whole list also proves that exactly one box appeared.
        QCOMPARE(test::WindowDriver::boxTexts(),
                 QStringList{"Row cannot be located for updating. Some values may have been changed since it was last "
                             "read.\n\n" +
                             what + ". Your changes were not saved:\nReturn Address Line: 25"});
        QCOMPARE(m_seams->endCount(), 0);
        QCOMPARE(m_user.offeredKeys(), BrowseKeys);
        QVERIFY(!m_user.editable("txtRowRet"));
        QTEST(m_user.text("txtNewEnvelopeName"), "shownName");
        QTEST(m_user.text("txtRowRet"), "shownRow");
        QTEST(envelopeCount(), "left");
        // Searches the whole table for the line number instead of asking for #10, because in the
        // deleted case there is no such row, and a 25 written to a different row would be just as
        // wrong.
        const auto stored = [this](double row) {
            Recordset rs = DataConn.OpenRecordset("SELECT COUNT(*) AS n FROM Envelopes WHERE RAddrRow = ?",
                                                  CursorType::Static, LockType::ReadOnly, {row});
            return rs.fieldInt("n");
        };
        QCOMPARE(stored(25), 0);
        // The next save starts from the size as it is stored.
        MsgBoxScript::clear();
        m_user.press("modify");
        m_user.type("txtRowRet", "26");
        m_user.press("save");
        QCOMPARE(test::WindowDriver::boxTexts(), QStringList());
        QCOMPARE(m_user.offeredKeys(), BrowseKeys);
        // The row to look at is the one the window moved to, so in the deleted case the 26 belongs
        // to #6 3/4.
        QCOMPARE(storedRow(shownName)[2].toDouble(), 26.0);
    }

    // Another copy of the program holds the contacts file past the wait: Save tells the database is
    // in use, keeps the program and the typed values, and stores them once the file is free.
    void saveWhileAnotherCopyHoldsTheDatabaseIsTold()
    {
        m_user.press("modify");
        m_user.type("txtRowRet", "25");
        DataConn.setLockWait(200);
        const auto mine = [this] {
            Recordset rs = DataConn.OpenRecordset("SELECT COUNT(*) AS n FROM Envelopes WHERE RAddrRow = 25",
                                                  CursorType::Static, LockType::ReadOnly);
            return rs.fieldInt("n");
        };
        {
            // The lock lasts until the closing brace, so it covers the whole of the first Save and
            // is gone before the table is read and Save is pressed again.
            test::HeldWriteLock other(m_folder->file("RolvekDB.mdb"));
            // Without the lock the first Save would simply succeed and the test would show nothing
            // about a busy database.
            QVERIFY2(other.held(), qPrintable(other.error()));
            m_user.press("save");
        }
        QCOMPARE(MsgBoxScript::last().text,
                 QString("Database currently in use by someone else.  Please try again later."));
        QCOMPARE(m_seams->endCount(), 0);
        QCOMPARE(m_user.offeredKeys(), EditKeys);
        QVERIFY(!m_user.editable("txtNewEnvelopeName"));
        QCOMPARE(m_user.text("txtRowRet"), QString("25"));
        QCOMPARE(mine(), 0);
        // Nothing is typed again: the second Save has to store the 25 the window kept.
        m_user.press("save");
        QCOMPARE(m_user.offeredKeys(), BrowseKeys);
        QVERIFY(!m_user.editable("txtRowRet"));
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
        // More than a number: never stored as the number it begins with.
        QTest::newRow("height 4,25")   << "txtEnvHgt" << "4,25"  << height;
        // What these texts begin with would pass by itself: 4,25 starts with 4, 4.2.5 with 4.2 and
        // 9,5 with 9, all within the limits. Reading just the leading number would therefore save
        // a wrong size without a word.
        QTest::newRow("height 4.2.5")  << "txtEnvHgt" << "4.2.5" << height;
        QTest::newRow("height 4 1/4")  << "txtEnvHgt" << "4 1/4" << height;
        QTest::newRow("width 9,5")     << "txtEnvWid" << "9,5"   << width;
        QTest::newRow("return column 110,5") << "txtColRet" << "110,5"
            << "Column specified for RETURN ADDRESS\r\nwill not print within the area available\r\nfor the Envelope Width specified.";
        QTest::newRow("addressee line 4 0") << "txtRowAdd" << "4 0"
            << "Line specified for TO ADDRESS\r\nwill not print within the area available\r\nfor the Envelope Height specified.";
        // From here on the values are proper numbers that do not fit the area of #10. Height and
        // width stay as stored, so the typed position is the sole cause; the message blames the
        // width for a column and the height for a line.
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
        // Taken before the edit, so that the comparison at the end covers all ten columns and not
        // just the one typed into.
        const QVariantList before = storedRow("#10");
        m_user.press("modify");
        m_user.type(name, value);
        m_user.press("save");
        QCOMPARE(MsgBoxScript::shown().size(), 1);
        const MsgBoxRecord box = MsgBoxScript::last();
        QCOMPARE(box.text, message);
        QCOMPARE(box.title, QString("Dialer Program"));
        QCOMPARE(box.icon, int(vbExclamation));
        QCOMPARE(box.buttons, int(vbOKOnly));
        // A refusal leaves the window in modify mode with the rejected text still in its field,
        // ready to be corrected.
        QCOMPARE(m_user.offeredKeys(), EditKeys);
        QVERIFY(!m_user.editable("txtNewEnvelopeName"));
        QCOMPARE(m_user.text(name), value);
        QCOMPARE(storedRow("#10"), before);
        QCOMPARE(m_seams->endCount(), 0);
    }

    void nameMissingWhenAdding()
    {
        m_user.press("new");
        // New starts from the values shown, so the name has to be emptied on purpose. The height
        // is then typed to get Save offered.
        m_user.type("txtNewEnvelopeName", "");
        m_user.type("txtEnvHgt", "4");
        m_user.press("save");
        const MsgBoxRecord box = MsgBoxScript::last();
        QCOMPARE(box.text, QString("Envelope Descriptor Missing!\r\n"));
        QCOMPARE(box.title, QString("Envelope Maintenance"));
        QTRY_COMPARE(QApplication::focusWidget(), m_user.find("txtNewEnvelopeName"));
        QCOMPARE(envelopeCount(), 5);

        // A name of blanks passes that check; the field rules then ask for a name.
        MsgBoxScript::clear();
        m_user.type("txtNewEnvelopeName", "   ");
        m_user.press("save");
        QCOMPARE(MsgBoxScript::last().text, QString("Envelope Name is a required field"));
        QCOMPARE(envelopeCount(), 5);
    }

    void pairsWithoutAPositionSaveAsZero()
    {
        // #10 starts with positions for both codes. Each pair here gets one 0 and one empty field,
        // the opposite way round in the second pair, so both kinds of missing value are tried for
        // a line and for a column.
        m_user.press("modify");
        m_user.type("txtColBar", "0");
        m_user.type("txtRowBar", "");
        m_user.type("txtColFIM", "");
        m_user.type("txtRowFIM", "0");
        m_user.press("save");
        QCOMPARE(MsgBoxScript::shown().size(), 0);
        const QVariantList row = storedRow("#10");
        QCOMPARE(row.mid(6), (QVariantList{0.0, 0.0, 0.0, 0.0}));
        QStringList shown{m_user.text("txtRowBar"), m_user.text("txtColBar"), m_user.text("txtRowFIM"),
                          m_user.text("txtColFIM")};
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
        // Both ways out must ask the same question, so the test body is shared and just this step
        // differs.
        const auto leave = [&] {
            if (closeBox)
                m_form->close();
            else
                m_user.press("return");
        };
        m_user.press("modify");
        m_user.type("txtEnvHgt", "5");
        // Cancel keeps the window and the typed 5; OK, further down, closes it and drops the
        // change, so the stored height is still 4.125.
        MsgBoxScript::queueAnswer(vbCancel);
        leave();
        const MsgBoxRecord box = MsgBoxScript::last();
        QCOMPARE(box.text, ReturnText);
        QCOMPARE(box.title, QString("Dialer Program"));
        QCOMPARE(box.buttons, int(vbOKCancel));
        QCOMPARE(box.icon, int(vbExclamation));
        QVERIFY(frmEnvelope::loaded());
        QVERIFY(m_form->isVisible());
        QCOMPARE(m_user.text("txtEnvHgt"), QString("5"));

        MsgBoxScript::queueAnswer(vbOK);
        leave();
        // Waits in the event loop, because the window need not be gone the moment the close
        // returns.
        QTRY_VERIFY(!frmEnvelope::loaded());
        QCOMPARE(storedRow("#10").first().toDouble(), 4.125);

        // Unchanged, the window closes without a question.
        MsgBoxScript::clear();
        openEditor();
        m_user.press("return");
        QTRY_VERIFY(!frmEnvelope::loaded());
        QCOMPARE(MsgBoxScript::shown().size(), 0);
    }

    // Opened from another window it is modal and returns once closed, leaving the shared set on
    // the row it showed last, in name order.
    void modalOpeningReturnsWhenClosed()
    {
        // init() has already opened a window without blocking, and it has to be gone before the
        // modal one is opened.
        closeByProgram(m_form);
        QTRY_VERIFY(!frmEnvelope::loaded());
        bool wasModal = false;
        QTimer poll;
        // showModal() does not return until the window closes, so the test cannot act after the
        // call. The timer still fires in the modal event loop and does the work from there, which
        // is why it must be started first.
        connect(&poll, &QTimer::timeout, this, [&] {
            frmEnvelope* editor = frmEnvelope::loaded();
            if (!editor || !editor->isVisible())
                return; // still loading
            // Stopped before any key is pressed, so that a further tick cannot run the same steps
            // a second time.
            poll.stop();
            wasModal = editor->isModal();
            // A driver of its own, because m_user still refers to the window closed above.
            const test::WindowDriver user(editor);
            user.press("movenext");
            user.press("return");
        });
        poll.start(10);
        frmEnvelope::showModal(m_icons.get());
        QVERIFY(wasModal);
        QVERIFY(!frmEnvelope::loaded());
        QCOMPARE(sharedRecordsets().EnvelopesRecordset.fieldText("Name"), QString("#6 3/4"));
    }

    void opensEmptyOnAnEmptyTable()
    {
        closeByProgram(m_form);
        QTRY_VERIFY(!frmEnvelope::loaded());
        // The rows are removed while no window is open, so the opening itself meets the empty
        // table. The next test reaches the same mode by deleting through the window.
        DataConn.Execute("DELETE FROM Envelopes");
        openEditor();
        QCOMPARE(m_user.offeredKeys(), EmptyKeys);
        QCOMPARE(m_user.text("txtNewEnvelopeName"), QString());
        QCOMPARE(m_user.text("txtColRet"), QString());
        QVERIFY(!m_user.editable("txtNewEnvelopeName"));
        QCOMPARE(m_seams->endCount(), 0);
    }

    void deletingEveryRowLeavesTheEmptyMode()
    {
        for (int left = 5; left > 0; --left) {
            MsgBoxScript::queueAnswer(vbYes);
            m_user.press("delete");
            QCOMPARE(MsgBoxScript::last().text, DeleteText);
            QCOMPARE(envelopeCount(), left - 1);
            // Checked on the first pass only: the record that follows the deleted one moves up to
            // first place, and the total drops to 4.
            if (left == 5)
                QCOMPARE(m_user.status(), QString("Record 1 of 4"));
        }
        QCOMPARE(m_user.status(), QString("Dataset is Empty"));
        QCOMPARE(m_user.offeredKeys(), EmptyKeys);
        QCOMPARE(m_user.text("txtNewEnvelopeName"), QString());
        QCOMPARE(m_user.text("txtEnvWid"), QString());

        m_user.press("new");
        m_user.type("txtNewEnvelopeName", "First");
        // The values go with NumberFields by index. The last four, the bar code and FIM pairs, are
        // left empty and must be stored as 0.
        const QStringList values{"4.125", "9.5", "21.875", "15", "39.5", "60.5", "", "", "", ""};
        for (int i = 0; i < NumberFields.size(); ++i)
            m_user.type(NumberFields[i], values[i]);
        m_user.press("save");
        // These are the five delete questions from the loop. The list is not cleared in between,
        // so a sixth entry would mean that Save had complained.
        QCOMPARE(MsgBoxScript::shown().size(), 5);
        QCOMPARE(m_user.offeredKeys(), (QStringList{"new", "modify", "delete", "print", "return"}));
        QCOMPARE(m_user.status(), QString("Record 1 of 1"));
        QCOMPARE(storedRow("First"), (QVariantList{4.125, 9.5, 21.875, 15.0, 39.5, 60.5, 0.0, 0.0, 0.0, 0.0}));

        // Cancel of a New on an empty table returns to the empty mode.
        MsgBoxScript::queueAnswer(vbYes);
        m_user.press("delete");
        m_user.press("new");
        // No answer is queued for this Cancel, as nothing has been typed since New.
        m_user.press("cancel");
        QCOMPARE(m_user.offeredKeys(), EmptyKeys);
        QCOMPARE(m_user.status(), QString("Dataset is Empty"));
        QVERIFY(!m_user.editable("txtNewEnvelopeName"));
    }

    void printKeyPrintsTheStoredRow()
    {
        const QString pdf = m_out.filePath("sheet.pdf");
        // An earlier sheet would make the exists() check below pass without anything being
        // printed.
        QFile::remove(pdf);
        m_user.press("modify");
        QVERIFY(!m_user.offered("print"));
        MsgBoxScript::queueAnswer(vbYes);
        m_user.press("cancel");
        // Moving off the first record shows that the sheet describes the record in the window: the
        // text must name #6 3/4, not #10.
        m_user.press("movenext");
        m_user.press("print");
        QVERIFY(QFile::exists(pdf));
        QVERIFY(test::pdfText(pdf).contains("Envelope Name: #6 3/4"));
    }

    // F1 finds the window's page, and a field's part of it, through the field rules.
    void helpOfTheWindowAndItsFields()
    {
        SetHelpFile();
        QCOMPARE(Help::topicForContext(helpContextId(m_form)), QString("frmEnvelope.html"));
        QCOMPARE(Help::topicForContext(helpContextId(m_user.find("txtRowFIM"))), QString("frmEnvelope.html#fim"));
        QCOMPARE(Help::topicForContext(helpContextId(m_user.find("txtNewEnvelopeName"))),
                 QString("frmEnvelope.html#name"));
        QCOMPARE(fieldMaxLength(m_user.find("txtNewEnvelopeName")), 50);
    }

    // Tab goes from the name over the automatic-layout box to the height, in add mode as in
    // modify mode, and the box takes a key: Space ticks it.
    void tabReachesTheAutomaticLayoutBox_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("from");
        // clang-format off
        QTest::newRow("new")    << "new"    << "txtNewEnvelopeName";
        QTest::newRow("modify") << "modify" << "txtNewEnvelopeName";
        QTest::newRow("browse") << ""       << "chkAutoCalc";
        // clang-format on
    }
    void tabReachesTheAutomaticLayoutBox()
    {
        QFETCH(QString, command);
        // While browsing the name field is locked, so that row starts on the box itself and skips
        // the first Tab.
        QFETCH(QString, from);
        if (!command.isEmpty())
            m_user.press(command);
        m_user.find(from)->setFocus(Qt::TabFocusReason);
        if (from == "txtNewEnvelopeName") {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QTRY_COMPARE(test::WindowDriver::focusedName(), QString("chkAutoCalc"));
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QVERIFY(m_user.find<QCheckBox>("chkAutoCalc")->isChecked());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        // Browsing, the locked fields take no Tab: the box is the window's one stop.
        QTRY_COMPARE(test::WindowDriver::focusedName(), command.isEmpty() ? "chkAutoCalc" : "txtEnvHgt");
        // Leaving the box by Tab must not change the tick that Space has set.
        QVERIFY(m_user.find<QCheckBox>("chkAutoCalc")->isChecked());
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
        m_user.focus("txtColRet"); // moving there from another field: the box has the focus at the opening
        m_user.focus(name);
        // The hint takes the place of the record count in the same status line, so status() reads
        // either, depending on where the focus has been moved.
        QTEST(m_user.status(), "hint");
    }
};

// Supplies main() with the QApplication that widgets need. The class is declared in this source
// file and uses Q_OBJECT, so the generated .moc has to be included after it.
QTEST_MAIN(TestEnvelopeWindow)
#include "test_envelope_window.moc"
