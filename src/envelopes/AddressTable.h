#pragma once

#include <QString>

#include <array>
#include <vector>

namespace rolvek {

// One entry of the address table: fifteen text cells; cell 0 is not used.
using AddressEntry = std::array<QString, 15>;

// The address table the phone dialer lists its entries in: entries from row 1 on, row 0 unused. A load
// writes only the rows it fills, so rows past its count keep what an earlier load left; the table grows
// as a load needs it and is never emptied. The lookup hands its chosen entry back to its caller instead.
inline std::vector<AddressEntry> AddressTable(501);

// The row n of the table, which is made when the table is shorter.
AddressEntry& addressTableRow(int n);
// The cell of row n, column c; empty text for a row the table does not hold.
QString addressTableCell(int n, int c);

} // namespace rolvek
