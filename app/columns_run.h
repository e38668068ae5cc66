#pragma once
// A built-in statistics run over columns or pairs of columns: one progress
// bar with Stop for the whole run, asked before each item after so many
// rows of work, and shown only when the run's work is long. A long item's
// kernel runs as a pumped step, so the windows are served however long the
// columns; Stop ends the run before its next item and the report says how
// many items were done.

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "app/builtin_context.h"
#include "numeric/pumped_step.h"
#include "numeric/repetition_progress.h"
#include "numeric/stopped_run_note.h"
#include "numeric/work_poll.h"

class ColumnsRun {
public:
    // Below this many terms a run ends too soon to need a progress dialog; a
    // term is a row read and passed twice with compensated sums, some tens
    // of nanoseconds.
    static constexpr double kTermsWithProgress = 5e6;

    // items: pairs or columns of the run; terms: the run's work in rows;
    // heading: the title of the run's section in the report.
    ColumnsRun(BuiltinContext& ctx, const char* text, long long items, double terms, std::string heading)
        : heading_(&ctx.report, std::move(heading)),
          progress_(ctx.owner, text, items, terms >= kTermsWithProgress),
          poll_(progress_.AsPoll()),
          asking_(poll_, items),
          items_(items)
    {
    }

    // Before the next item of `terms` rows of work: false once Stop was pressed.
    bool Next(std::size_t terms) { return !asking_.Ask(static_cast<std::int64_t>(terms) + 1, done_); }
    // Asked within an item after `terms` more rows of work (as a table's
    // rows are written): false once Stop was pressed.
    bool Continue(std::size_t terms) { return Next(terms); }
    // The item's kernel over `rows` rows.
    template <class Kernel>
    void Compute(std::size_t rows, Kernel kernel)
    {
        RunPumpedStep(rows, kernel);
    }
    // The same for a kernel that asks the poll it is given between its
    // stages: a Stop pressed while it runs reaches it there. False when
    // Stop cut the item short.
    template <class Kernel>
    bool ComputeUnlessStopped(std::size_t rows, Kernel kernel)
    {
        return RunStoppableStep(rows, kernel, [this] { return progress_.StopPressed(); });
    }
    void Done() { ++done_; }
    bool Stopped() const { return progress_.Stopped(); }
    // The report's note on a stopped run, a Stop pressed during the last
    // item's work included.
    void SayStopped(TOutput& report, const std::string& items)
    {
        if (progress_.FinallyStopped())
            AppendStoppedRunNote(report, done_, items_, items);
    }

private:
    StoppedRunHeading heading_;
    RepetitionProgress progress_;
    ProgressPoll poll_;
    WorkPoll asking_;
    long long done_ = 0;
    long long items_;
};

// The longest of the columns, for the size of a run.
inline double LongestColumn(BuiltinContext& ctx, const std::vector<long>& columns)
{
    long rows = 0;
    for (long c : columns)
        rows = std::max(rows, ctx.store.GetColumnLength(c));
    return static_cast<double>(rows);
}
