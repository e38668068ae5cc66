#pragma once
// The series workspace's ways into the dimension analyses for the script:
// the D2 dialog's automatic mode, one summary line of D2, and D2 in windows
// moving along a series.

#include "numeric/series.h"

class THexdraVer6Window;
class TOutput;

namespace platform {
class Window;
}

// Opens a D2 dialog over parent, runs its automatic mode with the script's
// settings (in the order of D2Komplett::RunAutomatic) and closes it again.
void RunD2Komplett(platform::Window* parent, int column, int method, THexdraVer6Window* sheet, TOutput* report,
                   int embeddingStart, int embeddingEnd, int delay, int surrogate, int spacing, int adjustSpacing,
                   int mode, int focusPoints, double logLMin, double logLMax, int smoothing);

// One report line of the nine summary values of a quiet D2 run; delay -1:
// estimated by mutual information. pair, when given, receives (delay, D2).
void D2Summary(const Series& series, TOutput& report, int embeddingStart, int embeddingEnd, int delay,
               double* pair);

// D2 of every window of `width` values moving along the series (see the
// window rule in the code); delay -1 estimates it per window. A width below 1
// or above the length gives an empty result. The progress has Stop, which
// ends the run with the windows done in result. Returns the number of
// windows of the whole run.
long D2MovingWindow(const Series& series, Series& result, int embeddingStart, int embeddingEnd, int width,
                    int delay, platform::Window* parent = nullptr);
