#pragma once
// The file that box counting reads: the series reader's numbers give the
// count N, and the first N numbers of the same bytes read as a text stream
// (numbers between white space) are the series, with their range.

#include <climits>
#include <cstddef>
#include <string>

#include "numeric/progress_poll.h"
#include "numeric/series.h"
#include "sheet/BufferedFileReader.h"

// Box counting counts boxes in int: no more vectors, so no more values.
inline constexpr std::size_t kMostBoxCountValues = INT_MAX;

// What a file that holds more says.
inline constexpr const char* kTooManyBoxCountValues =
    "The file holds more than 2147483647 numbers, more than box counting can count. Sorry.";

struct BoxCountFile {
    FileReadStatus status = FileReadStatus::CannotOpen;
    long long count = 0;  // N: the numbers of the file by the series reader's rule
    Series series;        // the first of them as a text stream reads them (fewer when it fails first)
    double smallest = 0, largest = 0;
};

// Both readings in two passes over one open file, which count only while
// the file stays as it was (see ReadUnchanged); the values are never held
// as text. A file of more than kMostBoxCountValues numbers is refused
// (TooLarge), as is a series that would pass the memory budget (NoMemory);
// the poll hears how far the reading has come and may stop it.
BoxCountFile ReadBoxCountFile(const std::string& path, const ProgressPoll& poll = {});
