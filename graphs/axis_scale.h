#pragma once
// Axis arithmetic shared by the graph windows: rounded axis limits, tick
// steps, the ticks that lie inside an axis range with their label rhythm,
// the label texts, and the conversion of plot coordinates to pixels.
// Pure functions, no drawing.

#include <string>
#include <vector>

struct AxisLimits {
    double upper = 0;
    double lower = 0;
};

// Limits of the time-series graph: the values scaled by powers of ten until
// one of them rounds to a whole number above 0, then ceiling and floor, and
// scaled back. Equal values first raise a by 1. After ten scalings without
// success both limits are 0. Non-finite input gives 0 and 0.
AxisLimits NiceLimits(double a, double b);

// Distance between y ticks for a range r: 1, 2 or 5 times a power of ten,
// so that the range holds about 5 to 50 steps. 0 for a range that is not a
// positive finite number (no ticks can be formed).
double NiceTickStep(double r);

// Rounded range of the x-y plot for the data range [low, high]. A range
// without width (a constant series, also a constant whole number or all 0)
// is widened by 1 on each side, so the plot always gets a width.
AxisLimits NiceAxisRange(double high, double low);

// One tick of an axis: its value k * step, its number k and whether a label
// is drawn at it.
struct AxisTick {
    double value = 0;
    long long number = 0;
    bool labelled = false;
};

struct TickRhythm {
    // Label every labelEvery-th tick, counted from the tick at step away
    // from 0 on each side.
    long long labelEvery = 1;
    // The negative side continues the positive side's count instead of
    // starting at 0 again.
    bool carryCountToNegative = false;
    // Ticks reach the upper (lower) end itself instead of stopping before it.
    bool inclusiveEnds = false;
};

// The ticks k * step (k = 1, 2, ... while below hi, then k = -1, -2, ...
// while above lo) that lie inside [lo, hi], in that order. Ticks outside
// the range are not visited; their count still sets the label rhythm, so
// the labels fall where counting from the first tick would put them.
// A step that is not positive and finite gives no ticks.
std::vector<AxisTick> EnumerateTicks(double lo, double hi, double step, const TickRhythm& rhythm);

// Label of an x-y plot tick: "%6.1lf " of t, with a decimal comma when asked.
std::string XYAxisLabel(double t, bool germanNumbers);

// Decimals of a time-series y label for the tick step (already divided by
// the amplification): 1, 2 below 0.1, 3 below 0.049, and below 0.001 as
// many as the step needs.
int YLabelDecimals(double stepOverExtension);

// Text of a y tick label of the time-series graph: value shown = t /
// extension, "%6.0f " when whole, else with YLabelDecimals of the step.
// decimalsUsed receives the decimals written (0 for a whole number).
std::string YTickLabel(double t, double step, double extension, bool germanNumbers, int* decimalsUsed = nullptr);

// Text of an end label: value / extension with the given decimals
// ("%6.0f " when decimals is 0).
std::string YEndLabel(double value, double extension, int decimals, bool germanNumbers);

// A plot coordinate as a pixel: truncated toward zero after clamping to
// +-kPixelLimit, so values far off the axis never overflow; NaN gives 0.
inline constexpr double kPixelLimit = 4194304.0;
inline int ToPixel(double coordinate)
{
    if (coordinate != coordinate)  // NaN
        return 0;
    return static_cast<int>(coordinate < -kPixelLimit ? -kPixelLimit
                                                      : (coordinate > kPixelLimit ? kPixelLimit : coordinate));
}
