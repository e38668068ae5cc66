// Script commands of the recurrence measures of a column and of the delay at
// the first minimum of its mutual information.

#include <cstdio>
#include <string>

#include "complexity/Mutualshort.h"
#include "numeric/TDataVerwaltenNew.h"
#include "numeric/TOutput.h"
#include "numeric/message_pump.h"
#include "numeric/missing_data_warning.h"
#include "numeric/repetition_progress.h"
#include "numeric/stopped_run_note.h"
#include "script/ScriptRun.h"
#include "script/commands/command_families.h"
#include "script/commands/nonlinear_common.h"
#include "script/script_data_sets.h"
#include "script/script_keyword_table.h"
#include "sheet/column_store.h"

namespace {

constexpr auto kLine = ScriptBuffer::kLine;

void RecurrenceMeasures(ScriptRun& run)
{
    const long column = run.Integer(kLine, IntBetween(1, kMaxDataColumns));
    const long first = run.Integer(kLine, AnyInteger());
    const long last = run.Integer(kLine, AnyInteger());
    const long spacing = run.Integer(kLine, UpToLongestSeries(1));
    const long lag = run.Integer(kLine, UpToLongestSeries(1));
    const int lagLine = run.LineNumber();
    const long dimension = run.Integer(kLine, UpToLongestSeries(1));
    if (run.ParametersValid() && !DelaysFor(dimension).Accepts(lag))
        run.NoteOutOfRange(std::to_string(lag), DelaysFor(dimension).text, lagLine);
    // The share of pairs that are neighbours.
    const double share = run.Real(kLine, AnyReal());
    if (!(share > 0 && share <= 1))
        run.NoteOutOfRange(std::to_string(share), "above 0 up to 1");
    if (!run.ParametersValid())
        return;
    Series& values = ReadIntoDataSet(run, 1, column, first, last);
    // The missing code would enter the embedding as a value: like the
    // recurrence dialog, a gap takes the last valid value before it.
    if (TDataVerwaltenNew::FillMissingWithLast(values) && run.Report())
        run.Report()->AppendStyled(kMissingDataWarning, kReportWarning);
    double m[9];
    double radius = 0;
    // Below about 4,500 values the pairs are counted too soon to need a progress dialog.
    const double pairs = static_cast<double>(values.size()) * values.size();
    RepetitionProgress progress(nullptr, "Recurrence-Plot...", 100, pairs >= 2e7);
    if (!TDataVerwaltenNew::RecurrenceQuantification(values, m[0], m[1], m[2], m[3], m[4], m[5], m[6], m[7], m[8],
                                                     radius, static_cast<int>(spacing), static_cast<int>(lag),
                                                     static_cast<int>(dimension), share, 1, 0, nullptr,
                                                     progress.AsPoll())) {
        if (run.Report())
            AppendStoppedRunNote(*run.Report(), 0, 1, "quantifications");
        return;
    }
    // A series too short to quantify gives -1 everywhere.
    bool computed = false;
    for (double v : m)
        computed = computed || v != -1;
    static const char* const kNames[9] = {"RR", "DET", "LAM", "RATIO", "L", "L(max)", "TT", "V(max)", "ENTR"};
    run.Write("Recurrence-Plot Kennwerte\r\n");
    for (int j = 0; j < 9; ++j) {
        if (computed)
            run.Writef("%s = %0.4g\r\n", kNames[j], m[j]);
        else
            run.Writef("%s = not computable\r\n", kNames[j]);
    }
    run.Write("\r\n");
}

void BestDelay(ScriptRun& run)
{
    constexpr auto kParameter = ScriptBuffer::kParameter;
    const long column = run.Integer(kParameter, IntBetween(1, kMaxDataColumns));
    const long largestDelay = run.Integer(kParameter, UpToLongestSeries(1));
    run.Integer(kParameter, AnyInteger());  // method: one estimator serves both codes
    if (!run.ParametersValid())
        return;
    const Series& values = ReadIntoDataSet(run, 1, column);
    Mutualshort estimator;
    gStopRequested = 0;
    Series curve;
    const int tau = estimator.Estimate(values, static_cast<std::int32_t>(largestDelay), &curve, nullptr, 0);
    if (StopRequested()) {  // the estimate's Stop
        if (run.Report())
            AppendStoppedRunNote(*run.Report(), static_cast<long long>(curve.size()), largestDelay + 1LL, "delays");
        return;
    }
    run.Writef("\r\nBest tau = %i\r\n", tau);
}

}  // namespace

void RegisterRecurrenceMutualCommands(ScriptKeywordTable& table)
{
    table.Set("Recurrence-Plot Kennwerte", RecurrenceMeasures);
    table.Set("MutualInformation", BestDelay);
}
