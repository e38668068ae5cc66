#pragma once
// The commands, run buttons and script keywords whose work stays short, with
// the reason, and those made stoppable on another branch with the row they
// will have (see long_run_coverage_test.cpp).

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

const std::vector<LongRunBound>& LongRunBounds();
const std::vector<LongRunElsewhere>& LongRunMadeStoppableElsewhere();
