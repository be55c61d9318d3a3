#pragma once

#include "platform/db/Recordset.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace rolvek {

// One row of Labels: a label stock, and where its label puts the return address, the addressee and the
// bars, in tenths of an inch from the corner of the label's place on the sheet.
struct LabelStock
{
    QString Name;
    int UseTemplate = 0; // -1 a template stock, 0 a sheet stock
    QString TemplateName;
    float RAddrRow = 0;
    float RAddrCol = 0;
    float AddrRow = 0;
    float AddrCol = 0;
    float BarCodeRow = 0;
    float BarCodeCol = 0;
    // The text and rule positions that were Null in the row; a label cannot be drawn without them.
    QStringList EmptyPositions;
};

// The row the recordset stands on.
LabelStock ReadLabelStock(const Recordset& labels);
// Moves the recordset to the first row whose Name equals the name; none leaves it at its end.
std::optional<LabelStock> FindLabelStock(Recordset& labels, const QString& name);
// Whether the stock's labels get bars: its bar row and column are both above 0.
bool StockHasBars(const LabelStock& stock);

} // namespace rolvek
