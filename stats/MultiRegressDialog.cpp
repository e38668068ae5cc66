/*
 * Fits linear regressions of one criterion on the picked columns: the full model with optional
 * backward and forward selection, or repeated forward selections on bootstrap samples. CmRun reads
 * the columns into a RunData, marks incomplete rows in its mask and lists the others in validRows;
 * the stages then work on that copy and refer to predictors by index. Tables go to the report as
 * soon as a model is fitted, while columns to be saved collect in saved_ and reach the sheet in
 * one call at the end. Stop travels through polls into the fits, and a stopped stage keeps the
 * later ones from starting.
 */
#include "stats/MultiRegressDialog.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "numeric/setting_refusal.h"
#include "numeric/MatrixException.h"
#include "numeric/TOutput.h"
#include "numeric/kernels_descriptive.h"
#include "numeric/kernels_resampling.h"
#include "numeric/missing_value.h"
#include "numeric/repetition_progress.h"
#include "numeric/stopped_run_note.h"
#include "numeric/typed_number.h"
#include "numeric/work_poll.h"
#include "platform/busy_guard.h"
#include "platform/button.h"
#include "platform/edit.h"
#include "platform/messages.h"
#include "platform/questions.h"
#include "platform/wait_cursor.h"
#include "resources/regression_dialogs.h"
#include "sheet/THexdraVer6Window.h"
#include "sheet/TVariableListBox.h"
#include "sheet/column_store.h"
#include "stats/report_text.h"

namespace {

// Below this many rows refitted in all, a bootstrap ends too soon to need a
// progress dialog.
constexpr double kRowsWithProgress = 100000;
// Below this many terms (rows times squared model sizes, over all fits) a
// run without bootstrap ends too soon to need one.
constexpr double kTermsWithProgress = 2e7;
// Values of the used columns whose reading takes a good part of a second.
constexpr double kValuesReadWithProgress = 2e7;

// The poll of one stage of a run: its share `share` of the run's `total`
// fits, after `before` of them, on the run's one bar.
ProgressPoll StagePoll(RepetitionProgress& progress, double before, double share, double total)
{
    // The stage's own percentage is scaled to its part of the run. With 15 fits in all, a stage of
    // 4 fits after 1 earlier one, at 50 percent, shows 100 * (1 + 2) / 15 = 20. The lambda holds a
    // reference to the progress object and must not outlive it; total has to be above 0.
    return [&progress, before, share, total](int percent) {
        return progress.Poll(static_cast<int>(100 * (before + share * percent / 100.0) / total));
    };
}

constexpr int kMaxPredictors = 1000;
// Backward may drop a predictor only if its p lies above this value; a p of exactly 0.05 stays in
// the model.
constexpr double kRemoveAbove = 0.05;

// Rows of a table: "%lf " cells, or "not computable " for a missing value.
std::string Cell(double v) { return Number("%lf", v) + " "; }

}  // namespace

// The caller's limit on predictors is capped at kMaxPredictors here; CmRun cuts the selection down
// to the result.
MultiRegressDialog::MultiRegressDialog(THexdraVer6Window* sheet, TOutput* report, int largestPredictors)
    : platform::Dialog((resources::RegisterMultiRegressDialog(), sheet), kResourceId),
      sheet_(sheet),
      largestPredictors_(std::min(largestPredictors, kMaxPredictors)),
      report_(report)
{
    predictors_ = new TVariableListBox(this, kPredictorList, sheet);
    criterion_ = new TVariableListBox(this, kCriterionList, sheet);
    forward_ = new platform::CheckBox(this, kForward);
    backward_ = new platform::CheckBox(this, kBackward);
    bootstrap_ = new platform::CheckBox(this, kBootstrap);
    savePredicted_ = new platform::CheckBox(this, kSavePredicted);
    saveResiduals_ = new platform::CheckBox(this, kSaveResiduals);
    samples_ = new platform::Edit(this, kSamples, 10);
    Responses().Command(kRun, this, &MultiRegressDialog::CmRun, platform::BusyPolicy::Refused);
}

// The model lists indexes into data.predictors and rows lists 0-based row positions, which may
// repeat in a bootstrap sample. An empty result means that stop ended the fit, and callers must
// check for it before using the model. In the result b, se, t and p hold the intercept at 0 and
// the predictor model[j] at j + 1, while beta and kept have no intercept and use j itself.
std::optional<LinearModel> MultiRegressDialog::Fit(const RunData& data, const std::vector<int>& model,
                                                   const std::vector<long>& rows,
                                                   const std::function<bool()>& stop) const
{
    std::vector<const Series*> columns;
    for (int j : model)
        columns.push_back(&data.predictors[static_cast<std::size_t>(j)]);
    return LinearRegression::PumpedFit(data.criterion, columns, rows, stop);
}

// The removable flags run parallel to the model. Callers with nothing to mark pass an empty
// vector, so the size is tested before a flag is read.
void MultiRegressDialog::WriteCoefficients(const RunData& data, const std::vector<int>& model,
                                           const LinearModel& fit, const std::vector<bool>& removable) const
{
    TOutput& out = *report_;
    out.TableRow("", kTableOpen);
    out.TableRow("Predictor\tbeta\tB\tSE(B)\tT\tp\r\n", kTableHeader);
    out.TableRow("Intercept\t \t" + Cell(fit.b[0]) + "\t" + Cell(fit.se[0]) + "\t" + Cell(fit.t[0]) + "\t" +
                     Cell(fit.p[0]) + "\r\n",
                 kTableData);
    for (std::size_t j = 0; j < model.size(); ++j) {
        const std::string& name = data.names[static_cast<std::size_t>(model[j])];
        const std::string head = (removable.size() > j && removable[j] ? "R->" : "") + name;
        // A predictor the sweep left out keeps B 0 and has no beta either.
        const double beta = fit.kept[j] ? fit.beta[j] : 0;
        out.TableRow(head + "\t" + Cell(beta) + "\t" + Cell(fit.b[j + 1]) + "\t" + Cell(fit.se[j + 1]) + "\t" +
                         Cell(fit.t[j + 1]) + "\t" + Cell(fit.p[j + 1]) + "\r\n",
                     kTableData);
    }
    out.TableRow("", kTableClose);
}

void MultiRegressDialog::WriteSummary(const RunData& data, const LinearModel& fit) const
{
    TOutput& out = *report_;
    out.TableRow("", kTableOpen);
    out.TableRow("Summary\tValue\tp\r\n", kTableHeader);
    out.TableRow("Dependent variable\t" + data.criterionName + "\t\r\n", kTableData);
    out.TableRow(Format("Valide N\t%i\t\r\n", static_cast<int>(fit.n)), kTableData);
    out.TableRow(Format("R\t%lf\t\r\n", fit.r), kTableData);
    out.TableRow(Format("R^2\t%lf\t\r\n", fit.r2), kTableData);
    // Adjusted R^2, F and its p pass through Number, which can print a value that could not be
    // computed; R and R^2 are formatted directly.
    out.TableRow("Corr. R^2\t" + Number("%lf", fit.adjustedR2) + "\t\r\n", kTableData);
    out.TableRow("F\t" + Number("%lf", fit.f) + "\t" + Number("%lf", fit.pF) + "\r\n", kTableData);
    out.TableRow("", kTableClose);
}

// Spreads the fit's values, one per valid row, back over the full column length and queues the
// result in saved_; the sheet isn't touched yet. This relies on the fit having used validRows in
// ascending order, so a fit on a bootstrap sample must not be passed in.
void MultiRegressDialog::SaveColumns(const RunData& data, const LinearModel& fit)
{
    const struct {
        platform::CheckBox* box;
        const Series* values;
        const char* name;
    } outputs[] = {{savePredicted_, &fit.fitted, "Y*"}, {saveResiduals_, &fit.residuals, "Res"}};
    for (const auto& o : outputs) {
        if (o.box->GetCheck() != platform::BF_CHECKED)
            continue;
        Series column;
        column.reserve(data.mask.size());
        std::size_t next = 0;
        // The index moves on only when a value is taken. With the mask 0, 1, 0 and the values 2.5
        // and 3.5, the column becomes 2.5, missing, 3.5.
        for (double flag : data.mask)
            column.push_back(flag == 1 || next >= o.values->size() ? kMissingValue : (*o.values)[next++]);
        saved_.push_back({std::move(column), o.name});
    }
}

// Hands the queued columns to the sheet in one call. The NewColumn entries point into saved_, so
// it may be cleared only after AddColumns has returned; clearing it also keeps these columns out
// of the next run.
void MultiRegressDialog::StoreSavedColumns()
{
    std::vector<ColumnStore::NewColumn> columns;
    for (const auto& [values, name] : saved_)
        columns.push_back({&values, name});
    // All the models' columns or none.
    if (!columns.empty())
        sheet_->Store().AddColumns(columns);
    saved_.clear();
}

// Fits the model of all picked predictors in sheet order. False means stopped, and CmRun then runs
// neither selection.
bool MultiRegressDialog::FullModel(const RunData& data, const std::function<bool()>& stop)
{
    std::vector<int> model(data.predictors.size());
    for (std::size_t j = 0; j < model.size(); ++j)
        model[j] = static_cast<int>(j);
    const std::optional<LinearModel> done = Fit(data, model, data.validRows, stop);
    if (!done) {
        AppendStoppedRunNote(*report_, 0, 1, "models");
        return false;
    }
    const LinearModel& fit = *done;
    SaveColumns(data, fit);
    WriteCoefficients(data, model, fit, {});
    WriteSummary(data, fit);
    return true;
}

// Refits after each removal, because dropping one predictor changes the T and p of the rest. Every
// model on the way is written to the report, but none is queued for saving. False means stopped; a
// criterion that is empty or has no spread returns true without output, so the forward selection
// may still follow.
bool MultiRegressDialog::Backward(const RunData& data, const ProgressPoll& poll)
{
    Series y;
    for (long row : data.validRows)
        y.push_back(data.criterion[static_cast<std::size_t>(row)]);
    if (y.empty() || Summarize(y).sd == 0)
        return true;
    const std::size_t k = data.predictors.size();
    std::vector<int> model(k);
    for (std::size_t j = 0; j < model.size(); ++j)
        model[j] = static_cast<int>(j);
    WorkPoll asking(poll, static_cast<std::int64_t>(k));
    for (;;) {
        // The number of predictors removed so far, which serves as the position for the progress
        // bar and as the count in the note after Stop.
        const std::size_t step = k - model.size();
        // The work of the coming fit is estimated as rows times the squared model size, intercept
        // included, so that the poll can weigh large fits against small ones.
        if (asking.Ask(static_cast<std::int64_t>(data.validRows.size() * (model.size() + 1) * (model.size() + 1)),
                       static_cast<std::int64_t>(step))) {
            AppendStoppedRunNote(*report_, static_cast<long long>(step), static_cast<long long>(k), "backward steps");
            return false;
        }
        // The lower bound of 1 avoids a division by zero when no predictor was picked.
        const int percent = static_cast<int>(100 * step / std::max<std::size_t>(k, 1));
        const std::optional<LinearModel> done =
            Fit(data, model, data.validRows, [&poll, percent] { return poll(percent); });
        if (!done) {
            AppendStoppedRunNote(*report_, static_cast<long long>(step), static_cast<long long>(k), "backward steps");
            return false;
        }
        const LinearModel& fit = *done;
        // A predictor the sweep left out goes first; then the weakest |T|
        // among those with p above 0.05.
        std::vector<bool> removable(model.size(), false);
        int remove = -1;
        for (std::size_t j = 0; j < model.size(); ++j) {
            // All left-out predictors get the "R->" mark, but just the first of them is removed in
            // this pass; the others face the next fit.
            if (!fit.kept[j]) {
                removable[j] = true;
                if (remove < 0)
                    remove = static_cast<int>(j);
            }
        }
        // Starts above the |T| values expected for a p over 0.05, so the first candidate replaces
        // it.
        double smallest = 9999;
        int weakest = -1;
        for (std::size_t j = 0; j < model.size(); ++j) {
            if (fit.kept[j] && Computable(fit.p[j + 1]) && fit.p[j + 1] > kRemoveAbove) {
                removable[j] = true;
                // The strict comparison lets the earlier predictor go on a tie: with |T| of 1.2,
                // 0.4 and 0.4 among the candidates, the second is removed.
                if (std::fabs(fit.t[j + 1]) < smallest) {
                    smallest = std::fabs(fit.t[j + 1]);
                    weakest = static_cast<int>(j);
                }
            }
        }
        // The weakest predictor counts only if the sweep left none out, although it already
        // carries its mark in the table.
        if (remove < 0)
            remove = weakest;
        WriteCoefficients(data, model, fit, removable);
        WriteSummary(data, fit);
        // Nothing is left to remove, so the model just written is the final one. An emptied model
        // ends here too, which bounds the loop.
        if (remove < 0)
            return true;
        // Only the index list shrinks; data.predictors stays whole, so the remaining indexes keep
        // their meaning.
        model.erase(model.begin() + remove);
    }
}

// Returns the R^2 of the selected model, 0 if no predictor enters, and kNotComputable if the
// criterion has no spread or Stop was pressed. The caller tells the last two apart by stopped,
// which is reset first and set through the wrapped poll.
double MultiRegressDialog::Forward(const RunData& data, bool bootstrap, const ProgressPoll& poll, bool& stopped)
{
    stopped = false;
    std::vector<long> rows = data.validRows;
    if (bootstrap) {
        // The sampler works on a Series, so the row numbers travel as doubles, which hold them
        // exactly, and are cast back afterwards. Drawing from validRows keeps incomplete rows out
        // of the sample.
        Series population(data.validRows.begin(), data.validRows.end()), drawn;
        ResamplingKernels::BootstrapSample(population, drawn);
        rows.assign(drawn.size(), 0);
        for (std::size_t i = 0; i < drawn.size(); ++i)
            rows[i] = static_cast<long>(drawn[i]);
    }
    Series y;
    for (long row : rows)
        y.push_back(data.criterion[static_cast<std::size_t>(row)]);
    // Even a varying criterion can lose its spread in a sample, for instance when one row is drawn
    // throughout; such a sample has no R^2.
    if (y.empty() || Summarize(y).sd == 0)
        return kNotComputable;

    std::vector<const Series*> columns;
    for (const Series& p : data.predictors)
        columns.push_back(&p);
    // The assignment both records the answer and passes it on. Without it a selection cut short
    // would look like a finished one, since SelectForward returns just the chosen indexes.
    const ProgressPoll asked = [&poll, &stopped](int percent) { return stopped = poll(percent); };
    const std::vector<int> chosen = LinearRegression::SelectForward(
        data.criterion, columns, rows,
        [&](const std::vector<int>& model, const LinearModel& fit) {
            // Steps inside a bootstrap sample stay silent; on the real rows each reported model is
            // written and its columns are queued.
            if (bootstrap)
                return;
            WriteCoefficients(data, model, fit, {});
            WriteSummary(data, fit);
            SaveColumns(data, fit);
        },
        poll ? asked : ProgressPoll{});
    // Stop keeps the models written; a bootstrap sample cut short counts for nothing.
    if (stopped) {
        if (!bootstrap)
            AppendStoppedRunNote(*report_, static_cast<long long>(chosen.size()),
                                 static_cast<long long>(data.predictors.size()), "forward steps");
        return kNotComputable;
    }
    // A sample in which nothing enters explains nothing.
    if (chosen.empty())
        return 0;
    // The chosen model is fitted once more on the same rows to obtain its R^2 and the final table.
    // The poll is asked at 100, the end of this stage's share, and a Stop here sets stopped as
    // well.
    const std::optional<LinearModel> done =
        Fit(data, chosen, rows, poll ? std::function<bool()>([&] { return asked(100); }) : std::function<bool()>());
    if (!done) {
        if (!bootstrap)
            AppendStoppedRunNote(*report_, static_cast<long long>(chosen.size()),
                                 static_cast<long long>(data.predictors.size()), "forward steps");
        return kNotComputable;
    }
    const LinearModel& fit = *done;
    // The coefficient table is written for bootstrap samples too. Summary and saved columns are
    // left to the real rows, since the fitted values of drawn rows would not line up with the
    // mask.
    WriteCoefficients(data, chosen, fit, {});
    if (!bootstrap) {
        WriteSummary(data, fit);
        SaveColumns(data, fit);
    }
    return fit.r2;
}

// Reads and checks everything before the first fit. The refusals for the criterion, the valid
// cases and the sample count come before the heading, so they show a message and leave the report
// untouched.
void MultiRegressDialog::CmRun()
{
    platform::BusyGuard busy;  // the fits pump messages: no second computation meanwhile
    platform::WaitCursor wait;
    ColumnStore& store = sheet_->Store();
    std::vector<int> picked = predictors_->GetSelIndexes();
    // Sorting first makes the cut keep the leftmost columns: with a limit of 2, the picks 7, 3 and
    // 5 become 3 and 5.
    std::sort(picked.begin(), picked.end());
    if (static_cast<int>(picked.size()) > largestPredictors_)
        picked.resize(static_cast<std::size_t>(std::max(largestPredictors_, 0)));
    const int criterionIndex = criterion_->GetSelIndex();
    if (criterionIndex < 0) {
        platform::MessageBox(this, "Missing setting: dependent variable. Sorry.", "Warning",
                             platform::MB_OK | platform::MB_ICONWARNING);
        return;
    }

    // Every used column is read once; the mask marks the rows in which
    // any of them is missing or has ended. Many long columns take seconds
    // to read: they are read with Stop in sight.
    RunData data;
    // List indexes count from 0 and sheet columns from 1, hence the added 1 here and for the
    // predictors.
    store.GetColumn(data.criterion, criterionIndex + 1, 1, 1, -1, 0);
    data.criterionName = store.GetColumnName(criterionIndex + 1);
    std::size_t rows = data.criterion.size();
    // The effort of reading is estimated from the sheet's row count: 20 picks on a sheet of
    // 1,000,000 rows reach the limit of 2e7 values.
    RepetitionProgress reading(this, "Multiple Regression...", static_cast<long long>(picked.size()),
                               static_cast<double>(store.GetNumRows()) * static_cast<double>(picked.size()) >=
                                   kValuesReadWithProgress);
    for (int index : picked) {
        // The regular heading is written only after reading, so a run stopped here writes its own
        // before the note.
        if (!reading.Continue(static_cast<long long>(data.predictors.size()))) {
            SendCtrlEnd(*report_);
            report_->Heading("Multiple Linear Regression");
            AppendStoppedRunNote(*report_, static_cast<long long>(data.predictors.size()),
                                 static_cast<long long>(picked.size()), "predictors", "read");
            return;
        }
        data.predictors.emplace_back();
        store.GetColumn(data.predictors.back(), index + 1, 1, 1, -1, 0);
        data.names.emplace_back(store.GetColumnName(index + 1));
        rows = std::max(rows, data.predictors.back().size());
    }
    // The mask is as long as the longest used column. With 10 criterion values and a predictor of
    // 12, the last two rows are marked as incomplete.
    data.mask.assign(rows, 0.0);
    auto flag = [&data](const Series& column) {
        for (std::size_t i = 0; i < data.mask.size(); ++i)
            if (i >= column.size() || IsMissing(column[i]))
                data.mask[i] = 1;
    };
    for (const Series& p : data.predictors)
        flag(p);
    flag(data.criterion);
    // Filled in ascending order with 0-based positions, the order in which SaveColumns puts the
    // fitted values back.
    for (std::size_t i = 0; i < data.mask.size(); ++i)
        if (data.mask[i] != 1)
            data.validRows.push_back(static_cast<long>(i));
    if (data.validRows.empty()) {
        platform::MessageBox(this, "Missing setting: cases without missing values. Sorry.", "Warning",
                             platform::MB_OK | platform::MB_ICONWARNING);
        return;
    }

    const bool bootstrap = bootstrap_->GetCheck() == platform::BF_CHECKED;
    const long samples = TypedInteger(samples_->GetText().substr(0, 25));
    // The sample count matters only with bootstrap checked; otherwise an empty or odd entry in
    // that field is ignored.
    if (bootstrap && (samples <= 0 || samples > kLargestCount)) {
        platform::MessageBox(this, "Invalid setting: number of bootstrap samples. Sorry.", "Warning",
                             platform::MB_OK | platform::MB_ICONWARNING);
        return;
    }

    SendCtrlEnd(*report_);
    report_->Heading("Multiple Linear Regression");
    try {
        const bool forward = forward_->GetCheck() == platform::BF_CHECKED;
        if (!bootstrap) {
            // One bar over the fits the run takes at most: the full model,
            // one a backward step, k (k + 1) / 2 in the forward selection.
            const bool backward = backward_->GetCheck() == platform::BF_CHECKED;
            const double k = static_cast<double>(data.predictors.size());
            // With 4 predictors and both selections checked this gives 1 + 4 + 10 = 15 fits.
            const double backwardFits = backward ? k : 0, forwardFits = forward ? k * (k + 1) / 2 : 0;
            const double fits = 1 + backwardFits + forwardFits;
            // An upper estimate that treats each fit as if it held all predictors: 15 fits of 1000
            // rows with 4 predictors make 15 * 1000 * 25 = 375000 terms, too few for a dialog.
            const double terms = fits * static_cast<double>(data.validRows.size()) * (k + 1) * (k + 1);
            RepetitionProgress progress(this, "Multiple Regression...", 100, terms >= kTermsWithProgress);
            bool stopped = false;
            // The short-circuit order is the order of the stages: full model, backward, forward. A
            // stage that reports Stop ends the chain, and so does an unchecked forward box.
            if (FullModel(data, [&progress] { return progress.Poll(0); }) &&
                (!backward || Backward(data, StagePoll(progress, 1, backwardFits, fits))) && forward &&
                !progress.Stopped())
                Forward(data, false, StagePoll(progress, 1 + backwardFits, forwardFits, fits), stopped);
            // Reached after Stop as well, so the columns of the models completed by then are still
            // stored.
            StoreSavedColumns();
            return;
        }
        // Collects one R^2 per usable sample. The bootstrap repeats the forward selection alone,
        // so without the forward box the loop never runs and the table shows N 0.
        Series r2;
        RepetitionProgress progress(this, "Bootstrap...", samples,
                                    forward && static_cast<double>(samples) * data.validRows.size() >= kRowsWithProgress);
        long done = 0;
        for (; done < samples && forward && progress.Continue(done); ++done) {
            bool stopped = false;
            // Each sample is one share of the bar: after 50 of 200 samples, halfway through the
            // next, it shows 100 * 50.5 / 200, cut to 25.
            const ProgressPoll poll = StagePoll(progress, static_cast<double>(done), 1, static_cast<double>(samples));
            const double value = Forward(data, true, poll, stopped);
            // Leaving before the increment keeps the interrupted sample out of the count given in
            // the note.
            if (stopped)
                break;
            // Samples without an R^2 are left out, so N in the table can be smaller than the
            // number asked for; a sample in which nothing entered counts with 0.
            if (Computable(value))
                r2.push_back(value);
        }
        TOutput& out = *report_;
        if (progress.Stopped())
            AppendStoppedRunNote(out, done, samples, "bootstrap samples");
        out.TableRow("", kTableOpen);
        out.TableRow("Bootstrap results\tN\tAM\tSD\tMD\tmin\tmax\r\n", kTableHeader);
        // Without a single value there is nothing to describe, so dashes stand in for the
        // statistics.
        if (r2.empty()) {
            out.TableRow("R^2 boot\t0\t-\t-\t-\t-\t-\r\n", kTableData);
        } else {
            const StatRecord s = DescriptiveStatisticsKernels::Describe(r2, -1, -1, 0, 0);
            const double median = DescriptiveStatisticsKernels::Median(r2, 0, 0, 0, -1);
            out.TableRow(Format("R^2 boot\t%i\t%lf\t%lf\t%lf\t%lf\t%lf\r\n", static_cast<int>(s.n), s.meanX, s.sdX,
                                median, s.minX, s.maxX),
                         kTableData);
        }
        out.TableRow("", kTableClose);
    } catch (const MatrixException& e) {
        platform::MessageBox(this, std::string("Matrix error: ") + e.Message(), "Warning",
                             platform::MB_OK | platform::MB_ICONWARNING);
        // Models finished before the error keep their queued columns. Storing them here also
        // empties saved_; otherwise they would turn up among the columns of the next run.
        StoreSavedColumns();
    }
}
