/*
 * Checks how the program opens its control database, loads the settings record into the shared
 * settings() object and saves it back. Most cases prepare the control file through a DataFixture
 * first, then call OpenControlDatabase and compare settings(), the stored columns or the recorded
 * message boxes with what is expected. The record comes in two layouts: the INIFile table with
 * named columns, and the INI table whose scrambled text columns are found by position. Tests of
 * saving change settings() in memory, call rtnSaveINIData, and then either open again or read the
 * table directly, so that memory alone cannot satisfy them.
 */
#include "DataFixture.h"

#include "common/ProgramIdentity.h"
#include "data/SettingsRecord.h"
#include "data/modSecurity.h"
#include "platform/dialogs/MsgBox.h"
#include "platform/db/Recordset.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QUrl>
#include <QtTest>

#include <map>

using namespace rolvek;

namespace {

// Travels through the test rows as an int, since the "layout" column is declared as int, and is
// cast back in roundTrip.
enum class Layout { Positional, Named };

// The open database connections of this process on the local file.
int openConnectionsOn(const QString& file)
{
    int count = 0;
    for (const QString& name : QSqlDatabase::connectionNames()) {
        // The false keeps Qt from opening a closed connection merely because it is looked up,
        // which would raise the count.
        const QSqlDatabase db = QSqlDatabase::database(name, false);
        // The database name is read as a file URL. A connection registered with a plain path
        // yields an empty local file here and is not counted.
        if (db.isOpen() && QUrl(db.databaseName()).toLocalFile() == QFileInfo(file).absoluteFilePath())
            ++count;
    }
    return count;
}

// The positional table: 35 text columns read by position, each value scrambled.
void addPositionalTable(const test::DataFixture& fx, const std::map<int, QString>& clearValues, int columns = 35)
{
    // The three lists grow in step, so the n-th mark binds the value of column Fn. With the
    // default of 35 the columns run from F0 to F34; with 10 they end at F9 and every later place
    // is missing from the table.
    QStringList names;
    QStringList marks;
    QVariantList values;
    for (int pos = 0; pos < columns; ++pos) {
        names << QString("F%1").arg(pos);
        marks << "?";
        // A place mapped to an empty string is found here and stored as a scrambled empty text.
        // Only a place absent from the map gets the filler.
        const auto it = clearValues.find(pos);
        // Reserved places hold something no reader may take.
        values << (it == clearValues.end() ? QVariant(ScrambleText("not read", 0, 1))
                                           : QVariant(ScrambleText(it->second, 0, 1)));
    }
    // The separator carries the type of every column but the last, which the closing part adds:
    // two columns give "F0 TEXT, F1 TEXT".
    fx.executeOnControl("CREATE TABLE INI (" + names.join(" TEXT, ") + " TEXT)");
    fx.executeOnControl("INSERT INTO INI (" + names.join(", ") + ") VALUES (" + marks.join(", ") + ")", values);
}

// Keys are column positions, so 17 goes to F17. The gaps (0, 1, 2, 4, 5, 12, 20, 29, 30, 31 and
// 34) receive the filler text in addPositionalTable. Yes/No values are the texts "-1" and "0". The
// map is returned by value, so a test can alter single places, such as 17 for Interval or 19 for
// the server flag, without touching another test's record.
std::map<int, QString> installedPositionalValues()
{
    return {{3, mkdb::versionText(ROLVEK_VERSION)},
            {6, ""},
            {7, ""},
            {8, "0"},
            {9, "-1"},
            {10, "-1"},
            {11, "0"},
            {13, "http://www.rolvek.example"},
            {14, "Rolvek Software"},
            {15, "support@rolvek.example"},
            {16, ""},
            {17, "7"},
            {18, ""},
            {19, "0"},
            {21, "-1"},
            {22, "0"},
            {23, "0"},
            {24, "0"},
            {25, ""},
            {26, ""},
            {27, ""},
            {28, ""},
            {32, ""},
            {33, ""}};
}

// Reads the first row through a connection of its own, in table order and without passing through
// the settings, so a comparison shows what is stored rather than what the reader makes of it.
QVariantList rawRow(const test::DataFixture& fx, const QString& table)
{
    Connection c = fx.openControl();
    Recordset rs = c.OpenRecordset("SELECT * FROM " + table, CursorType::Static, LockType::ReadOnly);
    rs.MoveFirst();
    QVariantList row;
    for (int i = 0; i < rs.fieldCount(); ++i)
        row << rs.field(i);
    return row;
}

// A value of each field, as text, for comparing whole records.
QStringList snapshot()
{
    // Walking settingsFields() keeps the order fixed, so two snapshots can be compared entry by
    // entry, and a field added to that list is covered without a change here.
    QStringList values;
    for (const SettingsField& f : settingsFields())
        values << QString("%1=%2").arg(f.name, settingsText(f));
    return values;
}

// Changes every field of a group (one item where the group has items) to a value it did not hold.
void changeGroup(short group, short item)
{
    for (const SettingsField& f : settingsFields()) {
        // A negative item marks a field that belongs to its group as a whole and changes whatever
        // item is asked for. Otherwise the item must match: for group 2, item 3, a field of group
        // 2 with item 1 is skipped.
        if (f.group != group || (f.item >= 0 && f.item != item))
            continue;
        // f.member is a variant of pointers to members, so the generic lambda is compiled once for
        // each member type and picks its new value by that type.
        std::visit(
            [&](auto member) {
                auto& g = settings().*member;
                using T = std::remove_cvref_t<decltype(g)>;
                // The order of the branches matters: the comparison with dbConnect compiles only
                // for a text member, so the other types must be taken out before it. A short moves
                // by 17, so an Interval of 7 becomes 24. Plain texts gain a non-ASCII letter, a
                // semicolon and both quotes, characters that storage has to carry through
                // unchanged.
                if constexpr (std::is_same_v<T, bool>)
                    g = !g;
                else if constexpr (std::is_same_v<T, short>)
                    g = short(g + 17);
                else if constexpr (std::is_same_v<T, QDate>)
                    g = QDate(2024, 2, 29);
                else if (member == &Settings::dbConnect)
                    g = "Provider=Microsoft.Jet.OLEDB.4.0;Persist Security Info=False;Data Source=/srv/other "
                        "book.mdb;Mode=ReadWrite";
                else
                    g = g + QString::fromUtf8(" changed é;'\"");
            },
            f.member);
    }
}

// Plays the next start of the program on the same files. A failed QCOMPARE returns from this
// helper only: the test is marked as failed, but its caller goes on.
void reopen()
{
    test::startAgain();
    QCOMPARE(OpenControlDatabase(), 0);
}

// The emptiness test must stand before first(), which needs at least one box. Only the first box
// is looked at.
bool endedWithReportFrom(const test::DataFixture& fx, const QString& where)
{
    const auto shown = MsgBoxScript::shown();
    return fx.seams.endCount() >= 1 && !shown.isEmpty() &&
           shown.first().text.startsWith("Unexpected Error in " + where);
}

} // namespace

// QTest runs each private slot as a test. A slot ending in _data fills the rows for the slot of
// the same name, which then runs once per row. Every test builds its own DataFixture, and does so
// before it opens the control database.
class TestSettings : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void installedRecordLoads()
    {
        test::DataFixture fx;
        QCOMPARE(OpenControlDatabase(), 0);
        // True means the record came from INIFile; the fixture's control database has no INI table
        // unless a test adds one.
        QVERIFY(settings().UseINIFile);
        QCOMPARE(settings().ControlDbPath, fx.controlFile());
        // The settings and every later recordset share one connection: the file is opened once.
        QVERIFY(ControlDb.isOpen());
        QCOMPARE(openConnectionsOn(fx.controlFile()), 1);
        QCOMPARE(settings().Version, mkdb::versionText(ROLVEK_VERSION));
        QCOMPARE(settings().DbVersion, mkdb::versionText(ROLVEK_VERSION));
        QVERIFY(settings().Opt1);
        QVERIFY(settings().Opt2);
        QVERIFY(!settings().Opt3);
        // Interval is a short, and QCOMPARE wants the same type on both sides.
        QCOMPARE(int(settings().Interval), 7);
        QVERIFY(!settings().IsServerProduct);
        QCOMPARE(settings().Web1URL, QString("http://www.rolvek.example"));
        QCOMPARE(settings().SupportEMail, QString("support@rolvek.example"));
        // The settings hold no second link: the installation's defaults stand in.
        QCOMPARE(settings().Web2URL, QString("http://www.rolvek.example"));
        QCOMPARE(settings().Web2Name, QString("Rolvek")); // the menu adds " on the Web"
        QCOMPARE(settings().SettingsFieldNames[7], QString("dbConnect"));
        QCOMPARE(settings().SettingsFieldNames[0], QString());
        QCOMPARE(fx.seams.endCount(), 0);
    }

    void roundTrip_data()
    {
        QTest::addColumn<int>("layout");
        QTest::addColumn<int>("group");
        QTest::addColumn<int>("item");
        // Pairs of group and item; a group with separate items has a pair for each of 0 to 3. The
        // 15 pairs under both layouts make 30 rows.
        const std::pair<int, int> groups[] = {{1, 0},  {2, 0},  {2, 1},  {2, 2},   {2, 3},   {4, 0},   {34, 0}, {64, 0},
                                              {64, 1}, {64, 2}, {64, 3}, {128, 0}, {128, 1}, {128, 2}, {128, 3}};
        for (const Layout layout : {Layout::Positional, Layout::Named}) {
            for (const auto& [group, item] : groups) {
                const QString name = QString("%1 group %2 item %3")
                                         .arg(layout == Layout::Named ? "named" : "positional")
                                         .arg(group)
                                         .arg(item);
                QTest::newRow(qPrintable(name)) << int(layout) << group << item;
            }
        }
    }
    // What a group saves is what the next start reads, in either layout, and nothing else moves.
    void roundTrip()
    {
        QFETCH(int, layout);
        QFETCH(int, group);
        QFETCH(int, item);
        test::DataFixture fx;
        // INI is added beside INIFile, which stays in place. The check of UseINIFile below
        // therefore also shows that INI is preferred when both tables exist.
        if (Layout(layout) == Layout::Positional)
            addPositionalTable(fx, installedPositionalValues());
        QCOMPARE(OpenControlDatabase(), 0);
        QCOMPARE(settings().UseINIFile, Layout(layout) == Layout::Named);
        const QStringList before = snapshot();
        changeGroup(short(group), short(item));
        const QStringList changed = snapshot();
        // Guards the row itself: a pair that matched no field would leave both snapshots equal,
        // and the comparison after reopening would prove nothing.
        QVERIFY(changed != before);
        rtnSaveINIData(short(group), short(item));
        reopen();
        // The snapshot covers every field, so this checks both directions: the saved group comes
        // back changed, and the fields outside it come back as they were loaded.
        QCOMPARE(snapshot(), changed);
        QCOMPARE(fx.seams.endCount(), 0);
    }

    // The positional layout keeps each value scrambled at its place, the user groups among them.
    void positionalStoresScrambled_data()
    {
        QTest::addColumn<int>("group");
        QTest::addColumn<int>("item");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("clear");
        // clang-format off
        QTest::newRow("Opt3 true") << 2 << 3 << "F11" << "-1";
        QTest::newRow("UOpt2 true") << 64 << 2 << "F23" << "-1";
        QTest::newRow("UField1") << 128 << 1 << "F26" << "kept";
        // clang-format on
    }
    void positionalStoresScrambled()
    {
        QFETCH(int, group);
        QFETCH(int, item);
        QFETCH(QString, column);
        QFETCH(QString, clear);
        test::DataFixture fx;
        addPositionalTable(fx, installedPositionalValues());
        QCOMPARE(OpenControlDatabase(), 0);
        // All three fields are set for every row, but only the row's group and item are saved and
        // only its column is read back.
        settings().Opt3 = true;
        settings().UOpt2 = true;
        settings().UField1 = "kept";
        rtnSaveINIData(short(group), short(item));
        QCOMPARE(fx.storedSetting(column, "INI").toString(), ScrambleText(clear, 0, 1));
        // Needed beside the comparison above, which would also pass if ScrambleText returned its
        // input unchanged.
        QVERIFY(fx.storedSetting(column, "INI").toString() != clear);
    }

    void saveWritesNothingElse_data()
    {
        QTest::addColumn<int>("group");
        QTest::addColumn<int>("item");
        // clang-format off
        QTest::newRow("options, item 4") << 2 << 4;
        QTest::newRow("user options, item -1") << 64 << -1;
        QTest::newRow("group 3") << 3 << 0;
        QTest::newRow("group 0") << 0 << 0;
        // Groups are matched as whole numbers and not as bits: 3 is 1 and 2 together, yet it saves
        // neither of them.
        QTest::newRow("group 1 and 2 combined") << 3 << 1;
        // clang-format on
    }
    void saveWritesNothingElse()
    {
        QFETCH(int, group);
        QFETCH(int, item);
        test::DataFixture fx;
        QCOMPARE(OpenControlDatabase(), 0);
        // Taken before the settings are changed, and compared as raw columns at the end, so any
        // rewrite of the row would show.
        const QVariantList before = rawRow(fx, "INIFile");
        // Group 1 is left alone. A field without an item carries a negative one; 0 is passed in
        // its place, and changeGroup takes such a field with any item.
        for (const SettingsField& f : settingsFields())
            if (f.group != 1)
                changeGroup(f.group, f.item < 0 ? 0 : f.item);
        rtnSaveINIData(short(group), short(item));
        QCOMPARE(rawRow(fx, "INIFile"), before);
        QCOMPARE(fx.seams.endCount(), 0);
    }

    void mdbWhenNoCfg()
    {
        test::DataFixture fx;
        // The same file under another name: the content is unchanged, so only the search for the
        // file is tested. The rename has to come before the opening.
        QVERIFY(QFile::rename(fx.controlFile(), fx.folder.file("rolvek.mdb")));
        QCOMPARE(OpenControlDatabase(), 0);
        QCOMPARE(settings().ControlDbPath, fx.folder.file("rolvek.mdb"));
        QCOMPARE(settings().Version, mkdb::versionText(ROLVEK_VERSION));
    }

    // No fault of the program: a damaged installation or a control database held by someone else.
    // The user is told what keeps it from starting, naming the file and what is wrong with it, and
    // it ends without the unexpected-error report; a damaged file ends it with a failure's status
    // and stays as it was.
    void openingEndsWithItsMessage_data()
    {
        // The fault text selects the branch in the test that does the damage. A text that matches
        // no branch ends in the last one, which locks the file, so a new row needs a branch of its
        // own.
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("message"); // %1: the program folder
        QTest::addColumn<int>("exitCode");
        const QString advice = ", so Rolvek Address Book cannot open its databases.\r\nPlease reinstall the "
                               "program or contact Technical Support.";
        const QString noSettings = "The installation settings file '%1Installation.ini' is missing or cannot be "
                                   "read" +
                                   advice;
        const QString control = "The control database '%1rolvek.CFG' ";
        // clang-format off
        QTest::newRow("installation settings missing")      << "no ini"       << noSettings << 1;
        QTest::newRow("installation settings unreadable")   << "ini folder"   << noSettings << 1;
        QTest::newRow("installation settings binary")       << "ini binary"   << "The installation settings file '%1Installation.ini' is damaged: it holds no database settings" + advice << 1;
        QTest::newRow("control database held locked")       << "locked"       << "Database currently in use by someone else.  Please try again later." << 0;
        // A control database named rolvek.mdb would be accepted as well, but when neither is there
        // the message names rolvek.CFG.
        QTest::newRow("no control database at all")         << "remove"       << "The control database '%1rolvek.CFG' is missing" + advice << 1;
        QTest::newRow("neither INI nor INIFile")            << "drop INIFile" << control + "is not a database of the program, or holds no settings table" + advice << 1;
        QTest::newRow("text file named like the database")  << "text"         << control + "is not a database of the program, or holds no settings table" + advice << 1;
        QTest::newRow("settings table without a row")       << "DELETE FROM INIFile" << control + "holds no settings record" + advice << 1;
        QTest::newRow("named table lacks Interval")         << "named without Interval"    << control + "holds a damaged settings record" + advice << 1;
        QTest::newRow("positional table lacks places")      << "positional with 10 places" << control + "holds a damaged settings record" + advice << 1;
        QTest::newRow("positional Interval empty")          << "positional Interval empty" << control + "holds a damaged settings record" + advice << 1;
        QTest::newRow("positional Yes/No not a number")     << "positional Opt0 abc"       << control + "holds a damaged settings record" + advice << 1;
        QTest::newRow("wrong database password")            << "password"     << control + "does not open with the password of the installation settings" + advice << 1;
        // clang-format on
    }
    void openingEndsWithItsMessage()
    {
        QFETCH(QString, fault);
        QFETCH(QString, message);
        QFETCH(int, exitCode);
        test::DataFixture fx;
        // Declared outside the branches so that its exclusive hold lasts through the call of
        // OpenControlDatabase.
        QSqlDatabase holder;
        auto positional = installedPositionalValues();
        if (fault == "no ini") {
            QVERIFY(QFile::remove(program().AppFolder + "Installation.ini"));
        } else if (fault == "ini folder") {
            QVERIFY(QFile::remove(program().AppFolder + "Installation.ini"));
            // A folder of that name exists but cannot be read as a file, which differs from the
            // missing file of the branch above.
            QVERIFY(QDir().mkpath(program().AppFolder + "Installation.ini"));
        } else if (fault == "ini binary") {
            // The bytes follow a fixed formula and are the same on every run: they begin 0, 138,
            // 25. As 251 is prime and does not divide 7919, each value from 0 to 250 occurs.
            QByteArray binary;
            for (int i = 0; i < 4096; ++i)
                binary += char((i * 7919) % 251);
            test::writeFile(program().AppFolder + "Installation.ini", binary);
        } else if (fault == "remove") {
            QVERIFY(QFile::remove(fx.controlFile()));
        } else if (fault == "drop INIFile") {
            // No INI table was added for this row, so dropping INIFile leaves neither of the two.
            fx.executeOnControl("DROP TABLE INIFile");
        } else if (fault == "DELETE FROM INIFile") {
            fx.executeOnControl(fault);
        } else if (fault == "named without Interval") {
            fx.executeOnControl("ALTER TABLE INIFile DROP COLUMN Interval");
        } else if (fault == "positional with 10 places") {
            // The table ends at F9, so the Interval at place 17 and all else from F10 on does not
            // exist.
            addPositionalTable(fx, positional, 10);
        } else if (fault == "positional Interval empty") {
            // Interval must hold a number. An empty ProviderIndex or LastDate is accepted instead
            // and keeps its setting, as positionalEmptyKeepsValue shows.
            positional[17] = "";
            addPositionalTable(fx, positional);
        } else if (fault == "positional Opt0 abc") {
            positional[8] = "abc";
            addPositionalTable(fx, positional);
        } else if (fault == "password") {
            // Only the file gets the new password; the installation settings keep the former one,
            // so the two no longer agree. The connection is closed before the program opens the
            // file.
            Connection c = fx.openControl();
            c.setLocalPassword(test::installationPassword("ControlDbPassword"), "another");
            c.Close();
        } else if (fault == "text") {
            // The file object is destroyed at the end of this branch, which closes it and writes
            // the text out before the bytes are read below.
            QFile f(fx.controlFile());
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write("These are not the settings you are looking for.\n");
        } else {
            // Another process's exclusive hold on the file, past the program's retry time.
            holder = QSqlDatabase::addDatabase("QSQLITE", "holder");
            holder.setDatabaseName(fx.controlFile());
            QVERIFY(holder.open());
            QSqlQuery q(holder);
            // In SQLite, BEGIN EXCLUSIVE still admits readers when the database uses a write-ahead
            // log; the exclusive locking mode shuts them out too. The mode takes hold at the next
            // access, so it is set before the transaction begins.
            QVERIFY(q.exec("PRAGMA locking_mode=EXCLUSIVE"));
            QVERIFY(q.exec("BEGIN EXCLUSIVE"));
            // Never committed: the rollback after the call takes the table away again.
            QVERIFY(q.exec("CREATE TABLE HeldBySomeoneElse (x INTEGER)"));
        }
        // Read after the damage and before the opening, so the comparison at the end shows what
        // the program did and not what the test did.
        const QByteArray bytes = test::fileBytes(fx.controlFile());
        // The result is only kept here and checked once the holder is gone. A failing QVERIFY
        // returns at once and would leave the lock and the connection name behind for the next
        // row.
        const int result = OpenControlDatabase();
        if (holder.isOpen()) {
            holder.rollback();
            holder.close();
        }
        // Qt wants no copy of a connection left when it is removed; the query on it ended with its
        // branch. In rows that never added "holder", the removal does nothing.
        holder = QSqlDatabase();
        QSqlDatabase::removeDatabase("holder");

        QVERIFY(result != 0);
        QCOMPARE(fx.seams.endCount(), 1);
        QCOMPARE(fx.seams.lastExitCode(), exitCode);
        const auto shown = MsgBoxScript::shown();
        QCOMPARE(shown.size(), 1);
        // The message of the locked row has no %1; arg then returns the text unchanged, with a
        // warning from Qt in the log.
        QCOMPARE(shown[0].text, message.arg(program().AppFolder));
        QCOMPARE(shown[0].icon, int(vbExclamation));
        QCOMPARE(shown[0].title, QString("Rolvek Address Book - Initialization"));
        QVERIFY(!shown[0].text.contains(test::installationPassword("ControlDbPassword")));
        QVERIFY(!endedWithReportFrom(fx, "OpenControlDatabase"));
        // In the locked row the bytes were read in the middle of the holder's open transaction,
        // which has since been rolled back, so they are not compared.
        if (fault != "locked")
            QCOMPARE(test::fileBytes(fx.controlFile()), bytes);
    }

    // A named table that ends at LastDate still loads; what it lacks keeps its value.
    void namedTableEndingAtLastDate()
    {
        test::DataFixture fx;
        fx.executeOnControl("DROP TABLE INIFile");
        fx.executeOnControl("CREATE TABLE INIFile (Version TEXT, ProviderIndex SMALLINT, dbConnect TEXT, Opt0 BIT, "
                            "Opt1 BIT, Opt2 BIT, Opt3 BIT, Website TEXT, WebName TEXT, TechSupportEmail TEXT, "
                            "MDACVersion TEXT, Interval SMALLINT, LastDate DATETIME)");
        // The values carry no column list and must follow the order of the 13 columns above. Of
        // the four options only Opt3 is on, stored as -1.
        fx.executeOnControl("INSERT INTO INIFile VALUES ('2.01.0003', 0, '', 0, 0, 0, -1, 'http://a.example', 'A', "
                            "'a@a.example', '2.8', 14, '2024-03-15')");
        QCOMPARE(OpenControlDatabase(), 0);
        QCOMPARE(settings().Version, QString("2.01.0003"));
        QCOMPARE(int(settings().Interval), 14);
        QCOMPARE(settings().LastDate, QDate(2024, 3, 15));
        QVERIFY(settings().Opt3);
        QVERIFY(!settings().IsServerProduct);
        QVERIFY(!settings().UOpt0);
        QCOMPARE(settings().UField0, QString());
        // A missing column for the second site counts like an empty one: the default link stands
        // in, as in the first row of secondWebLink.
        QCOMPARE(settings().Web2URL, QString("http://www.rolvek.example"));
        QCOMPARE(settings().Web2Name, QString("Rolvek")); // the menu adds " on the Web"
        QCOMPARE(fx.seams.endCount(), 0);
    }

    void secondWebLink_data()
    {
        QTest::addColumn<QString>("site");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("shownName");
        // clang-format off
        QTest::newRow("no site: both defaults") << "" << "Ignored" << "http://www.rolvek.example" << "Rolvek";
        QTest::newRow("site without name") << "http://b.example" << "" << "http://b.example" << "";
        QTest::newRow("site and name") << "http://b.example" << "B" << "http://b.example" << "B";
        // clang-format on
    }
    void secondWebLink()
    {
        QFETCH(QString, site);
        QFETCH(QString, name);
        test::DataFixture fx;
        fx.executeOnControl("UPDATE INIFile SET WebSite2 = ?, WebName2 = ?", {site, name});
        QCOMPARE(OpenControlDatabase(), 0);
        // QTEST fetches the expected value from the row's column of that name, which is why url
        // and shownName are not fetched above.
        QTEST(settings().Web2URL, "url");
        QTEST(settings().Web2Name, "shownName");
    }

    // Stored empty, a positional ProviderIndex or LastDate leaves its setting as it was.
    void positionalEmptyKeepsValue()
    {
        test::DataFixture fx;
        // The installed values already hold empty texts for both settings, so only the server flag
        // at place 19 has to change.
        auto values = installedPositionalValues();
        values[19] = "-1"; // a server installation: no default database is taken, which would set ProviderIndex
        addPositionalTable(fx, values);
        // Set before the opening, to values the stored record does not hold, so finding them
        // afterwards shows that loading passed over both settings.
        settings().ProviderIndex = 4;
        settings().LastDate = QDate(2020, 1, 2);
        settings().UseDefaultDb = false;
        QCOMPARE(OpenControlDatabase(), 0);
        QVERIFY(settings().IsServerProduct);
        QCOMPARE(int(settings().ProviderIndex), 4);
        QCOMPARE(settings().LastDate, QDate(2020, 1, 2));
    }

    void locationFromConnection_data()
    {
        QTest::addColumn<QString>("connection");
        QTest::addColumn<QString>("location");
        // clang-format off
        QTest::newRow("data source") << "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/srv/a.mdb;Mode=ReadWrite" << "/srv/a.mdb";
        // A database= part is preferred to Data Source= even though it comes later in the text:
        // the location is "two" and not "one".
        QTest::newRow("database wins") << "Provider=X;Data Source=one;database=two;" << "two";
        QTest::newRow("neither") << "DSN=Book;" << "";
        // clang-format on
    }
    void locationFromConnection()
    {
        QFETCH(QString, connection);
        test::DataFixture fx;
        // A stored connection also keeps the default contacts database from being taken, which
        // would replace both the connection and its location.
        fx.executeOnControl("UPDATE INIFile SET dbConnect = ?, ProviderIndex = 2", {connection});
        QCOMPARE(OpenControlDatabase(), 0);
        QCOMPARE(settings().DataConnString, connection);
        QCOMPARE(settings().ProviderID, 2);
        QTEST(settings().DbLocation, "location");
    }

    // An installed row may hold its password in clear: it is read as it is.
    void clearPasswordReadUnchanged()
    {
        test::DataFixture fx;
        // The whole text must come back, so a reader that tried to unscramble the clear password
        // would fail here.
        const QString stored = "UID=sa;PWD=plain;DRIVER={SQL Server};SERVER=db;DATABASE=book;";
        fx.executeOnControl("UPDATE INIFile SET dbConnect = ?, ProviderIndex = 3", {stored});
        QCOMPARE(OpenControlDatabase(), 0);
        QCOMPARE(settings().DataConnString, stored);
    }

    // With no stored connection the default contacts database is taken and recorded.
    void emptyConnectionTakesDefault()
    {
        test::DataFixture fx;
        QCOMPARE(OpenControlDatabase(), 0);
        QCOMPARE(settings().ProviderID, 2);
        QCOMPARE(ParseDBConnect(settings().DataConnString, "Data Source="), fx.contactsFile());
        QCOMPARE(settings().DbLocation, fx.contactsFile());
        QVERIFY(DataConn.isOpen());
        // Stored without the password: the installation setting stands in for it.
        const QString stored = fx.storedSetting("dbConnect", "INIFile").toString();
        QCOMPARE(ParseDBConnect(stored, "Data Source="), fx.contactsFile());
        // Both checks are needed: an empty password part would also differ from the real password
        // and pass the next line alone.
        QVERIFY(!ParseDBConnect(stored, "JET OLEDB:Database Password=").isEmpty());
        QVERIFY(ParseDBConnect(stored, "JET OLEDB:Database Password=") != settings().DefaultDbPassword);
        QCOMPARE(fx.storedSetting("ProviderIndex", "INIFile").toInt(), 2);
        reopen();
        QCOMPARE(ParseDBConnect(settings().DataConnString, "JET OLEDB:Database Password="),
                 settings().DefaultDbPassword);
        QVERIFY(MsgBoxScript::shown().isEmpty());
    }

    // A server installation with no stored connection asks rather than take the local default.
    void serverProductDoesNotTakeDefault()
    {
        test::DataFixture fx;
        fx.executeOnControl("UPDATE INIFile SET IsServerProduct = -1");
        settings().UseDefaultDb = false;
        // Zero although no contacts database is chosen: an undecided connection does not make
        // opening the control database fail.
        QCOMPARE(OpenControlDatabase(), 0);
        QVERIFY(settings().IsServerProduct);
        // ProviderID is -1 while no provider is chosen. The same empty connection without the
        // server flag gives 2 in emptyConnectionTakesDefault.
        QCOMPARE(settings().ProviderID, -1);
        QVERIFY(settings().DataConnString.isEmpty());
        QVERIFY(settings().DbLocation.isEmpty());
    }
};

// The test class is declared in this source file, so moc's output has to be included after it;
// without it the class would lack its meta-object and the program would not link.
QTEST_MAIN(TestSettings)
#include "test_settings.moc"
