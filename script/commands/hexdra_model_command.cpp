// The script command "HexdraModel": the two-stage Hexdra model over cases
// measured at time points t1..t2 (a time column). The criterion is
// standardised within each time point and regressed there on up to five
// predictors; the residuals are regressed per time point on a second-stage
// predictor; an index "IV" built from those predictions is regressed on time.
// Every regression runs through the script's regression core. The time
// points are at most kMostHexdraTimePoints; every pass over one of them is a
// step of the run's progress, with Stop.

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "numeric/TDataVerwaltenNew.h"
#include "numeric/TOutput.h"
#include "numeric/mean_deviation.h"
#include "numeric/missing_value.h"
#include "numeric/repetition_progress.h"
#include "numeric/send_ctrl_end.h"
#include "numeric/stopped_run_note.h"
#include "script/ScriptRun.h"
#include "script/commands/command_families.h"
#include "script/commands/hexdra_time_points.h"
#include "script/commands/regression_core.h"
#include "script/commands/statistics_common.h"
#include "script/script_data_sets.h"
#include "script/script_keyword_table.h"
#include "sheet/column_store.h"

namespace {

constexpr auto kLine = ScriptBuffer::kLine;
constexpr int kPredictors = 5;

class HexdraModel {
public:
    explicit HexdraModel(ScriptRun& run) : run_(run), store_(run.Store()) {}

    void Run();

private:
    // The stages over the time points with criterion y, k first-stage
    // predictors, second-stage predictor z and the index's bound; returns
    // early once Stop came.
    void RunStages(long y, int k, long z, long bound);
    // One regression through the core with its coefficient lines; the
    // record's results are cleared first so that a regression that cannot
    // be computed leaves none of the previous one behind.
    RegressionOutcome Regress(int k, long conditionColumn, double conditionValue);
    // One regression per time point with its prediction column; returns the
    // column the per-time predictions were joined into (0: none stored, or
    // Stop came).
    long StageByTime(int k);
    bool Any(const Series& values) const;
    // Starts the next pass over a time point: moves the progress on and
    // pumps; false once Stop was pressed.
    bool NextPass();
    // Pumps between the steps of a pass; false once Stop was pressed.
    bool Going() { return progress_->Continue(passesDone_); }

    ScriptRun& run_;
    ColumnStore& store_;
    RegressionRecord record_;
    int commandLine_ = 0;
    long t1_ = 0, t2_ = 0;
    long timeColumn_ = 0;
    std::unique_ptr<RepetitionProgress> progress_;
    long long passesDone_ = 0;
};

bool HexdraModel::NextPass()
{
    if (!Going())
        return false;
    ++passesDone_;
    return true;
}

RegressionOutcome HexdraModel::Regress(int k, long conditionColumn, double conditionValue)
{
    for (int s = 21; s < 100; ++s)
        record_[s] = 0;
    if (TOutput* report = run_.Report())
        SendCtrlEnd(*report);
    const RegressionOutcome outcome = RegressMultiple(store_, record_, k, conditionColumn, conditionValue);
    WriteRegressionLines(run_, record_, outcome, commandLine_);
    run_.Write("\r\n\r\n");
    return outcome;
}

bool HexdraModel::Any(const Series& values) const
{
    for (double v : values)
        if (!IsMissing(v))
            return true;
    return false;
}

long HexdraModel::StageByTime(int k)
{
    // The sheet keeps no column without a valid cell, so a time point whose
    // regression gave no prediction adds no column; the join takes the
    // columns the additions returned.
    std::vector<long> stored;
    for (long t = t1_; t <= t2_; ++t) {
        if (!NextPass())
            return 0;
        const RegressionOutcome outcome = Regress(k, timeColumn_, static_cast<double>(t));
        const Series predictions =
            PredictionValues(store_, record_, outcome, timeColumn_, static_cast<double>(t));
        if (!Any(predictions))
            continue;
        if (const long column = run_.StoreColumn(predictions, "MREG", 0))
            stored.push_back(column);
    }
    if (stored.empty())
        return 0;
    const long last = stored.back();
    for (auto it = stored.rbegin() + 1; it != stored.rend(); ++it) {
        if (!Going())
            return 0;
        store_.FillMissingFrom(last, *it);
    }
    return last;
}

void HexdraModel::Run()
{
    commandLine_ = run_.LineNumber();
    run_.Write("\r\nHexdra\r\n");
    const long y = run_.Integer(kLine, SheetColumnRange());
    long x[kPredictors];
    for (long& c : x)
        c = run_.Integer(kLine, OptionalColumnRange());
    const long z = run_.Integer(kLine, SheetColumnRange());
    timeColumn_ = run_.Integer(kLine, SheetColumnRange());
    t1_ = run_.Integer(kLine, AnyInteger());
    t2_ = run_.Integer(kLine, AnyInteger());
    const int t2Line = run_.LineNumber();
    const long bound = run_.Integer(kLine, AnyInteger());
    // The time points size every stage, whatever the sheet holds: on an
    // empty sheet no size check of the columns bounds them.
    const IntRange lastTimePoints = SpanFrom(t1_, kMostHexdraTimePoints);
    if (run_.ParametersValid() && !lastTimePoints.Accepts(t2_))
        run_.NoteOutOfRange(std::to_string(t2_), lastTimePoints.text, t2Line);
    if (!run_.ParametersValid())
        return;
    record_ = RegressionRecord();
    int k = 0;
    for (int i = 0; i < kPredictors; ++i)
        record_[i] = static_cast<double>(x[i]);
    while (k < kPredictors && x[k] != 0)
        ++k;
    const long K = t2_ - t1_ + 1;
    // "Y2", K predictions per stage, "RESI" with a first stage, "IV".
    // Every column it adds is at most as long as the sheet after the rows
    // outside t1..t2 have left it: room for all of them before a row goes.
    // This is a bound, not the growth: the stages regress on the sheet as
    // the command leaves it (rows gone, Y2 stored), and a time point whose
    // regression predicts nothing adds no column, so what they add is known
    // only by running them on the changed sheet.
    long rowsKept = store_.GetNumRows();
    for (long r = 0, rows = rowsKept; r < rows; ++r) {
        const double t = store_.GetCell(r, timeColumn_ - 1);
        for (long v = 0; v <= 14; ++v)
            if ((v < t1_ || v > t2_) && t == static_cast<double>(v))
                --rowsKept;
    }
    if (!run_.Reserve(SheetGrowthPlan().Append(rowsKept, k >= 1 ? 2 * K + 3 : K + 2)))
        return;

    // A pass per time point to standardise, per stage and for the index,
    // and one for the regression of the index on time.
    const long long passes = (k >= 1 ? 4LL : 3LL) * K + 1;
    progress_ = std::make_unique<RepetitionProgress>(nullptr, "Hexdra Model...", passes,
                                                     static_cast<double>(passes) * rowsKept >= 2e7);
    RunStages(y, k, z, bound);
    if (progress_->Stopped() && run_.Report())
        AppendStoppedRunNote(*run_.Report(), passesDone_, passes, "time-point passes", "done");
}

void HexdraModel::RunStages(long y, int k, long z, long bound)
{
    // Only the time points t1..t2 of 0..14 stay.
    for (long v = 0; v <= 14; ++v)
        if (v < t1_ || v > t2_)
            store_.DeleteRowsWhere(timeColumn_, static_cast<double>(v));

    Series& time = ScriptDataSet(1);
    Series& criterion = ScriptDataSet(2);
    Series& values = ScriptDataSet(4);
    store_.GetColumn(time, timeColumn_, 1, 1, -1, 0);
    store_.GetColumn(criterion, y, 1, 1, -1, 0);
    const std::size_t n = std::min(time.size(), criterion.size());
    for (long t = t1_; t <= t2_; ++t) {
        if (!NextPass())
            return;
        values.clear();
        for (std::size_t r = 0; r < n; ++r)
            if (time[r] == static_cast<double>(t) && !IsMissing(criterion[r]))
                values.push_back(criterion[r]);
        const StatRecord s = TDataVerwaltenNew::Describe(values, -1, -1, 0, 0.0);
        for (std::size_t r = 0; r < n; ++r)
            if (time[r] == static_cast<double>(t) && !IsMissing(criterion[r]))
                criterion[r] = StorableValue(DeviationFrom(criterion[r], MeanOfX(s)) / s.sdX);
        run_.Writef("\r\nZ-Transformation für %li:\r\n", t);
        run_.Writef("if(t=%li) ??z = (?? - %lf ) / %lf .\r\nEXECUTE .\r\n", t, s.meanX, s.sdX);
    }
    const long y2 = run_.StoreColumn(criterion, "Y2", 0);
    record_[RegressionRecord::kCriterion] = static_cast<double>(y2);

    long secondCriterion = y2;
    if (k >= 1) {
        const long joined = StageByTime(k);
        if (!Going())
            return;
        Series residuals(static_cast<std::size_t>(store_.GetNumRows()), kMissingValue);
        for (std::size_t r = 0; r < residuals.size(); ++r) {
            const double a = store_.GetCell(static_cast<long>(r), y2 - 1);
            const double b = joined > 0 ? store_.GetCell(static_cast<long>(r), joined - 1) : kMissingValue;
            if (!IsMissing(a) && !IsMissing(b))
                residuals[r] = a - b;
        }
        secondCriterion = run_.StoreColumn(residuals, "RESI", 0);
    }

    record_[0] = static_cast<double>(z);
    for (int i = 1; i < kPredictors; ++i)
        record_[i] = 0;
    record_[RegressionRecord::kCriterion] = static_cast<double>(secondCriterion);
    const long predicted = StageByTime(1);
    if (!Going())
        return;

    // The index: per time point |(p - m_t) / (e - p)| below the bound;
    // missing outside t1..t2 and beyond the residuals.
    Series& residual = ScriptDataSet(2);
    Series& prediction = ScriptDataSet(3);
    Series& index = ScriptDataSet(5);
    store_.GetColumn(time, timeColumn_, 1, 1, -1, 0);
    store_.GetColumn(residual, secondCriterion, 1, 1, -1, 0);
    prediction.clear();
    if (predicted > 0)
        store_.GetColumn(prediction, predicted, 1, 1, -1, 0);
    index.assign(time.size(), kMissingValue);
    const std::size_t m = std::min(time.size(), residual.size());
    const auto at = [](const Series& s, std::size_t r) { return r < s.size() ? s[r] : kMissingValue; };
    for (long t = t1_; t <= t2_; ++t) {
        if (!NextPass())
            return;
        values.clear();
        for (std::size_t r = 0; r < m; ++r)
            if (time[r] == static_cast<double>(t) && !IsMissing(residual[r]))
                values.push_back(residual[r]);
        const HeldMean mean = MeanOfX(TDataVerwaltenNew::Describe(values, -1, -1, 0, 0.0));
        for (std::size_t r = 0; r < m; ++r) {
            if (time[r] != static_cast<double>(t))
                continue;
            const double e = residual[r];
            const double p = at(prediction, r);
            if (IsMissing(e) || IsMissing(p) || e == p)
                continue;
            const double v = std::fabs(DeviationFrom(p, mean) / (e - p));
            if (v < static_cast<double>(bound))
                index[r] = v;
        }
    }
    const long iv = run_.StoreColumn(index, "IV", 0);
    if (!NextPass())
        return;
    record_[RegressionRecord::kCriterion] = static_cast<double>(iv);
    record_[0] = static_cast<double>(timeColumn_);
    Regress(1, 0, 0.0);
}

}  // namespace

void RegisterHexdraModelCommand(ScriptKeywordTable& table)
{
    table.Set("HexdraModel", [](ScriptRun& run) { HexdraModel(run).Run(); });
}
