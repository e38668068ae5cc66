// Row-copy commands of the script: "Imputation" over 1,000,000 rows against
// one read of a column, and "MatchData" with 100,000 receiving and 10,000
// source rows, and with 20,000 + 20,000 rows whose receiving key lies in the
// copied range (so a copy may change a key).

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "numeric/missing_value.h"
#include "script/ScriptRun.h"
#include "script/script_keyword_table.h"
#include "sheet/column_store.h"

namespace {

constexpr long kRows = 1000000;

// Cases of 10 rows; column 1 holds a value on the first row of each case only.
void FillCases(ColumnStore& store)
{
    store.Clear();
    Series a(kRows, kMissingValue), b(kRows, kMissingValue), id(kRows);
    for (long i = 0; i < kRows; ++i) {
        id[i] = static_cast<double>(i / 10);
        if (i % 10 == 0) {
            a[i] = static_cast<double>(i % 97);
            b[i] = 1.0;
        }
    }
    a.back() = 0;  // every column reaches the last row
    b.back() = 0;
    store.AddColumn(a, "A", 0);
    store.AddColumn(b, "B", 0);
    store.AddColumn(id, "case", 0);
}

void BM_ReadOneColumn(benchmark::State& state)
{
    ColumnStore& store = SheetColumnStore();
    FillCases(store);
    Series column;
    for (auto _ : state) {
        store.GetColumn(column, 1, 1, 1, -1, 0);
        benchmark::DoNotOptimize(column.data());
    }
}
BENCHMARK(BM_ReadOneColumn)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ImputationOverAMillionRows(benchmark::State& state)
{
    ColumnStore& store = SheetColumnStore();
    const std::vector<std::string> script = {"Imputation", "1", "2", "3"};
    for (auto _ : state) {
        state.PauseTiming();
        FillCases(store);
        state.ResumeTiming();
        ScriptRun run(ScriptCommands(), script, ScriptServices());
        run.Run();
    }
    Series filled;
    store.GetColumn(filled, 1, 1, 1, -1, 0);
    if (filled[kRows - 2] != static_cast<double>((kRows - 10) % 97))
        state.SkipWithError("Imputation did not carry the values down");
}
BENCHMARK(BM_ImputationOverAMillionRows)->Unit(benchmark::kMillisecond)->Iterations(3);

// MatchData with column 2 marking the receiving rows, the receiving key in
// column receivingKey and column 3 copied.
std::vector<std::string> MatchDataScript(const char* receivingKey)
{
    std::vector<std::string> script = {"MatchData", "2", receivingKey};
    for (int k = 0; k < 9; ++k)
        script.push_back("0");
    script.push_back("1");
    for (int k = 0; k < 9; ++k)
        script.push_back("0");
    for (const char* line : {"0", "0", "0", "0", "0", "0", "0"})
        script.push_back(line);
    return script;
}

void BM_MatchData(benchmark::State& state)
{
    constexpr long kReceiving = 100000, kSource = 10000;
    ColumnStore& store = SheetColumnStore();
    // Column 1 the key, column 2 marks the receiving rows, column 3 the data.
    const std::vector<std::string> script = MatchDataScript("1");
    for (auto _ : state) {
        state.PauseTiming();
        store.Clear();
        Series key, mark(kReceiving, 1.0), data(kReceiving + kSource, kMissingValue);
        for (long i = 0; i < kReceiving; ++i)
            key.push_back(static_cast<double>(i));
        for (long i = 0; i < kSource; ++i) {
            key.push_back(static_cast<double>(i * 7));
            data[kReceiving + i] = static_cast<double>(i);
        }
        store.AddColumn(key, "key", 0);
        store.AddColumn(mark, "rows", 0);
        store.AddColumn(data, "data", 0);
        state.ResumeTiming();
        ScriptRun run(ScriptCommands(), script, ScriptServices());
        run.Run();
    }
    if (store.GetValue(7 * 3 + 1, 3) != 3.0)
        state.SkipWithError("MatchData did not copy the source rows");
}
BENCHMARK(BM_MatchData)->Unit(benchmark::kMillisecond)->Iterations(3);

// Column 1 the source key, 2 the receiving rows, 3 the source rows' data,
// 4 the receiving key inside the copied range (columns 3 on). Each source
// key belongs to one receiving row at most; the copies are refused, as the
// receiving rows' keys are in the way. Before, such a run looked at every
// row for every source row.
void BM_MatchDataKeyInCopiedRange(benchmark::State& state)
{
    constexpr long kReceiving = 20000, kSource = 20000;
    ColumnStore& store = SheetColumnStore();
    const std::vector<std::string> script = MatchDataScript("4");
    for (auto _ : state) {
        state.PauseTiming();
        store.Clear();
        const long rows = kReceiving + kSource;
        Series sourceKey(rows, kMissingValue), block(kReceiving, 1.0), data(rows, kMissingValue),
            key(rows, kMissingValue);
        for (long i = 0; i < kReceiving; ++i)
            if (i % 3 != 0)
                key[i] = static_cast<double>(i);
        for (long i = 0; i < kSource; ++i) {
            sourceKey[kReceiving + i] = static_cast<double>((i * 7) % kReceiving);
            data[kReceiving + i] = static_cast<double>(i);
            key[kReceiving + i] = static_cast<double>(kReceiving + i);
        }
        store.AddColumn(sourceKey, "sourcekey", 0);
        store.AddColumn(block, "rows", 0);
        store.AddColumn(data, "data", 0);
        store.AddColumn(key, "key", 0);
        state.ResumeTiming();
        ScriptRun run(ScriptCommands(), script, ScriptServices());
        run.Run();
    }
}
BENCHMARK(BM_MatchDataKeyInCopiedRange)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

namespace {

// "StapelInMatrix" on 20 columns of 100,000 codes in 1..200.
void BM_StapelInMatrix(benchmark::State& state)
{
    ColumnStore& store = SheetColumnStore();
    const std::vector<std::string> script = {"StapelInMatrix", "0"};
    for (auto _ : state) {
        state.PauseTiming();
        store.Clear();
        Series codes(100000);
        for (long c = 1; c <= 20; ++c) {
            for (long i = 0; i < 100000; ++i)
                codes[i] = static_cast<double>(1 + (i * 7919 + c * 31) % 200);
            store.AddColumn(codes, nullptr, 0);
        }
        state.ResumeTiming();
        ScriptRun run(ScriptCommands(), script, ScriptServices());
        run.Run();
    }
    if (store.GetNumColumns() != 200)
        state.SkipWithError("StapelInMatrix did not make 200 columns");
}
BENCHMARK(BM_StapelInMatrix)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
