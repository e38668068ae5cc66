/*
 * Estimates the correlation dimension D2 and the entropy K2 of a series over a range of embedding
 * dimensions. CalculateD2 checks the settings and hands them to a D2Run, which may first turn the
 * series into a surrogate, then measures and counts the pair distances in sweeps over several
 * dimensions. From the counts each dimension gets a curve of ln C against ln l, a scaling region
 * and a line fit; Finish looks for saturation across them. Dimensions must be worked in ascending
 * order, because K2 compares neighbours and the first region sets the length at which they are
 * compared. The settings are input and output: regions, K2 length and a surrogate's delay are
 * written back.
 */
#include "dimension/correlation_dimension.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <limits>
#include <memory>
#include <new>

#include "complexity/Mutualshort.h"
#include "dimension/correlation_pairs.h"
#include "dimension/d2_text.h"
#include "dimension/scaling_region.h"
#include "numeric/TOutput.h"
#include "numeric/kernel_progress.h"
#include "numeric/kernels_descriptive.h"
#include "numeric/kernels_resampling.h"
#include "numeric/kernels_sorting.h"
#include "numeric/message_pump.h"
#include "numeric/stopped_run_note.h"
#include "numeric/setting_refusal.h"
#include "platform/messages.h"
#include "platform/questions.h"
#include "platform/static_control.h"

namespace {

// Passing this distance raises one message in Dimension; the run goes on.
constexpr double kLargeDistance = 100000.0;
// From this many values on, the shuffles of a surrogate show their progress.
constexpr std::size_t kSurrogateShuffleProgress = 100000;

// Largest squared sum whose distance has ln d <= limit, within [low, high];
// -1 when even the smallest lies above it.
double ShortLimitSquared(double limit, double low, double high, int dimension)
{
    // The bisection below relies on this test switching just once, from true to false, as q grows.
    auto within = [&](double q) { return std::log(PairDistance(q, dimension)) <= limit; };
    // Written as a negation so that a NaN is refused along with zero. A NaN limit fails the test
    // as well and gives -1.
    if (!(low > 0) || !within(low))
        return -1;
    if (within(high))
        return high;
    // Positive doubles sort like their bit patterns read as integers, so halving the patterns
    // reaches the exact last double that passes. Between 1.0 and 2.0 lie 2^52 patterns, which
    // takes 52 halvings; halving the values themselves would need a tolerance.
    std::uint64_t lo = std::bit_cast<std::uint64_t>(low), hi = std::bit_cast<std::uint64_t>(high);
    // Holds throughout: lo passes the test and hi fails it. A gap of 1 means neighbouring doubles,
    // so lo is the answer.
    while (hi - lo > 1) {
        const std::uint64_t mid = lo + (hi - lo) / 2;
        if (within(std::bit_cast<double>(mid)))
            lo = mid;
        else
            hi = mid;
    }
    return std::bit_cast<double>(lo);
}

// Logarithmic bins between the smallest and the largest distance of one
// dimension, and the table that classifies squared sums by them.
struct LogBins {
    // Must stay declared before width: members are initialised in this order, and the width is
    // computed from lnMin.
    double lnMin = 0;
    double width = 0;

    LogBins(const DistanceScan& scan, int m, int accuracy)
        : lnMin(std::log(PairDistance(scan.smallestSquared, m))),
          width(std::fabs((std::log(PairDistance(scan.largestSquared, m)) - lnMin) / accuracy))
    {
    }

    // Builds the classifier from the same lnMin and width that Dimension later uses to place the
    // curve's points, so bin k means the same in both.
    DistanceClasses Classes(const DistanceScan& scan, int m, int accuracy) const
    {
        const double low = lnMin, w = width, rootM = std::sqrt(static_cast<double>(m));
        // With ln d from 0 to 2 and accuracy 4 the width is 0.5: ln d = 1.2 gives 2.4 and so bin
        // 2, while the largest distance gives 4 and is held to bin 3.
        auto bin = [low, w, accuracy, m](double q) {
            const double v = (std::log(PairDistance(q, m)) - low) / w;
            // Also catches NaN: when all distances are equal the width is 0, and 0 / 0 puts them
            // in bin 0.
            if (!(v >= 0))
                return 0;
            // Tested before the cast, since converting a double beyond the range of int is
            // undefined.
            if (v >= accuracy)
                return accuracy - 1;
            const int b = static_cast<int>(v);
            return b >= accuracy ? accuracy - 1 : b;
        };
        // The way back from a bin to a squared sum: exp gives the lower edge of bin k as a
        // distance, and the factor sqrt(m) and the square undo the scaling by dimension.
        auto guess = [low, w, rootM](int k) {
            const double d = std::exp(low + k * w) * rootM;
            return d * d;
        };
        return DistanceClasses(bin, accuracy, scan.smallestSquared, scan.largestSquared, guess);
    }
};

// Everything one run of CalculateD2 carries from dimension to dimension.
class D2Run {
public:
    // Keeps a reference to the caller's settings, so what a run writes into s_ is seen by the
    // caller, even when the run ends early.
    D2Run(D2Settings& settings, TOutput* output, platform::Static* statusLine, int quiet, int showProgress,
          const D2RunOptions& options)
        : s_(settings), output_(output), statusLine_(statusLine), quiet_(quiet != 0),
          showProgress_(showProgress != 0), options_(options)
    {
    }

    D2Result Run(const Series& series, std::vector<double>& lowPerDim, std::vector<double>& highPerDim,
                 D2SummaryRecord& summary, int runType);

private:
    // End stands for a stop, too few points, a dimension without a non-zero distance, or a region
    // that could not be used. Run answers it with an empty result, though table rows already
    // written stay.
    enum class Step { Next, End };

    // The pair sweeps of the dimensions first .. last (one spacing), then
    // each dimension's curve, region and fit in turn.
    Step Sweep(int first, int last, const double* x, std::size_t n, std::vector<double>& lowPerDim,
               std::vector<double>& highPerDim);
    Step Dimension(int m, DistanceScan& scan, const DistanceCounts& counts, std::unique_ptr<KernelProgress>& progress,
                   std::vector<double>& lowPerDim, std::vector<double>& highPerDim);
    // ln of the share of short distances of the last dimension that reached
    // that step: counted in the sweep when its limit was known then, else by
    // one more sweep over that dimension alone.
    void SettleShortShare(const double* x);
    PairPassControl Control(std::unique_ptr<KernelProgress>& progress) const;
    void Box(const std::string& text) const
    {
        platform::MessageBox(options_.progressParent, text, status_, platform::MB_OK | platform::MB_ICONEXCLAMATION);
    }
    // Closes the table only while it is open, so the early exit for too few points and the end of
    // Run can both call it.
    void EndTable()
    {
        if (output_ && output_->TableOpen())
            output_->TableRow("", kTableClose);
    }
    void Result(const std::string& line)
    {
        if (output_)
            output_->AppendStyled(line, kReportResult);
    }
    void Finish(D2Result& result, D2SummaryRecord& summary, std::vector<double>& lowPerDim,
                std::vector<double>& highPerDim);

    D2Settings& s_;
    TOutput* output_;
    platform::Static* statusLine_;
    bool quiet_;
    bool showProgress_;
    D2RunOptions options_;
    std::string status_;
    bool largeDistanceSaid_ = false;
    int dimensionsDone_ = 0;
    // A placeholder until the first dimension's region, or the caller's length with a fixed
    // region, replaces it.
    double savedK2Length_ = -500.0;
    // Indexed by the dimension itself, so both vectors have embeddingEnd + 1 entries and those
    // below the first dimension keep their initial value.
    std::vector<double> d2_;
    std::vector<double> logCK2_;
    // The short distances of the dimension whose share is still to be set.
    struct ShortShare {
        // Enough to repeat the count for one dimension after the sweeps: its geometry, the squared
        // limit and the number of non-zero distances to divide by.
        bool pending = false;
        DimensionRange range;
        double limitSquared = -1;
        double total = 0;
    } short_;
    DimensionRange range_;  // geometry of the current sweep
    std::vector<double> knownLimit_;  // per dimension of the sweep: the short limit counted, NaN when none
};

// The poll captures the caller's unique_ptr by reference, so that pointer must outlive the
// control. Without a progress window the poll pumps messages itself; otherwise a Stop could not
// arrive during a long pass.
PairPassControl D2Run::Control(std::unique_ptr<KernelProgress>& progress) const
{
    PairPassControl control;
    control.parallel = options_.parallel;
    control.workers = options_.threads;
    control.poll = [&progress](int percent) {
        if (progress)
            progress->SetPosition(percent);
        else
            PumpMessages();
        return StopRequested();
    };
    return control;
}

// Measures first and counts second, since the bins need the smallest and largest distance. The
// dimensions are then evaluated one by one, and the first that cannot be evaluated ends the run.
D2Run::Step D2Run::Sweep(int first, int last, const double* x, std::size_t n, std::vector<double>& lowPerDim,
                         std::vector<double>& highPerDim)
{
    PumpMessages();
    if (StopRequested())
        return Step::End;
    // When the spacing follows the dimension, Run sends one dimension per sweep, so first is that
    // dimension: 2 to 5 use spacings 2, 3, 4 and 5.
    const int spacing =
        (s_.embeddingEnd > s_.embeddingStart && s_.adjustVectorSpacing) ? first : s_.vectorSpacing;
    std::unique_ptr<KernelProgress> progress;
    if (showProgress_) {
        progress = std::make_unique<KernelProgress>(options_.progressParent, "Distances", KernelProgress::Buttons::kStop);
        progress->SetText("Distances");
    }
    auto tooFew = [this] {
        EndTable();
        if (output_)
            output_->AppendStyled("<br>Too few data points to handle these parameters.<br>", kReportWarning);
        return Step::End;
    };
    // The dimensions that have vectors, and of those the ones with a
    // non-zero distance, take part in the sweeps; the run ends at the first
    // other one, after the ones before it.
    int swept = first - 1;
    // Stops at the first dimension that fails, so first to swept has no gaps; swept stays at first
    // - 1 when not even the first one qualifies.
    while (swept < last && DelayVectorCount(n, swept + 1, spacing, s_.tau) >= 0)
        ++swept;
    if (swept < first)
        return tooFew();
    range_.first = first;
    range_.last = swept;
    range_.delay = s_.tau;
    range_.spacing = spacing;
    range_.theilerWindow = s_.theilerWindow;
    range_.seriesLength = n;
    const PairPassControl control = Control(progress);
    // A Stop or close as the progress window appeared ends the run before
    // the pass sets up.
    if (StopRequested())
        return Step::End;

    // Distance pass: range of the distances.
    std::vector<DistanceScan> scans = ScanPairDistances(x, range_, s_.exactD2 != 0, control);
    // The stop flag is read from the first dimension's record and ends the whole sweep.
    if (scans.front().stopped)
        return Step::End;
    // A dimension whose distances are all zero has no logarithm to bin, so the counting stops
    // before it.
    int counted = first - 1;
    while (counted < swept && scans[counted + 1 - first].nonZero > 0)
        ++counted;

    // Counting pass: logarithmic bins between the smallest and the largest.
    std::vector<DistanceCounts> counts;
    // NaN marks a dimension whose short limit is not known yet. It equals nothing, so the
    // comparison in Dimension then takes the path of the later sweep.
    knownLimit_.assign(static_cast<std::size_t>(swept - first + 1), std::numeric_limits<double>::quiet_NaN());
    if (counted >= first) {
        if (progress)
            progress->SetText("Counting");
        const int accuracy = s_.accuracy;
        std::vector<DistanceClasses> classes;
        std::vector<DimensionCounting> what(static_cast<std::size_t>(counted - first + 1));
        // The entries of what point into this vector, so it must not reallocate while it grows;
        // the reserve covers all elements that are pushed.
        classes.reserve(what.size());
        for (int m = first; m <= counted; ++m) {
            const DistanceScan& scan = scans[m - first];
            classes.push_back(LogBins(scan, m, accuracy).Classes(scan, m, accuracy));
            DimensionCounting& w = what[m - first];
            w.classes = &classes.back();
            // The K2 length of the first dimension is the caller's; the
            // later ones read it when the first dimension has found its
            // region, or from the caller with a fixed region.
            double limit = std::numeric_limits<double>::quiet_NaN();
            // With dimensions 2 to 10 and sweeps of 5, the first sweep covers 2 to 6 and knows the
            // limit for 2 alone, as the region of 2 is still to be found. The second covers 7 to
            // 10 and knows it for all four.
            if (m == s_.embeddingStart)
                limit = s_.logLForK2;
            else if (s_.fixedScalingRegion || first > s_.embeddingStart)
                limit = savedK2Length_;
            if (!std::isnan(limit)) {
                knownLimit_[m - first] = limit;
                w.shortLimitSquared = ShortLimitSquared(limit, scan.smallestSquared, scan.largestSquared, m);
            }
        }
        // Narrowed so that the counted dimensions match the entries of what one to one.
        DimensionRange countedRange = range_;
        countedRange.last = counted;
        counts = CountPairDistances(x, countedRange, what, control);
        if (counts.front().stopped)
            return Step::End;
    }

    // Runs to last, not to counted, so that the dimensions before a failing one are reported
    // first. If 1 to 10 are asked for and only 1 to 8 have vectors, eight rows appear and 9 gives
    // the message about too few points.
    for (int m = first; m <= last; ++m) {
        if (m > first) {
            PumpMessages();
            if (StopRequested())
                return Step::End;
        }
        if (m > swept)
            return tooFew();
        if (m > counted)
            return Step::End;
        if (Dimension(m, scans[m - first], counts[m - first], progress, lowPerDim, highPerDim) == Step::End)
            return Step::End;
    }
    return Step::Next;
}

// Called once after all sweeps, so one extra pass at most is spent, on the last dimension that was
// evaluated. A stopped pass leaves logCAtLForK2 as it was.
void D2Run::SettleShortShare(const double* x)
{
    if (!short_.pending)
        return;
    short_.pending = false;
    // A named empty pointer, because Control keeps a reference to it for the poll.
    std::unique_ptr<KernelProgress> none;
    std::uint64_t shortCount = 0;
    if (!CountShortDistances(x, short_.range, short_.limitSquared, Control(none), shortCount))
        return;
    // ln 0 does not exist, so a count of zero is reported by a marker value.
    s_.logCAtLForK2 = shortCount > 0 ? std::log(static_cast<double>(shortCount) / short_.total) : kNoShortDistance;
}

// Turns one dimension's counts into its curve, region, D2 and K2 and writes them to the settings,
// the table and the per-dimension vectors. It needs the dimension before it to be done, for K2 and
// for the K2 length.
D2Run::Step D2Run::Dimension(int m, DistanceScan& scan, const DistanceCounts& counts,
                             std::unique_ptr<KernelProgress>& progress, std::vector<double>& lowPerDim,
                             std::vector<double>& highPerDim)
{
    if (PairDistance(scan.largestSquared, m) > kLargeDistance && !quiet_ && !largeDistanceSaid_) {
        largeDistanceSaid_ = true;
        Box("Distance higher than 100000. Sorry.");
    }
    const int accuracy = s_.accuracy;
    const LogBins bins(scan, m, accuracy);
    const double lnMin = bins.lnMin, width = bins.width;
    if (s_.debugMode) {
        std::uint64_t all = 0, fromOne = 0;
        for (int k = 0; k < accuracy; ++k) {
            all += counts.counts[k];
            if (k >= 1)
                fromOne += counts.counts[k];
        }
        platform::MessageBox(options_.progressParent,
                             Printf("Z1: %i - Z2: %i - Z3: %i", int(scan.nonZero), int(all), int(all)), "Info (0.1)...",
                             platform::MB_OK | platform::MB_ICONEXCLAMATION);
        platform::MessageBox(options_.progressParent,
                             Printf("Z1: %i - Z2: %i - Z3: %i", int(scan.nonZero), int(all), int(fromOne)),
                             "Info (0.2)...", platform::MB_OK | platform::MB_ICONEXCLAMATION);
    }

    // Correlation integral and the points of the curve.
    const double total = static_cast<double>(scan.nonZero);
    const double known = knownLimit_[m - range_.first];
    // An exact comparison is meant: the count can be used only if its limit is the very value now
    // in the settings. With a searched region the later dimensions of the first sweep hold NaN
    // here and go on to the else branch.
    if (known == s_.logLForK2) {
        short_.pending = false;
        s_.logCAtLForK2 =
            counts.shortCount > 0 ? std::log(static_cast<double>(counts.shortCount) / total) : kNoShortDistance;
    } else {
        // Each later dimension overwrites or cancels this request, so just the last one remains
        // for SettleShortShare.
        short_.pending = true;
        short_.range = range_;
        short_.range.first = short_.range.last = m;
        short_.limitSquared = ShortLimitSquared(s_.logLForK2, scan.smallestSquared, scan.largestSquared, m);
        short_.total = total;
    }
    CorrelationCurve curve;
    std::uint64_t cumulative = 0;
    for (int k = 0; k < accuracy; ++k) {
        // Counts of 2, 3 and 5 out of 10 give C = 0.2, 0.5 and 1.0. Each share includes its own
        // bin and is placed at that bin's lower edge.
        cumulative += counts.counts[k];
        const double c = static_cast<double>(cumulative) / total;
        // Empty bins at the start have no logarithm and give no point, so a point's index can
        // differ from its bin number.
        if (c > 0) {
            curve.lnL.push_back(lnMin + k * width);
            curve.lnC.push_back(std::log(c));
        }
    }
    ComputeCurveSlopes(curve, m);
    if (s_.debugMode)
        platform::MessageBox(options_.progressParent, Printf("Raus Anfang: %i", curve.startCut), "Info (0.1)...",
                             platform::MB_OK | platform::MB_ICONEXCLAMATION);

    // Scaling region.
    if (!s_.fixedScalingRegion) {
        RegionTrace trace;
        if (s_.debugMode)
            trace = [this](const std::string& caption, const std::string& text) {
                platform::MessageBox(options_.progressParent, text, caption,
                                     platform::MB_OK | platform::MB_ICONEXCLAMATION);
                status_ = text;
            };
        // Found and Widened deliver new limits and Inverted ends the run. After another outcome
        // the settings keep the limits they had, from the dimension before or from the caller.
        const RegionSearch region = FindScalingRegion(curve, accuracy, trace);
        const bool inverted =
            region.outcome == RegionOutcome::Widened || region.outcome == RegionOutcome::Inverted;
        if (inverted && !quiet_)
            Box("SMin > SMax. Scaling region is enlarged. Sorry.");
        if (region.outcome == RegionOutcome::Found || region.outcome == RegionOutcome::Widened) {
            s_.logLMin = region.logLMin;
            s_.logLMax = region.logLMax;
        } else if (region.outcome == RegionOutcome::Inverted) {
            if (!quiet_)
                Box("SMIn ist > SMax. Geht doch nicht. Sorry.");
            return Step::End;
        }
    }
    lowPerDim[m] = s_.logLMin;
    highPerDim[m] = s_.logLMax;
    // The first dimension's lower limit becomes the K2 length for all dimensions: K2 compares ln C
    // at one common length, so it must not follow the region.
    if (m == s_.embeddingStart && !s_.fixedScalingRegion)
        savedK2Length_ = s_.logLMin;
    s_.logLForK2 = savedK2Length_;

    // D2: slope of ln C over ln l inside the region (point 0 never starts it).
    int first = -1, last = -1;
    // Finds the first and last point inside the region by scanning from both ends; lnL rises with
    // the index, so the points between them lie inside too.
    for (int p = 1; p < static_cast<int>(curve.lnL.size()); ++p)
        if (curve.lnL[p] >= s_.logLMin) {
            first = p;
            break;
        }
    for (int p = static_cast<int>(curve.lnL.size()) - 1; p >= 0; --p)
        if (curve.lnL[p] <= s_.logLMax) {
            last = p;
            break;
        }
    // Stays as constructed when the region holds no point, and the values reported below then come
    // from that record.
    StatRecord fit;
    if (first >= 0 && last >= first)
        fit = DescriptiveStatisticsKernels::Regress(curve.lnL, curve.lnC, first, last + 1, 0, 0.0, 0, 0);
    double d2 = fit.slope;
    status_ = Printf("D2(m=%i) = %f - r = %f", m, fit.slope, fit.r);

    // ln C at the K2 length, read from the fitted line.
    double v = s_.fixedScalingRegion ? fit.slope * s_.logLMin + fit.intercept
                                     : (s_.logLForK2 == 0 ? fit.intercept : fit.slope * s_.logLForK2 + fit.intercept);
    // kNoLogC marks a missing entry, so a computed value that happens to equal it is replaced;
    // otherwise this dimension would drop out of K2.
    if (v == kNoLogC)
        v = fit.intercept;
    logCK2_[m] = v;
    std::string k2Cell;
    // The first dimension has no K2, as the entry before it is still the marker.
    if (m > 0 && logCK2_[m] != kNoLogC && logCK2_[m - 1] != kNoLogC) {
        const double delta = logCK2_[m - 1] - logCK2_[m];
        if (delta >= 0) {
            // The drop of ln C from one dimension to the next, divided by ln 2 to give bits: from
            // -3.0 to -3.6931 the drop is 0.6931, which is 1 bit. A rise in ln C gives no K2.
            status_ += Printf(" - K2 = %8.4f\t", delta / std::log(2.0));
            k2Cell = Printf("%8.4f", delta / std::log(2.0));
        } else {
            status_ += "not defined\t";
            k2Cell = "not defined";
        }
    }
    if (statusLine_)
        statusLine_->SetText(status_);
    if (output_)
        output_->TableRow(Printf("%2i\t%8.4f\t%8.4f\t%8.4f\t%8.4f\t", m, s_.logLMin, s_.logLMax, fit.slope, fit.r) +
                              k2Cell,
                          kTableData);

    if (s_.exactD2) {
        // Sorted, a distance's rank gives its correlation integral without bins: the third
        // smallest of 10 has C = 0.3. Ranks count from the smallest distance overall, although
        // only those inside the region enter the fit.
        std::sort(scan.distances.begin(), scan.distances.end());
        if (progress)
            progress->SetText("Distances in window");
        // The binned curve is replaced by the exact points in the window, so those are what
        // options_.curve receives. K2 above was already read from the binned fit.
        curve.lnL.clear();
        curve.lnC.clear();
        for (std::size_t b = 0; b < scan.distances.size(); ++b) {
            const double lnD = std::log(scan.distances[b]);
            if (lnD >= s_.logLMin && lnD <= s_.logLMax) {
                curve.lnL.push_back(lnD);
                curve.lnC.push_back(std::log(static_cast<double>(b + 1) / total));
            }
        }
        const StatRecord exact = DescriptiveStatisticsKernels::Regress(curve.lnL, curve.lnC, -1, -1, 0, 0.0, 0, 0);
        d2 = exact.slope;
        if (output_)
            output_->TableRow(Printf("%8.4f\t%8.4f", exact.slope, exact.r), kTableData);
    }
    // Overwritten by each dimension, so the caller ends up with the curve of the last one
    // evaluated.
    if (options_.curve) {
        options_.curve->logL = curve.lnL;
        options_.curve->logC = curve.lnC;
    }
    d2_[m] = d2;
    ++dimensionsDone_;
    return Step::Next;
}

// Reached only when no dimension ended the run, so d2_ and the two limit vectors are filled from
// start to end.
void D2Run::Finish(D2Result& result, D2SummaryRecord& summary, std::vector<double>& lowPerDim,
                   std::vector<double>& highPerDim)
{
    const int start = s_.embeddingStart, end = s_.embeddingEnd;
    const double ln2 = std::log(2.0);
    const SaturationRecord sat = SaturationTest(d2_, start, end);
    result.saturationSlope = sat.saturationSlope;
    result.saturationCorrelation = sat.saturationCorrelation;
    result.d2 = sat.d2;
    result.d2Spread = sat.d2Spread;
    result.maxDistanceLastThird = sat.maxDistanceLastThird;
    result.saturationStart = sat.saturationStart;
    result.saturationEnd = sat.saturationEnd;
    result.bestD2 = sat.bestD2;
    result.bestD2Spread = sat.bestD2Spread;
    result.bestD2Count = sat.bestD2Count;

    // K2 from the drops of ln C between successive dimensions k - 1, k.
    auto k2Over = [&](int from, int to) {
        StatRecord drops, bits;
        for (int k = from; k <= to; ++k) {
            // Guards the index, as a caller's computed lower bound can fall below 1.
            if (k < 1 || k >= static_cast<int>(logCK2_.size()))
                continue;
            if (logCK2_[k - 1] == kNoLogC || logCK2_[k] == kNoLogC)
                continue;
            const double delta = logCK2_[k - 1] - logCK2_[k];
            // Dimensions where ln C rose are left out of mean, spread and count alike, so the
            // count can be smaller than the range.
            if (delta >= 0) {
                drops = DescriptiveStatisticsKernels::Accumulate(drops, 0, delta, 0);
                bits = DescriptiveStatisticsKernels::Accumulate(bits, 0, delta / ln2, 0);
            }
        }
        struct K2 {
            double mean, spread, count, bitsMean, bitsSpread;
        };
        // The SD with divisor N - 1 also for two drops (the record divides by N there).
        auto sampleSd = [](const StatRecord& r) {
            if (r.n <= 1)
                return 0.0;
            // Two drops of 0.2 and 0.4 have variance 0.01 with divisor N; times 2 / 1 that is
            // 0.02, an SD of 0.141.
            const double v = r.n > 2 ? r.varianceX : r.varianceX * r.n / (r.n - 1);
            return v > 0 ? std::sqrt(v) : 0.0;
        };
        return K2{drops.n > 0 ? drops.meanX : 0.0, sampleSd(drops), drops.n, bits.n > 0 ? bits.meanX : 0.0,
                  sampleSd(bits)};
    };

    // Three endings: a plateau over at least two dimensions, a run of one dimension, and several
    // dimensions without a plateau, which reports the best D2 instead.
    if (sat.d2 > 0 && sat.saturationStart != sat.saturationEnd) {
        Result(Printf("<br>Saturation for Embeding (%i - %i) D2=%.5f (+/- %.5f) Slope=%.5f Correlation=%.5f<br>"
                      "Maximum distance from the mean D2 value within the last third of embedding dimensions is "
                      "=%.5f<br>",
                      sat.saturationStart, sat.saturationEnd, sat.d2, sat.d2Spread, sat.saturationSlope,
                      sat.saturationCorrelation, sat.maxDistanceLastThird));
        const auto k2 = k2Over(sat.saturationStart, sat.saturationEnd);
        Result(Printf("K2(e) = %.5f (+/- %.5f) n = %.0f<br>", k2.mean, k2.spread, k2.count));
        Result(Printf("K2(2) = %.5f (+/- %.5f) n = %.0f<br>", k2.bitsMean, k2.bitsSpread, k2.count));
        result.k2e = k2.mean;
        // The summary takes K2 in bits, while result.k2e above keeps natural units.
        summary[7] = k2.bitsMean;
        summary[8] = k2.bitsSpread;
    } else if (start == end) {
        Result(Printf("<br>D2 calculation for single embedding:<br>D2=%.5f<br>", d2_[end]));
    } else {
        if (output_)
            output_->AppendStyled("<br>No saturation<br>", kReportWarning);
        Result(Printf("<br>Best D2 calculation (even without saturation):<br>D2=%.5f (+/- %.5f) n = %.0f<br>",
                      sat.bestD2, sat.bestD2Spread, sat.bestD2Count));
        const double count = sat.bestD2Count;
        summary[1] = 0;
        summary[2] = count;
        summary[3] = sat.bestD2;
        summary[4] = sat.bestD2Spread;
        if (count <= 1) {
            // Here start and end differ and start is at least 1, so end - 1 was evaluated and its
            // entry exists.
            const double k2 = logCK2_[end - 1] - logCK2_[end];
            Result(Printf("K2(e) = %.5f (for Dim: %i-%i)<br>", k2, end - 1, end));
            Result(Printf("K2(2) = %.5f (for Dim: %i-%i)<br>", k2 / ln2, end - 1, end));
            result.k2e = k2;
            // One single drop has no spread; -1 says so.
            result.k2eSpread = -1.0;
            result.k2Count = 1.0;
        } else {
            const auto k2 = k2Over(static_cast<int>(std::trunc(end - 1 - count)), end - 2);
            Result(Printf("K2(e) = %.5f (+/- %.5f)<br>", k2.mean, k2.spread));
            result.k2e = k2.mean;
            result.k2eSpread = k2.spread;
            result.k2Count = k2.count;
        }
    }

    // The union of the regions of all dimensions.
    double low = kUnionLowStart, high = kUnionHighStart;
    for (int m = start; m <= end; ++m) {
        const double a = lowPerDim[m], b = highPerDim[m];
        // Skips entries still marked as without a region and limits outside the plausible bounds.
        // Regions of -2 to -0.5 and -1.8 to -0.2 join to -2 to -0.2; if none qualifies, the start
        // values remain.
        if (a > kNoRegion && b > kNoRegion && a < kPlausibleLowLimit && b < kPlausibleHighLimit) {
            low = std::min(low, a);
            high = std::max(high, b);
        }
    }
    // Replaces the last dimension's region in the caller's settings with the union over all
    // dimensions.
    s_.logLMin = low;
    s_.logLMax = high;
    s_.logLForK2 = low;

    if (sat.d2 != 0) {
        summary[0] = s_.tau;
        summary[1] = sat.saturationStart;
        summary[2] = sat.saturationEnd;
        summary[3] = sat.d2;
        summary[4] = sat.d2Spread;
        summary[5] = sat.saturationSlope;
        summary[6] = sat.saturationCorrelation;
    }
    // Comes last on purpose: for a single dimension these values override whatever was put into
    // the first seven slots above.
    if (start == end) {
        summary[0] = s_.tau;
        summary[1] = end;
        summary[2] = start;
        summary[3] = d2_[end];
        summary[4] = 0;
        summary[5] = 0;
        summary[6] = 1.0;
    }
}

// Prepares the series, sweeps the dimensions in groups and closes the report. A run that does not
// reach the last dimension returns the empty result, not a partial one.
D2Result D2Run::Run(const Series& series, std::vector<double>& lowPerDim, std::vector<double>& highPerDim,
                    D2SummaryRecord& summary, int runType)
{
    D2Result zero;
    const int end = s_.embeddingEnd;
    // Clears the limits a former run may have left in the caller's vectors.
    for (int m = 0; m <= end; ++m)
        lowPerDim[m] = highPerDim[m] = kNoRegion;
    // Memory that runs out here ends the run with the shortage, for the
    // command to say so: an empty result would pass for a computed one.
    d2_.assign(end + 1, 0.0);
    logCK2_.assign(end + 1, kNoLogC);
    // A copy, because the shuffles work in place and the caller's series must stay as it is.
    Series work = series;
    if (work.size() <= 60) {
        if (output_)
            output_->AppendStyled("<br>Too few data points. Sorry.<br>", kReportWarning);
        return zero;
    }
    if (runType == kD2ShuffledSurrogate || runType == kD2PhaseSurrogate) {
        if (runType == kD2ShuffledSurrogate) {
            // Ten shuffles of a long series take seconds: they show their
            // progress with Stop and hear it; a stopped run computes nothing.
            std::unique_ptr<KernelProgress> progress;
            if (showProgress_ && work.size() >= kSurrogateShuffleProgress)
                progress = std::make_unique<KernelProgress>(options_.progressParent, "Surrogate",
                                                            KernelProgress::Buttons::kStop);
            for (int i = 0; i < 10; ++i) {
                const bool shuffled = SortingKernels::Sort(work, 3, [&progress, i](int percent) {
                    // Spreads ten shuffles over one bar: halfway through the fourth, i = 3 and
                    // percent = 50 give 35.
                    if (progress)
                        progress->SetPosition((100 * i + percent) / 10);
                    else
                        PumpMessages();
                    return StopRequested();
                });
                if (!shuffled)
                    return zero;
            }
        } else {
            // The transforms of a long series take seconds: they run while
            // the windows are served, and Stop ends the run.
            const ProgressPoll stop = [](int) {
                PumpMessages();
                return StopRequested();
            };
            if (!ResamplingKernels::DftSurrogate(series, work, stop))
                return zero;
        }
        // Half the length, at most 100: 61 values try lags up to 30, and 200 or more try up to
        // 100. The delay found replaces the caller's, since it belongs to the surrogate.
        const int maxLag = std::min<int>(static_cast<int>(work.size() / 2), 100);
        Mutualshort mutual;
        const int lag = mutual.Estimate(work, maxLag, nullptr, nullptr, 0);
        // No minimum of the mutual information gives 0, which is no delay.
        s_.tau = lag > 0 ? lag : 1;
        if (work.size() <= 60)
            return zero;
    }
    // With a fixed region no dimension searches for one, so the K2 length has to come from the
    // caller before the first sweep.
    if (s_.fixedScalingRegion)
        savedK2Length_ = s_.logLForK2;
    if (output_) {
        output_->AppendText("\r\n");
        output_->TableRow("", kTableOpen);
        output_->TableRow("Dim\t  min\t  max\t  D2\t  r\t  K2(2)", kTableHeader);
    }
    // All dimensions in one sweep when they share the vectors: not when the
    // spacing follows the dimension, nor when every distance is kept.
    const std::size_t n = work.size();
    const bool together = !s_.exactD2 && !(s_.adjustVectorSpacing && end > s_.embeddingStart);
    const int perSweep = together ? DimensionsPerSweep(s_.accuracy) : 1;
    Step step = Step::Next;
    for (int m = s_.embeddingStart; m <= end && step == Step::Next;) {
        // Summed in long long so that a large group size cannot overflow int. Dimensions 1 to 10
        // in groups of 4 run as 1 to 4, 5 to 8 and 9 to 10.
        const int last = static_cast<int>(std::min<long long>(end, static_cast<long long>(m) + perSweep - 1));
        step = Sweep(m, last, work.data(), n, lowPerDim, highPerDim);
        m = last + 1;
    }
    SettleShortShare(work.data());
    EndTable();
    // Only a stop gets this note; an end for another reason is not reported as one.
    if (step == Step::End && StopRequested() && output_)
        AppendStoppedRunNote(*output_, dimensionsDone_, end - s_.embeddingStart + 1, "dimensions");
    if (step == Step::End)
        return zero;
    D2Result result;
    Finish(result, summary, lowPerDim, highPerDim);
    return result;
}

}  // namespace

// Returns the name of the first setting out of range, or an empty string when all are within
// bounds. The number of focus points counts only for the pointwise method.
std::string InvalidD2Setting(const D2Settings& s, bool pointwise)
{
    if (s.embeddingStart < 1)
        return "minimum dimension";
    if (s.embeddingEnd < s.embeddingStart)
        return "maximum dimension";
    if (s.tau < 1)
        return "time spacing delay";
    if (s.vectorSpacing < 1)
        return "vector spacing";
    // More bins than this cannot be held by every worker thread.
    if (s.accuracy < 1 || s.accuracy > kLargestAccuracy)
        return "accuracy";
    if (s.theilerWindow < 0)
        return "Theiler-Window";
    if (pointwise && s.focusPoints < 1)
        return "number of focus points";
    return {};
}

D2Result CalculateD2(const Series& series, D2Settings& settings, std::vector<double>& logLMinPerDim,
                     std::vector<double>& logLMaxPerDim, D2SummaryRecord& summary, int runType, TOutput* output,
                     platform::Static* statusLine, int quiet, int showProgress, const D2RunOptions& options)
{
    // Cleared first, since a Stop left over from an earlier run would end this one at its first
    // look.
    gStopRequested = 0;
    summary.Clear();
    // A copy, so that raising the delay for the check does not change the caller's settings.
    D2Settings probe = settings;
    if (runType == kD2ShuffledSurrogate || runType == kD2PhaseSurrogate)
        probe.tau = std::max(probe.tau, 1);  // the surrogate run estimates its own delay
    const std::string invalid = InvalidD2Setting(probe, false);
    if (!invalid.empty()) {
        if (!quiet)
            SayInvalidSetting(options.progressParent, invalid);
        return D2Result();
    }
    // The settings are within their bounds: an allocation that fails now is
    // memory running out, not a setting to refuse.
    const std::size_t size = static_cast<std::size_t>(settings.embeddingEnd) + 1;
    if (logLMinPerDim.size() < size)
        logLMinPerDim.resize(size, kNoRegion);
    if (logLMaxPerDim.size() < size)
        logLMaxPerDim.resize(size, kNoRegion);
    D2Run run(settings, output, statusLine, quiet, showProgress, options);
    return run.Run(series, logLMinPerDim, logLMaxPerDim, summary, runType);
}
