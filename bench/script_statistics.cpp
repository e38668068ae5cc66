// The script's statistics commands at size: "Multiple Regression" with 14
// predictors over 1,000,000 rows (every column read once, the pairs formed
// from the copies), and "MeanCorrelationWindow" over 10 columns of 100,000
// rows, width 50, step 1, against the bare Regress calls of its windows.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "numeric/TDataVerwaltenNew.h"
#include "numeric/missing_value.h"
#include "script/ScriptRun.h"
#include "script/script_keyword_table.h"
#include "sheet/column_store.h"

namespace {

// Columns of a common factor plus noise, every 97th cell of each missing.
void FillStore(ColumnStore& store, long columns, long rows)
{
    store.Clear();
    std::vector<Series> values(static_cast<std::size_t>(columns), Series(static_cast<std::size_t>(rows)));
    unsigned state = 12345;
    const auto next = [&state] {
        state = state * 1103515245u + 12345u;
        return static_cast<double>((state >> 8) & 0xFFFF) / 65536.0 - 0.5;
    };
    for (long i = 0; i < rows; ++i) {
        const double common = next();
        for (long c = 0; c < columns; ++c)
            values[c][i] = (i + 7 * c) % 97 == 0 ? kMissingValue : common + next();
    }
    for (const Series& v : values)
        store.AddColumn(v, nullptr, 0);
}

void BM_MultipleRegression14PredictorsMillionRows(benchmark::State& state)
{
    ColumnStore& store = SheetColumnStore();
    FillStore(store, 15, 1000000);
    std::vector<std::string> script = {"Multiple Regression", "1"};
    for (int p = 2; p <= 15; ++p)
        script.push_back(std::to_string(p));
    script.push_back("-1");
    script.push_back("0");
    for (auto _ : state) {
        ScriptRun run(ScriptCommands(), script, ScriptServices());
        run.Run();
        state.PauseTiming();
        store.DeleteColumn(15);  // 0-based: the new "MREG"
        state.ResumeTiming();
    }
}
BENCHMARK(BM_MultipleRegression14PredictorsMillionRows)->Unit(benchmark::kMillisecond)->Iterations(3);

constexpr long kWindowColumns = 10;
constexpr long kWindowRows = 100000;
constexpr int kWidth = 50;

void BM_MeanCorrelationWindow(benchmark::State& state)
{
    ColumnStore& store = SheetColumnStore();
    FillStore(store, kWindowColumns, kWindowRows);
    std::vector<std::string> script = {"MeanCorrelationWindow", "{"};
    for (long c = 1; c <= kWindowColumns; ++c)
        script.push_back(std::to_string(c));
    script.push_back("}");
    script.push_back(std::to_string(kWidth));
    script.push_back("1");
    for (auto _ : state) {
        ScriptRun run(ScriptCommands(), script, ScriptServices());
        run.Run();
        state.PauseTiming();
        store.DeleteColumn(kWindowColumns);  // 0-based: the new "MeanInter"
        state.ResumeTiming();
    }
}
BENCHMARK(BM_MeanCorrelationWindow)->Unit(benchmark::kMillisecond)->Iterations(2);

// The Regress calls alone: every window start and pair over columns
// already in memory.
void BM_BareRegressCallsOfTheWindows(benchmark::State& state)
{
    ColumnStore& store = SheetColumnStore();
    FillStore(store, kWindowColumns, kWindowRows);
    std::vector<Series> columns(kWindowColumns);
    for (long c = 0; c < kWindowColumns; ++c)
        store.GetColumn(columns[c], c + 1, 1, 1, -1, 0);
    for (auto _ : state) {
        double sum = 0;
        for (long g = 0; g < kWindowRows; ++g)
            for (long i = 0; i < kWindowColumns; ++i)
                for (long j = i + 1; j < kWindowColumns; ++j)
                    sum += TDataVerwaltenNew::Regress(columns[i], columns[j], static_cast<int>(g),
                                                      static_cast<int>(g + kWidth), 0, 0.0, 0, 0)
                               .r;
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_BareRegressCallsOfTheWindows)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
