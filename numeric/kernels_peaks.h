#pragma once
// Peak events of a series (for instance R waves of a heart-rate signal):
// marks at the local maxima of the z-transformed series above a threshold,
// cleaned by merging close marks and by spacing rules, given back as marks,
// a moving peak count or the length of the interval each sample belongs to.

#include "numeric/progress_poll.h"
#include "numeric/series.h"

class PeakEventKernels {
public:
    // Modes: 1 marks (threshold 1.3 SD), 2 and below 1 marks (1.5), 3 peaks
    // per 2560-sample window (1.3), 4 and 6 or above interval values (1.5),
    // 5 interval values of the first differences (2.5). The series is
    // z-transformed in place (differenced first in mode 5). A constant or
    // empty series gives an empty result.
    static void DetectPeaks(Series& series, Series& result, int mode);

    // Mode 9: interval values of the series (mode 4), where they lie outside
    // 40 .. 155 replaced by those of its first differences (mode 5) when these
    // lie strictly inside. Other modes are DetectPeaks.
    static void PeakEventSeries(Series& series, Series& result, int mode);

    // The same two, with poll asked between their passes over the series
    // (the spacing rules may take a hundred); false, with an empty result,
    // when it asked to stop.
    static bool DetectPeaks(Series& series, Series& result, int mode, const ProgressPoll& poll);
    static bool PeakEventSeries(Series& series, Series& result, int mode, const ProgressPoll& poll);
};
