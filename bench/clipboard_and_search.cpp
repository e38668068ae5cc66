// Reading a pasted table of 1,000,000 rows by 10 columns, and finding and
// replacing a value that is absent from a sheet of that size (every cell
// visited once).

#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include "sheet/SheetClipboard.h"
#include "sheet/SheetSearch.h"
#include "sheet/column_store.h"

namespace {

constexpr long kRows = 1000000;
constexpr long kColumns = 10;

std::string PastedText()
{
    std::mt19937_64 rng(11);
    std::uniform_int_distribution<int> value(-99999, 99999);
    std::string text;
    // Eight bytes per cell is the longest case, as in "-999,99" and its separator, so the
    // 80,000,000 bytes reserved hold the whole text without a reallocation.
    text.reserve(static_cast<std::size_t>(kRows * kColumns * 8));
    for (long r = 0; r < kRows; ++r) {
        for (long c = 0; c < kColumns; ++c) {
            const int v = value(rng);
            // Whole part and hundredths are written apart with a decimal comma: -12345 gives -123
            // and, since the remainder carries the sign too, the absolute value 45, so "-123,45".
            text += std::to_string(v / 100);
            text += ',';
            text += std::to_string(std::abs(v % 100));
            // Tabs separate the cells of a row; a line feed ends each row, the last one included.
            text += c + 1 < kColumns ? '\t' : '\n';
        }
    }
    return text;
}

void BM_ReadPastedTable(benchmark::State& state)
{
    const std::string text = PastedText();
    std::size_t rows = 0;
    for (auto _ : state) {
        PastedTable table = ReadPastedTable(text, nullptr);
        // Kept for the counter after the loop, where it shows how many rows the reader really
        // delivered.
        rows = table.columns[0].size();
        benchmark::DoNotOptimize(table.columns.data());
    }
    state.counters["MB"] = static_cast<double>(text.size()) / 1e6;
    state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_ReadPastedTable)->Unit(benchmark::kMillisecond)->Iterations(2);

void FillSheet(ColumnStore& store)
{
    Series column(kRows);
    for (long c = 1; c <= kColumns; ++c) {
        // Values run from 0.5 (row 0, column 1) to 1004 (remainder 999, column 10). None is
        // negative, which is what makes -1.0 absent in both benchmarks below; keep it so when
        // changing the formula.
        for (long r = 0; r < kRows; ++r)
            column[r] = static_cast<double>(r % 1000) + 0.5 * static_cast<double>(c);
        store.AddColumn(column, nullptr, 0);
    }
}

void BM_FindAbsentValue(benchmark::State& state)
{
    ColumnStore store;
    FillSheet(store);
    for (auto _ : state)
        benchmark::DoNotOptimize(FindCellValue(store, -1.0, 1, 1, kColumns, kRows));
}
BENCHMARK(BM_FindAbsentValue)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ReplaceAbsentValue(benchmark::State& state)
{
    ColumnStore store;
    FillSheet(store);
    // With nothing to replace, the sheet stays as filled and each iteration does the same work
    // without a refill.
    for (auto _ : state)
        benchmark::DoNotOptimize(ReplaceCellValues(store, -1.0, 0.0, kColumns, kRows));
}
BENCHMARK(BM_ReplaceAbsentValue)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
