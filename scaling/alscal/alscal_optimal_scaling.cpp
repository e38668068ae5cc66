// Optimal scaling: squared distances of the configuration, disparities by
// measurement level and conditionality, their normalisation and SSTRESS;
// and what every solution does before its first iteration.
#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

#include "scaling/alscal/alscal_numerics.h"
#include "scaling/alscal/alscal_state.h"
#include "scaling/alscal/f2c_io.h"

using alscal_io::Line;

namespace {

// Cells of a partition and how many partitions the cell order is cut into.
long long PartitionLength(const AlscalState& g) { return g.nwc == 2 ? g.S : g.C; }
// The two functions must agree so that count times length covers g.T cells. With row-conditional
// data (nwc 2), S = 4 and ns = 2 there are 8 partitions of 4 cells, one per row of each matrix;
// otherwise there is one partition of g.C cells per matrix.
int PartitionCount(const AlscalState& g) { return g.nwc == 2 ? g.ns * g.S : g.ns; }

// Cells between two asks for Stop in the passes over a partition.
constexpr long long kCellsBetweenStopAsks = 1 << 16;

// Sorts the 1-based cell numbers in position by ascending data value and leaves data as it is. The
// sort is not stable, so cells of equal value come out in no promised order; tie handling must not
// rely on it.
void ShellSort(const float* data, int* position, long long n)
{
    // The keys are pulled out once in the order of position and then moved in step with it, so the
    // inner loop compares neighbours in key without going through position to data.
    std::vector<float> key;
    key.reserve(static_cast<std::size_t>(n));
    for (long long k = 0; k < n; ++k) {
        if (k % kCellsBetweenStopAsks == 0)
            AlscalStopIfAskedBeforeIterating();
        key.push_back(data[position[k] - 1]);
    }
    // The gap halves down to 1, for example 5, 2, 1 for n = 10, and the last pass is a plain
    // insertion sort that guarantees the order. With n of 0 or 1 the first gap is 0 and nothing is
    // done.
    for (long long gap = n / 2; gap >= 1; gap /= 2)
        for (long long i = gap; i < n; ++i) {
            if (i % kCellsBetweenStopAsks == 0)
                AlscalStopIfAskedBeforeIterating();
            const float kv = key[static_cast<std::size_t>(i)];
            const int pv = position[i];
            long long j = i;
            while (j >= gap && key[static_cast<std::size_t>(j - gap)] > kv) {
                key[static_cast<std::size_t>(j)] = key[static_cast<std::size_t>(j - gap)];
                position[j] = position[j - gap];
                j -= gap;
            }
            key[static_cast<std::size_t>(j)] = kv;
            position[j] = pv;
        }
}

// Cell order and tie blocks (ordinal data) or category numbers (nominal
// data), made once in the first solution.
void PrepareOrder()
{
    AlscalState& g = gAlscal;
    const long long len = PartitionLength(g);
    const int parts = PartitionCount(g);
    // Tie blocks of all partitions share one list and are numbered from 1. Partition p owns the
    // numbers from tieBounds[p] up to, but not including, tieBounds[p + 1], so equal bounds mean
    // that it has no ties.
    g.tieBounds.assign(static_cast<std::size_t>(parts) + 1, 1);
    g.tieBlocks.clear();
    // The order of every cell of the data, zeroed a piece at a time: the
    // whole is as large as the matrix.
    g.order.clear();
    g.order.reserve(static_cast<std::size_t>(g.T));
    while (g.order.size() < static_cast<std::size_t>(g.T)) {
        AlscalStopIfAskedBeforeIterating();
        g.order.resize(std::min(g.order.size() + static_cast<std::size_t>(kCellsBetweenStopAsks),
                                static_cast<std::size_t>(g.T)),
                       0);
    }
    g.categories.assign(static_cast<std::size_t>(parts), 0);
    // Array 1 still holds the data here. AlscalOptimalScaling later writes the disparities over
    // it, which is why the order has to be made before the first scaling and is kept for later
    // solutions.
    const float* data = g.Array(1);
    int next = 1;
    for (int p = 0; p < parts; ++p) {
        const float* pd = data + p * len;
        int* ord = g.order.data() + p * len;
        // Cell numbers in the order count from 1 within the partition, not within the whole
        // matrix. AlscalOrdinalPartition takes the first n places of this order as the cells with
        // data and the rest as missing.
        if (g.ndtyp == 3) {
            for (long long k = 0; k < len; ++k) {
                if (k % kCellsBetweenStopAsks == 0)
                    AlscalStopIfAskedBeforeIterating();
                ord[k] = static_cast<int>(k + 1);
            }
            ShellSort(pd, ord, len);
            long long k = 0;
            bool full = false;
            while (k < len && !full) {
                long long e = k + 1;
                while (e < len && pd[ord[e] - 1] == pd[ord[k] - 1])
                    ++e;
                // A value that occurs once needs no tie handling, so only runs of two or more are
                // stored, as a pair of 1-based start and length. Sorted data 2, 5, 5, 7 gives the
                // single pair 2, 2.
                if (e - k >= 2) {
                    if (next >= g.ndmx - 1) {
                        Line("(/,' ALSCAL FATAL ERROR:    COMPUTATIONS TERMINATED')").Report();
                        Line("(8X,'MAXIMUM NUMBER OF TIE-BLOCKS EXCEEDS',I6)").I(g.ndmx).Report();
                        full = true;
                        break;
                    }
                    g.tieBlocks.push_back(static_cast<int>(k + 1));
                    g.tieBlocks.push_back(static_cast<int>(e - k));
                    ++next;
                }
                k = e;
            }
        } else if (g.ndtyp == 4) {
            // Categories are numbered in order of first appearance; a cell
            // of every value may be a category of its own, so the numbers
            // are looked up by value. Equal values compare as == does
            // (0 and -0 alike), and every NaN is a category of its own.
            std::unordered_map<float, int> number;
            bool anyMissing = false;
            for (long long k = 0; k < len; ++k) {
                if (k % kCellsBetweenStopAsks == 0)
                    AlscalStopIfAskedBeforeIterating();
                // Missing cells carry -1 until the pass is over, because their category takes the
                // number after the last real one and that is not known before.
                if (pd[k] == kAlscalMissing) {
                    ord[k] = -1;
                    anyMissing = true;
                    continue;
                }
                // emplace leaves an existing entry alone and returns it, so a repeated value gets
                // its first number back; the size is read before the insertion. The data 5, 7, 5
                // become categories 1, 2, 1.
                ord[k] = number.emplace(pd[k], static_cast<int>(number.size()) + 1).first->second;
            }
            int count = static_cast<int>(number.size());
            // All missing cells of the partition share the highest category: two distinct values
            // plus a missing cell give count 3, with the missing cell in 3. AlscalOptimalScaling
            // relies on the missing category being the last.
            if (anyMissing) {
                ++count;
                for (long long k = 0; k < len; ++k)
                    if (ord[k] == -1)
                        ord[k] = count;
            }
            g.categories[static_cast<std::size_t>(p)] = count;
        }
        g.tieBounds[static_cast<std::size_t>(p) + 1] = next;
    }
}

// Pool-adjacent-violators on values[0..n), in place.
template <class Heed>
void MonotoneRegression(float* values, long long n, Heed heed)
{
    // Each pool is kept as sum and count rather than as a mean, so merging two pools is exact up
    // to the rounding of the sums, and means are taken only for comparing and for the output.
    std::vector<double> sum;
    std::vector<long long> count;
    sum.reserve(static_cast<std::size_t>(n));
    count.reserve(static_cast<std::size_t>(n));
    for (long long k = 0; k < n; ++k) {
        heed(k);
        sum.push_back(values[k]);
        count.push_back(1);
        // A merged pool can fall below the one before it, hence a loop and not a single test.
        // Values 1, 3, 2 end as pools 1 and 5/2, written back as 1, 2.5, 2.5. Each merge removes a
        // pool, so the work grows linearly with n.
        while (sum.size() > 1 && sum.back() / count.back() < sum[sum.size() - 2] / count[count.size() - 2]) {
            sum[sum.size() - 2] += sum.back();
            count[count.size() - 2] += count.back();
            sum.pop_back();
            count.pop_back();
        }
    }
    long long k = 0;
    for (std::size_t b = 0; b < sum.size(); ++b) {
        const float mean = static_cast<float>(sum[b] / count[b]);
        for (long long c = 0; c < count[b]; ++c)
            values[k++] = mean;
    }
}

// Interval transformation in squared-distance units over one partition.
void Lint(const float* x, const float* D, float* disparity, long long n)
{
    // Fits y = a x + b in two stages: a linear regression on the root distances gives a start,
    // then Newton steps minimise the sum of (y * y - D) squared. If the fitted line would not give
    // non-negative, non-decreasing y over the data, a one-parameter fit replaces it.
    AlscalState& g = gAlscal;
    float x0 = x[0];
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    long long valid = 0;
    for (long long k = 0; k < n; ++k) {
        x0 = std::min(x0, x[k]);
        if (x[k] == kAlscalMissing)
            continue;
        // A squared distance can be negative when weights are, so it is cut at 0 before the root.
        const double d = std::sqrt(std::max(D[k], 0.0f));
        sx += x[k];
        sy += d;
        sxx += static_cast<double>(x[k]) * x[k];
        sxy += x[k] * d;
        ++valid;
    }
    double a = 0, b = 0;
    // The denominator is 0 when the valid data are all equal; the start is then slope 0 with the
    // mean root distance as intercept. With no valid cell both stay 0.
    const double den = valid * sxx - sx * sx;
    if (valid > 0 && den != 0) {
        a = (valid * sxy - sx * sy) / den;
        b = (sy - a * sx) / valid;
    } else if (valid > 0) {
        b = sy / valid;
    }
    auto F = [&](double aa, double bb) {
        double f = 0;
        for (long long k = 0; k < n; ++k) {
            if (x[k] == kAlscalMissing)
                continue;
            const double y = aa * x[k] + bb;
            const double e = y * y - D[k];
            f += e * e;
        }
        return f;
    };
    double f = F(a, b);
    for (int iteration = 0; iteration < 50; ++iteration) {
        double ga = 0, gb = 0, haa = 0, hab = 0, hbb = 0;
        for (long long k = 0; k < n; ++k) {
            if (x[k] == kAlscalMissing)
                continue;
            // With e = y * y - D, the derivative of e * e by y is 4 * e * y and the second
            // derivative is 4 * (2 * y * y + e), which is h. Multiplying by x for the slope and by
            // 1 for the intercept gives gradient and Hessian.
            const double y = a * x[k] + b, e = y * y - D[k], h = 4 * (2 * y * y + e);
            ga += 4 * e * y * x[k];
            gb += 4 * e * y;
            haa += h * x[k] * x[k];
            hab += h * x[k];
            hbb += h;
        }
        const double det = haa * hbb - hab * hab;
        // Without an invertible Hessian there is no Newton step, and the current line is kept.
        // This is also the way out when every cell is missing, as all the sums are then 0.
        if (det == 0)
            break;
        const double sa = -(hbb * ga - hab * gb) / det, sb = -(haa * gb - hab * ga) / det;
        // This is the gradient times the inverse Hessian times the gradient, about twice the fall
        // in f that the step promises; the test at the end of the loop stops once it has become
        // negligible.
        const double gHg = -(ga * sa + gb * sb);
        double t = 1;
        bool accepted = false, stop = false;
        // The step is halved until f falls, starting from the full Newton step.
        for (int point = 1; point <= 20; ++point, t /= 2) {
            const double na = a + t * sa, nb = b + t * sb, nf = F(na, nb);
            if (nf < f) {
                a = na;
                b = nb;
                f = nf;
                accepted = true;
                break;
            }
            // An unchanged f means that nothing more can be gained at this precision. At the 20th
            // point, where t is 1/524288, the step is taken whatever f is, and in both cases the
            // refinement ends.
            if (nf == f || point == 20) {
                a = na;
                b = nb;
                f = nf;
                stop = true;
                break;
            }
        }
        if (stop || !accepted)
            break;
        if (0.5 * std::sqrt(gHg) <= 1e-4)
            break;
    }
    // Squaring keeps the order of the data only while y is not negative. With a non-negative slope
    // it is enough to test the smallest x: for a = 2, b = -1 and x0 = 1 the line starts at 1, and
    // x = 3 gives the disparity 25.
    if (a >= 0 && a * x0 + b >= 0) {
        for (long long k = 0; k < n; ++k) {
            const double y = a * x[k] + b;
            disparity[k] = x[k] == kAlscalMissing ? kAlscalMissing : static_cast<float>(y * y);
        }
        if (g.debug > 0)
            Line("(' LINT: POSITIVE EST+++SLOPE=',E15.5,'INTERCEPT=',E15.5)").F(static_cast<float>(a)).F(static_cast<float>(b)).Report();
        return;
    }
    // The fallback is c * (x - v) squared. A negative slope takes v = 0, a ratio fit; a line that
    // only dips below zero at the low end takes v = x0, so that the smallest value maps to 0 and
    // order is kept. Data 2 and 4 with v = 2 give 0 and 4c.
    const double v = a < 0 ? 0.0 : x0;
    // The flag limits the warning to once per run, as this function is entered for each partition;
    // AlscalOptions clears it.
    if (a < 0 && !g.negativeSlopeWarned) {
        g.negativeSlopeWarned = true;
        Line("(/,' ALSCAL WARNING: A LINEAR TRANSFORMATION OF YOUR DATA HAS NEGATIVE SLOPE.')").Report();
        Line("(T18,'THE MEASUREMENT LEVEL HAS BEEN CHANGED TO RATIO ON',/,T18,"
             "'THIS ITERATION AND WILL BE CHANGED BACK TO INTERVAL ON',/,T18,"
             "'THE NEXT.  THIS MAY RESULT IN DIVERGENCE.  IF SO,',/,T18,"
             "'REANALYZE YOUR DATA WITH A DIFFERENT MEASUREMENT LEVEL.',/,T18,"
             "'IN ALL CASES YOU SHOULD CHECK THE OPTIONS OF THE',/,T18,'ANALYSIS, PARTICULARLY THE SIMILAR OPTION.')")
            .Report();
    }
    double num = 0, den4 = 0;
    for (long long k = 0; k < n; ++k) {
        if (x[k] == kAlscalMissing)
            continue;
        const double s = (x[k] - v) * (x[k] - v);
        num += D[k] * s;
        den4 += s * s;
    }
    // The least-squares factor of D on s. It is 0 when each valid x equals v, since nothing is
    // left to scale.
    const double c = den4 > 0 ? num / den4 : 0.0;
    for (long long k = 0; k < n; ++k)
        disparity[k] = x[k] == kAlscalMissing ? kAlscalMissing : static_cast<float>(c * (x[k] - v) * (x[k] - v));
    if (g.debug > 0)
        Line("(' LINT: NEGATIVE EST---SLOPE=',E15.5,'INTERCEPT=',E15.5)").F(static_cast<float>(c)).F(static_cast<float>(v)).Report();
}

// x to the power e: the powers 0 and 1 without pow, whose results for them
// are exact (1 and x), as a cell's powers are taken for every cell of every
// scaling.
double PowerOf(double x, int e)
{
    if (e == 0)
        return 1.0;
    if (e == 1)
        return x;
    return std::pow(x, e);
}

// Least-squares polynomial of the data fitted to the squared distances.
void Regression(const float* x, const float* D, float* disparity, long long n)
{
    AlscalState& g = gAlscal;
    // With a constant the terms start at power 0, otherwise at power 1: g.ndeg = 2 gives 1, x, x *
    // x or just x, x * x. The coefficients, rhs and the power buffer share this numbering.
    const int constant = g.npoly == 1 ? 1 : 0;
    const int size = g.ndeg + constant;
    std::vector<float> normal(static_cast<std::size_t>(size) * size, 0.0f);
    std::vector<double> rhs(static_cast<std::size_t>(size), 0.0), acc(static_cast<std::size_t>(size) * size, 0.0);
    // The cell's powers, taken once for the terms that use them.
    std::vector<double> power(static_cast<std::size_t>(size));
    const auto powers = [&](float value) {
        for (int a = 0; a < size; ++a)
            power[static_cast<std::size_t>(a)] = PowerOf(static_cast<double>(value), a + 1 - constant);
    };
    double sxd = 0, sxx = 0;
    for (long long k = 0; k < n; ++k) {
        if (x[k] == kAlscalMissing)
            continue;
        sxd += static_cast<double>(x[k]) * D[k];
        sxx += static_cast<double>(x[k]) * x[k];
        powers(x[k]);
        for (int a = 0; a < size; ++a) {
            const double pa = power[static_cast<std::size_t>(a)];
            rhs[static_cast<std::size_t>(a)] += pa * D[k];
            for (int b = 0; b < size; ++b)
                acc[static_cast<std::size_t>(b) * size + a] += pa * power[static_cast<std::size_t>(b)];
        }
    }
    // The products are summed in double and rounded once at the end, because AlscalInvert works on
    // a float matrix.
    for (std::size_t c = 0; c < acc.size(); ++c)
        normal[c] = static_cast<float>(acc[c]);
    std::vector<double> coef(static_cast<std::size_t>(size), 0.0);
    // A failed inversion leaves the matrix part-way, so the other branch must not read normal and
    // works from sxd and sxx, which were gathered for it in the same pass.
    if (AlscalInvert(normal.data(), size, size)) {
        for (int a = 0; a < size; ++a)
            for (int b = 0; b < size; ++b)
                coef[static_cast<std::size_t>(a)] += normal[static_cast<std::size_t>(b) * size + a] * rhs[static_cast<std::size_t>(b)];
    } else {
        // Singular normal equations: the ratio fit through the origin.
        std::fill(coef.begin(), coef.end(), 0.0);
        // The index of the linear term is 1 behind a constant and 0 without one, which is the
        // value of constant itself. It exists only while g.ndeg is at least 1.
        coef[static_cast<std::size_t>(constant)] = sxx > 0 ? sxd / sxx : 0.0;
    }
    for (long long k = 0; k < n; ++k) {
        if (x[k] == kAlscalMissing) {
            disparity[k] = kAlscalMissing;
            continue;
        }
        powers(x[k]);
        double y = 0;
        for (int a = 0; a < size; ++a)
            y += coef[static_cast<std::size_t>(a)] * power[static_cast<std::size_t>(a)];
        // A disparity stands for a squared distance, so a polynomial that goes below zero is cut
        // off there.
        disparity[k] = y < 0 ? 0.0f : static_cast<float>(y);
    }
}

}  // namespace

// Monotone regression of the distances in copy on the data order. It treats ties according to nps,
// pools violators and writes back by cell number. The values are gathered before disparity is
// written, so copy and disparity may be the same array, as the caller here passes them. With nps 2
// it also rearranges order inside tie blocks, and that new order stays for the next call.
void AlscalOrdinalPartition(int* order, const int* blocks, int firstBlock, int endBlock, long long n, long long len,
                            int nps, float* copy, float* disparity, const std::function<void()>& heedStop)
{
    const auto heed = [&heedStop](long long step) {
        if (heedStop && step % kCellsBetweenStopAsks == 0)
            heedStop();
    };
    long long untied = 0;
    for (int b = firstBlock; b < endBlock; ++b) {
        const int first = blocks[2 * (b - 1)];
        const int blockLength = blocks[2 * (b - 1) + 1];
        // Places after n belong to missing cells, so a block that starts there is a tie among
        // missing values and must not be averaged or sorted.
        if (first > n)
            continue;
        int* block = order + (first - 1);
        const long long before = untied;
        untied += blockLength;
        // Blocks differ in length, so Stop is asked when the running total passes a multiple of
        // 65536: going from 60000 to 70000 cells asks, going from 1000 to 2000 does not.
        if (heedStop && before / kCellsBetweenStopAsks != untied / kCellsBetweenStopAsks)
            heedStop();
        if (nps == 2) {
            // Tied cells may receive different disparities here. Putting them in order of their
            // distances leaves no violation within the block, so the tie itself costs no stress.
            std::stable_sort(block, block + blockLength, [&](int u, int v) { return copy[u - 1] < copy[v - 1]; });
        } else {
            double s = 0;
            for (int k = 0; k < blockLength; ++k)
                s += copy[block[k] - 1];
            // Tied cells must end with one disparity. Giving them their mean distance first
            // ensures it, because equal neighbours are pooled together or not at all.
            const float mean = static_cast<float>(s / blockLength);
            for (int k = 0; k < blockLength; ++k)
                copy[block[k] - 1] = mean;
        }
    }
    // Filled as it is made (no zeroing of the whole first): a partition
    // may hold every cell of the matrix.
    std::vector<float> values;
    values.reserve(static_cast<std::size_t>(n));
    for (long long k = 0; k < n; ++k) {
        heed(k);
        values.push_back(copy[order[k] - 1]);
    }
    MonotoneRegression(values.data(), n, heed);
    // From here on the disparities change: no more asks.
    for (long long k = 0; k < n; ++k)
        disparity[order[k] - 1] = values[static_cast<std::size_t>(k)];
    for (long long k = n; k < len; ++k)
        disparity[order[k] - 1] = kAlscalMissing;
}

// Compares disparities with squared distances over n cells, stride apart. Formula 1 divides the
// squared error by the raw sum of squares, formula 2 by the sum about the mean: disparities 1, 3
// against distances 2, 2 give 2/10 and 2/2. The result is the squared stress, without a root, and
// the call also changes disparity.
void AlscalFitMeasure(float* disparity, const float* distance, long long n, long long stride, int formula,
                      float& stress2, float& alienation)
{
    double sd = 0, sdd = 0, sx = 0, sxx = 0, sxy = 0, se = 0;
    long long valid = 0;
    for (long long k = 0; k < n; ++k) {
        float& dh = disparity[k * stride];
        const float d2 = distance[k * stride];
        if (dh == kAlscalMissing) {
            // Missing cells take over the distance, so they add no error now and hold an ordinary
            // number for whatever reads the disparities next.
            dh = d2;
            continue;
        }
        ++valid;
        sd += dh;
        sdd += static_cast<double>(dh) * dh;
        sx += d2;
        sxx += static_cast<double>(d2) * d2;
        sxy += static_cast<double>(dh) * d2;
        se += (static_cast<double>(dh) - d2) * (static_cast<double>(dh) - d2);
    }
    // A single cell can be matched exactly and has no variance, so both measures are 0.
    if (valid <= 1) {
        stress2 = 0;
        alienation = 0;
        return;
    }
    const double denominator = formula == 2 ? sdd - sd * sd / valid : sdd;
    stress2 = denominator > 0 ? static_cast<float>(se / denominator) : 0.0f;
    const double vd = sdd - sd * sd / valid, vx = sxx - sx * sx / valid, cxy = sxy - sd * sx / valid;
    // If either side is constant there is no correlation to take; r2 is then 0 and the alienation
    // 1.
    const double r2 = vd > 0 && vx > 0 ? cxy * cxy / (vd * vx) : 0.0;
    alienation = static_cast<float>(1 - r2);
}

// Fills array 2 in the cell order that the partitions assume. Symmetric data hold the lower
// triangle by rows, (2,1), (3,1), (3,2) and so on, 6 cells for S = 4; other data hold full rows
// with the diagonal. The order must match the data's, as cells are paired by index alone.
void AlscalSquaredDistances(const std::function<void()>& heedStop)
{
    AlscalState& g = gAlscal;
    const int S = g.S, r = g.r;
    float* distance = g.Array(2);
    const float* X = g.Array(7);
    const float* W = g.Array(8);
    const float* U = g.Array(9);
    long long cell = 0;
    for (int m = 1; m <= g.ns; ++m)
        for (int i = g.Symmetric() ? 2 : 1; i <= S; ++i) {
            if (heedStop)
                heedStop();
            for (int j = 1; j <= (g.Symmetric() ? i - 1 : S); ++j, ++cell) {
                double s = 0;
                for (int k = 1; k <= r; ++k) {
                    const double dk = static_cast<double>(X[static_cast<long long>(k - 1) * S + (i - 1)]) -
                                      X[static_cast<long long>(k - 1) * S + (j - 1)];
                    double w = 1;
                    // The weight uses the row stimulus i alone for U, so the distance from i to j
                    // can differ from the one from j to i.
                    if (g.nwe == 2)
                        w = static_cast<double>(W[static_cast<long long>(k - 1) * g.ns + (m - 1)]) *
                            U[static_cast<long long>(k - 1) * S + (i - 1)];
                    s += w * dk * dk;
                }
                distance[cell] = static_cast<float>(s);
            }
        }
}

// One scaling step: distances from the present configuration, then disparities by measurement
// level, then normalisation and g.sstress. Array 3 is scratch. Old disparities are replaced only
// after the last point where Stop is heard, so a Stop leaves them whole.
void AlscalOptimalScaling(const std::function<void()>& heedStop)
{
    AlscalState& g = gAlscal;
    const int S = g.S;
    float* disparity = g.Array(1);
    float* distance = g.Array(2);
    float* copy = g.Array(3);
    bool distanceCopy = false;
    // A negative first count is a one-time request: its sign is restored here, and this call ends
    // early with missing disparities set to the distances, no normalisation and an SSTRESS of 0.
    if (!g.validCount.empty() && g.validCount[0] < 0) {
        g.validCount[0] = -g.validCount[0];
        distanceCopy = true;
    }
    // 1. Squared distances in cell order.
    AlscalSquaredDistances(heedStop);
    const long long len = PartitionLength(g);
    const int parts = PartitionCount(g);
    // Such rows cannot be fitted and copy their distances, which adds no stress. Partition numbers
    // run through the matrices, so the row is found by remainder: p = 7 with S = 6 is row 2 of the
    // second matrix.
    auto rowPassThrough = [&](int p) {
        if (g.nwc != 2)
            return false;
        const int i = p % S + 1;
        return g.validCount[static_cast<std::size_t>(p)] <= 1 || (g.Rectangular() && i <= g.ncol);
    };
    if (g.ndtyp == 1 || g.ndtyp == 2) {
        // Array 1 now holds disparities, so the metric fits have to read the data again from the
        // scratch unit on each call.
        alscal_io::Rewind(alscal_io::kScratchData);
        // The data of the whole matrix, read in pieces with Stop heard
        // between them; the disparities are untouched until all is read.
        alscal_io::ReadRecord(alscal_io::kScratchData, copy, g.T, heedStop);
        alscal_io::Rewind(alscal_io::kScratchData);
        const bool lint = g.ndeg == 1 && g.npoly == 1;
        // Lint takes the data as they are and squares its own line. Regression fits squared
        // distances directly and so needs squared data; the missing mark is left unsquared so that
        // later tests still recognise it.
        if (!lint)
            for (long long c = 0; c < g.T; ++c)
                if (copy[c] != kAlscalMissing)
                    copy[c] *= copy[c];
        for (int p = 0; p < parts; ++p) {
            float* dp = disparity + p * len;
            const float* xp = copy + p * len;
            const float* Dp = distance + p * len;
            if (rowPassThrough(p)) {
                std::copy(Dp, Dp + len, dp);
                continue;
            }
            if (lint)
                Lint(xp, Dp, dp, len);
            else
                Regression(xp, Dp, dp, len);
        }
    } else if (g.ndtyp == 4) {
        for (int p = 0; p < parts; ++p) {
            const int count = g.categories[static_cast<std::size_t>(p)];
            std::vector<double> sum(static_cast<std::size_t>(count) + 1, 0.0);
            std::vector<long long> members(static_cast<std::size_t>(count) + 1, 0);
            const int* cat = g.order.data() + p * len;
            const float* Dp = distance + p * len;
            float* dp = disparity + p * len;
            bool anyMissing = false;
            for (long long k = 0; k < len; ++k) {
                sum[static_cast<std::size_t>(cat[k])] += Dp[k];
                ++members[static_cast<std::size_t>(cat[k])];
                if (g.missingFlag[static_cast<std::size_t>(p * len + k)] != 0)
                    anyMissing = true;
            }
            for (long long k = 0; k < len; ++k) {
                const std::size_t c = static_cast<std::size_t>(cat[k]);
                // Each cell gets the mean distance of its category: distances 4 and 6 in one
                // category both become 5. Only categories met in this partition are looked up, so
                // members[c] is at least 1.
                dp[k] = static_cast<float>(sum[c] / members[c]);
                if (anyMissing && g.nps == 1 && cat[k] == count)
                    dp[k] = kAlscalMissing;
            }
        }
    } else {
        std::copy(distance, distance + g.T, copy);
        // Each partition leaves its disparities in its own part of the copy,
        // which it has read by then; they replace the old ones only once
        // every partition is done, so that a Stop heard in a later one
        // leaves all as they were.
        for (int p = 0; p < parts; ++p) {
            // The sign of a count can carry a request, so only its size is used as the number of
            // cells with data.
            const long long n = std::abs(g.validCount[static_cast<std::size_t>(p)]);
            int* ord = g.order.data() + p * len;
            float* cp = copy + p * len;
            AlscalOrdinalPartition(ord, g.tieBlocks.data(), g.tieBounds[static_cast<std::size_t>(p)],
                                   g.tieBounds[static_cast<std::size_t>(p) + 1], n, len, g.nps, cp, cp, heedStop);
        }
        std::copy(copy, copy + parts * len, disparity);
    }
    if (distanceCopy) {
        for (long long c = 0; c < g.T; ++c)
            if (disparity[c] == kAlscalMissing)
                disparity[c] = distance[c];
        g.sstress = 0;
        return;
    }
    const int formula = g.Rectangular() ? 2 : 1;
    double accumulator = 0;
    for (int p = 0; p < parts; ++p) {
        float* dp = disparity + p * len;
        const float* Dp = distance + p * len;
        // Normalisation by formula 2 stretches the disparities about the mean distance md.
        // Distances 1, 3 with disparities 1.5, 2.5 give f = 2 / 1 = 2 and new disparities 1, 3.
        if (g.Rectangular()) {
            double md = 0, mh = 0;
            long long n = 0;
            for (long long k = 0; k < len; ++k)
                if (dp[k] != kAlscalMissing) {
                    md += Dp[k];
                    mh += dp[k];
                    ++n;
                }
            if (n > 0) {
                md /= n;
                mh /= n;
                double num = 0, den = 0;
                for (long long k = 0; k < len; ++k)
                    if (dp[k] != kAlscalMissing) {
                        num += (Dp[k] - md) * (Dp[k] - md);
                        den += (dp[k] - mh) * (Dp[k] - md);
                    }
                if (den != 0) {
                    const double f = num / den;
                    for (long long k = 0; k < len; ++k)
                        if (dp[k] != kAlscalMissing)
                            dp[k] = static_cast<float>((1 - f) * md + f * dp[k]);
                }
            }
        } else {
            // For formula 1 this factor minimises the stress ratio over all scalings of the
            // disparities. Distances 2, 4 with disparities 3, 3 give f = 20 / 18. A zero
            // denominator leaves them unscaled.
            double num = 0, den = 0;
            for (long long k = 0; k < len; ++k)
                if (dp[k] != kAlscalMissing) {
                    num += static_cast<double>(Dp[k]) * Dp[k];
                    den += static_cast<double>(Dp[k]) * dp[k];
                }
            if (den != 0) {
                const float f = static_cast<float>(num / den);
                for (long long k = 0; k < len; ++k)
                    if (dp[k] != kAlscalMissing)
                        dp[k] *= f;
            }
        }
        // This has to follow the normalisation, which skips missing cells by their mark, because
        // the call overwrites the mark with distances. The two partition fields keep the values of
        // the last partition.
        AlscalFitMeasure(dp, Dp, len, 1, formula, g.partitionStress2, g.partitionAlienation);
        accumulator += g.partitionStress2;
    }
    g.sstress = static_cast<float>(std::sqrt(accumulator / g.Partitions()));
}

// Runs once per solution: prints the history heading, makes the order on solution 1 and takes a
// first scaling unless the model is unweighted with ratio data. g.secondPass stays false on each
// early return.
void AlscalStartScaling(int solution)
{
    AlscalState& g = gAlscal;
    g.secondPass = false;
    Line("(A80,//,' ITERATION HISTORY FOR THE',I2,'  DIMENSIONAL SOLUTION')").A(g.titleField).I(g.r).Report();
    Line("(' SSTRESS (IN SQUARED DISTANCES) FORMULA',I2,' IS USED.',///,6X,'ITERATION',6X,'SSTRESS',6X,"
         "'IMPROVEMENT',/)")
        .I(g.Rectangular() ? 2 : 1)
        .Report();
    if (solution == 1)
        PrepareOrder();
    if (g.nwe == 0 && g.ndtyp == 1)
        return;
    AlscalOptimalScaling(AlscalStopIfAskedBeforeIterating);
    // Initial codes above 1 mean that the start was read in. The second pass is asked for only
    // with a computed start, data that are not rectangular, and a weighted model or an SSTRESS of
    // at least 0.5; only then is iteration 0 printed.
    if (g.Rectangular() || (g.nwe == 0 && g.sstress < 0.5f) || g.initx > 1 || g.initw > 1 || g.initws > 1 ||
        g.initxc > 1)
        return;
    Line("(10X,'0',2X,F15.5)").F(g.sstress).Twice();
    g.secondPass = true;
}
