// What the questionnaire scores and Imputation cost beside the sheet they
// work on: time and the peak of the heap above what it held as the command
// began. "QLTISR", "QLTDASS21" and "Imputation 7 36 2" on a sheet of 36
// columns of 100,000 rows (3.6 x 10^6 cells). The scores go into 7 (3)
// columns inserted for them and the items are recoded in place, so what
// they need beyond the sheet is about those columns; copies of the items
// read or of the scores held would show as a peak several columns higher.
// The sheet window's replace of one value over the whole sheet, likewise.
// The peak is counted by the program's own operator new and delete.

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "numeric/missing_value.h"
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
void FillSheet()
{
    ColumnStore& store = SheetColumnStore();
    store.Clear();
    Series values(static_cast<std::size_t>(kRows));
    for (long c = 1; c <= kColumns; ++c) {
        for (long r = 0; r < kRows; ++r) {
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
        replaced = ReplaceCellValues(store, 4, 5, store.GetNumColumns(), store.GetNumRows());
        beyond = std::max(beyond, gPeak.load() - start);
    }
    state.counters["peak MB beyond the sheet"] = static_cast<double>(beyond) / 1e6;
    state.counters["replaced"] = static_cast<double>(replaced);
    store.Clear();
}
BENCHMARK(BM_ReplaceOverTheSheet)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
