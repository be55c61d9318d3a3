#include "envelopes/AddressTable.h"

namespace rolvek {

AddressEntry& addressTableRow(int n)
{
    if (n >= static_cast<int>(AddressTable.size()))
        AddressTable.resize(n + 1);
    return AddressTable[n];
}

QString addressTableCell(int n, int c)
{
    if (n < 0 || n >= static_cast<int>(AddressTable.size()) || c < 0 || c >= 15)
        return {};
    return AddressTable[n][c];
}

} // namespace rolvek
