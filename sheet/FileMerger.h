#pragma once
// Merges up to ten series files into one tab-separated table, or the first
// three into a 3-D polyline model (a small subset of the Wavefront OBJ text
// format) with an HTML page that names it for a viewer.

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "numeric/progress_poll.h"
#include "sheet/WholeFileWriter.h"
#include "sheet/sheet_questions.h"

class TOutput;

inline constexpr std::size_t kMergeRows = 10;

struct MergeInputs {
    bool ok = false;
    bool stopped = false;                               // the poll said stop
    std::size_t filesRead = 0;                          // ticked files read whole
    std::string message;                                // which file could not be read
    std::array<bool, kMergeRows> used{};
    std::array<std::vector<double>, kMergeRows> series;
    std::size_t rowCount = 0;                           // shortest series among the used rows
};

// Reads every ticked row's file, each no further than a column holds. A
// file that cannot be read stops here, so nothing is written. poll, when
// given, is asked before each file and as each is read: true ends the
// reading with no inputs and no message (stopped).
MergeInputs ReadMergeInputs(const std::array<bool, kMergeRows>& ticked,
                            const std::array<std::string, kMergeRows>& paths, const ProgressPoll& poll = {});

// Question asked before a file is replaced; true means go on.
using ConfirmOverwrite = std::function<bool(const std::string& path)>;

// Writes the table (one line per row, the used rows' values TAB-separated).
// Returns "" or the message of a failed write. poll, when given, is asked
// as the text is made; once it says stop nothing is written, "" is
// returned and stopped (when given) is set.
std::string WriteMergedTable(const std::string& path, const MergeInputs& inputs, const ProgressPoll& poll = {},
                             bool* stopped = nullptr);

// Writes the model to path and the viewer page to path + ".html" (asking
// before the page replaces a file). Returns "" or the message of a failed
// write. poll and stopped as for the table: a stopped model writes no model.
std::string WriteMergedModel(const std::string& path, const MergeInputs& inputs, const ConfirmOverwrite& confirm,
                             const ProgressPoll& poll = {}, bool* stopped = nullptr);

struct MergeSettings {
    std::array<bool, kMergeRows> ticked{};
    std::array<std::string, kMergeRows> paths{};
    bool shuffle = false;  // "Surrogat: Dateien durcheinander würfeln"
    bool model = false;    // "3-D Objekt"
};

// Puts a series into random order once, asking poll as it goes; false when
// the poll asked to stop (the series is then in no order to keep).
using ShuffleOnce = std::function<bool(std::vector<double>&, const ProgressPoll&)>;

// One "Starten" run of the merge dialog: reads the ticked files (an
// unreadable one is reported and ends the run before anything is asked or
// written), shuffles each series 51 times with shuffleOnce when asked, asks
// for the output file and before replacing one, and writes. True when the
// output was written.
// A stopped read, shuffle or write writes nothing and says so in the
// report, when given.
bool RunMerge(const MergeSettings& settings, const SheetQuestions& questions, const ShuffleOnce& shuffleOnce,
              TOutput* report = nullptr);
