// Loading and saving a work sheet of 1,000,000 rows by 10 columns (about
// 100 MB), and deleting rows by key in one pass over the sheet.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "platform/application_host.h"
#include "platform/window.h"
#include "resources/register_all.h"
#include "sheet/THexdraVer6Window.h"
#include "sheet/column_store.h"
#include "sheet/sheet_host.h"
#include "sheet/worksheet_files.h"
#include "sheet/worksheet_parallelism.h"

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

// The file the loads read: one that bench/worksheet_io_reference.R wrote
// (named by ZELVOX_BENCH_FILE, so that R and the program read the same
// bytes), else the one this bench saves.
std::string LoadFile()
{
    const char* given = std::getenv("ZELVOX_BENCH_FILE");
    return given ? given : BenchFile();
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
    if (!std::filesystem::exists(LoadFile())) {
        ColumnStore store;
        WorkSheetFiles files(store);
        FillSheet(store);
        files.SaveWorkSheet(BenchFile(), 0);
    }
    ColumnStore store;
    WorkSheetFiles files(store);
    for (auto _ : state)
        benchmark::DoNotOptimize(files.LoadWorkSheet(LoadFile(), 1, 0));
    state.counters["rows"] = static_cast<double>(store.GetNumRows());
}
BENCHMARK(BM_LoadWorkSheet)->Unit(benchmark::kMillisecond)->Iterations(2);

// The main window's side of the sheet, reduced to what the sheet asks of it.
class BenchSheetHost : public platform::Window, public SheetHost {
public:
    BenchSheetHost() : platform::Window(nullptr, "Zelvox") {}
    platform::ScrollBar* SheetVerticalScrollBar() override { return nullptr; }
    void SetFrameTitle(const std::string&) override {}
    TOutput* SheetReport() override { return nullptr; }
};

// File > Open and File > Save as a user meets them: through the sheet
// window, which redraws its grid for the new data, with the file cut into
// as many pieces as the argument gives threads (bench/worksheet_io_reference.R
// runs these beside data.table's fread and fwrite). The time is the wall
// clock; the CPU time that of all threads.
void BM_LoadAndSaveThroughSheetWindow(benchmark::State& state, bool save)
{
    static int argc = 1;
    static char name[] = "bench";
    static char* argv[] = {name, nullptr};
    platform::EnsureApplication(argc, argv, true);
    resources::RegisterAll();
    if (!std::filesystem::exists(LoadFile())) {
        ColumnStore store;
        WorkSheetFiles files(store);
        FillSheet(store);
        files.SaveWorkSheet(BenchFile(), 0);
    }
    WorkSheetParallelism threads;
    threads.blocks = static_cast<unsigned>(state.range(0));
    SetWorkSheetParallelismForTesting(threads);
    ColumnStore store;
    BenchSheetHost host;
    auto* sheet = new THexdraVer6Window(&host, &host, store);
    host.MoveWindow(0, 0, 1200, 800);
    host.Create();
    if (save) {
        // Save writes the sheet's own file: a copy, never the reference file.
        sheet->LoadWorkSheet(LoadFile(), 1, 0);
        store.SetCurrentFile(BenchFile(), true);
    }
    for (auto _ : state) {
        if (save)
            sheet->CmSave();
        else
            benchmark::DoNotOptimize(sheet->LoadWorkSheet(LoadFile(), 1, 0));
    }
    state.counters["rows"] = static_cast<double>(store.GetNumRows());
    SetWorkSheetParallelismForTesting(WorkSheetParallelism());
    // Each run is a process of its own when the R script calls it: the
    // sheet it saved (or made to load) goes with it.
    std::remove(BenchFile().c_str());
}

double Fastest(const std::vector<double>& runs) { return *std::min_element(runs.begin(), runs.end()); }

// 4 and 8 threads, five single runs each, wall time and the CPU time of all threads.
void FiveTimedRuns(benchmark::internal::Benchmark* b)
{
    b->Arg(4)
        ->Arg(8)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1)
        ->Repetitions(5)
        ->MeasureProcessCPUTime()
        ->UseRealTime()
        ->ComputeStatistics("min", Fastest);
}
BENCHMARK_CAPTURE(BM_LoadAndSaveThroughSheetWindow, load, false)->Apply(FiveTimedRuns);
BENCHMARK_CAPTURE(BM_LoadAndSaveThroughSheetWindow, save, true)->Apply(FiveTimedRuns);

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
