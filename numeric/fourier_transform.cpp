/*
 * Computes complex Fourier transforms of any length and, on top of them, the amplitudes and phases
 * of real series and the way back. MixedRadixFft copies its input into the thread's work area,
 * factorizes the length and sends it through the radix passes or, with a large prime factor,
 * through a chirp convolution that itself runs on a power-of-two plan. Real series of even length
 * are packed into half as many complex values, and RealFftPost converts between that packed
 * transform and the real one. Tables of the last lengths stay in a per-thread FourierWork.
 * FourierStopScope sets the thread-local poll that StopAsked reads.
 */
#include "numeric/fourier_transform.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <complex>
#include <cstdint>
#include <numbers>

namespace {

using Complex = std::complex<double>;

// The poll of the innermost FourierStopScope of this thread.
thread_local const ProgressPoll* gStop = nullptr;

bool StopAsked() { return gStop && *gStop && (*gStop)(0); }

// A radix pass costs about p operations per value for a general odd factor p;
// above this factor the chirp convolution of power-of-two length is cheaper.
constexpr int kLargestDirectRadix = 100;

// Values made between two looks at the stop flag while a length's roots and
// work areas are made: the fresh pages of a long transform's arrays take as
// long as several of its passes.
constexpr std::size_t kPartValues = std::size_t{1} << 16;

// v resized to n values, new ones 0, a part at a time; false when the stop
// flag ended it.
bool ResizeInParts(std::vector<Complex>& v, std::size_t n)
{
    if (v.size() >= n) {
        v.resize(n);
        return true;
    }
    // Reserving first keeps the growth from moving the values at each part. For 150,000 values the
    // size goes 65,536, 131,072, 150,000, with a poll before each; after a stop the vector keeps
    // the size reached and the next call goes on from there.
    v.reserve(n);
    while (v.size() < n) {
        if (StopAsked())
            return false;
        v.resize(std::min(n, v.size() + kPartValues));
    }
    return true;
}

// Radix passes over a fixed list of factors. The passes are self-sorting
// (each writes into the other buffer in the order the next pass reads), so
// no permutation is needed at the end. Only the forward direction is planned;
// the backward transform conjugates input and output.
class RadixPlan {
public:
    // The roots of length n, made a part at a time; false when the stop
    // flag ended them: the plan then holds no length, and the next call
    // makes them anew.
    bool Prepare(int n, std::vector<int> radices)
    {
        if (n == n_ && radices == radices_)
            return true;
        // Length 0 marks the plan as empty until the last root is made, so a stop in the loop
        // cannot leave a half-filled table that the test above would accept.
        n_ = 0;
        radices_ = std::move(radices);
        roots_.clear();
        roots_.reserve(static_cast<std::size_t>(n));
        const double step = -2.0 * std::numbers::pi / n;
        // With n divisible by 4, each quarter turn is the one before rotated by -i.
        const int direct = (n % 4 == 0) ? n / 4 : n;
        for (int k = 0; k < n; ++k) {
            if (static_cast<std::size_t>(k) % kPartValues == 0 && StopAsked())
                return false;
            if (k < direct) {
                roots_.emplace_back(std::cos(step * k), std::sin(step * k));
            } else {
                const Complex r = roots_[static_cast<std::size_t>(k - direct)];
                roots_.emplace_back(r.imag(), -r.real());
            }
        }
        n_ = n;
        return true;
    }

    // Forward transform of data (length n); buffer is scratch of the same
    // length. With mayStop, the stop flag is asked between the passes;
    // false when it ended the transform (data then undefined).
    bool Forward(Complex* data, Complex* buffer, bool mayStop = false) const
    {
        // Before each pass len · stride equals n_. For n = 12 the radices 2, 3, 2 run with len 12,
        // 6, 2 and stride 1, 2, 6; after these three passes, an odd number, the result lies in
        // buffer and has to be copied back.
        Complex* x = data;
        Complex* y = buffer;
        int len = n_;
        int stride = 1;
        for (int radix : radices_) {
            if (mayStop && StopAsked())
                return false;
            Pass(radix, len, stride, x, y);
            std::swap(x, y);
            len /= radix;
            stride *= radix;
        }
        if (x != data)
            std::copy(x, x + n_, data);
        return true;
    }

private:
    // Runs m butterflies for each of stride interleaved sequences. Input t of a butterfly lies at
    // x[p·s + q + t·ms] and output u goes to y[(radix·p + u)·s + q], so x and y must not overlap.
    // Output u is turned by roots_[u·p·s], which is e^(-2πi·u·p/len) because n_ / s = len; one
    // table of length n_ thus serves every pass.
    void Pass(int radix, int len, int stride, const Complex* x, Complex* y) const
    {
        const int m = len / radix;
        const std::size_t s = static_cast<std::size_t>(stride);
        const std::size_t ms = static_cast<std::size_t>(m) * s;
        switch (radix) {
        case 2:
            for (int p = 0; p < m; ++p) {
                const Complex w1 = roots_[static_cast<std::size_t>(p) * s];
                const Complex* a = x + static_cast<std::size_t>(p) * s;
                Complex* b = y + static_cast<std::size_t>(2 * p) * s;
                for (std::size_t q = 0; q < s; ++q) {
                    const Complex a0 = a[q], a1 = a[q + ms];
                    b[q] = a0 + a1;
                    b[q + s] = (a0 - a1) * w1;
                }
            }
            break;
        case 3: {
            const double h = std::sqrt(0.75);
            for (int p = 0; p < m; ++p) {
                const std::size_t ps = static_cast<std::size_t>(p) * s;
                const Complex w1 = roots_[ps], w2 = roots_[2 * ps];
                const Complex* a = x + ps;
                Complex* b = y + 3 * ps;
                for (std::size_t q = 0; q < s; ++q) {
                    const Complex a0 = a[q], a1 = a[q + ms], a2 = a[q + 2 * ms];
                    const Complex t = a1 + a2;
                    const Complex c = a0 - 0.5 * t;
                    const Complex d = a1 - a2;
                    const Complex r(h * d.imag(), -h * d.real());  // -i·h·d
                    b[q] = a0 + t;
                    b[q + s] = (c + r) * w1;
                    b[q + 2 * s] = (c - r) * w2;
                }
            }
            break;
        }
        case 4:
            for (int p = 0; p < m; ++p) {
                const std::size_t ps = static_cast<std::size_t>(p) * s;
                const Complex w1 = roots_[ps], w2 = roots_[2 * ps], w3 = roots_[3 * ps];
                const Complex* a = x + ps;
                Complex* b = y + 4 * ps;
                for (std::size_t q = 0; q < s; ++q) {
                    const Complex a0 = a[q], a1 = a[q + ms], a2 = a[q + 2 * ms], a3 = a[q + 3 * ms];
                    const Complex s02 = a0 + a2, d02 = a0 - a2, s13 = a1 + a3, d13 = a1 - a3;
                    const Complex r(d13.imag(), -d13.real());  // -i·d13
                    b[q] = s02 + s13;
                    b[q + s] = (d02 + r) * w1;
                    b[q + 2 * s] = (s02 - s13) * w2;
                    b[q + 3 * s] = (d02 - r) * w3;
                }
            }
            break;
        case 5: {
            // Inputs 1 and 4, and 2 and 3, have equal cosines and opposite sines. Their sums
            // therefore give the parts e1 and e2, their differences f1 and f2, and each e with its
            // f serves two mirrored outputs: 1 with 4, 2 with 3.
            const double c1 = std::cos(0.4 * std::numbers::pi), c2 = std::cos(0.8 * std::numbers::pi);
            const double s1 = -std::sin(0.4 * std::numbers::pi), s2 = -std::sin(0.8 * std::numbers::pi);
            for (int p = 0; p < m; ++p) {
                const std::size_t ps = static_cast<std::size_t>(p) * s;
                const Complex w1 = roots_[ps], w2 = roots_[2 * ps], w3 = roots_[3 * ps],
                              w4 = roots_[4 * ps];
                const Complex* a = x + ps;
                Complex* b = y + 5 * ps;
                for (std::size_t q = 0; q < s; ++q) {
                    const Complex a0 = a[q], a1 = a[q + ms], a2 = a[q + 2 * ms], a3 = a[q + 3 * ms],
                                  a4 = a[q + 4 * ms];
                    const Complex t1 = a1 + a4, t2 = a2 + a3, d1 = a1 - a4, d2 = a2 - a3;
                    const Complex e1 = a0 + c1 * t1 + c2 * t2, e2 = a0 + c2 * t1 + c1 * t2;
                    const Complex f1 = s1 * d1 + s2 * d2, f2 = s2 * d1 - s1 * d2;
                    const Complex i1(-f1.imag(), f1.real()), i2(-f2.imag(), f2.real());  // i·f
                    b[q] = a0 + t1 + t2;
                    b[q + s] = (e1 + i1) * w1;
                    b[q + 4 * s] = (e1 - i1) * w4;
                    b[q + 2 * s] = (e2 + i2) * w2;
                    b[q + 3 * s] = (e2 - i2) * w3;
                }
            }
            break;
        }
        default:
            GeneralPass(radix, m, s, ms, x, y);
            break;
        }
    }

    // Any other factor p: a direct p-point transform per butterfly.
    void GeneralPass(int radix, int m, std::size_t s, std::size_t ms, const Complex* x,
                     Complex* y) const
    {
        const std::size_t r = static_cast<std::size_t>(radix);
        // The roots of the small transform are every rootStep-th entry of the table. For n = 21
        // and radix 7 the step is 3, and t = 3, u = 5 gives 15 mod 7 = 1, so roots_[3], one
        // seventh of a turn.
        const std::size_t rootStep = static_cast<std::size_t>(n_) / r;
        std::vector<Complex> in(r), out(r);
        for (int p = 0; p < m; ++p) {
            const std::size_t ps = static_cast<std::size_t>(p) * s;
            for (std::size_t q = 0; q < s; ++q) {
                for (std::size_t t = 0; t < r; ++t)
                    in[t] = x[ps + q + t * ms];
                for (std::size_t u = 0; u < r; ++u) {
                    Complex sum = in[0];
                    for (std::size_t t = 1; t < r; ++t)
                        sum += in[t] * roots_[((t * u) % r) * rootStep];
                    out[u] = sum;
                }
                Complex* b = y + r * ps + q;
                b[0] = out[0];
                for (std::size_t u = 1; u < r; ++u)
                    b[u * s] = out[u] * roots_[u * ps];
            }
        }
    }

    int n_ = 0;
    std::vector<int> radices_;
    std::vector<Complex> roots_;
};

// Takes radix 4 as long as it divides, then one 2 for an odd power: 8 gives 4, 2 and 256 gives
// four 4s. n must be a power of two; for 1 the list is empty.
std::vector<int> PowerOfTwoRadices(int n)
{
    std::vector<int> radices;
    while (n >= 4 && n % 4 == 0) {
        radices.push_back(4);
        n /= 4;
    }
    if (n == 2)
        radices.push_back(2);
    return radices;
}

// Work areas kept between calls, so that a transform of a length seen before
// allocates nothing.
struct FourierWork {
    // Two plans, so that the power-of-two table of a chirp transform does not replace that of the
    // last direct length.
    RadixPlan direct;
    RadixPlan convolution;
    std::vector<Complex> values, data, buffer;
    int chirpLength = 0;
    std::vector<Complex> chirp;          // e^(-πi·j²/n)
    std::vector<Complex> chirpSpectrum;  // transform of the conjugate chirp, scaled by 1/M
    std::vector<Complex> halfTurns;      // e^(-πi·k/m) for the real-data step
    int halfTurnLength = 0;
};

FourierWork& Work()
{
    static thread_local FourierWork work;
    return work;
}

// Forward transform of any length by Bluestein's chirp convolution; false
// when the stop flag ended it (the tables kept for the length stay whole).
bool ChirpForward(Complex* data, int n, FourierWork& w)
{
    // The convolution needs the differences k - j from -(n - 1) to n - 1, which are 2n - 1
    // distinct places; a shorter circle would fold them onto each other. For n = 101 that is 201,
    // so convLength becomes 256.
    int convLength = 1;
    while (convLength < 2 * n - 1)
        convLength *= 2;
    const std::size_t mlen = static_cast<std::size_t>(convLength);
    if (!w.convolution.Prepare(convLength, PowerOfTwoRadices(convLength)))
        return false;
    // Rests on 2jk = j² + k² - (k - j)²: each term of the transform splits into chirp[j], chirp[k]
    // and the conjugate chirp of k - j, so the sum over j becomes a convolution with a fixed
    // sequence that is transformed once per length.
    if (w.chirpLength != n || w.chirpSpectrum.size() != mlen) {
        w.chirpLength = n;
        w.chirp.resize(static_cast<std::size_t>(n));
        const std::uint64_t twoN = 2u * static_cast<std::uint64_t>(n);
        for (std::uint64_t j = 0; j < static_cast<std::uint64_t>(n); ++j) {
            // j² taken modulo 2n keeps the angle small and exact.
            const double angle = -std::numbers::pi * static_cast<double>((j * j) % twoN) / n;
            w.chirp[j] = Complex(std::cos(angle), std::sin(angle));
        }
        w.chirpSpectrum.assign(mlen, Complex(0.0, 0.0));
        w.chirpSpectrum[0] = std::conj(w.chirp[0]);
        // The chirp is even in j, so entry mlen - j stands for the difference -j on the circle;
        // the entries between the two runs stay 0.
        for (std::size_t j = 1; j < static_cast<std::size_t>(n); ++j)
            w.chirpSpectrum[j] = w.chirpSpectrum[mlen - j] = std::conj(w.chirp[j]);
        w.buffer.resize(mlen);
        // Runs without mayStop because chirpLength already names n: a spectrum cut off here would
        // be taken as finished by the next call for the same length.
        w.convolution.Forward(w.chirpSpectrum.data(), w.buffer.data());
        for (Complex& c : w.chirpSpectrum)
            c /= static_cast<double>(convLength);
    }
    w.data.assign(mlen, Complex(0.0, 0.0));
    w.buffer.resize(mlen);
    for (std::size_t j = 0; j < static_cast<std::size_t>(n); ++j)
        w.data[j] = data[j] * w.chirp[j];
    if (!w.convolution.Forward(w.data.data(), w.buffer.data(), true))
        return false;
    // Inverse transform of the product as the conjugate of a forward one.
    for (std::size_t k = 0; k < mlen; ++k)
        w.data[k] = std::conj(w.data[k] * w.chirpSpectrum[k]);
    if (!w.convolution.Forward(w.data.data(), w.buffer.data(), true))
        return false;
    // Only the first n places of the circle hold the transform. The conjugate completes the
    // inverse, whose 1/M already sits in chirpSpectrum, and the chirp factor of k finishes each
    // sum.
    for (std::size_t k = 0; k < static_cast<std::size_t>(n); ++k)
        data[k] = std::conj(w.data[k]) * w.chirp[k];
    return true;
}

// Gives m + 1 turns because RealFftPost pairs k with m - k and so reads turns[m] = -1 at k = 0.
// The pointer holds until a call with another m on the same thread.
const Complex* HalfTurns(int m, FourierWork& w)
{
    if (w.halfTurnLength != m) {
        w.halfTurnLength = m;
        w.halfTurns.resize(static_cast<std::size_t>(m) + 1);
        for (int k = 0; k <= m; ++k) {
            const double angle = -std::numbers::pi * k / m;
            w.halfTurns[static_cast<std::size_t>(k)] = Complex(std::cos(angle), std::sin(angle));
        }
    }
    return w.halfTurns.data();
}

}  // namespace

// Takes squares out first so that they can stand mirrored around the square-free rest. 48 gives 4
// and rest 3, hence 4, 3, 4; 72 gives 3 for the 9, 2 for the 4 in the remaining 8, then 2, hence
// 3, 2, 2, 2, 3.
std::vector<int> FactorizeFftLength(int n)
{
    std::vector<int> factors;
    if (n < 2)
        return factors;
    int rest = n;
    while (rest % 16 == 0) {
        factors.push_back(4);
        rest /= 16;
    }
    for (int j = 3; static_cast<long long>(j) * j <= rest; j += 2) {
        while (rest % (j * j) == 0) {
            factors.push_back(j);
            rest /= j * j;
        }
    }
    std::vector<int> squares;
    if (rest <= 4) {
        squares = factors;
        if (rest != 1)
            factors.push_back(rest);
    } else {
        if (rest % 4 == 0) {
            factors.push_back(2);
            rest /= 4;
        }
        squares = factors;
        for (int j = 2; j <= rest; j = (j == 2) ? 3 : j + 2) {
            if (rest % j == 0) {
                factors.push_back(j);
                rest /= j;
            }
        }
    }
    factors.insert(factors.end(), squares.rbegin(), squares.rend());
    return factors;
}

int MixedRadixFft(double* re, double* im, int n, int isn)
{
    if (n < 2)
        return 0;
    FourierWork& w = Work();
    const std::size_t len = static_cast<std::size_t>(n);
    // The backward transform is the conjugate of the forward one of the conjugate.
    const double sign = isn < 0 ? 1.0 : -1.0;
    std::vector<Complex>& values = w.values;
    if (!ResizeInParts(values, len))
        return 1;
    for (std::size_t j = 0; j < len; ++j)
        values[j] = Complex(re[j], sign * im[j]);

    std::vector<int> factors = FactorizeFftLength(n);
    int largest = 0;
    for (int f : factors)
        largest = std::max(largest, f);
    bool whole = true;
    // The largest factor decides for the whole length: 194 = 2 · 97 goes through the passes, 202 =
    // 2 · 101 through the chirp convolution.
    if (largest <= kLargestDirectRadix) {
        whole = w.direct.Prepare(n, std::move(factors)) && ResizeInParts(w.buffer, len) &&
                w.direct.Forward(values.data(), w.buffer.data(), true);
    } else {
        whole = ChirpForward(values.data(), n, w);
    }
    if (!whole)
        return 1;
    for (std::size_t k = 0; k < len; ++k) {
        re[k] = values[k].real();
        im[k] = sign * values[k].imag();
    }
    return 0;
}

// With Z the packed transform, Z[k] + conj Z[m-k] is twice the transform of the even-indexed
// values and -i·(Z[k] - conj Z[m-k]) twice that of the odd-indexed ones; the second, turned by
// e^(-πi·k/m) and added, gives 2X[k]. The other direction undoes the turn with its conjugate.
// Entries k and m - k are computed together since each needs both old values; for even m the two
// coincide at the middle and get the same result.
void RealFftPost(double* re, double* im, int m, int isn)
{
    if (m < 1)
        return;
    const Complex* turns = HalfTurns(m, Work());
    const Complex i(0.0, 1.0);
    if (isn < 0) {
        re[m] = re[0];
        im[m] = im[0];
        for (int k = 0; 2 * k <= m; ++k) {
            const int j = m - k;
            const Complex a(re[k], im[k]), b(re[j], im[j]);
            const Complex zk = (a + std::conj(b)) - i * turns[k] * (a - std::conj(b));
            const Complex zj = (b + std::conj(a)) - i * turns[j] * (b - std::conj(a));
            re[k] = zk.real();
            im[k] = zk.imag();
            re[j] = zj.real();
            im[j] = zj.imag();
        }
    } else {
        for (int k = 0; 2 * k <= m; ++k) {
            const int j = m - k;
            const Complex a(re[k], im[k]), b(re[j], im[j]);
            const Complex zk = (a + std::conj(b)) + i * std::conj(turns[k]) * (a - std::conj(b));
            const Complex zj = (b + std::conj(a)) + i * std::conj(turns[j]) * (b - std::conj(a));
            re[k] = zk.real();
            im[k] = zk.imag();
            re[j] = zj.real();
            im[j] = zj.imag();
        }
    }
}

// Odd lengths go through a complex transform with zero imaginary parts, even ones through the
// packed form of half the length. An output array needs n / 2 + 1 entries. Frequencies above n / 2
// are left out, being conjugates of those below.
int DftAmplitudePhase(const double* x, int n, double* amplitude, double* phase)
{
    if (n < 1)
        return 0;
    if (n % 2 == 1) {
        std::vector<double> re(x, x + n), im(static_cast<std::size_t>(n), 0.0);
        if (MixedRadixFft(re.data(), im.data(), n, -1) != 0)
            return 1;
        for (int k = 1; k <= (n - 1) / 2; ++k) {
            if (amplitude)
                amplitude[k] = std::hypot(re[k], im[k]) / n;
            if (phase)
                phase[k] = -std::atan2(im[k], re[k]);
        }
        if (amplitude)
            amplitude[0] = re[0] / n;
        if (phase)
            phase[0] = 0.0;
        return 0;
    }
    const int m = n / 2;
    std::vector<double> re(static_cast<std::size_t>(m) + 1), im(static_cast<std::size_t>(m) + 1);
    for (int j = 0; j < m; ++j) {
        re[j] = x[2 * j];
        im[j] = x[2 * j + 1];
    }
    re[m] = im[m] = 0.0;
    if (MixedRadixFft(re.data(), im.data(), m, -1) != 0)
        return 1;
    RealFftPost(re.data(), im.data(), m, -1);
    // RealFftPost delivers 2X[k], so |X[k]|/n needs the divisor 2n. For the series 1, 0, -1, 0 it
    // gives 4 at k = 1, and 4 / 8 = 0.5.
    const double scale = 2.0 * n;
    for (int k = 1; k < m; ++k) {
        if (amplitude)
            amplitude[k] = std::hypot(re[k], im[k]) / scale;
        if (phase)
            phase[k] = -std::atan2(im[k], re[k]);
    }
    if (amplitude) {
        amplitude[0] = re[0] / scale;
        amplitude[m] = re[m] / scale;
    }
    // Both values are real and keep their sign in the amplitude, so a negative one gets phase 0,
    // not π.
    if (phase)
        phase[0] = phase[m] = 0.0;
    return 0;
}

int InverseDftFromAmplitudePhase(double* out, int n, const double* amplitude, const double* phase)
{
    if (n < 1)
        return 0;
    if (n % 2 == 1) {
        std::vector<double> re(static_cast<std::size_t>(n)), im(static_cast<std::size_t>(n));
        re[0] = amplitude[0];
        im[0] = 0.0;
        for (int k = 1; k <= (n - 1) / 2; ++k) {
            const double c = amplitude[k] * std::cos(phase[k]);
            const double s = amplitude[k] * std::sin(phase[k]);
            // A real result needs entry n - k to be the conjugate of entry k. The imaginary part
            // of k is -s because the phase is the negated argument.
            re[k] = re[n - k] = c;
            im[k] = -s;
            im[n - k] = s;
        }
        MixedRadixFft(re.data(), im.data(), n, 1);
        std::copy(re.begin(), re.end(), out);
        return 0;
    }
    const int m = n / 2;
    std::vector<double> re(static_cast<std::size_t>(m) + 1), im(static_cast<std::size_t>(m) + 1);
    re[0] = amplitude[0];
    im[0] = 0.0;
    for (int k = 1; k < m; ++k) {
        re[k] = amplitude[k] * std::cos(phase[k]);
        im[k] = -amplitude[k] * std::sin(phase[k]);
    }
    re[m] = amplitude[m];
    im[m] = 0.0;
    // The amplitudes already carry the factor 1/n, which is the scale RealFftPost expects here
    // with n = 2m, so neither step divides again.
    RealFftPost(re.data(), im.data(), m, 1);
    MixedRadixFft(re.data(), im.data(), m, 1);
    for (int j = 0; j < m; ++j) {
        out[2 * j] = re[j];
        out[2 * j + 1] = im[j];
    }
    return 0;
}

// Counts down from n to the first length that passes: 101 is prime and gives 100 = 2² · 5². The
// product limit turns down 30030 = 2·3·5·7·11·13, though all its primes are in the list.
int FftFriendlyLength(int n)
{
    if (n <= 17)
        return n;
    static constexpr int kPrimes[] = {2, 3, 5, 7, 11, 13, 17};
    for (int candidate = n; candidate > 17; --candidate) {
        int rest = candidate;
        int distinctProduct = 1;
        for (int p : kPrimes) {
            if (rest % p == 0) {
                distinctProduct *= p;
                while (rest % p == 0)
                    rest /= p;
            }
        }
        if (rest == 1 && distinctProduct < 20000)
            return candidate;
    }
    return 17;
}

// Only the address of the poll is kept, so the poll must outlive the scope. A nested scope
// replaces the outer poll until its destructor puts it back, so scopes must end in reverse order
// on the thread that opened them.
FourierStopScope::FourierStopScope(const ProgressPoll& poll) : outer_(gStop) { gStop = &poll; }

FourierStopScope::~FourierStopScope() { gStop = outer_; }
