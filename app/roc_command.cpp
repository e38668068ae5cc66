// Command 11363: the ROC comparison of two predictors of a 0/1 event picked
// in the dialog "ROC": each predictor's curve as two new columns, its areas
// and SD, then both areas with their covariance over the common cases.

#include "app/main_window_analyses.h"

#include <algorithm>

#include "numeric/message_pump.h"
#include "numeric/missing_value.h"
#include "numeric/stopped_run_note.h"
#include "numeric/text_functions.h"
#include "platform/messages.h"
#include "platform/wait_cursor.h"
#include "sheet/THexdraVer6Window.h"
#include "stats/ROCDialog.h"

namespace {

constexpr const char* kNotComputable = "not computable";

std::string Cell(double value)
{
    return IsMissing(value) ? std::string(kNotComputable) : Printf("%f", value);
}

// The rows whose event is exactly 0 or 1 and whose predictor is a value:
// other rows would put their predictor values into the curve as thresholds.
void KeepValidRows(const Series& event, const Series& predictor, Series& keptEvent, Series& keptPredictor)
{
    keptEvent.clear();
    keptPredictor.clear();
    const std::size_t n = std::min(event.size(), predictor.size());
    // At the full size at once: a million rows grown step by step touch
    // twice the memory, and first touches are a good part of the time.
    keptEvent.reserve(n);
    keptPredictor.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        const double e = event[i], p = predictor[i];
        if ((e == 0.0 || e == 1.0) && !IsMissing(p)) {
            keptEvent.push_back(e);
            keptPredictor.push_back(p);
        }
    }
}

// Rows whose event is a value other than 0 and 1: they take no part in
// either curve nor in the comparison.
long OtherEvents(const Series& event)
{
    return static_cast<long>(
        std::count_if(event.begin(), event.end(), [](double e) { return !IsMissing(e) && e != 0.0 && e != 1.0; }));
}

}  // namespace

void MainWindowAnalyses::CmRoc()
{
    SendCtrlEnd(ctx_.report);
    ROCSelection picked;
    {
        ROCDialog dialog(sheet_, &picked);
        if (dialog.Execute() != platform::IDOK)
            return;
    }
    if (picked.secondPredictor == 0 || picked.firstPredictor == 0 || picked.event == 0)
        return;
    RocOfColumns(picked.event, picked.firstPredictor, picked.secondPredictor);
}

void MainWindowAnalyses::RocOfColumns(int eventColumn, int firstPredictor, int secondPredictor)
{
    platform::WaitCursor wait;
    gStopRequested = 0;
    const int predictors[2] = {firstPredictor, secondPredictor};
    // Stop in the pair sums ends the command: the table keeps the areas
    // computed before it, the others are missing.
    auto stopped = [this](int done) {
        if (!StopRequested())
            return false;
        ctx_.report.TableRow("", kTableClose);
        AppendStoppedRunNote(ctx_.report, done, 3, "ROC analyses");
        return true;
    };
    ctx_.report.Heading("ROC");
    ctx_.report.TableRow("", kTableOpen);
    ctx_.report.TableRow(Printf("ROC-Analysis\t%s\t%s\r\n", ctx_.ColumnName(predictors[0]).c_str(),
                                ctx_.ColumnName(predictors[1]).c_str()),
                         kTableHeader);

    Series& event = ctx_.work.gMainListA;
    Series& predictor = ctx_.work.gMainListB;
    Series curveX, curveY;
    double aucEmpirical[2] = {kMissingValue, kMissingValue}, aucU[2] = {kMissingValue, kMissingValue},
           sd[2] = {kMissingValue, kMissingValue};
    int done = 0;
    for (int k = 0; k < 2; ++k) {
        ctx_.ReadColumn(event, eventColumn);
        ctx_.ReadColumn(predictor, predictors[k]);
        KeepValidRows(event, predictor, curveX, curveY);
        ctx_.workspace.RocAuc(curveX, curveY, aucEmpirical[k], aucU[k], sd[k]);
        if (StopRequested())
            break;
        ++done;
        // Fewer than two cases of a state: no curve.
        if (IsMissing(aucU[k]))
            continue;
        ColumnStore::Reservation room(ctx_.store);
        if (!room.Ask(SheetGrowthPlan().AppendEach({static_cast<long>(curveX.size()), static_cast<long>(curveY.size())})))
            break;
        AddColumn(curveX, "1-Spezifitiy");
        AddColumn(curveY, "Sensitivity");
    }
    auto row = [this](const char* label, double a, double b) {
        ctx_.report.TableRow(std::string(label) + "\t" + Cell(a) + "\t" + Cell(b) + "\r\n", kTableData);
    };
    row("AUC(empiric)", aucEmpirical[0], aucEmpirical[1]);
    row("AUC(U-Statistic)", aucU[0], aucU[1]);
    row("SD(AUC(U-Statistic))", sd[0], sd[1]);
    if (stopped(done))
        return;

    Series& second = ctx_.work.gMainInput;
    ctx_.ReadColumn(event, eventColumn);
    ctx_.ReadColumn(predictor, predictors[0]);
    ctx_.ReadColumn(second, predictors[1]);
    double auc1, auc2, sd1, sd2, covariance;
    ctx_.workspace.RocCompare(event, predictor, second, auc1, auc2, sd1, sd2, covariance);
    if (stopped(2))
        return;
    row("AUC", auc1, auc2);
    row("SD", sd1, sd2);
    ctx_.report.TableRow("COV\t" + Cell(covariance) + "\t \r\n", kTableData);
    const bool correlated = !IsMissing(covariance) && !IsMissing(sd1) && !IsMissing(sd2) && sd1 * sd2 > 0;
    ctx_.report.TableRow(
        "Correlation\t" + (correlated ? Printf("%f", covariance / (sd1 * sd2)) : std::string(kNotComputable)) +
            "\t \r\n",
        kTableData);
    ctx_.report.TableRow("", kTableClose);
    if (const long other = OtherEvents(event); other > 0)
        ctx_.report.AppendStyled(
            Printf("Warning: cases left out because their event is neither 0 nor 1: %li<br>", other), kReportWarning);
}
