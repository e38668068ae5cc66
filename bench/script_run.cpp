// The script run driver: a DoForAll loop over 500 work-sheet files of
// 1,000 x 5 against loading the same files one after the other; "Begrenze"
// keeping 1,000 of 1,000,000 x 10 rows against one copy of the cells; and
// 10,000 lines that match no keyword passing through the keyword table; the
// header's file pattern with many stars against a long name that nearly
// matches; and 10 columns of 1,000,000 rows read into a matrix and stored
// back as 10 new columns.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "script/ScriptRun.h"
#include "script/script_file_search.h"
#include "script/script_keyword_table.h"
#include "sheet/column_store.h"
#include "sheet/worksheet_files.h"

namespace {

// The loader benchmark rebuilds the file names from this count, so the name format there and in
// FileFolder must stay the same. One pass over the set reads 500 x 1,000 x 5 = 2,500,000 cells.
constexpr int kFiles = 500;
constexpr int kFileRows = 1000;
// The header line in FileFolder spells out five column names by hand and has to change along with
// this number.
constexpr int kFileColumns = 5;

std::string FileFolder()
{
    // A static initialiser runs once per process, so the first caller writes the files and later
    // calls only return the path. The process id in the name keeps two runs at the same time
    // apart.
    static const std::string folder = [] {
        const std::string f = (std::filesystem::temp_directory_path() /
                               ("zelvox-bench-script-" + std::to_string(::getpid())))
                                  .string();
        std::filesystem::create_directories(f);
        for (int k = 0; k < kFiles; ++k) {
            char name[32];
            std::snprintf(name, sizeof name, "/f%03d.dat", k);
            // Binary mode keeps the written "\r\n" as it is on every platform.
            std::ofstream out(f + name, std::ios::binary);
            out << "a\tb\tc\td\te\r\n";
            // Each cell is the row number, a comma and one digit: in file 3, row 12, the cell with
            // c = 2 gives (14 + 3) % 10 = 7, so "12,7". The digit depends on k, so neighbouring
            // files differ.
            for (int r = 0; r < kFileRows; ++r)
                for (int c = 0; c < kFileColumns; ++c)
                    out << r << ',' << (c * 7 + k) % 10 << (c + 1 < kFileColumns ? "\t" : "\r\n");
        }
        return f;
    }();
    return folder;
}

void BM_LoadFilesOneAfterTheOther(benchmark::State& state)
{
    const std::string folder = FileFolder();
    // The paths are built before the timed loop, which leaves only the loads in the measurement.
    std::vector<std::string> paths;
    for (int k = 0; k < kFiles; ++k) {
        char name[32];
        std::snprintf(name, sizeof name, "/f%03d.dat", k);
        paths.push_back(folder + name);
    }
    WorkSheetFiles files(SheetColumnStore());
    for (auto _ : state)
        for (const std::string& p : paths)
            benchmark::DoNotOptimize(files.LoadWorkSheet(p, 1, 0));
}
BENCHMARK(BM_LoadFilesOneAfterTheOther)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_DoForAllOverTheFiles(benchmark::State& state)
{
    const std::string folder = FileFolder();
    WorkSheetFiles files(SheetColumnStore());
    ScriptServices services;
    // The run gets a plain pointer, so files has to outlive every ScriptRun made below.
    services.files = &files;
    // The pattern covers f000.dat to f499.dat, the same set the plain loop loads.
    const std::vector<std::string> script = {"DoForAll", folder + "/f*.dat", "Quite", "Einlesen aus Arbeitsblatt",
                                             "1", "1", "1", "-1"};
    for (auto _ : state) {
        ScriptRun run(ScriptCommands(), script, services);
        run.Run();
    }
}
BENCHMARK(BM_DoForAllOverTheFiles)->Unit(benchmark::kMillisecond)->Iterations(3);

constexpr long kRows = 1000000;
constexpr long kColumns = 10;

void FillStore(ColumnStore& store)
{
    // Clearing first makes repeated calls end with exactly kColumns columns, which the column
    // check after InputMatrix relies on.
    store.Clear();
    Series column(kRows);
    for (long c = 1; c <= kColumns; ++c) {
        for (long i = 0; i < kRows; ++i)
            column[i] = static_cast<double>(i * c % 977);
        store.AddColumn(column, nullptr, 0);
    }
}

void BM_CopyTheCellsOnce(benchmark::State& state)
{
    ColumnStore& store = SheetColumnStore();
    FillStore(store);
    std::vector<Series> copy(kColumns);
    for (auto _ : state) {
        // Store columns count from 1, the vector from 0.
        for (long c = 1; c <= kColumns; ++c)
            copy[c - 1] = store.ColumnArray(c);
        benchmark::DoNotOptimize(copy.data());
    }
}
BENCHMARK(BM_CopyTheCellsOnce)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_BegrenzeKeepsTheLast1000Rows(benchmark::State& state)
{
    ColumnStore& store = SheetColumnStore();
    const std::vector<std::string> script = {"Begrenze", "1000", "1"};
    for (auto _ : state) {
        state.PauseTiming();
        // The command cuts the store down to 1,000 rows, so each pass needs a full store again;
        // the refill stays outside the timing.
        FillStore(store);
        state.ResumeTiming();
        ScriptRun run(ScriptCommands(), script, ScriptServices());
        run.Run();
    }
    // This sees the store of the last pass only.
    if (store.GetNumRows() != 1000)
        state.SkipWithError("Begrenze did not keep 1000 rows");
}
BENCHMARK(BM_BegrenzeKeepsTheLast1000Rows)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_InputMatrixThenOutputMatrix(benchmark::State& state)
{
    ColumnStore& store = SheetColumnStore();
    // The "10" is written by hand and must follow kColumns, or the count check below fails.
    const std::vector<std::string> script = {"InputMatrix", "1", "10", "A", "OutputMatrix", "A"};
    for (auto _ : state) {
        state.PauseTiming();
        FillStore(store);
        state.ResumeTiming();
        ScriptRun run(ScriptCommands(), script, ScriptServices());
        run.Run();
    }
    // Ten filled columns plus ten stored ones make 20; the check counts columns and does not
    // compare values.
    if (store.GetNumColumns() != 2 * kColumns)
        state.SkipWithError("OutputMatrix did not store the 10 columns");
    // Drops the 20 columns of 1,000,000 rows so that they don't stay in the shared store.
    store.Clear();
}
BENCHMARK(BM_InputMatrixThenOutputMatrix)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_UnmatchedLinesThroughTheTable(benchmark::State& state)
{
    std::vector<std::string> script(10000, "eine Zeile ohne Befehl, 12345 und ein Kommentar dazu");
    for (auto _ : state) {
        ScriptRun run(ScriptCommands(), script, ScriptServices());
        run.Run();
    }
}
BENCHMARK(BM_UnmatchedLinesThroughTheTable)->Unit(benchmark::kMillisecond);

// Each star may take any run of the name: tried one by one, eleven stars
// over 200 characters never end.
void BM_ManyStarsAgainstALongName(benchmark::State& state)
{
    // The name has no b, so the pattern's last letter can never match and a matcher has to rule
    // out every placement. Ten a's can be placed among 200 in about 2.2e16 ways.
    const std::string name(200, 'a');
    bool matched = false;
    for (auto _ : state) {
        matched = WildcardMatch("*a*a*a*a*a*a*a*a*a*a*b", name);
        benchmark::DoNotOptimize(matched);
    }
    if (matched)
        state.SkipWithError("the pattern matched a name without b");
}
BENCHMARK(BM_ManyStarsAgainstALongName)->Unit(benchmark::kMicrosecond);

}  // namespace
