// Deleting rows of a large sheet through the script, as a command whose
// way back the store keeps: "Begrenze 0 1" (every row), "Begrenze" of the
// first half, and "ZeileRausIf" of every other row, on 12 and 40 columns of
// 1,000,000 rows. What the way back keeps must cost no more than the
// delete: about the time of moving the cells that stay, and no memory
// beyond the sheet ("peak MB beyond the sheet": the high-water mark of the
// process during the command over what it held before).

#include <benchmark/benchmark.h>

#include <fstream>
#include <string>
#include <vector>

#include "script/ScriptRun.h"
#include "script/script_keyword_table.h"
#include "sheet/column_store.h"
#include "sheet/sheet_limits.h"

namespace {

// A field of /proc/self/status in kB.
long StatusKb(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string key = std::string(field) + ":";
    while (std::getline(status, line))
        if (line.compare(0, key.size(), key) == 0)
            return std::stol(line.substr(key.size()));
    return 0;
}

// Resets the high-water mark to what the process holds now.
void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

void FillSheet(long columns)
{
    ColumnStore& store = SheetColumnStore();
    store.Clear();
    Series values(static_cast<std::size_t>(kMaxRows));
    for (long c = 1; c <= columns; ++c) {
        for (long i = 0; i < kMaxRows; ++i)
            values[static_cast<std::size_t>(i)] =
                c == 1 ? static_cast<double>(i % 2) : 0.5 * static_cast<double>(i + c);
        store.AddColumn(values, ("v" + std::to_string(c)).c_str(), 0);
    }
}

void DeleteRows(benchmark::State& state, const std::vector<std::string>& script)
{
    const long columns = state.range(0);
    ScriptServices services;
    long beyond = 0;
    for (auto _ : state) {
        state.PauseTiming();
        FillSheet(columns);
        ResetPeak();
        const long held = StatusKb("VmRSS");
        state.ResumeTiming();
        ScriptRun run(ScriptCommands(), script, services);
        run.Run();
        state.PauseTiming();
        beyond = std::max(beyond, StatusKb("VmHWM") - held);
        state.ResumeTiming();
    }
    state.counters["cells"] = static_cast<double>(columns) * static_cast<double>(kMaxRows);
    state.counters["rows left"] = static_cast<double>(SheetColumnStore().GetNumRows());
    state.counters["peak MB beyond the sheet"] = static_cast<double>(beyond) / 1024.0;
    SheetColumnStore().Clear();
}

void BM_LimitToNoRows(benchmark::State& state) { DeleteRows(state, {"Begrenze", "0", "1"}); }
BENCHMARK(BM_LimitToNoRows)->Arg(12)->Arg(40)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_LimitToTheLastHalf(benchmark::State& state) { DeleteRows(state, {"Begrenze", "500000", "1"}); }
BENCHMARK(BM_LimitToTheLastHalf)->Arg(12)->Arg(40)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_DeleteEveryOtherRow(benchmark::State& state) { DeleteRows(state, {"ZeileRausIf", "1", "1"}); }
BENCHMARK(BM_DeleteEveryOtherRow)->Arg(12)->Arg(40)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
