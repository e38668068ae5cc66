#include "app/correlation_family.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

#include "app/columns_run.h"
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

// Columns of a rank-correlation run, each ranked once over its own values
// where a pair's complete rows are that column's values (as without any
// gap); other pairs are ranked pair by pair as RankCompletePairs does. The
// ranks kept are bounded, so a run over many long columns ranks the rest
// pair by pair too.
class ColumnRanks {
public:
    explicit ColumnRanks(BuiltinContext& ctx) : ctx_(ctx) {}

    // The rank correlation of columns a and b.
    StatRecord Correlate(ColumnsRun& run, long a, long b)
    {
        const Entry& ea = Prepare(run, a);
        const Entry& eb = Prepare(run, b);
        StatRecord s;
        if (ea.ranked && eb.ranked && OwnRanksServePair(ea.length, ea.absent, eb.length, eb.absent) &&
            OwnRanksServePair(eb.length, eb.absent, ea.length, ea.absent)) {
            run.Compute(ea.length, [&] {
                s = DescriptiveStatisticsKernels::Regress(ea.ranks, eb.ranks, -1, -1, 0, 0.0, 0, 0);
            });
            return s;
        }
        ctx_.ReadColumn(x_, a);
        ctx_.ReadColumn(y_, b);
        run.Compute(std::max(x_.size(), y_.size()), [&] {
            RankCompletePairs(x_, y_, ctx_.selection.MissingDefined, ctx_.selection.MissingCode);
            s = DescriptiveStatisticsKernels::Regress(x_, y_, -1, -1, 0, 0.0, 0, 0);
        });
        return s;
    }

private:
    // Doubles of ranks kept at most (256 MB).
    static constexpr std::size_t kKeptValues = std::size_t{1} << 25;

    struct Entry {
        std::size_t length = 0;
        std::vector<std::size_t> absent;
        Series ranks;
        bool ranked = false;
    };

    const Entry& Prepare(ColumnsRun& run, long column)
    {
        std::unique_ptr<Entry>& slot = entries_[column];
        if (slot)
            return *slot;
        slot = std::make_unique<Entry>();
        Entry& e = *slot;
        ctx_.ReadColumn(e.ranks, column);
        e.length = e.ranks.size();
        const int skip = ctx_.selection.MissingDefined;
        const double code = ctx_.selection.MissingCode;
        e.absent = AbsentRows(e.ranks, skip, code);
        if (kept_ + e.length <= kKeptValues) {
            kept_ += e.length;
            run.Compute(e.length, [&] { RankOwnValues(e.ranks, skip, code); });
            e.ranked = true;
        } else {
            Series().swap(e.ranks);
        }
        return e;
    }

    BuiltinContext& ctx_;
    std::map<long, std::unique_ptr<Entry>> entries_;
    std::size_t kept_ = 0;
    Series x_, y_;
};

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

}  // namespace

void CorrelationFamily::RunCorrelationMatrix(BuiltinContext& ctx, bool ranks)
{
    platform::BusyGuard busy;  // the run pumps messages: no second computation meanwhile
    platform::WaitCursor wait;
    const std::vector<long> marked = ctx.MarkedColumns();
    const long long m = static_cast<long long>(marked.size());
    const long long pairs = m * (m - 1) / 2;
    ColumnsRun run(ctx, ranks ? "Rank Correlation..." : "Correlation...", pairs,
                   static_cast<double>(pairs) * LongestColumn(ctx, marked));
    ColumnRanks ranked(ctx);
    bool opened = false;
    Series x, y;
    for (std::size_t i = 0; i < marked.size() && !run.Stopped(); ++i) {
        ctx.ReadColumn(x, marked[i]);
        for (std::size_t k = i + 1; k < marked.size(); ++k) {
            ctx.ReadColumn(y, marked[k]);
            if (!run.Next(std::max(x.size(), y.size())))
                break;
            if (x.empty() || y.empty()) {
                run.Done();
                continue;
            }
            StatRecord s;
            if (ranks)
                s = ranked.Correlate(run, marked[i], marked[k]);
            else
                run.Compute(std::max(x.size(), y.size()), [&] { s = Pair(ctx, x, y); });
            run.Done();
            if (!opened) {
                SendCtrlEnd(ctx.report);
                ctx.report.Heading(ranks ? "Bivariate Rank-Correlation" : "Bivariate Correlation");
                ctx.report.TableRow("", kTableOpen);
                ctx.report.TableRow("Correlations\tr\tN\tp-1-tailed\tp-2-tailed\r\n", kTableHeader);
                opened = true;
            }
            const std::string a = ctx.ColumnName(marked[i]), b = ctx.ColumnName(marked[k]);
            if (Computed(s.r)) {
                const double p = CorrelationPValue(s.r, s.n);
                ctx.report.TableRow(Printf("%s - %s\t%lf\t%.0f\t%f\t%f\r\n", a.c_str(), b.c_str(), s.r, s.n, p, 2 * p),
                                    kTableData);
            } else {
                ctx.report.TableRow(Printf("%s - %s\t \t%.0f\t\t\r\n", a.c_str(), b.c_str(), s.n), kTableData);
            }
        }
    }
    if (opened)
        ctx.report.TableRow("", kTableClose);
    run.SayStopped(ctx.report, "pairs");
}

void CorrelationFamily::RunCorrelationWith(BuiltinContext& ctx, bool ranks)
{
    const std::vector<long> left = ListColumns(ctx.work.gMainListB);
    const std::vector<long> right = ListColumns(ctx.work.gMainListA);
    if (left.empty() || right.empty())
        return;
    platform::BusyGuard busy;
    platform::WaitCursor wait;
    std::vector<long> all = left;
    all.insert(all.end(), right.begin(), right.end());
    const long long pairs = static_cast<long long>(left.size() * right.size());
    ColumnsRun run(ctx, ranks ? "Rank Correlation..." : "Correlation...", pairs,
                   static_cast<double>(pairs) * LongestColumn(ctx, all));
    ColumnRanks ranked(ctx);
    Series x, y;
    bool headed = false;
    for (long c : left) {
        if (run.Stopped())
            break;
        bool first = true;
        ctx.ReadColumn(x, c);
        for (long d : right) {
            ctx.ReadColumn(y, d);
            if (!run.Next(std::max(x.size(), y.size())))
                break;
            StatRecord s;
            if (ranks)
                s = ranked.Correlate(run, c, d);
            else
                run.Compute(std::max(x.size(), y.size()), [&] { s = Pair(ctx, x, y); });
            run.Done();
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
    if (headed)
        ctx.report.TableRow("", kTableClose);
    run.SayStopped(ctx.report, "pairs");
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
    platform::BusyGuard busy;
    platform::WaitCursor wait;
    const std::vector<long> marked = ctx.MarkedColumns();
    const long long m = static_cast<long long>(marked.size());
    const long long pairs = m * (m - 1) / 2;
    ColumnsRun run(ctx, "Congruence Coefficient...", pairs, static_cast<double>(pairs) * LongestColumn(ctx, marked));
    Series x, y;
    bool opened = false;
    for (std::size_t i = 0; i < marked.size() && !run.Stopped(); ++i) {
        ctx.ReadColumn(x, marked[i]);
        if (x.empty()) {
            for (std::size_t k = i + 1; k < marked.size(); ++k)
                run.Done();
            continue;
        }
        SendCtrlEnd(ctx.report);
        ctx.report.AppendText("\r\n");
        for (std::size_t k = i + 1; k < marked.size(); ++k) {
            ctx.ReadColumn(y, marked[k]);
            if (!run.Next(std::max(x.size(), y.size())))
                break;
            run.Done();
            if (y.empty())
                continue;
            double c = 0;
            run.Compute(std::max(x.size(), y.size()), [&] {
                c = ctx.workspace.CongruenceCoefficient(x, y, -1, -1, ctx.selection.MissingDefined,
                                                        ctx.selection.MissingCode);
            });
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
    run.SayStopped(ctx.report, "pairs");
}

void CorrelationFamily::RunMutualInformation(BuiltinContext& ctx)
{
    platform::BusyGuard busy;
    platform::WaitCursor wait;
    const std::vector<long> marked = ctx.MarkedColumns();
    const long long m = static_cast<long long>(marked.size());
    // Each pair sorts its values and pairs: a term per row counts several.
    const long long pairs = m * (m - 1) / 2;
    ColumnsRun run(ctx, "Mutual Information...", pairs, 8 * static_cast<double>(pairs) * LongestColumn(ctx, marked));
    bool opened = false;
    Series x, y;
    for (std::size_t i = 0; i < marked.size() && !run.Stopped(); ++i) {
        ctx.ReadColumn(x, marked[i]);
        for (std::size_t k = i + 1; k < marked.size(); ++k) {
            ctx.ReadColumn(y, marked[k]);
            if (!run.Next(8 * std::max(x.size(), y.size())))
                break;
            run.Done();
            if (x.empty() || y.empty())
                continue;
            StatRecord s;
            run.Compute(std::max(x.size(), y.size()), [&] {
                s = ctx.workspace.MutualInformation(x, y, -1, -1, ctx.selection.MissingDefined,
                                                    ctx.selection.MissingCode);
            });
            if (IsMissing(s.r))
                continue;
            TOutput& out = ctx.report;
            if (!opened) {
                SendCtrlEnd(out);
                out.Heading("Mutual Information Bivariat");
                out.TableRow("", kTableOpen);
                out.TableRow("Variable, Calculations\tResults\r\n", kTableHeader);
                opened = true;
            }
            const std::string a = ctx.ColumnName(marked[i]), b = ctx.ColumnName(marked[k]);
            const double mi = s.r, hx = s.meanX, hy = s.meanY;
            out.TableRow(Printf(" X(%s) - Y(%s)\t \r\n", a.c_str(), b.c_str()), kTableData);
            out.TableRow(Printf("N\t%.0f\r\n", s.n), kTableData);
            out.TableRow(Printf("Shannon (%s)\t%lf\r\n", a.c_str(), hx), kTableData);
            out.TableRow(Printf("Shannon (%s)\t%lf\r\n", b.c_str(), hy), kTableData);
            out.TableRow(Printf("Mutual Information\t%lf\r\n", mi), kTableData);
            out.TableRow(Printf("H(Y|X)\t%lf\r\n", hy - mi), kTableData);
            out.TableRow(Printf("H(X|Y)\t%lf\r\n", hx - mi), kTableData);
            if (hy != 0)
                out.TableRow(
                    Printf("Information of %s explained by %s\t%.3lf%%\r\n", a.c_str(), b.c_str(), mi / hy * 100),
                    kTableData);
            if (hx != 0)
                out.TableRow(
                    Printf("Information of %s explained by %s\t%.3lf%%\r\n", b.c_str(), a.c_str(), mi / hx * 100),
                    kTableData);
        }
    }
    if (opened) {
        ctx.report.TableRow("", kTableClose);
        ctx.report.AppendText("\r\n");
    }
    run.SayStopped(ctx.report, "pairs");
}

void CorrelationFamily::RunNmse(BuiltinContext& ctx, bool referenceLeft)
{
    platform::BusyGuard busy;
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
    // Each prediction is a pass over the rows and a new column.
    const long long predictions = static_cast<long long>(marked.size() - first - 1);
    ColumnsRun run(ctx, "NMSE...", predictions, 4 * static_cast<double>(predictions) * LongestColumn(ctx, marked));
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
        if (!run.Next(4 * std::max(reference.size(), prediction.size())))
            break;
        run.Done();
        if (prediction.empty())
            continue;
        double nmse = 0;
        run.Compute(std::max(reference.size(), prediction.size()), [&] {
            nmse = ctx.workspace.Nmse(reference, prediction, terms, -1, -1, ctx.selection.MissingDefined,
                                      ctx.selection.MissingCode);
        });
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
    run.SayStopped(ctx.report, "predictions");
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
