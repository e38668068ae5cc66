#include "app/correlation_family.h"

#include <algorithm>
#include <cmath>

#include "complexity/Mutualshort.h"
#include "numeric/distributions.h"
#include "numeric/kernels_rank_pairs.h"
#include "numeric/message_pump.h"
#include "numeric/missing_data_warning.h"
#include "numeric/repetition_progress.h"
#include "numeric/stopped_run_note.h"
#include "numeric/text_functions.h"
#include "platform/busy_guard.h"
#include "platform/wait_cursor.h"
#include "sheet/marked_columns.h"

namespace {

// The kernel marks an r that cannot be computed (a zero SD, too few pairs)
// by 9.99; every other value is a correlation.
bool Computed(double r)
{
    return r != kNotComputedCorrelation;
}

StatRecord Pair(BuiltinContext& ctx, const Series& x, const Series& y)
{
    return ctx.workspace.Regress(x, y, -1, -1, ctx.selection.MissingDefined, ctx.selection.MissingCode, 0, 0);
}

// Rank correlation of the complete pairs: both columns are ranked over the
// pairs that have neither a missing cell nor the user missing value, so a
// gap in one column does not move the other's ranks. The ranks themselves
// are never compared with the user missing value.
StatRecord RankPair(BuiltinContext& ctx, Series& x, Series& y)
{
    RankCompletePairs(x, y, ctx.selection.MissingDefined, ctx.selection.MissingCode);
    return ctx.workspace.Regress(x, y, -1, -1, 0, 0.0, 0, 0);
}

std::vector<long> ListColumns(const Series& list)
{
    std::vector<long> columns;
    for (double c : list)
        columns.push_back(static_cast<long>(c));
    return columns;
}

// Largest and smallest value of a lag sequence from lag 1 on, the first
// lag winning a tie; lag -1 when no value was taken.
struct Extremes {
    double maximum = -2, minimum = 2;
    int maxLag = -1, minLag = -1;
};

Extremes FindExtremes(const BuiltinContext& ctx, const Series& r)
{
    Extremes e;
    for (std::size_t lag = 1; lag < r.size(); ++lag) {
        const double x = r[lag];
        if (IsMissing(x) || (ctx.selection.MissingDefined && x == ctx.selection.MissingCode))
            continue;
        if (x > e.maximum) {
            e.maximum = x;
            e.maxLag = static_cast<int>(lag);
        }
        if (x < e.minimum) {
            e.minimum = x;
            e.minLag = static_cast<int>(lag);
        }
    }
    return e;
}

// Calls f(first column, second column, x, y) for every pair of marked
// columns in pair order whose vectors both hold values.
template <class F>
void ForEachMarkedPair(BuiltinContext& ctx, F f)
{
    const std::vector<long> marked = ctx.MarkedColumns();
    Series x, y;
    for (std::size_t i = 0; i < marked.size(); ++i) {
        for (std::size_t k = i + 1; k < marked.size(); ++k) {
            ctx.ReadColumn(x, marked[i]);
            ctx.ReadColumn(y, marked[k]);
            if (!x.empty() && !y.empty())
                f(marked[i], marked[k], x, y);
        }
    }
}

}  // namespace

void CorrelationFamily::RunCorrelationMatrix(BuiltinContext& ctx, bool ranks)
{
    platform::WaitCursor wait;
    bool opened = false;
    ForEachMarkedPair(ctx, [&](long first, long second, Series& x, Series& y) {
        const StatRecord s = ranks ? RankPair(ctx, x, y) : Pair(ctx, x, y);
        if (!opened) {
            SendCtrlEnd(ctx.report);
            ctx.report.Heading(ranks ? "Bivariate Rank-Correlation" : "Bivariate Correlation");
            ctx.report.TableRow("", kTableOpen);
            ctx.report.TableRow("Correlations\tr\tN\tp-1-tailed\tp-2-tailed\r\n", kTableHeader);
            opened = true;
        }
        const std::string a = ctx.ColumnName(first), b = ctx.ColumnName(second);
        if (Computed(s.r)) {
            const double p = CorrelationPValue(s.r, s.n);
            ctx.report.TableRow(Printf("%s - %s\t%lf\t%.0f\t%f\t%f\r\n", a.c_str(), b.c_str(), s.r, s.n, p, 2 * p),
                                kTableData);
        } else {
            ctx.report.TableRow(Printf("%s - %s\t \t%.0f\t\t\r\n", a.c_str(), b.c_str(), s.n), kTableData);
        }
    });
    if (opened)
        ctx.report.TableRow("", kTableClose);
}

void CorrelationFamily::RunCorrelationWith(BuiltinContext& ctx, bool ranks)
{
    const std::vector<long> left = ListColumns(ctx.work.gMainListB);
    const std::vector<long> right = ListColumns(ctx.work.gMainListA);
    if (left.empty() || right.empty())
        return;
    Series x, y;
    bool headed = false;
    for (long c : left) {
        bool first = true;
        for (long d : right) {
            ctx.ReadColumn(x, c);
            ctx.ReadColumn(y, d);
            const StatRecord s = ranks ? RankPair(ctx, x, y) : Pair(ctx, x, y);
            if (first) {
                if (!headed)
                    ctx.report.Heading("Correlation with ...");
                else
                    ctx.report.TableRow("", kTableClose);
                headed = true;
                ctx.report.TableRow("", kTableOpen);
                ctx.report.TableRow(Printf("%s with\tr\tN\tp-1-tailed\tp-2-tailed\r\n", ctx.ColumnName(c).c_str()),
                                    kTableHeader);
                first = false;
            }
            const std::string name = ctx.ColumnName(d);
            if (Computed(s.r)) {
                const double p = CorrelationPValue(s.r, s.n);
                ctx.report.TableRow(Printf("%s\t%lf\t%.0f\t%f\t%f\r\n", name.c_str(), s.r, s.n, p, 2 * p), kTableData);
            } else {
                ctx.report.TableRow(Printf("%s\t \t%.0f\t \t \r\n", name.c_str(), s.n), kTableData);
            }
        }
    }
    ctx.report.TableRow("", kTableClose);
    ctx.store.ClearColumnMarks();
}

void CorrelationFamily::RunCrossLinkedCorrelation(BuiltinContext& ctx)
{
    const AnalysisSelection& sel = ctx.selection;
    const int maxLag = sel.NumericOption != 0 ? sel.NumericOption : 7;
    const bool xLeading = sel.Options[0] != 0, yLeading = sel.Options[1] != 0;
    const std::vector<long> leading = ListColumns(ctx.work.gMainListB);
    const std::vector<long> following = ListColumns(ctx.work.gMainListA);
    // Each lag of each pair and direction costs a pass over the rows: a long
    // run shows one bar with Stop for all pairs (and pumps messages, so no
    // second computation meanwhile).
    platform::BusyGuard busy;
    const double pairs = static_cast<double>(leading.size() * following.size());
    const double rows = static_cast<double>(ctx.store.GetNumRows());
    const double terms = pairs * 2.0 * (maxLag > 0 ? maxLag : 100) * rows;
    RepetitionProgress progress(ctx.owner, "Cross Linked Correlation...", 100, terms >= 2e7);
    double pairsDone = 0;
    Series x, y;
    for (long m : leading) {
        bool first = true;
        const std::string mName = ctx.ColumnName(m);
        const std::string mHtml = HtmlEscape(mName);
        for (long w : following) {
            ctx.ReadColumn(x, m);
            ctx.ReadColumn(y, w);
            const StatRecord s = Pair(ctx, x, y);
            if (first) {
                ctx.report.Heading("Cross linked Correlation with ...");
                first = false;
            }
            const std::string wName = ctx.ColumnName(w);
            const std::string wHtml = HtmlEscape(wName);
            std::string text = "\r\n \r\n" + mHtml + " vs. " + wHtml + " (X vs. Y): ";
            if (Computed(s.r))
                text += Printf("%lf ", s.r) +
                        Printf("(N = %.0f - p-1-tailed = %f)\r\n", s.n, CorrelationPValue(s.r, s.n));
            else
                text += "nc " + Printf("(N = %.0f - p-1-tailed = nc)\r\n", s.n);
            ctx.report.AppendText(text);

            const int lags = SpectrumKernels::CrossCorrelationLags(x.size(), y.size(), 1, maxLag) +
                             SpectrumKernels::CrossCorrelationLags(y.size(), x.size(), 1, maxLag);
            const ProgressPoll poll = [&progress, pairsDone, pairs](int percent) {
                return progress.Poll(static_cast<int>((100 * pairsDone + percent) / pairs));
            };
            const bool finished =
                ctx.workspace.CrossCorrelation(x, y, -1, -1, maxLag, sel.MissingDefined, sel.MissingCode, poll);
            ++pairsDone;
            if (xLeading && !x.empty())
                ctx.store.AddColumn(x, Printf("%s(t+)-%s", mName.c_str(), wName.c_str()).c_str(), 0);
            if (yLeading && !y.empty())
                ctx.store.AddColumn(y, Printf("%s-%s(t+)", mName.c_str(), wName.c_str()).c_str(), 0);
            const Extremes ex = FindExtremes(ctx, x);
            if (xLeading) {
                if (ex.maxLag >= 0)
                    ctx.report.AppendText(Printf("\r\n[%s(t+TAU=%i) vs. %s(t)].max = %f\r\n", mHtml.c_str(), ex.maxLag,
                                                 wHtml.c_str(), ex.maximum));
                if (ex.minLag >= 0)
                    ctx.report.AppendText(Printf("[%s(t+TAU=%i) vs. %s(t)].min = %f\r\n", mHtml.c_str(), ex.minLag,
                                                 wHtml.c_str(), ex.minimum));
            }
            const Extremes ey = FindExtremes(ctx, y);
            if (yLeading) {
                if (ey.maxLag >= 0)
                    ctx.report.AppendText(Printf("\r\n[%s(t) vs. %s(t+TAU=%i)].max = %f\r\n", mHtml.c_str(),
                                                 wHtml.c_str(), ey.maxLag, ey.maximum));
                if (ey.minLag >= 0)
                    ctx.report.AppendText(Printf("[%s(t) vs. %s(t+TAU=%i)].min = %f\r\n\r\n\r\n", mHtml.c_str(),
                                                 wHtml.c_str(), ey.minLag, ey.minimum));
            }
            // Stop keeps the lags of this pair done so far and ends the run.
            if (!finished) {
                AppendStoppedRunNote(ctx.report, static_cast<long long>(x.size() + y.size()), lags,
                                     "lags of " + mHtml + " vs. " + wHtml);
                return;
            }
        }
    }
}

void CorrelationFamily::RunCongruenceCoefficient(BuiltinContext& ctx)
{
    platform::WaitCursor wait;
    const std::vector<long> marked = ctx.MarkedColumns();
    Series x, y;
    bool opened = false;
    for (std::size_t i = 0; i < marked.size(); ++i) {
        ctx.ReadColumn(x, marked[i]);
        if (x.empty())
            continue;
        SendCtrlEnd(ctx.report);
        ctx.report.AppendText("\r\n");
        for (std::size_t k = i + 1; k < marked.size(); ++k) {
            ctx.ReadColumn(y, marked[k]);
            if (y.empty())
                continue;
            const double c = ctx.workspace.CongruenceCoefficient(x, y, -1, -1, ctx.selection.MissingDefined,
                                                                 ctx.selection.MissingCode);
            if (!opened) {
                ctx.report.Heading("Congruence Coefficient bivariat");
                ctx.report.TableRow("", kTableOpen);
                ctx.report.TableRow("Congruence\tcoefficient\r\n", kTableHeader);
                opened = true;
            }
            ctx.report.TableRow(Printf("%s - %s\t%lf\r\n", ctx.ColumnName(marked[i]).c_str(),
                                       ctx.ColumnName(marked[k]).c_str(), c),
                                kTableData);
        }
    }
    if (opened)
        ctx.report.TableRow("", kTableClose);
}

void CorrelationFamily::RunMutualInformation(BuiltinContext& ctx)
{
    platform::WaitCursor wait;
    bool opened = false;
    ForEachMarkedPair(ctx, [&](long first, long second, Series& x, Series& y) {
        const StatRecord s =
            ctx.workspace.MutualInformation(x, y, -1, -1, ctx.selection.MissingDefined, ctx.selection.MissingCode);
        if (IsMissing(s.r))
            return;
        TOutput& out = ctx.report;
        if (!opened) {
            SendCtrlEnd(out);
            out.Heading("Mutual Information Bivariat");
            out.TableRow("", kTableOpen);
            out.TableRow("Variable, Calculations\tResults\r\n", kTableHeader);
            opened = true;
        }
        const std::string a = ctx.ColumnName(first), b = ctx.ColumnName(second);
        const double mi = s.r, hx = s.meanX, hy = s.meanY;
        out.TableRow(Printf(" X(%s) - Y(%s)\t \r\n", a.c_str(), b.c_str()), kTableData);
        out.TableRow(Printf("N\t%.0f\r\n", s.n), kTableData);
        out.TableRow(Printf("Shannon (%s)\t%lf\r\n", a.c_str(), hx), kTableData);
        out.TableRow(Printf("Shannon (%s)\t%lf\r\n", b.c_str(), hy), kTableData);
        out.TableRow(Printf("Mutual Information\t%lf\r\n", mi), kTableData);
        out.TableRow(Printf("H(Y|X)\t%lf\r\n", hy - mi), kTableData);
        out.TableRow(Printf("H(X|Y)\t%lf\r\n", hx - mi), kTableData);
        if (hy != 0)
            out.TableRow(Printf("Information of %s explained by %s\t%.3lf%%\r\n", a.c_str(), b.c_str(), mi / hy * 100),
                         kTableData);
        if (hx != 0)
            out.TableRow(Printf("Information of %s explained by %s\t%.3lf%%\r\n", b.c_str(), a.c_str(), mi / hx * 100),
                         kTableData);
    });
    if (opened) {
        ctx.report.TableRow("", kTableClose);
        ctx.report.AppendText("\r\n");
    }
}

void CorrelationFamily::RunNmse(BuiltinContext& ctx, bool referenceLeft)
{
    platform::WaitCursor wait;
    std::vector<long> marked = ctx.MarkedColumns();
    if (!referenceLeft)
        std::reverse(marked.begin(), marked.end());
    Series reference, prediction, terms;
    std::size_t first = 0;
    while (first < marked.size()) {
        ctx.ReadColumn(reference, marked[first]);
        if (!reference.empty())
            break;
        ++first;
    }
    if (first >= marked.size())
        return;
    SendCtrlEnd(ctx.report);
    ctx.report.AppendText("\r\n");
    bool headed = false, opened = false;
    const std::string referenceName = ctx.ColumnName(marked[first]);
    for (std::size_t i = first + 1; i < marked.size(); ++i) {
        if (!headed) {
            ctx.report.Heading("Normalised Meam-Squared Error (NMSE)");
            ctx.report.AppendText(referenceLeft ? "\r\nAlgorithm assumes that pairs of variable are selected. Original "
                                                  "(gold standard) is asumed to be the left variable of the pair.\r\n\r\n\r\n"
                                                : "\r\nAlgorithm assumes that pairs of variable are selected. Original "
                                                  "(gold standard) is asumed to be the right variable of the pair.\r\n\r\n\r\n");
            headed = true;
        }
        ctx.ReadColumn(prediction, marked[i]);
        if (prediction.empty())
            continue;
        const double nmse = ctx.workspace.Nmse(reference, prediction, terms, -1, -1, ctx.selection.MissingDefined,
                                               ctx.selection.MissingCode);
        ctx.report.TableRow("", kTableOpen);
        opened = true;
        ctx.report.TableRow("Variables\tNMSE\r\n", kTableHeader);
        const std::string name = ctx.ColumnName(marked[i]);
        // The kernel gives -1 when the reference has no spread.
        if (nmse >= 0)
            ctx.report.TableRow(Printf("%s (original) - %s\t%lf\r\n", referenceName.c_str(), name.c_str(), nmse),
                                kTableData);
        else
            ctx.report.TableRow(Printf("%s (original) - %s\tnot computable\r\n", referenceName.c_str(), name.c_str()),
                                kTableData);
        ctx.store.AddColumn(terms, "NMSE", 0);
    }
    if (opened)
        ctx.report.TableRow("", kTableClose);
}

void CorrelationFamily::CmAutocorrelation(BuiltinContext& ctx)
{
    const std::vector<long> marked = ctx.MarkedColumns();
    if (NothingMarked(static_cast<long>(marked.size()), ctx.owner))
        return;
    // Four lags at least, half the series.
    MarkedColumnsLeftOut leftOut("at least 8 values");
    RunAutocorrelation(ctx, marked, leftOut);
    // A command that used none of its columns is a refusal: no template.
    if (leftOut.Count() < marked.size())
        ctx.Echo({"Autocorrelation", "??  Dataset Number (X)", "??  Dataset Number (Y)", "??  Dataset Number (Output)",
                  "??  max Time-Lag"});
    leftOut.Say(ctx.owner);
}

void CorrelationFamily::RunAutocorrelation(BuiltinContext& ctx, const std::vector<long>& marked,
                                           MarkedColumnsLeftOut& leftOut)
{
    platform::BusyGuard busy;  // the lag loop pumps messages: no second computation meanwhile
    platform::WaitCursor wait;
    Series& x = ctx.work.gMainInput;
    Series result;
    for (std::size_t i = 0; i < marked.size(); ++i) {
        const long column = marked[i];
        ctx.ReadColumn(x, column);
        const unsigned lags = static_cast<unsigned>(x.size() / 2);
        if (lags < 4) {
            if (x.empty())
                leftOut.Empty(ctx.ColumnName(column));
            else
                leftOut.Unfit(ctx.ColumnName(column));
            continue;
        }
        result.clear();
        ctx.workspace.AutoCorrelation(x, x, result, lags, ctx.owner);
        if (result.empty()) {  // stopped: no column, and no further column
            SendCtrlEnd(ctx.report);
            AppendStoppedRunNote(ctx.report, static_cast<long long>(i), static_cast<long long>(marked.size()),
                                 "columns");
            break;
        }
        ctx.store.AddColumn(result, ResultName("AC(%s)", ctx.ColumnName(column)).c_str(), 0);
    }
}

bool CorrelationFamily::CmTimeLag(BuiltinContext& ctx)
{
    const std::vector<long> marked = ctx.MarkedColumns();
    if (marked.empty())
        return false;
    platform::BusyGuard busy;
    platform::WaitCursor wait;
    Series& x = ctx.work.gMainInput;
    gStopRequested = 0;
    std::size_t done = 0;
    for (long column : marked) {
        ctx.ReadColumn(x, column);
        const bool hadMissing = ctx.workspace.FillMissingWithLast(x) != 0;
        Mutualshort estimator;
        const int maxLag = static_cast<int>(std::min<std::size_t>(x.size() / 2, 100));
        const int tau = estimator.Estimate(x, maxLag, nullptr, nullptr, 0);
        if (StopRequested()) {  // the estimate's Stop ends the command
            SendCtrlEnd(ctx.report);
            AppendStoppedRunNote(ctx.report, static_cast<long long>(done), static_cast<long long>(marked.size()),
                                 "columns");
            break;
        }
        ++done;
        ctx.report.Heading("Tau from Mutual Information");
        if (hadMissing)
            ctx.report.AppendStyled(kMissingDataWarning, kReportWarning);
        ctx.report.AppendStyled(Printf("Tau(%s) = %i<br>", HtmlEscape(ctx.ColumnName(column)).c_str(), tau),
                                kReportResult);
    }
    return true;
}
