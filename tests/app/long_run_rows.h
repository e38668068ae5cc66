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
