#pragma once
// Descriptive statistics and frequency tables of the marked columns, from
// the menu (fixed columns, no user missing value) or from the selection
// dialog (the options and the user missing value of AnalysisSelection).

#include "app/builtin_context.h"

class ColumnsRun;
class MarkedColumnsLeftOut;

class DescriptiveStatistics {
public:
    // Command 11167: returns false when no column is marked, so the caller
    // opens the selection dialog with code 1 instead.
    static bool CmDescriptiveStatistics(BuiltinContext& ctx);
    // Code 1 of the selection dialog.
    static void RunDescriptiveStatistics(BuiltinContext& ctx);
    // Command 11168: false when no column is marked (the dialog with code 3).
    static bool CmFrequencies(BuiltinContext& ctx);
    // Code 3 of the selection dialog.
    static void RunFrequencies(BuiltinContext& ctx);

private:
    // The work of WriteTable over the columns, in terms of ColumnsRun.
    static double TableTerms(BuiltinContext& ctx, const std::vector<long>& columns);
    // Both tables ask the run before each column; Stop ends them there.
    static void WriteTable(BuiltinContext& ctx, ColumnsRun& run);
    static void WriteCi95Table(BuiltinContext& ctx, ColumnsRun& run);
    // leftOut (may be null) hears of the columns without a table. A long
    // run shows its progress with Stop, which ends a table at the row in hand.
    static void WriteFrequencies(BuiltinContext& ctx, int skipFlag, double skipValue, int classMode,
                                 MarkedColumnsLeftOut* leftOut);
};
