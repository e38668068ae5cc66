/*
 * Finds peaks by repeated scans, each capped by the previous find, so the spectrum is neither
 * sorted nor copied.
 */
#include "numeric/spectrum_periods.h"

#include "numeric/missing_value.h"

std::array<double, 5> FiveStrongestPeriods(const Series& amplitudes)
{
    std::array<double, 5> periods;
    periods.fill(kMissingValue);
    const long m = static_cast<long>(amplitudes.size());
    const double* s = amplitudes.data();
    double ceiling = 0;
    bool bounded = false;  // the first pass has no value to stay below
    for (double& period : periods) {
        long best = 0;
        double bestValue = 0;
        for (long p = 2; p <= m - 4; ++p) {
            const double v = s[p];
            if (v > s[p - 1] && v > s[p + 1] && v > 0 && (!bounded || v < ceiling) && v > bestValue) {
                best = p;
                bestValue = v;
            }
        }
        // Scanned positions start at 2, so 0 can only mean that no peak was found.
        if (best == 0)
            break;
        // With m = 100 a peak at position 8 gives 200 / 8 = 25.
        period = 2.0 * static_cast<double>(m) / static_cast<double>(best);
        ceiling = bestValue;
        bounded = true;
    }
    return periods;
}
