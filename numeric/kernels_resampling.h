#pragma once
// Bootstrap samples and surrogates of the series workspace, drawn from the
// shared random source.

#include "numeric/progress_poll.h"
#include "numeric/series.h"

// Index sequence of the latest bootstrap draw, compared with the next draw so
// that two consecutive samples are not nearly the same.
extern Series gPreviousBootstrapIndexes;

class ResamplingKernels {
public:
    // n values of x drawn with replacement; an empty x leaves the result as it was.
    static void BootstrapSample(const Series& x, Series& result);
    // The same drawn positions taken from x and y (beyond y: missing).
    static void PairedBootstrapSample(const Series& x, const Series& y, Series& resultX, Series& resultY);
    // x with every Fourier phase shifted by an independent random angle; gaps
    // are filled by the last valid value first. Ten values or fewer, or none
    // valid, give an empty result.
    static void DftSurrogate(const Series& x, Series& result);
    // The same surrogate, its two transforms each run while the interface
    // thread keeps serving the windows, with poll asked between them; false,
    // with an empty result, when it asked to stop.
    static bool DftSurrogate(const Series& x, Series& result, const ProgressPoll& poll);
    // Per block of equal codes, a shuffle (mode 1) or a phase-randomised
    // surrogate of the block's values; a block of ten values or fewer is
    // copied unchanged in surrogate mode.
    static void DftSurrogateByGroup(const Series& x, Series& result, const Series& codes, int mode);
};
