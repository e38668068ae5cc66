/*
 * Holds the series that script commands share, and maps set numbers to array slots.
 */
#include "script/script_data_sets.h"

std::array<Series, kScriptDataSetCount> gScriptDataSets;
Series gScriptScratchA;
Series gScriptScratchB;
Series gScriptScratchC;

// at() throws std::out_of_range for numbers outside 1..10; 0 wraps to a huge index and throws too.
Series& ScriptDataSet(int n) { return gScriptDataSets.at(static_cast<std::size_t>(n - 1)); }
