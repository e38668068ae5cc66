#include "script/ScriptRun.h"

#include <optional>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <new>
#include <optional>
#include <sys/stat.h>

#include "numeric/MatrixException.h"
#include "numeric/TDataVerwaltenNew.h"
#include "numeric/TOutput.h"
#include "numeric/message_pump.h"
#include "numeric/missing_value.h"
#include "numeric/repetition_progress.h"
#include "numeric/stopped_run_note.h"
#include "platform/clipboard_text.h"
#include "platform/command_failure.h"
#include "platform/messages.h"
#include "platform/questions.h"
#include "platform/stop_state.h"
#include "script/script_data_sets.h"
#include "script/script_file_search.h"
#include "script/script_keyword_table.h"
#include "sheet/SeriesFileHelper.h"
#include "sheet/SheetImports.h"
#include "sheet/THexdraVer6Window.h"
#include "sheet/column_store.h"
#include "sheet/memory_budget.h"
#include "sheet/sheet_questions.h"
#include "sheet/worksheet_files.h"

namespace {

// The longest pattern line of each header.
constexpr std::size_t kDoForAllPatternLimit = 899;

// From this many files on, a file loop shows its progress with Stop; fewer
// end soon unless a command runs long, and such a command shows its own.
constexpr std::size_t kFilesWithProgress = 10;

std::string Format(const char* format, std::va_list args)
{
    std::va_list copy;
    va_copy(copy, args);
    const int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (n <= 0)
        return std::string();
    std::string text(static_cast<std::size_t>(n) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), format, args);
    text.resize(static_cast<std::size_t>(n));
    return text;
}

std::string Printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Printf(const char* format, ...)
{
    std::va_list args;
    va_start(args, format);
    std::string text = Format(format, args);
    va_end(args);
    return text;
}

bool FileExists(const std::string& path)
{
    struct stat info;
    return ::lstat(path.c_str(), &info) == 0;
}

}  // namespace

// The sheet's questions for the length of a run: each Yes/No question is
// asked once and its answer kept, so a file loop does not ask per file.
struct ScriptRun::QuestionsOverride {
    ColumnStore& store;
    const SheetQuestions* previous;
    SheetQuestions questions;

    QuestionsOverride(ColumnStore& s, ScriptRun& run) : store(s), previous(s.Questions())
    {
        if (previous)
            questions = *previous;
        auto ask = questions.askYesNo;
        questions.askYesNo = [&run, ask](const std::string& text, const std::string& caption) {
            if (!ask)
                return false;
            auto found = run.state_.answers.find("sheet:" + text);
            if (found != run.state_.answers.end())
                return found->second;
            const bool yes = ask(text, caption);
            run.state_.answers["sheet:" + text] = yes;
            return yes;
        };
        store.SetQuestions(&questions);
    }
    ~QuestionsOverride() { store.SetQuestions(previous); }
};

ScriptRun::ScriptRun(const ScriptKeywordTable& table, std::vector<std::string> lines, const ScriptServices& services)
    : table_(table), services_(services)
{
    state_.lines = std::move(lines);
    state_.lineCount = static_cast<int>(state_.lines.size());
}

ScriptRun::~ScriptRun() { delete questionsOverride_; }

ColumnStore& ScriptRun::Store() { return services_.sheet ? services_.sheet->Store() : SheetColumnStore(); }

WorkSheetFiles* ScriptRun::Files() const { return services_.sheet ? &services_.sheet->Files() : services_.files; }

SheetImports* ScriptRun::Imports() const { return services_.sheet ? &services_.sheet->Imports() : services_.imports; }

TDataVerwaltenNew& ScriptRun::Workspace()
{
    if (!services_.workspace) {
        static TDataVerwaltenNew fallback(nullptr, nullptr);
        return fallback;
    }
    return *services_.workspace;
}

SeriesFileHelper& ScriptRun::SeriesFiles()
{
    if (!services_.seriesFiles) {
        static SeriesFileHelper fallback(nullptr);
        return fallback;
    }
    return *services_.seriesFiles;
}

FileReadStatus ScriptRun::ReadSeriesFile(Series& series, const std::string& path)
{
    const FileReadStatus status = SeriesFiles().ReadSeriesFile(series, path);
    if (status == FileReadStatus::Stopped && services_.report)
        AppendStoppedRunNote(*services_.report, 0, 1, "files", "read");
    return status;
}

int ScriptRun::WrittenLineCount() const
{
    // The editor's text ends in a line end, after which it counts one more
    // (empty) line that nobody wrote.
    int count = state_.lineCount;
    while (count > 0 && state_.lines[static_cast<std::size_t>(count - 1)].find_first_not_of(" \t\r\n") ==
                            std::string::npos)
        --count;
    return count;
}

std::string ScriptRun::LineAt(int index) const
{
    if (index < 0 || index >= state_.lineCount)
        return std::string();
    return CutScriptLine(state_.lines[static_cast<std::size_t>(index)], kScriptLineLimit);
}

// --- run

void ScriptRun::Run()
{
    // Memory that runs out in the run's own work between its lines (its
    // setup, the loops over lines and files) ends the run, said as a
    // command's failure is. That work changes no data, so the failure is
    // answered where it is caught: the lines done keep their work, and the
    // scope around the run takes nothing back. Each file's load is a step
    // of its own.
    try {
        RunAll();
    } catch (const std::exception& e) {
        const platform::CommandUndoScope answered(&Store().Keeper());
        AbortRun(e);
        EndRun(false);
    }
    delete questionsOverride_;
    questionsOverride_ = nullptr;
}

void ScriptRun::RunAll()
{
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    questionsOverride_ = new QuestionsOverride(Store(), *this);
    if (services_.report)
        SendCtrlEnd(*services_.report);
    // The script's own notes (how many lines or files it got to) stand
    // under a heading of the script, not in the last section a command wrote.
    const StoppedRunHeading heading(services_.report, "Script");
    OpenTextFile(local.tm_hour, local.tm_min, local.tm_sec);
    Writef("\r\n\r\nSyntaxStart: %02i:%02i:%02i\r\n\r\n", local.tm_hour, local.tm_min, local.tm_sec);

    ReadHeader();
    if (!state_.fileLoop)
        PassOverLines();
    else if (StartFileSearch())
        PassOverFiles();
    EndRun(!state_.aborted);
}

void ScriptRun::AbortRun(const std::exception& e) noexcept
{
    const std::string said = SaidFailure(e);
    const char* text = said.empty() ? platform::kOutOfMemoryText : said.c_str();
    try {
        if (services_.report && state_.textFileHandle >= 0) {
            const std::size_t length = std::strlen(text);
            const bool sentence = length > 0 && text[length - 1] == '.';
            Abort(Printf(sentence ? "%s Run stopped.\r\n" : "%s; run stopped.\r\n", text));
        } else {
            platform::MessageBox(services_.owner, text, "Warning", platform::MB_OK | platform::MB_ICONWARNING);
        }
    } catch (...) {
        // Not even that could be said: the run ends all the same.
    }
    state_.aborted = true;
}

void ScriptRun::OpenTextFile(int hour, int minute, int second)
{
    state_.runId = hour * 10000 + minute * 100 + second;
    if (!services_.report)
        return;
    // A run never empties the text file of an earlier run (the same
    // second, or the same time on another day). The ids from the last run's
    // time up to the one it took were all taken then, so a run within that
    // range looks on from there instead of testing each of them again.
    static struct {
        int first = -1;
        int taken = -1;
        std::string path;
    } last;
    const int first = state_.runId;
    if (first >= last.first && first <= last.taken && TOutput::TextFilePath(last.taken) == last.path &&
        FileExists(last.path))
        state_.runId = last.taken + 1;
    while (FileExists(TOutput::TextFilePath(state_.runId)))
        ++state_.runId;
    last.first = first;
    last.taken = state_.runId;
    last.path = TOutput::TextFilePath(state_.runId);
    state_.textFileHandle = services_.report->TextFile("", state_.runId, kTextFileOpen, 0);
    state_.textFileOpened = state_.textFileHandle >= 0;
}

void ScriptRun::EndRun(bool withEndLine)
{
    // Every line is done and kept: the end of the run fails none of them.
    if (withEndLine)
        platform::AfterTheLastChange([&] {
            std::time_t now = std::time(nullptr);
            std::tm local{};
            localtime_r(&now, &local);
            if (state_.openTable && services_.report)
                services_.report->TableRow("", kTableClose);
            Writef("\r\n\r\nSyntaxEnd: %02i:%02i:%02i\r\n\r\n", local.tm_hour, local.tm_min, local.tm_sec);
        });
    if (!services_.report || !state_.textFileOpened)
        return;
    platform::AfterTheLastChange([&] {
        if (state_.textFileHandle >= 0)
            services_.report->TextFile("", state_.runId, kTextFileClose, state_.textFileHandle);
        else
            services_.report->LinkTextFile(state_.runId);  // what was written before the failure
    });
    state_.textFileHandle = -1;
}

void ScriptRun::ReadHeader()
{
    keyword_ = "DoForAll";
    state_.lineIndex = 0;
    std::string line = LineAt(0);
    int offset = 0;
    if (line.find("DoForAll") != std::string::npos) {
        const std::string& pattern = state_.lineCount > 1 ? state_.lines[1] : std::string();
        state_.lineIndex = 1;
        if (ScriptLineLength(pattern) > kDoForAllPatternLimit)
            NoteRefused("a line of " + std::to_string(ScriptLineLength(pattern)) + " characters",
                        "at most " + std::to_string(kDoForAllPatternLimit) + " characters");
        else
            state_.pattern = pattern;
        line = state_.lineCount > 2 ? CutScriptLine(state_.lines[2], kDoForAllPatternLimit) : std::string();
        state_.quiet = line.find("Quite") != std::string::npos;
        state_.qltImport = line.find("ImportQLT") != std::string::npos;
        state_.fileLoop = true;
        offset = 2;
    }
    if (line.find("LoadAllIntoOne") != std::string::npos) {
        keyword_ = "LoadAllIntoOne";
        state_.lineIndex = offset + 1;
        const std::string pattern = state_.lineIndex < state_.lineCount ? state_.lines[state_.lineIndex] : "";
        state_.pattern.clear();
        if (ScriptLineLength(pattern) > kScriptLineLimit)
            NoteRefused("a line of " + std::to_string(ScriptLineLength(pattern)) + " characters",
                        "at most " + std::to_string(kScriptLineLimit) + " characters");
        else
            state_.pattern = pattern;
        if (LineAt(offset + 2).find("Quite") != std::string::npos)
            state_.quiet = true;
        state_.lineIndex = offset + 2;
        const long code = Integer(ScriptBuffer::kParameter, IntBetween(0, kMaxDataColumns - 1));
        state_.codeColumn = ParametersValid() ? static_cast<int>(code) : 0;
        state_.fileLoop = true;
        state_.loadAll = true;
    }
    state_.lineIndex = 0;
    state_.parameter.clear();
    parametersValid_ = true;
}

bool ScriptRun::StartFileSearch()
{
    std::vector<ScriptFileMatch> found;
    if (!state_.pattern.empty())
        found = FindScriptFiles(state_.pattern);
    if (found.empty() || found.front().name.size() < 2 || found.front().size == 0) {
        Write("\r\nError, no file found!");
        return false;
    }
    files_.clear();
    for (const ScriptFileMatch& m : found)
        files_.push_back(m.path);
    return true;
}

// While the file loop's own bar shows, the loads show none: a dialog made
// and dropped for every file would flash, and the windows dropped stay until
// the loop has ended, their messages piling up in the queue.
class ScriptRun::QuietLoads {
public:
    QuietLoads(WorkSheetFiles* files, SheetImports* imports, bool quiet)
        : files_(quiet ? files : nullptr), imports_(quiet ? imports : nullptr)
    {
        if (files_)
            std::swap(files_->progress, filesProgress_);
        if (imports_)
            std::swap(imports_->progress, importsProgress_);
    }
    ~QuietLoads()
    {
        if (files_)
            std::swap(files_->progress, filesProgress_);
        if (imports_)
            std::swap(imports_->progress, importsProgress_);
    }
    QuietLoads(const QuietLoads&) = delete;
    QuietLoads& operator=(const QuietLoads&) = delete;

private:
    WorkSheetFiles* files_;
    SheetImports* imports_;
    SheetProgress filesProgress_, importsProgress_;
};

void ScriptRun::PassOverFiles()
{
    // Stop, in the loop's progress or in a command's own, ends the loop
    // after the file in hand; the report says how many files were done.
    const long long total = static_cast<long long>(files_.size());
    RepetitionProgress progress(nullptr, "Script...", total, files_.size() >= kFilesWithProgress);
    // Every stop ends the loop after the file in hand: the run's note counts the files.
    StoppedRunCount count([&progress] { return progress.StopPressed(); });
    const QuietLoads quiet(Files(), Imports(), files_.size() >= kFilesWithProgress);
    // A file that cannot be loaded gets no pass (the sheet still holds the
    // previous file); the loop goes on with the next one, and the run says
    // at its end how many were left out.
    long long done = 0;
    int notLoaded = 0;
    for (const std::string& path : files_) {
        if (!progress.Continue(done) || StopRequested())
            break;
        ++done;
        // Each file's load is a step of its own, as each line is: memory
        // that runs out in it takes back that load alone, and the files
        // before keep what their lines did.
        bool loaded = false;
        {
            const platform::CommandUndoScope load(&Store().Keeper());
            try {
                state_.currentFile = path;
                loaded = LoadCurrentFile();
                if (!loaded) {
                    Writef("\r\nError, file could not be loaded: %s\r\n", path.c_str());
                    ++notLoaded;
                } else if (!state_.quiet) {
                    Writef("%s\r", path.c_str());
                }
            } catch (const std::exception& e) {
                AbortRun(e);
            }
        }
        if (state_.aborted)
            break;
        if (!loaded)
            continue;
        PassOverLines();
        if (state_.aborted)
            break;
    }
    // The files' lines are done and kept: what is said of the loop fails none of them.
    platform::AfterTheLastChange([&] {
        if (notLoaded > 0)
            Writef("\r\nFiles that could not be loaded: %i\r\n", notLoaded);
        const bool stopped = progress.Stopped() || progress.FinallyStopped();
        if (stopped && !state_.aborted && services_.report)
            count.Note(*services_.report, done, total, "files");
    });
}

bool ScriptRun::LoadCurrentFile()
{
    WorkSheetFiles* files = Files();
    if (!files)
        return false;
    const std::string& path = state_.currentFile;
    if (state_.loadAll) {
        if (state_.codeColumn != 0)
            AddCodeColumns();
        if (!files->LoadWorkSheet(path, 0, 1))
            return false;
        if (state_.codeColumn != 0) {
            AddCodeColumns();
            const Series& codes = ScriptDataSet(1);
            gScriptScratchA.clear();
            gScriptScratchA.reserve(codes.size());
            double file = 0;
            for (double c : codes) {
                if (c == 1.0)
                    file += 1;
                gScriptScratchA.push_back(file);
            }
            StoreColumn(gScriptScratchA, "code2", state_.codeColumn + 1);
        }
        return true;
    }
    if (state_.qltImport)
        return Imports() && Imports()->ImportQltSheet(path, 1) != 0;
    return files->LoadWorkSheet(path, 1, 0) != 0;
}

void ScriptRun::AddCodeColumns()
{
    // Numbers the rows that no file code covers yet from 1, so each file's
    // rows count 1, 2, ... in "code1".
    ColumnStore& store = Store();
    Series& codes = ScriptDataSet(1);
    store.GetColumn(codes, state_.codeColumn, 1, 1, -1, 0);
    const long rows = store.GetNumRows();
    for (long k = 1; static_cast<long>(codes.size()) < rows; ++k)
        codes.push_back(static_cast<double>(k));
    StoreColumn(codes, "code1", state_.codeColumn);
}

const std::vector<unsigned short>& ScriptRun::MatchingTests(const std::string& line)
{
    auto found = matchingTests_.find(line);
    if (found != matchingTests_.end())
        return found->second;
    std::vector<unsigned short> tests;
    const auto& entries = table_.Entries();
    for (std::size_t k = 0; k < entries.size(); ++k)
        if (entries[k].Matches(line))
            tests.push_back(static_cast<unsigned short>(k));
    return matchingTests_.emplace(line, std::move(tests)).first->second;
}

void ScriptRun::PassOverLines()
{
    const auto& entries = table_.Entries();
    for (int i = 0; i < state_.lineCount && !state_.aborted;) {
        // Closing the program ends the script after the command in hand (a
        // Stop ends only that command).
        if (platform::StopOfRunRequested()) {
            // Only empty lines left: the stopped command's note says it all.
            const int written = WrittenLineCount();
            if (services_.report && i < written)
                platform::AfterTheLastChange(
                    [&] { AppendStoppedRunNote(*services_.report, i, written, "script lines", "run"); });
            return;
        }
        state_.lineIndex = i;
        state_.line = LineAt(i);
        // Every test in turn against the line buffer; a command that reads
        // its parameter lines into the buffer leaves their text for the
        // tests after it.
        for (std::size_t k = 0; k < entries.size();) {
            const std::vector<unsigned short>& tests = MatchingTests(state_.line);
            const auto next = std::lower_bound(tests.begin(), tests.end(), k);
            if (next == tests.end())
                break;
            RunCommand(entries[*next]);
            if (state_.aborted)
                return;
            k = static_cast<std::size_t>(*next) + 1;
        }
        i = state_.lineIndex + 1;
    }
}

void ScriptRun::RunCommand(const ScriptKeyword& entry)
{
    keyword_ = entry.keyword;
    parametersValid_ = true;
    const int commandLine = state_.lineIndex + 1;
    if (!entry.handler) {
        Abort(Printf("Line %i: \"%s\" is not available yet; run stopped.\r\n", commandLine, entry.keyword));
        return;
    }
    // A command's stopped-run note stands under a heading of the command,
    // and says what the run did then.
    std::optional<StoppedRunHeading> heading;
    std::optional<StoppedRunStep> step;
    long stopsBefore = 0;
    bool ranOutOfMemory = false;
    {
        // A command whose memory ran out leaves the sheet as it was; the
        // lines before it keep what they did. The scope stands before the
        // command's own setup, so that a failure there is answered too.
        const platform::CommandUndoScope undo(&Store().Keeper());
        // Nothing a command throws may escape the run: the run stops and says why.
        try {
            heading.emplace(services_.report, entry.keyword);
            step.emplace(entry.keyword, [this] { return FollowedByTheRun(); });
            // A Stop ends only the command it came in, which has heard it or
            // noted it: the next one starts afresh, unless the whole run is to
            // end or the file loop around the commands ends at it.
            if (!platform::StopOfRunRequested() && !StopEndsACountedLoop())
                platform::gStopRequested = 0;
            stopsBefore = StopsSoFar();
            platform::TakeStopHeard();
            // The cells the command reserves are booked until it ends.
            ColumnStore::Reservation booking(Store());
            platform::CommandStarts();
            entry.handler(*this);
        } catch (const MatrixException& e) {
            AbortLine(commandLine, entry.keyword, e.Message());
        } catch (const std::exception& e) {
            const std::string said = SaidFailure(e);
            AbortLine(commandLine, entry.keyword, said.empty() ? platform::kOutOfMemoryText : said.c_str());
        }
        ranOutOfMemory = undo.RanOutOfMemory();
    }
    const bool heard = platform::TakeStopHeard();
    // The line is done and kept: what is shown and said of it now fails no
    // change of it, nor of the lines before (the run's own scope would take
    // them all back).
    platform::AfterTheLastChange([&] {
        if (ranOutOfMemory && Sheet())
            Sheet()->RefreshGrid();
        if (!state_.aborted)
            NoteStopAfterTheStep(stopsBefore, heard);
    });
}

// A Stop that came while a command ran is said under the command's
// heading, never left unsaid, where the command wrote no note of it. One
// that came after the command's last look at Stop (in its last pumps, or
// where it has none) found its work done and kept; one the command heard
// ended it early, and is said so. After the last command that is the end
// of the script; after an earlier one a Stop ended only that command, so
// the run goes on with the next line, while a close ends the run there
// (the line loop hears it).
void ScriptRun::NoteStopAfterTheStep(long stopsBefore, bool heard)
{
    if (!services_.report)
        return;
    const int written = WrittenLineCount();
    const int done = state_.lineIndex + 1;
    const bool last = done >= written;
    const std::string followed = FollowedByTheRun();
    if (heard)
        AppendStopAfterTheWorkNote(*services_.report, stopsBefore,
                                   StoppedDuringAStepText(done, written, "script lines", "run", keyword_, followed));
    else if (last)
        AppendStopAfterTheWorkNote(*services_.report, stopsBefore,
                                   StoppedAfterTheWorkText(written, "script lines", "run"));
    else
        AppendStopAfterTheWorkNote(*services_.report, stopsBefore,
                                   StoppedAfterAStepText(done, written, "script lines", "run", keyword_, followed));
}

std::string ScriptRun::FollowedByTheRun() const
{
    const int done = state_.lineIndex + 1;
    if (done >= WrittenLineCount())
        return std::string();
    return platform::StopOfRunRequested() ? std::string("the run ended there")
                                          : "the run went on with line " + std::to_string(done + 1);
}

// --- parameter lines

std::string& ScriptRun::NextLine(ScriptBuffer into)
{
    ++state_.lineIndex;
    std::string& buffer = Buffer(into);
    buffer = LineAt(state_.lineIndex);
    return buffer;
}

void ScriptRun::NoteRefused(const std::string& value, const std::string& range, int line)
{
    parametersValid_ = false;
    Writef("Line %i: %s: %s is out of range (%s)\r\n", line > 0 ? line : LineNumber(), keyword_, value.c_str(),
           range.c_str());
}

void ScriptRun::NoteOutOfRange(const std::string& value, const std::string& range, int line)
{
    NoteRefused(value, range, line);
}

void ScriptRun::NoteNothingDone(const std::string& why)
{
    Writef("Line %i: %s: %s\r\n", LineNumber(), keyword_, why.c_str());
}

void ScriptRun::NoteLeftOut(long count, const std::string& why)
{
    if (count > 0)
        Writef("%s: values left out (%s): %li\r\n", keyword_, why.c_str(), count);
}

long ScriptRun::Integer(ScriptBuffer into, const IntRange& range) { return IntegerOf(NextLine(into), range); }

long ScriptRun::Column(ScriptBuffer into) { return Integer(into, IntBetween(1, Store().GetNumColumns())); }

std::vector<long> ScriptRun::Columns(ScriptBuffer into)
{
    const long count = Store().GetNumColumns();
    const std::string& line = NextLine(into);
    std::vector<long> columns;
    if (line.find("ALL") != std::string::npos) {
        for (long c = 1; c <= count; ++c)
            columns.push_back(c);
        return columns;
    }
    const long c = IntegerOf(line, IntBetween(1, count));
    if (ParametersValid())
        columns.push_back(c);
    return columns;
}

bool ScriptRun::Reserve(const SheetGrowthPlan& growth)
{
    const GrowthRefusal refusal = Store().Reserve(growth);
    if (refusal == GrowthRefusal::kNone)
        return true;
    Write(std::string(GrowthRefusalText(refusal)) + "\r\n");
    return false;
}

bool ScriptRun::RoomForNewColumns(const std::vector<long>& lengths)
{
    return Reserve(SheetGrowthPlan().AppendEach(lengths));
}

bool ScriptRun::RoomForColumnsOf(const std::vector<const Series*>& columns)
{
    SheetGrowthPlan plan;
    for (const Series* values : columns)
        plan.AppendValues(*values);
    return Reserve(plan);
}

bool ScriptRun::RoomForColumnsAsLongAs(const std::vector<long>& columns)
{
    std::vector<long> lengths;
    lengths.reserve(columns.size());
    for (const long c : columns)
        lengths.push_back(Store().ValuesRead(c));
    return RoomForNewColumns(lengths);
}

long ScriptRun::IntegerOf(const std::string& line, const IntRange& range)
{
    const ScriptNumber n = ReadScriptInteger(line);
    if (n.status == ScriptNumberStatus::kTooLarge || n.status == ScriptNumberStatus::kNotWhole) {
        NoteRefused(n.token, range.text);
        return 0;
    }
    if (!range.Accepts(n.integer))
        NoteRefused(std::to_string(n.integer), range.text);
    return n.integer;
}

double ScriptRun::Real(ScriptBuffer into, const RealRange& range, bool missingWord)
{
    const std::string& line = NextLine(into);
    if (missingWord && HoldsMissingWord(line))
        return kMissingValue;
    const ScriptNumber n = ReadScriptReal(line);
    if (n.status == ScriptNumberStatus::kTooLarge) {
        NoteRefused(n.token, range.text);
        return 0;
    }
    if (!range.Accepts(n.real)) {
        NoteRefused(n.token.empty() ? std::string("0") : n.token, range.text);
        return 0;
    }
    if (n.commaFollows)
        Writef("Line %i: %s: \"%s\" is read as %s; write a decimal point\r\n", LineNumber(), keyword_,
               line.c_str(), n.token.c_str());
    return n.real;
}

std::string ScriptRun::Text(ScriptBuffer into)
{
    ++state_.lineIndex;
    const std::string whole =
        state_.lineIndex < state_.lineCount ? state_.lines[static_cast<std::size_t>(state_.lineIndex)] : "";
    Buffer(into) = CutScriptLine(whole, kScriptLineLimit);
    const std::size_t length = ScriptLineLength(whole);
    if (length > kScriptLineLimit) {
        NoteRefused("a line of " + std::to_string(length) + " characters",
                    "at most " + std::to_string(kScriptLineLimit) + " characters");
        return std::string();
    }
    return whole;
}

Series ScriptRun::RealList()
{
    Series values;
    NextLine(ScriptBuffer::kLine);  // the "{" line
    for (;;) {
        if (state_.lineIndex + 1 >= state_.lineCount) {
            Writef("Line %i: %s: the list has no \"}\"; it ends with the script\r\n", LineNumber(), keyword_);
            return values;
        }
        const std::string& line = NextLine(ScriptBuffer::kLine);
        if (line.find('}') != std::string::npos)
            return values;
        const ScriptNumber n = ReadScriptReal(line);
        if (n.status == ScriptNumberStatus::kTooLarge) {
            NoteRefused(n.token, AnyReal().text);
            continue;
        }
        values.push_back(n.real);
    }
}

// --- run text file

void ScriptRun::Write(std::string_view text)
{
    if (!services_.report || state_.textFileHandle < 0)
        return;
    // After a failed write the file is left as it is: a handle of -1 would
    // make the report create (and empty) it again.
    state_.textFileHandle = services_.report->TextFile(text, state_.runId, kTextFileWrite, state_.textFileHandle);
}

void ScriptRun::WriteBytes(std::string_view bytes)
{
    if (!services_.report || state_.textFileHandle < 0)
        return;
    state_.textFileHandle = services_.report->TextFileBytes(bytes, state_.runId, state_.textFileHandle);
}

void ScriptRun::Writef(const char* format, ...)
{
    std::va_list args;
    va_start(args, format);
    const std::string text = Format(format, args);
    va_end(args);
    Write(text);
}

std::string ScriptRun::FileLabel() const { return state_.fileLoop ? state_.currentFile : std::string("blatt"); }

std::string ScriptRun::SaidFailure(const std::exception& e) noexcept
{
    try {
        return platform::CommandFailureText(e);
    } catch (...) {
        return std::string();  // counted all the same; the caller says it without a copy
    }
}

void ScriptRun::AbortLine(int line, const char* keyword, const char* what) noexcept
{
    try {
        // The line's own failure, then that the run ends with it.
        const std::size_t length = std::strlen(what);
        const bool sentence = length > 0 && what[length - 1] == '.';
        Abort(Printf(sentence ? "Line %i: %s: %s Run stopped.\r\n" : "Line %i: %s: %s; run stopped.\r\n", line,
                     keyword, what));
    } catch (...) {
        // Not even the line's note could be written: the run ends all the same.
        state_.aborted = true;
    }
}

void ScriptRun::Abort(std::string_view message)
{
    if (!message.empty())
        Write(message);
    state_.aborted = true;
}

// --- once per run

bool ScriptRun::AskOnce(const std::string& subject, const std::string& text)
{
    auto found = state_.answers.find(subject);
    if (found != state_.answers.end())
        return found->second;
    const bool yes = platform::MessageBox(services_.owner, text, "Warning",
                                          platform::MB_YESNO | platform::MB_ICONQUESTION) == platform::IDYES;
    state_.answers[subject] = yes;
    return yes;
}

const SheetQuestions* ScriptRun::RunQuestions() const
{
    return questionsOverride_ ? &questionsOverride_->questions : nullptr;
}

SheetQuestions ScriptRun::FileQuestions(const std::string& path)
{
    SheetQuestions q;
    if (const SheetQuestions* base = RunQuestions())
        q = *base;
    auto ask = q.askYesNo;
    q.askYesNo = [this, ask, path](const std::string& text, const std::string& caption) {
        const std::string subject = "file:" + path + ":" + text;
        auto found = state_.answers.find(subject);
        if (found != state_.answers.end())
            return found->second;
        const bool yes = ask ? ask(text, caption) : false;
        state_.answers[subject] = yes;
        return yes;
    };
    return q;
}

void ScriptRun::PasteIntoWord(const std::string& text)
{
    if (!state_.wordMissingSaid) {
        state_.wordMissingSaid = true;
        Workspace().PasteIntoWord(text);
        return;
    }
    std::string error;
    if (!platform::SetClipboardText(text, &error))
        platform::MessageBox(services_.owner, error, "Warning", platform::MB_OK | platform::MB_ICONWARNING);
}

long ScriptRun::StoreColumn(const Series& values, const std::string& name, long column)
{
    const long n = static_cast<long>(values.size());
    if (!Reserve(column == 0 ? SheetGrowthPlan().Append(n) : SheetGrowthPlan().StoreAt(column, n)))
        return 0;
    return Store().AddColumn(values, name.c_str(), column);
}

// --- the driver's own command

void RegisterDriverCommands(ScriptKeywordTable& table)
{
    table.Set("Pause", [](ScriptRun& run) {
        platform::MessageBox(run.Owner(), "Pause", "Pause", platform::MB_OK | platform::MB_ICONWARNING);
    });
}
