// What the questionnaire scores and Imputation cost beside the sheet they
// work on: time and the peak of the heap above what it held as the command
// began. "QLTISR", "QLTDASS21" and "Imputation 7 36 2" on a sheet of 36
// columns of 100,000 rows (3.6 x 10^6 cells). The scores go into 7 (3)
// columns inserted for them and the items are recoded in place, so what
// they need beyond the sheet is about those columns; copies of the items
// read or of the scores held would show as a peak several columns higher.
// The sheet window's replace of one value over the whole sheet, likewise.
// The peak is counted by the program's own operator new and delete.
// Imputation also runs in turns with the Imputation as it was before the
// store kept a journal of each command (a row copied as it was found, no
// scope open), on this sheet and on one of 1,000,000 rows, each also with
// its last column a tenth shorter (the copies below its end grow it), and
// the two must leave the same sheet and data set 1, else the benchmark
// fails.

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "numeric/missing_value.h"
#include "platform/command_failure.h"
#include "script/ScriptRun.h"
#include "script/script_data_sets.h"
#include "script/script_keyword_table.h"
#include "sheet/SheetSearch.h"
#include "sheet/column_store.h"

namespace {

std::atomic<long long> gLive{0};
std::atomic<long long> gPeak{0};

void Count(long long bytes)
{
    const long long live = gLive.fetch_add(bytes, std::memory_order_relaxed) + bytes;
    long long peak = gPeak.load(std::memory_order_relaxed);
    while (live > peak && !gPeak.compare_exchange_weak(peak, live, std::memory_order_relaxed)) {
    }
}

}  // namespace

void* operator new(std::size_t size)
{
    void* p = std::malloc(size == 0 ? 1 : size);
    if (!p)
        throw std::bad_alloc();
    Count(static_cast<long long>(malloc_usable_size(p)));
    return p;
}

void operator delete(void* p) noexcept
{
    if (!p)
        return;
    Count(-static_cast<long long>(malloc_usable_size(p)));
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept { operator delete(p); }

namespace {

constexpr long kColumns = 36;
constexpr long kRows = 100000;

// Columns 1..6 as a QLT sheet holds them (flag, day, month, year, hour,
// minute), then items of 0..4 with a missing answer now and then and every
// tenth row left out; Imputation takes column 2 as the case number (cases of
// four rows) and copies into the rows left out.
void FillSheet(long rows = kRows)
{
    ColumnStore& store = SheetColumnStore();
    store.Clear();
    Series values(static_cast<std::size_t>(rows));
    for (long c = 1; c <= kColumns; ++c) {
        for (long r = 0; r < rows; ++r) {
            double v = static_cast<double>((r * (c + 3) + c) % 5);
            if (c == 1)
                v = 0;
            else if (c == 2)
                v = static_cast<double>(r / 4);
            else if (c <= 6)
                v = static_cast<double>(1 + r % 28);
            else if ((r * 7 + c) % 97 == 0 || r % 10 == 3)
                v = kMissingValue;
            values[static_cast<std::size_t>(r)] = v;
        }
        store.AddColumn(values, ("v" + std::to_string(c)).c_str(), 0);
    }
}

void RunCommand(benchmark::State& state, const std::vector<std::string>& script)
{
    ScriptServices services;
    long long beyond = 0;
    for (auto _ : state) {
        state.PauseTiming();
        FillSheet();
        // The data sets a run leaves are given up: the next run's would reuse their room.
        for (Series& set : gScriptDataSets)
            Series().swap(set);
        state.ResumeTiming();
        const long long start = gLive.load();
        gPeak.store(start);
        {
            ScriptRun run(ScriptCommands(), script, services);
            run.Run();
        }
        beyond = std::max(beyond, gPeak.load() - start);
    }
    state.counters["peak MB beyond the sheet"] = static_cast<double>(beyond) / 1e6;
    state.counters["sheet MB"] = static_cast<double>(kColumns * kRows * sizeof(double)) / 1e6;
    // The columns the last run left: a refused run would add none.
    state.counters["columns"] = static_cast<double>(SheetColumnStore().GetNumColumns());
    SheetColumnStore().Clear();
}

void BM_SymptomRating(benchmark::State& state) { RunCommand(state, {"QLTISR"}); }
BENCHMARK(BM_SymptomRating)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_Dass21(benchmark::State& state) { RunCommand(state, {"QLTDASS21"}); }
BENCHMARK(BM_Dass21)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_Imputation(benchmark::State& state) { RunCommand(state, {"Imputation", "7", "36", "2"}); }
BENCHMARK(BM_Imputation)->Unit(benchmark::kMillisecond)->Iterations(5);

// "Imputation first last cases" as it was before the journal: each row
// copied by CopyRowCells as it is found, outside any command's scope.
void ImputationAsBefore(ColumnStore& store, long first, long last, long cases)
{
    const long columns = store.GetNumColumns();
    Series& a = ScriptDataSet(1);
    Series& id = ScriptDataSet(2);
    store.GetColumn(a, first, 1, 1, -1, 0);
    store.GetColumn(id, cases, 1, 1, -1, 0);
    const std::size_t n = id.size();
    if (a.size() < n)
        a.resize(n, kMissingValue);
    const long firstCell = first - 1 > columns ? 0 : first - 1;
    const long endCell = (last == -1 || last > columns) ? columns : last;
    for (std::size_t r = 0; r + 1 < n; ++r) {
        PumpEvery(static_cast<long>(r));
        if (id[r] != id[r + 1] || IsMissing(a[r]) || !IsMissing(a[r + 1]))
            continue;
        if (store.CopyRowCells(static_cast<long>(r), static_cast<long>(r + 1), firstCell, 0, endCell))
            a[r + 1] = a[r];
    }
}

// Every column's length and every cell's bits, and those of data set 1.
std::uint64_t Digest()
{
    ColumnStore& store = SheetColumnStore();
    std::uint64_t h = 1469598103934665603ull;
    auto mix = [&h](std::uint64_t x) { h = (h ^ x) * 1099511628211ull; };
    auto mixCells = [&](const Series& cells) {
        mix(cells.size());
        for (double v : cells) {
            std::uint64_t bits;
            std::memcpy(&bits, &v, sizeof bits);
            mix(bits);
        }
    };
    const long columns = store.GetNumColumns();
    for (long c = 1; c <= columns; ++c)
        mixCells(std::as_const(store).ColumnArray(c));
    mixCells(ScriptDataSet(1));
    return h;
}

void BM_ImputationAgainstTheOldPath(benchmark::State& state)
{
    const long rows = state.range(0);
    // With a short last column the copies below its end make it grow.
    const bool shortColumn = state.range(1) != 0;
    ScriptServices services;
    double now = 0, before = 0;
    int turn = 0;
    for (auto _ : state) {
        // In turns, which runs first, so that a drift of the machine's load
        // weighs on both alike.
        std::uint64_t digest[2] = {};
        for (int k = 0; k < 2; ++k) {
            const bool journal = (k + turn) % 2 == 0;
            FillSheet(rows);
            if (shortColumn)
                SheetColumnStore().ColumnArray(kColumns).resize(static_cast<std::size_t>(rows - rows / 10));
            for (Series& set : gScriptDataSets)
                Series().swap(set);
            const auto start = std::chrono::steady_clock::now();
            if (journal) {
                ScriptRun run(ScriptCommands(), {"Imputation", "7", "36", "2"}, services);
                run.Run();
                now += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            } else {
                ImputationAsBefore(SheetColumnStore(), 7, 36, 2);
                before += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            }
            digest[journal ? 0 : 1] = Digest();
        }
        ++turn;
        if (digest[0] != digest[1]) {
            state.SkipWithError("Imputation left another sheet than the old path");
            break;
        }
    }
    const double runs = static_cast<double>(std::max(1, turn));
    state.counters["ms now"] = 1e3 * now / runs;
    state.counters["ms before journal"] = 1e3 * before / runs;
    state.counters["now / before"] = before > 0 ? now / before : 0;
    SheetColumnStore().Clear();
}
BENCHMARK(BM_ImputationAgainstTheOldPath)
    ->ArgNames({"rows", "short last column"})
    ->Args({kRows, 0})
    ->Args({kRows, 1})
    ->Args({1000000, 0})
    ->Args({1000000, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(8);

// The sheet window's replace over the whole sheet: every 4 becomes 5, in
// every column but the first.
void BM_ReplaceOverTheSheet(benchmark::State& state)
{
    ColumnStore& store = SheetColumnStore();
    long long beyond = 0;
    long replaced = 0;
    for (auto _ : state) {
        state.PauseTiming();
        FillSheet();
        state.ResumeTiming();
        const long long start = gLive.load();
        gPeak.store(start);
        {
            // Under a command's scope, as the menu runs it: the journal notes what it changes.
            const platform::CommandUndoScope command(&store.Keeper());
            replaced = ReplaceCellValues(store, 4, 5, store.GetNumColumns(), store.GetNumRows());
        }
        beyond = std::max(beyond, gPeak.load() - start);
    }
    state.counters["peak MB beyond the sheet"] = static_cast<double>(beyond) / 1e6;
    state.counters["replaced"] = static_cast<double>(replaced);
    store.Clear();
}
BENCHMARK(BM_ReplaceOverTheSheet)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
