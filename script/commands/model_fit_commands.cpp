// The script commands "Verhulst" and "BNP": a step search for the two
// parameters of the logistic map, and a polynomial through block means of an
// outcome sorted by its predictor, with bootstrap repetitions of that curve.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>

#include "numeric/checked_integer.h"
#include "numeric/kernels_sorting.h"
#include "numeric/TDataVerwaltenNew.h"
#include "numeric/TOutput.h"
#include "numeric/missing_value.h"
#include "numeric/pumped_step.h"
#include "numeric/repetition_progress.h"
#include "numeric/stopped_run_note.h"
#include "numeric/work_poll.h"
#include "script/ScriptRun.h"
#include "script/commands/command_families.h"
#include "script/script_data_sets.h"
#include "script/script_keyword_table.h"
#include "sheet/column_store.h"
#include "sheet/sheet_limits.h"

namespace {

constexpr auto kLine = ScriptBuffer::kLine;
constexpr double kInfinite = std::numeric_limits<double>::infinity();
constexpr long kLargestGrid = 1000000;
// Along a narrow valley each round of the search needs about 25 times the
// steps of the round before (a noisy 60-value series took 892,824 steps in
// round 10), so without a limit the command would practically never end.
constexpr int kStepsPerSearchLoop = 10000;

// Sum of squared differences between the series and the free-running map
// x(t+1) = a x(t) - b x(t)^2 started at the first valid observation. Missing
// observations add no term; an overflowing or undefined sum is infinite.
double MapDistance(const Series& x, std::size_t first, double a, double b)
{
    double predicted = x[first];
    double sum = 0;
    for (std::size_t i = first + 1; i < x.size(); ++i) {
        predicted = a * predicted - b * predicted * predicted;
        if (IsMissing(x[i]))
            continue;
        const double d = predicted - x[i];
        sum += d * d;
    }
    return std::isfinite(sum) ? sum : kInfinite;
}

void Verhulst(ScriptRun& run)
{
    const long column = run.Column(kLine);
    if (!run.ParametersValid())
        return;
    Series& x = ScriptDataSet(1);
    run.Store().GetColumn(x, column, 1, 1, -1, 0);
    std::size_t first = 0;
    while (first < x.size() && IsMissing(x[first]))
        ++first;
    std::size_t valid = 0;
    for (std::size_t i = first; i < x.size(); ++i)
        valid += IsMissing(x[i]) ? 0 : 1;
    if (valid < 2) {
        run.Write("\r\nVerhulst\r\nFewer than 2 values: no search.\r\n");
        return;
    }

    double a = 1.2, b = 1.2, h = 0.1, D = 9e99, Dp = 0;
    // A step that makes the distance worse (or infinite) is taken back.
    const auto worse = [](double now, double before) { return now > before || now == kInfinite; };
    // Every step is a pass over the series and a round may take thousands
    // of them: a search that runs on shows its progress with Stop, asked
    // after so many values rather than after every step of a short series.
    constexpr int kRounds = 100;
    RepetitionProgress progress(nullptr, "Verhulst...", kRounds, false);
    const ProgressPoll poll = progress.AsPoll();
    WorkPoll asking(poll, kRounds);
    int round = 0;
    bool stopped = false;
    const auto distance = [&] {
        stopped = stopped || asking.Ask(static_cast<std::int64_t>(x.size() - first), round);
        return MapDistance(x, first, a, b);
    };
    for (; round < kRounds && !stopped; ++round) {
        int steps = 0;
        do {
            Dp = D;
            a += h;
            D = distance();
            if (worse(D, Dp))
                a -= h;
        } while (D < Dp && ++steps < kStepsPerSearchLoop && !stopped);
        steps = 0;
        do {
            Dp = D;
            b += h;
            D = distance();
            if (worse(D, Dp))
                b -= h;
            if (b < 0) {
                b = 0;
                D = 10 * Dp + 5;
            }
        } while (D < Dp && ++steps < kStepsPerSearchLoop && !stopped);
        if (stopped)
            break;
        h *= -0.2;
        run.Writef("a = %f - b = %f - distance = %e\r\n", a, b, D);
    }
    if (stopped) {
        // The search ended within a round: a and b are no fit.
        if (run.Report())
            AppendStoppedRunNote(*run.Report(), round, kRounds, "search rounds");
        return;
    }
    run.Write("\r\nVerhulst\r\n");
    run.Writef("a = %f - b = %f - distance = %e\r\n", a, b, D);
}

// Block means of width w of key and companion: only whole blocks count.
void BlockMeans(const Series& key, const Series& companion, Series& keyMeans, Series& companionMeans, int w)
{
    TDataVerwaltenNew::SectionStatistic(key, keyMeans, w, 1, 0, 0, 0, 0.0, 0, 0);
    TDataVerwaltenNew::SectionStatistic(companion, companionMeans, w, 1, 0, 0, 0, 0.0, 0, 0);
}

// Fits order q to the block means and reports it; false when the fit failed
// (the kernel then stores no coefficient).
bool FitBlockMeans(ScriptRun& run, Series& x, const Series& y, int q, double* coefficients)
{
    std::fill(coefficients, coefficients + 9, std::numeric_limits<double>::quiet_NaN());
    if (!run.Report())
        return false;
    TDataVerwaltenNew::PolynomialFitReport(x, y, *run.Report(), 1, q, coefficients);
    for (int j = 0; j < q; ++j)
        if (std::isnan(coefficients[j]))
            return false;
    return true;
}

double Polynomial(const double* c, int q, double x)
{
    double value = 0;
    for (int j = q - 1; j >= 0; --j)
        value = value * x + c[j];
    return value;
}

void BlockPolynomial(ScriptRun& run)
{
    const long xColumn = run.Column(kLine);
    const long yColumn = run.Column(kLine);
    const long w = run.Integer(kLine, AnyInteger());
    const int wLine = run.LineNumber();
    const long order = run.Integer(kLine, AnyInteger());
    const double s = run.Real(kLine, AnyReal());
    const int sLine = run.LineNumber();
    // Each bootstrap sample is a curve column beside the data and the
    // model's two: more than the sheet holds would only draw and sort for
    // nothing where the grid is empty and no column is stored.
    const long samples = run.Integer(kLine, IntBetween(0, kMaxDataColumns - 3));
    if (!run.ParametersValid())
        return;
    // The columns go to the data sets only once the width fits them: a
    // refused run leaves the data sets as they were.
    ColumnStore& store = run.Store();
    Series xRead, yRead;
    store.GetColumn(xRead, xColumn, 1, 1, -1, 0);
    store.GetColumn(yRead, yColumn, 1, 1, -1, 0);
    const long n = static_cast<long>(xRead.size());
    if (static_cast<long>(yRead.size()) != n) {
        run.Abort("Different Data Length!\r\n");
        return;
    }
    if (w < 1 || w > n) {
        run.NoteOutOfRange(std::to_string(w), "1.." + std::to_string(n), wLine);
        return;
    }
    Series& x = ScriptDataSet(1);
    Series& y = ScriptDataSet(2);
    x = std::move(xRead);
    y = std::move(yRead);
    ScriptDataSet(3) = y;
    const int q = static_cast<int>(std::clamp<long>(order, 2, 8));
    const int width = static_cast<int>(w);

    Series& xs = ScriptDataSet(3);
    Series& ys = ScriptDataSet(4);
    // The sort of a large sample takes long: the windows are served meanwhile.
    RunPumpedStep(static_cast<std::size_t>(n), [&] {
        TDataVerwaltenNew::SortWithCompanions(x, y, ScriptDataSet(3), 1);
        BlockMeans(x, y, xs, ys, width);
    });
    double model[9];
    const bool fitted = FitBlockMeans(run, xs, ys, q, model);
    const double xFirst = xs.empty() ? 0 : xs.front();
    const double xLast = xs.empty() ? -1 : xs.back();
    xs.clear();
    ys.clear();

    // Grid points i s from the first at or above both 0 and the smallest
    // block mean up to the largest one; a step below 1 gives no points.
    long firstPoint = 0, lastPoint = -1;
    if (s >= 1 && xLast >= 0) {
        const double first = std::ceil(std::max(xFirst, 0.0) / s);
        const double last = std::floor(xLast / s);
        if (last - first + 1 > kLargestGrid) {
            run.NoteOutOfRange(std::to_string(s), "a step giving at most 1000000 grid points", sLine);
            return;
        }
        // Block means beyond 9e18 steps from 0 give grid numbers no long holds.
        if (!FitsTruncated<long>(first) || !FitsTruncated<long>(last)) {
            run.NoteOutOfRange(std::to_string(s), "a step giving grid points a long can number", sLine);
            return;
        }
        firstPoint = static_cast<long>(first);
        lastPoint = static_cast<long>(last);
    }
    for (long i = firstPoint; i <= lastPoint; ++i) {
        const double at = static_cast<double>(i) * s;
        xs.push_back(at);
        ys.push_back(fitted ? Polynomial(model, q, at) : kMissingValue);
    }
    // The model's grid and curve and a curve for every bootstrap sample, all
    // over the same grid rows. A bound where a curve holds no value between
    // 0 and 1: the sheet stores the next one over it. Which curves those
    // are is known only once they are drawn, and holding them all before
    // the first is stored would take samples times the grid.
    if (!xs.empty() && !run.Reserve(SheetGrowthPlan().Append(static_cast<long>(xs.size()), 2 + samples)))
        return;
    if (!xs.empty()) {
        run.StoreColumn(xs, "BNP_Mean_Mod", 0);
        run.StoreColumn(ys, "Tod_Mean_Mod", 0);
    }

    // Every bootstrap curve runs over the same grid rows as the model curve.
    // Each sample draws, sorts and fits the whole sample: a long run shows
    // its progress with Stop and keeps the curves done.
    Series& ys5 = ScriptDataSet(5);
    Series& ys6 = ScriptDataSet(6);
    RepetitionProgress progress(nullptr, "Bootstrap...", samples,
                                static_cast<double>(samples) * static_cast<double>(n) >= 1e6);
    long sample = 0;
    for (; sample < samples && progress.Continue(sample); ++sample) {
        TDataVerwaltenNew::PairedBootstrapSample(x, y, xs, ys);
        store.GetColumn(ys5, yColumn, 1, 1, -1, 0);
        // Drawn rows tie on both sorted series: Shell's method orders them,
        // long on a large sample, so it hears Stop as it goes; a sample cut
        // short gives no curve.
        const int percent = static_cast<int>(100.0 * static_cast<double>(sample) / static_cast<double>(samples));
        if (!SortingKernels::SortWithCompanions(xs, ys, ys5, 1, [&progress, percent](int) { return progress.Poll(percent); }))
            break;
        BlockMeans(xs, ys, ys5, ys6, width);
        xs = ys5;
        ys = ys6;
        double c[9];
        const bool ok = FitBlockMeans(run, xs, ys, q, c);
        xs.clear();
        ys.clear();
        for (long i = firstPoint; i <= lastPoint; ++i) {
            const double at = static_cast<double>(i) * s;
            const double value = ok ? Polynomial(c, q, at) : kMissingValue;
            xs.push_back(at);
            ys.push_back(value >= 0 && value <= 1 ? value : kMissingValue);
        }
        if (!ys.empty())
            run.StoreColumn(ys, "Tod_Mean_BOOT", 0);
    }
    if (progress.Stopped() && run.Report())
        AppendStoppedRunNote(*run.Report(), sample, samples, "bootstrap samples");
}

}  // namespace

void RegisterModelFitCommands(ScriptKeywordTable& table)
{
    table.Set("Verhulst", Verhulst);
    table.Set("BNP", BlockPolynomial);
}
