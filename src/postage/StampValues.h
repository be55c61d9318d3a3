#pragma once

#include <QtGlobal>

#include <vector>

namespace rolvek {

// The stamp inventory as loaded last, in ascending order of value: elements 1 .. StampCount of
// StampValue (dollars) and StampQty; element 0 is the calculator's empty slot and stays 0.
// Elements past StampCount keep what an earlier load left; every reader stops at StampCount.
struct StampInventory
{
    int StampCount = 0;
    std::vector<double> StampValue{0.0};
    std::vector<int> StampQty{0};
};

// The one inventory of the run: the calculator's next search takes what the inventory editor
// loaded last, without a load of its own.
inline StampInventory& stampInventory()
{
    static StampInventory inventory;
    return inventory;
}

// Reloads every row of Stamps into stampInventory() through StampsRecordset, which stays open after
// its last row for the inventory editor. An empty table is reported. False when the rows could not be
// read (the server could not be reached, which has been told); the inventory then keeps what it held.
bool LoadStampValues();

// Elements 1 .. StampCount of the inventory's StampValue in whole cents, each rounded to the nearest cent.
std::vector<qint64> StampCents();

} // namespace rolvek
