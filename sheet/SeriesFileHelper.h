#pragma once
// File-dialog data and the questions of one owner (main window, script
// editor, merge dialog ...) for reading series and label files.

#include <optional>
#include <string>
#include <vector>

#include "sheet/SeriesTextFile.h"
#include "sheet/sheet_progress.h"
#include "sheet/sheet_questions.h"

class SeriesFileHelper {
public:
    // questions may be null: then no dialog opens and nothing is said.
    explicit SeriesFileHelper(const SheetQuestions* questions, const SheetProgress* progress = nullptr);

    // Open dialog, then every number of the chosen file appended to series.
    // 1 when a file was read; 0 when the dialog was cancelled, the read
    // stopped, or the file could not be read whole (which is said in a
    // warning; series then stays as it was).
    int OpenTimeSeriesFile(std::vector<double>& series);

    // Every number of the file appended to series, with the progress shown.
    FileReadStatus ReadSeriesFile(std::vector<double>& series, const std::string& path);

    // Open dialog, then the file's "index TAB text" lines into labels.
    // 1 when a file was read; 0 when cancelled or not readable (said in a
    // warning); labels change only when a file was read.
    int OpenIndexedTextFile(LabelTable& labels);

private:
    std::optional<std::string> Choose(const char* filter);
    int Failed(const std::string& path, FileReadStatus status);
    // read(poll) under the "Open Data" progress with Stop.
    template <class Read>
    FileReadStatus WithProgress(Read&& read);

    const SheetQuestions* questions_;
    const SheetProgress* progress_;
};
