// A table split into one file per column: a wide table of 8,618 headings
// over two rows (a file each to make, fill, sync and move), and a tall one
// of 20 columns of 200,000 rows (the reading and filling), on disk.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "sheet/TableSplitter.h"

namespace {

// A folder of its own holding table.txt of columns x rows (plus headings).
std::string TableFolder(int columns, int rows)
{
    const std::string folder = (std::filesystem::temp_directory_path() /
                                ("zelvox-bench-split-" + std::to_string(::getpid()) + "-" + std::to_string(columns)))
                                   .string();
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    std::ofstream out(folder + "/table.txt", std::ios::binary);
    for (int c = 0; c < columns; ++c)
        out << (c ? "\t" : "") << "h" << c;
    out << "\r\n";
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c)
            out << (c ? "\t" : "") << (r * 7 + c) % 1000 << ',' << c % 10;
        out << "\r\n";
    }
    return folder;
}

void BM_SplitTable(benchmark::State& state)
{
    const int columns = static_cast<int>(state.range(0));
    const int rows = static_cast<int>(state.range(1));
    const std::string folder = TableFolder(columns, rows);
    for (auto _ : state) {
        const SplitResult result = SplitTableFile(folder + "/table.txt");
        if (!result.ok || result.files.size() != static_cast<std::size_t>(columns))
            state.SkipWithError("the split did not write every column file");
    }
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_SplitTable)
    ->Args({8618, 2})
    ->Args({20, 200000})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

}  // namespace
