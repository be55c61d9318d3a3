#include "framework/modDataControls.h"

#include "common/FatalError.h"
#include "common/Trap.h"
#include "platform/dialogs/MsgBox.h"
#include "platform/RtError.h"
#include "platform/db/DbError.h"

#include <QApplication>
#include <QLocale>

namespace rolvek {

namespace {

constexpr int ObjectNotSet = 91;

void beep()
{
    QApplication::beep();
}

void emptySlot(RecordState& st, short slot)
{
    st.RecCount[slot] = 0;
    st.RecPos[slot] = 0;
    st.TabMode[slot] = RecordMode::Empty;
}

// ADO's answer to a move on a recordset without rows, whatever the stand-in does there.
void requireRecords(const Recordset& rs)
{
    if (rs.atBOF() && rs.atEOF())
        throw DbError(Err::NoCurrentRecord);
}

void toFirst(Recordset& rs, RecordState& st, short slot)
{
    requireRecords(rs);
    rs.MoveFirst();
    st.RecPos[slot] = 1;
}

void toLast(Recordset& rs, RecordState& st, short slot)
{
    requireRecords(rs);
    rs.MoveLast();
    st.RecCount[slot] = rs.RecordCount();
    st.RecPos[slot] = st.RecCount[slot];
}

void move(short action, Recordset& rs, RecordState& st, short slot)
{
    switch (action) {
    case RecordAction::Open:
        // The recordset counts its rows without a walk to the last: a long list opens with the
        // rows it shows first.
        requireRecords(rs);
        st.RecCount[slot] = rs.RecordCount();
        toFirst(rs, st, slot);
        st.TabMode[slot] = RecordMode::Browse;
        break;
    case RecordAction::First:
        if (rs.atBOF())
            beep();
        toFirst(rs, st, slot);
        break;
    case RecordAction::Prior:
        if (!rs.atBOF()) {
            rs.MovePrevious();
            if (st.RecPos[slot] != 0)
                --st.RecPos[slot];
        }
        break;
    case RecordAction::Next:
        if (!rs.atEOF()) {
            rs.MoveNext();
            if (st.RecPos[slot] != 0)
                ++st.RecPos[slot];
        }
        break;
    case RecordAction::Last:
        if (rs.atEOF())
            beep();
        toLast(rs, st, slot);
        break;
    default:
        break; // no move
    }
}

// A move past either end comes back to the end it passed.
void clampToEnds(Recordset& rs, RecordState& st, short slot)
{
    if (rs.atEOF()) {
        beep();
        toLast(rs, st, slot);
    } else if (rs.atBOF()) {
        beep();
        toFirst(rs, st, slot);
    }
}

// No current record: an empty recordset, or a move that found none. False when the slot is empty.
bool recover(short action, Recordset& rs, RecordState& st, short slot)
{
    bool moved = false;
    Ignoring({Err::NoCurrentRecord}, [&] {
        if (action == RecordAction::First || action == RecordAction::Prior) {
            beep();
            toFirst(rs, st, slot);
            moved = true;
        } else if (action == RecordAction::Next) {
            beep();
            toLast(rs, st, slot);
            moved = true;
        }
    });
    if (moved)
        return true;
    emptySlot(st, slot);
    return false;
}

// Runs one step; 3251 and 91 skip it. False when the slot became empty.
template <typename Step> bool runStep(Step step, short action, Recordset& rs, RecordState& st, short slot)
{
    const int skipped = Ignoring({Err::OperationNotSupported, ObjectNotSet, Err::NoCurrentRecord}, step);
    return skipped == Err::NoCurrentRecord ? recover(action, rs, st, slot) : true;
}

// The counters follow the recordset itself: its count and the current row's place in it, so a
// find, an add or a delete between moves cannot leave a wrong position behind.
void syncCounters(const Recordset& rs, RecordState& st, short slot)
{
    try {
        const int count = rs.RecordCount();
        const int position = rs.AbsolutePosition();
        if (count >= 0)
            st.RecCount[slot] = count;
        if (position > 0)
            st.RecPos[slot] = position;
    } catch (const RtError&) {
        // a recordset without counts keeps the counted ones
    }
}

QLocale groupingLocale()
{
    QLocale locale;
    locale.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
    return locale;
}

bool findFromNext(Recordset& rs, const Criterion& criterion)
{
    bool found = false;
    Ignoring({Err::NoCurrentRecord}, [&] {
        rs.MoveNext();
        found = !rs.atEOF() && rs.Find(criterion, 0, SearchDirection::Forward, FindStart::Current);
    });
    return found;
}

void findFromTop(Recordset& rs, const Criterion& criterion)
{
    // An empty recordset simply has no match.
    Ignoring({Err::NoCurrentRecord}, [&] { rs.Find(criterion, 0, SearchDirection::Forward, FindStart::First); });
}

} // namespace

QString recordPositionText(int position, int count)
{
    const QLocale locale = groupingLocale();
    QString text = "Record " + locale.toString(position);
    if (count > 0)
        text += " of " + locale.toString(count);
    return text;
}

BrowseModeHold::BrowseModeHold(QWidget* window, int tab) : m_state(recordState(window)), m_tab(tab)
{
    if (!isTabSlot(tab))
        throw RtError(Err::SubscriptOutOfRange);
    m_mode = m_state.TabMode[tab];
    m_state.TabMode[tab] = RecordMode::Browse;
}

QString DataControl(QWidget* window, short action, Recordset& rs, short slot)
{
    if (action >= 10) {
        ReportUnexpectedError("DataControl Action", RtError(Err::InvalidProcedureCall));
        return {};
    }
    RecordState& st = recordState(window);
    bool moved = false;
    Trap("DataControl", [&] {
        if (!isNavigationSlot(slot))
            throw RtError(Err::SubscriptOutOfRange);
        moved = runStep([&] { move(action, rs, st, slot); }, action, rs, st, slot) &&
                runStep([&] { clampToEnds(rs, st, slot); }, action, rs, st, slot);
    });
    if (!moved)
        return {};
    syncCounters(rs, st, slot);
    try {
        st.RecBookmark[slot] = rs.Bookmark();
    } catch (const RtError&) {
        // no bookmark: the slot keeps the one it had
    }
    return recordPositionText(st.RecPos[slot], st.RecCount[slot]);
}

void FindDataRecord(Recordset& rs, const Criterion& criterion, bool findNext)
{
    if (criterion.column.isEmpty()) {
        beep();
        return;
    }
    Trap("FindDataRecord", [&] {
        if (!findNext) {
            findFromTop(rs, criterion);
            return;
        }
        if (findFromNext(rs, criterion))
            return;
        beep();
        MsgBox("All Records have been located.  Starting search at the beginning of the Recordset",
               vbOKOnly | vbInformation);
        findFromTop(rs, criterion);
    });
}

} // namespace rolvek
