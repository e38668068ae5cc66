// Files made to be slow or large: a label file of 300,000 lines that all
// insert at the front, and a work sheet of 1 MB whose one full row far
// below would need 78 GB (refused against the memory budget).

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "sheet/SeriesTextFile.h"
#include "sheet/column_store.h"
#include "sheet/worksheet_files.h"

namespace {

std::string BenchFile(const char* name, const std::string& text)
{
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("zelvox-bench-" + std::to_string(::getpid()) + "-" + name))
                                 .string();
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

void BM_LabelFileOfFrontInsertions(benchmark::State& state)
{
    std::string text;
    for (long k = 0; k < state.range(0); ++k)
        text += "0\tlabel " + std::to_string(k) + "\n";
    const std::string path = BenchFile("labels.txt", text);
    for (auto _ : state) {
        LabelTable labels;
        ReadIndexedText(path, labels);
        benchmark::DoNotOptimize(labels.data());
    }
    std::filesystem::remove(path);
}
BENCHMARK(BM_LabelFileOfFrontInsertions)->Arg(300000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_RefuseFarRowWorkSheet(benchmark::State& state)
{
    std::string text = "0\n" + std::string(980000, '\n');
    for (int c = 0; c < 9998; ++c)
        text += c + 1 < 9998 ? "1\t" : "1\n";
    const std::string path = BenchFile("far.dat", text);
    ColumnStore store;
    WorkSheetFiles files(store);
    for (auto _ : state)
        benchmark::DoNotOptimize(files.LoadWorkSheet(path, 1, 0));
    state.counters["MB"] = static_cast<double>(text.size()) / 1e6;
    std::filesystem::remove(path);
}
BENCHMARK(BM_RefuseFarRowWorkSheet)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
