// A menu command whose memory really runs out after it added columns: the
// process's address space is bounded as the command starts, so an
// allocation fails as it would on a machine without the memory. The
// command says "Not enough memory. Sorry." once and the sheet, every name,
// mark and cell, is as it was.

#include <malloc.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/command_failure.h"
#include "platform/detail/memory_reserve.h"
#include "platform/dialog.h"
#include "platform/pooled_threads.h"
#include "platform/test_harness.h"
#include "sheet/THexdraVer6Window.h"
#include "stats/PolyDialog.h"
#include "sheet/TItemButton.h"
#include "shell_fixture.h"
#include "support/address_space_bound.h"
#include "support/failing_allocations.h"
#include "support/sheet_digest.h"

namespace {

// Memory that stays short: under a bound, takes every block the heap can
// still give and gives back slack bytes of them, so that what a command
// and the toolkit ask for beyond that fails however much the heap held
// free before. Gives it all back as it ends.
class ShortMemory {
public:
    explicit ShortMemory(std::size_t slack)
    {
        blocks_.reserve(kMostBlocks);
        while (blocks_.size() < kMostBlocks) {
            void* block = std::malloc(kBlock);
            if (!block)
                break;
            blocks_.push_back(block);
        }
        for (std::size_t freed = 0; freed < slack && !blocks_.empty(); freed += kBlock) {
            std::free(blocks_.back());
            blocks_.pop_back();
        }
    }
    ~ShortMemory()
    {
        for (void* block : blocks_)
            std::free(block);
    }
    ShortMemory(const ShortMemory&) = delete;
    ShortMemory& operator=(const ShortMemory&) = delete;

private:
    static constexpr std::size_t kBlock = 16 << 10;
    static constexpr std::size_t kMostBlocks = 1 << 16;  // 1 GB of blocks at most
    std::vector<void*> blocks_;
};

constexpr const char* kFreshProcess = "ZELVOX_OUT_OF_MEMORY_COMMAND";
constexpr const char* kName = "OutOfMemoryCommand.TakesBackTheColumnsItAddedAndSaysSoOnce";
constexpr int kZTransform = 11286;  // one new column for every marked column
constexpr int kSearchEdit = 50036, kReplaceEdit = 50031;  // of the search dialog

class OutOfMemoryCommand : public shelltest::ShellTest {};

// Marked columns of the given lengths, x1, x2, ..., of waves of amplitude,
// as a sheet read from a file (not modified).
void FillMarkedWaves(ColumnStore& store, const std::vector<long>& rows, double amplitude, bool resultsToNewColumn)
{
    for (std::size_t j = 0; j < rows.size(); ++j) {
        Series values(static_cast<std::size_t>(rows[j]));
        for (std::size_t i = 0; i < values.size(); ++i)
            values[i] = amplitude * std::sin(0.37 * static_cast<double>((i + 1) * (j + 1)));
        const long column = static_cast<long>(j) + 1;
        store.AddColumn(values, ("x" + std::to_string(column)).c_str(), 0);
        store.SetMarked(column, true);
    }
    store.SetNewColumnMode(0, resultsToNewColumn ? 1 : 0);
    store.SetFileFlags(0, 0);
    store.SetTitle("Zelvox - monitoring.dat");
}

// Ten marked columns of a million values, each giving a new column of 8 MB;
// the command gets 40 MB more than the process holds as it starts.
TEST_F(OutOfMemoryCommand, TakesBackTheColumnsItAddedAndSaysSoOnce)
{
#ifdef ZELVOX_UNDER_ASAN
    GTEST_SKIP() << "the sanitizer reserves more address space than any bound would leave";
#endif
    if (!testsupport::InAFreshCopy(kFreshProcess, kName, "test_app"))
        return;

    // Every large block is mapped and given back on its own, so each new
    // column needs fresh address space.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    Start("-");
    ColumnStore& store = Store();
    constexpr long kColumns = 10, kRows = 1000000;
    Series values(kRows);
    for (long j = 1; j <= kColumns; ++j) {
        for (long i = 0; i < kRows; ++i)
            values[i] = std::sin(0.37 * static_cast<double>((i + 1) * j));
        store.AddColumn(values, ("x" + std::to_string(j)).c_str(), 0);
        store.SetMarked(j, true);
    }
    Series().swap(values);
    const std::uint64_t before = SheetDigest(store);

    long added = 0;
    const int token = store.Subscribe([&added](const SheetChange& c) {
        if (c.kind == SheetChangeKind::ColumnAdded)
            ++added;
    });
    std::string said;
    {
        platform::harness::ScriptedAsker asker;
        {
            testsupport::AddressSpaceBound bound(40ull << 20);
            main->SendCommand(kZTransform);
            platform::harness::ProcessEvents();
        }
        for (const platform::Question& q : asker.Asked())
            said += q.text + "\n";
    }
    store.Unsubscribe(token);
    ASSERT_GT(added, 0) << "memory ran out before the command added a column: nothing to take back";
    ASSERT_LT(added, kColumns) << "the command did not run out of memory";
    EXPECT_EQ(said, "Not enough memory. Sorry.\n");
    EXPECT_EQ(store.GetNumColumns(), kColumns);
    EXPECT_EQ(SheetDigest(store), before);
}

// A command seen to end the program or to change cells under its old
// names where memory ran out, on a sheet of the size it was seen on.
struct SeenCase {
    const char* what;
    std::vector<long> rows;  // a marked column of each length
    const char* window;      // "main" or "sheet"
    int command;
    bool resultsToNewColumn;
    bool posted;
    double amplitude = 1;  // of the columns' sines
    // The header buttons of the columns pressed (the header menu's
    // commands work on them), and the texts of the search dialog.
    bool pressed = false;
    const char* search = nullptr;
    const char* replace = nullptr;
};

const std::vector<SeenCase>& SeenCases()
{
    static const std::vector<long> ragged = {60000, 250000, 500000, 750000, 1000000};
    static const std::vector<SeenCase> cases = {
        // The checkpoint copied every name before the command's guard stood.
        {"a posted Z transformation, the last column named", std::vector<long>(10, 200000), "main", kZTransform, true,
         true},
        // Columns 1 and 2 held z-scores under their old names.
        {"the sheet's Z transformation over its own columns", ragged, "sheet", 11381, false, false},
        // The first columns' positions stored over them, the segments of
        // the others refused.
        {"the sheet's counting over its own columns", ragged, "sheet", 11382, false, false, 3, true},
        // The first columns' grids stored over them, the longer ones refused.
        {"the sheet's interpolation over its own columns", {20000, 40000, 60000, 80000, 100000}, "sheet", 11383,
         false, false, 1, true},
        // The short columns grown one by one before the first replacement.
        {"the sheet's replace of missing cells", ragged, "sheet", THexdraVer6Window::CmReplaceId, true, false, 1,
         false, "MISSING", "0"},
    };
    return cases;
}

// Each seen command in children of its own under a bound of the address
// space stepped from what the process holds to what the command takes, set
// before the command and as it starts: it does what it does unbounded or
// leaves the sheet as it was and says why once, and the program lives.
// Each case an entry of its own: each runs some fifty children on a sheet of
// millions of cells, minutes on a loaded machine.
class OutOfMemoryCommandSeen : public shelltest::ShellTest, public ::testing::WithParamInterface<std::size_t> {};

TEST_P(OutOfMemoryCommandSeen, CommandsSeenToLoseDataDoAllOrNone)
{
#ifdef ZELVOX_UNDER_ASAN
    GTEST_SKIP() << "the sanitizer reserves more address space than any bound would leave";
#endif
    if (!testsupport::InAFreshCopy("ZELVOX_OUT_OF_MEMORY_CASES", testsupport::CurrentTestName(), "test_app",
                                   testsupport::kOneHeap))
        return;
    const SeenCase& c = SeenCases().at(GetParam());
    const std::string folder = testsupport::MakeTempFolder("out_of_memory_cases");
    Start("-");
    ColumnStore& store = Store();
    FillMarkedWaves(store, c.rows, c.amplitude, c.resultsToNewColumn);
    platform::Window& target = std::string(c.window) == "sheet" ? static_cast<platform::Window&>(*main->Sheet())
                                                                : static_cast<platform::Window&>(*main);
    if (c.pressed)
        for (std::size_t j = 0; j < c.rows.size(); ++j)
            main->Sheet()->ColumnButton(static_cast<int>(j) + 1).SetSelected(1);
    const std::string found =
        testsupport::CheckUnderSteppedBounds(folder, [&](testsupport::BoundAt at, unsigned long long bytes) {
            testsupport::BoundedRun r;
            r.before = SheetDigest(store);
            r.sheetBefore = SheetSummary(store);
            std::optional<testsupport::AddressSpaceWatch> watch;
            const int token = store.Subscribe([&watch](const SheetChange&) {
                if (watch)
                    watch->Changed();
            });
            {
                platform::harness::ScriptedAsker asker;
                std::optional<platform::harness::DialogScript> answer;
                if (c.search)
                    answer.emplace([&c](platform::Dialog& d) {
                        platform::harness::TypeText(d, kSearchEdit, c.search);
                        platform::harness::TypeText(d, kReplaceEdit, c.replace);
                        platform::harness::ClickControl(d, platform::IDOK);
                        if (d.IsCreated())
                            d.CmCancel();
                    });
                {
                    testsupport::ReadyForABound();
                    watch.emplace();
                    testsupport::CommandBound bound(at, bytes);
                    if (c.posted)
                        target.PostCommand(c.command);
                    else
                        target.SendCommand(c.command);
                    platform::harness::ProcessEvents();
                }
                for (const platform::Question& q : asker.Asked())
                    r.said += q.text + "\n";
            }
            store.Unsubscribe(token);
            r.after = SheetDigest(store);
            r.sheetAfter = SheetSummary(store);
            for (std::size_t at = r.said.find(platform::kOutOfMemoryText); at != std::string::npos;
                 at = r.said.find(platform::kOutOfMemoryText, at + 1))
                ++r.refusals;
            watch->Into(r);
            return r;
        });
    EXPECT_EQ(found, "") << c.what;
}

std::string SeenCaseName(const ::testing::TestParamInfo<std::size_t>& info)
{
    std::string name = SeenCases().at(info.param).what;
    for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    return std::to_string(info.param) + "_" + name;
}

INSTANTIATE_TEST_SUITE_P(Seen, OutOfMemoryCommandSeen, ::testing::Range<std::size_t>(0, SeenCases().size()),
                         SeenCaseName);

// The sheet window's commands that store over the columns they read, each
// allocation from the command's start failed in turn (every one up to a few
// hundred, then at a stride) on small ragged columns: each run does what it
// does without a failure, or leaves the sheet as it was and says why once.
// (The replace over the sheet opens a dialog of the toolkit, whose own
// allocations are not to be failed one by one.)
TEST_F(OutOfMemoryCommand, EachFailedAllocationOfTheSheetsInPlaceCommandsLeavesTheSheetOrDoesItAll)
{
    struct Case {
        const char* what;
        int command;
        bool resultsToNewColumn;
        double amplitude;
        bool pressed;
    };
    const Case cases[] = {
        {"Z transformation over its own columns", 11381, false, 1, false},
        {"counting over its own columns", 11382, false, 3, true},
        {"interpolation over its own columns", 11383, false, 1, true},
    };
    const std::vector<long> ragged = {60, 250, 500, 750, 1000};
    const std::string folder = testsupport::MakeTempFolder("in_place_allocations");
    for (const Case& c : cases) {
        const testsupport::ChildRun child = testsupport::RunInChild(folder, 300, [&] {
            Start("-");
            ColumnStore& store = Store();
            // One run with the k-th allocation failing: the sheet after it and the refusals said.
            const auto run = [&](long k, long* counted) {
                store.Clear();
                FillMarkedWaves(store, ragged, c.amplitude, c.resultsToNewColumn);
                if (c.pressed)
                    for (std::size_t j = 0; j < ragged.size(); ++j)
                        main->Sheet()->ColumnButton(static_cast<int>(j) + 1).SetSelected(1);
                testsupport::BoundedRun r;
                r.before = SheetDigest(store);
                {
                    platform::harness::ScriptedAsker asker;
                    testsupport::FailingFromTheNextCommand failing(k);
                    main->Sheet()->SendCommand(c.command);
                    const long n = failing.End();
                    if (counted)
                        *counted = n;
                    platform::harness::ProcessEvents();
                    for (const platform::Question& q : asker.Asked())
                        r.said += q.text + "\n";
                }
                r.after = SheetDigest(store);
                for (std::size_t at = r.said.find(platform::kOutOfMemoryText); at != std::string::npos;
                     at = r.said.find(platform::kOutOfMemoryText, at + 1))
                    ++r.refusals;
                return r;
            };
            std::ostringstream found;
            long points = 0;
            const testsupport::BoundedRun free = run(0, &points);
            if (free.after == free.before)
                return std::string("the run without a failure changed nothing\n");
            constexpr long kEvery = 300, kMost = 600;
            const long stride = points <= kMost ? 1 : std::max(1L, (points - kEvery) / (kMost - kEvery));
            int lost = 0;
            for (long k = 1; k <= points; k += k < kEvery ? 1 : stride) {
                const testsupport::BoundedRun r = run(k, nullptr);
                if (r.after == free.after || (r.after == r.before && r.refusals == 1))
                    continue;
                if (++lost <= 3)
                    found << "allocation " << k << " of " << points << ": "
                          << (r.after == r.before ? "sheet unchanged" : "SHEET CHANGED") << ", " << r.refusals
                          << " refusals: " << r.said << "\n";
            }
            if (lost > 0)
                found << lost << " failure points lost data\n";
            return found.str() + "done";
        });
        ASSERT_TRUE(child.exited) << c.what << ": the child ended with signal " << child.signal;
        EXPECT_EQ(child.text, "done") << c.what;
    }
}

}  // namespace

// The commands seen to end the program in the toolkit once memory stayed
// short after the reserve was spent (a text field's cursor painted from a
// pump of the dialog's OK, the report's page laid out after the command, a
// dialog's window activated as it opens),
// each run in children of its own with the reserve spent and the address
// space bounded to what the process holds, the heap's free room taken but
// for a little, set before the command: each lives,
// says that memory ran out once at most, and where it says so leaves the
// sheet as it was; once memory is back it goes on painting and pumping.
TEST_F(OutOfMemoryCommand, RealShortageAfterTheReserveEndsNoProgram)
{
#ifdef ZELVOX_UNDER_ASAN
    GTEST_SKIP() << "the sanitizer reserves more address space than any bound would leave";
#endif
    if (!testsupport::InAFreshCopy("ZELVOX_TOOLKIT_AFTER_THE_RESERVE", testsupport::CurrentTestName(), "test_app",
                                   testsupport::kOneHeap))
        return;
    struct Case {
        const char* what;
        std::vector<long> rows;  // a marked column of each length
        const char* window;      // "main" or "sheet"
        int command;
        bool resultsToNewColumn;
        int dialogButton;  // what the dialog the command opens is given as it opens (0: none)
        std::vector<unsigned long long> bounds;
        bool shortFromTheButton = false;  // the dialog opened with memory; short from its button on
        int pickFirstOf = 0;              // a list of the dialog whose first item is picked first
    };
    const std::vector<long> ragged = {60000, 250000, 500000, 750000, 1000000};
    const Case cases[] = {
        {"Polynomial Fitting on eight columns of a million", std::vector<long>(8, 1000000), "main", 11255, true,
         platform::IDOK, {0, 450 << 10, 2 << 20}},
        {"Polynomial Fitting's OK on eight columns of a million", std::vector<long>(8, 1000000), "main", 11255, true,
         platform::IDOK, {0, 450 << 10, 2 << 20}, true, PolyDialog::kYList},
        {"the sheet's x^2 over its own columns", ragged, "sheet", 11465, false, 0, {0, 450 << 10, 2 << 20}},
        // Seen after a graph window was refused: its window activated.
        {"Statistics > D2-KQ7 opened", ragged, "main", 10842, true, platform::IDCANCEL, {0, 450 << 10, 2 << 20}},
    };
    const std::string folder = testsupport::MakeTempFolder("toolkit_after_the_reserve");
    for (const Case& c : cases) {
        Start("-");
        ColumnStore& store = Store();
        FillMarkedWaves(store, c.rows, 1, c.resultsToNewColumn);
        platform::Window& target = std::string(c.window) == "sheet" ? static_cast<platform::Window&>(*main->Sheet())
                                                                    : static_cast<platform::Window&>(*main);
        platform::harness::ProcessEvents();
        for (const unsigned long long bytes : c.bounds) {
            const testsupport::ChildRun child = testsupport::RunInChild(folder, 120, [&] {
                const std::uint64_t before = SheetDigest(store);
                const std::string summaryBefore = SheetSummary(store);
                std::string said;
                {
                    platform::harness::ScriptedAsker asker;
                    std::optional<testsupport::AddressSpaceBound> bound;
                    std::optional<ShortMemory> shortMemory;
                    // The reserve spent by an earlier failure, and no room
                    // to take it again.
                    const auto runShort = [&] {
                        platform::detail::GiveBackMemoryReserve();
                        bound.emplace(0);
                        shortMemory.emplace(bytes);
                    };
                    std::optional<platform::harness::DialogScript> answer;
                    if (c.dialogButton)
                        answer.emplace([&](platform::Dialog& d) {
                            if (c.pickFirstOf)
                                platform::harness::PickListItem(d, c.pickFirstOf, 0);
                            if (c.shortFromTheButton)
                                runShort();
                            platform::harness::ClickControl(d, c.dialogButton);
                            // Refused: the user gives up.
                            if (d.IsCreated())
                                d.CmCancel();
                        });
                    {
                        testsupport::ReadyForABound();
                        if (!c.shortFromTheButton)
                            runShort();
                        target.SendCommand(c.command);
                        platform::harness::ProcessEvents();
                        shortMemory.reset();
                        bound.reset();
                    }
                    // Memory is back: the windows are painted and the
                    // report shown again.
                    platform::harness::ProcessEvents(300);
                    for (const platform::Question& q : asker.Asked())
                        said += q.text + "\n";
                }
                int refusals = 0;
                for (std::size_t at = said.find(platform::kOutOfMemoryText); at != std::string::npos;
                     at = said.find(platform::kOutOfMemoryText, at + 1))
                    ++refusals;
                const bool asBefore = SheetDigest(store) == before;
                return std::to_string(refusals) + " " + (asBefore ? "as-before" : "changed") + " " +
                       (platform::MemoryReserveHeld() ? "held" : "not-held") + "\n" + said +
                       (asBefore ? std::string() : "before: " + summaryBefore + "\nafter: " + SheetSummary(store) + "\n");
            });
            SCOPED_TRACE(std::string(c.what) + ", " + std::to_string(bytes) + " bytes more");
            const bool alive = child.exited && child.code == 0;
            EXPECT_TRUE(alive) << "the program ended " << (child.exited ? "with code " + std::to_string(child.code)
                                                                        : "by signal " + std::to_string(child.signal));
            if (!alive)
                continue;
            std::printf("%s, %llu bytes more: %s\n", c.what, bytes, child.text.substr(0, child.text.find('\n')).c_str());
            std::istringstream told(child.text);
            int refusals = -1;
            std::string sheet, reserve;
            told >> refusals >> sheet >> reserve;
            EXPECT_LE(refusals, 1) << child.text;
            if (refusals == 1)
                EXPECT_EQ(sheet, "as-before") << child.text;
            EXPECT_EQ(reserve, "held") << "the reserve was not taken again once memory was back";
        }
        TearDown();
        SetUp();
    }
}
