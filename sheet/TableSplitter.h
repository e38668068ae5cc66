#pragma once
// Splits a tab-separated table with a heading line into one text file per
// column, each field on a line of its own, written beside the table.

#include <functional>
#include <string>
#include <vector>

#include "numeric/progress_poll.h"

struct SplitResult {
    bool ok = false;
    bool stopped = false;            // the poll said stop; nothing written
    std::size_t headingsRead = 0;    // stopped once the table was read through: its headings
    std::string message;             // why nothing was written
    std::vector<std::string> files;  // the column files, in column order
};

// File names come from the headings, made safe and unique (and never the
// table itself). Every data row adds one line to every column file, empty
// fields and short rows included, so the files stay aligned row by row.
// The files are complete or untouched: each is written beside its final
// name and renamed at the end. A table of more data rows than a column
// holds is refused before anything is written. The poll hears how far the
// split has come as it goes, and may stop it.
SplitResult SplitTableFile(const std::string& path, const ProgressPoll& poll = {});

// What a stopped split tells the user: how far it came ("0 of 1 file read;
// nothing written.", or once the table was read "1 of 1 file read; 0 of 40
// column files written.").
std::string StoppedSplitText(const SplitResult& result);

// A column file kept in memory: the name it would have and its bytes.
struct ColumnFileText {
    std::string path;
    std::string bytes;
};

// While set, a split keeps its column files in files (emptied at each
// split, filled only when the split succeeds) and writes nothing to disk,
// for a harness that splits thousands of tables a minute. Null: on disk.
void KeepColumnFilesInMemoryForTesting(std::vector<ColumnFileText>* files);
