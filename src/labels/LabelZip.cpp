#include "labels/LabelZip.h"

namespace rolvek {

namespace {

constexpr int CheckSlot = 10;

} // namespace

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
    code.ZipDigits[CheckSlot] = PostnetCheckDigit(code.ZipDigits);
    code.BarCodeString = PostnetBarString(code.ZipDigits);
    return code;
}

} // namespace rolvek
