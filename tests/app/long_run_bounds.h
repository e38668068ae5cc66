#pragma once
// What the coverage check of the responsiveness table reads besides the
// rows (long_run_coverage_test.cpp): the commands, run buttons and script
// keywords whose work stays short, with the reason, and those seen to run
// long that have no row yet, with what was seen.

#include <vector>

struct LongRunBound {
    const char* item;
    // What bounds the work, and the longest time seen at that bound.
    const char* reason;
};

struct LongRunUnrowed {
    const char* item;
    const char* seen;  // how long it ran, on what
};

const std::vector<LongRunBound>& LongRunBounds();
const std::vector<LongRunUnrowed>& LongRunsWithoutRow();
