#include "postage/StampValues.h"

#include "common/Trap.h"
#include "data/modOpenDatabases.h"
#include "framework/modFormControls.h"
#include "platform/MsgBox.h"
#include "postage/PostageMath.h"

#include <QApplication>

namespace rolvek {

void LoadStampValues()
{
    Trap("LoadStampValues", [] {
        SetWaitCursor();
        SetStatusBar(QApplication::activeWindow(), "Loading Stamp information");
        if (StampsRecordset.isOpen())
            StampsRecordset.Close();
        StampsRecordset.Open("SELECT * FROM Stamps ORDER BY Postage", DataConn, CursorType::Keyset,
                             LockType::Optimistic);
        if (StampsRecordset.atEOF()) {
            SetDefaultCursor();
            StampCount = 0;
            MsgBox("No Stamp Inventory Information", vbExclamation);
            return;
        }
        int i = 0;
        for (; !StampsRecordset.atEOF(); StampsRecordset.MoveNext()) {
            ++i;
            if (std::size_t(i) >= StampValue.size()) {
                StampValue.resize(std::size_t(i) + 1, 0.0);
                StampQty.resize(std::size_t(i) + 1, 0);
            }
            StampValue[std::size_t(i)] = StampsRecordset.field("Postage").toDouble();
            StampQty[std::size_t(i)] = StampsRecordset.isNull("Quantity") ? 0 : StampsRecordset.fieldInt("Quantity");
            StampCount = i;
        }
        SetDefaultCursor();
    });
}

std::vector<qint64> StampCents()
{
    std::vector<qint64> cents;
    cents.reserve(std::size_t(StampCount));
    for (int i = 1; i <= StampCount; ++i)
        cents.push_back(Currency::fromVariant(StampValue[std::size_t(i)]).cents());
    return cents;
}

} // namespace rolvek
