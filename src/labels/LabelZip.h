#pragma once

#include "envelopes/BarCode.h"
#include "labels/LabelStock.h"

#include <QString>

namespace rolvek {

// What rtnZipBarCode reads and builds for one addressee.
struct LabelZipCode
{
    QString zip; // five or nine digits, or empty
    ZipDigitSlots ZipDigits;
    // The POSTNET bars of the label, one character a bar, and whether they are drawn.
    QString BarCodeString;
    bool UseLabelBarCode = false;
};

// The ZIP digits of an addressee, read from its last line that is not blank: five or nine digits, or
// empty when there are none or after the ZIP message. Without a stock (the typed lines of a template
// label) that is all; with the stock of a queued entry it also adds the check digit and builds the bars.
LabelZipCode rtnZipBarCode(const AddressLines& lines, const LabelStock* stock = nullptr);

} // namespace rolvek
