// Every script keyword of the interpreter's table, run on a sheet whose
// memory budget has room for less than the command adds, leaves every name
// and cell of the sheet as it was and says why once; with room for exactly
// what it adds it does what it does without a budget. A command's growth is
// the most cells its run without a budget gave the sheet beyond those it
// held (SheetCellsInUse), not the room its arrays or bookings took, so a
// command that books more than it adds fails with room for what it adds;
// commands that add nothing are not asked about the budget.
//
// Each keyword runs on plain lines of "1", of "2" (column numbers, counts
// and data sets) and of "1" after "ALL" on a sheet of 45 columns of 60
// rows, in a child process of its own. The cases seen to lose data stand in a table of their own, on
// sheets of their size.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <system_error>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "numeric/TOutput.h"
#include "numeric/missing_value.h"
#include "numeric/random_source.h"
#include "numeric/text_encoding.h"
#include "platform/command_failure.h"
#include "platform/detail/command_chain.h"
#include "platform/messages.h"
#include "platform/questions.h"
#include "support/refusing_asker.h"
#include "script/ScriptRun.h"
#include "script/script_data_sets.h"
#include "script/script_keyword_table.h"
#include "sheet/column_store.h"
#include "sheet/memory_budget.h"
#include "sheet/sheet_questions.h"
#include "support/address_space_bound.h"
#include "support/allocation_sweep.h"
#include "support/budget_scope.h"
#include "support/ci_sample.h"
#include "support/failing_allocations.h"
#include "support/sheet_digest.h"
#include "support/test_support.h"

namespace {

constexpr int kLines = 24;
constexpr unsigned kAnswerWithin = 120;  // seconds for all the runs of one case
// Where memory really runs out, the ordinary run takes a sample of about one
// keyword (and one case seen to lose data) in this many, drawn from the
// commit (support/ci_sample.h); make check-all runs them all.
constexpr unsigned kShortageSample = 4;
const char* const kRefusals[] = {"Not enough memory. Sorry.", "Too many columns. Sorry.", "Too many rows."};

using Refuser = testsupport::RefusingAsker;

// What a script run in this process says is gathered here: questions go to
// a refusing asker, the sheet's warnings are noted, and the run writes into
// a report of its own; all is put back as it ends.
struct GatheredRun {
    Refuser refuser;
    SheetQuestions warnings;
    std::string warned;
    TOutput report;
    ScriptServices services;

    GatheredRun()
    {
        platform::SetQuestionAsker(&refuser);
        warnings.warn = [this](const std::string& text, const std::string&) { warned += text + "\n"; };
        warnings.askYesNo = [](const std::string&, const std::string&) { return false; };
        SheetColumnStore().SetQuestions(&warnings);
        services.report = &report;
    }
    ~GatheredRun()
    {
        SheetColumnStore().SetQuestions(nullptr);
        platform::SetQuestionAsker(nullptr);
    }
    GatheredRun(const GatheredRun&) = delete;
    GatheredRun& operator=(const GatheredRun&) = delete;

    // The warnings, the run text file of runId (removed after reading) and
    // the questions asked.
    std::string Said(int runId) const
    {
        std::string text = warned;
        if (runId >= 0) {
            const std::string path = TOutput::TextFilePath(runId);
            text += Windows1252ToUtf8(testsupport::ReadFileText(path));
            std::remove(path.c_str());
        }
        return text + refuser.said;
    }
};

// The run text file, the questions asked and the sheet's warnings of one run.
std::string RunScript(const std::vector<std::string>& lines)
{
    GatheredRun gathered;
    int runId = -1;
    {
        ScriptRun run(ScriptCommands(), lines, gathered.services);
        run.Run();
        runId = run.State().runId;
    }
    return gathered.Said(runId);
}

int Refusals(const std::string& text)
{
    int n = 0;
    for (const char* refusal : kRefusals)
        for (std::size_t at = text.find(refusal); at != std::string::npos; at = text.find(refusal, at + 1))
            ++n;
    return n;
}

// One run: the sheet before and after, the cells its arrays gained, what was said.
struct RunResult {
    std::uint64_t before = 0, after = 0;
    std::uint64_t held = 0, grown = 0;
    int refusals = 0;
    std::string text;
};

RunResult RunOn(const std::function<void()>& prepare, const std::vector<std::string>& lines, std::uint64_t budgetCells)
{
    prepare();
    RunResult r;
    ColumnStore& store = SheetColumnStore();
    r.held = store.CellsHeld();
    r.before = SheetDigest(store);
    // The most cells the sheet held at any change: a command may add a
    // column that it deletes again.
    const std::uint64_t inUse = SheetCellsInUse(store);
    std::uint64_t peak = inUse;
    const int token = store.Subscribe([&](const SheetChange&) { peak = std::max(peak, SheetCellsInUse(store)); });
    {
        BudgetScope budget(budgetCells ? BudgetScope::BytesFor(r.held + budgetCells - 1) : 0);
        r.text = RunScript(lines);
    }
    store.Unsubscribe(token);
    r.after = SheetDigest(store);
    // A command that frees more than it takes (a column deleted, the sheet
    // cleared) grows nothing the budget could refuse.
    r.grown = std::max(peak, SheetCellsInUse(store)) - inUse;
    r.refusals = Refusals(r.text);
    return r;
}

// Commands whose booking is a bound on what they add: HexdraModel's stages
// regress on the sheet as the command leaves it (rows gone, Y2 stored), so
// what they add is known only once rows went; a BNP bootstrap curve with no
// value between 0 and 1 is stored over by the next, which is known only as
// the curves are drawn. With room for exactly what they add they may be
// refused, so long as the refusal leaves the sheet and says why once.
const char* const kBoundedBookings[] = {"HexdraModel", "BNP"};

bool BooksABound(const std::vector<std::string>& lines)
{
    return std::any_of(std::begin(kBoundedBookings), std::end(kBoundedBookings),
                       [&](const char* keyword) { return !lines.empty() && lines[0] == keyword; });
}

// The checks of one script, as lines of findings ("" when all hold).
// room(k) runs with room for k - 1 more cells (0: no budget).
std::string CheckAllOrNone(const std::function<void()>& prepare, const std::vector<std::string>& lines)
{
    std::ostringstream found;
    const RunResult free = RunOn(prepare, lines, 0);
    if (free.grown == 0)
        return "";
    const RunResult again = RunOn(prepare, lines, 0);
    const bool repeatable = again.after == free.after;
    // Room for nothing more, for all but one cell, for exactly the growth.
    for (const std::uint64_t room : {std::uint64_t{1}, free.grown}) {
        const RunResult r = RunOn(prepare, lines, room);
        if (r.after == r.before && r.refusals == 1)
            continue;
        found << "room for " << room - 1 << " of " << free.grown << " cells: "
              << (r.after == r.before ? "sheet unchanged" : "SHEET CHANGED") << ", " << r.refusals
              << " refusals\n"
              << r.text.substr(0, 1500) << "\n";
    }
    const RunResult exact = RunOn(prepare, lines, free.grown + 1);
    const bool refusedWhole = exact.after == exact.before && exact.refusals == 1;
    if (BooksABound(lines) && refusedWhole)
        return found.str();
    if (exact.refusals != 0 || (repeatable && exact.after != free.after))
        found << "room for exactly " << free.grown << " cells: " << exact.refusals << " refusals, "
              << (exact.after == free.after ? "same sheet" : "another sheet") << "\n"
              << exact.text.substr(0, 1500) << "\n";
    return found.str();
}

using ChildResult = testsupport::ChildRun;

// The child's text ends in "done" when body returned.
ChildResult InChild(const std::string& folder, const std::function<std::string()>& body)
{
    return testsupport::RunInChild(folder, kAnswerWithin, [&body] { return body() + "\ndone"; });
}

Series Logistic(long n, double x)
{
    Series s;
    s.reserve(static_cast<std::size_t>(n));
    for (long i = 0; i < n; ++i) {
        x = 3.9 * x * (1 - x);
        s.push_back(x);
    }
    return s;
}

// Whole numbers 1..5, as questionnaire items hold.
Series Ratings(long n, long seed)
{
    Series s;
    s.reserve(static_cast<std::size_t>(n));
    for (long i = 0; i < n; ++i)
        s.push_back(static_cast<double>(1 + (i * 7 + seed * 3 + i / 5) % 5));
    return s;
}

// columns x rows: odd columns a logistic series, even ones ratings; the
// first column time codes 0..14 when times is set.
void FillSheet(long columns, long rows)
{
    ColumnStore& store = SheetColumnStore();
    store.Clear();
    for (long c = 1; c <= columns; ++c) {
        const Series values = c % 2 ? Logistic(rows, 0.1 + 0.37 * static_cast<double>(c % 7) / 7) : Ratings(rows, c);
        store.AddColumn(values, ("v" + std::to_string(c)).c_str(), 0);
    }
    for (std::size_t d = 0; d < gScriptDataSets.size(); ++d)
        gScriptDataSets[d] = Logistic(60, 0.15 + 0.07 * static_cast<double>(d));
    store.SetModified();
}

// FillSheet with columns 2, 3 and 4 the day, month and year of every third
// day from 1 March 2020 on, so that two days lie between every two rows.
void FillDatedSheet(long columns, long rows)
{
    FillSheet(columns, rows);
    Series day, month, year;
    const int lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    int d = 1, m = 3, y = 2020;
    for (long r = 0; r < rows; ++r) {
        day.push_back(d);
        month.push_back(m);
        year.push_back(y);
        for (int step = 0; step < 3; ++step) {
            const bool leap = y % 4 == 0 && (y % 100 != 0 || y % 400 == 0);
            if (++d > lengths[m - 1] + (m == 2 && leap ? 1 : 0)) {
                d = 1;
                if (++m > 12) {
                    m = 1;
                    ++y;
                }
            }
        }
    }
    ColumnStore& store = SheetColumnStore();
    store.AddColumn(day, "day", 2);
    store.AddColumn(month, "month", 3);
    store.AddColumn(year, "year", 4);
}

std::vector<std::string> KeywordNames()
{
    std::vector<std::string> names;
    const ScriptKeywordTable table;
    for (const ScriptKeyword& k : table.Entries())
        names.push_back(k.keyword);
    return names;
}

class SheetGrowthAllOrNone : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override { folder = testsupport::MakeTempFolder("growth_all_or_none"); }
    void TearDown() override
    {
        SheetColumnStore().Clear();
        for (Series& s : gScriptDataSets)
            s.clear();
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    std::string folder;
};

TEST_P(SheetGrowthAllOrNone, ShortBudgetLeavesTheSheetAndSaysWhyOnce)
{
    const ScriptKeyword* entry = ScriptCommands().Find(GetParam());
    ASSERT_NE(entry, nullptr);
    if (!entry->handler)
        GTEST_SKIP() << "no command is built for this keyword";
    // Lines of "1", of "2", and of "1" after a first line "ALL" (every column).
    for (const char* plain : {"1", "2", "ALL"}) {
        std::vector<std::string> lines(kLines + 1, std::strcmp(plain, "ALL") ? plain : "1");
        lines[0] = GetParam();
        lines[1] = plain;
        const ChildResult r = InChild(folder, [&] { return CheckAllOrNone([] { FillSheet(45, 60); }, lines); });
        ASSERT_TRUE(r.exited && r.code == 0) << "lines of " << plain << ": the child ended with signal " << r.signal;
        EXPECT_EQ(r.text, "\ndone") << "lines of " << plain << ":\n" << r.text;
    }
}

// One run of the script in this process (a child of the test's) on the
// sheet prepare makes, with the address space bounded before the run or as
// its command starts.
testsupport::BoundedRun RunUnderBound(const std::function<void()>& prepare, const std::vector<std::string>& lines,
                                      testsupport::BoundAt at, unsigned long long bytes)
{
    prepare();
    ColumnStore& store = SheetColumnStore();
    testsupport::BoundedRun r;
    r.before = SheetDigest(store);
    r.sheetBefore = SheetSummary(store);
    std::optional<testsupport::AddressSpaceWatch> watch;
    const int token = store.Subscribe([&watch](const SheetChange&) {
        if (watch)
            watch->Changed();
    });
    {
        GatheredRun gathered;
        int runId = -1;
        {
            ScriptRun run(ScriptCommands(), lines, gathered.services);
            testsupport::ReadyForABound();
            watch.emplace();
            testsupport::CommandBound bound(at, bytes);
            run.Run();
            runId = run.State().runId;
        }
        r.said = gathered.Said(runId);
    }
    store.Unsubscribe(token);
    r.after = SheetDigest(store);
    r.sheetAfter = SheetSummary(store);
    r.refusals = Refusals(r.said);
    watch->Into(r);
    return r;
}

// Each keyword, on the lines and sheet above, in children of its own where
// memory really runs out: the address space bounded, stepped from what the
// process holds to what the command takes, set before the run and as the
// command starts. Each run does what the unbounded one does or leaves the
// sheet as it was and says why once, and the program lives.
TEST_P(SheetGrowthAllOrNone, RealShortageLeavesTheSheetOrDoesItAll)
{
#ifdef ZELVOX_UNDER_ASAN
    GTEST_SKIP() << "the sanitizer reserves more address space than any bound would leave";
#endif
    const ScriptKeyword* entry = ScriptCommands().Find(GetParam());
    ASSERT_NE(entry, nullptr);
    if (!entry->handler)
        GTEST_SKIP() << "no command is built for this keyword";
    if (!testsupport::InSample(GetParam(), kShortageSample))
        GTEST_SKIP() << "not in this commit's sample (make check-all runs every keyword)";
    if (!testsupport::InAFreshCopy("ZELVOX_KEYWORD_BOUNDS", testsupport::CurrentTestName(), "test_script",
                                   testsupport::kOneHeap))
        return;
    for (const char* plain : {"1", "2", "ALL"}) {
        std::vector<std::string> lines(kLines + 1, std::strcmp(plain, "ALL") ? plain : "1");
        lines[0] = GetParam();
        lines[1] = plain;
        const std::string found = testsupport::CheckUnderSteppedBounds(
            folder, [&](testsupport::BoundAt at, unsigned long long bytes) {
                return RunUnderBound([] { FillSheet(45, 60); }, lines, at, bytes);
            });
        EXPECT_EQ(found, "") << "lines of " << plain;
    }
}

// The sheet as each command of a run started.
std::vector<std::uint64_t> gStarts;

// One run of the script in this process on the sheet prepare makes, with
// allocation k of the run failed on this thread (0: none; -1: none, and
// the sheet noted as each line starts).
testsupport::SweptRun RunFailing(const std::function<void()>& prepare, const std::vector<std::string>& lines, long k)
{
    prepare();
    // Every run draws the same numbers, so that a keyword that shuffles or
    // samples is judged against its unfailed result and its lines' ends too.
    gSeedRandomPending = 0;
    SeedRandom(20261218);
    ColumnStore& store = SheetColumnStore();
    testsupport::SweptRun r;
    r.before = SheetDigest(store);
    {
        GatheredRun gathered;
        ScriptServices& services = gathered.services;
        int runId = -1;
        {
            // Run as the script editor's command runs it, under the guard
            // of every command's handler.
            testsupport::AllocationFailure failure(store, k);
            const platform::ResponseTable::CommandFn command = [&] {
                ScriptRun run(ScriptCommands(), lines, services);
                // The run's text file, also where the run ends by a failure.
                struct TextFileOf {
                    ScriptRun& run;
                    int& id;
                    ~TextFileOf() { id = run.State().runId; }
                } textFile{run, runId};
                run.Run();
            };
            // The sheet's window makes its store the keeper of every command.
            platform::SetCommandKeeper(&store.Keeper());
            gStarts.clear();
            if (k < 0)
                platform::SetCommandStartObserver([] { gStarts.push_back(SheetDigest(SheetColumnStore())); });
            else
                failure.Arm();
            platform::detail::RunCommandHandler(0, platform::BusyPolicy::Refused, nullptr, command);
            failure.Disarm();
            platform::SetCommandStartObserver(nullptr);
            platform::SetCommandKeeper(nullptr);
            // The sheet as the last line left it: the run's own work after a
            // line (passing over lines, its end) may still stop the run, which
            // says so and keeps the lines done.
            if (k < 0)
                gStarts.push_back(SheetDigest(store));
            r.starts = gStarts;
            failure.Into(r);
        }
        r.said = gathered.Said(runId);
    }
    r.after = SheetDigest(store);
    r.sheetAfter = SheetSummary(store);
    r.outOfMemory = testsupport::TimesSaid(r.said, platform::kOutOfMemoryText);
    return r;
}

// Faults the sweep finds that are not mended yet: the keyword, the frames
// that mark them in the failed allocation's stack (see KnownFailure), and
// why. Each entry goes as its fault is mended.
struct KnownSweepFault {
    const char* keyword;
    std::vector<std::string> at;
    const char* why;
};

const std::vector<KnownSweepFault>& SweepKnownFaults()
{
    static const std::vector<KnownSweepFault> known = {};
    return known;
}

// The points one keyword's sweep tries at most on each of its scripts, and
// the share of keywords the ordinary run sweeps (every one under CheckAll).
constexpr long kSweepPoints = 240;
constexpr unsigned kSweepOneIn = 12;

// Each keyword on the lines and sheet above with one allocation failed at
// a time, the reserve spent (see allocation_sweep.h): every run ends as
// the run without a failure or leaves the sheet as it was and says once
// that memory ran out, and the child lives.
TEST_P(SheetGrowthAllOrNone, FailedAllocationLeavesTheSheetOrDoesItAll)
{
    const ScriptKeyword* entry = ScriptCommands().Find(GetParam());
    ASSERT_NE(entry, nullptr);
    if (!entry->handler)
        GTEST_SKIP() << "no command is built for this keyword";
    if (!testsupport::InSample("keyword sweep " + GetParam(), kSweepOneIn))
        GTEST_SKIP() << "not in this run's sample";
    std::vector<std::string> knownAt;
    for (const KnownSweepFault& fault : SweepKnownFaults())
        if (fault.keyword == GetParam())
            knownAt.insert(knownAt.end(), fault.at.begin(), fault.at.end());
    // Lines of "1", of "2" and of "1" after "ALL", and lines of "1" once more
    // on the sheet as read from a file, not yet modified: a command's first
    // change then marks it modified too.
    for (const char* plain : {"1", "2", "ALL", "1 unmodified"}) {
        const bool unmodified = std::strcmp(plain, "1 unmodified") == 0;
        std::vector<std::string> lines(kLines + 1, std::strcmp(plain, "2") ? "1" : "2");
        lines[0] = GetParam();
        lines[1] = unmodified ? "1" : plain;
        const std::string found = testsupport::SweepInAChild(
            folder, kAnswerWithin,
            [&](long k) {
                return RunFailing(
                    [unmodified] {
                        FillSheet(45, 60);
                        if (unmodified) {
                            SheetColumnStore().SetFileFlags(0, 0);
                            SheetColumnStore().SetTitle("Zelvox - monitoring.dat");
                        }
                    },
                    lines, k);
            },
            kSweepPoints, knownAt);
        EXPECT_EQ(found, "") << "lines of " << plain;
    }
}

std::string CaseName(const ::testing::TestParamInfo<std::string>& info)
{
    std::string name = std::to_string(info.index) + "_";
    for (unsigned char c : info.param)
        name += std::isalnum(c) ? static_cast<char>(c) : '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(EveryKeyword, SheetGrowthAllOrNone, ::testing::ValuesIn(KeywordNames()), CaseName);

// FillSheet with column 1 full and every other column c shorter by 1001 c
// rows (by an odd number of rows where c is odd), not modified since it was
// read from a file.
void FillRaggedSheet(long columns, long rows)
{
    FillSheet(columns, rows);
    ColumnStore& store = SheetColumnStore();
    for (long c = 2; c <= columns; ++c) {
        Series& cells = store.ColumnArray(c);
        cells.resize(static_cast<std::size_t>(std::max(0L, rows - 1001 * c)));
        cells.shrink_to_fit();
    }
    store.SetFileFlags(0, 0);
    store.SetTitle("Zelvox - monitoring.dat");
}

// FillSheet whose columns from 2 on miss every odd row but the last three,
// and whose column 1 ends two rows before them: the rows MatchData matches
// on column 1 fill the empty rows.
void FillMatchSheet(long columns, long rows)
{
    FillSheet(columns, rows);
    ColumnStore& store = SheetColumnStore();
    for (long c = 2; c <= columns; ++c) {
        Series& cells = store.ColumnArray(c);
        for (long r = 1; r < rows - 3; r += 2)
            cells[static_cast<std::size_t>(r)] = kMissingValue;
    }
    store.ColumnArray(1).resize(static_cast<std::size_t>(rows - 2));
}

// MatchData of the last rows of column 2 on every row, no key, nothing
// carried or removed.
std::vector<std::string> MatchEveryRow()
{
    std::vector<std::string> lines = {"MatchData", "1"};
    lines.insert(lines.end(), 27, "0");
    return lines;
}

// The scripts seen to lose or shift data on a sheet near its budget or
// where memory ran out, on sheets of their size.
struct SeenCase {
    const char* what;
    long columns, rows;
    std::vector<std::string> lines;
    void (*fill)(long columns, long rows) = FillSheet;
    // Whether the script adds cells to the sheet; one that only rewrites
    // cells it holds is checked where memory really runs out alone.
    bool grows = true;
};

const std::vector<SeenCase>& SeenCases()
{
    static const std::vector<SeenCase> cases = {
        // The scores went over the recoded items.
        {"QLTISR", 150, 150, {"QLTISR"}},
        // D, A and S went over rec(item1..3), A and S from shifted columns.
        {"QLTDASS21", 200, 5000, {"QLTDASS21"}},
        // The columns that fitted were added, then a refusal for every other one.
        {"ZeroMean ALL", 200, 5000, {"ZeroMean", "ALL"}},
        {"Normiere ALL", 200, 5000, {"Normiere", "ALL", "0", "1"}},
        // "FFT" stored, "T" refused.
        {"FFT", 3, 5000, {"FFT", "1"}},
        // Column 1 renamed "interp", then refused.
        {"QLTTestTime", 20, 3000, {"QLTTestTime"}, FillDatedSheet},
        // Where memory ran out: the items left recoded, the scores gone.
        // Sheets so long that what the scores take is more than the
        // program's memory reserve.
        {"QLTISR of 300,000 rows", 45, 300000, {"QLTISR"}},
        {"QLTDASS21 of 300,000 rows", 30, 300000, {"QLTDASS21"}},
        // The missing cell in the first columns only, the rows misaligned.
        {"InsertZeile of 20 columns", 20, 300000, {"InsertZeile", "5"}},
        // The first columns centred, the others refused as they grew.
        {"CenterSheet of 300,000 rows", 12, 300000, {"CenterSheet"}, FillRaggedSheet},
        // The days inserted, the flag column refused: the flags read anew
        // from the grown sheet.
        {"QLTTestTime of 300,000 rows", 4, 300000, {"QLTTestTime"}, FillDatedSheet},
        // The short columns grown one by one before the first row copied:
        // refused, the sheet counted as changed.
        {"QLTInterpolation of 300,000 rows", 12, 300000, {"QLTInterpolation", "2"}, FillRaggedSheet},
        // Columns stored over while the items and scores were still read.
        {"QLT 999 of 150,000 rows", 60, 150000, {"QLT", "999"}, FillSheet, false},
        {"QLT -997 of 150,000 rows", 60, 150000, {"QLT", "-997"}, FillSheet, false},
        // Rows copied, then the column "match" refused.
        {"MatchData of 600,000 rows", 4, 600000, MatchEveryRow(), FillMatchSheet},
    };
    return cases;
}

void FillFor(const SeenCase& c) { c.fill(c.columns, c.rows); }

TEST(SheetGrowthAllOrNoneCases, CommandsSeenToLoseDataStoreAllOrNone)
{
    const std::string folder = testsupport::MakeTempFolder("growth_all_or_none_cases");
    for (const SeenCase& c : SeenCases()) {
        const auto prepare = [&c] { FillFor(c); };
        const ChildResult r = InChild(folder, [&] {
            const std::string found = CheckAllOrNone(prepare, c.lines);
            // Each of them that adds to the sheet does: a run that added nothing checked nothing.
            const RunResult free = RunOn(prepare, c.lines, 0);
            return found + (c.grows && free.grown == 0 ? std::string("added nothing\n") : std::string());
        });
        ASSERT_TRUE(r.exited && r.code == 0) << c.what << ": the child ended with signal " << r.signal;
        EXPECT_EQ(r.text, "\ndone") << c.what << ":\n" << r.text;
    }
    SheetColumnStore().Clear();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

// The same scripts where memory really runs out, stepped from tight to
// loose as for every keyword above; each case an entry of its own, since
// each runs some fifty children on a sheet of up to a million cells.
class SheetGrowthAllOrNoneCase : public ::testing::TestWithParam<std::size_t> {};

TEST_P(SheetGrowthAllOrNoneCase, RealShortageOnTheSheetsSeenToLoseData)
{
#ifdef ZELVOX_UNDER_ASAN
    GTEST_SKIP() << "the sanitizer reserves more address space than any bound would leave";
#endif
    const SeenCase& c = SeenCases().at(GetParam());
    if (!testsupport::InSample(c.what, kShortageSample))
        GTEST_SKIP() << "not in this commit's sample (make check-all runs every case)";
    if (!testsupport::InAFreshCopy("ZELVOX_CASE_BOUNDS", testsupport::CurrentTestName(), "test_script",
                                   testsupport::kOneHeap))
        return;
    const std::string folder = testsupport::MakeTempFolder("shortage_cases");
    const std::string found =
        testsupport::CheckUnderSteppedBounds(folder, [&](testsupport::BoundAt at, unsigned long long bytes) {
            return RunUnderBound([&c] { FillFor(c); }, c.lines, at, bytes);
        });
    EXPECT_EQ(found, "") << c.what;
    SheetColumnStore().Clear();
}

std::string SeenCaseName(const ::testing::TestParamInfo<std::size_t>& info)
{
    std::string name = SeenCases().at(info.param).what;
    for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    return std::to_string(info.param) + "_" + name;
}

INSTANTIATE_TEST_SUITE_P(Seen, SheetGrowthAllOrNoneCase, ::testing::Range<std::size_t>(0, SeenCases().size()),
                         SeenCaseName);

// --- Every allocation of a command that rewrites in place failing in turn ---

// One run of the script with its command's k-th allocation failing; the
// allocations counted from the command's start into *counted.
RunResult RunFailingAt(const std::function<void()>& prepare, const std::vector<std::string>& lines, long k,
                       long* counted)
{
    prepare();
    RunResult r;
    ColumnStore& store = SheetColumnStore();
    r.before = SheetDigest(store);
    bool escaped = false;
    {
        GatheredRun gathered;
        int runId = -1;
        {
            ScriptRun run(ScriptCommands(), lines, gathered.services);
            testsupport::FailingFromTheNextCommand failing(k);
            try {
                run.Run();
            } catch (const std::bad_alloc&) {
                escaped = true;
            }
            const long n = failing.End();
            if (counted)
                *counted = n;
            runId = run.State().runId;
        }
        r.text = gathered.Said(runId);
    }
    r.after = SheetDigest(store);
    r.refusals = escaped ? -1 : Refusals(r.text);  // memory that ran out through the run is no refusal
    return r;
}

// FillMatchSheet whose column 1 numbers cases of ten rows each, so that
// Imputation carries values down within them.
void FillCaseSheet(long columns, long rows)
{
    FillMatchSheet(columns, rows);
    Series cases;
    for (long r = 0; r < rows; ++r)
        cases.push_back(static_cast<double>(r / 10));
    SheetColumnStore().ColumnArray(1) = cases;
}

struct InPlaceCase {
    const char* what;
    long columns, rows;
    std::vector<std::string> lines;
    void (*fill)(long columns, long rows) = FillSheet;
};

// The commands that store over cells the sheet holds, on sheets as small as
// their paths allow.
const std::vector<InPlaceCase>& InPlaceCases()
{
    static const std::vector<InPlaceCase> cases = {
        {"CenterSheet", 6, 7000, {"CenterSheet"}, FillRaggedSheet},
        {"QLTTestTime", 4, 300, {"QLTTestTime"}, FillDatedSheet},
        {"QLTInterpolation", 6, 7000, {"QLTInterpolation", "2"}, FillRaggedSheet},
        {"QLT 999", 60, 40, {"QLT", "999"}},
        {"QLT -997", 60, 40, {"QLT", "-997"}},
        {"QLT -999", 60, 40, {"QLT", "-999"}},
        {"QLTISR", 150, 40, {"QLTISR"}},
        {"QLTDASS21", 200, 40, {"QLTDASS21"}},
        {"Imputation", 4, 400, {"Imputation", "2", "3", "1"}, FillCaseSheet},
        {"MatchData", 4, 400, MatchEveryRow(), FillMatchSheet},
    };
    return cases;
}

// Each allocation of the command fails in turn (every one up to a few
// hundred, then at a stride): the run does what it does without a failure,
// or leaves the sheet as it was and says why once.
TEST(SheetGrowthAllOrNoneCases, EachFailedAllocationOfAnInPlaceCommandLeavesTheSheetOrDoesItAll)
{
    const std::string folder = testsupport::MakeTempFolder("in_place_allocations");
    for (const InPlaceCase& c : InPlaceCases()) {
        const auto prepare = [&c] { c.fill(c.columns, c.rows); };
        const ChildResult r = InChild(folder, [&] {
            std::ostringstream found;
            long points = 0;
            const RunResult free = RunFailingAt(prepare, c.lines, 0, &points);
            if (free.after == free.before)
                return std::string("the run without a failure changed nothing\n");
            constexpr long kEvery = 400, kMost = 800;
            const long stride = points <= kMost ? 1 : std::max(1L, (points - kEvery) / (kMost - kEvery));
            int lost = 0;
            for (long k = 1; k <= points; k += k < kEvery ? 1 : stride) {
                const RunResult run = RunFailingAt(prepare, c.lines, k, nullptr);
                if (run.after == free.after || (run.after == run.before && run.refusals == 1))
                    continue;
                if (++lost <= 3)
                    found << "allocation " << k << " of " << points << ": "
                          << (run.after == run.before ? "sheet unchanged" : "SHEET CHANGED") << ", "
                          << run.refusals << " refusals\n"
                          << run.text.substr(0, 600) << "\n";
            }
            if (lost > 0)
                found << lost << " failure points lost data\n";
            return found.str();
        });
        ASSERT_TRUE(r.exited && r.code == 0) << c.what << ": the child ended with signal " << r.signal;
        EXPECT_EQ(r.text, "\ndone") << c.what << ":\n" << r.text;
    }
    SheetColumnStore().Clear();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

}  // namespace
