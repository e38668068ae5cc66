#pragma once
// Reading a coding file of the pattern analysis from disk, buffer by
// buffer: its records go straight into the pattern series, so the text is
// never held whole.

#include <climits>
#include <cstddef>
#include <string>

#include "complexity/pattern_analysis.h"
#include "numeric/progress_poll.h"
#include "sheet/BufferedFileReader.h"

// Ranks and counts are 32-bit: no more records than they can count.
inline constexpr std::size_t kMostCodingRecords = INT_MAX;

// What a file that holds more says.
inline constexpr const char* kTooManyCodingRecords =
    "The file holds more than 2147483647 time points, more than the pattern analysis can count. Sorry.";

// The records of the file, as ReadCodingRecords reads its text, appended
// to lists. Unless the status is Ok the lists stay as they were: the file
// cannot be opened, another program kept writing it while it was read, the
// poll said stop, it holds more than kMostCodingRecords records taken
// (TooLarge) or their series would pass the memory budget (NoMemory).
FileReadStatus ReadCodingFile(const std::string& path, long t1, long t2, PatternLists& lists,
                              const ProgressPoll& poll = {});
