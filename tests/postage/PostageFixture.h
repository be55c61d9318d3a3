#pragma once

// A program folder with a fresh contacts database open as DataConn, and the rates and stamps a
// test lays into it.

#include "TestSupport.h"
// The icon-store stand-in and the wait for a modal window, shared with the envelope tests.
#include "../envelopes/test_addressing_fixture.h"

#include "common/FieldColours.h"
#include "common/InstallSettings.h"
#include "data/modOpenDatabases.h"
#include "platform/dialogs/MsgBox.h"
#include "platform/db/Connection.h"
#include "postage/PostalRates.h"
#include "postage/StampValues.h"

#include <QDate>
#include <QtTest>

#include <memory>

namespace rolvek::test {

struct RateRow
{
    QDate effective;
    QVariant maxOunces;
    double rate1, rate2, rate3;
};

class PostageFixture
{
public:
    PostageFixture()
    {
        setProgramIdentity(folder.path());
        fieldColours() = {.ColorLocked = QColor(0xC1, 0xD8, 0xE6),
                          .ColorEditable = Qt::white,
                          .ColorHighlight = QColor(0xFF, 0xFF, 0xC0)};
        DataConn = Connection();
        DataConn.OpenLocal(folder.file("RolvekDB.mdb"), InstallSetting("Database", "DefaultDbPassword"));
        sharedRecordsets().StampsRecordset = Recordset();
        resetPostageGlobals();
        MsgBoxScript::clear();
    }
    ~PostageFixture()
    {
        sharedRecordsets().StampsRecordset = Recordset();
        DataConn.Close();
        DataConn = Connection();
        resetPostageGlobals();
    }
    PostageFixture(const PostageFixture&) = delete;
    PostageFixture& operator=(const PostageFixture&) = delete;

    static void resetPostageGlobals()
    {
        ratesInForce() = {};
        stampInventory() = {};
    }

    void setRates(const QList<RateRow>& rows)
    {
        DataConn.Execute("DELETE FROM Rates");
        for (const RateRow& r : rows)
            DataConn.Execute("INSERT INTO Rates (EffectiveDate, MaxOunces, Rate1, Rate2, Rate3) VALUES (?, ?, ?, ?, ?)",
                             {r.effective, r.maxOunces, r.rate1, r.rate2, r.rate3});
    }
    void setStamps(const QList<double>& values, int quantity = 0)
    {
        DataConn.Execute("DELETE FROM Stamps");
        for (double v : values)
            DataConn.Execute("INSERT INTO Stamps (Postage, Quantity) VALUES (?, ?)", {v, quantity});
    }

    // Tiers of 4 and 13 ounces dated yesterday, and an older date whose tier reaches 20 ounces.
    void setTwoTiers()
    {
        const QDate today = QDate::currentDate();
        setRates({{today.addDays(-1), 4, 0.44, 0.20, 0.20},
                  {today.addDays(-1), 13, 0.60, 0.30, 0.40},
                  {today.addYears(-1), 20, 0.30, 0.10, 0.10}});
    }

    Seams seams;
    TempProgramFolder folder;
};

} // namespace rolvek::test
