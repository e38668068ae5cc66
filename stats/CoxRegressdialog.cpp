/*
 * Runs a Cox regression on columns picked in three lists. A run first marks the rows with a
 * missing value in a member mask, then reads time, event and predictors through that mask so that
 * they stay aligned, checks them, and passes a row-wise matrix to the fit, which gets the report
 * to write to. The mask belongs to the current selection, so it has to be rebuilt before each run
 * and after each change of the lists. Start may repeat the run for shifted event and time columns;
 * OK makes a single run and closes only if that was neither refused nor stopped.
 */
#include "stats/CoxRegressdialog.h"

#include <algorithm>
#include <cstdlib>

#include "numeric/setting_refusal.h"
#include "numeric/TOutput.h"
#include "numeric/kernel_progress.h"
#include "numeric/message_pump.h"
#include "numeric/typed_number.h"
#include "numeric/missing_value.h"
#include "numeric/stopped_run_note.h"
#include "platform/button.h"
#include "platform/edit.h"
#include "platform/list_box.h"
#include "resources/survival_dialogs.h"
#include "sheet/THexdraVer6Window.h"
#include "sheet/TVariableListBox.h"
#include "sheet/column_store.h"
#include "stats/cox_selection.h"
#include "stats/report_text.h"
#include "stats/survival_dialog_run.h"

namespace {

constexpr int kMaxPredictors = 1000;

// The two values are switches typed into the samples box, not counts, and so bypass the check of
// the count.
bool IsSummaryMode(int samples) { return samples == -1 || samples == -9; }

}  // namespace

CoxRegressdialog::CoxRegressdialog(THexdraVer6Window* sheet, TOutput* report)
    : platform::Dialog((resources::RegisterCoxRegressDialog(), sheet), kResourceId), sheet_(sheet), report_(report)
{
    predictors_ = new TVariableListBox(this, kPredictorList, sheet);
    event_ = new TVariableListBox(this, kEventList, sheet);
    time_ = new TVariableListBox(this, kTimeList, sheet);
    pToEnter_ = new platform::ListBox(this, kPToEnter);
    samples_ = new platform::Edit(this, kSamples, 10);
    stepwise_ = new platform::CheckBox(this, kStepwise);
    bootstrap_ = new platform::CheckBox(this, kBootstrap);
    detailed_ = new platform::CheckBox(this, kDetailed);
    Responses().Command(kStart, this, &CoxRegressdialog::CmStart, platform::BusyPolicy::Refused);
    // OK runs the regression too, before it closes the dialog.
    Responses().Command(platform::IDOK, [this] { CmOk(); }, platform::BusyPolicy::Refused);
}

void CoxRegressdialog::SetupWindow()
{
    platform::Dialog::SetupWindow();
    for (const char* p : {"0.01", "0.2", "0.3", "0.4", "0.5"})
        pToEnter_->AddString(p);
    pToEnter_->SetSelIndex(4);
}

int CoxRegressdialog::Samples() const
{
    return TypedInteger(samples_->GetText().substr(0, 24));
}

bool CoxRegressdialog::BuildMissingMask()
{
    ColumnStore& store = sheet_->Store();
    const int e = event_->GetSelIndex(), t = time_->GetSelIndex();
    // Silent here: CoxRegressionRun tests the same two selections and shows the warning.
    if (e < 0 || t < 0)
        return false;
    std::vector<int> picked = predictors_->GetSelIndexes();
    // The mask spans the longest column involved: with an event of 100 rows, a time of 120 and a
    // predictor of 90 it gets 120 entries.
    long length = std::max(store.GetColumnLength(e + 1), store.GetColumnLength(t + 1));
    for (int p : picked)
        length = std::max(length, store.GetColumnLength(p + 1));
    if (length == 0)
        return true;
    mask_.assign(static_cast<std::size_t>(length), 0.0);
    for (int p : picked)
        store.FlagMissingRows(mask_, p + 1);
    store.FlagMissingRows(mask_, e + 1);
    store.FlagMissingRows(mask_, t + 1);
    return true;
}

bool CoxRegressdialog::CoxRegressionRun()
{
    ColumnStore& store = sheet_->Store();
    const int e = event_->GetSelIndex(), t = time_->GetSelIndex();
    if (e < 0) {
        SaySurvivalWarning(*this, "Missing setting: event column. Sorry.");
        return false;
    }
    if (t < 0) {
        SaySurvivalWarning(*this, "Missing setting: time column. Sorry.");
        return false;
    }
    auto name = [&store](long column) {
        const char* n = store.GetColumnName(column);
        return std::string(n ? n : "");
    };
    // Hundreds of thousands of rows take a while to read: messages are let
    // through between the steps before the fit's own progress.
    CoxData data;
    store.GetColumnWhere(data.time, t + 1, mask_, 0);
    PumpMessages();
    store.GetColumnWhere(data.status, e + 1, mask_, 0);
    PumpMessages();
    // Time and status are cut to the shorter of the two, so that index i is valid in both.
    data.n = static_cast<int>(std::min(data.time.size(), data.status.size()));
    data.time.resize(static_cast<std::size_t>(data.n));
    data.status.resize(static_cast<std::size_t>(data.n));
    if (data.n == 0) {
        SaySurvivalWarning(*this, "Missing setting: cases without missing values. Sorry.");
        return false;
    }
    if (std::any_of(data.status.begin(), data.status.end(), [](double s) { return s != 0 && s != 1; })) {
        SaySurvivalWarning(*this, "Invalid setting: event column must hold 0 and 1. Sorry.");
        return false;
    }
    std::vector<int> picked = predictors_->GetSelIndexes();
    std::sort(picked.begin(), picked.end());
    if (picked.size() > static_cast<std::size_t>(kMaxPredictors))
        picked.resize(kMaxPredictors);
    data.k = static_cast<int>(picked.size());
    std::vector<Series> columns(picked.size());
    for (int j = 0; j < data.k; ++j) {
        store.GetColumnWhere(columns[j], picked[j] + 1, mask_, 0);
        data.names.push_back(name(picked[j] + 1));
        PumpMessages();
    }
    // Row by row into the fit's matrix, whose fresh pages are first touched
    // between two pumps (all at once they took a good part of a second).
    data.x.reserve(static_cast<std::size_t>(data.n) * data.k);
    // The matrix is stored by rows: predictor j of case i lands at x[i * k + j]. With k = 3, the
    // second predictor of the third case is x[7]. Names, standard deviations and the numbers in
    // the report use the same j.
    for (int i = 0; i < data.n; ++i) {
        if (i % 4096 == 0)
            PumpMessages();
        // A column that ends before row n is filled up with 0 to keep each row k values wide.
        for (const Series& column : columns)
            data.x.push_back(i < static_cast<int>(column.size()) ? column[i] : 0.0);
    }
    columns.clear();
    DescribeCoxPredictors(data);
    // Needs the deviations that DescribeCoxPredictors has just computed. The negated comparison
    // also refuses a NaN, which a test for sds[j] <= 0 would let pass.
    for (int j = 0; j < data.k; ++j)
        if (data.n > 0 && !(data.sds[j] > 0)) {
            SaySurvivalWarning(*this, Format("Invalid setting: predictor %s is constant. Sorry.", data.names[j].c_str()));
            return false;
        }

    CoxRunSettings settings;
    const int samples = Samples();
    settings.samples = samples;
    settings.stepwise = stepwise_->GetCheck() == platform::BF_CHECKED;
    settings.bootstrap = bootstrap_->GetCheck() == platform::BF_CHECKED;
    settings.detail = detailed_->GetCheck() == platform::BF_CHECKED ? 1 : 0;
    const bool summary = IsSummaryMode(samples);
    if (settings.stepwise && settings.bootstrap && !summary && (samples < 1 || samples > kLargestCount)) {
        SaySurvivalWarning(*this, "Invalid setting: number of bootstrap samples. Sorry.");
        return false;
    }
    TOutput& out = *report_;
    // The refusals of a setting lie above this line, so a refused run leaves the report untouched.
    SendCtrlEnd(out);
    if (summary) {
        settings.detail = -1;
    } else {
        out.Heading("Cox Regression");
    }
    out.TableRow("", kTableOpen);
    if (!summary) {
        out.TableRow("Dependent List\t \r\n", kTableHeader);
        out.TableRow(name(e + 1) + "\t \r\n", kTableData);
        out.TableRow(name(t + 1) + "\t \r\n", kTableData);
        out.TableRow(RowText("<br>Predictor List\t "), kTableHeader);
    }
    for (int j = 0; j < data.k; ++j)
        out.TableRow(data.names[j] + Format("\t[%i]\r\n", j + 1), kTableData);
    out.TableRow("", kTableClose);
    KernelProgress progress(this, "Cox Regression...", KernelProgress::Buttons::kStop);
    // Its Stop, and the program's stop state (a window of the run closed).
    const auto stopped = [&progress] { return progress.StopPressed() || StopRequested(); };
    // Returning true asks for a stop. The callback refers to locals of this function and must not
    // be kept beyond it.
    settings.progress = [&progress, &stopped](int percent) {
        progress.SetPosition(percent);
        return stopped();
    };
    // Ordering the cases hears Stop from its first row on, as the fit does.
    if (!OrderForCox(data, settings.progress)) {
        AppendStoppedRunNote(out, 0, 1, "models");
        return false;
    }
    CoxBootstrapValidation(data, settings, report_);
    // Stop ends the summary mode's further pairs too.
    return !stopped();
}

void CoxRegressdialog::CmStart()
{
    RunSurvivalAnalysis(*this, [this] {
        BuildMissingMask();
        if (!CoxRegressionRun())
            return;
        const int samples = Samples();
        if (!IsSummaryMode(samples))
            return;
        const int e0 = event_->GetSelIndex(), t0 = time_->GetSelIndex();
        const long columns = sheet_->Store().GetNumColumns();
        // The offset grows by 2 and the loop runs while offset - 1 is below this limit, so -9
        // gives at most two further pairs, at offsets 2 and 4. With -1, 10 columns and a first
        // pair at indexes 2 and 3, the further pairs are 4 and 5, 6 and 7, 8 and 9.
        const long limit = samples == -9 ? 5 : columns;
        // Further pairs while both the event and the time column exist.
        for (int o = 2; o - 1 < limit && e0 + o < columns && t0 + o < columns; o += 2) {
            // The run reads its columns from the lists, so the shift is made there and the mask is
            // rebuilt for it.
            event_->SetSelIndex(e0 + o);
            time_->SetSelIndex(t0 + o);
            BuildMissingMask();
            if (!CoxRegressionRun())
                break;
        }
        // Reached after a break as well, so the user's own selection comes back either way.
        event_->SetSelIndex(e0);
        time_->SetSelIndex(t0);
    });
}

// A refused or stopped run leaves ran false and the dialog open. Further pairs are not run here,
// even for -1 or -9.
void CoxRegressdialog::CmOk()
{
    bool ran = false;
    RunSurvivalAnalysis(*this, [this, &ran] {
        BuildMissingMask();
        ran = CoxRegressionRun();
    });
    if (ran)
        platform::Dialog::CmOk();
}
