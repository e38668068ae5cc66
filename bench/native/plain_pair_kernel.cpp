/*
 * Counts the squared distances of all pairs of delay vectors in logarithmic classes, with the rows
 * shared among threads. The counts of the ten dimensions add up in one histogram per thread, and
 * these are summed into the result only after the last join, so the counting needs no locks.
 */
#include "native/plain_pair_kernel.h"

#include <cmath>
#include <thread>

void PlainPairHistograms(const std::vector<double>& x, int threads, std::vector<std::uint64_t>& counts)
{
    constexpr int kClasses = 120;
    // Classes per unit of natural logarithm. A squared distance of 1 lies 12 of 14 decades up: 12
    // / 14 * 120 = 102.86, class 102.
    const double lowLog = std::log(1e-12), scale = kClasses / (std::log(1e2) - lowLog);
    counts.assign(kClasses, 0);
    std::vector<std::vector<std::uint64_t>> own(threads, std::vector<std::uint64_t>(kClasses, 0));
    for (int m = 1; m <= 10; ++m) {
        // Signed, so a series shorter than m gives a count of 0 or less and the loops do nothing.
        const long vectors = static_cast<long>(x.size()) - (m - 1);
        auto rows = [&](int t) {
            std::uint64_t* bins = own[t].data();
            // Later rows have fewer partners j, so dealing rows in turn evens out the work where
            // contiguous blocks would not.
            for (long i = t; i < vectors; i += threads)
                for (long j = i + 2; j < vectors; ++j) {
                    double d = 0;
                    for (int k = 0; k < m; ++k) {
                        const double e = x[i + k] - x[j + k];
                        d += e * e;
                    }
                    const double c = (std::log(d) - lowLog) * scale;
                    // Equal vectors give log(0) = -infinity and land in class 0; the range is
                    // tested before the cast because an infinite value has no int.
                    const int bin = c < 0 ? 0 : c >= kClasses ? kClasses - 1 : static_cast<int>(c);
                    ++bins[bin];
                }
        };
        std::vector<std::thread> pool;
        for (int t = 1; t < threads; ++t)
            pool.emplace_back(rows, t);
        // The calling thread takes share 0, so threads must be at least 1.
        rows(0);
        for (std::thread& t : pool)
            t.join();
    }
    for (const auto& o : own)
        for (int c = 0; c < kClasses; ++c)
            counts[c] += o[c];
}
