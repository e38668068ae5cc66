#pragma once
// A kernel loop asks its poll after so many terms of work rather than after
// every step: steps of a few terms would cost more in asking than in
// computing, while one long step still asks often enough to keep the windows
// served. A term is a handful of floating-point operations.

#include <cstdint>

#include "numeric/progress_poll.h"

class WorkPoll {
public:
    static constexpr std::int64_t kTermsPerPoll = 1 << 16;

    // total: the steps of the whole loop, for the share shown.
    WorkPoll(const ProgressPoll& poll, std::int64_t total) : poll_(poll), total_(total > 0 ? total : 1) {}

    // terms done since the last call, at step done of total; true once the
    // poll asks to stop (never without a poll).
    bool Ask(std::int64_t terms, std::int64_t done)
    {
        work_ += terms;
        if (work_ < kTermsPerPoll || !poll_)
            return false;
        work_ = 0;
        stopped_ = poll_(static_cast<int>(100.0 * static_cast<double>(done) / static_cast<double>(total_)));
        return stopped_;
    }
    // Whether the last poll asked said stop: for a caller of a routine that
    // asks as it goes and leaves its result unfinished at a stop.
    bool Stopped() const { return stopped_; }

private:
    const ProgressPoll& poll_;
    std::int64_t total_;
    std::int64_t work_ = 0;
    bool stopped_ = false;
};
