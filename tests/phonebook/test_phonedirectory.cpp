// The phone directory: its rebuild from the contacts and the optional tables, the two imports, and
// the contact editor's save that sets it off.
#include "HeldWriteLock.h"
#include "PhonebookFixture.h"

#include "common/FatalError.h"
#include "common/ProgramIdentity.h"
#include "framework/SetToolBar.h"
#include "phonebook/PhoneDirectory.h"
#include "phonebook/frmPersonal.h"

#include <QApplication>
#include <QLineEdit>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QUrl>
#include <QtTest>

#include <cstdio>

using namespace rolvek;
using namespace std::chrono_literals;
using test::ContactRow;

namespace {

const QString OutlookTable = QStringLiteral(
    "CREATE TABLE OutlookAddressBook (Last TEXT, First TEXT, [Phone] TEXT, [Mobile Phone] TEXT, [Pager Phone] TEXT, "
    "[Business FAX] TEXT, [Home FAX] TEXT, [Other FAX] TEXT, [Home2 Phone] TEXT, [Assistant Phone Number] TEXT)");
const QString CoverTable = QStringLiteral(
    "CREATE TABLE Cover1 (Company TEXT, Salutation TEXT, FullName TEXT, PhoneNumber TEXT, FAXNumber TEXT)");

// The directory's rows as "TypeID Number LastName,FirstName|FullName", in the order written.
QStringList directory(Connection c)
{
    QStringList rows;
    Recordset rs =
        c.OpenRecordset("SELECT * FROM PhoneDirectory ORDER BY rowid", CursorType::Static, LockType::ReadOnly);
    for (; !rs.atEOF(); rs.MoveNext())
        rows << QString("%1 %2 %3,%4|%5")
                    .arg(rs.fieldInt("TypeID"))
                    .arg(rs.fieldTextOr("PhoneNumber"), rs.fieldTextOr("LastName"), rs.fieldTextOr("FirstName"),
                         rs.fieldTextOr("FullName"));
    return rows;
}

QStringList logLines()
{
    CloseAllDAO();
    return test::logEntries(program().AppFolder + program().ExeName + ".log");
}

QStringList directoryIndexes(Connection c)
{
    QStringList names;
    Recordset rs = c.OpenRecordset(
        "SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = 'PhoneDirectory' ORDER BY name",
        CursorType::Static, LockType::ReadOnly);
    for (; !rs.atEOF(); rs.MoveNext())
        names << rs.fieldText("name");
    return names;
}

// Whether another connection holds the file's write lock: a transaction begun without waiting
// fails then. Plain SQLite through Qt, apart from the layer under test.
bool writeLockHeldElsewhere(const QString& file)
{
    bool held = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "write_lock_probe");
        db.setDatabaseName(QUrl::fromLocalFile(file).toString() + "?mode=rw");
        db.setConnectOptions("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=0");
        if (db.open()) {
            QSqlQuery q(db);
            held = !q.exec("BEGIN IMMEDIATE");
            if (!held)
                q.exec("ROLLBACK");
        }
        db.close();
    }
    QSqlDatabase::removeDatabase("write_lock_probe");
    return held;
}

// Run as a second process: the rebuild on the program folder's contacts database, as a copy of the
// program would run it.
int rebuildInFolder(const QString& folder)
{
    test::setProgramIdentity(folder);
    MsgBoxScript::enable();
    settings().DataConnString = "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + folder + "/RolvekDB.mdb" +
                                ";Jet OLEDB:Database Password=" + InstallSetting("Database", "DefaultDbPassword");
    DataConn.Open(settings().DataConnString);
    std::printf("open\n");
    std::fflush(stdout);
    UpdatePhoneDirectory();
    DataConn.Close();
    return 0;
}

} // namespace

class TestPhoneDirectory : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<test::PhonebookFixture> m_fixture;
    QPointer<frmPersonal> m_editor;

private Q_SLOTS:
    void init() { m_fixture = std::make_unique<test::PhonebookFixture>(); }
    void cleanup() { m_fixture.reset(); }

    void directoryNumbers_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("rebuilt");
        QTest::addColumn<QString>("imported");
        // clang-format off
        QTest::newRow("area code and number") << "217555-1234" << "12175551234" << "12175551234";
        QTest::newRow("with country code") << "1217555-1234" << "12175551234" << "12175551234";
        QTest::newRow("dots and blanks") << "217.555 1234" << "12175551234" << "12175551234";
        QTest::newRow("ten zeros") << "0000000000" << "0000000000" << "10000000000";
        QTest::newRow("brackets and ext.") << "(217) 555-1234 ext. 12" << "(217)5551234ext12" << "12175551234";
        QTest::newRow("x extension") << "217.555.1234 x12" << "2175551234x12" << "12175551234";
        QTest::newRow("local number") << "555-1234" << "5551234" << "5551234";
        // clang-format on
    }
    void directoryNumbers()
    {
        QFETCH(QString, number);
        QTEST(directoryNumber(number), "rebuilt");
        QTEST(importedNumber(number), "imported");
    }

    void coverLetterNames_data()
    {
        QTest::addColumn<QString>("fullName");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        // clang-format off
        QTest::newRow("Mrs.") << "Mrs. Ann Lee" << "Ann" << "Lee";
        QTest::newRow("Dr. in lower case") << "dr. Jo Van Dyke" << "Jo" << "Van Dyke";
        QTest::newRow("one word") << "Mr. Smith" << "" << "Smith";
        // clang-format on
    }
    void coverLetterNames()
    {
        QFETCH(QString, fullName);
        QString first;
        QString last;
        splitCoverLetterName(fullName, first, last);
        QTEST(first, "first");
        QTEST(last, "last");
    }

    void rebuildListsEveryPhoneKindOfTheContacts()
    {
        m_fixture->addContacts({
            ContactRow{{"LastName", "Adams"},
                       {"FirstName", "Bob"},
                       {"HomeAreaCode", "217"},
                       {"HomePhone", "555-1234"},
                       {"WorkCountryCode", "1"},
                       {"WorkAreaCode", "312"},
                       {"WorkPhone", "555-9000"},
                       {"FAXNumber", "55"},
                       {"FAXAreaCode", "312"},
                       {"PagerPhone", "555-7777"},
                       {"CarPhone", " 555-8888 "},
                       {"VoiceMail", "555-6666"}},
            ContactRow{{"LastName", "O'Neil"}, {"HomePhone", "555-0000"}},
        });
        QCOMPARE(UpdatePhoneDirectory(), 0);
        QCOMPARE(directory(m_fixture->contacts()),
                 (QStringList{"1 12175551234 Adams,Bob|Bob Adams", "1 5550000 O'Neil,|O'Neil",
                              "2 13125559000 Adams,Bob|Bob Adams", "4 5557777 Adams,Bob|Bob Adams",
                              "5 5558888 Adams,Bob|Bob Adams", "6 5556666 Adams,Bob|Bob Adams"}));
        // Without the optional tables: two lines for Customers, one for each other table.
        const QStringList log = logLines();
        const auto mentions = [&log](const char* table) {
            return std::count_if(log.begin(), log.end(), [table](const QString& l) { return l.contains(table); });
        };
        QCOMPARE(mentions("'Customers'"), 2);
        QCOMPARE(mentions("'OtherPhoneDirectory'"), 1);
        QCOMPARE(mentions("'OutlookAddressBook'"), 1);
        QCOMPARE(mentions("'Cover1'"), 1);
    }

    // Every column as SQLite stores it, Null and type included: the rebuild writes the same bytes
    // for names and numbers that are not what the form would enter (a Null name stays Null).
    void rebuildStoresAwkwardValuesExactly()
    {
        m_fixture->addContacts({
            ContactRow{{"LastName", "Ölund"}, {"HomeAreaCode", "217"}, {"HomePhone", "555-1234"}},
            ContactRow{{"LastName", "O'Neil "}, {"FirstName", " Ann"}, {"HomePhone", "  55 "}, {"WorkPhone", " 555 "}},
            ContactRow{{"LastName", ""}, {"FirstName", "Zoë"}, {"CarPhone", 5551212}, {"VoiceMail", "0000000000"}},
            ContactRow{{"LastName", "Lee"},
                       {"FirstName", "Ann"},
                       {"FAXCountryCode", "1"},
                       {"FAXAreaCode", "312"},
                       {"FAXNumber", "555.9000 x7"},
                       {"PagerAreaCode", "312"},
                       {"PagerPhone", ""}},
            // White space other than blanks at the ends of the names, a number with a sign, one of
            // two characters beyond the Basic Multilingual Plane (four UTF-16 units: listed).
            ContactRow{{"LastName", "Tab\t"},
                       {"FirstName", "\u00a0Nb"},
                       {"HomePhone", "+555123456"},
                       {"WorkPhone", "\U0001F600\U0001F600"}},
        });
        QCOMPARE(UpdatePhoneDirectory(), 0);
        Recordset rs = m_fixture->contacts().OpenRecordset("SELECT quote(LastName) || ' ' || quote(FirstName) || ' ' "
                                                           "|| quote(FullName) || ' ' || quote(PhoneNumber) || "
                                                           "' ' || quote(Type) || ' ' || quote(TypeID) || ' ' || "
                                                           "typeof(TypeID) AS r FROM PhoneDirectory ORDER BY rowid",
                                                           CursorType::Static, LockType::ReadOnly);
        QStringList rows;
        for (; !rs.atEOF(); rs.MoveNext())
            rows << rs.fieldText("r");
        QCOMPARE(rows, (QStringList{
                           "'Ölund' NULL 'Ölund' '12175551234' 'Home Phone' 1 integer",
                           "'Tab\t' '\u00a0Nb' 'Nb Tab' '1+555123456' 'Home Phone' 1 integer",
                           "'O''Neil ' ' Ann' 'Ann O''Neil' '555' 'Work Phone' 2 integer",
                           "'Tab\t' '\u00a0Nb' 'Nb Tab' '\U0001F600\U0001F600' 'Work Phone' 2 integer",
                           "'Lee' 'Ann' 'Ann Lee' '13125559000x7' 'FAX Number' 3 integer",
                           "'' 'Zoë' 'Zoë' '5551212' 'Mobile Number' 5 integer",
                           "'' 'Zoë' 'Zoë' '0000000000' 'Voice Mail' 6 integer",
                       }));
    }

    void rebuildStartsAfreshAndKeepsItsIndexes()
    {
        m_fixture->addContacts({ContactRow{{"LastName", "Adams"}, {"HomePhone", "555-1234"}}});
        UpdatePhoneDirectory();
        UpdatePhoneDirectory();
        QCOMPARE(directory(m_fixture->contacts()).size(), 1);
        Recordset indexes = m_fixture->contacts().OpenRecordset(
            "SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = 'PhoneDirectory' ORDER BY name",
            CursorType::Static, LockType::ReadOnly);
        QStringList names;
        for (; !indexes.atEOF(); indexes.MoveNext())
            names << indexes.fieldText("name");
        QCOMPARE(names,
                 (QStringList{"PhoneDirectory_FirstName", "PhoneDirectory_LastName", "PhoneDirectory_PhoneNumber"}));
        QVERIFY(MsgBoxScript::shown().isEmpty());
        // The second rebuild found each index there already, and said so once for each.
        const QStringList log = logLines();
        QCOMPARE(std::count_if(log.begin(), log.end(), [](const QString& l) { return l.contains("already exists"); }),
                 3);
    }

    void indexNamesOfOtherTablesDoNotStandInTheWay()
    {
        Connection c = m_fixture->contacts();
        c.Execute("CREATE INDEX LastName ON Contacts (LastName)");
        c.Close();
        m_fixture->addContacts({ContactRow{{"LastName", "Adams"}, {"HomePhone", "555-1234"}}});
        UpdatePhoneDirectory();
        QCOMPARE(m_fixture->count("SELECT COUNT(*) AS n FROM sqlite_master WHERE type = 'index' AND "
                                  "tbl_name = 'PhoneDirectory' AND sql LIKE '%LastName%'"),
                 1);
    }

    // A fault injected into the directory's inserts part-way through, as a failing disk or a linked
    // table out of reach would give one: in the listing of the contacts, or in an import.
    void failedRebuildLeavesTheOldDirectory_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<int>("typeId");
        QTest::addColumn<bool>("told");
        // clang-format off
        QTest::newRow("listing, unexpected") << "disk I/O fault" << 2 << true;
        QTest::newRow("import, unexpected") << "disk I/O fault" << 11 << true;
        QTest::newRow("import, path out of reach") << "not a valid path" << 11 << false;
        // clang-format on
    }
    void failedRebuildLeavesTheOldDirectory()
    {
        QFETCH(QString, fault);
        QFETCH(int, typeId);
        QFETCH(bool, told);
        m_fixture->addContacts({ContactRow{{"LastName", "Adams"}, {"HomePhone", "555-1111"}},
                                ContactRow{{"LastName", "Baker"}, {"HomePhone", "555-2222"}}});
        UpdatePhoneDirectory();
        const QStringList before = directory(m_fixture->contacts());
        QCOMPARE(before.size(), 2);
        settings().UOpt0 = true;
        Connection c = m_fixture->contacts();
        c.Execute("UPDATE Contacts SET WorkPhone = '555-3333'");
        c.Execute(OutlookTable);
        c.Execute("INSERT INTO OutlookAddressBook (Last, First, [Phone]) VALUES ('Lee', 'Ann', '555-4444')");
        c.Execute(QString("CREATE TRIGGER InjectedFault BEFORE INSERT ON PhoneDirectory WHEN NEW.TypeID = %1 "
                          "BEGIN SELECT RAISE(ABORT, '%2'); END")
                      .arg(typeId)
                      .arg(fault));
        c.Close();
        MsgBoxScript::clear();
        UpdatePhoneDirectory();
        QCOMPARE(directory(m_fixture->contacts()), before);
        // A refusal the rebuild does not expect is the database's (here a trigger's): told once
        // with its own words, never the fatal report.
        const QList<MsgBoxRecord> shown = MsgBoxScript::shown();
        QCOMPARE(shown.size(), told ? 1 : 0);
        if (told) {
            QVERIFY2(shown.first().text.section("\r\n", 0, 0).endsWith("refused what was asked:"),
                     qPrintable(shown.first().text));
            QVERIFY2(shown.first().text.contains(fault), qPrintable(shown.first().text));
        }
        QVERIFY(settings().UOpt0);
        if (!told)
            QVERIFY(logLines().contains(fault));
    }

    // Another copy of the program killed in the middle of its rebuild (held there by a trigger
    // that does not end, after the indexes were dropped and the contacts listed): the directory
    // and its indexes are the ones before, and the next rebuild goes through.
    void killedRebuildLeavesTheOldDirectory()
    {
        QList<ContactRow> rows;
        for (int i = 0; i < 200; ++i)
            rows << ContactRow{{"LastName", QString("Name%1").arg(i)},
                               {"HomePhone", QString("555-%1").arg(i, 4, 10, QChar('0'))},
                               {"WorkAreaCode", "312"},
                               {"WorkPhone", "556-0000"}};
        m_fixture->addContacts(rows);
        UpdatePhoneDirectory();
        const QStringList before = directory(m_fixture->contacts());
        QCOMPARE(before.size(), 400);
        const QStringList indexes = directoryIndexes(m_fixture->contacts());
        QCOMPARE(indexes.size(), 3);
        Connection c = m_fixture->contacts();
        c.Execute("UPDATE Contacts SET HomePhone = '555-9999'");
        c.Execute("CREATE TABLE Customers (LastName TEXT, FirstName TEXT, PhoneNumber TEXT, MobileNumber TEXT)");
        c.Execute("INSERT INTO Customers VALUES ('Lee', 'Ann', '555-4444', NULL)");
        c.Execute("CREATE TRIGGER Stall BEFORE INSERT ON PhoneDirectory WHEN NEW.TypeID = 7 BEGIN SELECT COUNT(*) "
                  "FROM Contacts a, Contacts b, Contacts c, Contacts d, Contacts e; END");
        c.Close();
        DataConn.Close();

        QProcess other;
        other.start(QCoreApplication::applicationFilePath(), {"--rebuild-directory", program().AppFolder});
        QVERIFY(other.waitForReadyRead(20000));
        QCOMPARE(other.readAllStandardOutput().trimmed(), QByteArray("open"));
        const QString file = m_fixture->folder.file("RolvekDB.mdb");
        QTRY_VERIFY_WITH_TIMEOUT(writeLockHeldElsewhere(file), 20000);
        QTest::qWait(1000); // well into the rebuild, which the trigger holds
        QVERIFY(writeLockHeldElsewhere(file));
        QCOMPARE(other.state(), QProcess::Running);
        other.kill();
        QVERIFY(other.waitForFinished(10000));
        QCOMPARE(other.exitStatus(), QProcess::CrashExit);

        QCOMPARE(directory(m_fixture->contacts()), before);
        QCOMPARE(directoryIndexes(m_fixture->contacts()), indexes);
        QCOMPARE(m_fixture->count("SELECT COUNT(*) AS n FROM pragma_integrity_check WHERE integrity_check = 'ok'"), 1);
        c = m_fixture->contacts();
        c.Execute("DROP TRIGGER Stall");
        c.Close();
        DataConn.Open(settings().DataConnString);
        UpdatePhoneDirectory();
        const QStringList after = directory(m_fixture->contacts());
        QCOMPARE(after.size(), 401);
        QVERIFY(after.contains("1 5559999 Name0,|Name0"));
        QCOMPARE(directoryIndexes(m_fixture->contacts()), indexes);
    }

    void importsAddOnlyNumbersTheDirectoryLacks()
    {
        Connection c = m_fixture->contacts();
        c.Execute(OutlookTable);
        c.Execute("INSERT INTO OutlookAddressBook (Last, First, [Phone], [Mobile Phone], [Assistant Phone Number]) "
                  "VALUES ('Lee', 'Ann', '(217) 555-1234', '217.555.4321 x9', '(217) 555-4321 ext. 2')");
        c.Execute(CoverTable);
        c.Execute("INSERT INTO Cover1 VALUES ('Acme', 'Dear Sir', 'Mr. Jim Fox', '312-555-0001', '')");
        c.Execute("INSERT INTO Cover1 VALUES ('Ajax', 'Dear Ms. Kay', 'Ms. Kay Lind', '312 555 0002', '312-555-0003')");
        c.Close();
        m_fixture->addContacts({ContactRow{{"LastName", "Adams"}, {"HomeAreaCode", "217"}, {"HomePhone", "555-1234"}}});
        UpdatePhoneDirectory();
        QCOMPARE(directory(m_fixture->contacts()),
                 (QStringList{"1 12175551234 Adams,|Adams", "12 12175554321 Lee,Ann|Ann Lee", "21 13125550001 ,|Acme",
                              "21 13125550002 Lind,Kay|Ajax", "22 13125550003 Lind,Kay|Ajax"}));
    }

    // An import table without one of the columns its import reads is logged and passed over, at
    // every rebuild; the contacts and the other import are listed all the same.
    void malformedImportTableIsSkipped_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QStringList>("listed");
        const QString contact = "1 12175551234 Adams,|Adams";
        const QString outlook = "11 13125550011 Lee,Ann|Ann Lee";
        const QString cover = "21 13125550021 Lind,Kay|Ajax";
        // clang-format off
        QTest::newRow("Outlook without a phone column") << "OutlookAddressBook" << "Pager Phone" << QStringList{contact, cover};
        QTest::newRow("Outlook without its last one")   << "OutlookAddressBook" << "Assistant Phone Number" << QStringList{contact, cover};
        QTest::newRow("Outlook without First")          << "OutlookAddressBook" << "First" << QStringList{contact, cover};
        QTest::newRow("Cover1 without FAXNumber")       << "Cover1" << "FAXNumber" << QStringList{contact, outlook};
        QTest::newRow("Cover1 without Salutation")      << "Cover1" << "Salutation" << QStringList{contact, outlook};
        // clang-format on
    }
    void malformedImportTableIsSkipped()
    {
        QFETCH(QString, table);
        QFETCH(QString, column);
        Connection c = m_fixture->contacts();
        c.Execute(OutlookTable);
        c.Execute("INSERT INTO OutlookAddressBook (Last, First, [Phone]) VALUES ('Lee', 'Ann', '312-555-0011')");
        c.Execute(CoverTable);
        c.Execute("INSERT INTO Cover1 VALUES ('Ajax', 'Dear Ms. Kay', 'Ms. Kay Lind', '312 555 0021', '')");
        c.Execute("ALTER TABLE " + table + " DROP COLUMN [" + column + "]");
        c.Close();
        m_fixture->addContacts({ContactRow{{"LastName", "Adams"}, {"HomeAreaCode", "217"}, {"HomePhone", "555-1234"}}});
        for (int rebuild = 1; rebuild <= 2; ++rebuild) {
            QCOMPARE(UpdatePhoneDirectory(), 0);
            QStringList boxes;
            for (const MsgBoxRecord& box : MsgBoxScript::shown())
                boxes << box.text;
            QCOMPARE(boxes, QStringList());
            QTEST(directory(m_fixture->contacts()), "listed");
        }
        const QString line =
            "The table '" + table + "' lacks the column '" + column + "'; its numbers are not imported.";
        const QStringList log = logLines();
        QCOMPARE(std::count(log.begin(), log.end(), line), 2);
    }

    // An optional table of the rebuild without a column one of its sources reads: that source is
    // logged and passed over at every rebuild, as a missing table is; the others are listed.
    void malformedSourceTableIsSkipped_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        QTest::addColumn<int>("skipped"); // sources passed over at each rebuild
        QTest::addColumn<QStringList>("listed");
        const QString contact = "1 12175551234 Adams,|Adams";
        const QString phone = "7 13125550071 Cust,Carl|Carl Cust";
        const QString mobile = "8 13125550081 Cust,Carl|Carl Cust";
        const QString other = "9 13125550091 Other,Olga|Olga Other";
        // clang-format off
        QTest::newRow("Customers without MobileNumber")        << "Customers" << "MobileNumber" << 1 << QStringList{contact, phone, other};
        QTest::newRow("Customers without LastName")            << "Customers" << "LastName" << 2 << QStringList{contact, other};
        QTest::newRow("OtherPhoneDirectory without its number") << "OtherPhoneDirectory" << "PhoneNumber" << 1 << QStringList{contact, phone, mobile};
        QTest::newRow("OtherPhoneDirectory without FirstName") << "OtherPhoneDirectory" << "FirstName" << 1 << QStringList{contact, phone, mobile};
        // clang-format on
    }
    void malformedSourceTableIsSkipped()
    {
        QFETCH(QString, table);
        QFETCH(QString, column);
        QFETCH(int, skipped);
        Connection c = m_fixture->contacts();
        c.Execute("CREATE TABLE Customers (LastName TEXT, FirstName TEXT, PhoneNumber TEXT, MobileNumber TEXT)");
        c.Execute("INSERT INTO Customers VALUES ('Cust', 'Carl', '312-555-0071', '312-555-0081')");
        c.Execute("CREATE TABLE OtherPhoneDirectory (LastName TEXT, FirstName TEXT, FullName TEXT, PhoneNumber TEXT)");
        c.Execute("INSERT INTO OtherPhoneDirectory VALUES ('Other', 'Olga', 'O. Other', '312.555.0091')");
        c.Execute("ALTER TABLE " + table + " DROP COLUMN " + column);
        c.Close();
        m_fixture->addContacts({ContactRow{{"LastName", "Adams"}, {"HomeAreaCode", "217"}, {"HomePhone", "555-1234"}}});
        for (int rebuild = 1; rebuild <= 2; ++rebuild) {
            QCOMPARE(UpdatePhoneDirectory(), 0);
            QCOMPARE(test::PhonebookFixture::boxTexts(), QStringList());
            QCOMPARE(m_fixture->seams.endCount(), 0);
            QTEST(directory(m_fixture->contacts()), "listed");
        }
        const QString line =
            "The table '" + table + "' lacks the column '" + column + "'; its numbers are not imported.";
        const QStringList log = logLines();
        QCOMPARE(std::count(log.begin(), log.end(), line), 2 * skipped);
    }

    void saveAfterAPhoneEditRebuilds_data()
    {
        QTest::addColumn<bool>("option");
        QTest::addColumn<QString>("edited");
        QTest::addColumn<int>("listed");
        // clang-format off
        QTest::newRow("phone, option on") << true << "txtHomePhone" << 2;
        QTest::newRow("area code only") << true << "txtHomeAreaCode" << 0;
        QTest::newRow("phone, option off") << false << "txtHomePhone" << 0;
        // clang-format on
    }
    void saveAfterAPhoneEditRebuilds()
    {
        QFETCH(bool, option);
        QFETCH(QString, edited);
        settings().UOpt0 = option;
        frmPersonal::runState() = {};
        m_fixture->addContacts({ContactRow{{"LastName", "Adams"}, {"HomePhone", "555-1234"}},
                                ContactRow{{"LastName", "Baker"}, {"HomePhone", "555-9999"}}});
        m_editor = m_fixture->openEditor();
        QVERIFY(QTest::qWaitForWindowExposed(m_editor));
        ToolbarButton(m_editor, "modify")->trigger();
        auto* field = m_editor->findChild<QLineEdit*>(edited);
        field->setFocus();
        QTest::keyClick(field, Qt::Key_End);
        QTest::keyClicks(field, "7");
        ToolbarButton(m_editor, "save")->trigger();
        QTEST(int(directory(m_fixture->contacts()).size()), "listed");
    }

    // Another copy of the program writes the contacts file meanwhile: the rebuild waits for it, and
    // one held past the wait is told, leaves the old directory and the program going on.
    void rebuildWhileAnotherCopyHoldsTheDatabase_data()
    {
        QTest::addColumn<bool>("releasedInTime");
        QTest::addColumn<int>("listed");
        QTest::addColumn<QStringList>("boxes");
        // clang-format off
        QTest::newRow("released in time") << true  << 2 << QStringList();
        QTest::newRow("held past the wait") << false << 1 << QStringList{"Database currently in use by someone else.  Please try again later."};
        // clang-format on
    }
    void rebuildWhileAnotherCopyHoldsTheDatabase()
    {
        QFETCH(bool, releasedInTime);
        m_fixture->addContacts({ContactRow{{"LastName", "Adams"}, {"HomePhone", "555-1111"}}});
        UpdatePhoneDirectory();
        m_fixture->addContacts({ContactRow{{"LastName", "Baker"}, {"HomePhone", "555-2222"}}});
        DataConn.setLockWait(releasedInTime ? 5000 : 200);
        MsgBoxScript::clear();
        {
            test::HeldWriteLock other(DataConn.databaseFile(), releasedInTime ? 300ms : 0ms);
            QVERIFY2(other.held(), qPrintable(other.error()));
            QCOMPARE(UpdatePhoneDirectory(), 0);
        }
        QTEST(m_fixture->boxTexts(), "boxes");
        QCOMPARE(m_fixture->seams.endCount(), 0);
        QTEST(int(directory(m_fixture->contacts()).size()), "listed");
        // Nothing is left open: the next rebuild goes through.
        UpdatePhoneDirectory();
        QCOMPARE(directory(m_fixture->contacts()).size(), 2);
    }
};

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc == 3 && QByteArray(argv[1]) == "--rebuild-directory")
        return rebuildInFolder(QString::fromLocal8Bit(argv[2]));
    TestPhoneDirectory test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "test_phonedirectory.moc"
