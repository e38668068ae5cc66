// The sheet window's replace over the whole sheet against the replace as
// it was before the store kept a journal of each command: one pass, a cell
// set as it was found, with no scope open (what the old checkpoint kept
// cost a pointer a column). The two run in turns on the same sheet, the
// replace under a command's scope as the menu runs it, and the sheets they
// leave and the counts they give must be the same cell for cell, else the
// benchmark fails. Sheets of several shapes: 36 columns of 100,000 and of
// 1,000,000 rows, 3,000 short columns of 1,200 rows, matches in a fifth
// of the cells or only in each column's last row, and the missing value
// replaced over columns of unequal length (they grow to the last row).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

#include "numeric/message_pump.h"
#include "numeric/missing_value.h"
#include "platform/command_failure.h"
#include "sheet/SheetSearch.h"
#include "sheet/column_store.h"
#include "sheet/sheet_growth_plan.h"

namespace {

bool Matches(double cell, double value) { return IsMissing(value) ? IsMissing(cell) : cell == value; }

// The replace before the journal, through the store's cell access.
long ReplaceAsBefore(ColumnStore& store, double value, double replacement, long columns, long rows)
{
    columns = std::min(columns, kStoreColumns);
    ColumnStore::Reservation room(store);
    if (IsMissing(value) && rows > 0) {
        SheetGrowthPlan plan;
        for (long c = 1; c <= columns; ++c)
            plan.ExtendTo(c, rows);
        if (!room.Ask(plan))
            return -1;
        for (long c = 1; c <= columns; ++c)
            if (static_cast<long>(std::as_const(store).ColumnArray(c).size()) < rows)
                store.SetCell(rows - 1, c - 1, kMissingValue);
    }
    long replaced = 0;
    long counter = 0;
    for (long c = 1; c <= columns; ++c) {
        for (long r = 1; r <= rows; ++r) {
            if (Matches(store.GetCell(r - 1, c - 1), value)) {
                store.SetCell(r - 1, c - 1, replacement);
                ++replaced;
            }
            PumpEvery(++counter);
        }
    }
    return replaced;
}

enum Shape : long {
    kFifthMatch,   // cells 0..4, every 4 replaced by 5
    kLastRowOnly,  // only each column's last cell is 4
    kMissing,      // every tenth cell missing, columns of unequal length; MISSING replaced by 0
};

void FillSheet(long columns, long rows, long shape)
{
    ColumnStore& store = SheetColumnStore();
    store.Clear();
    Series values;
    for (long c = 1; c <= columns; ++c) {
        // Under kMissing a column in three is a tenth shorter.
        const long n = shape == kMissing && c % 3 == 0 ? rows - rows / 10 : rows;
        values.assign(static_cast<std::size_t>(n), 0.0);
        for (long r = 0; r < n; ++r) {
            double v = static_cast<double>((r * (c + 3) + c) % 5);
            if (shape == kLastRowOnly)
                v = r + 1 == n ? 4.0 : static_cast<double>((r * (c + 3) + c) % 4);
            else if (shape == kMissing && (r * 7 + c) % 10 == 0)
                v = kMissingValue;
            values[static_cast<std::size_t>(r)] = v;
        }
        store.AddColumn(values, ("v" + std::to_string(c)).c_str(), 0);
    }
}

// Every column's length and every cell's bits.
std::uint64_t SheetDigest()
{
    ColumnStore& store = SheetColumnStore();
    std::uint64_t h = 1469598103934665603ull;
    auto mix = [&h](std::uint64_t x) { h = (h ^ x) * 1099511628211ull; };
    const long columns = store.GetNumColumns();
    for (long c = 1; c <= columns; ++c) {
        const Series& cells = std::as_const(store).ColumnArray(c);
        mix(cells.size());
        for (double v : cells) {
            std::uint64_t bits;
            std::memcpy(&bits, &v, sizeof bits);
            mix(bits);
        }
    }
    return h;
}

double Seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

void BM_ReplaceAgainstTheOldPath(benchmark::State& state)
{
    const long columns = state.range(0), rows = state.range(1), shape = state.range(2);
    const double value = shape == kMissing ? kMissingValue : 4.0;
    const double replacement = shape == kMissing ? 0.0 : 5.0;
    ColumnStore& store = SheetColumnStore();
    double now = 0, before = 0;
    long replaced = 0;
    int turn = 0;
    for (auto _ : state) {
        // In turns, which runs first, so that a drift of the machine's load
        // weighs on both alike.
        std::uint64_t digest[2] = {};
        long count[2] = {};
        for (int k = 0; k < 2; ++k) {
            const bool journal = (k + turn) % 2 == 0;
            FillSheet(columns, rows, shape);
            const auto start = std::chrono::steady_clock::now();
            if (journal) {
                const platform::CommandUndoScope command(&store.Keeper());
                count[0] = ReplaceCellValues(store, value, replacement, store.GetNumColumns(), store.GetNumRows());
                now += Seconds(start);
                digest[0] = SheetDigest();
            } else {
                count[1] = ReplaceAsBefore(store, value, replacement, store.GetNumColumns(), store.GetNumRows());
                before += Seconds(start);
                digest[1] = SheetDigest();
            }
        }
        ++turn;
        if (digest[0] != digest[1] || count[0] != count[1]) {
            state.SkipWithError("the replace left another sheet than the old path");
            break;
        }
        replaced = count[0];
    }
    const double runs = static_cast<double>(std::max<long>(1, turn));
    state.counters["ms now"] = 1e3 * now / runs;
    state.counters["ms before journal"] = 1e3 * before / runs;
    state.counters["now / before"] = before > 0 ? now / before : 0;
    state.counters["replaced"] = static_cast<double>(replaced);
    store.Clear();
}
BENCHMARK(BM_ReplaceAgainstTheOldPath)
    ->ArgNames({"columns", "rows", "shape"})
    ->Args({36, 100000, kFifthMatch})
    ->Args({36, 100000, kLastRowOnly})
    ->Args({36, 100000, kMissing})
    ->Args({3000, 1200, kFifthMatch})
    ->Args({3000, 1200, kLastRowOnly})
    ->Args({3000, 1200, kMissing})
    ->Args({36, 1000000, kFifthMatch})
    ->Args({36, 1000000, kLastRowOnly})
    ->Args({36, 1000000, kMissing})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(6);

}  // namespace
