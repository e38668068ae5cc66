#pragma once
// What the coverage check of the responsiveness table reads besides the
// rows (long_run_coverage_test.cpp): the commands, run buttons and script
// keywords whose work stays short, with the reason; those made stoppable
// on another branch, with the row they will have; and those seen to run
// long that have no row yet, with what was seen.

#include <vector>

struct LongRunBound {
    const char* item;
    // What bounds the work, and the longest time seen at that bound.
    const char* reason;
};

struct LongRunElsewhere {
    const char* item;
    const char* row;  // the row of the responsiveness table that will cover it
};

struct LongRunUnrowed {
    const char* item;
    const char* seen;  // how long it ran, on what
};

const std::vector<LongRunBound>& LongRunBounds();
const std::vector<LongRunElsewhere>& LongRunMadeStoppableElsewhere();
const std::vector<LongRunUnrowed>& LongRunsWithoutRow();
// Long runs whose entry is still allowed while busy, made refused on the
// branch that owns their file.
const std::vector<const char*>& RefusedOnAnotherBranch();
