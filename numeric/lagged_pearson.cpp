#include "numeric/lagged_pearson.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>
#include <vector>

#include "numeric/fourier_transform.h"
#include "numeric/missing_value.h"
#include "numeric/pumped_step.h"
#include "numeric/stat_record.h"

namespace {

using Complex = std::complex<double>;

constexpr double kEpsilon = std::numeric_limits<double>::epsilon();
// Round-off of one FFT correlation per element, in units of epsilon times
// log2 of the length times |u|·|v| (the two inputs' Euclidean norms). The
// largest ratio measured over noisy, smooth, spiky, trending, random-walk
// and all-ones inputs from 2^13 to 2^21 points was 0.19; the bound takes ten
// times that.
constexpr double kFftRoundOff = 2.0;
// A transformed r is kept when its error bound stays below this, half the
// 1e-12 that the comparison with direct sums allows.
constexpr double kTrustedBound = 5e-13;
// Ranges this short are summed directly: the transforms would cost more.
constexpr std::size_t kShortRange = 256;
// Pair operations between two calls of the progress callback.
constexpr std::size_t kPairsPerCall = std::size_t{1} << 16;
// Elements of a stage's loop between two looks at a Stop.
constexpr std::size_t kPartElements = std::size_t{1} << 16;

// A series as the correlations read it: its values and their deviations
// from the mean of its valid values, each scaled by a power of two into
// [-1, 1] (exactly, so r does not change), and 0 at a gap; where its leading
// and trailing stretches of equal valid values end. The transforms take the
// deviations; sums over few pairs take the values themselves, since
// deviations from the whole series' mean are rounded to the scale of the
// whole series, which can be far above the spread of those pairs.
struct CentredSeries {
    std::vector<double> value;
    std::vector<double> deviation;
    std::vector<double> valid;  // 1 or 0
    std::size_t leadingEqualEnd = 0;     // the valid values before it are all equal
    std::size_t trailingEqualStart = 0;  // the valid values from it on are all equal
};

CentredSeries Centre(const Series& s, std::size_t n)
{
    CentredSeries c;
    c.value.assign(n, 0.0);
    c.deviation.assign(n, 0.0);
    c.valid.assign(n, 0.0);
    std::vector<double>& v = c.deviation;
    double largest = 0, count = 0;
    for (std::size_t j = 0; j < n; ++j) {
        const double value = StorableValue(s[j]);  // read rule
        if (IsMissing(value))
            continue;
        v[j] = value;
        c.valid[j] = 1;
        count += 1;
        largest = std::max(largest, std::fabs(value));
    }
    // Leading and trailing stretches of equal valid values.
    std::size_t j = 0;
    while (j < n && c.valid[j] == 0)
        ++j;
    const std::size_t first = j;
    while (j < n && (c.valid[j] == 0 || v[j] == v[first]))
        ++j;
    c.leadingEqualEnd = j;
    std::size_t t = n;
    while (t > 0 && c.valid[t - 1] == 0)
        --t;
    const std::size_t last = t;
    while (t > 0 && (c.valid[t - 1] == 0 || v[t - 1] == v[last - 1]))
        --t;
    c.trailingEqualStart = last == 0 ? 0 : t;
    if (count == 0)
        return c;

    // Everything in units of a power of two near the largest magnitude, so
    // that neither the sums nor a deviation of values near the largest
    // doubles (of both signs) leave the doubles: the mean by a sum, then one
    // correction pass about it.
    int exponent = 0;
    std::frexp(largest, &exponent);
    for (std::size_t i = 0; i < n; ++i)
        c.value[i] = std::ldexp(v[i], -exponent);
    double sum = 0;
    for (std::size_t i = 0; i < n; ++i)
        sum += c.value[i];
    double mean = sum / count;
    double correction = 0;
    for (std::size_t i = 0; i < n; ++i)
        correction += c.valid[i] * (c.value[i] - mean);
    mean += correction / count;

    double spread = 0;
    for (std::size_t i = 0; i < n; ++i) {
        v[i] = c.valid[i] != 0 ? c.value[i] - mean : 0.0;
        spread = std::max(spread, std::fabs(v[i]));
    }
    if (spread > 0) {
        std::frexp(spread, &exponent);
        for (double& d : v)
            d = std::ldexp(d, -exponent);
    }
    return c;
}

// r of lag k summed over its pairs: the deviations from the first pair's
// values first (all 0 exactly when a side is constant), then about their
// mean.
double DirectLag(const CentredSeries& a, const CentredSeries& b, std::size_t n, std::size_t k)
{
    const std::size_t pairs = n - k;
    const double* da = a.value.data();
    const double* db = b.value.data() + k;
    const double* va = a.valid.data();
    const double* vb = b.valid.data() + k;
    std::size_t first = 0;
    while (first < pairs && va[first] * vb[first] == 0)
        ++first;
    if (first == pairs)
        return kNotComputedCorrelation;
    const double a0 = da[first], b0 = db[first];
    double count = 0, sa = 0, sb = 0;
    for (std::size_t j = first; j < pairs; ++j) {
        const double w = va[j] * vb[j];
        count += w;
        sa += w * (da[j] - a0);
        sb += w * (db[j] - b0);
    }
    if (count < 2)
        return kNotComputedCorrelation;
    // The means stay relative to the first pair: a0 + sa / count rounded to
    // the scale of a0 could be far coarser than the pairs' spread.
    const double ma = sa / count, mb = sb / count;
    double qa = 0, qb = 0, c = 0;
    if (sa == 0 || sb == 0) {
        // A side whose values all equal the first pair's is constant.
        for (std::size_t j = first; j < pairs; ++j) {
            const double w = va[j] * vb[j];
            qa += w * (da[j] - a0) * (da[j] - a0);
            qb += w * (db[j] - b0) * (db[j] - b0);
        }
        if (qa == 0 || qb == 0)
            return kNotComputedCorrelation;
        qa = qb = 0;
    }
    for (std::size_t j = first; j < pairs; ++j) {
        const double w = va[j] * vb[j];
        const double x = w * ((da[j] - a0) - ma), y = w * ((db[j] - b0) - mb);
        qa += x * x;
        qb += y * y;
        c += x * y;
    }
    if (!(qa > 0) || !(qb > 0))
        return kNotComputedCorrelation;
    return std::clamp(c / std::sqrt(qa * qb), -1.0, 1.0);
}

// A power of two near a / b (1 when either is 0), to balance two real
// inputs packed into one complex transform.
double Balance(double a, double b)
{
    if (!(a > 0) || !(b > 0))
        return 1.0;
    return std::exp2(std::round(std::log2(a / b)));
}

double Norm(const double* v, std::size_t m)
{
    double s = 0;
    for (std::size_t j = 0; j < m; ++j)
        s += v[j] * v[j];
    return std::sqrt(s);
}

// The sums over the pairs (a[j], b[k0 + j + t]) of one block of lags
// t = 0 .. T, j < m - t, and an absolute error bound of each.
struct BlockSums {
    std::vector<double> count, sa, sb, saa, sbb, sab;
    double countError = 0, saError = 0, sbError = 0, saaError = 0, sbbError = 0, sabError = 0;
};

// Transform work of one block: three complex arrays of the FFT length.
class BlockTransforms {
public:
    static constexpr int kStages = 8;

    // Correlations of a[0, m) with b[k0, k0 + m) by FFT, in kStages stages.
    // asked(k) moves the bar to stage k and returns true to stop (the sums
    // are then incomplete and the result false); it is asked after each
    // stage, and with the stage in hand as the windows are served meanwhile.
    bool Run(const CentredSeries& a, const CentredSeries& b, std::size_t k0, std::size_t m, std::size_t T,
             BlockSums& sums, const std::function<bool(int stage)>& asked)
    {
        std::size_t length = 2;
        while (length < m + T)
            length *= 2;
        M_ = length;
        // Each stage passes over arrays of millions of values: it runs on a
        // worker while the messages are served. A Stop heard meanwhile ends
        // the stage at its next part: the stage's loops look at the flag,
        // and its transforms between their passes.
        int done = 0;
        const ProgressPoll* heard = nullptr;  // the poll of the stage that runs on the worker
        auto stage = [&](const std::function<void()>& work) {
            bool unstopped = true;
            if (M_ < kPumpedStepElements)
                work();
            else
                unstopped = RunStoppableStep(
                    M_,
                    [&](const ProgressPoll& poll) {
                        heard = &poll;
                        const FourierStopScope scope(poll);
                        work();
                    },
                    [&] { return asked(done); });
            heard = nullptr;
            return unstopped && !asked(++done);
        };
        auto stopped = [&heard] { return heard && (*heard)(0); };
        double na = 0, nb = 0, ua = 0, ub = 0, qa = 0, qb = 0;
        const bool filled = stage([&] {
            // Fresh pages of the six arrays cost more than filling them:
            // they are taken a part at a time.
            for (auto* v : {&maskRe_, &maskIm_, &devRe_, &devIm_, &sqRe_, &sqIm_}) {
                v->clear();
                v->reserve(M_);
                while (v->size() < M_ && !stopped())
                    v->resize(std::min(M_, v->size() + kPartElements), 0.0);
            }
            if (stopped())
                return;
            const double* da = a.deviation.data();
            const double* db = b.deviation.data() + k0;
            const double* va = a.valid.data();
            const double* vb = b.valid.data() + k0;
            // Each range about its own mean: later blocks see parts of the series
            // whose level can lie far from the whole series' mean, and the
            // transforms' round-off grows with the ranges' sums of squares.
            double countA = 0, countB = 0, sumA = 0, sumB = 0;
            for (std::size_t j = 0; j < m; ++j) {
                countA += va[j];
                countB += vb[j];
                sumA += da[j];
                sumB += db[j];
            }
            const double meanA = countA > 0 ? sumA / countA : 0.0, meanB = countB > 0 ? sumB / countB : 0.0;
            for (std::size_t j = 0; j < m; ++j) {
                const double u = va[j] * (da[j] - meanA), v = vb[j] * (db[j] - meanB);
                maskRe_[j] = va[j];
                maskIm_[j] = vb[j];
                devRe_[j] = u;
                devIm_[j] = v;
                sqRe_[j] = u * u;
                sqIm_[j] = v * v;
            }
            na = Norm(maskRe_.data(), m);
            nb = Norm(maskIm_.data(), m);
            ua = Norm(devRe_.data(), m);
            ub = Norm(devIm_.data(), m);
            qa = Norm(sqRe_.data(), m);
            qb = Norm(sqIm_.data(), m);
        });
        if (!filled)
            return false;

        // Forward: one complex transform per a-side and b-side pair of inputs.
        const double maskScale = Balance(na, nb), devScale = Balance(ua, ub), sqScale = Balance(qa, qb);
        if (!stage([&] { Forward(maskRe_, maskIm_, maskScale); }) ||
            !stage([&] { Forward(devRe_, devIm_, devScale); }) || !stage([&] { Forward(sqRe_, sqIm_, sqScale); }))
            return false;

        // Spectra of the products, two real correlations per complex array.
        const double e = kFftRoundOff * kEpsilon * std::log2(static_cast<double>(M_));
        const double nN = na * nb, nSA = ua * nb, nSB = na * ub, nSAA = qa * nb, nSBB = na * qb, nSAB = ua * ub;
        const double lambdaSq = Balance(nSAA, nSBB), lambdaDev = Balance(nSA, nSB), lambdaMix = Balance(nSAB, nN);
        return stage([&] {
                   for (std::size_t f = 0; f <= M_ / 2; ++f) {
                       if (f % kPartElements == 0 && stopped())
                           return;
                       const std::size_t g = (M_ - f) % M_;
                       const auto [MA, MB] = Split(maskRe_, maskIm_, f, g, maskScale);
                       const auto [DA, DB] = Split(devRe_, devIm_, f, g, devScale);
                       const auto [QA, QB] = Split(sqRe_, sqIm_, f, g, sqScale);
                       Store(sqRe_, sqIm_, f, g, std::conj(QA) * MB, std::conj(MA) * QB, lambdaSq);
                       Store(devRe_, devIm_, f, g, std::conj(DA) * MB, std::conj(MA) * DB, lambdaDev);
                       Store(maskRe_, maskIm_, f, g, std::conj(DA) * DB, std::conj(MA) * MB, lambdaMix);
                   }
               }) &&
               stage([&] { Inverse(sqRe_, sqIm_, lambdaSq, T, sums.saa, sums.sbb); }) &&
               stage([&] { Inverse(devRe_, devIm_, lambdaDev, T, sums.sa, sums.sb); }) && stage([&] {
                   Inverse(maskRe_, maskIm_, lambdaMix, T, sums.sab, sums.count);
                   sums.saaError = e * (nSAA + lambdaSq * nSBB);
                   sums.sbbError = sums.saaError / lambdaSq;
                   sums.saError = e * (nSA + lambdaDev * nSB);
                   sums.sbError = sums.saError / lambdaDev;
                   sums.sabError = e * (nSAB + lambdaMix * nN);
                   sums.countError = sums.sabError / lambdaMix;
               });
    }

private:
    // re + i·scale·im, transformed in place.
    void Forward(std::vector<double>& re, std::vector<double>& im, double scale)
    {
        if (scale != 1.0)
            for (double& v : im)
                v *= scale;
        MixedRadixFft(re.data(), im.data(), static_cast<int>(M_), -1);
    }

    // The transforms at f and g = -f of the two real inputs packed as
    // re + i·scale·im.
    static std::pair<Complex, Complex> Split(const std::vector<double>& re, const std::vector<double>& im,
                                             std::size_t f, std::size_t g, double scale)
    {
        const Complex zf(re[f], im[f]), zg(re[g], -im[g]);  // zg: the conjugate at -f
        return {(zf + zg) * 0.5, (zf - zg) * Complex(0.0, -0.5 / scale)};
    }

    // p + i·lambda·q at f, and at -f the same of the conjugates (both
    // correlations are real).
    static void Store(std::vector<double>& re, std::vector<double>& im, std::size_t f, std::size_t g, Complex p,
                      Complex q, double lambda)
    {
        const Complex at = p + Complex(0.0, lambda) * q;
        const Complex mirror = std::conj(p) + Complex(0.0, lambda) * std::conj(q);
        re[f] = at.real();
        im[f] = at.imag();
        re[g] = mirror.real();
        im[g] = mirror.imag();
    }

    void Inverse(std::vector<double>& re, std::vector<double>& im, double lambda, std::size_t T,
                 std::vector<double>& p, std::vector<double>& q)
    {
        if (MixedRadixFft(re.data(), im.data(), static_cast<int>(M_), 1) != 0)
            return;  // stopped: the stage says so
        const double scale = 1.0 / static_cast<double>(M_);
        p.resize(T + 1);
        q.resize(T + 1);
        for (std::size_t t = 0; t <= T; ++t) {
            p[t] = re[t] * scale;
            q[t] = im[t] * scale / lambda;
        }
    }

    std::size_t M_ = 0;
    std::vector<double> maskRe_, maskIm_, devRe_, devIm_, sqRe_, sqIm_;
};

// r of one lag from the block's sums, or NaN when its error bound is above
// the trusted one.
double FromSums(const BlockSums& s, std::size_t t)
{
    const double count = std::round(s.count[t]);
    const double sa = s.sa[t], sb = s.sb[t];
    const double ma = sa / count, mb = sb / count;
    const double qa = s.saa[t] - sa * ma, qb = s.sbb[t] - sb * mb;
    const double c = s.sab[t] - sa * mb;
    const double round = 4 * kEpsilon;
    const double qaError = s.saaError + 2 * std::fabs(ma) * s.saError + round * (s.saa[t] + std::fabs(sa * ma));
    const double qbError = s.sbbError + 2 * std::fabs(mb) * s.sbError + round * (s.sbb[t] + std::fabs(sb * mb));
    const double cError = s.sabError + std::fabs(mb) * s.saError + std::fabs(ma) * s.sbError +
                          round * (std::fabs(s.sab[t]) + std::fabs(sa * mb));
    if (!(qa > qaError) || !(qb > qbError))
        return std::nan("");
    const double lowA = qa - qaError, lowB = qb - qbError;
    const double r = c / std::sqrt(qa * qb);
    const double bound = (cError + 0.5 * std::fabs(c) * (qaError / lowA + qbError / lowB)) / std::sqrt(lowA * lowB);
    if (!(bound <= kTrustedBound))
        return std::nan("");
    return std::clamp(r, -1.0, 1.0);
}

// Blocks of lags [k0, k0 + T]: each correlates a[0, n - k0) with
// b[k0, n), and every lag in it keeps at least half of that range as pairs.
struct Block {
    std::size_t k0, T;
};

std::vector<Block> PlanBlocks(std::size_t n, std::size_t last)
{
    std::vector<Block> blocks;
    for (std::size_t k0 = 1; k0 <= last;) {
        const std::size_t m = n - k0;
        const std::size_t T = m < kShortRange ? last - k0 : std::min(m / 2, last - k0);
        blocks.push_back({k0, T});
        k0 += T + 1;
    }
    return blocks;
}

}  // namespace

bool LaggedPearson(const Series& x, const Series& y, std::size_t largestLag, Series& r, const LagProgress& progress)
{
    r.clear();
    if (largestLag == 0)
        return true;
    const std::size_t n = std::min(x.size(), y.size());
    auto report = [&progress](double share) {
        return progress && progress(static_cast<int>(std::min(share, 1.0) * 100.0));
    };
    // The centred series are new arrays of the whole length: made while the
    // windows are served.
    CentredSeries a, bOwn;
    RunPumpedStep(n, [&] { a = Centre(x, n); });
    if (report(0))
        return false;
    if (&x != &y) {
        RunPumpedStep(n, [&] { bOwn = Centre(y, n); });
        if (report(0))
            return false;
    }
    const CentredSeries& b = &x == &y ? a : bOwn;

    r.assign(largestLag + 1, kNotComputedCorrelation);
    if (n < 2)
        return true;
    // Lags from n - 1 on have one pair or none.
    const std::size_t last = std::min(largestLag, n - 2);
    r[0] = DirectLag(a, b, n, 0);

    const std::vector<Block> blocks = PlanBlocks(n, last);
    double totalWork = 0, doneWork = 0;
    for (const Block& block : blocks)
        totalWork += static_cast<double>(n - block.k0 + block.T);
    std::size_t sincePairs = 0;
    auto direct = [&](std::size_t k) {
        sincePairs += n - k;
        if (sincePairs >= kPairsPerCall) {
            sincePairs = 0;
            if (report(doneWork / totalWork))
                return false;
        }
        r[k] = DirectLag(a, b, n, k);
        return true;
    };

    BlockTransforms transforms;
    BlockSums sums;
    for (const Block& block : blocks) {
        const std::size_t m = n - block.k0;
        const double work = static_cast<double>(m + block.T);
        if (m < kShortRange) {
            for (std::size_t k = block.k0; k <= block.k0 + block.T; ++k)
                if (!direct(k))
                    return r.clear(), false;
        } else {
            // Lags whose x or y side lies inside a stretch of equal values
            // are not computable and need no sums.
            const bool done = transforms.Run(a, b, block.k0, m, block.T, sums, [&](int stage) {
                return report((doneWork + work * stage / BlockTransforms::kStages) / totalWork);
            });
            if (!done)
                return r.clear(), false;
            for (std::size_t t = 0; t <= block.T; ++t) {
                const std::size_t k = block.k0 + t;
                if (n - k <= a.leadingEqualEnd || k >= b.trailingEqualStart)
                    continue;
                const double value = sums.countError < 0.25 ? FromSums(sums, t) : std::nan("");
                if (std::isnan(value)) {
                    if (!direct(k))
                        return r.clear(), false;
                } else {
                    r[k] = value;
                }
            }
        }
        doneWork += work;
        if (report(doneWork / totalWork))
            return r.clear(), false;
    }
    return true;
}
