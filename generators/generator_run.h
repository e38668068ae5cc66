#pragma once
// The steps of one generator run as its caller sees them: every few
// thousand steps the hooks pump messages, move the progress and learn of a
// Stop; a stopped run remembers where it ended, for the note it leaves.

#include <cstdint>
#include <string>

#include "generators/model_fields.h"

class GeneratorRun {
public:
    // total: the steps (or other items) the whole run takes.
    GeneratorRun(const GeneratorHooks& hooks, std::int64_t total, std::string items = "steps");

    // Called before step (0-based); false once Stop ended the run there.
    bool Continues(std::int64_t step)
    {
        if (step % kPumpInterval != 0)
            return true;
        return Ask(step);
    }
    // The same at every call, for items that each take long.
    bool ContinuesAt(std::int64_t item) { return Ask(item); }

    bool Stopped() const { return stopped_; }
    // Marks the output of a stopped run with how far it came.
    void Note(GeneratorOutput& out) const;

private:
    bool Ask(std::int64_t step);

    const GeneratorHooks& hooks_;
    std::int64_t total_;
    std::string items_;
    std::int64_t done_ = 0;
    bool stopped_ = false;
};
