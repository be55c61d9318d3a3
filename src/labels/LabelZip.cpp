#include "labels/LabelZip.h"

namespace rolvek {

namespace {

constexpr int CheckSlot = 10;

} // namespace

QString rtnZipBarCode(const AddressLines& lines, const LabelStock* stock)
{
    UseLabelBarCode = false;
    if (stock)
        BarCodeString.clear();
    const int count = FillZipDigits(lines);
    if (count < 0)
        return {};
    const QString zip = ZipText(ZipDigits);
    if (!stock)
        return zip;
    UseLabelBarCode = count > 0 && StockHasBars(*stock);
    ZipDigits[CheckSlot] = PostnetCheckDigit(ZipDigits);
    BarCodeString = PostnetBarString(ZipDigits);
    return zip;
}

} // namespace rolvek
