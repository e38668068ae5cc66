/*
 * One scanning helper runs four fixed shape tests and then a rising threshold over the same curve.
 * FindAutocorrelationLag hands FirstFit each test with the number of values it reads, so a
 * position with an unusable value among them is passed over before the test sees it.
 */
#include "complexity/autocorrelation_lag_trials.h"

#include "numeric/missing_value.h"
#include "numeric/stat_record.h"

namespace {

bool Usable(double r) { return r != kNotComputedCorrelation && !IsMissing(r) && IsFiniteValue(r); }

// First e whose values fit the trial, or -1; the delay it gives is e + shift.
template <class Fits>
int FirstFit(const double* r, int count, int reads, Fits fits)
{
    // The bound keeps r[e + 2] inside the curve for the tests that read three values; a count
    // below 3 gives -1.
    for (int e = 0; e + 2 < count; ++e) {
        bool usable = true;
        for (int k = 0; k < reads; ++k)
            usable = usable && Usable(r[e + k]);
        if (usable && fits(e))
            return e;
    }
    return -1;
}

}  // namespace

AutocorrelationLag FindAutocorrelationLag(const double* r, int count)
{
    struct Trial {
        int reads, shift;
        bool (*fits)(const double*, int);
    };
    static const Trial first[4] = {
        {2, 1, [](const double* r, int e) { return r[e] >= 0.0001 && r[e + 1] <= 0.0001; }},
        {1, 0, [](const double* r, int e) { return r[e] < 0.05; }},
        {3, 1, [](const double* r, int e) { return r[e] > r[e + 1] && r[e + 1] < r[e + 2] && r[e + 1] <= 0.08; }},
        {3, 1, [](const double* r, int e) { return r[e] > r[e + 1] && r[e + 1] < r[e + 2]; }},
    };
    for (int t = 0; t < 4; ++t) {
        const Trial& trial = first[t];
        const int e = FirstFit(r, count, trial.reads, [&](int at) { return trial.fits(r, at); });
        if (e >= 0 && e + trial.shift >= 1)
            return {e + trial.shift, t + 1};
    }
    for (int k = 5; k <= 77; ++k) {
        const double threshold = 0.05 + 0.0125 * k;
        const int e = FirstFit(r, count, 1, [&](int at) { return r[at] < threshold; });
        // Thresholds only rise, so an r[0] below this one fits every later one too, and no later
        // pass could give a delay above 0.
        if (e == 0)
            break;
        if (e > 0)
            return {e, 5};
    }
    return {};
}
