/*
 * Builds the whole text in memory and hands it to WriteWholeFile in one call. WriteSeriesText gets
 * its path from the caller, while the two Save functions get theirs from ChooseSaveFile, which
 * settles the overwrite question before a number is formatted. Where positions are given, Range
 * turns them into bounds that the loops use without checking again.
 */
#include "sheet/SeriesTextWriter.h"

#include <sys/stat.h>

#include "numeric/pumped_step.h"
#include "sheet/WholeFileWriter.h"

namespace {

const char* const kCannotSave = "File could not be saved. Sorry.";

bool Exists(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

void Say(const SheetQuestions* questions, const std::string& text, const std::string& caption)
{
    if (questions && questions->warn)
        questions->warn(text, caption);
}

std::optional<std::string> ChooseSaveFile(const SheetQuestions& questions, const char* title)
{
    SheetFileDialog dialog;
    dialog.title = title;
    dialog.filter = "Data (*.dat)|*.dat|Text Files (*.txt)|*.txt|All Data (*.*)|*.*|";
    dialog.defaultExtension = "dat";
    dialog.save = true;
    auto path = questions.ChooseFile(dialog);
    // Cancelling the dialog and declining the overwrite both come back as nullopt, so the callers
    // return 0 without a warning.
    if (path && Exists(*path) && !questions.AskYesNo("Overwriting existing file?"))
        return std::nullopt;
    return path;
}

// 0-based half-open range of the 1-based inclusive positions.
void Range(std::size_t size, long first, long last, std::size_t& from, std::size_t& to)
{
    // For 10 values, first 3 and last 5 give from 2 and to 5: elements 2, 3 and 4. With first 12,
    // from becomes 11 and is pulled back to 10, an empty range; otherwise to - from would wrap to
    // a huge unsigned count.
    from = first < 1 ? 0 : static_cast<std::size_t>(first - 1);
    to = (last < 0 || static_cast<std::size_t>(last) > size) ? size : static_cast<std::size_t>(last);
    if (from > to)
        from = to;
}

// The text of a long series (a million values take a few tenths of a
// second) is made while the windows are served.
std::string OnePerLine(const std::vector<double>& series, std::size_t from, std::size_t to)
{
    std::string text;
    RunPumpedStep(to - from, [&] {
        text.reserve((to - from) * 14);
        for (std::size_t i = from; i < to; ++i)
            text.append(FixedText(series[i])).append("\r\n");
    });
    return text;
}

}  // namespace

int WriteSeriesText(const std::vector<double>& series, const std::string& path, long first, long last,
                    int askBeforeOverwrite, long perRow, const SheetQuestions* questions)
{
    // Without questions nobody can agree, so an existing file stays and the result is 0.
    if (askBeforeOverwrite && Exists(path) && !(questions && questions->AskYesNo("Overwriting existing file?")))
        return 0;
    std::size_t from, to;
    Range(series.size(), first, last, from, to);
    std::string text;
    if (perRow <= 0) {
        text = OnePerLine(series, from, to);
    } else {
        const auto n = static_cast<std::size_t>(perRow);
        RunPumpedStep(to - from, [&] {
            // With 7 values and perRow 3, rows start at 0 and 3; at 6 the test 6 + 3 <= 7 fails
            // and the seventh value is left out.
            for (std::size_t row = from; row + n <= to; row += n) {
                for (std::size_t k = 0; k < n; ++k)
                    text.append(FixedText(series[row + k])).append(k + 1 < n ? "\t" : "\r\n");
            }
        });
    }
    if (!WriteWholeFile(path, text)) {
        Say(questions, "File could not be saved. Maybe the temp directory is missing. Sorry.", "Sorry");
        return 0;
    }
    return 1;
}

int SaveSeriesAsText(const std::vector<double>& series, long first, long last, const SheetQuestions& questions)
{
    const auto path = ChooseSaveFile(questions, "Save Time Series");
    if (!path)
        return 0;
    std::size_t from, to;
    Range(series.size(), first, last, from, to);
    if (!WriteWholeFile(*path, OnePerLine(series, from, to))) {
        questions.Warn(kCannotSave);
        return 0;
    }
    return 1;
}

int SaveColumnText(const std::vector<double>& series, long perRow, const SheetQuestions& questions)
{
    const auto path = ChooseSaveFile(questions, "Save Column");
    if (!path)
        return 0;
    // A row of fewer than one value would divide by zero; it is one value.
    const auto n = static_cast<std::size_t>(perRow < 1 ? 1 : perRow);
    std::string text;
    RunPumpedStep(series.size(), [&] {
        // i + 1 counts the values so far: 5 values with perRow 2 are followed by TAB, CR LF, TAB,
        // CR LF, TAB.
        for (std::size_t i = 0; i < series.size(); ++i)
            text.append(FixedText(series[i])).append((i + 1) % n == 0 ? "\r\n" : "\t");
    });
    if (!WriteWholeFile(*path, text)) {
        questions.Warn(kCannotSave);
        return 0;
    }
    return 1;
}
