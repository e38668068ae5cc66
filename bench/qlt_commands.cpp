// The QLT commands at size.
//
// "QLTTestTime" on 20,000 rows x 60 columns with 5,000 one-day gaps (one
// rebuild per column) against one copy of the sheet: all 60 columns copied
// into columns allocated for the copy, as the command's grown columns are.
// Both start every repetition from the same freshly filled sheet.
//
// A DoForAll over 500 QLT exports (the semicolon-separated files the
// "ImportQLT" loop reads) running "QLTTestTime", "QLTInterpolation" and
// "QLTTest" into a new report, against importing the same 500 exports one
// after the other. The exports are written by the generator below: 100 rows of
// questionnaires with a day left out every fourth row, interpolated rows
// ("x") inside, missing answers (" ") and decimal commas; 5 or 54 items.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "numeric/TOutput.h"
#include "script/ScriptRun.h"
#include "script/script_keyword_table.h"
#include "sheet/SheetImports.h"
#include "sheet/column_store.h"
#include "sheet/worksheet_files.h"

namespace {

constexpr long kRows = 20000;
constexpr long kColumns = 60;

// The date of row r, counted in days from first: rows 1, 5, 9, ... come
// two days after the row before, so 20,000 rows have 5,000 one-day gaps.
std::tm DateOfRow(long r, long first)
{
    std::tm start{};
    start.tm_year = 100;
    start.tm_mday = 1;
    const std::time_t at = timegm(&start) + static_cast<std::time_t>(first + r + (r + 3) / 4) * 86400;
    std::tm d{};
    gmtime_r(&at, &d);
    return d;
}

void FillQltStore(ColumnStore& store)
{
    store.Clear();
    std::vector<Series> columns(kColumns, Series(kRows));
    for (long r = 0; r < kRows; ++r) {
        const std::tm d = DateOfRow(r, 0);
        columns[0][r] = 0;
        columns[1][r] = d.tm_mday;
        columns[2][r] = d.tm_mon + 1;
        columns[3][r] = d.tm_year + 1900;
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
    if (store.GetNumRows() != kRows + kRows / 4)
        state.SkipWithError("QLTTestTime did not insert the 5,000 missing days");
}
BENCHMARK(BM_QltTestTime20000Rows)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// The baseline: every column copied into a column of its own made for the
// copy, which stays alive like the command's result.
void BM_CopyTheQltSheetOnce(benchmark::State& state)
{
    ColumnStore& store = SheetColumnStore();
    std::vector<Series> copy;
    for (auto _ : state) {
        state.PauseTiming();
        copy.clear();
        copy.shrink_to_fit();
        FillQltStore(store);
        state.ResumeTiming();
        copy.resize(kColumns);
        for (long c = 1; c <= kColumns; ++c) {
            const Series& from = store.ColumnArray(c);
            copy[c - 1].assign(from.begin(), from.end());
        }
        benchmark::DoNotOptimize(copy.data());
    }
}
BENCHMARK(BM_CopyTheQltSheetOnce)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// The row insertions alone, as "QLTTestTime" makes them.
void BM_InsertTheMissingDaysOnly(benchmark::State& state)
{
    ColumnStore& store = SheetColumnStore();
    std::vector<std::pair<long, long>> blocks;
    for (long r = 1; r < kRows; r += 4)
        blocks.emplace_back(r, 1);
    for (auto _ : state) {
        state.PauseTiming();
        FillQltStore(store);
        state.ResumeTiming();
        store.InsertRowBlocks(blocks);
    }
}
BENCHMARK(BM_InsertTheMissingDaysOnly)->Unit(benchmark::kMillisecond)->MinTime(1.0);

constexpr int kFiles = 500;
constexpr int kFileRows = 100;

// The bench's folders go when it ends.
struct BenchFolders {
    std::vector<std::string> paths;
    ~BenchFolders()
    {
        std::error_code ignored;
        for (const std::string& p : paths)
            std::filesystem::remove_all(p, ignored);
    }
};
BenchFolders gFolders;

// Writes 500 exports, one per client, with the given number of items.
std::string ExportFolder(int items)
{
    const std::string folder = (std::filesystem::temp_directory_path() /
                                ("zelvox-bench-qlt-" + std::to_string(::getpid()) + "-" + std::to_string(items)))
                                   .string();
    if (std::filesystem::exists(folder))
        return folder;
    std::filesystem::create_directories(folder);
    gFolders.paths.push_back(folder);
    for (int k = 0; k < kFiles; ++k) {
        char name[32];
        std::snprintf(name, sizeof name, "/q%03d.csv", k);
        std::ofstream out(folder + name, std::ios::binary);
        out << "QLT monitoring export;;;\r\nUserName:;client" << k
            << ";;\r\nQUESTIONNAIRE:;Befinden;;\r\nExported:;14.12.2026 09:00;;\r\nDATE:";
        for (int c = 1; c <= items; ++c)
            out << ";item" << c;
        out << "\r\n";
        for (int r = 0; r < kFileRows; ++r) {
            const std::tm d = DateOfRow(r, k);
            char stamp[48];
            std::snprintf(stamp, sizeof stamp, "%s%02d.%02d.%04d %02d:%02d:00", r % 23 == 11 ? "x" : "", d.tm_mday,
                          d.tm_mon + 1, d.tm_year + 1900, 7 + r % 12, (r * 7) % 60);
            out << stamp;
            for (int c = 0; c < items; ++c) {
                const int v = (r * (c + 2) + k) % 7;
                if ((r * (c + 1) + k) % 29 == 0)
                    out << "; ";
                else if ((r + c) % 13 == 0)
                    out << ';' << v << ",5";
                else
                    out << ';' << v;
            }
            out << "\r\n";
        }
    }
    return folder;
}

std::vector<std::string> ExportPaths(const std::string& folder)
{
    std::vector<std::string> paths;
    for (int k = 0; k < kFiles; ++k) {
        char name[32];
        std::snprintf(name, sizeof name, "/q%03d.csv", k);
        paths.push_back(folder + name);
    }
    return paths;
}

// Report and run text of the runs go to a folder of the bench's own.
TOutput& BenchReport()
{
    static TOutput* report = [] {
        const std::string home = (std::filesystem::temp_directory_path() /
                                  ("zelvox-bench-qlt-home-" + std::to_string(::getpid())))
                                     .string();
        gFolders.paths.push_back(home);
        setenv("ZELVOX_DOCUMENTS_DIR", home.c_str(), 0);
        setenv("ZELVOX_APPDATA_DIR", home.c_str(), 0);
        return new TOutput;
    }();
    return *report;
}

void BM_ImportTheExports(benchmark::State& state)
{
    const std::vector<std::string> paths = ExportPaths(ExportFolder(static_cast<int>(state.range(0))));
    SheetImports imports(SheetColumnStore());
    for (auto _ : state)
        for (const std::string& p : paths)
            if (!imports.ImportQltSheet(p, 1))
                state.SkipWithError("an export did not load");
}
BENCHMARK(BM_ImportTheExports)->Arg(5)->Arg(54)->Unit(benchmark::kMillisecond)->MinTime(2.0);

std::size_t Count(const std::string& text, const std::string& part)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

void RunOverTheExports(benchmark::State& state, const std::vector<std::string>& commands)
{
    const std::string folder = ExportFolder(static_cast<int>(state.range(0)));
    SheetImports imports(SheetColumnStore());
    WorkSheetFiles files(SheetColumnStore());
    ScriptServices services;
    services.files = &files;
    services.imports = &imports;
    services.report = &BenchReport();
    std::vector<std::string> script = {"DoForAll", folder + "/q*.csv", "Quite ImportQLT"};
    script.insert(script.end(), commands.begin(), commands.end());
    for (auto _ : state) {
        // Each run starts on a new report, as the first run of a session
        // does; a report holding every earlier repetition's rows would
        // time its own growth into fresh memory instead.
        state.PauseTiming();
        BenchReport().NewReport();
        state.ResumeTiming();
        ScriptRun run(ScriptCommands(), script, services);
        run.Run();
    }
    // Every export gave its report row (or, with no command, none did).
    const std::size_t before = Count(BenchReport().Text(), "<tr><td");
    ScriptRun run(ScriptCommands(), script, services);
    run.Run();
    if (Count(BenchReport().Text(), "<tr><td") - before != (commands.empty() ? 0u : std::size_t{kFiles}))
        state.SkipWithError("the run did not give one report row per export");
}

void BM_DoForAllQltCommands(benchmark::State& state)
{
    RunOverTheExports(state, {"QLTTestTime", "QLTInterpolation", "1", "QLTTest"});
}
BENCHMARK(BM_DoForAllQltCommands)->Arg(5)->Arg(54)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The loop that only imports, for the share of the loop itself.
void BM_DoForAllImportOnly(benchmark::State& state) { RunOverTheExports(state, {}); }
BENCHMARK(BM_DoForAllImportOnly)->Arg(5)->Arg(54)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
