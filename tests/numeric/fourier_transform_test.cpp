/*
 * Checks the Fourier routines against stored coefficients, direct summation and one another.
 * MixedRadixFft works in place on separate real and imaginary arrays, with -1 for the forward and
 * 1 for the backward direction, and neither direction divides by the length. DftAmplitudePhase and
 * its inverse handle real series through n/2 + 1 amplitudes and phases, which are scaled by 1/n. A
 * status of 0 means done and 1 means stopped by a poll. Tables made for one length are kept
 * between calls, so the stop test switches lengths to force new ones.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <fstream>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "numeric/fourier_transform.h"

namespace {

// One stored transform: n complex inputs, the direction isn as MixedRadixFft takes it, and the n
// expected outputs.
struct DftCase {
    int n = 0;
    int isn = 0;
    std::vector<double> inRe, inIm, outRe, outIm;
};

// Each record is a head line with a word, n and isn, followed by n input pairs and then n output
// pairs. Blank lines and # lines are skipped only between records.
std::vector<DftCase> ReadDftFixture()
{
    std::ifstream in(std::string(ZELVOX_TEST_DATA) + "/dft_direct.txt");
    std::vector<DftCase> cases;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream head(line);
        std::string word;
        DftCase c;
        head >> word >> c.n >> c.isn;
        for (int pass = 0; pass < 2; ++pass) {
            for (int j = 0; j < c.n; ++j) {
                double a = 0, b = 0;
                in >> a >> b;
                (pass == 0 ? c.inRe : c.outRe).push_back(a);
                (pass == 0 ? c.inIm : c.outIm).push_back(b);
            }
        }
        // The number reads stop right after the last value, so this takes the rest of that line
        // and the next head starts on a fresh one.
        std::getline(in, line);
        cases.push_back(std::move(c));
    }
    return cases;
}

// One coefficient of the forward transform by direct summation.
std::pair<double, double> DirectCoefficient(const std::vector<double>& x, long long k)
{
    const long long n = static_cast<long long>(x.size());
    double re = 0, im = 0;
    for (long long j = 0; j < n; ++j) {
        // Reducing j * k modulo n keeps the angle within one turn, where cos and sin lose no
        // accuracy to a huge argument. For n = 30030 and j = k = 30029 the product 901740841
        // reduces to 1.
        const double a = -2.0 * std::numbers::pi * static_cast<double>((j * k) % n) / n;
        re += x[j] * std::cos(a);
        im += x[j] * std::sin(a);
    }
    return {re, im};
}

// The seed shifts the phase and also the level, so the mean is not zero and different seeds give
// different series. The product 2.1 * j * j is evaluated from the left in double; j * j alone
// would overflow an int at the longest length used below.
std::vector<double> Wave(int n, int seed)
{
    std::vector<double> x(n);
    for (int j = 0; j < n; ++j)
        x[j] = std::sin(0.37 * j + seed) + 0.25 * std::cos(2.1 * j * j + 1.0) + seed;
    return x;
}

}  // namespace

TEST(FactorizeFftLength, GivesSquareThenSquareFreeThenReversedSquareFactors)
{
    // A factor whose square divides n stands on both sides of the square-free rest. 48 = 4·4·3
    // gives 4, 3, 4, and 1000 takes out 5 and 2 in pairs, leaving 2·5 in the middle: 5, 2, then 2,
    // 5, then 2, 5.
    const std::vector<std::pair<int, std::vector<int>>> table = {
        {48, {4, 3, 4}},
        {100, {5, 4, 5}},
        {1000, {5, 2, 2, 5, 2, 5}},
        {30030, {2, 3, 5, 7, 11, 13}},
        {16, {4, 4}},
        {2, {2}},
        {1, {}},
    };
    for (const auto& [n, factors] : table)
        EXPECT_EQ(FactorizeFftLength(n), factors) << n;
}

TEST(MixedRadixFft, MatchesDirectSummationForMixedAndPrimeLengths)
{
    const std::vector<DftCase> cases = ReadDftFixture();
    // A fixture that cannot be opened yields no cases, and the loop below would then pass without
    // testing anything.
    ASSERT_EQ(cases.size(), 12u);
    // The case is taken by value because the transform overwrites its input arrays.
    for (DftCase c : cases) {
        // The tolerance grows with the largest expected coefficient, since rounding errors follow
        // the size of the whole transform and not that of a single small output.
        double scale = 1.0;
        for (int k = 0; k < c.n; ++k)
            scale = std::max(scale, std::hypot(c.outRe[k], c.outIm[k]));
        ASSERT_EQ(MixedRadixFft(c.inRe.data(), c.inIm.data(), c.n, c.isn), 0);
        for (int k = 0; k < c.n; ++k) {
            EXPECT_NEAR(c.inRe[k], c.outRe[k], 1e-12 * scale) << "n=" << c.n << " k=" << k;
            EXPECT_NEAR(c.inIm[k], c.outIm[k], 1e-12 * scale) << "n=" << c.n << " k=" << k;
        }
    }
}

TEST(MixedRadixFft, LengthsBelowTwoStayUnchanged)
{
    double re[1] = {3.5}, im[1] = {-1.25};
    EXPECT_EQ(MixedRadixFft(re, im, 1, -1), 0);
    EXPECT_EQ(MixedRadixFft(re, im, 0, 1), 0);
    EXPECT_EQ(re[0], 3.5);
    EXPECT_EQ(im[0], -1.25);
}

// Lengths whose square-free factors multiply beyond 20000 or that hold a
// prime factor above 20000 are transformed like any other length.
TEST(MixedRadixFft, TransformsLengthsWithLargeFactors)
{
    // 30030 is the product of the primes up to 13, 40022 is 2·20011, 19997 and 20011 are primes on
    // either side of the limit, and 20001 = 3·59·113 has a square-free product just above it.
    for (int n : {30030, 40022, 19997, 20011, 20001}) {
        const std::vector<double> x = Wave(n, 1);
        std::vector<double> re = x, im(n, 0.0);
        ASSERT_EQ(MixedRadixFft(re.data(), im.data(), n, -1), 0);
        // Direct summation costs n steps per coefficient, so only a few are checked, among them
        // both ends of the range.
        for (long long k : {0LL, 1LL, 7LL, static_cast<long long>(n) / 3, static_cast<long long>(n) - 1}) {
            const auto [dr, di] = DirectCoefficient(x, k);
            EXPECT_NEAR(re[k], dr, 1e-8 * n) << n << " k=" << k;
            EXPECT_NEAR(im[k], di, 1e-8 * n) << n << " k=" << k;
        }
        // Going back from the forward result gives n times the series, hence the division by n
        // below.
        ASSERT_EQ(MixedRadixFft(re.data(), im.data(), n, 1), 0);
        for (int j = 0; j < n; j += 97) {
            EXPECT_NEAR(re[j] / n, x[j], 1e-10) << n;
            EXPECT_NEAR(im[j] / n, 0.0, 1e-10) << n;
        }
    }
}

// A transform under a stop scope whose poll says stop ends with status 1, by
// the radix passes and by the chirp convolution alike, and leaves the
// tables it made for the length whole: the next transform, and one under a
// poll that goes on, give what a transform with tables made afresh gives.
TEST(FourierStopScope, APollThatSaysStopEndsTheTransformAndLeavesNoHalfTables)
{
    // Copies the input on each call, so values left half transformed by a stopped run cannot reach
    // the next one.
    const auto transform = [](const std::vector<double>& x, std::vector<double>& re, std::vector<double>& im) {
        re = x;
        im.assign(x.size(), 0.0);
        return MixedRadixFft(re.data(), im.data(), static_cast<int>(x.size()), -1);
    };
    std::vector<double> re, im, otherRe, otherIm;
    const std::vector<double> other = Wave(1000, 2);
    for (int n : {30030, 19997}) {  // radix passes; a prime, by the chirp
        SCOPED_TRACE(n);
        const std::vector<double> x = Wave(n, 1);
        ASSERT_EQ(transform(other, otherRe, otherIm), 0);  // the tables kept are another length's
        {
            // The poll is declared before the scope and so outlives it. The inner block ends the
            // scope before the next transform, which must run to its end.
            const ProgressPoll stop = [](int) { return true; };
            const FourierStopScope scope(stop);
            EXPECT_EQ(transform(x, re, im), 1);
            std::vector<double> amplitude(static_cast<std::size_t>(n / 2 + 1));
            EXPECT_EQ(DftAmplitudePhase(x.data(), n, amplitude.data(), nullptr), 1);
        }
        std::vector<double> afterRe, afterIm, unsetRe, unsetIm, freshRe, freshIm;
        ASSERT_EQ(transform(x, afterRe, afterIm), 0);
        {
            const ProgressPoll goOn = [](int) { return false; };
            const FourierStopScope scope(goOn);
            ASSERT_EQ(transform(x, unsetRe, unsetIm), 0);
        }
        // Another length in between displaces the tables for n, so the transform after it has to
        // make them afresh and can serve as the reference.
        ASSERT_EQ(transform(other, otherRe, otherIm), 0);
        ASSERT_EQ(transform(x, freshRe, freshIm), 0);
        // Compared exactly, without a tolerance: the same steps on the same tables give the same
        // bits, so any difference points to damaged tables.
        EXPECT_EQ(afterRe, freshRe);
        EXPECT_EQ(afterIm, freshIm);
        EXPECT_EQ(unsetRe, freshRe);
        EXPECT_EQ(unsetIm, freshIm);
    }
}

TEST(DftAmplitudePhase, CosineAndSineWaves)
{
    std::vector<double> c(64), s(64), amp(33), ph(33);
    for (int j = 0; j < 64; ++j) {
        c[j] = std::cos(2 * std::numbers::pi * 3 * j / 64);
        s[j] = std::sin(2 * std::numbers::pi * 3 * j / 64);
    }
    ASSERT_EQ(DftAmplitudePhase(c.data(), 64, amp.data(), ph.data()), 0);
    // A real wave of height 1 shares its weight between k = 3 and its mirror k = 61, so the
    // amplitude at 3 is 0.5.
    for (int k = 0; k <= 32; ++k)
        EXPECT_NEAR(amp[k], k == 3 ? 0.5 : 0.0, 1e-14) << k;
    EXPECT_NEAR(ph[3], 0.0, 1e-12);
    ASSERT_EQ(DftAmplitudePhase(s.data(), 64, amp.data(), ph.data()), 0);
    EXPECT_NEAR(amp[3], 0.5, 1e-14);
    // The phase is the negated angle of the forward coefficient. A sine has the coefficient -i·n/2
    // with angle -π/2, which gives +π/2 here.
    EXPECT_NEAR(ph[3], std::numbers::pi / 2, 1e-12);
}

TEST(DftAmplitudePhase, ZeroFrequencyCarriesTheSignedMean)
{
    // The 99.0 fill makes an entry that was not written show up as a wrong value.
    std::vector<double> equal(11, 4.25), amp(6, 99.0), ph(6, 99.0);
    DftAmplitudePhase(equal.data(), 11, amp.data(), ph.data());
    EXPECT_NEAR(amp[0], 4.25, 1e-14);
    for (int k = 1; k <= 5; ++k)
        EXPECT_NEAR(amp[k], 0.0, 1e-14);
    std::vector<double> negative = {-1, -3, -2, -2, -4, 0, -2, -2, -1, -3, -2, -2};
    std::vector<double> amp12(7);
    // The twelve values add up to -24, so the entry at zero must be -2 and not its magnitude. A
    // null phase pointer asks for amplitudes only.
    DftAmplitudePhase(negative.data(), 12, amp12.data(), nullptr);
    EXPECT_NEAR(amp12[0], -2.0, 1e-14);
}

// Amplitudes and phases of a real series agree with the complex transform
// of the same values, for odd and even lengths (the even path goes through
// the real-data step).
TEST(DftAmplitudePhase, AgreesWithComplexTransform)
{
    for (int n : {11, 12, 48, 1000, 1009, 2002}) {
        const std::vector<double> x = Wave(n, 2);
        std::vector<double> re = x, im(n, 0.0), amp(n / 2 + 1), ph(n / 2 + 1);
        MixedRadixFft(re.data(), im.data(), n, -1);
        DftAmplitudePhase(x.data(), n, amp.data(), ph.data());
        // Stops before n/2 for even lengths: both 11 and 12 give k = 1 to 5. The entry at n/2 is a
        // signed real value like the one at zero, so it is checked apart, without hypot.
        for (int k = 1; k < (n + 1) / 2; ++k) {
            EXPECT_NEAR(amp[k], std::hypot(re[k], im[k]) / n, 1e-13) << n << " k=" << k;
            EXPECT_NEAR(std::cos(ph[k]) * amp[k], re[k] / n, 1e-13) << n;
            EXPECT_NEAR(std::sin(ph[k]) * amp[k], -im[k] / n, 1e-13) << n;
        }
        EXPECT_NEAR(amp[0], re[0] / n, 1e-13);
        if (n % 2 == 0)
            EXPECT_NEAR(amp[n / 2], re[n / 2] / n, 1e-13);
    }
}

TEST(InverseDftFromAmplitudePhase, RoundTripReturnsTheSeries)
{
    // Covers the smallest lengths, odd and even ones, and a large prime.
    for (int n : {2, 3, 11, 12, 48, 1000, 999983}) {
        const std::vector<double> x = Wave(n, 3);
        std::vector<double> amp(n / 2 + 1), ph(n / 2 + 1), back(n, 0.0);
        ASSERT_EQ(DftAmplitudePhase(x.data(), n, amp.data(), ph.data()), 0);
        ASSERT_EQ(InverseDftFromAmplitudePhase(back.data(), n, amp.data(), ph.data()), 0);
        // Only the largest deviation is checked, so a failure at the longest length gives one
        // message and not up to a million.
        double worst = 0;
        for (int j = 0; j < n; ++j)
            worst = std::max(worst, std::abs(back[j] - x[j]));
        EXPECT_LT(worst, 1e-10) << n;
    }
}

TEST(FftFriendlyLength, StepsDownToSmoothLengths)
{
    // A length with no prime factor above 17 stays as it is; others step down to the nearest such
    // length, as 19 to 18 = 2·3² and 23 to 22 = 2·11.
    EXPECT_EQ(FftFriendlyLength(17), 17);
    EXPECT_EQ(FftFriendlyLength(5), 5);
    EXPECT_EQ(FftFriendlyLength(19), 18);
    EXPECT_EQ(FftFriendlyLength(23), 22);
    EXPECT_EQ(FftFriendlyLength(1000), 1000);
    EXPECT_EQ(FftFriendlyLength(999983), 999702);  // 2·3⁵·11²·17, the first 17-smooth length below
}
