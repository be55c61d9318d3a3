#pragma once

// A contacts database made from the installation's scripts, opened as the program opens it (DataConn
// and DataConnString), with the contacts and envelope sizes a test gives.

#include "RunOnceWhen.h"
#include "TestSupport.h"

#include "DatabaseMaker.h"
#include "data/modOpenControlDB.h"
#include "data/modOpenDatabases.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"

#include <QLabel>
#include <QPixmap>
#include <QTableView>
#include <QWidget>
#include <QtTest>

#include <functional>
#include <memory>
#include <QTemporaryDir>
#include <QVariantMap>

namespace rolvek::test {

// One contact as a test writes it: column name to value; a column left out is Null.
using ContactRow = QVariantMap;

// A stand-in for the main window's icon store, which the toolbars take their pictures from.
inline std::unique_ptr<QWidget> makeIconStore()
{
    auto store = std::make_unique<QWidget>();
    for (int i = 0; i < 24; ++i) {
        QPixmap picture(32, 32);
        picture.fill(QColor::fromHsv(i * 15, 200, 200));
        auto* label = new QLabel(store.get());
        label->setObjectName(QString("imgPicture_%1").arg(i));
        label->setPixmap(picture);
    }
    return store;
}

// Clicks a cell of the lookup's grid as a user does, scrolled into view first.
inline void clickLookupCell(QWidget* lookup, int row, int column)
{
    auto* grid = lookup->findChild<QTableView*>("Grid1");
    const QModelIndex cell = grid->model()->index(row, column);
    grid->scrollTo(cell);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell).center());
}

class AddressingDatabase
{
public:
    AddressingDatabase()
    {
        mkdb::makeLocalDatabase(file(), {}, installScripts("contacts"), {"rolvek", "1.00.0001"});
        DataConn.OpenLocal(file(), {});
        settings().DataConnString = "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + file();
        ensureTable("Contacts", "CREATE TABLE Contacts (ID INTEGER PRIMARY KEY AUTOINCREMENT, Salutation TEXT, "
                                "IsInactive BIT, LastName TEXT, FirstName TEXT, Street TEXT, City TEXT, State TEXT, "
                                "Zip TEXT, Family TEXT, CompanyName TEXT, CompanyAddr1 TEXT, CompanyAddr2 TEXT, "
                                "CompanyCity TEXT, CompanyState TEXT, CompanyZip TEXT)");
        ensureTable("Envelopes",
                    "CREATE TABLE Envelopes (ID INTEGER PRIMARY KEY AUTOINCREMENT, Name TEXT, Height REAL, "
                    "Width REAL, RAddrRow REAL, RAddrCol REAL, AddrRow REAL, AddrCol REAL, "
                    "BarCodeRow REAL, BarCodeCol REAL, FIMCodeRow REAL, FIMCodeCol REAL)");
        DataConn.Execute("DELETE FROM Envelopes");
    }
    ~AddressingDatabase()
    {
        for (Recordset* rs : {&sharedRecordsets().ReturnAddrRecordset, &sharedRecordsets().EnvelopesRecordset,
                              &sharedRecordsets().PreferencesRecordset}) {
            if (rs->isOpen())
                rs->Close();
        }
        DataConn.Close();
    }

    QString file() const { return m_dir.filePath("RolvekDB.mdb"); }

    void addContact(const ContactRow& row)
    {
        QStringList names;
        QStringList marks;
        QVariantList values;
        for (auto it = row.begin(); it != row.end(); ++it) {
            names << it.key();
            marks << "?";
            values << it.value();
        }
        if (!row.contains("IsInactive")) {
            names << "IsInactive";
            marks << "0";
        }
        DataConn.Execute("INSERT INTO Contacts (" + names.join(", ") + ") VALUES (" + marks.join(", ") + ")", values);
    }
    void addEnvelope(const QString& name) { addEnvelope(name, {4.125, 9.5, 3, 3, 20, 40, 34, 40, 0, 0}); }
    // Height, width, then the rows and columns of return address, addressee, bar code and FIM.
    void addEnvelope(const QString& name, const QVariantList& sizeAndPositions)
    {
        DataConn.Execute("INSERT INTO Envelopes (Name, Height, Width, RAddrRow, RAddrCol, AddrRow, AddrCol, "
                         "BarCodeRow, BarCodeCol, FIMCodeRow, FIMCodeCol) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                         QVariantList{name} + sizeAndPositions);
    }
    void addReturnAddress(const QString& description, const QStringList& lines)
    {
        DataConn.Execute("INSERT INTO ReturnAddresses (Description, Line1, Line2, Line3, Line4) VALUES (?, ?, ?, ?, ?)",
                         {description, lines.value(0), lines.value(1), lines.value(2), lines.value(3)});
    }
    int count(const QString& table)
    {
        Recordset rs =
            DataConn.OpenRecordset("SELECT COUNT(*) AS n FROM " + table, CursorType::Static, LockType::ReadOnly);
        return rs.fieldInt("n");
    }

private:
    void ensureTable(const QString& table, const QString& create)
    {
        if (!DataConn.tableNames().contains(table, Qt::CaseInsensitive))
            DataConn.Execute(create);
    }

    QTemporaryDir m_dir;
};

} // namespace rolvek::test
