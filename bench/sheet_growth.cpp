// Script commands that add many columns to an ordinary sheet far from the
// memory budget: "ZeroMean ALL" and "Normiere ALL" on 200 columns of 100,000
// rows, "FFT" of one column of 1,000,000 values and "QLTISR" on 150 columns
// of 100,000 rows. Each command asks for its room once before it writes;
// the asking must cost nothing beside the work.
//
// And what keeping the sheet for a command's way back costs: a script of
// 5,000 short lines ("ABS - Absolutwert" of a data set) on sheets of 10 and
// of 10,000 columns. Each line is a command with a scope of its own; the
// wide sheet may cost a few times the narrow one at most, as the mark of a
// scope costs what its command changes, not the sheet's width.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "script/ScriptRun.h"
#include "script/script_data_sets.h"
#include "script/script_keyword_table.h"
#include "sheet/column_store.h"

namespace {

void FillSheet(long columns, long rows)
{
    ColumnStore& store = SheetColumnStore();
    store.Clear();
    Series values(static_cast<std::size_t>(rows));
    for (long c = 1; c <= columns; ++c) {
        double x = 0.1 + 0.8 * static_cast<double>(c % 13) / 13;
        for (double& v : values) {
            x = 3.9 * x * (1 - x);
            v = c > 6 ? static_cast<double>(1 + static_cast<int>(x * 5)) : x;
        }
        store.AddColumn(values, ("v" + std::to_string(c)).c_str(), 0);
    }
}

void RunScript(benchmark::State& state, long columns, long rows, const std::vector<std::string>& script)
{
    ScriptServices services;
    for (auto _ : state) {
        state.PauseTiming();
        FillSheet(columns, rows);
        state.ResumeTiming();
        ScriptRun run(ScriptCommands(), script, services);
        run.Run();
    }
    // The columns the last run left: a refused run would add none.
    state.counters["columns"] = static_cast<double>(SheetColumnStore().GetNumColumns());
    SheetColumnStore().Clear();
}

void BM_ZeroMeanAllColumns(benchmark::State& state) { RunScript(state, 200, 100000, {"ZeroMean", "ALL"}); }
BENCHMARK(BM_ZeroMeanAllColumns)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_NormiereAllColumns(benchmark::State& state) { RunScript(state, 200, 100000, {"Normiere", "ALL", "0", "1"}); }
BENCHMARK(BM_NormiereAllColumns)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_FftOfOneColumn(benchmark::State& state) { RunScript(state, 1, 1000000, {"FFT", "1"}); }
BENCHMARK(BM_FftOfOneColumn)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SymptomRatingScores(benchmark::State& state) { RunScript(state, 150, 100000, {"QLTISR"}); }
BENCHMARK(BM_SymptomRatingScores)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ShortLinesOnAWideSheet(benchmark::State& state)
{
    const long columns = state.range(0);
    FillSheet(columns, 20);
    gScriptDataSets[0] = Series(20, -1.5);  // data set 1
    std::vector<std::string> script;
    for (int i = 0; i < 2500; ++i) {
        script.push_back("ABS - Absolutwert");
        script.push_back("1");
    }
    ScriptServices services;
    for (auto _ : state) {
        ScriptRun run(ScriptCommands(), script, services);
        run.Run();
    }
    state.counters["lines"] = static_cast<double>(script.size());
    // 1.5 once the lines ran: a script that stopped at its first line would be quick too.
    state.counters["first value"] = gScriptDataSets[0].empty() ? 0 : gScriptDataSets[0][0];
    SheetColumnStore().Clear();
}
BENCHMARK(BM_ShortLinesOnAWideSheet)->Arg(10)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
