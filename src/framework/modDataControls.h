#pragma once

#include "framework/RecordState.h"
#include "platform/db/Recordset.h"

#include <QString>

namespace rolvek {

// Holds the window's TabMode(tab) at browse for as long as it lives, so that no change handler
// marks the record changed while a routine fills or blanks fields, and gives the tab its mode back
// on every way out. A tab outside 0..20 throws RtError 9.
class BrowseModeHold
{
public:
    BrowseModeHold(QWidget* window, int tab);
    ~BrowseModeHold() { m_state.TabMode[m_tab] = m_mode; }
    BrowseModeHold(const BrowseModeHold&) = delete;
    BrowseModeHold& operator=(const BrowseModeHold&) = delete;

private:
    RecordState& m_state;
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

// Moves the recordset (0 open, 1 first, 2 prior, 3 next, 4 last) and keeps the window's counters,
// bookmark and, for open and empty, TabMode of the slot. Returns "Record n of m", "Record n" when
// the count is not known, or "" for an empty recordset.
QString DataControl(QWidget* window, short action, Recordset& rs, short slot);

// Finds the first record that meets the criterion, or with findNext the next one after the
// current record, starting again from the top (after saying so) once the end is passed. An empty
// criterion (no column) only beeps. Leaves the counters and bookmark alone.
void FindDataRecord(Recordset& rs, const Criterion& criterion, bool findNext);

// The position text of DataControl: "Record 1,234 of 5,678" in the user's number format.
QString recordPositionText(int position, int count);

} // namespace rolvek
