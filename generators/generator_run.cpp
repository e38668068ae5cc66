/*
 * Turns the caller's hooks into one question, whether the run may go on; a Stop, once seen, is
 * final.
 */
#include "generators/generator_run.h"

#include <utility>

GeneratorRun::GeneratorRun(const GeneratorHooks& hooks, std::int64_t total, std::string items)
    : hooks_(hooks), total_(total > 0 ? total : 0), items_(std::move(items))
{
    if (hooks_.start)
        hooks_.start(total_);
}

bool GeneratorRun::Ask(std::int64_t step)
{
    if (stopped_)
        return false;
    if (hooks_.pump)
        hooks_.pump();
    if (hooks_.progress && total_ > 0)
        hooks_.progress(static_cast<int>(100.0 * static_cast<double>(step) / static_cast<double>(total_)));
    // Asked after the pump, which may be what delivers the Stop. The step is recorded once, for
    // Note.
    if (hooks_.stopped && hooks_.stopped()) {
        stopped_ = true;
        done_ = step;
    }
    return !stopped_;
}

void GeneratorRun::Note(GeneratorOutput& out) const
{
    if (!stopped_)
        return;
    out.stopped = true;
    out.done = done_;
    out.total = total_;
    out.items = items_;
}
