// Loading and saving a work sheet of 1,000,000 rows by 10 columns (about
// 100 MB), and deleting rows by key in one pass over the sheet.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>

#include "sheet/column_store.h"
#include "sheet/worksheet_files.h"

namespace {

constexpr long kRows = 1000000;
constexpr long kColumns = 10;

std::string BenchFile()
{
    static const std::string path = (std::filesystem::temp_directory_path() /
                                     ("zelvox-bench-" + std::to_string(::getpid()) + ".dat"))
                                        .string();
    return path;
}

void FillSheet(ColumnStore& store)
{
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> value(-1000.0, 1000.0);
    Series column(kRows);
    for (long c = 1; c <= kColumns; ++c) {
        for (double& v : column)
            v = value(rng);
        store.AddColumn(column, ("Item " + std::to_string(c)).c_str(), 0);
    }
}

void BM_SaveWorkSheet(benchmark::State& state)
{
    ColumnStore store;
    WorkSheetFiles files(store);
    FillSheet(store);
    for (auto _ : state)
        benchmark::DoNotOptimize(files.SaveWorkSheet(BenchFile(), 0));
    state.counters["MB"] = static_cast<double>(std::filesystem::file_size(BenchFile())) / 1e6;
}
BENCHMARK(BM_SaveWorkSheet)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_LoadWorkSheet(benchmark::State& state)
{
    if (!std::filesystem::exists(BenchFile())) {
        ColumnStore store;
        WorkSheetFiles files(store);
        FillSheet(store);
        files.SaveWorkSheet(BenchFile(), 0);
    }
    ColumnStore store;
    WorkSheetFiles files(store);
    for (auto _ : state)
        benchmark::DoNotOptimize(files.LoadWorkSheet(BenchFile(), 1, 0));
    state.counters["rows"] = static_cast<double>(store.GetNumRows());
}
BENCHMARK(BM_LoadWorkSheet)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_DeleteRowsWhere(benchmark::State& state)
{
    ColumnStore store;
    FillSheet(store);
    Series key(kRows);
    for (long i = 0; i < kRows; ++i)
        key[i] = i % 3 == 0 ? 1.0 : 0.0;  // a third of the rows go
    for (auto _ : state) {
        state.PauseTiming();
        store.AddColumn(key, "key", kColumns + 1);
        state.ResumeTiming();
        store.DeleteRowsWhere(kColumns + 1, 1.0);
    }
    state.counters["rows left"] = static_cast<double>(store.GetNumRows());
    std::remove(BenchFile().c_str());
}
BENCHMARK(BM_DeleteRowsWhere)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
