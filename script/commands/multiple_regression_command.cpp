// The script command "Multiple Regression": a criterion column on up to 14
// predictor columns, optionally over the rows where a condition column holds
// one value; coefficient lines with t tests in the run text and the
// prediction column "MREG".

#include <climits>
#include <string>

#include "numeric/TOutput.h"
#include "numeric/missing_value.h"
#include "script/ScriptRun.h"
#include "script/commands/command_families.h"
#include "script/commands/regression_core.h"
#include "script/commands/statistics_common.h"
#include "script/script_keyword_table.h"
#include "sheet/column_store.h"

namespace {

constexpr auto kParameter = ScriptBuffer::kParameter;
constexpr int kPredictorLines = 14;

void MultipleRegression(ScriptRun& run)
{
    const int commandLine = run.LineNumber();
    run.Write("Multiple Regression\r\n");
    RegressionRecord record;
    const long criterion = run.Integer(kParameter, OptionalColumnRange());
    const int criterionLine = run.LineNumber();
    for (int i = 0; i < kPredictorLines; ++i)
        record[i] = static_cast<double>(run.Integer(kParameter, OptionalColumnRange()));
    static const IntRange conditionRange{INT_MIN, 9999, "at most 9999 (0 or less: none)"};
    const long conditionColumn = run.Integer(kParameter, conditionRange);
    const double conditionValue = run.Real(kParameter, AnyReal());
    record[RegressionRecord::kCriterion] = static_cast<double>(criterion);
    // With a predictor the criterion is a column too; a line already
    // refused is not refused again.
    if (record[0] != 0 && OptionalColumnRange().Accepts(criterion))
        CheckValue(run, criterion, SheetColumnRange(), criterionLine);
    if (!run.ParametersValid())
        return;

    RegressionOutcome outcome;
    if (record[0] != 0) {
        int k = 0;
        while (k < kPredictorLines && record[k] != 0)
            ++k;
        if (TOutput* report = run.Report())
            SendCtrlEnd(*report);
        outcome = RegressMultiple(run.Store(), record, k, conditionColumn, conditionValue);
        WriteRegressionLines(run, record, outcome, commandLine);
        run.Write("\r\n\r\n");
    }
    ColumnStore& store = run.Store();
    // PredictionValues gives a value for every row.
    if (run.RoomForNewColumns({store.GetNumRows()}))
        run.StoreColumn(PredictionValues(store, record, outcome, conditionColumn, conditionValue), "MREG", 0);
}

}  // namespace

void RegisterMultipleRegressionCommand(ScriptKeywordTable& table)
{
    table.Set("Multiple Regression", MultipleRegression);
}
