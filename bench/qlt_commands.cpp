// The QLT commands at size: "QLTTestTime" on 20,000 rows x 60 columns with
// 5,000 one-day gaps (one rebuild per column) against one copy of the
// sheet's cells, and a DoForAll over 500 QLT sheets running "QLTTestTime",
// "QLTInterpolation" and "QLTTest" against loading the same files.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "script/ScriptRun.h"
#include "script/script_keyword_table.h"
#include "sheet/column_store.h"
#include "sheet/worksheet_files.h"

namespace {

constexpr long kRows = 20000;
constexpr long kColumns = 60;

// Dates from 1 January 2000: every fourth row one day is left out.
void DateOfRow(long r, double& day, double& month, double& year)
{
    std::tm first{};
    first.tm_year = 100;
    first.tm_mday = 1;
    const std::time_t at = timegm(&first) + static_cast<std::time_t>(r + r / 4) * 86400;
    std::tm d{};
    gmtime_r(&at, &d);
    day = d.tm_mday;
    month = d.tm_mon + 1;
    year = d.tm_year + 1900;
}

void FillQltStore(ColumnStore& store)
{
    store.Clear();
    std::vector<Series> columns(kColumns, Series(kRows));
    for (long r = 0; r < kRows; ++r) {
        columns[0][r] = 0;
        DateOfRow(r, columns[1][r], columns[2][r], columns[3][r]);
        columns[4][r] = 8;
        columns[5][r] = 30;
        for (long c = 6; c < kColumns; ++c)
            columns[c][r] = static_cast<double>((r * (c + 3)) % 7);
    }
    for (const Series& c : columns)
        store.AddColumn(c, nullptr, 0);
}

void BM_QltTestTime20000Rows(benchmark::State& state)
{
    ColumnStore& store = SheetColumnStore();
    const std::vector<std::string> script = {"QLTTestTime"};
    for (auto _ : state) {
        state.PauseTiming();
        FillQltStore(store);
        state.ResumeTiming();
        ScriptRun run(ScriptCommands(), script, ScriptServices());
        run.Run();
    }
    if (store.GetNumRows() != kRows + kRows / 4 - 1)
        state.SkipWithError("QLTTestTime did not insert the 4,999 missing days");
}
BENCHMARK(BM_QltTestTime20000Rows)->Unit(benchmark::kMillisecond)->Iterations(5);

// The row insertions alone, as "QLTTestTime" makes them.
void BM_InsertTheMissingDaysOnly(benchmark::State& state)
{
    ColumnStore& store = SheetColumnStore();
    std::vector<std::pair<long, long>> blocks;
    for (long r = 4; r < kRows; r += 4)
        blocks.emplace_back(r, 1);
    for (auto _ : state) {
        state.PauseTiming();
        FillQltStore(store);
        state.ResumeTiming();
        store.InsertRowBlocks(blocks);
    }
}
BENCHMARK(BM_InsertTheMissingDaysOnly)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_CopyTheQltSheetOnce(benchmark::State& state)
{
    ColumnStore& store = SheetColumnStore();
    FillQltStore(store);
    std::vector<Series> copy(kColumns);
    for (auto _ : state) {
        for (long c = 1; c <= kColumns; ++c)
            copy[c - 1] = store.ColumnArray(c);
        benchmark::DoNotOptimize(copy.data());
    }
}
BENCHMARK(BM_CopyTheQltSheetOnce)->Unit(benchmark::kMillisecond)->Iterations(20);

// The same copy into columns made for it, as a rebuild that grows every
// column has to make them.
void BM_CopyTheQltSheetIntoNewColumns(benchmark::State& state)
{
    ColumnStore& store = SheetColumnStore();
    FillQltStore(store);
    for (auto _ : state) {
        std::vector<Series> copy(kColumns);
        for (long c = 1; c <= kColumns; ++c)
            copy[c - 1] = store.ColumnArray(c);
        benchmark::DoNotOptimize(copy.data());
    }
}
BENCHMARK(BM_CopyTheQltSheetIntoNewColumns)->Unit(benchmark::kMillisecond)->Iterations(20);

constexpr int kFiles = 500;
constexpr int kFileRows = 100;

std::string ExportFolder()
{
    static const std::string folder = [] {
        const std::string f =
            (std::filesystem::temp_directory_path() / ("zelvox-bench-qlt-" + std::to_string(::getpid()))).string();
        std::filesystem::create_directories(f);
        for (int k = 0; k < kFiles; ++k) {
            char name[32];
            std::snprintf(name, sizeof name, "/q%03d.dat", k);
            std::ofstream out(f + name, std::ios::binary);
            out << "Interp\tTag\tMonat\tJahr\tStunde\tMinute\tf1\tf2\tf3\tf4\tf5\r\n";
            for (int r = 0; r < kFileRows; ++r) {
                double day, month, year;
                DateOfRow(r + k, day, month, year);
                out << 0 << '\t' << day << '\t' << month << '\t' << year << "\t8\t30";
                for (int c = 0; c < 5; ++c)
                    out << '\t' << (r * (c + 2) + k) % 7;
                out << "\r\n";
            }
        }
        return f;
    }();
    return folder;
}

void BM_LoadTheExports(benchmark::State& state)
{
    const std::string folder = ExportFolder();
    WorkSheetFiles files(SheetColumnStore());
    for (auto _ : state)
        for (int k = 0; k < kFiles; ++k) {
            char name[32];
            std::snprintf(name, sizeof name, "/q%03d.dat", k);
            benchmark::DoNotOptimize(files.LoadWorkSheet(folder + name, 1, 0));
        }
}
BENCHMARK(BM_LoadTheExports)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_DoForAllQltCommands(benchmark::State& state)
{
    const std::string folder = ExportFolder();
    WorkSheetFiles files(SheetColumnStore());
    ScriptServices services;
    services.files = &files;
    const std::vector<std::string> script = {"DoForAll", folder + "/q*.dat", "Quite", "QLTTestTime",
                                             "QLTInterpolation", "1", "QLTTest"};
    for (auto _ : state) {
        ScriptRun run(ScriptCommands(), script, services);
        run.Run();
    }
}
BENCHMARK(BM_DoForAllQltCommands)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
