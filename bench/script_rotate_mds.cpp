// The script commands "Rotate" and "MDS" beside the engines they call:
// varimax of 1,500 x 75 loadings through the command against the engine
// alone, and the copy of a 5 MB scaling report into the run text file
// against a plain buffered copy of the same file.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "numeric/TOutput.h"
#include "scaling/rotation/factor_rotation.h"
#include "script/ScriptRun.h"
#include "script/commands/scaling_report_copy.h"
#include "script/script_keyword_table.h"
#include "sheet/column_store.h"

namespace {

constexpr int kVariables = 1500;
constexpr int kFactors = 75;

std::vector<float> Loadings()
{
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> value(-1.0f, 1.0f);
    std::vector<float> x(static_cast<std::size_t>(kVariables) * kFactors);
    for (float& v : x)
        v = value(rng);
    return x;
}

void BM_RotateEngineAlone(benchmark::State& state)
{
    const std::vector<float> loadings = Loadings();
    for (auto _ : state) {
        std::vector<float> x = loadings;
        benchmark::DoNotOptimize(rotation::RotateFactors(x.data(), "V", kFactors, kVariables));
    }
}
BENCHMARK(BM_RotateEngineAlone)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_RotateCommand(benchmark::State& state)
{
    const std::vector<float> loadings = Loadings();
    ColumnStore& store = SheetColumnStore();
    for (auto _ : state) {
        state.PauseTiming();
        store.Clear();
        for (int j = 0; j < kFactors; ++j)
            store.AddColumn(Series(loadings.begin() + static_cast<long>(j) * kVariables,
                                   loadings.begin() + static_cast<long>(j + 1) * kVariables),
                            ("f" + std::to_string(j + 1)).c_str(), 0);
        state.ResumeTiming();
        ScriptRun run(ScriptCommands(), {"Rotate"}, ScriptServices());
        run.Run();
    }
    if (store.GetNumColumns() != 4 * kFactors)
        state.SkipWithError("Rotate did not add its 225 columns");
}
BENCHMARK(BM_RotateCommand)->Unit(benchmark::kMillisecond)->Iterations(3);

// A report of about 5 MB in the engine's style: fixed-column lines with "#"
// between the numbers of coordinate rows. Each benchmark makes it before
// its timed loop (the copy's benchmark removes it at its end).
std::string ReportFile()
{
    static const std::string path = (std::filesystem::temp_directory_path() /
                                     ("zelvox-bench-alscal-" + std::to_string(::getpid()) + ".out"))
                                        .string();
    if (!std::filesystem::exists(path)) {
        const std::string& p = path;
        std::FILE* f = std::fopen(p.c_str(), "wb");
        char line[128];
        for (long written = 0, i = 0; written < 5000000; ++i) {
            const int n = std::snprintf(line, sizeof line, "%9ld#        A#%12.4f#%12.4f#\n", i % 1000 + 1,
                                        (i % 97) * 0.0137 - 0.6, (i % 89) * 0.0211 - 0.9);
            std::fwrite(line, 1, static_cast<std::size_t>(n), f);
            written += n;
        }
        std::fclose(f);
    }
    return path;
}

void BM_PlainCopyOfReport(benchmark::State& state)
{
    const std::string report = ReportFile();
    const std::string target = report + ".copy";
    std::vector<char> buffer(1 << 16);
    for (auto _ : state) {
        std::FILE* in = std::fopen(report.c_str(), "rb");
        std::FILE* out = std::fopen(target.c_str(), "wb");
        for (std::size_t got; (got = std::fread(buffer.data(), 1, buffer.size(), in)) > 0;)
            std::fwrite(buffer.data(), 1, got, out);
        std::fclose(out);
        std::fclose(in);
    }
    std::remove(target.c_str());
}
BENCHMARK(BM_PlainCopyOfReport)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_ReportIntoRunText(benchmark::State& state)
{
    // The run text file goes to a folder of the bench's own.
    const std::string home = (std::filesystem::temp_directory_path() / "zelvox-bench-home").string();
    setenv("ZELVOX_DOCUMENTS_DIR", home.c_str(), 0);
    setenv("ZELVOX_APPDATA_DIR", home.c_str(), 0);
    const std::string path = ReportFile();
    TOutput report;
    constexpr int kBlock = 990;
    for (auto _ : state) {
        int handle = report.TextFile("", kBlock, kTextFileOpen, -1);
        CopyScalingReport(path, [&](std::string_view bytes) {
            handle = report.TextFileBytes(bytes, kBlock, handle);
        });
        report.TextFile("", kBlock, kTextFileClose, handle);
    }
    std::remove(TOutput::TextFilePath(kBlock).c_str());
    std::remove(path.c_str());
}
BENCHMARK(BM_ReportIntoRunText)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
