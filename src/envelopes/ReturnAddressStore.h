#pragma once

#include "envelopes/FontSpec.h"

#include <QString>
#include <QStringList>

namespace rolvek {

class Recordset;

// The longest description and line a stored return address may have.
inline constexpr int ReturnAddressLimit = 30;

// Arial 10, the font a window starts with and keeps for a preference it cannot read.
FontSpec DefaultAddressFont();
// The font columns of a Preferences row (prefix "RAddr" or "Addr"); a Null name or size gives the default.
FontSpec PreferredFont(const Recordset& preferences, const QString& prefix);

// Which part of a return address is longer than the limit, as the length message names it
// ("Return Address Description", "Line 2 of the Return Address"); empty when all fit.
QString ReturnAddressTooLong(const QString& description, const QStringList& lines);
// Shows the length message for that part.
void ShowReturnAddressTooLong(const QString& part);

// Writes the four lines to ReturnAddrRecordset under the description: a new entry, or over the entry
// stored as oldDescription. A description stored already refuses a new entry with a message; false then.
// An entry another user changed or removed since it was read throws the write conflict (RowNotFound).
bool StoreReturnAddress(bool newEntry, const QString& oldDescription, const QString& description,
                        const QStringList& lines);

} // namespace rolvek
