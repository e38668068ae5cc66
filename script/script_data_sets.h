#pragma once
// The interpreter's program-wide series: the ten data sets and the work
// areas of particular commands. A run never clears them, so what one run
// or one file of a file loop leaves in them is there for the next.

#include <array>
#include <cstdint>
#include <vector>

#include "numeric/series.h"

inline constexpr int kScriptDataSetCount = 10;

// Data set 1 is gScriptDataSets[0].
extern std::array<Series, kScriptDataSetCount> gScriptDataSets;

// Work areas: A also carries the LoadAllIntoOne file codes and the
// script's regression core. (The count table of the stacking command is
// made for each run of it.)
extern Series gScriptScratchA;
extern Series gScriptScratchB;
extern Series gScriptScratchC;

// Data set n, counted from 1 (1..10).
Series& ScriptDataSet(int n);
