// Script commands of the BDS test: "BDS" writes the table of a column to
// the report, "BDS-Value" writes one statistic to the run text file and
// "BDS-MovingWindow" stores the statistic of every window as a column.

#include <cstdio>
#include <string>

#include "complexity/bds_test.h"
#include "numeric/TDataVerwaltenNew.h"
#include "numeric/TOutput.h"
#include "numeric/missing_value.h"
#include "numeric/repetition_progress.h"
#include "numeric/stopped_run_note.h"
#include "script/ScriptRun.h"
#include "script/commands/command_families.h"
#include "script/script_data_sets.h"
#include "script/script_keyword_table.h"
#include "sheet/column_store.h"

namespace {

constexpr auto kLine = ScriptBuffer::kLine;

IntRange Columns() { return IntBetween(1, kMaxDataColumns); }
// The statistic is defined for embedding dimensions 2 to 15.
IntRange Dimensions() { return IntBetween(2, 15); }

// The distance is f standard deviations; it must be positive.
double DistanceFactor(ScriptRun& run)
{
    const double f = run.Real(kLine, AnyReal());
    if (!(f > 0))
        run.NoteOutOfRange(std::to_string(f), "above 0");
    return f;
}

// Data set 1 holds the whole column afterwards.
Series& ReadColumn(ScriptRun& run, long column)
{
    Series& values = ScriptDataSet(1);
    values.clear();
    run.Store().GetColumn(values, column, 1, 1, -1, 0);
    return values;
}

std::string Statistic(double w)
{
    if (IsMissing(w))
        return "not computable";
    char text[64];
    std::snprintf(text, sizeof text, "%f", w);
    return text;
}

void BdsReportTable(ScriptRun& run)
{
    const long column = run.Integer(ScriptBuffer::kParameter, Columns());
    if (!run.ParametersValid())
        return;
    const Series& values = ReadColumn(run, column);
    if (TOutput* report = run.Report())
        BDSTestReport(values, *report);
}

void BdsSingleValue(ScriptRun& run)
{
    const long column = run.Integer(kLine, Columns());
    const double factor = DistanceFactor(run);
    const long m = run.Integer(kLine, Dimensions());
    if (!run.ParametersValid())
        return;
    const Series& values = ReadColumn(run, column);
    RepetitionProgress progress(nullptr, "BDS-Test...", 100, values.size() >= kBdsValuesWithProgress);
    const double w = BDSValue(values, factor, static_cast<int>(m), progress.AsPoll());
    if (progress.Stopped()) {
        if (run.Report())
            AppendStoppedRunNote(*run.Report(), 0, 1, "BDS values");
        return;
    }
    char head[96];
    std::snprintf(head, sizeof head, "BDS(%f, %li)= ", factor, m);
    run.Write(head + Statistic(w) + "\r\n");
}

void BdsMovingWindow(ScriptRun& run)
{
    const long column = run.Integer(kLine, Columns());
    const double factor = DistanceFactor(run);
    const long m = run.Integer(kLine, Dimensions());
    const long width = run.Integer(kLine, UpToLongestSeries(2));
    if (!run.ParametersValid())
        return;
    const Series& values = ReadColumn(run, column);
    const long n = static_cast<long>(values.size());
    if (n < width)
        return run.NoteNothingDone("the column holds fewer values than the window width; nothing computed");
    Series& window = ScriptDataSet(2);
    Series& results = ScriptDataSet(3);
    results.clear();
    const long windows = n - width;
    // Each window's pairs: short runs end too soon to need a progress dialog.
    RepetitionProgress progress(nullptr, "BDS - Moving Window...", windows,
                                static_cast<double>(windows) * width * width >= 2e8);
    for (long k = 0; k < windows && progress.Continue(k); ++k) {
        TDataVerwaltenNew::CopyRange(window, values, static_cast<int>(k + 1), static_cast<int>(k + width), 0, 0, 0,
                                     0);
        // A wide window's pairs take long: the count hears Stop, and a
        // window cut short gives no value.
        const int percent = static_cast<int>(100.0 * static_cast<double>(k) / static_cast<double>(windows));
        const double w = BDSValue(window, factor, static_cast<int>(m),
                                  [&progress, percent](int) { return progress.Poll(percent); });
        if (progress.Stopped())
            break;
        results.push_back(w);
    }
    run.StoreColumn(results, "BDS", 0);
    if (progress.Stopped() && run.Report())
        AppendStoppedRunNote(*run.Report(), static_cast<long long>(results.size()), windows, "windows");
}

}  // namespace

void RegisterBdsCommands(ScriptKeywordTable& table)
{
    table.Set("BDS", BdsReportTable);
    table.Set("BDS-Value", BdsSingleValue);
    table.Set("BDS-MovingWindow", BdsMovingWindow);
}
