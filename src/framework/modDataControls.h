#pragma once

#include "platform/db/Recordset.h"

#include <QString>
#include <QVariant>

#include <array>

namespace rolvek {

// Record modes of a window's tab, the values of TabMode.
namespace RecordMode {
constexpr short Browse = 0;
constexpr short Modify = 1;
constexpr short Add = 2;
constexpr short Empty = 4;
} // namespace RecordMode

// The record mode of each tab (or navigation slot) of the current data window, 0..20.
inline std::array<short, 21> TabMode{};
// The current data window holds unsaved changes; written only by SetDataChanged.
inline bool DataChanged = false;
// True right after the user answered Yes to abandoning changes (the dialer's abandon signal too).
inline bool AbandonAnswer = false;

// Navigation slots 0 and 1: the current record's number (1 for the first, 0 when empty), the
// record count as last read, and the current row's bookmark (its key; invalid when none).
inline std::array<int, 2> RecPos{};
inline std::array<int, 2> RecCount{};
inline std::array<QVariant, 2> RecBookmark{};

// Whether the number is a tab of TabMode, or one of the navigation slots.
inline bool isTabSlot(int tab)
{
    return tab >= 0 && tab < int(TabMode.size());
}
inline bool isNavigationSlot(int slot)
{
    return slot >= 0 && slot < int(RecPos.size());
}

// Holds TabMode(tab) at browse for as long as it lives, so that no change handler marks the record
// changed while a routine fills or blanks fields, and gives the tab its mode back on every way out.
// A tab outside 0..20 throws RtError 9.
class BrowseModeHold
{
public:
    explicit BrowseModeHold(int tab);
    ~BrowseModeHold() { TabMode[m_tab] = m_mode; }
    BrowseModeHold(const BrowseModeHold&) = delete;
    BrowseModeHold& operator=(const BrowseModeHold&) = delete;

private:
    int m_tab;
    short m_mode;
};

// Record navigation actions of DataControl.
namespace RecordAction {
constexpr short Open = 0;
constexpr short First = 1;
constexpr short Prior = 2;
constexpr short Next = 3;
constexpr short Last = 4;
} // namespace RecordAction

// Moves the recordset (0 open, 1 first, 2 prior, 3 next, 4 last) and keeps the slot's counters,
// bookmark and, for open and empty, its TabMode. Returns "Record n of m", "Record n" when the
// count is not known, or "" for an empty recordset.
QString DataControl(short action, Recordset& rs, short slot);

// Finds the first record that meets the criterion, or with findNext the next one after the
// current record, starting again from the top (after saying so) once the end is passed. An empty
// criterion (no column) only beeps. Leaves the counters and bookmark alone.
void FindDataRecord(Recordset& rs, const Criterion& criterion, bool findNext);

// The position text of DataControl: "Record 1,234 of 5,678" in the user's number format.
QString recordPositionText(int position, int count);

} // namespace rolvek
