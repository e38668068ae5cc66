// Script commands that compute one value per sheet row from several
// columns: "Mean", "SD", "Max", "Min", "ValidN", the distances
// "EuklidBetweenCases" and "Euklid", the factor scores "FakRegress" and the
// row-wise proportion test "FisherOhneRohdaten".

#include <cmath>
#include <algorithm>
#include <string>
#include <vector>

#include "numeric/TDataVerwaltenNew.h"
#include "numeric/TOutput.h"
#include "numeric/distributions.h"
#include "numeric/missing_value.h"
#include "numeric/repetition_progress.h"
#include "numeric/stopped_run_note.h"
#include "script/ScriptRun.h"
#include "script/commands/command_families.h"
#include "script/commands/statistics_common.h"
#include "script/script_data_sets.h"
#include "script/script_keyword_table.h"
#include "sheet/column_store.h"

namespace {

constexpr auto kLine = ScriptBuffer::kLine;

// Reads the brace list into data set 1 (data sets 1 and 2 cleared first);
// false, with the data sets as they were, when a column number was refused.
bool ReadList(ScriptRun& run)
{
    const std::vector<long> columns = ColumnList(run);
    if (!run.ParametersValid())
        return false;
    ScriptDataSet(1).clear();
    ScriptDataSet(2).clear();
    for (long c : columns)
        ScriptDataSet(1).push_back(static_cast<double>(c));
    return true;
}

ScriptHandler RowStatistic(int type, const char* name)
{
    return [type, name](ScriptRun& run) {
        if (!ReadList(run))
            return;
        run.Store().RowStatistics(ScriptDataSet(1), ScriptDataSet(2), type, 0);
        run.StoreColumn(ScriptDataSet(2), name, 0);
    };
}

void DistancesBetweenRows(ScriptRun& run)
{
    if (!ReadList(run))
        return;
    ColumnStore& store = run.Store();
    // One column per row: all of them fit, or none is stored.
    const long rows = store.GetNumRows();
    if (!run.Reserve(SheetGrowthPlan().Append(rows, rows)))
        return;
    // Each row is compared with every row: a long run shows its progress
    // with Stop and keeps the columns of the rows done.
    const double cells = static_cast<double>(rows) * static_cast<double>(rows) *
                         static_cast<double>(ScriptDataSet(1).size());
    RepetitionProgress progress(nullptr, "Distances...", rows, cells >= 2e7);
    long reference = 0;
    for (; reference < rows && progress.Continue(reference); ++reference) {
        store.RowStatistics(ScriptDataSet(1), ScriptDataSet(2), 5, reference);
        run.StoreColumn(ScriptDataSet(2), "similarity", 0);
    }
    if (progress.Stopped() && run.Report())
        AppendStoppedRunNote(*run.Report(), reference, rows, "cases");
}

void FactorScores(ScriptRun& run)
{
    const int commandLine = run.LineNumber();
    if (!ReadList(run))
        return;
    for (int set = 3; set <= 4; ++set)
        ScriptDataSet(set).clear();
    const Series& list = ScriptDataSet(1);
    // A column of scores, one for every row, for each factor whose weights
    // pair with the list.
    long factors = 0;
    for (int f = 1; f <= 3; ++f) {
        run.Store().GetColumn(ScriptDataSet(3), f, 1, 1, -1, 0);
        factors += ScriptDataSet(3).size() == list.size() ? 1 : 0;
    }
    if (!run.Reserve(SheetGrowthPlan().Append(run.Store().GetNumRows(), factors)))
        return;
    for (int f = 1; f <= 3; ++f) {
        Series& weights = ScriptDataSet(3);
        run.Store().GetColumn(weights, f, 1, 1, -1, 0);
        // The scores pair the list's columns with the weights by position;
        // any other count would pair columns with weights.
        if (weights.size() != list.size()) {
            run.Writef("Line %i: FakRegress: column %i holds %zu weights for %zu items; factor %i skipped\r\n",
                       commandLine, f, weights.size(), list.size(), f);
            continue;
        }
        Series& combined = ScriptDataSet(4);
        combined = list;
        combined.insert(combined.end(), weights.begin(), weights.end());
        Series& scores = ScriptDataSet(2);
        scores.clear();
        run.Store().RowStatistics(combined, scores, 6, 0);
        TDataVerwaltenNew::ZTransform(scores, -1, -1, 0, 0.0, 0);
        run.StoreColumn(scores, "fac" + std::to_string(f) + "_s", 0);
    }
}

void DistancesOfPairs(ScriptRun& run)
{
    const int commandLine = run.LineNumber();
    const long dimensions = run.Integer(kLine, AnyInteger());
    long columns[20];
    for (long& c : columns)
        c = run.Integer(kLine, OptionalColumnRange());
    if (!run.ParametersValid())
        return;
    ColumnStore& store = run.Store();
    Series& a = ScriptDataSet(1);
    Series& b = ScriptDataSet(2);
    Series& sum = ScriptDataSet(3);
    bool first = true;
    for (int d = 0; d < 10; ++d) {
        const long ca = columns[2 * d], cb = columns[2 * d + 1];
        if (dimensions < d + 1 || ca == 0 || cb == 0)
            continue;
        for (int set : {1, 2, 4, 5})
            ScriptDataSet(set).clear();
        store.GetColumn(a, ca, 1, 1, -1, 0);
        run.Writef("Spalte %li eingelesen aus Arbeitsblatt\r\n", ca);
        store.GetColumn(b, cb, 1, 1, -1, 0);
        run.Writef("Spalte %li eingelesen aus Arbeitsblatt\r\n", cb);
        // The sum starts with the first dimension that takes part.
        if (first) {
            sum.clear();
            TDataVerwaltenNew::SquaredDifference(a, b, sum, -1, -1, 0, 0.0, 0, 0);
            first = false;
            continue;
        }
        TDataVerwaltenNew::SquaredDifference(a, b, ScriptDataSet(4), -1, -1, 0, 0.0, 0, 0);
        TDataVerwaltenNew::AddShifted(sum, ScriptDataSet(4), ScriptDataSet(5), -1, -1, 0, 0.0, 0, 0);
        sum = ScriptDataSet(5);
    }
    if (first) {
        run.Writef("Line %i: Euklid: no dimension has two columns; no column\r\n", commandLine);
        return;
    }
    Series& distances = ScriptDataSet(4);
    distances.clear();
    TDataVerwaltenNew::SquareRoot(sum, distances, -1, -1, 0, 0.0);
    run.StoreColumn(distances, "Euklid", 0);
}

// From this many rows on, the row-wise proportion test shows its progress
// with Stop, looking at it every kProportionRowsPerPoll rows.
constexpr std::size_t kProportionRowsWithProgress = 50000;
constexpr std::size_t kProportionRowsPerPoll = 1024;

void ProportionTest(ScriptRun& run)
{
    long columns[4];
    for (long& c : columns)
        c = run.Integer(kLine, SheetColumnRange());
    if (!run.ParametersValid())
        return;
    ColumnStore& store = run.Store();
    Series* sets[4] = {&gScriptScratchA, &ScriptDataSet(2), &ScriptDataSet(3), &ScriptDataSet(4)};
    std::size_t longest = 0;
    for (int i = 0; i < 4; ++i) {
        store.GetColumn(*sets[i], columns[i], 1, 1, -1, 0);
        longest = std::max(longest, sets[i]->size());
    }
    Series& p = ScriptDataSet(5);
    p.clear();
    const auto at = [](const Series& s, std::size_t i) { return i < s.size() ? s[i] : kMissingValue; };
    const auto rate = [](double v) { return v >= 0 && v <= 100; };
    // Each row has its exact test and its line in the run text: a long sheet
    // shows its progress with Stop and keeps the rows done.
    const long long total = static_cast<long long>(longest);
    RepetitionProgress progress(nullptr, "Fisher...", total, longest >= kProportionRowsWithProgress);
    for (std::size_t i = 0; i < longest; ++i) {
        if (i % kProportionRowsPerPoll == 0 && !progress.Continue(static_cast<long long>(i)))
            break;
        const double n1 = at(*sets[0], i), p1 = at(*sets[1], i), n2 = at(*sets[2], i), p2 = at(*sets[3], i);
        // A missing cell, a sample under one case or a rate outside 0..100
        // has no test.
        if (IsMissing(n1) || IsMissing(p1) || IsMissing(n2) || IsMissing(p2) || !(n1 >= 1) || !(n2 >= 1) ||
            !rate(p1) || !rate(p2)) {
            p.push_back(kMissingValue);
            continue;
        }
        const double value = FisherExactTest(n1, n2, p1 / 100, p2 / 100);
        // The sizes' whole parts as the numbers they are: a cell may hold 1e300.
        run.Writef("P1=%f (N=%.0f) P2=%f (N=%.0f) p-2-seitig=%g\r\n", p1, std::trunc(n1), p2, std::trunc(n2),
                   value);
        p.push_back(value);
    }
    if (!p.empty())
        run.StoreColumn(p, "P2-seitig", 0);
    if (progress.Stopped() && run.Report())
        AppendStoppedRunNote(*run.Report(), static_cast<long long>(p.size()), total, "rows");
}

}  // namespace

void RegisterRowStatisticsCommands(ScriptKeywordTable& table)
{
    table.Set("Mean", RowStatistic(0, "Mean"));
    table.Set("SD", RowStatistic(1, "SD"));
    table.Set("Max", RowStatistic(2, "Max"));
    table.Set("Min", RowStatistic(3, "Min"));
    table.Set("ValidN", RowStatistic(4, "VN"));
    table.Set("EuklidBetweenCases", DistancesBetweenRows);
    table.Set("FakRegress", FactorScores);
    table.Set("Euklid", DistancesOfPairs);
    table.Set("FisherOhneRohdaten", ProportionTest);
}
