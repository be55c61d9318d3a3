#include "labels/LabelZip.h"

namespace rolvek {

LabelZipCode rtnZipBarCode(const AddressLines& lines, const LabelStock* stock)
{
    const ZipDigitsRead read = FillZipDigits(lines);
    LabelZipCode code;
    code.ZipDigits = read.ZipDigits;
    if (read.count < 0)
        return code;
    code.zip = ZipText(code.ZipDigits);
    if (!stock)
        return code;
    code.UseLabelBarCode = read.count > 0 && StockHasBars(*stock);
    code.BarCodeString = PostnetBarsWithCheck(code.ZipDigits);
    return code;
}

} // namespace rolvek
