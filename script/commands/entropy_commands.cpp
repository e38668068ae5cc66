// Script commands of entropies and ordinal patterns: permutation entropy and
// three-symbol pattern entropy in moving windows, the ordinal-pattern number
// of several columns per row, and the normalised Shannon entropy of random
// two-thirds subsamples.

#include <algorithm>
#include <cstdio>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "numeric/TDataVerwaltenNew.h"
#include "numeric/TOutput.h"
#include "numeric/repetition_progress.h"
#include "numeric/stopped_run_note.h"
#include "numeric/missing_value.h"
#include "numeric/pumped_step.h"
#include "script/ScriptRun.h"
#include "script/commands/command_families.h"
#include "script/commands/nonlinear_common.h"
#include "script/script_data_sets.h"
#include "script/script_keyword_table.h"
#include "sheet/column_store.h"

namespace {

constexpr auto kLine = ScriptBuffer::kLine;

// The pattern settings both moving-window commands read after the columns.
struct PatternSettings {
    long order = 0;
    long width = 0;
    long digits = 0;
};

// Below this many window values in all, a command ends too soon to need a
// progress dialog.
bool NeedsProgress(long windows, long width) { return static_cast<double>(windows) * width >= 2e7; }

void SayStopped(ScriptRun& run, std::size_t done, long windows)
{
    if (run.Report())
        AppendStoppedRunNote(*run.Report(), static_cast<long long>(done), windows, "windows");
}

PatternSettings ReadPatternSettings(ScriptRun& run)
{
    PatternSettings s;
    const IntRange orders = IntBetween(1, 10);
    s.order = run.Integer(kLine, orders);
    // A window shorter than the pattern holds no pattern at all, and none
    // is longer than the longest series.
    s.width = run.Integer(kLine, UpToLongestSeries(orders.Accepts(s.order) ? s.order : 1));
    s.digits = run.Integer(kLine, IntBetween(-2147483647L, 16));
    return s;
}

void MovingPermutationEntropyCommand(ScriptRun& run)
{
    const std::vector<long> columns = NonlinearColumns(run, true);
    const PatternSettings s = ReadPatternSettings(run);
    run.NextLine(kLine);
    // A column of a value for every window of every column as long as one.
    if (!run.ParametersValid() || !run.Reserve(WindowColumns(run, columns, s.width)))
        return;
    for (long c : columns) {
        Series& values = ReadIntoDataSet(run, 1, c);
        Series& result = ScriptDataSet(3);
        result.clear();
        TDataVerwaltenNew::Returns(values, -1, -1, 0, 0, 2);
        if (static_cast<long>(values.size()) >= s.width) {
            if (s.digits >= 1)
                TDataVerwaltenNew::QuantizeDigits(values, static_cast<int>(s.digits), 0, 0);
            const long windows = static_cast<long>(values.size()) - s.width + 1;
            RepetitionProgress progress(nullptr, "Moving Window...", 100, NeedsProgress(windows, s.width));
            const bool finished = TDataVerwaltenNew::MovingPermutationEntropy(
                values, result, static_cast<int>(s.order), static_cast<int>(s.width), progress.AsPoll());
            run.StoreColumn(result, "P" + std::to_string(c), 0);
            run.Write(WindowSummary(run.FileLabel(), result));
            if (!finished) {  // Stop ends the command, not only this column
                SayStopped(run, result.size(), windows);
                break;
            }
        }
    }
    for (int n = 1; n <= 3; ++n)
        ScriptDataSet(n).clear();
    run.Write("\n");
}

void MovingPatternEntropyCommand(ScriptRun& run)
{
    const std::vector<long> columns = NonlinearColumns(run, true);
    const PatternSettings s = ReadPatternSettings(run);
    const long type = run.Integer(kLine, IntBetween(0, 2));
    const long meanFlag = run.Integer(kLine, AnyInteger());
    long runs = run.Integer(kLine, IntBetween(0, 100000));
    if (runs == 0)
        runs = 1;
    // A column of a value for every window for every run over every column
    // as long as a window, and the row means over the sheet's rows.
    SheetGrowthPlan plan = WindowColumns(run, columns, s.width, runs);
    if (meanFlag != 0 && !plan.Appended().empty())
        plan.Append(run.Store().GetNumRows());
    if (!run.ParametersValid() || !run.Reserve(plan))
        return;
    std::vector<long> added;
    bool stopped = false;
    for (long c : columns) {
        // A column shorter than a window gives no column in any run: its
        // runs would only read and shuffle it for nothing.
        if (run.Store().ValuesRead(c) < s.width)
            continue;
        for (long k = 0; k < runs && !stopped; ++k) {
            Series& values = ReadIntoDataSet(run, 1, c);
            Series& result = ScriptDataSet(3);
            result.clear();
            if (runs >= 2)
                for (int shuffle = 0; shuffle < 4; ++shuffle)
                    TDataVerwaltenNew::Sort(values, 3);
            if (s.digits >= 1)
                TDataVerwaltenNew::QuantizeDigits(values, static_cast<int>(s.digits), 0, 0);
            const long windows = static_cast<long>(values.size()) - s.width + 1;
            RepetitionProgress progress(nullptr, "Moving Window...", 100, NeedsProgress(windows, s.width));
            stopped = !TDataVerwaltenNew::MovingSymbolPatternEntropy(
                values, result, static_cast<int>(s.order), static_cast<int>(s.width), static_cast<int>(type),
                progress.AsPoll());
            if (const long at = run.StoreColumn(result, "G" + std::to_string(c), 0))
                added.push_back(at);
            run.Write(WindowSummary(run.FileLabel(), result));
            if (stopped)  // Stop ends the command; the row means need every run
                SayStopped(run, result.size(), windows);
        }
    }
    for (int n = 1; n <= 3; ++n)
        ScriptDataSet(n).clear();
    if (meanFlag != 0 && !added.empty() && !stopped) {
        Series& numbers = ScriptDataSet(1);
        Series& means = ScriptDataSet(2);
        numbers.assign(added.begin(), added.end());
        means.clear();
        run.Store().RowStatistics(numbers, means, 0, 0);
        char name[96];
        std::snprintf(name, sizeof name, "AM_%li_%li_%li_%li", s.order, s.width, s.digits, type);
        run.StoreColumn(means, name, 0);
        // Only the columns this command stored go; the row means move into
        // the place of the first of them.
        for (auto it = added.rbegin(); it != added.rend(); ++it)
            run.Store().DeleteColumn(*it - 1);  // 0-based
    }
    run.Write("\n");
}

// Vector k (1..10) of the pattern-number command.
Series& PatternVector(int k) { return k < 10 ? ScriptDataSet(k + 1) : gScriptScratchB; }

void PatternNumberCommand(ScriptRun& run)
{
    run.Write("BildePermutNummer\r\n");
    long given[10];
    for (long& c : given)
        c = run.Integer(kLine, IntBetween(0, kMaxDataColumns));
    if (!run.ParametersValid())
        return;
    int order = 0;
    for (int k = 1; k <= 10; ++k)
        if (given[k - 1] != 0) {
            Series& v = PatternVector(k);
            v.clear();
            run.Store().GetColumn(v, given[k - 1], 1, 1, -1, 0);
            order = k;
        }
    if (given[9] == 0 && order < 2)
        return run.NoteNothingDone("fewer than two columns given; no column");
    std::size_t rows = 0;
    for (int k = 1; k <= 10; ++k)
        rows = std::max(rows, PatternVector(k).size());
    const std::size_t firstLength = ScriptDataSet(2).size();
    Series& row = ScriptDataSet(1);
    Series& result = gScriptScratchC;
    result.clear();
    for (std::size_t r = 0; r < rows; ++r) {
        row.clear();
        for (int k = 1; k <= 10; ++k) {
            const Series& v = PatternVector(k);
            // A vector shorter than the first reads as missing beyond its end.
            if (given[k - 1] != 0 && r < firstLength && r < v.size() && !IsMissing(v[r]))
                row.push_back(v[r]);
        }
        double number = kMissingValue;
        if (static_cast<int>(row.size()) >= order) {
            number = TDataVerwaltenNew::PermutationNumber(row, order);
            if (number == -1)
                number = kMissingValue;
        }
        result.push_back(number);
    }
    run.StoreColumn(result, "P", 0);
}

void SubsampleEntropyCommand(ScriptRun& run)
{
    const long column = run.Integer(ScriptBuffer::kParameter, IntBetween(1, kMaxDataColumns));
    if (!run.ParametersValid())
        return;
    Series& values = ReadIntoDataSet(run, 1, column);
    Series& sample = ScriptDataSet(2);
    Series& entropies = ScriptDataSet(3);
    entropies.clear();
    const int n = static_cast<int>(static_cast<double>(values.size()) / 3 * 2);
    // Each subsample shuffles the whole column twice and sorts its sample
    // twice: a long column shows its progress with Stop, and each of those
    // passes runs while messages are served, Stop looked at after each.
    constexpr int kSubsamples = 100;
    RepetitionProgress progress(nullptr, "Subsamples...", kSubsamples,
                                static_cast<double>(values.size()) * kSubsamples >= 2e6);
    double h = 0, hMax = 0;
    const std::function<void()> passes[] = {
        [&values] { TDataVerwaltenNew::Sort(values, 3); },
        [&values] { TDataVerwaltenNew::Sort(values, 3); },
        [&] {
            sample.clear();
            if (n <= 1)
                sample = values;
            else
                TDataVerwaltenNew::CopyRange(sample, values, 1, n, 0, 0, 0, 0);
            h = TDataVerwaltenNew::ShannonEntropy(sample, 0, 0, 0);
        },
        [&] { hMax = TDataVerwaltenNew::ShannonEntropy(sample, 0, 0, 1); },
    };
    for (int k = 0; k < kSubsamples; ++k) {
        bool going = progress.Continue(k);
        for (std::size_t p = 0; going && p < std::size(passes); ++p) {
            RunPumpedStep(values.size(), passes[p]);
            going = progress.Continue(k);
        }
        if (!going) {
            // The entropies done stay in data set 3; their mean is no result.
            if (run.Report())
                AppendStoppedRunNote(*run.Report(), k, kSubsamples, "subsamples");
            return;
        }
        if (hMax > 0)
            h /= hMax;
        entropies.push_back(h);
    }
    const StatRecord r = TDataVerwaltenNew::Describe(entropies, -1, -1, 0, 0.0);
    const StatRecord valid = TDataVerwaltenNew::Describe(values, -1, -1, 0, 0.0);
    run.Writef("%.4f\t%.4f\t%i\r\n", r.meanX, r.sdX, static_cast<int>(valid.n));
}

}  // namespace

void RegisterEntropyCommands(ScriptKeywordTable& table)
{
    table.Set("HPermutationGleitfenster", MovingPermutationEntropyCommand);
    table.Set("TalmoEntropieGleitfenster", MovingPatternEntropyCommand);
    table.Set("BildePermutNummer", PatternNumberCommand);
    table.Set("ShannonSpezialDiss", SubsampleEntropyCommand);
}
