#pragma once
// Correlations of sheet columns with each other or with themselves: the
// (rank) correlation of all pairs or of two lists, the lagged
// cross-correlation, the congruence coefficient, the mutual information of
// categories, the normalised mean squared error of predictions, the
// autocorrelation curve and the time lag of the mutual information.

#include "app/builtin_context.h"

class MarkedColumnsLeftOut;

class CorrelationFamily {
public:
    // Codes 2 and 12: every pair of marked columns.
    static void RunCorrelationMatrix(BuiltinContext& ctx, bool ranks);
    // Codes 14 and 24: gMainListB (left list) with gMainListA (right list).
    static void RunCorrelationWith(BuiltinContext& ctx, bool ranks);
    // Code 5.
    static void RunCrossLinkedCorrelation(BuiltinContext& ctx);
    // Code 52.
    static void RunCongruenceCoefficient(BuiltinContext& ctx);
    // Code 42.
    static void RunMutualInformation(BuiltinContext& ctx);
    // Codes 22 (reference on the left) and 32 (on the right).
    static void RunNmse(BuiltinContext& ctx, bool referenceLeft);
    // Command 11164.
    static void CmAutocorrelation(BuiltinContext& ctx);
    // Command 11191: false when no column is marked (the caller opens the
    // time-lag dialog instead).
    static bool CmTimeLag(BuiltinContext& ctx);

private:
    // The curve of each marked column; the ones too short are left out.
    static void RunAutocorrelation(BuiltinContext& ctx, const std::vector<long>& marked, MarkedColumnsLeftOut& leftOut);
};
