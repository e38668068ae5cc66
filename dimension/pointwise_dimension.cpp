/*
 * Estimates a correlation dimension for sliding groups of neighbouring points at each embedding
 * dimension, then combines the estimates point by point into D2 and K2 columns, report rows and a
 * summary. CalculatePointwiseD2 checks the settings and starts PointwiseRun; its Run settles the
 * scaling region, calls Dimension for one embedding dimension after another and then walks the
 * points. The settings object is shared and written to: Run sets the region that Dimension reads,
 * and PointScalingSlope leaves the range of dimensions that the K2 step needs directly afterwards.
 * The stop flag is polled in all long loops and ends the run without a completed summary.
 */
#include "dimension/pointwise_dimension.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

#include "dimension/correlation_pairs.h"
#include "dimension/d2_text.h"
#include "numeric/checked_integer.h"
#include "numeric/TOutput.h"
#include "numeric/kernel_progress.h"
#include "numeric/kernels_descriptive.h"
#include "numeric/message_pump.h"
#include "numeric/stopped_run_note.h"
#include "numeric/missing_value.h"
#include "numeric/setting_refusal.h"
#include "platform/messages.h"
#include "platform/questions.h"
#include "sheet/column_store.h"

namespace {

// An ln C above this counts as present when the K2 steps are formed; the marker for an absent
// value has to lie below it.
constexpr double kMarkerLimit = -80.0;
// Points counted per call of CountPointDistances. The ring of rows is a multiple of this size.
constexpr std::size_t kPointBlock = 1024;

// The dimensions are added in ascending order, so front and back give the range the fit covers.
struct Fit {
    StatRecord record;
    std::vector<int> dims;  // dimensions that entered the fit
};

// Regression of D2 on the dimension over the valid points from..to-1.
Fit FitPoints(const std::vector<int>& dims, const std::vector<double>& values, std::size_t from, std::size_t to)
{
    Fit f;
    for (std::size_t i = from; i < to; ++i) {
        f.record = DescriptiveStatisticsKernels::Accumulate(f.record, 0, dims[i], values[i]);
        f.dims.push_back(dims[i]);
    }
    return f;
}

// True when D2 no longer rises noticeably with the dimension: the slope lies strictly between -1
// and the gradient. A real correlation is at most 1, so the test against 2 only turns away a
// placeholder in its place.
bool Levelled(const StatRecord& r, double gradient)
{
    return r.r <= 2 && r.slope > -1 && r.slope < gradient;
}

// One dimension's groups: D2 (-1 invalid) and ln C at the K2 length.
struct DimensionGroups {
    std::vector<double> d2;
    std::vector<double> logC;
};

// Holds what one run shares between its dimensions. An object serves a single run, since the count
// of finished dimensions is not reset.
class PointwiseRun {
public:
    PointwiseRun(D2Settings& s, TOutput* output, ColumnStore* columns, bool showProgress,
                 const D2RunOptions& options)
        : s_(s), output_(output), columns_(columns), options_(options)
    {
        if (showProgress)
            progress_ = std::make_unique<KernelProgress>(options.progressParent, "Calculation per dimension...",
                                                         KernelProgress::Buttons::kStop);
    }

    PointwiseSummary Run(const Series& series, const std::vector<double>& low, const std::vector<double>& high,
                         int entries);

private:
    bool Dimension(int m, const double* x, std::size_t n, DimensionGroups& out);
    void Row(const std::string& text, int kind)
    {
        if (output_)
            output_->TableRow(text, kind);
    }
    void Styled(const std::string& text, int style)
    {
        if (output_)
            output_->AppendStyled(text, style);
    }

    // A reference to the caller's settings, so the region, the K2 length and the slope range set
    // during the run are still there when it ends.
    D2Settings& s_;
    TOutput* output_;
    ColumnStore* columns_;
    D2RunOptions options_;
    // Null when no progress display is wanted; the counting loop then pumps the messages itself.
    std::unique_ptr<KernelProgress> progress_;
    // Raised after a dimension has been counted completely, so a stopped run can report how far it
    // came.
    int dimensionsDone_ = 0;

public:
    int DimensionsDone() const { return dimensionsDone_; }
};

// Mean, SD (workspace convention) and median of the valid values.
struct ValidStatistics {
    double mean = 0, sd = 0, count = 0, median = 0;
};

// Empty input gives zeros throughout, so callers look at the count or at their own list before
// they trust the mean or median.
ValidStatistics Statistics(const std::vector<double>& values)
{
    ValidStatistics v;
    if (values.empty())
        return v;
    const StatRecord r = DescriptiveStatisticsKernels::Describe(values, -1, -1, 0, 0.0);
    v.mean = r.meanX;
    v.sd = r.sdX;
    v.count = r.n;
    v.median = DescriptiveStatisticsKernels::Median(values, 0, 0.0, 0, 0);
    return v;
}

// Appends one D2 and one ln C per group of focusPoints consecutive points and writes the
// dimension's table row. Groups overlap in all but one point, so the counters slide along instead
// of being counted anew. Returns false only when the run was stopped; a series too short for any
// group still gets its row.
bool PointwiseRun::Dimension(int m, const double* x, std::size_t n, DimensionGroups& out)
{
    const int spacing = (s_.embeddingEnd > s_.embeddingStart && s_.adjustVectorSpacing) ? m : s_.vectorSpacing;
    const long long vectors = DelayVectorCount(n, m, spacing, s_.tau);
    const long long reach = static_cast<long long>(s_.focusPoints - 1) * spacing;
    // Number of group starts, rounded up. 100 vectors, 10 focus points and spacing 3 give a reach
    // of 27 and (73 + 2) / 3 = 25 groups; the last starts at 72 and its last point is vector 99.
    const std::size_t groups =
        vectors > reach ? static_cast<std::size_t>((vectors - reach + spacing - 1) / spacing) : 0;
    const int accuracy = s_.accuracy;
    const int classes = accuracy + 2;  // 0 .. accuracy, and "beyond the region"
    const double top = s_.logLMax;
    const double width = std::fabs(std::exp(top) / accuracy);

    if (groups > 0) {
        PairGeometry g;
        g.dimension = m;
        g.delay = s_.tau;
        g.spacing = spacing;
        g.theilerWindow = s_.theilerWindow;
        g.vectorCount = static_cast<std::size_t>(vectors);
        // Counter k holds the distances in [kR, (k + 1)R); beyond e^logLMax
        // they count only in the number of pairs.
        auto rule = [m, top, width, accuracy](double q) {
            if (q == 0)
                return 0;
            const double d = PairDistance(q, m);
            if (!(std::log(d) <= top))
                return accuracy + 1;
            const double k = std::floor(d / width);
            if (!(k >= 0))
                return 0;
            return k > accuracy ? accuracy : static_cast<int>(k);
        };
        const double rootM = std::sqrt(static_cast<double>(m));
        // Gives the distance at which class k begins, as m times its square. For m = 4, k = 3 and
        // width 0.02 that is 0.06 * 0.06 * 4 = 0.0144.
        auto guess = [width, rootM, accuracy, top](int k) {
            const double d = k <= accuracy ? k * width : std::exp(top);
            return d * rootM * d * rootM;
        };
        // The limits are the smallest positive and the largest finite double, so the table spans
        // all positive values of q.
        const DistanceClasses table(rule, classes, 4.9406564584124654e-324, 1.7976931348623157e308, guess);

        // The ln l of each counter's upper end that lies inside the region.
        std::vector<int> used;
        std::vector<double> lnL;
        // Counter 0 is left out of the fit, and the last upper end is e^logLMax itself. With
        // accuracy 4 and logLMax 0 the ends are 0.5, 0.75 and 1, or -0.69, -0.29 and 0 as
        // logarithms; a logLMin of -0.5 keeps counters 2 and 3.
        for (int k = 1; k <= accuracy - 1; ++k) {
            const double l = std::log((k + 1) * width);
            if (l >= s_.logLMin && l <= s_.logLMax) {
                used.push_back(k);
                lnL.push_back(l);
            }
        }

        const std::size_t fp = static_cast<std::size_t>(s_.focusPoints);
        // The first group needs fp points and each further group one more: 25 groups of 10 take 34
        // points.
        const std::size_t needed = groups + fp - 1;
        // The spare slots belong to the counting; the sums below read only the first classes
        // entries of a row.
        const std::size_t stride = static_cast<std::size_t>(classes + DistanceClasses::kSpareSlots);
        // The rows of the last fp points and of the block being counted, in a
        // ring of whole blocks: point p at slot p mod ring. A block starts at
        // a multiple of kPointBlock, so its slots never wrap, and it only
        // overwrites points more than fp before its own. Each block's slots
        // are cleared before it is counted, so the ring needs no clearing.
        const std::size_t ring = (fp + kPointBlock - 1) / kPointBlock * kPointBlock + kPointBlock;
        const std::unique_ptr<std::uint32_t[]> rows(new std::uint32_t[ring * stride]);
        auto slot = [ring](std::size_t p) { return p % ring; };
        std::vector<std::uint64_t> sum(stride, 0), cumulative(stride, 0);
        std::vector<std::uint64_t> pairs(ring, 0);
        std::uint64_t pairSum = 0;
        PairPassControl control;
        control.parallel = options_.parallel;
        for (std::size_t start = 0; start < needed; start += kPointBlock) {
            const std::size_t count = std::min(kPointBlock, needed - start);
            std::uint32_t* const block = rows.get() + slot(start) * stride;
            std::fill(block, block + count * stride, 0u);
            // Set again for each block, because it captures that block's count by reference. The
            // percentage of the block is turned into a share of all points needed.
            control.poll = [&](int percent) {
                const std::size_t done = start + count * static_cast<std::size_t>(percent) / 100;
                if (progress_)
                    progress_->SetPosition(static_cast<int>(100 * done / needed));
                else
                    PumpMessages();
                return StopRequested();
            };
            if (!CountPointDistances(x, n, g, table, start, count, block, stride, control))
                return false;
            PumpMessages();
            if (StopRequested())
                return false;
            for (std::size_t p = start; p < start + count; ++p) {
                // A fit per point over many counters: the messages wait for
                // no more than a few hundred of them.
                if ((p - start) % 256 == 255) {
                    PumpMessages();
                    if (StopRequested())
                        return false;
                }
                const std::size_t at = slot(p);
                // Kept per point, since the number of vectors compared can differ from point to
                // point, and the total has to slide together with the counters.
                pairs[at] = ComparedVectorCount(g, p * spacing);
                const std::uint32_t* row = rows.get() + at * stride;
                for (int c = 0; c < classes; ++c)
                    sum[c] += row[c];
                pairSum += pairs[at];
                // With fp = 3, point 5 enters and point 2 leaves, so the sums cover points 3 to 5.
                // The unsigned subtraction cannot wrap, because the same row was added earlier and
                // its slot has not been reused.
                if (p >= fp) {
                    const std::size_t leaving = slot(p - fp);
                    const std::uint32_t* old = rows.get() + leaving * stride;
                    for (int c = 0; c < classes; ++c)
                        sum[c] -= old[c];
                    pairSum -= pairs[leaving];
                }
                if (p + 1 < fp)
                    continue;
                // Group of points p - fp + 1 .. p complete.
                std::uint64_t running = 0;
                // cumulative[k] becomes the number of pairs closer than (k + 1) * width, which
                // matches the upper end stored in lnL.
                for (int k = 0; k < accuracy; ++k) {
                    running += sum[k];
                    cumulative[k] = running;
                }
                StatRecord fit;
                const double total = static_cast<double>(pairSum);
                for (std::size_t u = 0; u < used.size(); ++u) {
                    const std::uint64_t c = cumulative[used[u]];
                    // An empty count has no logarithm. Counts grow with k, so the lengths left out
                    // are the shortest ones.
                    if (c > 0)
                        fit = DescriptiveStatisticsKernels::Accumulate(fit, 0, lnL[u],
                                                                       std::log(static_cast<double>(c) / total));
                }
                // These stay in place for a group whose slope is negative, above the embedding
                // dimension or too poorly correlated. The group is still appended, so that index l
                // means the same group in both lists.
                double d2 = -1, logC = kNoLogC;
                // Without spread in either variable there is no slope to take. The group gets 0,
                // which counts as valid in the statistics, but no ln C.
                if (fit.sdX == 0 || fit.sdY == 0) {
                    d2 = 0;
                } else if (fit.slope >= 0 && fit.slope <= m && fit.r != kNotComputedCorrelation &&
                           fit.r >= s_.minCorrInScaling) {
                    d2 = fit.slope;
                    // Reads ln C off the fitted line at the lower end of a fixed region, or else
                    // at the K2 length. A slope of 2 and an intercept of -1 give -2 at ln l =
                    // -0.5.
                    double v = s_.fixedScalingRegion
                                   ? fit.slope * s_.logLMin + fit.intercept
                                   : (s_.logLForK2 == 0 ? fit.intercept : fit.slope * s_.logLForK2 + fit.intercept);
                    // A computed value equal to the marker would be taken for an absent one.
                    if (v == kNoLogC)
                        v = fit.intercept;
                    logC = v;
                }
                out.d2.push_back(d2);
                out.logC.push_back(logC);
            }
        }
    }

    std::vector<double> valid;
    for (double d : out.d2)
        if (d != -1)
            valid.push_back(d);
    const ValidStatistics st = Statistics(valid);
    const double share = out.d2.empty() ? 0 : 100.0 * valid.size() / out.d2.size();
    Row(Printf("%3.0i\t%5.2f%%\t%8.0i\t%8.4f\t%8.4f\t%8.4f", m, share, static_cast<int>(out.d2.size()),
               valid.empty() ? 0.0 : st.mean, st.sd, valid.empty() ? 0.0 : st.median),
        kTableData);
    return true;
}

// Settles the region, computes all dimensions, then derives D2 and K2 per point and writes the
// table and columns. A stop or a missing region returns early with a summary not marked completed.
PointwiseSummary PointwiseRun::Run(const Series& series, const std::vector<double>& low,
                                   const std::vector<double>& high, int entries)
{
    PointwiseSummary summary;
    const int start = s_.embeddingStart, end = s_.embeddingEnd;
    auto lowAt = [&](int m) { return m >= 0 && m < static_cast<int>(low.size()) ? low[m] : kNoRegion; };
    auto highAt = [&](int m) { return m >= 0 && m < static_cast<int>(high.size()) ? high[m] : kNoRegion; };

    // Replaces the regions per dimension by one that spans them all, from the smallest lower to
    // the largest upper limit, and reads K2 at its lower end. If either limit is still at its
    // starting value the region in the settings stays; without any recorded region the run goes on
    // only when a K2 length is set.
    if (!s_.fixedScalingRegion && s_.meanRegionForKq7) {
        s_.fixedScalingRegion = 1;
        double a = kUnionLowStart, b = kUnionHighStart;
        bool any = false;
        for (int m = start; m <= entries - 1; ++m)
            if (lowAt(m) > kNoRegion && highAt(m) > kNoRegion) {
                a = std::min(a, lowAt(m));
                b = std::max(b, highAt(m));
                any = true;
            }
        if (a != kUnionLowStart && b != kUnionHighStart) {
            s_.logLMin = a;
            s_.logLMax = b;
            s_.logLForK2 = a;
        }
        if (!any && s_.logLForK2 == 0)
            return summary;
    }
    if (!s_.fixedScalingRegion) {
        // Every dimension needs the region its D2 run recorded.
        if (entries <= end)
            return summary;
        struct Region {
            double a, b;
        };
        std::vector<Region> regions;
        // Only the upper half of the recorded dimensions votes on the K2 length: with start 1 and
        // 11 entries these are dimensions 6 to 10.
        for (int m = start + (entries - start) / 2; m <= entries - 1; ++m)
            if (lowAt(m) > kNoRegion && highAt(m) > kNoRegion)
                regions.push_back({lowAt(m), highAt(m)});
        if (!regions.empty()) {
            double centres = 0, smallestUpper = 400.0;
            for (const Region& r : regions) {
                centres += r.a + (r.b - r.a) / 2;
                smallestUpper = std::min(smallestUpper, r.b);
            }
            const double c = centres / regions.size();
            // The candidates are the current length, the mean centre, the smallest upper limit and
            // the midpoint of those two. Regions [-3, -1] and [-2, 0] give -1.5, -1 and -1.25; a
            // current length of 0 lies in one region, -1.5 in both, so -1.5 is taken. Ties keep
            // the earlier candidate, the current length first.
            const double candidates[4] = {s_.logLForK2, c, smallestUpper,
                                          std::min(c, smallestUpper) + std::fabs(smallestUpper - c) / 2};
            int counts[4] = {};
            for (int i = 0; i < 4; ++i)
                for (const Region& r : regions)
                    counts[i] += r.a <= candidates[i] && candidates[i] <= r.b;
            int best = 0;
            for (int i = 1; i < 4; ++i)
                if (counts[i] > counts[best])
                    best = i;
            if (counts[best] > counts[0])
                s_.logLForK2 = candidates[best];
        }
    }
    if (output_) {
        output_->TableRow("", kTableOpen);
        output_->TableRow("Dim\tOK\t    n\t KQ7-AM\t  SD\t  KQ7-Median", kTableHeader);
    }

    const std::size_t n = series.size();
    // Element m for dimension m, added as each dimension is reached: a run
    // over a million dimensions that is stopped early sets up no more.
    std::vector<DimensionGroups> dims(static_cast<std::size_t>(start));
    for (int m = start; m <= end; ++m) {
        PumpMessages();
        if (StopRequested())
            return summary;
        // Dimension reads its region from the settings, so the limits have to be in place before
        // the call. After the loop they hold those of the last dimension.
        if (!s_.fixedScalingRegion) {
            s_.logLMin = lowAt(m);
            s_.logLMax = highAt(m);
        }
        if (progress_)
            progress_->SetText("Calculating KQ7 ...");
        if (!Dimension(m, series.data(), n, dims.emplace_back()))
            return summary;
        ++dimensionsDone_;
    }

    // Per point: D2 over the dimensions, its settled range and K2.
    const std::size_t points = dims[end].d2.size();
    Series pd2, pk2;
    // Indexed by dimension and reused for all points; the entries below start keep their markers.
    std::vector<double> values(static_cast<std::size_t>(end) + 1, -1.0);
    std::vector<double> logC(static_cast<std::size_t>(end) + 1, kNoLogC);
    std::vector<double> steps(static_cast<std::size_t>(end) + 1, kNoLogC);
    for (std::size_t l = 0; l < points; ++l) {
        if ((l & 1023) == 0) {
            PumpMessages();
            if (StopRequested())
                return summary;
        }
        for (int d = start; d <= end; ++d) {
            const bool has = l < dims[d].d2.size();
            values[d] = has ? dims[d].d2[l] : -1.0;
            logC[d] = has ? dims[d].logC[l] : kNoLogC;
        }
        for (int d = start + 1; d <= end; ++d) {
            // A step is the drop of ln C from one dimension to the next, the raw material of K2.
            steps[d] = kNoLogC;
            if (logC[d - 1] > kMarkerLimit && logC[d] > kMarkerLimit) {
                steps[d] = logC[d - 1] - logC[d];
            } else if (!(logC[d - 1] < kMarkerLimit)) {
                // When ln C is absent at d, the drop is averaged up to the highest dimension that
                // has a value. With d = 3, -1 at dimension 2 and -3 at dimension 6, the step is 2
                // / 4 = 0.5.
                for (int k = end; k > d; --k)
                    if (logC[k] > kMarkerLimit) {
                        steps[d] = (logC[d - 1] - logC[k]) / (k - d + 1);
                        break;
                    }
            }
        }
        // Has to run before K2 is formed: it also writes the slope range that the next lines read,
        // and that range changes from point to point.
        pd2.push_back(PointScalingSlope(s_, values, start, end));
        double k2 = kMissingValue;
        if (s_.slopeRangeStart != s_.slopeRangeEnd) {
            double sum = 0;
            int used = 0;
            // Starts one above the range, because step d leads from d - 1 to d: a range of 3 to 6
            // averages steps 4, 5 and 6. Negative steps are left out, and a range of a single
            // dimension gives no K2.
            for (int d = s_.slopeRangeStart + 1; d <= s_.slopeRangeEnd; ++d)
                if (d > start && d <= end && steps[d] != kNoLogC && steps[d] >= 0) {
                    sum += steps[d];
                    ++used;
                }
            if (used > 0)
                k2 = sum / used;
        }
        pk2.push_back(k2);
    }

    // Summary rows and the sheet's columns.
    std::vector<double> validD2, validK2, k2Median;
    for (double v : pd2)
        if (!IsMissing(v))
            validD2.push_back(v);
    for (double v : pk2)
        if (!IsMissing(v)) {
            validK2.push_back(v);
            // Zeros count in the mean and SD but are kept out of the median.
            if (v != 0)
                k2Median.push_back(v);
        }
    const ValidStatistics d2 = Statistics(validD2);
    const ValidStatistics k2 = Statistics(validK2);
    const double k2MedianValue = Statistics(k2Median).median;
    const int total = static_cast<int>(points);
    if (d2.count > 0)
        Row(Printf("Over all\t%5.2f%%\t%8.0i\t%8.4f\t%8.4f\t%8.4f", 100.0 * d2.count / total, total, d2.mean, d2.sd,
                   d2.median),
            kTableHeaderDecimal);
    const double k2Share = total > 0 ? 100.0 * validK2.size() / total : 0;
    if (k2Share > 0)
        Row(Printf("K2(e)\t%5.2f%%\t%8.0i\t%8.4f\t%8.4f\t%8.4f", k2Share, total, k2.mean, k2.sd,
                   k2Median.empty() ? 0.0 : k2MedianValue),
            kTableHeaderDecimal);
    // The same K2 in bits instead of natural units: 0.693 becomes about 1.
    Series bits = pk2;
    std::vector<double> validBits, bitsMedian;
    for (double& v : bits)
        if (!IsMissing(v)) {
            v /= std::log(2.0);
            validBits.push_back(v);
            if (v != 0)
                bitsMedian.push_back(v);
        }
    // The correlation integral kept at the best embedding found.
    const double bestMedian = validD2.empty() ? 0 : d2.median;
    // The smallest whole number above 2 x D2 + 1: a median of 2.3 gives floor(5.6) + 1 = 6, and a
    // median of 2 also gives 6.
    const int best = SaturatedTo<int>(std::floor(2 * bestMedian + 1) + 1);
    const bool haveBest = start <= best && best <= end;
    Series integral;
    // Falls back to the first dimension when the best one was not computed. Absent values are
    // written as 0.
    if (s_.saveCorrIntegral)
        for (double v : dims[haveBest ? best : start].logC)
            integral.push_back(v < -98 ? 0.0 : v);
    // The three pointwise columns and the integral go to the sheet
    // together or not at all.
    std::optional<ColumnStore::Reservation> room;
    bool stored = false;
    if (columns_) {
        // Sizes for all columns are asked for at once, before the first is added. The reservation
        // lives until the function returns, past the integral column that is added last.
        room.emplace(*columns_);
        SheetGrowthPlan plan;
        plan.AppendEach({static_cast<long>(pd2.size()), static_cast<long>(pk2.size()), static_cast<long>(bits.size())});
        if (s_.saveCorrIntegral)
            plan.Append(static_cast<long>(integral.size()));
        stored = room->Ask(plan);
    }
    if (stored) {
        columns_->AddColumn(pd2, "P-D2", 0);
        columns_->AddColumn(pk2, "P-K2(e)", 0);
        columns_->AddColumn(bits, "P-K2(2)", 0);
    }
    if (k2Share > 0) {
        const ValidStatistics b = Statistics(validBits);
        Row(Printf("K2(2)\t%5.2f%%\t%8.0i\t%8.4f\t%8.4f\t%8.4f", k2Share, total, b.mean, b.sd,
                   bitsMedian.empty() ? 0.0 : Statistics(bitsMedian).median),
            kTableHeaderDecimal);
    }
    Row("", kTableClose);

    if (s_.saveCorrIntegral) {
        const bool have = haveBest;
        Styled(Printf("<br>Best embeding may be %i<br>", best), kReportWarning);
        Styled(have ? "We have data for this embeding!<br>" : "No data for this embeding dimension!<br>",
               kReportWarning);
        if (stored)
            columns_->AddColumn(integral, "C(r)", 0);
        Styled(have ? Printf("<br>C(l) saved for l = %f with embeding dim = %i<br>", s_.logLForK2, best)
                    : Printf("<br>C(r) saved for r = %f and Embedding = %i<br>", s_.logLForK2, start),
               kReportResult);
    }
    if (options_.curve)
        options_.curve->Clear();

    summary.meanD2 = d2.mean;
    summary.sdD2 = d2.sd;
    summary.countD2 = d2.count;
    summary.medianD2 = validD2.empty() ? 0 : d2.median;
    summary.meanK2 = k2.mean;
    summary.sdK2 = k2.sd;
    summary.points = total;
    // Reached only when nothing stopped the run, so callers can tell a full result from an early
    // return.
    summary.completed = true;
    return summary;
}

}  // namespace

// Finds the dimensions over which D2 has levelled off and returns their mean D2, leaving the range
// in the settings. It tries all valid dimensions first, then drops low ones, then high ones, with
// a gradient limit of its own for each stage. If nothing fits it returns the missing value and
// sets the range to 0 and 0.
double PointScalingSlope(D2Settings& s, const std::vector<double>& values, int first, int last)
{
    s.slopeRangeStart = 0;
    s.slopeRangeEnd = last - first;
    auto value = [&](int d) { return d >= 0 && d < static_cast<int>(values.size()) ? values[d] : -1.0; };
    auto none = [&] {
        s.slopeRangeStart = s.slopeRangeEnd = 0;
        return kMissingValue;
    };
    if (first == last) {
        s.slopeRangeStart = s.slopeRangeEnd = 0;
        return value(first) == -1 ? kMissingValue : value(first);
    }
    // Two dimensions are too few for a regression: their mean is used, or the single valid value
    // with a range of just that dimension.
    if (last - first == 1) {
        const double a = value(first), b = value(last);
        if (a != -1 && b != -1) {
            const double mean = (a + b) / 2;
            if (mean == -1)
                return none();
            s.slopeRangeStart = first;
            s.slopeRangeEnd = last;
            return mean;
        }
        if (a != -1 || b != -1) {
            const int d = a != -1 ? first : last;
            s.slopeRangeStart = s.slopeRangeEnd = d;
            return value(d);
        }
        return none();
    }
    std::vector<int> dims;
    std::vector<double> valid;
    for (int d = first; d <= last; ++d)
        if (value(d) != -1) {
            dims.push_back(d);
            valid.push_back(value(d));
        }
    const std::size_t count = valid.size();
    // Dimensions 1 to 20 give 19 / 4.5 = 4.2, rounded up to 5; spans up to 13 stay at the minimum
    // of 3.
    const int w = std::max(3, static_cast<int>(std::ceil((last - first) / 4.5)));
    if (count == 1)
        return none();
    auto accept = [&](const Fit& f) {
        // The test for an empty list protects front and back when no dimension was valid.
        if (f.record.meanY == -1 || f.dims.empty())
            return none();
        s.slopeRangeStart = f.dims.front();
        s.slopeRangeEnd = f.dims.back();
        return f.record.meanY;
    };
    const Fit all = FitPoints(dims, valid, 0, count);
    // Identical D2 values count as levelled whatever their regression yields.
    if (Levelled(all.record, s.gradient1) || (all.record.n > 1 && all.record.sdY == 0))
        return accept(all);
    // Compared as signed numbers, since count - w can be negative. With 8 valid dimensions and w =
    // 3, j runs from 0 to 4 and the shortest fit keeps the top 4.
    for (std::size_t j = 0; static_cast<long>(j) < static_cast<long>(count) - w; ++j) {
        const Fit f = FitPoints(dims, valid, j, count);
        if (Levelled(f.record, s.gradient2))
            return accept(f);
    }
    // Now the highest dimensions are dropped instead: with 8 valid ones and w = 3 the fits keep
    // the lowest 7, 6, 5 and 4.
    for (int i = 1; i <= w + 1 && static_cast<long>(count) - i > 0; ++i) {
        const Fit f = FitPoints(dims, valid, 0, count - i);
        if (Levelled(f.record, s.gradient3))
            return accept(f);
    }
    return none();
}

// Entry point: clears the stop flag, refuses invalid settings with a message and runs the
// calculation. An empty series or a refused setting returns a default summary.
PointwiseSummary CalculatePointwiseD2(const Series& series, D2Settings& settings,
                                      const std::vector<double>& logLMinPerDim,
                                      const std::vector<double>& logLMaxPerDim, int entries, TOutput* output,
                                      ColumnStore* columns, int showProgress, const D2RunOptions& options)
{
    // Cleared first, or a stop left over from an earlier run would end this one at its first poll.
    gStopRequested = 0;
    if (output)
        SendCtrlEnd(*output);
    if (series.empty())
        return {};
    const std::string invalid = InvalidD2Setting(settings, true);
    if (!invalid.empty()) {
        SayInvalidSetting(options.progressParent, invalid);
        return {};
    }
    PointwiseRun run(settings, output, columns, showProgress != 0, options);
    const PointwiseSummary summary = run.Run(series, logLMinPerDim, logLMaxPerDim, entries);
    // A stopped run can return between opening and closing its table, so the table is closed here
    // before the note on finished dimensions is added.
    if (StopRequested() && output) {
        if (output->TableOpen())
            output->TableRow("", kTableClose);
        AppendStoppedRunNote(*output, run.DimensionsDone(), settings.embeddingEnd - settings.embeddingStart + 1,
                             "dimensions");
    }
    return summary;
}
