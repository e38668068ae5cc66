#include "sheet/FileMerger.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <optional>
#include <sys/stat.h>

#include "numeric/pumped_step.h"
#include "numeric/progress_poll.h"
#include "numeric/repetition_progress.h"
#include "numeric/stopped_run_note.h"
#include "platform/temporary_name.h"
#include "sheet/SafeFileName.h"
#include "sheet/SeriesTextFile.h"

namespace {
const char* const kCannotSave = "File could not be saved. Sorry.";

// The refusal of a write that is one of several: the file on a line of its own.
std::string CannotSave(const std::string& path) { return std::string(kCannotSave) + "\n" + path; }

constexpr int kShufflePasses = 51;

bool WriteMergedTableNow(const std::string& path, const MergeInputs& inputs);
}

MergeInputs ReadMergeInputs(const std::array<bool, kMergeRows>& ticked,
                            const std::array<std::string, kMergeRows>& paths, const ProgressPoll& poll)
{
    MergeInputs inputs;
    inputs.used = ticked;
    std::size_t shortest = std::numeric_limits<std::size_t>::max();
    const double files = static_cast<double>(std::count(ticked.begin(), ticked.end(), true));
    double done = 0;
    for (std::size_t k = 0; k < kMergeRows; ++k) {
        if (!ticked[k])
            continue;
        // Each file moves its share of the bar; a Stop heard before or
        // inside a file ends the reading with no inputs and no message.
        const ProgressPoll filePoll = poll ? PartOfPoll(poll, 100 * done / files, 100 / files) : ProgressPoll();
        ++done;
        FileReadStatus status = filePoll && filePoll(0) ? FileReadStatus::Stopped : FileReadStatus::Ok;
        if (status == FileReadStatus::Ok)
            status = ReadSeriesText(paths[k], inputs.series[k], filePoll);
        if (status != FileReadStatus::Ok) {
            inputs.stopped = status == FileReadStatus::Stopped;
            if (status == FileReadStatus::CannotOpen)
                inputs.message = "File could not be read: " + paths[k] + ". Sorry.";
            else if (!inputs.stopped)
                inputs.message = FileReadMessage(status) + std::string("\n") + paths[k];
            inputs.series = {};
            return inputs;
        }
        shortest = std::min(shortest, inputs.series[k].size());
        ++inputs.filesRead;
    }
    inputs.rowCount = shortest == std::numeric_limits<std::size_t>::max() ? 0 : shortest;
    inputs.ok = true;
    return inputs;
}

std::string WriteMergedTable(const std::string& path, const MergeInputs& inputs)
{
    // Ten series of a million values make a text of a few hundred MB, made
    // and written while the windows are served.
    bool written = false;
    RunPumpedStep([&] { written = WriteMergedTableNow(path, inputs); });
    return written ? std::string() : kCannotSave;
}

namespace {

bool WriteMergedTableNow(const std::string& path, const MergeInputs& inputs)
{
    std::string text;
    text.reserve(inputs.rowCount * 16);
    for (std::size_t i = 0; i < inputs.rowCount; ++i) {
        if (inputs.used[0])
            text += FixedText(inputs.series[0][i]);
        for (std::size_t k = 1; k < kMergeRows; ++k)
            if (inputs.used[k])
                text += '\t' + FixedText(inputs.series[k][i]);
        text += "\r\n";
    }
    return WriteWholeFile(path, text);
}

}  // namespace

std::string WriteMergedModel(const std::string& path, const MergeInputs& inputs, const ConfirmOverwrite& confirm)
{
    std::string message;
    // The page is named after the model; where the two names together would
    // be longer than the folder takes, the model's name is cut. What is at
    // the page's name is only looked at (a FIFO there is never waited on);
    // the page is the program's own file and replaces a link at its name.
    const std::string page = platform::PathBesideWithSuffix(path, ".html");
    struct stat atPage;
    const bool pageExists = lstat(page.c_str(), &atPage) == 0;
    if (!pageExists || !confirm || confirm(page)) {
        const std::string modelName = path.substr(FolderOf(path).size());
        const std::string html = "<title>MoleculeViewer</title>\r\n<hr>\r\n<applet code=ThreeD.class width=700 "
                                 "height=500>\r\n<param name=model value=" +
                                 modelName + ">\r\n</applet>";
        if (!WriteWholeFile(page, html, LinkAtName::Replace))
            message = CannotSave(page);
    }

    // A model of a million vertices is made and written while the windows
    // are served.
    bool written = false;
    RunPumpedStep([&] {
        const std::size_t n = inputs.rowCount;
        std::string text = "o db\r\n\r\n# vertices " + std::to_string(n) + "\r\n# elements " +
                           std::to_string(static_cast<long long>(n) - 1) + "\r\n\r\n";
        for (std::size_t i = 0; i < n; ++i) {
            if (inputs.used[0])
                text += "v " + FixedText(inputs.series[0][i], 2);
            for (std::size_t k = 1; k < 3; ++k)
                if (inputs.used[k])
                    text += ' ' + FixedText(inputs.series[k][i], 2);
            text += "\r\n";
        }
        text += "\r\n\r\n\r\ng d\r\n\r\ns 1\r\n\r\n";
        for (std::size_t j = 1; j < n; ++j)
            text += "fo  " + std::to_string(j) + "  " + std::to_string(j + 1) + "\r\n";
        written = WriteWholeFile(path, text);
    });
    if (!written)
        message = message.empty() ? CannotSave(path) : message + "\n" + path;
    return message;
}

bool RunMerge(const MergeSettings& settings, const SheetQuestions& questions,
              const ShuffleOnce& shuffleOnce, TOutput* report)
{
    if (settings.shuffle && !shuffleOnce) {
        questions.Warn("Invalid setting: surrogate. Sorry.");
        return false;
    }
    // 51 passes over each series: for files of a million values a run of
    // minutes, shown with Stop (once it has run a while, the reading of the
    // files too), which each pass hears as it goes and the reading before
    // each file. A stopped run writes nothing, as its series are not yet in
    // random order.
    long long files = 0;
    for (bool ticked : settings.ticked)
        files += ticked;
    const long long total = files * kShufflePasses;
    std::optional<RepetitionProgress> shuffling;
    if (settings.shuffle)
        shuffling.emplace(nullptr, "Surrogate...", total, false);
    const auto sayStopped = [report, total](long long done) {
        if (report)
            AppendStoppedRunNote(*report, done, total, "shuffles", "done; nothing written");
        return false;
    };
    // The files read under the shuffle's progress, or one of their own.
    std::optional<RepetitionProgress> reading;
    ProgressPoll readPoll;
    if (shuffling) {
        readPoll = [&shuffling](int) { return !shuffling->Continue(0); };
    } else {
        reading.emplace(nullptr, "Open Data", 100, false);
        readPoll = reading->AsPoll();
    }
    MergeInputs inputs = ReadMergeInputs(settings.ticked, settings.paths, readPoll);
    reading.reset();
    if (inputs.stopped) {
        if (shuffling)
            return sayStopped(0);
        if (report)
            AppendStoppedRunNote(*report, static_cast<long long>(inputs.filesRead), files, "files",
                                 "read; nothing written");
        return false;
    }
    if (!inputs.ok) {
        questions.Warn(inputs.message);
        return false;
    }
    if (settings.shuffle) {
        RepetitionProgress& progress = *shuffling;
        long long done = 0;
        const ProgressPoll poll = [&progress, &done](int) { return !progress.Continue(done); };
        for (std::size_t k = 0; k < kMergeRows; ++k) {
            if (!inputs.used[k])
                continue;
            for (int pass = 0; pass < kShufflePasses && progress.Continue(done); ++pass, ++done)
                if (!shuffleOnce(inputs.series[k], poll))
                    break;
        }
        if (progress.Stopped())
            return sayStopped(done);
    }

    SheetFileDialog dialog;
    dialog.save = true;
    const auto path = questions.ChooseFile(dialog);
    if (!path)
        return false;
    struct stat info;
    if (stat(path->c_str(), &info) == 0 && !questions.AskYesNo("Overwriting existing file?"))
        return false;
    const ConfirmOverwrite confirm = [&questions](const std::string&) {
        return questions.AskYesNo("Overwriting existing file?");
    };
    const std::string message =
        settings.model ? WriteMergedModel(*path, inputs, confirm) : WriteMergedTable(*path, inputs);
    if (!message.empty()) {
        questions.Warn(message);
        return false;
    }
    return true;
}
