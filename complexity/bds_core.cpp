/*
 * Counts how many pairs of points, and of m-point histories, of a series stay within each radius,
 * and turns the counts into correlation integrals and the BDS statistic. BdsCountPairs walks the
 * offsets d = 1 .. n - 1: x[i] is compared with x[i + d] once, giving a row of bits per radius,
 * and higher dimensions come from ANDing shifted copies of that row. Workers keep their own bits
 * and counts, which are added up at the end, while the neighbour sums behind K and C come from the
 * sorted values. BdsIntegralsFromCounts must get the same n and shortening as the count.
 */
#include "complexity/bds_core.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <bit>
#include <cmath>

#include "numeric/parallel_chunks.h"
#include "numeric/pumped_step.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

// Scratch and counts of one worker: the close bits of one offset for every
// radius, word by word (word w of radius e at w * lanes + e, lanes the
// radii rounded up to fours), with a zero word after the last one.
struct OffsetWorker {
    std::vector<BdsPairCounts> counts;
    std::vector<std::uint64_t> bits;
    // The 64 distances of the word in hand, computed once and then compared with each radius in
    // turn.
    std::vector<double> distances;
};

// Bit i of a radius's row (word i / 64, bit i % 64) tells whether
// |x[i] - y[i]| <= eps, for i below length; the bits after length and the
// guard word stay 0. stride is the number of lanes between two words.
// Written once and compiled twice: for every x86-64 processor and for those
// with AVX2 and POPCNT; both give the same bits and counts.
#define BDS_CLOSE_BITS_BODY(VECTOR_PACK)                                                                 \
    const int words = (length + 63) / 64;                                                               \
    const int radii = static_cast<int>(eps.size());                                                     \
    for (int w = 0; w < words; ++w) {                                                                   \
        const int base = 64 * w;                                                                        \
        const int count = std::min(64, length - base);                                                  \
        for (int k = 0; k < count; ++k)                                                                 \
            distances[k] = std::fabs(x[base + k] - y[base + k]);                                        \
        for (int e = 0; e < radii; ++e) {                                                               \
            const double radius = eps[e];                                                               \
            std::uint64_t word = 0;                                                                     \
            int k = 0;                                                                                  \
            VECTOR_PACK                                                                                 \
            for (; k < count; ++k)                                                                      \
                word |= static_cast<std::uint64_t>(distances[k] <= radius) << k;                        \
            bits[static_cast<std::size_t>(w) * stride + e] = word;                                      \
        }                                                                                               \
    }                                                                                                   \
    for (int e = 0; e < radii; ++e)                                                                     \
        bits[static_cast<std::size_t>(words) * stride + e] = 0;

#if defined(__SSE2__)
// Works on the locals of the body it is pasted into. Each compare yields two bits, so four of them
// fill eight positions: distances 0.1, 0.5, 0.2, 0.9 against radius 0.3 give a = 01 and b = 01,
// together 0101. Positions beyond the last full eight are left to the scalar loop, which continues
// from k.
#define BDS_PACK_SSE2                                                                                   \
    {                                                                                                   \
        const __m128d r = _mm_set1_pd(radius);                                                          \
        for (; k + 8 <= count; k += 8) {                                                                \
            const unsigned a = static_cast<unsigned>(_mm_movemask_pd(_mm_cmple_pd(_mm_loadu_pd(distances + k), r))); \
            const unsigned b = static_cast<unsigned>(_mm_movemask_pd(_mm_cmple_pd(_mm_loadu_pd(distances + k + 2), r))); \
            const unsigned c = static_cast<unsigned>(_mm_movemask_pd(_mm_cmple_pd(_mm_loadu_pd(distances + k + 4), r))); \
            const unsigned d = static_cast<unsigned>(_mm_movemask_pd(_mm_cmple_pd(_mm_loadu_pd(distances + k + 6), r))); \
            word |= static_cast<std::uint64_t>(a | (b << 2) | (c << 4) | (d << 6)) << k;                \
        }                                                                                               \
    }
// The same packing with four bits per compare and sixteen positions per pass. The ordered compare
// is false for NaN, just as the scalar <= is, which the equality of both paths depends on.
#define BDS_PACK_AVX2                                                                                   \
    {                                                                                                   \
        const __m256d r = _mm256_set1_pd(radius);                                                       \
        for (; k + 16 <= count; k += 16) {                                                              \
            const unsigned a = static_cast<unsigned>(_mm256_movemask_pd(_mm256_cmp_pd(_mm256_loadu_pd(distances + k), r, _CMP_LE_OQ))); \
            const unsigned b = static_cast<unsigned>(_mm256_movemask_pd(_mm256_cmp_pd(_mm256_loadu_pd(distances + k + 4), r, _CMP_LE_OQ))); \
            const unsigned c = static_cast<unsigned>(_mm256_movemask_pd(_mm256_cmp_pd(_mm256_loadu_pd(distances + k + 8), r, _CMP_LE_OQ))); \
            const unsigned d = static_cast<unsigned>(_mm256_movemask_pd(_mm256_cmp_pd(_mm256_loadu_pd(distances + k + 12), r, _CMP_LE_OQ))); \
            word |= static_cast<std::uint64_t>(a | (b << 4) | (c << 8) | (d << 12)) << k;               \
        }                                                                                               \
    }
#else
#define BDS_PACK_SSE2
#endif

void CloseBits(const double* x, const double* y, int length, const std::vector<double>& eps, std::uint64_t* bits,
               std::size_t stride, double* distances)
{
    BDS_CLOSE_BITS_BODY(BDS_PACK_SSE2)
}

#if defined(__x86_64__) && defined(__GNUC__)
// Set only where the compiler accepts per-function targets; the AVX2 and POPCNT routines and the
// choice between the paths depend on it.
#define BDS_HAVE_AVX2_PATH 1
// Contains AVX2 instructions whatever the build flags are, so it may be called only after the
// processor check in BdsCountPairs.
__attribute__((target("avx2"))) void CloseBitsAvx2(const double* x, const double* y, int length,
                                                  const std::vector<double>& eps, std::uint64_t* bits,
                                                  std::size_t stride, double* distances)
{
    BDS_CLOSE_BITS_BODY(BDS_PACK_AVX2)
}
#endif

// Word w of a radius's row sits at row[w * lanes].
bool Bit(const std::uint64_t* row, std::size_t lanes, int position)
{
    return (row[static_cast<std::size_t>(position / 64) * lanes] >> (position % 64)) & 1u;
}

// The case of 64 and more is separate because shifting a 64-bit value by 64 is undefined.
// LowBits(3) is binary 111.
std::uint64_t LowBits(int count) { return count >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << count) - 1; }

// Positions of an offset's row counted for each dimension: the pairs whose
// later point lies below t (n - m + 1, or n' with a shortening).
struct OffsetLimits {
    int length = 0;
    // limit[m] is the number of positions at which an m-history may start, indexed by m itself
    // with slot 0 unused. It never grows with m, and it can be zero or negative when the row is
    // shorter than the history.
    int limit[kBdsMaxDimension + 1] = {};
    int words = 0;       // words holding counted positions
    int plainWords = 0;  // words wholly below every limit
};

// With n = 200, d = 10, maxdim = 5 and no shortening the row has 190 positions, limit[1] is 190
// and limit[5] is 186. That gives 3 words to visit, of which the first 2 need no mask in any
// dimension.
OffsetLimits LimitsOf(int n, int d, int points1, int maxdim, bool shortened)
{
    OffsetLimits l;
    l.length = n - d;
    l.limit[1] = shortened ? std::min(points1 - d, l.length) : l.length;
    for (int m = 2; m <= maxdim; ++m) {
        const int valid = l.length - m + 1;
        // The minimum keeps a history inside the series when the shortening is smaller than m - 1:
        // with n = 100, a shortening of 2 and m = 5, points1 - d is 98 - d but only 96 - d starts
        // leave room for five values.
        l.limit[m] = shortened ? std::min(points1 - d, valid) : valid;
    }
    l.words = l.limit[1] > 0 ? (l.limit[1] + 63) / 64 : 0;
    // limit[maxdim] is the smallest limit, so a word below it is below all the others. A negative
    // limit must not give a negative word count, since CountWords starts at this index for the
    // rest.
    l.plainWords = std::max(0, l.limit[maxdim] / 64);
    return l;
}

// Close pairs among the first n - m + 1 points from the count over all
// positions: the positions length - m + 1 .. length - 1 leave one by one.
void AddPlainPairs(const std::uint64_t* row, std::size_t lanes, const OffsetLimits& l, int maxdim,
                   std::uint64_t allPairs, BdsPairCounts& c)
{
    // allPairs has to cover the whole row, which histories[1] does only without a shortening.
    std::uint64_t pairs = allPairs;
    for (int m = 2; m <= maxdim; ++m) {
        const int positions = l.length - m + 1;
        if (positions <= 0)
            break;
        // Raising m by one drops one more point from the end of the series, and with it the one
        // pair of this offset that has it as later point. In a row of 190 positions, m = 2 takes
        // out bit 189 and m = 3 also bit 188.
        pairs -= Bit(row, lanes, positions);
        c.pairs[m] += pairs;
    }
}

// Words from..to of one radius's row: the close m-histories of the pairs in
// a word are the AND of the word shifted by 0 .. m - 1 positions, taken in
// registers dimension by dimension until nothing is left.
inline __attribute__((always_inline)) void CountWords(const std::uint64_t* row, std::size_t lanes,
                                                      const OffsetLimits& l, int maxdim, int from, int to,
                                                      std::uint64_t* histories)
{
    for (int w = from; w < to; ++w) {
        const int base = 64 * w;
        const std::uint64_t lo = row[static_cast<std::size_t>(w) * lanes];
        // In the last word this reads the guard word, whose zeros keep histories from running past
        // the end of the row.
        const std::uint64_t hi = row[static_cast<std::size_t>(w + 1) * lanes];
        const bool plain = w < l.plainWords;
        // A word at or above plainWords may hold positions beyond a limit, so they are masked off
        // before counting. With limit 190 the word at base 128 keeps its low 62 bits.
        histories[1] += static_cast<std::uint64_t>(std::popcount(plain ? lo : lo & LowBits(l.limit[1] - base)));
        std::uint64_t all = lo;
        // Since limits do not grow with m, the first one that does not reach into this word ends
        // the loop; it also keeps the argument of LowBits positive.
        for (int m = 2; m <= maxdim && l.limit[m] > base; ++m) {
            // Bit i of the shifted word is bit i + m - 1 of the row, the top places being filled
            // from the next word. A row of 10111 has 4 close pairs; ANDed with 01011 it leaves
            // 00011, two 2-histories, and then with 00101 it leaves 00001, one 3-history. Starting
            // at m = 2 keeps the left shift at 63 or less.
            all &= (lo >> (m - 1)) | (hi << (65 - m));
            // The AND can only lose bits, so an empty word adds nothing in any higher dimension.
            if (!all)
                break;
            histories[m] += static_cast<std::uint64_t>(std::popcount(plain ? all : all & LowBits(l.limit[m] - base)));
        }
    }
}

// Forced inline so that the bit counts are compiled for the target of each caller: CountOffset
// uses the baseline instructions and CountOffsetPopcnt the POPCNT one, from a single source.
inline __attribute__((always_inline)) void CountOffsetBody(const std::uint64_t* row, std::size_t lanes, int n, int d,
                                                           int points1, int maxdim, bool shortened, BdsPairCounts& c)
{
    const OffsetLimits l = LimitsOf(n, d, points1, maxdim, shortened);
    if (l.words == 0)
        return;
    std::uint64_t histories[kBdsMaxDimension + 1] = {};
    CountWords(row, lanes, l, maxdim, 0, l.words, histories);
    for (int m = 1; m <= maxdim; ++m)
        c.histories[m] += histories[m];
    // With a shortening the pairs entries stay zero; BdsIntegralsFromCounts then takes C1m from
    // histories[1] instead.
    if (!shortened)
        AddPlainPairs(row, lanes, l, maxdim, histories[1], c);
}

void CountOffset(const std::uint64_t* row, std::size_t lanes, int n, int d, int points1, int maxdim, bool shortened,
                 BdsPairCounts& c)
{
    CountOffsetBody(row, lanes, n, d, points1, maxdim, shortened, c);
}

#if defined(BDS_HAVE_AVX2_PATH)
__attribute__((target("popcnt"))) void CountOffsetPopcnt(const std::uint64_t* row, std::size_t lanes, int n, int d,
                                                         int points1, int maxdim, bool shortened, BdsPairCounts& c)
{
    CountOffsetBody(row, lanes, n, d, points1, maxdim, shortened, c);
}

// Set bits of each 64-bit lane: nibble table, then byte sums per lane.
inline __attribute__((target("avx2"), always_inline)) __m256i CountBits256(__m256i v)
{
    // The sixteen entries appear twice because the shuffle looks up each 128-bit half separately.
    const __m256i table = _mm256_setr_epi8(0, 1, 1, 2, 1, 2, 2, 3, 1, 2, 2, 3, 2, 3, 3, 4, 0, 1, 1, 2, 1, 2, 2, 3, 1,
                                           2, 2, 3, 2, 3, 3, 4);
    const __m256i nibble = _mm256_set1_epi8(0x0f);
    const __m256i low = _mm256_shuffle_epi8(table, _mm256_and_si256(v, nibble));
    // There is no byte shift, so the 16-bit shift drags in bits of the neighbouring byte, and the
    // mask removes them.
    const __m256i high = _mm256_shuffle_epi8(table, _mm256_and_si256(_mm256_srli_epi16(v, 4), nibble));
    return _mm256_sad_epu8(_mm256_add_epi8(low, high), _mm256_setzero_si256());
}

// Four radii at once: lane e of the 256-bit words is radius first + e. The
// words below every limit go through the vector registers (bit counts by
// nibble table and byte sums), the last ones radius by radius.
__attribute__((target("avx2,popcnt"))) void CountOffsetFourAvx2(const std::uint64_t* bits, std::size_t lanes,
                                                                 int first, int radii, int n, int d, int maxdim,
                                                                 BdsPairCounts* counts)
{
    // Passing n as points1 and no shortening fixes the limits to the plain case, so this routine
    // must not be used for a shortened count.
    const OffsetLimits l = LimitsOf(n, d, n, maxdim, false);
    if (l.words == 0)
        return;
    const __m256i zero = _mm256_setzero_si256();
    __m256i sums[kBdsMaxDimension + 1];
    for (int m = 1; m <= maxdim; ++m)
        sums[m] = zero;
    const std::uint64_t* at = bits + first;
    for (int w = 0; w < l.plainWords; ++w) {
        // Loads four neighbouring lanes even when fewer radii remain, which is why lanes is
        // rounded up to a multiple of four.
        const __m256i lo = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + static_cast<std::size_t>(w) * lanes));
        const __m256i hi =
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + static_cast<std::size_t>(w + 1) * lanes));
        sums[1] = _mm256_add_epi64(sums[1], CountBits256(lo));
        __m256i all = lo;
        for (int m = 2; m <= maxdim; ++m) {
            // The shift distance changes with m, so it goes through a register rather than an
            // immediate operand.
            const __m128i right = _mm_cvtsi32_si128(m - 1);
            const __m128i left = _mm_cvtsi32_si128(65 - m);
            all = _mm256_and_si256(all, _mm256_or_si256(_mm256_srl_epi64(lo, right), _mm256_sll_epi64(hi, left)));
            // Stops only when all four radii are empty; a radius that ran out earlier just adds
            // zeros until then.
            if (_mm256_testz_si256(all, all))
                break;
            sums[m] = _mm256_add_epi64(sums[m], CountBits256(all));
        }
    }
    alignas(32) std::uint64_t lane[4];
    // Only lanes that belong to a real radius are carried over; padding lanes have no entry in
    // counts.
    for (int e = 0; e < radii; ++e) {
        std::uint64_t histories[kBdsMaxDimension + 1] = {};
        for (int m = 1; m <= maxdim; ++m) {
            _mm256_store_si256(reinterpret_cast<__m256i*>(lane), sums[m]);
            histories[m] = lane[e];
        }
        const std::uint64_t* row = at + e;
        // Carries on from the vector sums already in histories. These words have to be added
        // before AddPlainPairs, which starts from the complete histories[1].
        CountWords(row, lanes, l, maxdim, l.plainWords, l.words, histories);
        BdsPairCounts& c = counts[first + e];
        for (int m = 1; m <= maxdim; ++m)
            c.histories[m] += histories[m];
        AddPlainPairs(row, lanes, l, maxdim, histories[1], c);
    }
}
#endif

// K and C: every point's neighbours within eps among the first `points`
// values, itself included, found on the sorted values by two pointers with
// the same distance test as the pair bits.
void NeighbourSums(const double* x, int points, const std::vector<double>& eps, std::vector<BdsPairCounts>& counts)
{
    // For the values 1, 2, 4 and radius 1 the neighbour counts are 2, 2 and 1, so sumNeighbours is
    // 5 and sumSquaredNeighbours is 9. Both pointers only move forward as p grows, so each radius
    // costs a single pass after the sort.
    std::vector<double> sorted(x, x + points);
    std::sort(sorted.begin(), sorted.end());
    for (std::size_t e = 0; e < eps.size(); ++e) {
        const double radius = eps[e];
        std::uint64_t sum = 0, squares = 0;
        int lo = 0, hi = 0;
        for (int p = 0; p < points; ++p) {
            while (lo < p && std::fabs(sorted[p] - sorted[lo]) > radius)
                ++lo;
            // When the previous point reached no further than itself, hi would lag behind p, and
            // the point would not count itself.
            if (hi < p)
                hi = p;
            while (hi + 1 < points && std::fabs(sorted[hi + 1] - sorted[p]) <= radius)
                ++hi;
            const std::uint64_t c = static_cast<std::uint64_t>(hi - lo + 1);
            sum += c;
            squares += c * c;
        }
        counts[e].sumNeighbours = sum;
        counts[e].sumSquaredNeighbours = squares;
    }
}

// Plain repeated multiplication; exponent 0 gives 1.
double Power(double base, int exponent)
{
    double p = 1.0;
    for (int i = 0; i < exponent; ++i)
        p *= base;
    return p;
}

// The variance term V of the statistic.
double BdsVariance(double K, double C, int m)
{
    // The factor 4 is left to BdsStatistic. For m = 2 the terms reduce to (K - C * C) squared,
    // which is zero when every point has the same number of neighbours; for m = 1 they cancel to
    // zero.
    double sum = 0;
    for (int j = 1; j <= m - 1; ++j)
        sum += Power(K, m - j) * Power(C, 2 * j);
    return Power(K, m) + 2.0 * sum + (m - 1.0) * (m - 1.0) * Power(C, 2 * m) -
           static_cast<double>(m) * m * K * Power(C, 2 * m - 2);
}

// One flag for the whole program, held in a function so that it is initialised on first use. It is
// a plain bool without locking.
bool& VectorUnitsFlag()
{
    static bool allowed = true;
    return allowed;
}

bool VectorUnitsAllowed() { return VectorUnitsFlag(); }

}  // namespace

// Takes effect with the next BdsCountPairs call, which reads the flag once before its workers
// start. The counts are the same either way; only the speed differs.
void BdsAllowVectorUnits(bool allowed) { VectorUnitsFlag() = allowed; }

// Returns false for unusable arguments or when poll asks to stop, and leaves counts as it was in
// both cases. On success counts is replaced by one entry per radius, in the order of eps.
bool BdsCountPairs(const double* x, int n, const std::vector<double>& eps, int maxdim, int shortening,
                   std::vector<BdsPairCounts>& counts, bool parallel, const ProgressPoll& poll)
{
    // The arrays are indexed by m up to kBdsMaxDimension, hence the upper bound. The limits on n
    // and shortening leave at least two points in every dimension, so the divisor t * (t - 1) of
    // the integrals cannot become zero.
    if (maxdim < 1 || maxdim > kBdsMaxDimension || n < maxdim + 1 || shortening < 0 || shortening > n - 2 ||
        eps.empty())
        return false;
    // Written as a negated comparison so that NaN is rejected as well.
    for (double radius : eps)
        if (!(radius >= 0) || !std::isfinite(radius))
            return false;

    const int points1 = n - shortening;
    const bool shortened = shortening > 0;
    const std::size_t radii = eps.size();
    // Five radii take 8 lanes, for example.
    const std::size_t lanes = (radii + 3) / 4 * 4;
    // The longest row has n - 1 positions; the extra word is the guard. For n = 1000 that makes 16
    // + 1 words.
    const std::size_t rowWords = static_cast<std::size_t>((n + 63) / 64) + 1;
    std::vector<BdsPairCounts> result(radii);
    // Sorting the whole series takes a while on a long one.
    RunPumpedStep(static_cast<std::size_t>(points1), [&] { NeighbourSums(x, points1, eps, result); });

#if defined(BDS_HAVE_AVX2_PATH)
    // Both features are checked because the wide path mixes AVX2 routines with POPCNT ones.
    const bool wide = VectorUnitsAllowed() && __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt");
#endif
    OffsetWorker start;
    const std::size_t offsets = static_cast<std::size_t>(n - 1);
    // About four million pair tests per chunk, so the interface pumps often.
    const std::size_t chunk = std::max<std::size_t>(1, 4000000 / (static_cast<std::size_t>(n) * radii));
    // Offset d costs n - d pair tests: the share done counts pairs.
    const double allPairs = static_cast<double>(offsets) * (offsets + 1) / 2;
    std::atomic<double> pairsDone{0};
    std::atomic<bool> stop{false};
    // Once stop is set poll is not asked again, so a single request to stop is enough.
    const std::function<void()> follow = [&] {
        if (!stop.load(std::memory_order_relaxed) && poll(static_cast<int>(100 * pairsDone.load() / allPairs)))
            stop.store(true, std::memory_order_relaxed);
    };
    std::vector<OffsetWorker> workers = RunInChunks(
        offsets, chunk, start,
        [&](OffsetWorker& wk, std::size_t begin, std::size_t end) {
            // Checked between chunks only: a chunk that has begun runs to its end, and the
            // remaining ones return at once.
            if (stop.load(std::memory_order_relaxed))
                return;
            double pairs = 0;
            for (std::size_t o = begin; o < end; ++o)
                pairs += static_cast<double>(n - 1 - o);
            // Added before the work is done, so the percentage counts chunks taken up, not chunks
            // finished.
            pairsDone.fetch_add(pairs);
            // Buffers are sized on a worker's first chunk and reused afterwards. A worker that
            // gets no chunk keeps empty counts, which the merge passes over.
            if (wk.counts.empty()) {
                wk.counts.assign(radii, BdsPairCounts{});
                wk.bits.assign(rowWords * lanes, 0);
                wk.distances.assign(64, 0.0);
            }
            for (std::size_t o = begin; o < end; ++o) {
                const int d = static_cast<int>(o) + 1;
#if defined(BDS_HAVE_AVX2_PATH)
                if (wide) {
                    CloseBitsAvx2(x, x + d, n - d, eps, wk.bits.data(), lanes, wk.distances.data());
                    std::size_t e = 0;
                    // Several radii without a shortening share the vector registers.
                    if (!shortened && radii >= 3)
                        for (; e + 4 <= lanes && e < radii; e += 4)
                            CountOffsetFourAvx2(wk.bits.data(), lanes, static_cast<int>(e),
                                                static_cast<int>(std::min<std::size_t>(4, radii - e)), n, d, maxdim,
                                                wk.counts.data());
                    // The grouped pass leaves e at or beyond radii, so this loop has work only
                    // with a shortening or with fewer than three radii.
                    for (; e < radii; ++e)
                        CountOffsetPopcnt(wk.bits.data() + e, lanes, n, d, points1, maxdim, shortened, wk.counts[e]);
                    continue;
                }
#endif
                CloseBits(x, x + d, n - d, eps, wk.bits.data(), lanes, wk.distances.data());
                for (std::size_t e = 0; e < radii; ++e)
                    CountOffset(wk.bits.data() + e, lanes, n, d, points1, maxdim, shortened, wk.counts[e]);
            }
        },
        parallel, poll ? follow : std::function<void()>());
    if (stop.load())
        return false;
    // The counts are integers, so the totals do not depend on how the offsets were spread over the
    // workers.
    for (const OffsetWorker& wk : workers)
        for (std::size_t e = 0; e < wk.counts.size(); ++e)
            for (int m = 1; m <= maxdim; ++m) {
                result[e].histories[m] += wk.counts[e].histories[m];
                result[e].pairs[m] += wk.counts[e].pairs[m];
            }
    counts = std::move(result);
    return true;
}

BdsIntegrals BdsIntegralsFromCounts(const BdsPairCounts& counts, int n, int maxdim, int shortening)
{
    BdsIntegrals out;
    const double n1 = static_cast<double>(n - shortening);
    out.K = static_cast<double>(counts.sumSquaredNeighbours) / (n1 * n1 * n1);
    out.C = static_cast<double>(counts.sumNeighbours) / (n1 * n1);
    // Close pairs as a share of the t * (t - 1) / 2 possible ones: 3 close pairs among 4 points
    // give 6 / 12 = 0.5.
    auto share = [](std::uint64_t pairs, double t) { return 2.0 * static_cast<double>(pairs) / (t * (t - 1.0)); };
    out.Cm[1] = out.C1m[1] = share(counts.histories[1], n1);
    for (int m = 2; m <= maxdim; ++m) {
        // Without a shortening only n - m + 1 points can start an m-history, so the number of
        // points shrinks with m; a shortening uses the same n1 points in every dimension.
        const double t = shortening > 0 ? n1 : static_cast<double>(n - m + 1);
        out.Cm[m] = share(counts.histories[m], t);
        out.C1m[m] = shortening > 0 ? out.Cm[1] : share(counts.pairs[m], t);
    }
    return out;
}

// Single-radius form of the count. Cm and C1m are written from index 1 to maxdim, so each needs
// maxdim + 1 entries, and slot 0 is not touched. On false none of the outputs has changed.
bool BdsCorrelationIntegrals(const double* x, int n, double& K, double& C, double* Cm, double* C1m, int maxdim,
                             int shortening, double eps, bool parallel)
{
    std::vector<BdsPairCounts> counts;
    if (!BdsCountPairs(x, n, {eps}, maxdim, shortening, counts, parallel))
        return false;
    const BdsIntegrals r = BdsIntegralsFromCounts(counts[0], n, maxdim, shortening);
    K = r.K;
    C = r.C;
    for (int m = 1; m <= maxdim; ++m) {
        Cm[m] = r.Cm[m];
        C1m[m] = r.C1m[m];
    }
    return true;
}

// Needs a positive variance, which BdsStatisticComputable checks first. With c1 = 0.5, cm = 0.3, K
// = 0.3, C = 0.5, m = 2 and n = 100 the variance term is 0.0025, the root is 0.01 and the result
// is 0.05 / 0.01 = 5.
double BdsStatistic(double c1, double cm, double K, double C, int m, int n)
{
    return (cm - Power(c1, m)) / std::sqrt(4.0 * BdsVariance(K, C, m) / n);
}

// Sets w only when it returns true. The negated comparison turns away a variance term that is
// zero, NaN or pushed below zero by rounding, and m below 2 is refused because the term vanishes
// at m = 1.
bool BdsStatisticComputable(double c1, double cm, double K, double C, int m, int n, double& w)
{
    if (m < 2 || n < 2 || !(BdsVariance(K, C, m) > 0))
        return false;
    const double value = BdsStatistic(c1, cm, K, C, m, n);
    if (!std::isfinite(value))
        return false;
    w = value;
    return true;
}
