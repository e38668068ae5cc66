/*
 * Runs the analyses that compare sheet columns with each other or with their own past, and writes
 * the results as report tables, text or new columns. The two correlation tables share
 * CorrelationColumns: Read loads the columns, Correlate computes a block of pairs, and Row then
 * delivers one printable pair, recomputing it singly where the block result is not precise enough.
 * The other runs read columns into reused buffers as they go. A busy guard is held during each
 * run, and a table is opened only once a row is ready, so an early Stop leaves no empty table.
 */
#include "app/correlation_family.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <set>

#include "app/columns_run.h"
#include "complexity/Mutualshort.h"
#include "numeric/distributions.h"
#include "numeric/kernels_rank_pairs.h"
#include "numeric/message_pump.h"
#include "numeric/missing_data_warning.h"
#include "numeric/pairwise_correlation.h"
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
    // An exact comparison is enough: the marker is handed on as a constant and lies outside the
    // range -1 to 1.
    return r != kNotComputedCorrelation;
}

// Takes the columns as read from the sheet. The selection's missing code goes to Regress, so the
// caller must not have ranked or otherwise replaced the values before.
StatRecord Pair(BuiltinContext& ctx, const Series& x, const Series& y)
{
    return ctx.workspace.Regress(x, y, -1, -1, ctx.selection.MissingDefined, ctx.selection.MissingCode, 0, 0);
}

// r, N and the one-tailed p of a pair as its table row prints them (r not
// computed: kNotComputedCorrelation).
struct PairRow {
    // A p of -1 stands for not computed. Printing code tests r with Computed first and leaves p
    // out for such a row.
    double r = kNotComputedCorrelation, n = 0, p = -1;
};

PairRow CarefulRow(const StatRecord& s)
{
    PairRow row{s.r, s.n, -1};
    // The p of a correlation is defined only for a real r, so the marker value must not reach
    // CorrelationPValue.
    if (Computed(s.r))
        row.p = CorrelationPValue(s.r, s.n);
    return row;
}

// The row of a pair whose careful r lies within error of r, when every r
// there prints alike and so do its p and twice its p (p falls as |r|
// grows); p is taken from its estimate, within that estimate's bound.
std::optional<PairRow> SettledRow(double r, double error, double n)
{
    // The interval is cut to the range of a correlation: r 0.99999 with error 0.00002 gives
    // 0.99997 to 1, not to 1.00001.
    const double low = std::max(r - error, -1.0), high = std::min(r + error, 1.0);
    // Six decimals are compared as text. An r of 0.1234562 with error 0.0000001 prints 0.123456 at
    // both ends and is settled; 0.1234565 with the same error prints 0.123456 and 0.123457, so the
    // pair goes back for the careful sum.
    if (Printf("%lf", low) != Printf("%lf", high))
        return std::nullopt;
    // Both ends have the same sign here, because the text test above tells -0.000000 from
    // 0.000000. Otherwise an interval around zero would have its smallest absolute value inside
    // it, not at an end, and pHigh would come out too small.
    const double nearZero = std::min(std::fabs(low), std::fabs(high));
    const double farFromZero = std::max(std::fabs(low), std::fabs(high));
    const double pHigh = std::min(CorrelationPValueEstimate(nearZero, n) + kCorrelationPValueEstimateError, 1.0);
    const double pLow = std::max(CorrelationPValueEstimate(farFromZero, n) - kCorrelationPValueEstimateError, 0.0);
    // Twice p needs its own test since doubling widens the gap: 0.0123452 and 0.0123454 both print
    // 0.012345, but doubled they are 0.0246904 and 0.0246908 and print 0.024690 and 0.024691.
    if (Printf("%f", pLow) != Printf("%f", pHigh) || Printf("%f", 2 * pLow) != Printf("%f", 2 * pHigh))
        return std::nullopt;
    // The midpoint lies between two bounds that print alike, so it prints like them, and so does
    // its double.
    return PairRow{r, n, (pLow + pHigh) / 2};
}

// The columns of a correlation run, each read once (and, for a rank
// correlation, ranked once over its own values) and correlated with the
// others in blocks by the pairwise kernel. A pair whose r the kernel cannot
// bound closely enough to know its printed digits is computed the careful
// way, one Regress over the pair's rows as read again; so is a rank pair
// whose complete rows are not both columns' own values (ranked pair by pair
// as RankCompletePairs does), and every pair of a column beyond the values
// kept.
class CorrelationColumns {
public:
    // Context and run are kept by reference and must outlive this object. Read has to come first,
    // as it creates the kernel that Correlate dereferences.
    CorrelationColumns(BuiltinContext& ctx, ColumnsRun& run, bool ranks) : ctx_(ctx), run_(run), ranks_(ranks) {}

    // Reads the columns (once each); false once Stop was pressed.
    bool Read(const std::vector<long>& columns)
    {
        const int skip = ctx_.selection.MissingDefined;
        const double code = ctx_.selection.MissingCode;
        std::vector<long> kept;
        std::size_t values = 0;
        for (long c : columns) {
            // A column named twice is taken once. The lists 3, 5 and 5, 7 arrive from
            // RunCorrelationWith as 3, 5, 5, 7 and leave 3, 5, 7.
            if (std::find(kept.begin(), kept.end(), c) != kept.end() || careful_.count(c))
                continue;
            const std::size_t length = static_cast<std::size_t>(std::max(0L, ctx_.store.GetColumnLength(c)));
            // A column that does not fit is set aside, but later shorter ones may still fit. The
            // limit is 67,108,864 values: of columns with 40, 30 and 20 million rows, the first
            // and third are kept and the second is computed pair by pair.
            if (values + length > kKeptValues) {
                careful_.insert(c);
                continue;
            }
            values += length;
            kept.push_back(c);
        }
        // The kernel is created with the total number of values, which is why the columns are
        // chosen in one loop and read in a second.
        kernel_ = std::make_unique<PairwiseCorrelation>(values);
        for (long c : kept) {
            // Stop is looked at before each column. After a false return index_ covers only part
            // of the columns, so the callers go on to no pairs.
            if (!run_.Continue(static_cast<std::size_t>(std::max(0L, ctx_.store.GetColumnLength(c)))))
                return false;
            ctx_.ReadColumn(x_, c);
            run_.Compute(x_.size(), [&] {
                if (ranks_) {
                    // Ranking replaces the values in x_, so the user's missing code is not passed
                    // to the kernel afterwards: a code such as 3 could equal a rank.
                    RankOwnValues(x_, skip, code);
                    index_[c] = kernel_->AddColumn(x_, 0, 0.0);
                } else {
                    index_[c] = kernel_->AddColumn(x_, skip, code);
                }
            });
        }
        return true;
    }

    // Sums the products of the left columns with the right ones and
    // correlates each pair of them; false once Stop was pressed.
    bool Correlate(const std::vector<long>& left, const std::vector<long>& right)
    {
        // From here on the pairs are addressed by kernel index, not by sheet column. Columns set
        // aside by Read have no index and drop out; Row finds no result for them and computes
        // their pairs itself.
        std::vector<std::size_t> l, r;
        for (long c : left)
            if (index_.count(c))
                l.push_back(index_[c]);
        for (long c : right)
            if (index_.count(c))
                r.push_back(index_[c]);
        PairwiseCorrelation::Products products(*kernel_, l, r);
        // The sum advances in bounded steps so that Stop is answered between them, even when a
        // block of long columns takes a while.
        while (!products.Finished()) {
            if (!run_.Continue(kStepTerms))
                return false;
            run_.Compute(kStepTerms, [&] { products.Advance(kStepTerms); });
        }
        // Each side of a pair walks the other column's gaps and reads its
        // own column there: the sides of one column are taken together.
        using Side = PairwiseCorrelation::Side;
        // Both arrays use one layout, left index times the number of right columns plus right
        // index, although ofRight is filled one right column at a time. With 2 left and 3 right
        // columns, pair (1, 2) is at 1 * 3 + 2 = 5 in both.
        std::vector<Side> ofLeft(l.size() * r.size()), ofRight(l.size() * r.size());
        // Estimates the cost of one column's sides against the given others: a fixed block plus
        // the gaps of each. Two columns with 10 and 30 gaps cost twice kRowBlock plus 40.
        auto gaps = [&](const std::vector<std::size_t>& others) {
            std::size_t work = 0;
            for (std::size_t c : others)
                work += PairwiseCorrelation::kRowBlock + kernel_->Absent(c).size();
            return work;
        };
        // The lists are crossed on purpose: a left column walks the gaps of the right ones, and a
        // right column those of the left ones.
        const std::size_t leftWork = gaps(r), rightWork = gaps(l);
        for (std::size_t i = 0; i < l.size(); ++i) {
            if (!run_.Continue(leftWork))
                return false;
            run_.Compute(leftWork, [&] {
                for (std::size_t k = 0; k < r.size(); ++k)
                    ofLeft[i * r.size() + k] = kernel_->SideOf(l[i], r[k]);
            });
        }
        for (std::size_t k = 0; k < r.size(); ++k) {
            if (!run_.Continue(rightWork))
                return false;
            run_.Compute(rightWork, [&] {
                for (std::size_t i = 0; i < l.size(); ++i)
                    ofRight[i * r.size() + k] = kernel_->SideOf(r[k], l[i]);
            });
        }
        // Only the latest block is kept, so the rows of a block must be taken before the next
        // call. A pair that is asked for later is still answered, but by the slow careful sum. A
        // stopped call returns before this line and leaves the former block in place.
        results_.clear();
        for (std::size_t i = 0; i < l.size(); ++i)
            for (std::size_t k = 0; k < r.size(); ++k) {
                const std::size_t p = i * r.size() + k;
                results_[{l[i], r[k]}] = kernel_->Correlate(l[i], r[k], products.At(i, k), ofLeft[p], ofRight[p]);
            }
        return true;
    }

    // Whether the column gave no values when read.
    bool Empty(long column)
    {
        const auto found = index_.find(column);
        if (found != index_.end())
            return kernel_->Length(found->second) == 0;
        // A column set aside by Read has no length in the kernel. It is read once to learn it and
        // the length is remembered, because the matrix run asks again for each pair.
        if (!carefulLengths_.count(column)) {
            ctx_.ReadColumn(x_, column);
            carefulLengths_[column] = x_.size();
        }
        return carefulLengths_[column] == 0;
    }

    // The row of columns a and b as the careful sum prints it.
    PairRow Row(long a, long b)
    {
        // The block result is used only if both columns are in the kernel, their ranks hold for
        // this pair, the pair belongs to the latest block and its digits are settled. If one of
        // these fails, control falls to the careful sum at the end, so a missing block result
        // costs time but never changes the row.
        const auto ia = index_.find(a), ib = index_.find(b);
        if (ia != index_.end() && ib != index_.end() && OwnValuesServe(ia->second, ib->second)) {
            const auto found = results_.find({ia->second, ib->second});
            if (found != results_.end()) {
                const PairCorrelation& c = found->second;
                // This verdict of the kernel needs no second computation: the row keeps its N and
                // prints no r.
                if (c.kind == PairCorrelation::kNotComputed)
                    return PairRow{kNotComputedCorrelation, c.n, -1};
                if (c.kind == PairCorrelation::kComputed)
                    if (const std::optional<PairRow> row = SettledRow(c.r, c.error, c.n))
                        return *row;
            }
        }
        return CarefulRow(Careful(a, b));
    }

private:
    // Values of columns kept at most (512 MB); the pairs of columns beyond
    // them are computed the careful way.
    static constexpr std::size_t kKeptValues = std::size_t{1} << 26;
    // Products of pairs of rows summed in one step (some milliseconds).
    static constexpr std::size_t kStepTerms = std::size_t{1} << 23;

    // Whether the kernel's columns give the pair: for ranks, when the
    // pair's complete rows are each column's own values.
    bool OwnValuesServe(std::size_t a, std::size_t b) const
    {
        // Plain values do not depend on the partner column, but ranks do. If a holds 10, 20, 30,
        // 40 and b has a gap in the second row, a's own ranks there are 1, 3, 4, while the pair's
        // complete rows rank 1, 2, 3. The test runs in both directions because either column may
        // lose rows to the other's gaps.
        if (!ranks_)
            return true;
        const std::size_t la = kernel_->Length(a), lb = kernel_->Length(b);
        return OwnRanksServePair(la, kernel_->Absent(a), lb, kernel_->Absent(b)) &&
               OwnRanksServePair(lb, kernel_->Absent(b), la, kernel_->Absent(a));
    }

    StatRecord Careful(long a, long b)
    {
        // Both columns are read anew for each pair, because ranking overwrites the buffers with
        // ranks that hold for that pair alone.
        ctx_.ReadColumn(x_, a);
        ctx_.ReadColumn(y_, b);
        StatRecord s;
        run_.Compute(std::max(x_.size(), y_.size()), [&] {
            if (ranks_) {
                RankCompletePairs(x_, y_, ctx_.selection.MissingDefined, ctx_.selection.MissingCode);
                // The missing code was already given to RankCompletePairs, so Regress gets none;
                // it would otherwise be compared with ranks.
                s = DescriptiveStatisticsKernels::Regress(x_, y_, -1, -1, 0, 0.0, 0, 0);
            } else {
                s = Pair(ctx_, x_, y_);
            }
        });
        return s;
    }

    BuiltinContext& ctx_;
    ColumnsRun& run_;
    bool ranks_;
    // Null until Read has run.
    std::unique_ptr<PairwiseCorrelation> kernel_;
    // Sheet column to kernel index, for the columns kept. A column is either here or in careful_,
    // not in both.
    std::map<long, std::size_t> index_;
    std::set<long> careful_;
    std::map<long, std::size_t> carefulLengths_;
    // Keyed by kernel indexes in the order left, right. The reversed pair is a different key, so
    // Row must be asked in the order in which the block was correlated.
    std::map<std::pair<std::size_t, std::size_t>, PairCorrelation> results_;
    // Scratch buffers shared by Read, Empty and Careful; their contents do not survive a call to
    // one of these.
    Series x_, y_;
};

// Left columns whose pairs are summed in one pass over the rows: more share
// each pass, fewer let Stop keep more of the pairs done. A block holds at
// most a quarter of the run's pairs.
std::size_t BlockWidth(const std::vector<long long>& pairsOfLeft)
{
    long long total = 0;
    for (long long p : pairsOfLeft)
        total += p;
    std::size_t width = 8;
    // The width is halved until the first block holds at most a quarter of the pairs. For 20
    // columns the total is 190: width 8 gives 124 pairs and width 4 gives 70, both too many, and
    // width 2 gives 37, which fits. Width 1 is taken without a test as nothing is narrower: with 5
    // columns the first block has 4 of 10 pairs. Testing the first block is enough because the
    // callers' counts never grow from left to right.
    for (; width > 1; width /= 2) {
        long long first = 0;
        for (std::size_t i = 0; i < width && i < pairsOfLeft.size(); ++i)
            first += pairsOfLeft[i];
        if (4 * first <= total)
            break;
    }
    return width;
}

std::vector<long> ListColumns(const Series& list)
{
    std::vector<long> columns;
    // Column numbers arrive as doubles in a Series; the cast cuts off a fraction, which a column
    // number does not have.
    for (double c : list)
        columns.push_back(static_cast<long>(c));
    return columns;
}

// Largest and smallest value of a lag sequence from lag 1 on, the first
// lag winning a tie; lag -1 when no value was taken.
struct Extremes {
    // The start values lie outside the range of a correlation, so the first coefficient taken
    // replaces both, and the lags stay -1 only if there was none.
    double maximum = -2, minimum = 2;
    int maxLag = -1, minLag = -1;
};

Extremes FindExtremes(const BuiltinContext& ctx, const Series& r)
{
    Extremes e;
    // Index and lag are the same number, and lag 0 is passed over. For 0.9, 0.3, 0.5, 0.5, -0.2
    // the maximum is 0.5 at lag 2, since the strict comparison keeps the earlier of equal values,
    // and the minimum is -0.2 at lag 4.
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
                   static_cast<double>(pairs) * LongestColumn(ctx, marked),
                   ranks ? "Bivariate Rank-Correlation" : "Bivariate Correlation");
    CorrelationColumns columns(ctx, run, ranks);
    std::vector<long long> pairsOfLeft;
    // Column i is paired with the ones after it only, so 4 columns give 3, 2, 1 and 0 pairs, 6 in
    // all, and no pair appears twice.
    for (long long i = 0; i < m; ++i)
        pairsOfLeft.push_back(m - 1 - i);
    const std::size_t width = BlockWidth(pairsOfLeft);
    bool opened = false;
    if (columns.Read(marked)) {
        for (std::size_t from = 0; from < marked.size() && !run.Stopped(); from += width) {
            const std::size_t to = std::min(marked.size(), from + width);
            const std::vector<long> left(marked.begin() + static_cast<std::ptrdiff_t>(from),
                                         marked.begin() + static_cast<std::ptrdiff_t>(to));
            // The right side starts just after the first left column, so it overlaps the block.
            // With columns A to D and width 2, left is A, B and right is B, C, D; the kernel also
            // correlates B with itself, but the row loop starts at i + 1 and does not print it.
            // For the last column the right side is empty.
            const std::vector<long> right(marked.begin() + static_cast<std::ptrdiff_t>(from) + 1, marked.end());
            if (!columns.Correlate(left, right))
                break;
            for (std::size_t i = from; i < to && !run.Stopped(); ++i) {
                const long xLength = ctx.store.GetColumnLength(marked[i]);
                for (std::size_t k = i + 1; k < marked.size(); ++k) {
                    const long yLength = ctx.store.GetColumnLength(marked[k]);
                    // A false result leaves only the inner loop; the Stopped tests in the two
                    // outer loops end the rest.
                    if (!run.Next(static_cast<std::size_t>(std::max({xLength, yLength, 0L}))))
                        break;
                    // A pair with an empty column gets no row but is still counted as done, so
                    // that the count in the stop note agrees with the pairs passed.
                    if (columns.Empty(marked[i]) || columns.Empty(marked[k])) {
                        run.Done();
                        continue;
                    }
                    const PairRow s = columns.Row(marked[i], marked[k]);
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
                        ctx.report.TableRow(Printf("%s - %s\t%lf\t%.0f\t%f\t%f\r\n", a.c_str(), b.c_str(), s.r, s.n,
                                                   s.p, 2 * s.p),
                            kTableData);
                    } else {
                        ctx.report.TableRow(Printf("%s - %s\t \t%.0f\t\t\r\n", a.c_str(), b.c_str(), s.n),
                                            kTableData);
                    }
                }
            }
        }
    }
    // The table is closed before the stop note, which would otherwise land inside it.
    if (opened)
        ctx.report.TableRow("", kTableClose);
    run.SayStopped(ctx.report, "pairs");
}

void CorrelationFamily::RunCorrelationWith(BuiltinContext& ctx, bool ranks)
{
    // The left side comes from gMainListB and the right side from gMainListA; both must be filled
    // before the call. A column may stand in both lists and is then also correlated with itself.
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
                   static_cast<double>(pairs) * LongestColumn(ctx, all), "Correlation with ...");
    CorrelationColumns columns(ctx, run, ranks);
    // Each left column has the same number of pairs here, so the width depends on the left list
    // alone: 40 left columns give 8, 20 give 4, and fewer than 8 give 1.
    const std::size_t width =
        BlockWidth(std::vector<long long>(left.size(), static_cast<long long>(right.size())));
    bool headed = false;
    if (columns.Read(all)) {
        for (std::size_t from = 0; from < left.size() && !run.Stopped(); from += width) {
            const std::size_t to = std::min(left.size(), from + width);
            if (!columns.Correlate({left.begin() + static_cast<std::ptrdiff_t>(from),
                                    left.begin() + static_cast<std::ptrdiff_t>(to)},
                                   right))
                break;
            for (std::size_t i = from; i < to && !run.Stopped(); ++i) {
                const long c = left[i];
                const long xLength = ctx.store.GetColumnLength(c);
                bool first = true;
                for (long d : right) {
                    const long yLength = ctx.store.GetColumnLength(d);
                    if (!run.Next(static_cast<std::size_t>(std::max({xLength, yLength, 0L}))))
                        break;
                    // Unlike the matrix run, this one does not pass over empty columns: their
                    // pairs go through Row and get a table line.
                    const PairRow s = columns.Row(c, d);
                    run.Done();
                    // Each left column has a table of its own, opened with its first finished row.
                    // The table of the column before is closed at that moment, so one table at
                    // most is open and a single close after the loops is enough.
                    if (first) {
                        if (!headed)
                            ctx.report.Heading("Correlation with ...");
                        else
                            ctx.report.TableRow("", kTableClose);
                        headed = true;
                        ctx.report.TableRow("", kTableOpen);
                        ctx.report.TableRow(
                            Printf("%s with\tr\tN\tp-1-tailed\tp-2-tailed\r\n", ctx.ColumnName(c).c_str()),
                            kTableHeader);
                        first = false;
                    }
                    const std::string name = ctx.ColumnName(d);
                    if (Computed(s.r)) {
                        ctx.report.TableRow(
                            Printf("%s\t%lf\t%.0f\t%f\t%f\r\n", name.c_str(), s.r, s.n, s.p, 2 * s.p), kTableData);
                    } else {
                        ctx.report.TableRow(Printf("%s\t \t%.0f\t \t \r\n", name.c_str(), s.n), kTableData);
                    }
                }
            }
        }
    }
    if (headed)
        ctx.report.TableRow("", kTableClose);
    run.SayStopped(ctx.report, "pairs");
    // The marks are cleared after a stopped run too, but not when a list was empty and nothing
    // ran.
    ctx.store.ClearColumnMarks();
}

void CorrelationFamily::RunCrossLinkedCorrelation(BuiltinContext& ctx)
{
    const AnalysisSelection& sel = ctx.selection;
    // An option of 0 means that no lag was given and stands for 7.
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
    // Both directions count, hence the factor 2, and a negative lag limit is estimated as 100. One
    // pair of 100,000 rows with 7 lags makes 1.4 million terms and stays below the threshold; with
    // 100 lags it makes 20 million and reaches it. The arithmetic is in doubles, so large sheets
    // do not overflow.
    const double terms = pairs * 2.0 * (maxLag > 0 ? maxLag : 100) * rows;
    RepetitionProgress progress(ctx.owner, "Cross Linked Correlation...", 100, terms >= 2e7);
    double pairsDone = 0;
    Series x, y;
    for (long m : leading) {
        bool first = true;
        const std::string mName = ctx.ColumnName(m);
        // The report takes HTML, so names are escaped there; the names of new columns use the
        // plain text.
        const std::string mHtml = HtmlEscape(mName);
        for (long w : following) {
            // The leading column is read again for each partner because CrossCorrelation replaces
            // x and y by the coefficients of the two directions. Moving this line out of the loop
            // would feed the second pair with the first pair's results.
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

            // The lag count must be taken before the call below, while x and y still have the
            // lengths of the data.
            const int lags = SpectrumKernels::CrossCorrelationLags(x.size(), y.size(), 1, maxLag) +
                             SpectrumKernels::CrossCorrelationLags(y.size(), x.size(), 1, maxLag);
            // Turns the percentage of one pair into that of the whole run: with 4 pairs, 1 done
            // and the second at 50, the bar shows (100 + 50) / 4 = 37. The count is captured by
            // value, so each pair's poll keeps its own base.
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
                // After the call the lengths of x and y are the lags finished in each direction,
                // so their sum compares with the total computed before.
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
    ColumnsRun run(ctx, "Congruence Coefficient...", pairs, static_cast<double>(pairs) * LongestColumn(ctx, marked),
                   "Congruence Coefficient bivariat");
    Series x, y;
    bool opened = false;
    for (std::size_t i = 0; i < marked.size() && !run.Stopped(); ++i) {
        // Read once for all partners of this column, so the kernel call in the inner loop must
        // leave x as it is.
        ctx.ReadColumn(x, marked[i]);
        if (x.empty()) {
            // The partners of an empty column are counted without being read: for the first of 4
            // columns that is 3 pairs.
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
            // Counted before the test for an empty partner, so that such a pair counts as well.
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
    ColumnsRun run(ctx, "Mutual Information...", pairs, 8 * static_cast<double>(pairs) * LongestColumn(ctx, marked),
                   "Mutual Information Bivariat");
    bool opened = false;
    Series x, y;
    for (std::size_t i = 0; i < marked.size() && !run.Stopped(); ++i) {
        ctx.ReadColumn(x, marked[i]);
        for (std::size_t k = i + 1; k < marked.size(); ++k) {
            ctx.ReadColumn(y, marked[k]);
            if (!run.Next(8 * std::max(x.size(), y.size())))
                break;
            if (x.empty() || y.empty()) {
                run.Done();
                continue;
            }
            // A pair's sorts of a million values take a while: Stop reaches
            // the kernel between them, and the pair cut short is not done.
            StatRecord s;
            // A false result means the pair was cut short: s is not used, the pair is not counted,
            // and the outer loop ends on Stopped.
            if (!run.ComputeUnlessStopped(std::max(x.size(), y.size()), [&](const ProgressPoll& poll) {
                    s = ctx.workspace.MutualInformation(x, y, -1, -1, ctx.selection.MissingDefined,
                                                        ctx.selection.MissingCode, poll);
                }))
                break;
            run.Done();
            // Such a pair has been computed and counted, but has no value to print, and it does
            // not open the table.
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
            // The record is used for other quantities than its names say: r carries the mutual
            // information, meanX and meanY the entropies of the two columns. The conditional
            // entropies follow by subtraction: with hx 2, hy 1.5 and mi 0.5, H(Y|X) is 1 and
            // H(X|Y) is 1.5.
            const double mi = s.r, hx = s.meanX, hy = s.meanY;
            out.TableRow(Printf(" X(%s) - Y(%s)\t \r\n", a.c_str(), b.c_str()), kTableData);
            out.TableRow(Printf("N\t%.0f\r\n", s.n), kTableData);
            out.TableRow(Printf("Shannon (%s)\t%lf\r\n", a.c_str(), hx), kTableData);
            out.TableRow(Printf("Shannon (%s)\t%lf\r\n", b.c_str(), hy), kTableData);
            out.TableRow(Printf("Mutual Information\t%lf\r\n", mi), kTableData);
            out.TableRow(Printf("H(Y|X)\t%lf\r\n", hy - mi), kTableData);
            out.TableRow(Printf("H(X|Y)\t%lf\r\n", hx - mi), kTableData);
            // A column with a single repeated value has entropy 0; its percentage would divide by
            // zero, so the row is left out.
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
    // Reversing the list lets one loop serve both cases: marks 2, 4, 6 become 6, 4, 2, so column 6
    // is the reference and the predictions run from right to left.
    if (!referenceLeft)
        std::reverse(marked.begin(), marked.end());
    Series reference, prediction, terms;
    std::size_t first = 0;
    // The first column that has values becomes the reference; empty ones before it are skipped and
    // do not count as predictions. If all are empty, nothing is written.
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
    ColumnsRun run(ctx, "NMSE...", predictions, 4 * static_cast<double>(predictions) * LongestColumn(ctx, marked),
                   "Normalised Meam-Squared Error (NMSE)");
    bool headed = false, opened = false;
    // Collected during the loop and written after the table is closed, since plain text does not
    // belong between table rows.
    std::string notes;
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
        // Besides the returned error, the call fills terms with one value per point, which become
        // the new column below.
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
        // With the reference's spread, some point has a term; where none is
        // a number, every one lay beyond the doubles and no column can hold
        // them.
        if (nmse >= 0 && std::none_of(terms.begin(), terms.end(), [](double v) { return !IsMissing(v); }))
            notes += "No column NMSE for " + name + ": its per-point terms are too large or too small to be stored.\r\n";
        else
            ctx.store.AddColumn(terms, "NMSE", 0);
    }
    if (opened)
        ctx.report.TableRow("", kTableClose);
    if (!notes.empty())
        ctx.report.AppendText("\r\n" + notes);
    run.SayStopped(ctx.report, "predictions");
}

void CorrelationFamily::CmAutocorrelation(BuiltinContext& ctx)
{
    const std::vector<long> marked = ctx.MarkedColumns();
    if (NothingMarked(static_cast<long>(marked.size()), ctx.owner))
        return;
    // Four lags at least, half the series.
    MarkedColumnsLeftOut leftOut("at least 8 values");
    // The run records the unusable columns in leftOut. With 3 columns marked and 2 left out the
    // template is still echoed; with all 3 left out it is not.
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
    // A coefficient for every lag from 0 to half of each column long enough.
    SheetGrowthPlan plan;
    // The same limit as in the loop below, so the room asked for matches the columns added. A
    // length of 8 gives lags 0 to 4 and thus 5 rows; a length of 7 gives only 3 lags and no
    // column.
    for (const long column : marked)
        if (ctx.store.LengthOf(column) / 2 >= 4)
            plan.Append(ctx.store.LengthOf(column) / 2 + 1);
    // Declared at function level so that it lives until the last AddColumn. A refusal returns
    // before anything is computed.
    ColumnStore::Reservation room(ctx.store);
    if (!room.Ask(plan))
        return;
    platform::BusyGuard busy;  // the lag loop pumps messages: no second computation meanwhile
    platform::WaitCursor wait;
    Series& x = ctx.work.gMainInput;
    Series result;
    for (std::size_t i = 0; i < marked.size(); ++i) {
        const long column = marked[i];
        ctx.ReadColumn(x, column);
        const unsigned lags = static_cast<unsigned>(x.size() / 2);
        // Empty columns and columns that are too short are reported separately, and the run goes
        // on with the next one.
        if (lags < 4) {
            if (x.empty())
                leftOut.Empty(ctx.ColumnName(column));
            else
                leftOut.Unfit(ctx.ColumnName(column));
            continue;
        }
        // An empty result is read as Stop below, so coefficients of the column before must not
        // remain in it.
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
    // False is returned only when nothing is marked; a stopped run returns true like a finished
    // one.
    if (marked.empty())
        return false;
    platform::BusyGuard busy;
    platform::WaitCursor wait;
    Series& x = ctx.work.gMainInput;
    // A Stop left over from an earlier run would otherwise be taken for this one after the first
    // estimate.
    gStopRequested = 0;
    constexpr const char* kHeading = "Tau from Mutual Information";
    const StoppedRunHeading heading(&ctx.report, kHeading);
    std::size_t done = 0;
    for (long column : marked) {
        ctx.ReadColumn(x, column);
        // Gaps are filled in x itself before the estimate. The outcome is kept because the warning
        // can be written only after the column's heading.
        const bool hadMissing = ctx.workspace.FillMissingWithLast(x) != 0;
        Mutualshort estimator;
        // Half the series, but at most 100: 150 values give 75 lags, 500 give 100, and an empty
        // column gives 0.
        const int maxLag = static_cast<int>(std::min<std::size_t>(x.size() / 2, 100));
        const int tau = estimator.Estimate(x, maxLag, nullptr, nullptr, 0);
        // Tested straight after the estimate, so a tau from an interrupted search is neither
        // printed nor counted.
        if (StopRequested()) {  // the estimate's Stop ends the command
            SendCtrlEnd(ctx.report);
            AppendStoppedRunNote(ctx.report, static_cast<long long>(done), static_cast<long long>(marked.size()),
                                 "columns");
            break;
        }
        ++done;
        ctx.report.Heading(kHeading);
        if (hadMissing)
            ctx.report.AppendStyled(kMissingDataWarning, kReportWarning);
        ctx.report.AppendStyled(Printf("Tau(%s) = %i<br>", HtmlEscape(ctx.ColumnName(column)).c_str(), tau),
                                kReportResult);
    }
    return true;
}
