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
#include "platform/safe_file_replacement.h"
#include "platform/temporary_name.h"
#include "sheet/SafeFileName.h"
#include "sheet/SeriesTextFile.h"

namespace {
const char* const kCannotSave = "File could not be saved. Sorry.";

// The refusal of a write that is one of several: the file on a line of its own.
std::string CannotSave(const std::string& path) { return std::string(kCannotSave) + "\n" + path; }

constexpr int kShufflePasses = 51;

// The table's text, made as poll lets it (false: it said stop).
bool MakeMergedTableText(const MergeInputs& inputs, const ProgressPoll& poll, std::string& text);

// Rows made between two asks of a write's poll.
constexpr std::size_t kRowsPerPoll = 1 << 16;

bool StopAsked(const ProgressPoll& poll, std::size_t row, std::size_t rows)
{
    return poll && row % kRowsPerPoll == 0 && poll(static_cast<int>(100.0 * row / std::max<std::size_t>(rows, 1)));
}

enum class Written { kYes, kFailed, kStopped };

// Bytes written between two asks of a write's poll.
constexpr std::size_t kBytesPerPoll = std::size_t{1} << 23;

// Writes text to path as a safe replacement, asking poll (when given)
// between pieces: once it says stop the old file stays as it was.
Written WriteAsPollLets(const std::string& path, const std::string& text, const ProgressPoll& poll)
{
    SafeFileReplacement file(path);
    for (std::size_t at = 0; at < text.size(); at += kBytesPerPoll) {
        if (poll && poll(100))
            return Written::kStopped;
        if (!file.Write(text.data() + at, std::min(kBytesPerPoll, text.size() - at)))
            return Written::kFailed;
    }
    if (poll && poll(100))
        return Written::kStopped;
    return file.Commit() ? Written::kYes : Written::kFailed;
}

// Runs a step that makes a file's text and writes it on the worker, hearing
// Stop through poll (when given). What the step wrote decides: a Stop heard
// only after its file was committed leaves the file written.
Written RunWritingStep(std::size_t rows, const ProgressPoll& poll,
                       const std::function<Written(const ProgressPoll&)>& step)
{
    Written written = Written::kStopped;
    if (!poll)
        RunPumpedStep(rows, [&] { written = step({}); });
    else
        RunStoppableStep(rows, [&](const ProgressPoll& asked) { written = step(asked); }, poll);
    return written;
}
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

std::string WriteMergedTable(const std::string& path, const MergeInputs& inputs, const ProgressPoll& poll,
                             bool* stopped)
{
    // Ten series of a million values make a text of a few hundred MB, made
    // and written while the windows are served.
    const Written written = RunWritingStep(inputs.rowCount, poll, [&](const ProgressPoll& asked) {
        std::string text;
        if (!MakeMergedTableText(inputs, asked, text))
            return Written::kStopped;
        return WriteAsPollLets(path, text, asked);
    });
    if (stopped)
        *stopped = written == Written::kStopped;
    return written == Written::kFailed ? kCannotSave : std::string();
}

namespace {

bool MakeMergedTableText(const MergeInputs& inputs, const ProgressPoll& poll, std::string& text)
{
    text.reserve(inputs.rowCount * 16);
    for (std::size_t i = 0; i < inputs.rowCount; ++i) {
        if (StopAsked(poll, i, inputs.rowCount))
            return false;
        if (inputs.used[0])
            text += FixedText(inputs.series[0][i]);
        for (std::size_t k = 1; k < kMergeRows; ++k)
            if (inputs.used[k])
                text += '\t' + FixedText(inputs.series[k][i]);
        text += "\r\n";
    }
    return true;
}

}  // namespace

std::string WriteMergedModel(const std::string& path, const MergeInputs& inputs, const ConfirmOverwrite& confirm,
                             const ProgressPoll& poll, bool* stopped)
{
    // A model of a million vertices is made and written while the windows
    // are served; its page follows, so that a stopped model leaves none.
    const Written written = RunWritingStep(inputs.rowCount, poll, [&](const ProgressPoll& asked) {
        const std::size_t n = inputs.rowCount;
        std::string text = "o db\r\n\r\n# vertices " + std::to_string(n) + "\r\n# elements " +
                           std::to_string(static_cast<long long>(n) - 1) + "\r\n\r\n";
        for (std::size_t i = 0; i < n; ++i) {
            if (StopAsked(asked, i, 2 * n))
                return Written::kStopped;
            if (inputs.used[0])
                text += "v " + FixedText(inputs.series[0][i], 2);
            for (std::size_t k = 1; k < 3; ++k)
                if (inputs.used[k])
                    text += ' ' + FixedText(inputs.series[k][i], 2);
            text += "\r\n";
        }
        text += "\r\n\r\n\r\ng d\r\n\r\ns 1\r\n\r\n";
        for (std::size_t j = 1; j < n; ++j) {
            if (StopAsked(asked, n + j, 2 * n))
                return Written::kStopped;
            text += "fo  " + std::to_string(j) + "  " + std::to_string(j + 1) + "\r\n";
        }
        return WriteAsPollLets(path, text, asked);
    });
    if (stopped)
        *stopped = written == Written::kStopped;
    if (written == Written::kStopped)
        return {};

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
    if (written == Written::kFailed)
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
    const long stopsBefore = StopsSoFar();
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
    // A Stop pressed after the last file's last poll ends the run here, before
    // a file is asked for.
    if (inputs.ok && reading && reading->FinallyStopped())
        inputs.stopped = true;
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
        if (progress.FinallyStopped())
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
    // The text of the table or model is made under a progress of its own
    // (the run's window, where it shows already), which Stop ends with
    // nothing written.
    RepetitionProgress writing(nullptr, "", 100, false);
    bool stopped = false;
    const std::string message = settings.model
                                    ? WriteMergedModel(*path, inputs, confirm, writing.AsPoll(), &stopped)
                                    : WriteMergedTable(*path, inputs, writing.AsPoll(), &stopped);
    if (stopped) {
        if (shuffling)
            return sayStopped(total);
        if (report)
            AppendStoppedRunNote(*report, files, files, "files", "read; nothing written");
        return false;
    }
    if (!message.empty()) {
        questions.Warn(message);
        return false;
    }
    // A Stop that came after the writing's last look at it found the file
    // written: it is said, not left unsaid.
    if (report)
        AppendStopAfterTheWorkNote(*report, stopsBefore, StoppedAfterTheWorkText(files, "files", "merged"));
    return true;
}
