#include "dimension/box_counting.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <numeric>

#include "numeric/checked_integer.h"
#include "numeric/pumped_step.h"

long long BoxVectorCount(long long n, const BoxCountSettings& s)
{
    if (s.dimension < 1 || s.delay < 1 || s.spacing < 1)
        return 0;
    const long long last = n - 1 - static_cast<long long>(s.delay) * (s.dimension - 1);
    return last < 0 ? 0 : last / s.spacing + 1;
}

namespace {

// Thrown inside a phase once a Stop was passed on to it.
struct PhaseStopped {};

// Steps of a phase between two looks at the stop flag.
constexpr std::size_t kStepsPerLook = 1 << 16;

}  // namespace

bool BoxCountRun(const Series& series, const BoxCountSettings& s, double maximum, double minimum, double offset,
                 double* r, int* n, const std::function<bool()>& stopWanted)
{
    // Each phase takes a fraction of a second on a million values: it runs
    // while the messages are served, and a Stop heard meanwhile ends it.
    const ProgressPoll* heard = nullptr;  // the poll of the phase that runs
    auto phase = [&](std::size_t elements, const std::function<void()>& step) {
        if (!stopWanted) {
            RunPumpedStep(elements, step);
            return;
        }
        const bool unstopped = RunStoppableStep(
            elements,
            [&](const ProgressPoll& poll) {
                heard = &poll;
                step();
            },
            stopWanted);
        heard = nullptr;
        // A Stop heard after the step's last look ends the run all the same.
        if (!unstopped)
            throw PhaseStopped();
    };
    std::size_t steps = 0;
    auto look = [&] {
        if (++steps % kStepsPerLook == 0 && heard && (*heard)(0))
            throw PhaseStopped();
    };
    const int m = s.dimension;
    const long long vectors = BoxVectorCount(static_cast<long long>(series.size()), s);
    constexpr double K = 4294967295.0;
    std::vector<std::uint32_t> grid(series.size());
    for (int k = 0; k < kBoxSizes; ++k)
        r[k] = offset * std::ldexp(1.0, k);
    // Code of a vector: bit i of coordinate j at bit i m + j, in m words of
    // 32 bits, the lowest word first.
    const std::size_t words = static_cast<std::size_t>(m);
    std::vector<std::uint32_t> codes(static_cast<std::size_t>(vectors) * words, 0);
    std::vector<long long> differ(32, 0);
    try {
        phase(codes.size(), [&] {
            for (std::size_t i = 0; i < series.size(); ++i) {
                const double g =
                    (series[i] - minimum) / (maximum - minimum) * K / offset + (offset - 1) * K / (2 * offset);
                // g lies in 0..K, unless the values span more than a double holds
                // (1e308 and -1e308 give inf / inf): then it is held to the grid.
                grid[i] = SaturatedTo<std::uint32_t>(g);
            }
            for (long long v = 0; v < vectors; ++v) {
                look();
                std::uint32_t* code = &codes[static_cast<std::size_t>(v) * words];
                for (int j = 0; j < m; ++j) {
                    const std::uint32_t g =
                        grid[static_cast<std::size_t>(v * s.spacing + static_cast<long long>(j) * s.delay)];
                    for (int i = 0; i < 32; ++i)
                        if (g >> i & 1u) {
                            const std::size_t bit = static_cast<std::size_t>(i) * words + static_cast<std::size_t>(j);
                            code[bit / 32] |= 1u << (bit % 32);
                        }
                }
            }
        });
        std::vector<std::uint32_t> order(static_cast<std::size_t>(vectors));
        std::iota(order.begin(), order.end(), 0u);
        auto code = [&](std::uint32_t v) { return &codes[static_cast<std::size_t>(v) * words]; };
        phase(order.size(), [&] {
            std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
                look();
                const std::uint32_t* ca = code(a);
                const std::uint32_t* cb = code(b);
                for (std::size_t w = words; w-- > 0;)
                    if (ca[w] != cb[w])
                        return ca[w] > cb[w];
                return false;
            });
        });
        // Neighbours in the sorted order whose highest differing bit is bit b
        // lie in different boxes for every size 2^k with k m <= b.
        phase(order.size(), [&] {
            for (std::size_t t = 1; t < order.size(); ++t) {
                look();
                const std::uint32_t* a = code(order[t - 1]);
                const std::uint32_t* b = code(order[t]);
                for (std::size_t w = words; w-- > 0;)
                    if (a[w] != b[w]) {
                        const int high = static_cast<int>(w) * 32 + 31 - std::countl_zero(a[w] ^ b[w]);
                        ++differ[static_cast<std::size_t>(high / m)];
                        break;
                    }
            }
        });
    } catch (const PhaseStopped&) {
        return false;
    }
    long long boxes = 1;
    for (int k = 31; k >= 0; --k) {
        boxes += differ[static_cast<std::size_t>(k)];
        n[k] = static_cast<int>(boxes);
    }
    n[32] = 1;
    return true;
}

void BoxCountPairs::Add(double log2r, double log2n) { pairs_.push_back({log2r, log2n, pairs_.size()}); }

void BoxCountPairs::Read(Series& logR, Series& logN) const
{
    std::vector<Pair> sorted = pairs_;
    std::sort(sorted.begin(), sorted.end(), [](const Pair& a, const Pair& b) {
        if (a.key != b.key)
            return a.key < b.key;
        return a.order > b.order;
    });
    for (const Pair& p : sorted) {
        logR.push_back(p.key);
        logN.push_back(p.value);
    }
}
