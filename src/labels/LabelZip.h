#pragma once

#include "envelopes/BarCode.h"
#include "labels/LabelStock.h"

#include <QString>

namespace rolvek {

// The POSTNET bars of the label being printed, one character a bar, and whether they are drawn.
inline QString BarCodeString;
inline bool UseLabelBarCode = false;

// The ZIP digits of an addressee, read from its last line that is not blank: five or nine digits, or
// empty when there are none or after the ZIP message. Fills ZipDigits. Without a stock (the typed lines
// of a template label) that is all; with the stock of a queued entry it also adds the check digit and
// builds BarCodeString and UseLabelBarCode.
QString rtnZipBarCode(const AddressLines& lines, const LabelStock* stock = nullptr);

} // namespace rolvek
