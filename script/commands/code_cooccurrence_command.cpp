// The script command "StapelInMatrix": every sheet column is a list of
// whole-number codes; codes that occur in the same column are counted as
// pairs (each column optionally weighted), and the sheet is replaced by the
// table of dissimilarities 1 - count / largest count between the codes.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "numeric/checked_integer.h"
#include "numeric/missing_value.h"
#include "script/ScriptRun.h"
#include "script/commands/command_families.h"
#include "script/script_data_sets.h"
#include "script/script_keyword_table.h"
#include "sheet/column_store.h"
#include "sheet/memory_budget.h"
#include "sheet/worksheet_files.h"

namespace {

// Codes 1 .. kLargestCode are counted; the run says how many other values it
// left out.
constexpr long kLargestCode = 4104;

// The weight of a column: w below 1 raised to 1, then ln w (mode 1), sqrt w
// (mode 2) or w, times 10000 and rounded half up.
std::int64_t ColumnWeight(double w, long mode)
{
    if (w < 1)
        w = 1;
    if (mode == 1)
        w = std::log(w);
    else if (mode == 2)
        w = std::sqrt(w);
    return SaturatedTo<std::int64_t>(std::floor(w * 10000.0 + 0.5));  // a typed weight may be 1e300
}

void StackIntoMatrix(ScriptRun& run)
{
    const long mode = run.Integer(ScriptBuffer::kLine, AnyInteger());
    if (!run.ParametersValid())
        return;
    ColumnStore& store = run.Store();
    const long columns = store.GetNumColumns();
    Series& weights = ScriptDataSet(2);
    Series& column = ScriptDataSet(1);
    const long firstData = mode >= 1 ? 2 : 1;
    if (mode >= 1)
        store.GetColumn(weights, 1, 1, 1, -1, 0);

    // The pair counts follow from each column's code frequencies f: two
    // different codes a, b gain 2 w f(a) f(b), a code with itself
    // w f(a) (f(a) - 1), the same sums as visiting every ordered pair of
    // positions. The table holds only codes that occur, counted in 64 bits.
    std::vector<long> indexOf(kLargestCode + 1, -1);
    std::vector<long> codes;
    std::vector<std::vector<std::int64_t>> frequencies;  // per data column, by code index
    std::vector<std::int64_t> columnWeights;
    long notCodes = 0;
    for (long c = firstData; c <= columns; ++c) {
        store.GetColumn(column, c, 1, 1, -1, 0);
        std::vector<std::int64_t> f(codes.size(), 0);
        for (double x : column) {
            if (IsMissing(x))
                continue;
            if (!(x >= 1) || x >= kLargestCode + 1) {
                ++notCodes;
                continue;
            }
            const long code = static_cast<long>(x);
            if (indexOf[code] < 0) {
                indexOf[code] = static_cast<long>(codes.size());
                codes.push_back(code);
                f.push_back(0);
            }
            ++f[static_cast<std::size_t>(indexOf[code])];
        }
        frequencies.push_back(std::move(f));
        const double w = mode >= 1 ? (c - 2 < static_cast<long>(weights.size()) ? weights[c - 2] : kMissingValue) : 1;
        columnWeights.push_back(mode >= 1 ? ColumnWeight(w, mode) : 1);
    }
    const std::size_t k = codes.size();
    std::vector<std::int64_t> count(k * k, 0);
    for (std::size_t col = 0; col < frequencies.size(); ++col) {
        const std::vector<std::int64_t>& f = frequencies[col];
        const std::int64_t w = columnWeights[col];
        std::vector<std::size_t> present;
        for (std::size_t a = 0; a < f.size(); ++a)
            if (f[a] > 0)
                present.push_back(a);
        for (std::size_t a : present) {
            count[a * k + a] += w * f[a] * (f[a] - 1);
            for (std::size_t b : present)
                if (b != a)
                    count[a * k + b] += 2 * w * f[a] * f[b];
        }
    }
    std::int64_t largest = 0;
    for (std::int64_t v : count)
        largest = std::max(largest, v);
    run.NoteLeftOut(notCodes, "no code from 1 to " + std::to_string(kLargestCode));
    char text[64];
    std::snprintf(text, sizeof text, "Maximum in der Matrix = %lld\r\n", static_cast<long long>(largest));
    run.Write(text);
    run.State().line = text;

    // Codes that take part, in ascending order.
    std::vector<std::size_t> order;
    for (std::size_t a = 0; a < k; ++a) {
        bool used = false;
        for (std::size_t r = 0; r < k && !used; ++r)
            used = count[r * k + a] > 0;
        if (used)
            order.push_back(a);
    }
    std::sort(order.begin(), order.end(), [&codes](std::size_t a, std::size_t b) { return codes[a] < codes[b]; });
    // The matrix replaces the sheet: it must fit the budget alone, asked
    // before the sheet is cleared.
    const long size = static_cast<long>(order.size());
    if (size > kMaxDataColumns) {
        run.Write("Too many columns. Sorry.\r\n");
        return;
    }
    if (!CellAllowance().Fits(static_cast<std::uint64_t>(size) * static_cast<std::uint64_t>(size))) {
        run.Write(std::string(kNotEnoughMemory) + "\r\n");
        return;
    }
    if (run.Files())
        run.Files()->ClearSheet();
    else
        store.Clear();
    if (!run.Reserve(SheetGrowthPlan().Append(size, size)))
        return;
    for (std::size_t c : order) {
        column.clear();
        for (std::size_t r : order)
            column.push_back(r == c ? 0.0
                                    : 1.0 - static_cast<double>(count[r * k + c]) / static_cast<double>(largest));
        std::snprintf(text, sizeof text, "mat%ld", codes[c]);
        run.State().line = text;
        run.StoreColumn(column, text, 0);
    }
}

}  // namespace

void RegisterCodeCooccurrenceCommand(ScriptKeywordTable& table) { table.Set("StapelInMatrix", StackIntoMatrix); }
