#include "numeric/distributions.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <optional>
#include <vector>

#include "numeric/checked_integer.h"
#include "numeric/message_pump.h"
#include "numeric/warning_message.h"
#include "numeric/work_poll.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kPiNineDecimals = 3.141592654;
constexpr double kTwoOverPi = 0.6366197722844561;
constexpr double kTinyDenominator = 1e-30;
constexpr double kFractionAccuracy = 1e-14;

// The clock is read every 4096 terms, not per term: with 90,000 degrees of
// freedom the reading cost thirty times the sum itself.
constexpr long long kTermsPerPump = 4096;
inline bool PumpDue(double k) { return (static_cast<long long>(k) & (kTermsPerPump - 1)) == 0; }

}  // namespace

double StudentTCdfSeries(double t, double df, bool pump, WorkPoll* work)
{
    const double theta = std::atan2(t, std::sqrt(df));
    const double s = std::sin(theta);
    const double c = std::cos(theta);
    const double c2 = c * c;
    // Every 4096 terms: the messages, and the work's poll told of the terms.
    const auto due = [pump, work](double k) {
        if (!PumpDue(k))
            return false;
        if (pump)
            PumpMessages();
        return work && work->Ask(kTermsPerPump, 0);
    };
    double a;
    double terms = 0;
    if (df / 2.0 != std::floor(df / 2.0)) {
        double sum = 0;
        if (df > 1) {
            double term = 1;
            sum = 1;
            for (double k = 1; 2 * k <= df - 3; ++k) {
                term *= (2 * k) / (2 * k + 1) * c2;
                sum += term;
                terms = k;
                if (due(k))
                    break;
            }
        }
        a = 2 * theta / kPiNineDecimals + (df > 1 ? kTwoOverPi * s * c * sum : 0.0);
    } else {
        double term = 1;
        double sum = 1;
        for (double k = 1; 2 * k <= df - 2; ++k) {
            term *= (2 * k - 1) / (2 * k) * c2;
            sum += term;
            terms = k;
            if (due(k))
                break;
        }
        a = s * sum;
    }
    // The terms since the last 4096.
    if (work)
        work->Ask(static_cast<long long>(terms) & (kTermsPerPump - 1), 0);
    // The series may round a hair beyond [-1, 1] for large |t|; a CDF above
    // 1 would make every tail taken as 1 minus it negative ("-0.000000").
    return std::clamp((1 + a) / 2, 0.0, 1.0);
}

namespace {

// Smallest t (to a relative 1e-12) with tail(t) <= p, searched from t0 upwards
// by doubling and then bisection; -1 when the tail never gets that small.
template <class Tail>
double BracketAndBisect(Tail tail, double p, double t0)
{
    double low = t0, high = std::max(2 * t0, 1.0);
    while (tail(high) > p) {
        low = high;
        high *= 2;
        if (high > 1e300)
            return -1;
    }
    for (int i = 0; i < 200 && high - low > 1e-12 * high; ++i) {
        const double mid = (low + high) / 2;
        if (tail(mid) > p)
            low = mid;
        else
            high = mid;
    }
    return high;
}

// The step search of TQuantile: unit steps up, then ever finer steps down
// and up; the result lies one step beyond the last point evaluated.
double StepSearchQuantile(double p, double df)
{
    if (!(p > 0 && p <= 0.5))
        return -1;
    auto tail = [df](double t) { return 1 - TDistributionCdf(t, df); };
    double t = 0, u = 0.5;
    int steps = 0;
    while (u > p) {
        u = tail(t);
        t += 1;
        // Beyond a million unit steps (one or two degrees of freedom and a
        // tiny p, or a tail the series cannot resolve) bracket instead.
        if (++steps > 1000000 && u > p)
            return BracketAndBisect(tail, p, t);
    }
    const double fineSteps[] = {0.1, 0.01, 1e-3, 1e-4, 1e-5, 1e-6, 1e-7};
    for (int i = 0; i < 7; ++i) {
        const bool down = i % 2 == 0;
        const double step = fineSteps[i];
        for (int guard = 0; (down ? u < p : u > p) && guard < 100000; ++guard) {
            u = tail(t);
            t += down ? -step : step;
        }
    }
    for (int guard = 0; u > p && guard < 100000; ++guard) {
        u = tail(t);
        t += 1e-8;
    }
    return t;
}

double LogFactorialSum(int n)
{
    double sum = 0;
    for (int i = 1; i <= n; ++i)
        sum += std::log(static_cast<double>(i));
    return sum;
}

// One step of the modified Lentz method for a continued fraction term an/(bn + ...):
// updates c and d (kept away from 0) and returns the factor for the fraction.
double LentzStep(double an, double bn, double& c, double& d)
{
    d = an * d + bn;
    if (std::fabs(d) < kTinyDenominator)
        d = kTinyDenominator;
    c = bn + an / c;
    if (std::fabs(c) < kTinyDenominator)
        c = kTinyDenominator;
    d = 1 / d;
    return d * c;
}

std::string Fixed6(double v)
{
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed, 6);
    return std::string(buffer, result.ptr);
}

}  // namespace

double NormalTwoSidedP(double z)
{
    const double a = std::fabs(z);
    if (a <= 7)
        return ChiSquarePApprox(z * z, 1);
    const double z2 = z * z;
    return std::exp(-z2 / 2) * (1 - 1 / z2 + 3 / (z2 * z2)) / (std::sqrt(kPi / 2) * a);
}

double NormalQuantile(double p)
{
    static const double a[] = {-3.969683028665376e+01, 2.209460984245205e+02, -2.759285104469687e+02,
                               1.383577518672690e+02,  -3.066479806614716e+01, 2.506628277459239e+00};
    static const double b[] = {-5.447609879822406e+01, 1.615858368580409e+02, -1.556989798598866e+02,
                               6.680131188771972e+01, -1.328068155288572e+01};
    static const double c[] = {-7.784894002430293e-03, -3.223964580411365e-01, -2.400758277161838e+00,
                               -2.549732539343734e+00, 4.374664141464968e+00,  2.938163982698783e+00};
    static const double d[] = {7.784695709041462e-03, 3.224671290700398e-01, 2.445134137142996e+00,
                               3.754408661907416e+00};
    constexpr double low = 0.02425, high = 0.97575;
    errno = 0;
    if (!(p >= 0 && p <= 1)) {
        errno = EDOM;
        return 0;
    }
    if (p == 0) {
        errno = ERANGE;
        return -HUGE_VAL;
    }
    if (p == 1) {
        errno = ERANGE;
        return HUGE_VAL;
    }
    auto tailFormula = [&](double q) {
        return (((((c[0] * q + c[1]) * q + c[2]) * q + c[3]) * q + c[4]) * q + c[5]) /
               ((((d[0] * q + d[1]) * q + d[2]) * q + d[3]) * q + 1);
    };
    if (p < low)
        return tailFormula(std::sqrt(-2 * std::log(p)));
    if (p > high)
        return -tailFormula(std::sqrt(-2 * std::log(1 - p)));
    const double q = p - 0.5;
    const double r = q * q;
    return (((((a[0] * r + a[1]) * r + a[2]) * r + a[3]) * r + a[4]) * r + a[5]) * q /
           (((((b[0] * r + b[1]) * r + b[2]) * r + b[3]) * r + b[4]) * r + 1);
}

double UpperNormalQuantile(double p) { return -NormalQuantile(p); }

double TDistributionCdf(double t, double df) { return StudentTCdfSeries(std::fabs(t), df, true); }

double TQuantile(double p, double df) { return StepSearchQuantile(p, df); }

double TQuantile999(double p) { return StepSearchQuantile(p, 999); }

double TQuantileBisection(double p, double df)
{
    // The two-sided tail is matched to twice the smaller tail of p.
    const double target = 2 * std::min(p, 1 - p);
    double h = 0.5;
    for (double step = 0.25; step > 1e-6; step /= 2) {
        const double t = 1 / h - 1;
        const double tail = 2 * (1 - StudentTCdfSeries(t, df, true));
        h += tail > target ? -step : step;
    }
    const double t = 1 / h - 1;
    return p < 0.5 ? -t : t;
}

double NormalQuantileByT(double p) { return TQuantileBisection(p, 999999); }

double ChiSquarePApprox(double x, double df)
{
    x = std::fabs(x);
    if (x > 1000 || df > 1000) {
        const double c = 2 / (9 * df);
        const double z = (std::cbrt(x / df) + c - 1) / std::sqrt(c);
        const double h = NormalTwoSidedP(z) / 2;
        // The side follows z: between the median (just below df) and df,
        // "x > df" would pick the wrong side of 0.5.
        return z > 0 ? h : 1 - h;
    }
    double term = std::exp(-x / 2);
    if (std::fmod(df, 2.0) == 1.0)
        term *= std::sqrt(2 * x / kPi);
    for (double d = df; d >= 2; d -= 2)
        term = term * x / d;
    double sum = term;
    double k = df;
    do {
        k += 2;
        term = term * x / k;
        sum += term;
    } while (term > 1e-15 * sum);
    return 1 - sum;
}

double ChiSquarePValue(double x, double df)
{
    const double a = df / 2, y = x / 2;
    double lg;
    if (a + 1 > y)
        return 1 - GammaPSeries(a, y, lg);
    return GammaQContinuedFraction(a, y, lg);
}

double ChiSquareCdf(double x, double df)
{
    const double a = df / 2, y = x / 2;
    double lg;
    if (a + 1 > y)
        return GammaPSeries(a, y, lg);
    return 1 - GammaQContinuedFraction(a, y, lg);
}

double ChiSquareCdfSeries(double x, double df)
{
    double sum = 1, term = 1;
    for (double k = 1; k < 100000; ++k) {
        term *= x / (df + 2 * k);
        sum += term;
        if (term <= 1e-8)
            break;
    }
    double gammaHalf = 1;
    if (std::fmod(df, 2.0) == 0.0) {
        for (double f = df / 2 - 1; f > 1; --f)
            gammaHalf *= f;
    } else {
        for (double f = df / 2 - 1; f > 0; --f)
            gammaHalf *= f;
        gammaHalf *= 1.772453851;
    }
    return sum * (2 * x / df) * std::pow(x, df / 2 - 1) / (std::pow(2.0, df / 2) * std::exp(x / 2) * gammaHalf);
}

double FTestP(double variance1, double variance2, int df1, int df2, int largerOnTop)
{
    if (variance1 == 0 && variance2 == 0)
        return 0;
    double f, nu1, nu2;
    if (!largerOnTop || variance1 > variance2) {
        f = variance1 / variance2;
        nu1 = df1;
        nu2 = df2;
    } else {
        f = variance2 / variance1;
        nu1 = df2;
        nu2 = df1;
    }
    return IncompleteBeta(nu2 / 2, nu1 / 2, nu2 / (nu2 + nu1 * f));
}

double LogGamma(double x)
{
    static const double cof[] = {76.18009172947146,     -86.50532032941677,    24.01409824083091,
                                 -1.231739572450155,    0.1208650973866179e-2, -0.5395239384953e-5};
    double y = x;
    double tmp = x + 5.5;
    tmp -= (x + 0.5) * std::log(tmp);
    double series = 1.000000000190015;
    for (double c : cof)
        series += c / ++y;
    return -tmp + std::log(2.5066282746310007 * series / x);
}

double GammaPSeries(double a, double x, double& logGammaA)
{
    logGammaA = LogGamma(a);
    if (x <= 0)
        return 0;
    double ap = a;
    double term = 1 / a;
    double sum = term;
    for (int n = 1; n <= 1000; ++n) {
        ++ap;
        term *= x / ap;
        sum += term;
        if (std::fabs(term) < std::fabs(sum) * kFractionAccuracy)
            break;
    }
    // Without convergence the partial sum is the best value there is.
    return sum * std::exp(-x + a * std::log(x) - logGammaA);
}

double GammaQContinuedFraction(double a, double x, double& logGammaA)
{
    logGammaA = LogGamma(a);
    double b = x + 1 - a;
    double c = 1 / kTinyDenominator;
    double d = 1 / b;
    double h = d;
    for (int i = 1; i <= 1000; ++i) {
        const double an = -i * (i - a);
        b += 2;
        const double delta = LentzStep(an, b, c, d);
        h *= delta;
        if (std::fabs(delta - 1) < kFractionAccuracy)
            break;
    }
    return std::exp(-x + a * std::log(x) - logGammaA) * h;
}

double GammaQ(double a, double x)
{
    double lg;
    if (x < a + 1)
        return 1 - GammaPSeries(a, x, lg);
    return GammaQContinuedFraction(a, x, lg);
}

namespace {

// The continued fraction of the incomplete beta function by Lentz's method,
// stopped once a step changes it by less than the accuracy asked for.
double BetaContinuedFraction(double a, double b, double x, int maxSteps, double accuracy)
{
    const double qab = a + b, qap = a + 1, qam = a - 1;
    double c = 1;
    double d = 1 - qab * x / qap;
    if (std::fabs(d) < kTinyDenominator)
        d = kTinyDenominator;
    d = 1 / d;
    double h = d;
    for (int m = 1; m <= maxSteps; ++m) {
        const int m2 = 2 * m;
        h *= LentzStep(m * (b - m) * x / ((qam + m2) * (a + m2)), 1, c, d);
        const double delta = LentzStep(-(a + m) * (qab + m) * x / ((a + m2) * (qap + m2)), 1, c, d);
        h *= delta;
        if (std::fabs(delta - 1) < accuracy)
            break;
    }
    return h;
}

}  // namespace

double IncompleteBetaContinuedFraction(double a, double b, double x)
{
    return BetaContinuedFraction(a, b, x, 300, kFractionAccuracy);
}

double IncompleteBeta(double a, double b, double x)
{
    if (x <= 0)
        return 0;
    if (x >= 1)
        return 1;
    const double front =
        std::exp(LogGamma(a + b) - LogGamma(a) - LogGamma(b) + a * std::log(x) + b * std::log(1 - x));
    if (x < (a + 1) / (a + b + 2))
        return front * IncompleteBetaContinuedFraction(a, b, x) / a;
    return 1 - front * IncompleteBetaContinuedFraction(b, a, 1 - x) / b;
}

double CorrelationPValue(double r, double n)
{
    if (n < 3)
        return -1;
    if (r >= 0.99999999 || -r >= 0.99999999)
        return 0;
    const double t = r * std::sqrt((n - 2) / (1 - r * r));
    return 1 - TDistributionCdf(std::fabs(t), n - 2);
}

namespace {

// The continued fraction of the incomplete beta function, to the last
// digits: with a of half a million it takes some thousand steps.
double BetaFractionToTheEnd(double a, double b, double x)
{
    return BetaContinuedFraction(a, b, x, 100000, 1e-16);
}

// log Gamma(a) - log Gamma(a + 1/2): for large a from Stirling's series of
// both, whose leading terms cancel in closed form, as the difference of two
// log-gammas of some millions would keep only ten digits.
double LogGammaHalfStep(double a)
{
    if (a < 10)
        return std::lgamma(a) - std::lgamma(a + 0.5);
    static const double kStirling[] = {1.0 / 12, -1.0 / 360, 1.0 / 1260, -1.0 / 1680, 1.0 / 1188};
    double d = 0.5 - 0.5 * std::log(a) - a * std::log1p(0.5 / a);
    double pa = 1 / a, pb = 1 / (a + 0.5);
    const double a2 = pa * pa, b2 = pb * pb;
    for (double c : kStirling) {
        d += c * (pa - pb);
        pa *= a2;
        pb *= b2;
    }
    return d;
}

// I_x(a, 1/2) with y = 1 - x given apart, so that both keep their digits.
double RegularisedBetaHalf(double a, double x, double y)
{
    if (x <= 0)
        return 0;
    if (y <= 0)
        return 1;
    constexpr double kLogGammaHalf = 0.57236494292470008;  // log sqrt(pi)
    const double b = 0.5;
    const double front = std::exp(a * std::log1p(-y) + b * std::log(y) - kLogGammaHalf - LogGammaHalfStep(a));
    if (x < (a + 1) / (a + b + 2))
        return front * BetaFractionToTheEnd(a, b, x) / a;
    return 1 - front * BetaFractionToTheEnd(b, a, y) / b;
}

}  // namespace

double CorrelationPValueEstimate(double r, double n)
{
    if (n < 3)
        return -1;
    if (r >= 0.99999999 || -r >= 0.99999999)
        return 0;
    const double df = n - 2;
    const double t = std::fabs(r * std::sqrt(df / (1 - r * r)));
    // The upper tail of Student's t is half the incomplete beta function at
    // df / (df + t^2); the series of odd degrees of freedom takes pi to nine
    // decimals in its angle term, which moves its tail by theta times the
    // difference of the reciprocals.
    double p = RegularisedBetaHalf(df / 2, df / (df + t * t), t * t / (df + t * t)) / 2;
    if (df / 2.0 != std::floor(df / 2.0))
        p -= std::atan2(t, std::sqrt(df)) * (1 / kPiNineDecimals - 1 / kPi);
    return std::clamp(p, 0.0, 1.0);
}

double FisherZ(double r)
{
    if (r == 1)
        r = 0.9999999999;
    return 0.5 * std::log((1 + r) / (1 - r));
}

double CompareCorrelations(double r1, double n1, double r2, double n2)
{
    if (r1 < -1 || r1 > 1 || r2 < -1 || r2 > 1 || n1 == 0 || n2 == 0)
        return -1;
    const double s2 = 1 / (n1 - 3) + 1 / (n2 - 3);
    if (s2 < 0) {
        ShowWarningMessage("N is to small!");
        return -1;
    }
    const double s = std::sqrt(s2);
    if (s == 0) {
        ShowWarningMessage("SD is 0!");
        return -1;
    }
    return 1 - TDistributionCdf(std::fabs(FisherZ(r1) - FisherZ(r2)) / s, 90000);
}

double CompareDependentCorrelations(double rBC, double rAB, double rAC, double n)
{
    if (n == 0)
        return -1;
    const double d = 1 - rAB * rAB - rAC * rAC - rBC * rBC + 2 * rAB * rAC * rBC;
    const double m = (rAB + rAC) / 2;
    const double t2 = (rAB - rAC) * (rAB - rAC) * (n - 1) * (1 + rBC) /
                      (2 * d * (n - 1) / (n - 3) + m * m * std::pow(1 - rBC, 3));
    // Inconsistent correlations or too few cases leave no t to test.
    if (n - 3 < 1 || !(t2 >= 0) || !std::isfinite(t2))
        return -1;
    return 1 - TDistributionCdf(std::sqrt(t2), n - 3);
}

double FisherExactTest(double n1, double n2, double p1, double p2, WorkPoll* work)
{
    if (p1 == p2)
        return 1;
    if (!(n1 > 0 && n2 > 0))
        return -1;
    const double total = n1 + n2;
    if (total <= 1000) {
        const double k1 = std::ceil(n1 * p1 - 0.49);
        const double k2 = std::ceil(n2 * p2 - 0.49);
        const double k = k1 + k2;
        double sum = 0;
        bool abandoned = false;
        auto addTerm = [&](double m) {
            if (k - m < 0 || n1 - m < 0 || n2 - (k - m) < 0)
                return;
            const double term = HypergeometricProbability(total, k, n1, m);
            if (term == -1)
                abandoned = true;
            else
                sum += term;
        };
        if (p1 < p2 && k1 < 0)
            return 0;
        if (p1 > p2 && k1 > n1)
            return 0;
        const bool inside = k1 >= std::max(0.0, k - n2) && k1 <= std::min(k, n1);
        if (inside) {
            // The tail's terms from the observed table outwards, each from
            // the one before by the ratio of neighbouring probabilities:
            // one set of binomial coefficients per test instead of one per
            // term, and the largest term first, so none underflows early.
            double term = HypergeometricProbability(total, k, n1, k1);
            abandoned = term == -1;
            if (p1 < p2) {
                const double low = std::max(0.0, k - n2);
                for (double m = k1; !abandoned && m >= low && term > 0; --m) {
                    sum += term;
                    term *= m * (n2 - k + m) / ((k - m + 1) * (n1 - m + 1));
                }
            } else {
                const double high = std::min(k, n1);
                for (double m = k1; !abandoned && m <= high && term > 0; ++m) {
                    sum += term;
                    term *= (k - m) * (n1 - m) / ((m + 1) * (n2 - k + m + 1));
                }
            }
        } else if (p1 < p2) {
            for (double m = 0; m <= k1 && !abandoned; ++m)
                addTerm(m);
        } else {
            for (double m = n1; m >= k1 && !abandoned; --m)
                addTerm(m);
        }
        // The tail has at most as many terms as the smaller group has cases.
        if (work)
            work->Ask(static_cast<std::int64_t>(std::min(n1, n2)) + 1, 0);
        if (!abandoned)
            return sum <= 0.5 ? 2 * sum : 1;
    }
    const double diff = p1 - p2;
    const double h = (1 / n1 + 1 / n2) / 2;
    // The continuity correction moves the difference towards 0, never past it.
    const double corrected = std::copysign(std::max(std::fabs(diff) - h, 0.0), diff);
    const double pooled = (n1 * p1 + n2 * p2) / total;
    const double v = pooled * (1 - pooled);
    const double z = corrected / std::sqrt(v / n1 + v / n2) * std::sqrt((total - 1) / total);
    return 2 * (1 - StudentTCdfSeries(std::fabs(z), 90000, true, work));
}

double FisherExactFromRates(double n1, double n2, double p1, double p2)
{
    if (p1 == p2)
        return 1;
    // The cells are whole numbers of cases; counts that no int holds
    // (typed or computed) make no table.
    const std::optional<int> cases1 = TruncatedTo<int>(n1), cases2 = TruncatedTo<int>(n2),
                             hits1 = TruncatedTo<int>(std::ceil(n1 * p1 - 0.49)),
                             hits2 = TruncatedTo<int>(std::ceil(n2 * p2 - 0.49)), all = TruncatedTo<int>(n1 + n2);
    if (!cases1 || !cases2 || !hits1 || !hits2 || !all || *hits1 < 0 || *hits2 < 0 || *hits1 > *cases1 ||
        *hits2 > *cases2)
        return -1;
    const int k1 = *hits1, k2 = *hits2;
    const int f1 = *cases1 - k1;
    const int f2 = *cases2 - k2;
    const int total = *all;
    if (total <= 0 || f1 > total - f2)
        return -1;
    const int failures = f1 + f2;
    // ln n! as the running sum ln 1 + ... + ln n, the same partial sums as
    // LogFactorial, kept in a table so that each table costs no new summing.
    std::vector<double> logFactorial(total + 1, 0.0);
    for (int i = 1; i <= total; ++i)
        logFactorial[i] = logFactorial[i - 1] + std::log(static_cast<double>(i));
    auto logTable = [&](int a, int b, int c, int d) {
        return logFactorial[a + b] + logFactorial[c + d] + logFactorial[a + c] + logFactorial[b + d] -
               logFactorial[a] - logFactorial[b] - logFactorial[c] - logFactorial[d] - logFactorial[a + b + c + d];
    };
    const double observed = logTable(f1, f2, k1, k2);
    double sum = 0;
    for (int t = 0; t < total; ++t) {
        const int a = t, b = failures - t, c = *cases1 - t, d = k2 - f1 + t;
        if (a < 0 || b < 0 || c < 0 || d < 0)
            continue;
        const double l = logTable(a, b, c, d);
        if (l <= observed)
            sum += std::exp(l - observed);
    }
    return std::exp(std::log(sum) + observed);
}

double PooledVariance(double n1, double sd1, double n2, double sd2)
{
    if (!(n1 > 0 && sd1 > 0 && n2 > 0 && sd2 > 0))
        return 0;
    return ((n2 - 1) * sd2 * sd2 + (n1 - 1) * sd1 * sd1) / (n1 + n2 - 2);
}

TTestSummary TwoSampleTTestFromSummary(double n1, double sd1, double mean1, double n2, double sd2, double mean2)
{
    TTestSummary result;
    if (!(n1 > 0 && n2 > 0 && sd1 > 0 && sd2 > 0))
        return result;
    const double pooled = ((n1 - 1) * sd1 * sd1 + (n2 - 1) * sd2 * sd2) / (n1 + n2 - 2);
    if (pooled == 0)
        return result;
    result.t = (mean1 - mean2) / std::sqrt((1 / n1 + 1 / n2) * pooled);
    result.df = SaturatedTo<int>(n1 + n2 - 2);  // typed sizes may exceed every int
    result.pOneSided = 1 - TDistributionCdf(result.t, result.df);
    result.pTwoSided = 2 * result.pOneSided;
    return result;
}

double Factorial(int n)
{
    double product = 1;
    int i = 2;
    // Eight factors per step keep the loop short for the larger n.
    for (; i + 7 <= n; i += 8)
        product *= static_cast<double>(i) * (i + 1) * (i + 2) * (i + 3) * (i + 4) * (i + 5) * (i + 6) * (i + 7);
    for (; i <= n; ++i)
        product *= i;
    return product;
}

double LogFactorial(int n) { return LogFactorialSum(n); }

double BinomialCoefficient(double n, double k)
{
    if (n < k)
        return -1;
    if (k == 0)
        return 1;
    if (k < 0)
        return 0;
    double result = 1;
    for (double i = 1; i <= k; ++i)
        result = result * (n - k + i) / i;
    return result;
}

double BinomialCoefficientByProducts(double n, double k)
{
    if (n < k)
        return -1;
    if (k == 0)
        return 1;
    double numerator = 1;
    for (double i = n - k + 1; i <= n; ++i) {
        numerator *= i;
        if (numerator < 1)
            return -1;
    }
    double denominator = 1;
    for (double i = 2; i <= k; ++i)
        denominator *= i;
    return numerator / denominator;
}

double BinomialProbability(double n, double k, double p)
{
    if (n < k || p >= 1 || p <= 0)
        return -1;
    const double coefficient = BinomialCoefficient(n, k);
    if (coefficient < 0)
        return -1;
    return coefficient * std::pow(1 - p, n - k) * std::pow(p, k);
}

double HypergeometricProbability(double N, double K, double n, double m)
{
    const double a = BinomialCoefficient(K, m);
    const double b = BinomialCoefficient(N - K, n - m);
    const double c = BinomialCoefficient(N, n);
    if (a == -1 || b == -1 || c == -1)
        return -1;
    const double value = a * b / c;
    if (!(value >= 0 && value <= 1))
        return -1;
    return value;
}

double LogHypergeometricProbability(int a, int b, int c, int d)
{
    return LogFactorialSum(a + b) + LogFactorialSum(c + d) + LogFactorialSum(a + c) + LogFactorialSum(b + d) -
           LogFactorialSum(a) - LogFactorialSum(b) - LogFactorialSum(c) - LogFactorialSum(d) -
           LogFactorialSum(a + b + c + d);
}

double FisherTableProbability(int a, int b, int c, int d)
{
    auto plain = [](int n) {
        if (n > 170)
            return HUGE_VAL;
        double product = 1;
        for (int i = 2; i <= n; ++i)
            product *= i;
        return product;
    };
    return plain(a + b) * plain(c + d) * plain(a + c) * plain(b + d) /
           (plain(a) * plain(b) * plain(c) * plain(d) * plain(a + b + c + d));
}

double PoissonProbability(double a, double b, int k)
{
    if (a > 2000)
        return -1;
    const double lambda = a * b;
    const double denominator = std::exp(lambda) * Factorial(k);
    if (denominator == 0)
        return -1;
    const double direct = std::pow(lambda, k) / denominator;
    if (std::isfinite(direct) && (direct != 0 || lambda == 0))
        return direct;
    // Overflowing or underflowing parts: the same value through logarithms.
    return std::exp(k * std::log(lambda) - lambda - LogFactorialSum(k));
}

double AbsValue(double x) { return std::fabs(x); }
double AbsMagnitude(double x) { return std::fabs(x); }
float AbsFloat(float x) { return x < 0 ? -x : x; }
double RoundHalfUp(double x) { return std::floor(x + 0.5); }
int RoundToInt(double x) { return SaturatedTo<int>(std::floor(x + 0.5)); }
bool IsInteger(double x) { return std::fmod(x, 1.0) == 0; }
bool IsEven(double x) { return std::fmod(x, 2.0) == 0; }
double FmodGuarded(double a, double b) { return b < 0 ? a : std::fmod(a, b); }

double Tanh(double x)
{
    const double e = std::exp(2 * x);
    if (std::isinf(e))
        return 1;
    return (e - 1) / (e + 1);
}

double Exp(double x) { return std::exp(x); }
double Log(double x) { return std::log(x); }
double Pow(double x, double y) { return std::pow(x, y); }
int RowMajorIndex(int a, int b, int c) { return b + a * c; }

bool IsNumberChar(char c)
{
    return c == 'E' || c == 'e' || c == ',' || c == '-' || c == '.' || (c >= '0' && c <= '9');
}

void CheckDataRange(double* values, int count, double& minimum, double& range, const ReportLineWriter& report)
{
    if (count <= 0) {
        minimum = 0;
        range = 0;
        return;
    }
    double lowest = values[0], highest = values[0];
    for (int i = 1; i < count; ++i) {
        lowest = std::min(lowest, values[i]);
        highest = std::max(highest, values[i]);
    }
    minimum = lowest;
    range = highest - lowest;
    if (range != 0) {
        for (int i = 0; i < count; ++i)
            values[i] = (values[i] - lowest) / range;
        if (report)
            report("Data ranges from " + Fixed6(lowest) + " to " + Fixed6(highest) + ".<br>", false);
    } else if (report) {
        report("Data ranges from " + Fixed6(lowest) + " to " + Fixed6(highest) +
                   ". It makes no sense to continue.<br>",
               true);
    }
}
