#pragma once
// The commands of "Data Transformations" (and a few without a menu item):
// each marked column becomes a new column at the end of the sheet, built by
// one operation of the main window's series workspace.

#include "app/builtin_context.h"

class ColumnTransforms {
public:
    // Runs a per-column transform command (sorts, shuffle, surrogate,
    // bootstrap, dichotomy, classes, splits, ranks, Fisher z, z, returns,
    // trend adjustment, smoothing, shifts, distribution D). Returns false
    // for a command id that is none of them.
    static bool Run(BuiltinContext& ctx, int command);
    // Commands 11348 (step 1) and 11193 (step 0.1).
    static void CmInterpolate(BuiltinContext& ctx, int command);
    // Command 11368.
    static void CmPeakSeries(BuiltinContext& ctx);

    // True when the id belongs to Run.
    static bool Handles(int command);
    // The ids that Run accepts.
    static std::vector<int> CommandIds();

    static constexpr const char* kTooManyColumns = "Too many columns. Sorry.";

private:
    static void TrendAdjustment(BuiltinContext& ctx);
    // The spline of y over x into result, with progress and Stop when the
    // grid is long; false (result empty, the report says so) when stopped.
    static bool Interpolate(BuiltinContext& ctx, const Series& x, const Series& y, Series& result, double step);
    // False (after saying so) when `added` new columns would not fit.
};
