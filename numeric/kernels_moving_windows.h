#pragma once
// Moving-window kernels: section statistics, two-point smoothing and the
// dynamic-complexity measures fluctuation intensity F and distribution D.
// The F and D kernels read the series with every missing value replaced by
// the last valid value before it (leading ones by the first valid value), as
// the time-series analyses do; a series without any valid value gives missing.

#include <vector>

#include "numeric/progress_poll.h"
#include "numeric/series.h"

class MovingWindowKernels {
public:
    // One value per window of width w (type 1 mean, 2 SD, 3 minimum, 4 maximum,
    // 5 sum); windows start every s elements with the step flag, else every w;
    // the weight flag weighs the window's values w, w - 1, ...; the extend flag
    // appends s copies of each value. A width below 1, or a step below 1 with the
    // step flag, gives an empty result.
    static void SectionStatistic(const Series& source, Series& result, int width, int type, int stepFlag,
                                 int weightFlag, int skipFlag, double skipValue, int extendFlag, int step);
    // n + 1 passes of two-point moving means, each one element shorter.
    static void Smooth(Series& series, int extraPasses);
    // The same with poll asked before each pass; when it asks to stop, the
    // series keeps the passes made. Returns the number of passes made.
    static int Smooth(Series& series, int extraPasses, const ProgressPoll& poll);
    // One pass of Smooth in the room the caller holds: pass and taken with
    // room for the series' values take nothing more, so that a pass run
    // where nothing may be allocated (a rewrite of the sheet under way)
    // allocates nothing of the series' size. pass gets what series held.
    static void SmoothOnce(Series& series, Series& pass, std::vector<char>& taken);
    // The F and D kernels below ask poll, when given, as they go through the
    // windows; when it asks to stop, the result holds the windows done and
    // the F kernels return false.
    //
    // F by strictly monotone runs for every window start 0 .. N - m; scale c
    // below 0 is the range of the whole source, 0 counts as 1. m below 2 gives
    // an empty result.
    static bool FluctuationF(const Series& source, Series& result, int width, double scale,
                             const ProgressPoll& poll = {});
    // F by turning points, appended to the result.
    static bool FluctuationFClassic(const Series& source, Series& result, int width, double scale,
                                    const ProgressPoll& poll = {});
    // F by the directions of successive steps, appended to the result.
    static void FluctuationFDirections(const Series& source, Series& result, int width, double scale);
    // D of every window start 0 .. N - m; returns 1. m below 1 gives an empty result.
    static int DistributionD(const Series& source, Series& result, int width, double scale,
                             const ProgressPoll& poll = {});
};
