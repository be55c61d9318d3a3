#pragma once

#include "envelopes/PrintRoutines.h"

#include <QString>
#include <QVariant>

namespace rolvek {

class Recordset;

// One row of Envelopes as the test sheet prints it: the size in inches, positions in tenths.
struct EnvelopeSheetRow
{
    QString name;
    double height = 0, width = 0;
    double raddrRow = 0, raddrCol = 0;
    double addrRow = 0, addrCol = 0;
    double fimRow = 0, fimCol = 0;
    double barRow = 0, barCol = 0;
};

// The current row of an Envelopes recordset; false, with the description of the first column that
// is Null or not a number in `missing`, when the row cannot be printed.
bool readEnvelopeSheetRow(const Recordset& rs, EnvelopeSheetRow& row, QString& missing);

// Prints the test sheet of the recordset's current row on one landscape page: name and size, the
// outline with its rulers, and a sample of each element at its position. A row that cannot be
// printed, or a printer that fails, stops the sheet with a message and abandons the page. True
// when the page went to the printer.
bool PrintTestSheet(const Recordset& rs);

// The parts of the sheet, in twips on the page that InitPrinter(2) has set up: the outline stands at the
// bottom right of that page.
void PrintEnvelopeOutline(const EnvelopeSheetRow& row, const PageSize& page);
void PrintFieldSamples(const EnvelopeSheetRow& row);

// The size as the sheet shows it: Format "###.0".
QString sheetSizeText(double inches);

// The message of a row that cannot be printed.
QString incompleteEnvelopeMessage(const QString& missing);

} // namespace rolvek
