// Files made to be slow or large: a label file of 300,000 lines that all
// insert at the front, a work sheet of 1 MB whose one full row far below
// would need 78 GB (refused against the memory budget), a wide sheet of
// 222 MB that is nearly all empty, read in one pass and in pieces, and the
// series readers on a column's worth of values, on 100 MB of them (refused
// at the column's limit), on a file that another program keeps appending to
// and on the first gigabyte of a sparse 64 GB file read for box counting.

#include <benchmark/benchmark.h>

#include <atomic>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>

#include "dimension/box_count_file.h"
#include "sheet/SeriesTextFile.h"
#include "sheet/column_store.h"
#include "sheet/worksheet_files.h"
#include "sheet/worksheet_parallelism.h"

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

// A line of /proc/self/status in bytes ("VmRSS", "VmHWM"); 0 when missing.
double ProcessMemory(const std::string& field)
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.compare(0, field.size() + 1, field + ":") == 0) {
            std::istringstream value(line.substr(field.size() + 1));
            double kilobytes = 0;
            value >> kilobytes;
            return kilobytes * 1024;
        }
    }
    return 0;
}

// 3,328 columns by 66,809 rows as the program saves a sheet of one long
// column beside short ones: every row holds all its fields, nearly all
// empty; a value far right every 10,000 rows. File > Open with the file cut
// into as many pieces as the argument gives (1: one pass); the counter is
// the peak of the resident memory above what it was before the load.
void BM_SparseWideSheetPeakMemory(benchmark::State& state)
{
    constexpr int kColumns = 3328;
    constexpr int kRows = 66809;
    std::string text;
    for (int c = 1; c <= kColumns; ++c)
        text += "Item " + std::to_string(c) + (c < kColumns ? "\t" : "\r\n");
    const std::string path = BenchFile("sparse-wide.dat", text);
    {
        std::ofstream file(path, std::ios::binary | std::ios::app);
        std::string row;
        for (int r = 0; r < kRows; ++r) {
            row = std::to_string(r) + ",5";
            for (int c = 1; c < kColumns; ++c) {
                row += '\t';
                if (r % 10000 == 9999 && c == kColumns - 1 - r / 10000)
                    row += "7,25";
            }
            file << row << "\r\n";
        }
    }
    WorkSheetParallelism setting;
    setting.blocks = static_cast<unsigned>(state.range(0));
    SetWorkSheetParallelismForTesting(setting);
    double peak = 0;
    for (auto _ : state) {
        ColumnStore store;
        WorkSheetFiles files(store);
        std::ofstream("/proc/self/clear_refs") << "5";  // the peak starts again from now
        const double before = ProcessMemory("VmRSS");
        benchmark::DoNotOptimize(files.LoadWorkSheet(path, 1, 0));
        peak = ProcessMemory("VmHWM") - before;
        state.counters["columns"] = static_cast<double>(store.GetNumColumns());
        state.counters["rows"] = static_cast<double>(store.GetNumRows());
    }
    SetWorkSheetParallelismForTesting(WorkSheetParallelism());
    state.counters["peak MB"] = peak / 1e6;
    state.counters["file MB"] = static_cast<double>(std::filesystem::file_size(path)) / 1e6;
    std::filesystem::remove(path);
}
BENCHMARK(BM_SparseWideSheetPeakMemory)->Arg(1)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond)->Iterations(1);

// A series file of 1,000,000 values (8 MB), read whole, and one of 100 MB
// of the same lines, refused at the column's limit of 1,000,000 values: the
// time and the peak of resident memory above the start of the read.
void BM_SeriesFile(benchmark::State& state)
{
    const std::size_t megabytes = static_cast<std::size_t>(state.range(0));
    std::string text;
    for (int k = 0; text.size() < megabytes * 1000000; ++k)
        text += std::to_string(1000000 + k % 9000000) + "\n";
    if (megabytes == 8)
        text.resize(8 * static_cast<std::size_t>(kMaxRows));
    const std::string path = BenchFile("series.txt", text);
    double peak = 0;
    FileReadStatus status = FileReadStatus::Ok;
    for (auto _ : state) {
        std::vector<double> series;
        std::ofstream("/proc/self/clear_refs") << "5";
        const double before = ProcessMemory("VmRSS");
        status = ReadSeriesText(path, series);
        peak = ProcessMemory("VmHWM") - before;
        benchmark::DoNotOptimize(series.data());
    }
    state.counters["refused"] = status == FileReadStatus::TooLarge;
    state.counters["peak MB"] = peak / 1e6;
    state.counters["file MB"] = static_cast<double>(text.size()) / 1e6;
    std::filesystem::remove(path);
}
BENCHMARK(BM_SeriesFile)->Arg(8)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// A 100 MB series file that another program keeps appending to (a thread
// writing as fast as it can): the time until the reader refuses it.
void BM_SeriesFileGrowingMeanwhile(benchmark::State& state)
{
    std::string text;
    while (text.size() < 100000000)
        text += "1234567\n";
    const std::string path = BenchFile("growing.txt", text);
    FileReadStatus status = FileReadStatus::Ok;
    for (auto _ : state) {
        std::atomic<bool> done{false};
        std::thread appender([&] {
            const int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
            while (!done.load())
                benchmark::DoNotOptimize(write(fd, "9\n", 2));
            close(fd);
        });
        std::vector<double> series;
        status = ReadSeriesText(path, series);
        done = true;
        appender.join();
    }
    state.counters["refused as changing"] = status == FileReadStatus::Changed;
    std::filesystem::remove(path);
}
BENCHMARK(BM_SeriesFileGrowingMeanwhile)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// Box counting's reading of a sparse file of 64 GB, stopped by its poll
// after the first gigabyte: the time and the peak of resident memory.
void BM_BoxCountFileFirstGigabyteOf64(benchmark::State& state)
{
    const std::string path = BenchFile("huge.txt", "1\n2\n");
    if (truncate(path.c_str(), off_t(64) << 30) != 0)
        state.SkipWithError("no sparse file here");
    double peak = 0;
    for (auto _ : state) {
        std::ofstream("/proc/self/clear_refs") << "5";
        const double before = ProcessMemory("VmRSS");
        const BoxCountFile file = ReadBoxCountFile(path, [](int percent) { return percent >= 1; });
        peak = ProcessMemory("VmHWM") - before;
        state.counters["stopped"] = file.status == FileReadStatus::Stopped;
    }
    state.counters["peak MB"] = peak / 1e6;
    state.SetBytesProcessed(state.iterations() * (std::int64_t(64) << 30) / 100);
    std::filesystem::remove(path);
}
BENCHMARK(BM_BoxCountFileFirstGigabyteOf64)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace
