#pragma once
// Parameter readers shared by the script's statistics commands: sheet
// column numbers (1..9999), column lists in braces and the data sets the
// commands accept, each refused value noted in the run text.

#include <string>
#include <vector>

#include "script/ScriptRun.h"

// 1..9999: a column the sheet can hold (one beyond its last reads as empty).
const IntRange& SheetColumnRange();
// 0..9999: a column, or 0 for none ("??" reads as 0).
const IntRange& OptionalColumnRange();

// A brace list of column numbers ("{" line, one number per line, "}" line);
// a number outside 1..9999 is noted and makes the parameters invalid.
std::vector<long> ColumnList(ScriptRun& run);

// Notes a value refused on line (counted from 1) unless accepted.
bool CheckValue(ScriptRun& run, long value, const IntRange& range, int line);
