// Script commands over groups of sheet columns: the mean inter-correlation
// in moving windows ("MeanCorrelationWindow"), the correlation within runs
// of equal codes ("AbschKorrelieren") and Cronbach's alpha of a scale with
// reversed items ("Reliability").

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "numeric/TDataVerwaltenNew.h"
#include "numeric/TOutput.h"
#include "numeric/kernels_descriptive.h"
#include "numeric/magnitude_scale.h"
#include "numeric/missing_value.h"
#include "numeric/repetition_progress.h"
#include "numeric/stopped_run_note.h"
#include "numeric/stat_record.h"
#include "script/ScriptRun.h"
#include "script/commands/command_families.h"
#include "script/commands/statistics_common.h"
#include "script/script_data_sets.h"
#include "script/script_keyword_table.h"
#include "sheet/column_store.h"

namespace {

constexpr auto kLine = ScriptBuffer::kLine;

void MeanCorrelationWindow(ScriptRun& run)
{
    const std::vector<long> list = ColumnList(run);
    const long width = run.Integer(kLine, UpToLongestSeries(2));
    const long step = run.Integer(kLine, UpToLongestSeries(1));
    if (!run.ParametersValid())
        return;
    for (int set = 1; set <= 5; ++set)
        ScriptDataSet(set).clear();
    for (long c : list)
        ScriptDataSet(1).push_back(static_cast<double>(c));

    // Each column is read once; every window and pair works on these copies.
    ColumnStore& store = run.Store();
    std::vector<Series> columns(list.size());
    for (std::size_t i = 0; i < list.size(); ++i)
        store.GetColumn(columns[i], list[i], 1, 1, -1, 0);
    const long rows = store.GetNumRows();
    Series& z = ScriptDataSet(4);
    Series& result = ScriptDataSet(5);
    // Each window costs a pass of its width per pair of columns: a long run
    // shows its progress with Stop and keeps the windows done.
    const long windows = rows > 0 ? (rows - 1) / step + 1 : 0;
    const double k = static_cast<double>(columns.size());
    const double pairs = 0.5 * k * (k - 1);
    RepetitionProgress progress(nullptr, "Moving Window...", windows,
                                static_cast<double>(windows) * pairs * static_cast<double>(width) >= 2e7);
    long done = 0;
    for (long g = 0; g < rows && progress.Continue(done); g += step, ++done) {
        z.clear();
        for (std::size_t i = 0; i < columns.size(); ++i)
            for (std::size_t j = i + 1; j < columns.size(); ++j) {
                const StatRecord s = TDataVerwaltenNew::Regress(columns[i], columns[j], static_cast<int>(g),
                                                                static_cast<int>(g + width), 0, 0.0, 0, 0);
                // Only a window inside both columns without a gap counts.
                if (s.n == static_cast<double>(width) && s.r <= 1)
                    z.push_back(s.r);
            }
        if (z.empty()) {
            result.push_back(kMissingValue);
            continue;
        }
        TDataVerwaltenNew::FisherZTransform(z, -1, -1, 0, 0.0);
        const StatRecord mean = TDataVerwaltenNew::Describe(z, -1, -1, 0, 0.0);
        result.push_back(mean.n > 0 ? mean.meanX : kMissingValue);
    }
    if (columns.size() >= 2) {
        ScriptDataSet(2) = columns[columns.size() - 2];
        ScriptDataSet(3) = columns.back();
    }
    if (progress.Stopped() && run.Report())
        AppendStoppedRunNote(*run.Report(), done, windows, "windows");
    if (result.empty())
        return;
    TDataVerwaltenNew::InverseFisherZTransform(result, -1, -1, 0, 0.0);
    run.StoreColumn(result, "MeanInter", 0);
}

void CorrelateByRun(ScriptRun& run)
{
    const long x = run.Integer(kLine, SheetColumnRange());
    const long y = run.Integer(kLine, SheetColumnRange());
    const long codes = run.Integer(kLine, SheetColumnRange());
    if (!run.ParametersValid())
        return;
    ColumnStore& store = run.Store();
    store.GetColumn(ScriptDataSet(1), x, 1, 1, -1, 0);
    store.GetColumn(ScriptDataSet(2), y, 1, 1, -1, 0);
    store.GetColumn(ScriptDataSet(3), codes, 1, 1, -1, 0);
    // Runs of a row or two each take a p of their own: a long column shows
    // its progress with Stop once it has run long, and a stopped run keeps
    // the rows done.
    const std::size_t rows = ScriptDataSet(3).size();
    bool whole = true;
    {
        RepetitionProgress progress(nullptr, "AbschKorrelieren...", 100, false);
        whole = TDataVerwaltenNew::CorrelateBySection(ScriptDataSet(1), ScriptDataSet(2), ScriptDataSet(3),
                                                      progress.AsPoll());
    }
    if (!whole && run.Report())
        AppendStoppedRunNote(*run.Report(), static_cast<long long>(ScriptDataSet(1).size()),
                             static_cast<long long>(rows), "rows");
    if ((!whole && ScriptDataSet(1).empty()) || !run.RoomForColumnsOf({&ScriptDataSet(1), &ScriptDataSet(2)}))
        return;
    run.StoreColumn(ScriptDataSet(1), "r", 0);
    run.StoreColumn(ScriptDataSet(2), "p", 0);
}

// Cronbach's alpha of items with SDs sd and a scale (their sum) with SD
// scaleSd: k / (k - 1) (1 - Σ sd² / scaleSd²), at most 1, and 0 for a scale
// without spread; kNotComputable where it lies beyond the doubles.
double CronbachAlpha(const std::vector<double>& sd, double scaleSd)
{
    const double k = static_cast<double>(sd.size());
    const double scaleVariance = scaleSd * scaleSd;
    if (scaleVariance == 0)
        return 0;
    double itemVariances = 0;
    for (double s : sd)
        itemVariances += s * s;
    const double alpha = std::min(1.0, k / (k - 1.0) * (1 - itemVariances / scaleVariance));
    return std::isfinite(alpha) ? alpha : kNotComputable;
}

void Reliability(ScriptRun& run)
{
    const int commandLine = run.LineNumber();
    const double c = run.Real(kLine, AnyReal());
    const std::vector<long> direct = ColumnList(run);
    const std::vector<long> reversed = ColumnList(run);
    if (!run.ParametersValid())
        return;
    const int k = static_cast<int>(direct.size() + reversed.size());
    if (k < 2) {
        run.NoteOutOfRange(std::to_string(k), "at least 2 items", commandLine);
        return;
    }
    ColumnStore& store = run.Store();
    Series& item = ScriptDataSet(1);
    Series& total = ScriptDataSet(2);
    Series& sum = ScriptDataSet(3);
    std::vector<Series> items;
    const auto add = [&](long column, bool reverse) {
        store.GetColumn(item, column, 1, 1, -1, 0);
        if (reverse)
            TDataVerwaltenNew::LinearTransform(item, -1, c);
        if (items.empty()) {
            total = item;
        } else {
            TDataVerwaltenNew::Add(total, item, sum);
            total = sum;
        }
        items.push_back(item);
    };
    for (long column : direct)
        add(column, false);
    for (long column : reversed)
        add(column, true);
    // Variances from the items' deviations from their first values, in one
    // power of two where they stay inside the doubles: sums of items near the
    // ends of the doubles leave them, or round away the spread of small
    // items beside a large one. Item SDs come from each item's valid values,
    // the scale's SD from the rows where every item has a value (listwise).
    std::vector<ColumnCentre> centres;
    for (const Series& values : items)
        centres.push_back(CentreOfColumn(values.size(), [&values](std::size_t r, double& v) {
            v = values[r];
            return !IsMissing(v);
        }));
    const int e = DeviationScale(centres);
    std::vector<double> sds;
    Series deviations;
    for (std::size_t i = 0; i < items.size(); ++i) {
        deviations.clear();
        for (double x : items[i])
            if (!IsMissing(x))
                deviations.push_back(DeviationIn(x, centres[i], e));
        sds.push_back(
            DescriptiveStatisticsKernels::DescribeEvery(deviations.data(), static_cast<int>(deviations.size())).sdX);
    }
    std::size_t rows = items.front().size();
    for (const Series& values : items)
        rows = std::min(rows, values.size());
    deviations.clear();
    for (std::size_t r = 0; r < rows; ++r) {
        double d = 0;
        std::size_t i = 0;
        for (; i < items.size() && !IsMissing(items[i][r]); ++i)
            d += DeviationIn(items[i][r], centres[i], e);
        if (i == items.size())
            deviations.push_back(d);
    }
    const StatRecord scale =
        DescriptiveStatisticsKernels::DescribeEvery(deviations.data(), static_cast<int>(deviations.size()));
    const double alpha = CronbachAlpha(sds, scale.sdX);
    if (Computable(alpha))
        run.Writef("\r\nAlpha (%i) = %f\r\n", k, alpha);
    else
        run.Writef("\r\nAlpha (%i) = not computable\r\n", k);
}

}  // namespace

void RegisterGroupCorrelationCommands(ScriptKeywordTable& table)
{
    table.Set("MeanCorrelationWindow", MeanCorrelationWindow);
    table.Set("AbschKorrelieren", CorrelateByRun);
    table.Set("Reliability", Reliability);
}
