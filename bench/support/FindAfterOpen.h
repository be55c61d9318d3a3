#pragma once

// A Find right after the contact editor opens, while the rest of its list is still read beside it:
// the longest any event waits while the rest joins and the Find runs, beside the Find's whole time,
// and the same Find again on the whole list, what the walk over the rows takes by itself.

#include "EventWait.h"
#include "PairedRuns.h"

#include "data/modOpenDatabases.h"
#include "phonebook/frmPersonal.h"
#include "platform/windows/ProgramClose.h"

#include <benchmark/benchmark.h>

#include <QPointer>
#include <QWidget>

#include <cstdio>
#include <vector>

namespace rolvek::bench {

class FindAfterOpen
{
public:
    // One opening of the editor over the window, its Find's longest wait the iteration's time; the
    // editor is closed and its list let go afterwards.
    void run(benchmark::State& state, QWidget* mainWindow)
    {
        QPointer<frmPersonal> editor = frmPersonal::open(mainWindow);
        editor->grab();
        const StepWait find = eventWaitOfStep([&] { m_found = findSmith() && m_found; });
        state.SetIterationTime(find.longestMs / 1e3);
        m_waits.push_back(find.longestMs);
        m_totals.push_back(find.totalMs);
        m_wholeList.push_back(eventWaitOfStep([] { findSmith(); }).totalMs);
        closeByProgram(editor);
        delete editor;
        sharedRecordsets().ContactsRecordset = Recordset();
    }

    // The medians, with where the book is ("local file", "server").
    void report(benchmark::State& state, const char* where) const
    {
        if (!m_found)
            state.SkipWithError("the Find found no Smith");
        std::printf("find right after the editor opens, %s: longest event wait %.1f ms, the step %.1f ms (medians), "
                    "load %.2f\n",
                    where, medianOf(m_waits), medianOf(m_totals), loadAverage());
        state.counters["wait_ms"] = medianOf(m_waits);
        state.counters["step_ms"] = medianOf(m_totals);
        state.counters["whole_list_find_ms"] = medianOf(m_wholeList);
        std::printf("  the same Find on the whole list: %.1f ms (median)\n", medianOf(m_wholeList));
    }

private:
    static bool findSmith()
    {
        return sharedRecordsets().ContactsRecordset.Find({"LastName", CompareOp::Equal, "Smith"}, 0,
                                                         SearchDirection::Forward, FindStart::First);
    }

    std::vector<double> m_waits, m_totals, m_wholeList;
    bool m_found = true;
};

} // namespace rolvek::bench
