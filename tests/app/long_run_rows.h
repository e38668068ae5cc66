#pragma once
// What the rows of the responsiveness table run, for the check that every
// command, run button and script keyword has a row or a reason it stays
// short.

#include <string>
#include <vector>

struct LongRunRowCover {
    std::string row;
    std::vector<std::string> covers;
};

std::vector<LongRunRowCover> LongRunRowCovers();

// The rows of the responsiveness and pieces tables run in the ordinary run
// as a sample of about one row in this many, drawn from the commit
// (support/ci_sample.h); make check-all runs every row.
inline constexpr unsigned kLongRunSample = 4;
