#include "dimension/Predict.h"

#include <algorithm>

#include "dimension/dialog_settings.h"
#include "numeric/TDataVerwaltenNew.h"
#include "numeric/TOutput.h"
#include "numeric/kernels_descriptive.h"
#include "numeric/message_pump.h"
#include "numeric/missing_value.h"
#include "numeric/repetition_progress.h"
#include "numeric/stopped_run_note.h"
#include "dimension/d2_text.h"
#include "platform/button.h"
#include "platform/edit.h"
#include "platform/messages.h"
#include "platform/static_control.h"
#include "sheet/THexdraVer6Window.h"
#include "sheet/TVariableListBox.h"
#include "sheet/picked_columns.h"

namespace {

constexpr int kEdits[] = {50044, 50107, 50049, 50055, 50060, 50068};
// The dialog's caption: no other title names the run.
constexpr const char* kHeading = "Prediction";
// Every edit is read as the first line of its text, at most this long.
constexpr std::size_t kReadLength = 10;

// Below this many distance terms in all a pass ends too soon to need a
// progress dialog.
constexpr double kTermsWithProgress = 2e7;

// Every reference searches all candidates, or in missing-only mode only the
// references whose target vector holds a gap.
bool NeedsProgress(const PredictionSettings& s, long long references, int missing)
{
    const double searches = s.missingOnly && missing > 0
                                ? std::min(static_cast<double>(references), static_cast<double>(missing) * s.dimension)
                                : static_cast<double>(references);
    return searches * static_cast<double>(references) * s.dimension >= kTermsWithProgress;
}

}  // namespace

Predict::Predict(platform::Window* parent, THexdraVer6Window* sheet, TOutput* report)
    : platform::Dialog(parent, kResourceId), sheet_(sheet), report_(report)
{
    gStopRequested = 0;
    workspace_ = std::make_unique<TDataVerwaltenNew>(this, nullptr);
    variables_ = new TVariableListBox(this, 50074, sheet);
    for (int id : kEdits)
        new platform::Edit(this, id, 10);
    new platform::CheckBox(this, 50030);
    first_ = new platform::Static(this, 50263);
    second_ = new platform::Static(this, 50222);
    using platform::BusyPolicy;
    auto& t = Responses();
    t.Command(50216, this, &Predict::CmStop);
    t.Command(50201, this, &Predict::CmStartPrediction, BusyPolicy::Refused);
    t.Command(50083, this, &Predict::CmRefresh, BusyPolicy::Refused);
}

Predict::~Predict() = default;

void Predict::SetupWindow()
{
    platform::Dialog::SetupWindow();
    for (int id : kEdits)
        PutEditText(*this, id, "");
}

bool Predict::CanClose()
{
    if (running_)
        return false;
    return platform::Dialog::CanClose();
}

void Predict::CmCancel()
{
    if (CanClose())
        platform::Dialog::CmCancel();
}

void Predict::CmStop()
{
    // The controls come back when the pass has ended.
    gStopRequested = 1;
}

void Predict::CmRefresh() { variables_->Refill(); }

void Predict::EnableControls(bool enable)
{
    // "Stop" is never disabled.
    EnableChildren(enable, 50216);
}

bool Predict::ReadSettings(PredictionSettings& s, bool forecast)
{
    auto* box = static_cast<platform::CheckBox*>(ChildWithId(50030));
    s.missingOnly = box->GetCheck() == platform::BF_CHECKED;
    s.forecast = forecast;
    s.dimension = ReadEditInteger(*this, 50049, kReadLength);
    if (s.dimension < 1) {
        RefuseSetting(*this, "embedding dimension (at least 1)");
        return false;
    }
    s.delay = ReadEditInteger(*this, 50044, kReadLength);
    if (s.delay < 1) {
        RefuseSetting(*this, "time spacing delay (at least 1)");
        return false;
    }
    s.radius = ReadEditNumber(*this, 50068, kReadLength);
    if (!(s.radius > 0)) {
        RefuseSetting(*this, "maximum neighborhood size (above 0)");
        return false;
    }
    const std::string code = ReadEditLine(*this, 50055, kReadLength);
    s.hasCode = !code.empty();
    s.code = ReadEditNumber(*this, 50055, kReadLength);
    if (code.size() == 7 && s.code == 0)
        s.code = kMissingValue;  // "MISSING"
    s.spacing = ReadEditInteger(*this, 50107, kReadLength);
    if (s.spacing < 1)
        s.spacing = 1;
    s.lag = ReadEditInteger(*this, 50060, kReadLength);
    if (forecast && s.lag < 1) {
        RefuseSetting(*this, "prediction lag (at least 1)");
        return false;
    }
    if (s.lag < 0)
        s.lag = 0;
    return true;
}

bool Predict::RunPass(bool forecast, bool first)
{
    gStopRequested = 0;
    SendCtrlEnd(*report_);
    PredictionSettings s;
    if (!ReadSettings(s, forecast))
        return false;
    std::string names;
    if (!LoadPickedColumns(*variables_, series_, nullptr, &names))
        return false;
    picked_ = variables_->GetSelCount();
    const long long references = PredictionReferenceCount(static_cast<long long>(series_.size()), s);
    if (references <= 0) {
        RefuseSetting(*this, "embedding (the series holds no reference vector for these settings)");
        return false;
    }
    // A refused pass leaves the report as it was.
    if (first)
        report_->Heading(kHeading);
    variables_->WriteLoadingLine(*report_);
    int missing = 0;
    for (double v : series_)
        missing += v == s.code ? 1 : 0;
    first_->SetText(Printf("Missing = %i  N-Predicted: %i (%.2f%%)", missing, 0, 0.0));
    second_->SetText(Printf("N-Non-Predicted: %i (%.2f%%)", 0, 0.0));
    PredictionSink sink;
    sink.line = [this](const std::string& text) { report_->AppendText(text); };
    sink.counts = [this](const PredictionPass& p) {
        first_->SetText(PredictionStatusFirst(p));
        second_->SetText(PredictionStatusSecond(p));
    };
    RepetitionProgress progress(this, "Prediction...", references, NeedsProgress(s, references, missing));
    // The dialog's own Stop ends the pass as well as the progress dialog's.
    sink.proceed = [&progress](long long done) { return progress.Continue(done) && !StopRequested(); };
    // Memory that runs out ends the command, said once and taken back by
    // its guard: a pass that went on after it would give another result.
    const PredictionPass pass = PredictMissingValues(series_, s, sink);
    if (pass.referencesDone > 0) {
        KeepColumns(pass, forecast);
        if (pass.predicted + pass.nonPredicted > 0) {
            first_->SetText(PredictionStatusFirst(pass));
            second_->SetText(PredictionStatusSecond(pass));
        }
        if (!pass.missingOnly && !pass.errors.empty())
            ReportErrors(pass);
    }
    if (pass.stopped)
        AppendStoppedRunNote(*report_, pass.referencesDone, references, "reference vectors");
    const std::vector<int> picked = variables_->GetSelIndexes();
    variables_->Refill();
    for (int i : picked)
        variables_->SetSel(i, true);
    // Stop ends the run: a main pass does not follow a stopped forecast.
    return !pass.stopped;
}

void Predict::ReportErrors(const PredictionPass& pass)
{
    const int total = static_cast<int>(pass.errors.size());
    const StatRecord d = DescriptiveStatisticsKernels::Describe(pass.errors, -1, -1, 0, 0.0);
    report_->AppendText(Printf("N = %i - valide N= %.0lf (%.3lf%%)\r\n", total, d.n, 100.0 * d.n / total));
    report_->AppendText(Printf("\r\nAM = %lf\r\n", d.meanX));
    report_->AppendText(Printf("SD = %lf\r\n", d.sdX));
    if (d.n > 0) {
        report_->AppendText(Printf("Median = %lf\r\n", workspace_->Median(pass.errors, 0, 0.0, 0, -1)));
        report_->AppendText(Printf("Min = %lf\r\n", d.minX));
        report_->AppendText(Printf("Max = %lf\r\n\r\n", d.maxX));
    }
    report_->AppendText(Printf("\r\nMaximum distance in phase space was: %f\r\n", pass.largestDistance));
}

void Predict::KeepColumns(const PredictionPass& pass, bool forecast)
{
    if (!sheet_)
        return;
    auto every = [this](const Series& all, int c) {
        Series part;
        for (std::size_t i = static_cast<std::size_t>(c); i < all.size(); i += static_cast<std::size_t>(picked_))
            part.push_back(all[i]);
        return part;
    };
    auto name = [this](int c) {
        std::string text;
        variables_->GetSelectedName(c, text);
        return text;
    };
    // The errors, the predictions and the reconstruction, the last two split
    // into a column for each variable.
    if (!pass.missingOnly) {
        kept_.push_back({pass.errors, "error"});
        if (picked_ == 1)
            kept_.push_back({pass.sums, "prediction"});
        else
            for (int c = 0; c < picked_; ++c)
                kept_.push_back({every(pass.sums, c), forecast ? name(c) : Printf("predict(%i)", c + 1)});
    }
    if (picked_ == 1)
        kept_.push_back({series_, "reconstruction"});
    else
        for (int c = 0; c < picked_; ++c)
            kept_.push_back({every(series_, c), name(c) + "_r"});
}

void Predict::StoreKeptColumns()
{
    if (!sheet_ || kept_.empty())
        return;
    std::vector<ColumnStore::NewColumn> columns;
    for (const auto& [values, name] : kept_)
        columns.push_back({&values, name});
    const bool stored = sheet_->Store().AddColumns(columns);
    kept_.clear();
    if (!stored)
        return;
    sheet_->RefreshGrid();
    const std::vector<int> picked = variables_->GetSelIndexes();
    variables_->Refill();
    for (int i : picked)
        variables_->SetSel(i, true);
}

void Predict::CmStartPrediction()
{
    const int lag = ReadEditInteger(*this, 50060, kReadLength);
    if (lag < 0)
        return RefuseSetting(*this, "prediction lag (0 or more)");
    DialogRunScope run(running_, [this](bool enable) { EnableControls(enable); });
    kept_.clear();
    // The columns of both passes go to the sheet together as the command
    // ends, stopped or not.
    if (lag == 0 || RunPass(true, true)) {
        // The main pass always fills gaps only; the box governs the forecast.
        static_cast<platform::CheckBox*>(ChildWithId(50030))->Check();
        RunPass(false, lag == 0);
    }
    StoreKeptColumns();
}
