#pragma once
// Progress of a command over the marked columns: one bar with Stop for the
// whole walk, moved before each column and, through a kernel's poll, within
// one. A walk whose estimated work is short shows no dialog and only pumps.
// Its polls pump messages, so the walk holds the toolkit busy (menus grayed,
// a second computation refused) for its whole length.

#include <cstddef>
#include <string>
#include <vector>

#include "numeric/progress_poll.h"
#include "numeric/repetition_progress.h"
#include "platform/busy_guard.h"

class ColumnStore;
class TOutput;

namespace platform {
class Window;
}

class MarkedColumnWalk {
public:
    // Estimated work from which a walk shows its progress, in terms (a term
    // is about a nanosecond of work): a quarter of a second.
    static constexpr double kShownTerms = 2.5e8;

    // columns: how many the walk visits; terms: the estimated work of all.
    MarkedColumnWalk(platform::Window* owner, const std::string& text, std::size_t columns, double terms);

    // Before column k (0-based): moves the bar and pumps; false once Stop was pressed.
    bool Next(std::size_t k);
    // The poll of a kernel working on column k: its share in percent moves
    // the bar within that column's part.
    ProgressPoll Within(std::size_t k);
    // Whether Stop ended the walk: Next gave false, or a poll told a kernel
    // to stop (its column is then cut short).
    bool Stopped() const { return progress_.Stopped(); }
    // Whether Stop was pressed meanwhile (during a pumped step of the
    // column's work, which asks no poll), without pumping.
    bool StopPressed() { return progress_.StopPressed(); }

    // After a walk that ended early with done of its columns done: the
    // report's stopped-run note ("... 3 of 30 columns computed.").
    void NoteStop(TOutput& report, std::size_t done, const std::string& items = "columns") const;
    // After the walk, with done of its columns done: the note when Stop
    // ended it, a Stop pressed during the last column's work included
    // ("all 30 columns computed; the run did not finish."); a walk broken
    // off by a refused column was not stopped.
    void NoteIfStopped(TOutput& report, std::size_t done, const std::string& items = "columns");

    // The values held by the columns (their lengths), for estimates of work.
    static double Values(const ColumnStore& store, const std::vector<long>& columns);

private:
    platform::BusyGuard busy_;
    RepetitionProgress progress_;
    std::size_t columns_;
};
