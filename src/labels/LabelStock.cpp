#include "labels/LabelStock.h"

namespace rolvek {

namespace {

// A Null position reads as 0; the text positions are also noted as missing.
float position(const Recordset& labels, const QString& column, QStringList* missing)
{
    if (labels.isNull(column)) {
        if (missing)
            missing->append(column);
        return 0;
    }
    return labels.field(column).toFloat();
}

} // namespace

LabelStock ReadLabelStock(const Recordset& labels)
{
    LabelStock stock;
    stock.Name = labels.fieldText("Name");
    stock.UseTemplate = labels.fieldInt("UseTemplate");
    stock.TemplateName = labels.fieldTextOr("TemplateName");
    stock.RAddrRow = position(labels, "RAddrRow", &stock.EmptyPositions);
    stock.RAddrCol = position(labels, "RAddrCol", &stock.EmptyPositions);
    stock.AddrRow = position(labels, "AddrRow", &stock.EmptyPositions);
    stock.AddrCol = position(labels, "AddrCol", &stock.EmptyPositions);
    // Bars are left off when their place is empty.
    stock.BarCodeRow = position(labels, "BarCodeRow", nullptr);
    stock.BarCodeCol = position(labels, "BarCodeCol", nullptr);
    return stock;
}

std::optional<LabelStock> FindLabelStock(Recordset& labels, const QString& name)
{
    if (labels.RecordCount() == 0)
        return std::nullopt;
    if (!labels.Find(Criterion{"Name", CompareOp::Equal, name}, 0, SearchDirection::Forward, FindStart::First))
        return std::nullopt;
    return ReadLabelStock(labels);
}

bool StockHasBars(const LabelStock& stock)
{
    return stock.BarCodeRow > 0 && stock.BarCodeCol > 0;
}

} // namespace rolvek
