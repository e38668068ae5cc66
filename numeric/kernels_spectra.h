#pragma once
// Frequency-domain and lag kernels of the series workspace: amplitude
// spectrum, correlation by lag, smoothed power spectrum, cross-correlation in
// both directions and the choice of a time lag from a decaying curve.
// Gaps in the spectra's input are filled by the last valid value before them
// (leading ones by the first valid value), as the time-series analyses do.

#include "numeric/progress_poll.h"
#include "numeric/series.h"

namespace platform {
class Window;
}

class SpectrumKernels {
public:
    // floor(n/2) amplitudes rescaled to 0..1 (with the flag: the phases);
    // empty below 11 values or without a valid value. poll, asked as the
    // windows are served during a long transform, may end it: the result
    // is then empty too.
    static void FourierSpectrum(const Series& x, Series& result, int phasesFlag, const ProgressPoll& poll = {});
    // r of (x[j], y[j + k]) for k = 0..L over the pairs without a missing value;
    // 9.99 where it cannot be computed. Shows "Auto Correlation..." progress
    // with a Stop button; a stopped run leaves the result empty.
    static void AutoCorrelation(const Series& x, const Series& y, Series& result, unsigned largestLag,
                                platform::Window* parent = nullptr);
    // Blackman-Tukey estimate with the Parzen window up to lag trunc(0.8 n);
    // a covariance that cannot be computed counts as 0. Shows its progress
    // with a Stop button; a stopped run leaves the result empty and gives
    // false (a spectrum needs every lag).
    static bool AutocorrelationSpectrum(const Series& x, Series& result, platform::Window* parent = nullptr);
    // x becomes the correlations with x leading, y those with y leading.
    // poll, when given, is asked before each lag; when it asks to stop, x and
    // y hold the lags done and false is returned.
    static bool CrossCorrelation(Series& x, Series& y, int first, int last, int lags, int skipFlag,
                                 double skipValue, const ProgressPoll& poll = {});
    // How many correlations CrossCorrelation gives for a leading series of
    // this length (0 when either series is too short).
    static int CrossCorrelationLags(std::size_t leading, std::size_t following, int first, int lags);
    // The lag where the curve first falls off by the rules of successive passes;
    // 1 when no pass finds a lag above 0.
    static int ChooseTimeLag(const Series& curve);
};
