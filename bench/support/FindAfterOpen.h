#pragma once

// A Find right after the contact editor opens, while the rest of its list is still read beside it:
// the longest the windows go without painting while the rest joins and the Find runs, against the
// 50 ms a window may be held; the Find's whole time against its limit (the whole list read and
// walked for the same contact the plainest way), the two in turn; and the same Find again on the
// whole list, what the walk over the rows takes by itself.

#include "PaintWait.h"
#include "PairedRuns.h"

#include "data/modOpenDatabases.h"
#include "phonebook/frmPersonal.h"
#include "platform/windows/ProgramClose.h"

#include <benchmark/benchmark.h>

#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace rolvek::bench {

// The longest a window may go without painting.
constexpr double LongestWaitMs = 50;

class FindAfterOpen
{
public:
    // The limit: the same contact found the plainest way, its position in the editor's order (1 …),
    // 0 for none.
    explicit FindAfterOpen(std::function<int()> limit) : m_limit(std::move(limit)) {}

    // One opening of the editor over the window, its Find's longest wait the iteration's time, then
    // the limit; the editor is closed and its list let go afterwards.
    void run(benchmark::State& state, QWidget* mainWindow)
    {
        QPointer<frmPersonal> editor = frmPersonal::open(mainWindow);
        editor->grab();
        const StepWait find = paintWaitOfStep([&] { m_found = findSmith(); });
        state.SetIterationTime(find.longestMs / 1e3);
        m_waits.push_back(find.longestMs);
        m_wholeList.push_back(paintWaitOfStep([] { findSmith(); }).totalMs);
        closeByProgram(editor);
        delete editor;
        sharedRecordsets().ContactsRecordset = Recordset();
        QElapsedTimer t;
        t.start();
        m_limitFound = m_limit();
        m_steps.add(find.totalMs, t.nsecsElapsed() / 1e6);
        if (m_found != m_limitFound || m_found == 0)
            m_differs = true;
    }

    // The medians, with where the book is ("local file", "server").
    void report(benchmark::State& state, const char* where) const
    {
        if (m_differs)
            state.SkipWithError("the Find stands on another contact than its limit finds");
        const double most = m_waits.empty() ? 0 : *std::max_element(m_waits.begin(), m_waits.end());
        std::printf("find right after the editor opens, %s: longest paint wait %.1f ms (median; %.1f ms at most), "
                    "limit %.0f ms, ours/limit %.2f, load %.2f\n",
                    where, medianOf(m_waits), most, LongestWaitMs, medianOf(m_waits) / LongestWaitMs, loadAverage());
        std::printf("  longest paint wait of each run:");
        for (const double wait : m_waits)
            std::printf(" %.1f", wait);
        std::printf(" ms\n");
        m_steps.print((std::string("  the Find's step, ") + where).c_str(), "limit");
        std::printf("  the same Find on the whole list: %.1f ms (median)\n", medianOf(m_wholeList));
        state.counters["wait_ms"] = medianOf(m_waits);
        state.counters["wait_most_ms"] = most;
        state.counters["wait_limit_ms"] = LongestWaitMs;
        state.counters["step_ms"] = m_steps.ours();
        state.counters["step_limit_ms"] = m_steps.peer();
        state.counters["step_ratio"] = m_steps.ratio();
        state.counters["whole_list_find_ms"] = medianOf(m_wholeList);
        state.counters["found_at"] = m_found;
        state.counters["load"] = m_steps.load();
    }

private:
    // The first Smith in the editor's order: where the list stands then, 0 for none.
    static int findSmith()
    {
        Recordset& contacts = sharedRecordsets().ContactsRecordset;
        if (!contacts.Find({"LastName", CompareOp::Equal, "Smith"}, 0, SearchDirection::Forward, FindStart::First))
            return 0;
        return contacts.fieldTextOr("LastName") == "Smith" ? contacts.AbsolutePosition() : -1;
    }

    std::function<int()> m_limit;
    std::vector<double> m_waits, m_wholeList;
    PairedTimes m_steps;
    int m_found = 0;
    int m_limitFound = 0;
    bool m_differs = false;
};

} // namespace rolvek::bench
