// The script's moving-window entropy commands on a column of 1,000,000
// values (order 5, width 100) against their kernels alone, and the batch
// command over 10 columns of 5,000 values against its kernel calls made
// directly.

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "complexity/grammar_generieren.h"
#include "dimension/dimension_wrappers.h"
#include "numeric/TDataVerwaltenNew.h"
#include "numeric/TOutput.h"
#include "numeric/spectrum_periods.h"
#include "script/ScriptRun.h"
#include "script/commands/all_models.h"
#include "script/commands/lyapunov_step.h"
#include "script/script_keyword_table.h"
#include "sheet/column_store.h"

namespace {

// Values from 100.0 to 199.9 in steps of 0.1, from a linear congruential generator whose unsigned
// overflow wraps by definition. The same seed gives the same series, which lets a command and its
// kernel be timed on equal data.
Series Positive(std::size_t n, unsigned seed)
{
    Series s(n);
    unsigned x = seed;
    for (double& v : s) {
        x = x * 1103515245u + 12345u;
        v = 100 + (x >> 16) % 1000 / 10.0;
    }
    return s;
}

// Runs one script given as lines: the command's name first, then one argument per line. The report
// is static, so it is built once and outlives each run that holds a pointer to it.
void RunScript(const ScriptKeywordTable& table, const std::vector<std::string>& lines)
{
    static TOutput report;
    ScriptServices services;
    services.report = &report;
    ScriptRun run(table, lines, services);
    run.Run();
}

// Clears the shared sheet before adding, so the given columns are the only ones and the scripts
// can address them from 1.
void ResetSheet(const std::vector<Series>& columns)
{
    SheetColumnStore().Clear();
    for (const Series& c : columns)
        SheetColumnStore().AddColumn(c, "v", 0);
}

void BM_PermutationWindowsCommand(benchmark::State& state)
{
    const Series x = Positive(1000000, 3);
    for (auto _ : state) {
        // The reload is kept out of the time, and each iteration starts from a sheet that holds x
        // alone.
        state.PauseTiming();
        ResetSheet({x});
        state.ResumeTiming();
        RunScript(ScriptCommands(), {"HPermutationGleitfenster", "1", "5", "100", "0", ""});
    }
}
BENCHMARK(BM_PermutationWindowsCommand)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PermutationWindowsKernel(benchmark::State& state)
{
    const Series x = Positive(1000000, 3);
    for (auto _ : state) {
        // The copy and the Returns step are timed too. Returns changes values, which the windows
        // then read, while x stays as it was for the next iteration.
        Series values = x, result;
        TDataVerwaltenNew::Returns(values, -1, -1, 0, 0, 2);
        TDataVerwaltenNew::MovingPermutationEntropy(values, result, 5, 100);
        benchmark::DoNotOptimize(result.data());
    }
}
BENCHMARK(BM_PermutationWindowsKernel)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PatternWindowsCommand(benchmark::State& state)
{
    const Series x = Positive(1000000, 5);
    for (auto _ : state) {
        state.PauseTiming();
        ResetSheet({x});
        state.ResumeTiming();
        // Same seed, order 5 and width 100 as in the kernel benchmark below, so the two times can
        // be compared.
        RunScript(ScriptCommands(), {"TalmoEntropieGleitfenster", "1", "5", "100", "0", "0", "0", "1"});
    }
}
BENCHMARK(BM_PatternWindowsCommand)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PatternWindowsKernel(benchmark::State& state)
{
    const Series x = Positive(1000000, 5);
    for (auto _ : state) {
        // Declared inside the loop, so each iteration starts with an empty result and pays for its
        // growth.
        Series result;
        TDataVerwaltenNew::MovingSymbolPatternEntropy(x, result, 5, 100, 0);
        benchmark::DoNotOptimize(result.data());
    }
}
BENCHMARK(BM_PatternWindowsKernel)->Unit(benchmark::kMillisecond)->Iterations(3);

// Ten different columns, seeds 11 to 20, each with a sine of amplitude 20 on top. The sine's
// period falls from about 126 values in the first column to about 13 in the last, and the values
// stay positive, between 80 and 220.
std::vector<Series> BatchColumns()
{
    std::vector<Series> columns;
    for (unsigned k = 0; k < 10; ++k) {
        Series s = Positive(5000, 11 + k);
        for (std::size_t i = 0; i < s.size(); ++i)
            s[i] += 20 * std::sin(0.05 * i * (k + 1));
        columns.push_back(s);
    }
    return columns;
}

void BM_BatchCommand(benchmark::State& state)
{
    const std::vector<Series> columns = BatchColumns();
    // Loaded once, outside the timed loop; the script's arguments 1 and 10 span these ten columns.
    ResetSheet(columns);
    for (auto _ : state)
        RunScript(ScriptCommands(), {"AllModels", "1", "10"});
}
BENCHMARK(BM_BatchCommand)->Unit(benchmark::kMillisecond)->Iterations(2);

// Makes the batch's kernel calls directly on the same ten columns, without script or sheet. Most
// steps read the standardised copy z; the classes and the spectrum start from the raw column.
void BM_BatchKernels(benchmark::State& state)
{
    const std::vector<Series> columns = BatchColumns();
    TOutput report;
    for (auto _ : state) {
        grammar_generieren engine;
        // Discards every line, so the grammar steps spend no time on writing a report.
        const ReportLineWriter quiet = [](const std::string&, bool) {};
        for (const Series& column : columns) {
            Series z = column;
            TDataVerwaltenNew::ZTransform(z, -1, -1, 0, 0.0, 0);
            double pair[2];
            // Must come before the embedding: pair feeds AllModelsEmbedding, whose m and tau then
            // serve both the Lyapunov step and the recurrence step further down.
            D2Summary(z, report, 2, 12, -1, pair);
            const AllModelsDerived e = AllModelsEmbedding(pair[0], pair[1]);
            double fit = 0;
            benchmark::DoNotOptimize(AllModelsLyapunov(z, e.m, e.tau, fit));
            // A new copy of the raw column, because the categorising overwrites its argument with
            // class codes and column is still needed for the spectrum.
            Series classes = column;
            TDataVerwaltenNew::CategorizeEqualWidth(classes, 7);
            GrammarSurrogateResult g;
            engine.SurrogateComplexity(classes, quiet, 200, g, 1, 3);
            benchmark::DoNotOptimize(engine.SortedComplexity(classes, quiet, 1, 3));
            Series x;
            TDataVerwaltenNew::PolynomialFitReport(x, z, report, 1, 8, nullptr);
            Series spectrum, d, f, dc;
            TDataVerwaltenNew::FourierSpectrum(column, spectrum, 0);
            benchmark::DoNotOptimize(FiveStrongestPeriods(spectrum));
            TDataVerwaltenNew::DistributionD(z, d, 7, 6.0);
            TDataVerwaltenNew::FluctuationF(z, f, 7, 6.0);
            // The product has to be formed before the loop below, which overwrites d and f with
            // their class codes; afterwards it would multiply codes instead of values.
            TDataVerwaltenNew::Multiply(d, f, dc);
            for (Series* s : {&d, &f, &dc}) {
                TDataVerwaltenNew::CategorizeEqualWidth(*s, 13);
                benchmark::DoNotOptimize(TDataVerwaltenNew::ShannonEntropy(*s, 0, 0, 0));
            }
            // The recurrence step works on its own copy, so z reaches the digit step below
            // unchanged.
            Series r = z;
            double m[9], radius = 0;
            TDataVerwaltenNew::RecurrenceQuantification(r, m[0], m[1], m[2], m[3], m[4], m[5], m[6], m[7], m[8],
                                                        radius, 1, e.tau, e.m, 0.05, 1, 0, nullptr);
            // Quantised once; the nine orders from 2 to 10 all read the same q.
            Series q = z;
            TDataVerwaltenNew::QuantizeDigits(q, 3, 0, 0);
            for (int order = 2; order <= 10; ++order)
                benchmark::DoNotOptimize(TDataVerwaltenNew::PermutationEntropy(q, order));
        }
    }
}
BENCHMARK(BM_BatchKernels)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
