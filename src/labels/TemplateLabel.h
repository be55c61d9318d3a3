#pragma once

#include "envelopes/BarCode.h"
#include "labels/LabelSheet.h"

#include <QString>

namespace rolvek {

// The folder of the label printer's templates, ending in "/": the installation setting
// [Labels] LabelTemplateFolder, relative to the program folder unless absolute; "Templates/" by default.
QString LabelTemplateFolder();

// The template file name of a stock in Labels; empty, after a message, when the stock has none.
QString GetTemplateName(const QString& stockName);

// "Print Label" for a template stock: one label through the stock's template, the return address and the
// addressee filled in and the addressee's ZIP digits in its bar code. A template that cannot be opened,
// or a name that reaches outside the templates folder, prints nothing and says so.
void PrintTemplateLabel(const QString& stockName, const ReturnLines& returnLines, const AddressLines& addressee);

} // namespace rolvek
