/*
 * Fills the shared stamp inventory from the Stamps table and hands its values out as whole cents.
 * The load walks the rows by ascending postage and writes each one at a one-based index;
 * StampCents then reads elements 1 to StampCount, so its result follows the latest load.
 */
#include "postage/StampValues.h"

#include "common/Trap.h"
#include "data/modOpenDatabases.h"
#include "framework/modFormControls.h"
#include "platform/dialogs/MsgBox.h"
#include "postage/PostageMath.h"

#include <QApplication>

namespace rolvek {

bool LoadStampValues()
{
    return Trap("LoadStampValues", [] {
        Recordset& stamps = sharedRecordsets().StampsRecordset;
        StampInventory& inventory = stampInventory();
        SetWaitCursor();
        SetStatusBar(QApplication::activeWindow(), "Loading Stamp information");
        // The shared recordset is still open from an earlier load, so it is closed before the
        // query is run again.
        if (stamps.isOpen())
            stamps.Close();
        stamps.Open("SELECT * FROM Stamps ORDER BY Postage", DataConn, CursorType::Keyset, LockType::Optimistic);
        if (stamps.atEOF()) {
            SetDefaultCursor();
            inventory.StampCount = 0;
            MsgBox("No Stamp Inventory Information", vbExclamation);
            return;
        }
        int i = 0;
        for (; !stamps.atEOF(); stamps.MoveNext()) {
            ++i;
            // The vectors start with one element, so the first row (i = 1) finds 1 >= 1 and grows
            // both to 2. They grow together, which keeps index i valid in both.
            if (std::size_t(i) >= inventory.StampValue.size()) {
                inventory.StampValue.resize(std::size_t(i) + 1, 0.0);
                inventory.StampQty.resize(std::size_t(i) + 1, 0);
            }
            inventory.StampValue[std::size_t(i)] = stamps.field("Postage").toDouble();
            // A null quantity is stored as 0.
            inventory.StampQty[std::size_t(i)] = stamps.isNull("Quantity") ? 0 : stamps.fieldInt("Quantity");
            inventory.StampCount = i;
        }
        SetDefaultCursor();
    });
}

std::vector<qint64> StampCents()
{
    const StampInventory& inventory = stampInventory();
    std::vector<qint64> cents;
    cents.reserve(std::size_t(inventory.StampCount));
    for (int i = 1; i <= inventory.StampCount; ++i)
        cents.push_back(Currency::fromVariant(inventory.StampValue[std::size_t(i)]).cents());
    return cents;
}

} // namespace rolvek
