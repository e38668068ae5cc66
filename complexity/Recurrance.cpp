/*
 * Quantifies the recurrences of one picked column and writes nine measures to the report and the
 * sheet. The four buttons differ in the Run value they hand through Start to Calculate, which
 * loads and standardises the series, checks the settings and quantifies the whole series first.
 * The radius settled there is reused for the windows and surrogates, so their measures are
 * comparable with those of the whole series. Quantify takes spacing, delay and dimension from
 * members, so Calculate has to set them before the first call. The work series are members too and
 * are overwritten by every run.
 */
#include "complexity/Recurrance.h"

#include <cstdio>
#include <string>

#include "complexity/dialog_run.h"
#include "numeric/TOutput.h"
#include "numeric/message_pump.h"
#include "numeric/missing_data_warning.h"
#include "numeric/recurrence_plot_bitmap.h"
#include "numeric/repetition_progress.h"
#include "numeric/stopped_run_note.h"
#include "platform/button.h"
#include "platform/edit.h"
#include "platform/messages.h"
#include "sheet/THexdraVer6Window.h"
#include "sheet/TVariableListBox.h"
#include "sheet/picked_columns.h"

namespace {

// Both name lists follow the order of Measures::values, so an index j means the same measure in
// the report, the sheet and the array. A change of order has to be made in all three.
constexpr const char* kMeasureNames[9] = {"RR", "DET", "LAM", "RATIO", "L", "L(max)", "TT", "V(max)", "ENTR"};
constexpr const char* kColumnNames[9] = {"RR", "DET", "LAM", "RATIO", "L", "LMAX", "TT", "VMAX", "ENTR"};

// Below this many vector pairs in all, a loop of quantifications ends too
// soon to need a progress dialog.
constexpr double kPairsWithProgress = 2e7;

// The cast comes first so that the product is formed in double and cannot overflow a long. One run
// over 4473 values gives about 20.01 million pairs and gets a dialog, while 4472 values stay just
// below the limit.
bool NeedsProgress(long runs, long length) { return static_cast<double>(runs) * length * length >= kPairsWithProgress; }

}  // namespace

// The controls are created with this dialog as their parent and kept as plain pointers; the
// destructor here deletes none of them. Only the workspace is owned through a unique_ptr.
Recurrance::Recurrance(platform::Window* parent, THexdraVer6Window* sheet, TOutput* report)
    : platform::Dialog(parent, kResourceId),
      sheet_(sheet),
      report_(report),
      workspace_(std::make_unique<TDataVerwaltenNew>(this, nullptr))
{
    maxDistance_ = new platform::RadioButton(this, kMaxDistance);
    standardDeviation_ = new platform::RadioButton(this, kStandardDeviation);
    matchRR_ = new platform::RadioButton(this, kMatchRR);
    picker_ = new TVariableListBox(this, kPicker, sheet);
    spacing_ = new platform::Edit(this, kSpacing);
    delay_ = new platform::Edit(this, kDelay);
    number_ = new platform::Edit(this, kNumber);
    dimension_ = new platform::Edit(this, kDimension);
    steps_ = new platform::Edit(this, kSteps);
    distance_ = new platform::Edit(this, kDistance);
    windowWidth_ = new platform::Edit(this, kWindowWidth);
    saveBitmap_ = new platform::CheckBox(this, kSaveBitmap);
    // Drops a stop request that may still be set from before this dialog was opened.
    gStopRequested = 0;
    auto& t = Responses();
    using platform::BusyPolicy;
    // The four commands share the work series and the settings members, so a second one must not
    // start while a run is under way.
    t.Command(kCalculate, this, &Recurrance::CmCalculate, BusyPolicy::Refused);
    t.Command(kPointwise, this, &Recurrance::CmCalculatePointwise, BusyPolicy::Refused);
    t.Command(kRandomSurrogate, this, &Recurrance::CmRandomSurrogate, BusyPolicy::Refused);
    t.Command(kFtSurrogate, this, &Recurrance::CmFtSurrogate, BusyPolicy::Refused);
}

Recurrance::~Recurrance() = default;

// The defaults pass the fixed lower limits in Calculate; the window width of 32 is the smallest
// one accepted there.
void Recurrance::SetupWindow()
{
    platform::Dialog::SetupWindow();
    maxDistance_->Check();
    saveBitmap_->Check();
    dimension_->SetText("3");
    delay_->SetText("1");
    spacing_->SetText("1");
    distance_->SetText("0.05");
    number_->SetText("30");
    windowWidth_->SetText("32");
    steps_->SetText("1");
}

void Recurrance::CmCalculate() { Start(Run::kWhole); }
void Recurrance::CmCalculatePointwise() { Start(Run::kPointwise); }
void Recurrance::CmRandomSurrogate() { Start(Run::kRandom); }
void Recurrance::CmFtSurrogate() { Start(Run::kFourier); }

// The run kind is captured by value, so the callback does not depend on this function's parameter
// staying alive.
void Recurrance::Start(Run run)
{
    RunDialogAnalysis(this, [this](bool on) { EnableChildren(on); }, [this, run] { Calculate(run); });
}

// Collects the results of one quantification in a Measures. The radius stays at -1 unless the
// workspace sets it, which is how Calculate recognises that none was settled. A null rowCounts
// asks for no per-point counts.
Recurrance::Measures Recurrance::Quantify(Series& series, double distance, int mode, bool bitmap, Series* rowCounts,
                                          const ProgressPoll& poll)
{
    Measures m;
    auto& v = m.values;
    // The nine references must stay in the order of kMeasureNames. The call returns false when it
    // was stopped, hence the negation.
    m.stopped = !workspace_->RecurrenceQuantification(series, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8],
                                                      m.radius, spacingValue_, delayValue_, dimensionValue_, distance,
                                                      mode, bitmap ? 1 : 0, rowCounts, poll);
    return m;
}

void Recurrance::ResultsTable(const Measures& m)
{
    report_->TableRow("", kTableOpen);
    report_->TableRow("Characteristic\tValue\r\n", kTableHeader);
    for (int j = 0; j < 9; ++j) {
        char row[96];
        // Four significant digits: 0.123456 is shown as 0.1235.
        std::snprintf(row, sizeof row, "%s\t%0.4g\r\n", kMeasureNames[j], m.values[j]);
        report_->TableRow(row, kTableData);
    }
    report_->TableRow("", kTableClose);
}

void Recurrance::AddColumn(const Series& values, const char* name)
{
    if (!sheet_ || values.empty())
        return;
    sheet_->Store().AddColumn(values, name, 0);
    sheet_->RefreshGrid();
}

// Checks every setting the chosen run needs before anything goes to the report, so a refused run
// leaves no heading behind. The whole series is quantified for each kind of run, because windows
// and surrogates need its radius.
void Recurrance::Calculate(Run run)
{
    input_.clear();
    series_.clear();
    results_.clear();
    if (!LoadPickedColumns(*picker_, input_, nullptr, nullptr))
        return;
    const long n = static_cast<long>(input_.size());
    if (n < 32)
        return SayInvalidSetting(this, "length of the series (at least 32 values)");
    // Gaps are filled before the copy and the transformation, so both work on the completed
    // values. The result is kept for the warning under the heading.
    const bool gaps = workspace_->FillMissingWithLast(input_) != 0;
    series_ = input_;
    // The transformation covers the whole series once. Windows are later cut from the transformed
    // values and not standardised again, so one radius fits them all.
    workspace_->ZTransform(series_, -1, -1, 0, 0, 0);

    dimensionValue_ = static_cast<int>(ReadTypedInteger(dimension_->GetText()));
    delayValue_ = static_cast<int>(ReadTypedInteger(delay_->GetText()));
    spacingValue_ = static_cast<int>(ReadTypedInteger(spacing_->GetText()));
    // A spacing below 1 is quietly raised to 1, while a dimension or delay below 1 is refused.
    if (spacingValue_ < 1)
        spacingValue_ = 1;
    const double distance = ReadTypedNumber(distance_->GetText());
    if (dimensionValue_ < 1)
        return SayInvalidSetting(this, "embedding dimension (at least 1)");
    if (delayValue_ < 1)
        return SayInvalidSetting(this, "time spacing delay (at least 1)");
    if (!SettingWithin(this, spacingValue_, 1, n, "vector spacing") ||
        !EmbeddingFits(this, dimensionValue_, delayValue_, n))
        return;
    // These three are read for every run but checked only for the run that uses them, so a bad
    // surrogate count does not block a pointwise run.
    const long surrogates = ReadTypedInteger(number_->GetText());
    const long width = ReadTypedInteger(windowWidth_->GetText());
    const long step = ReadTypedInteger(steps_->GetText());
    if ((run == Run::kRandom || run == Run::kFourier) && surrogates < 1)
        return SayInvalidSetting(this, "number of surrogates (at least 1)");
    if ((run == Run::kRandom || run == Run::kFourier) &&
        !SettingWithin(this, surrogates, 1, kLargestCount, "number of surrogates"))
        return;
    if (run == Run::kPointwise && width < 32)
        return SayInvalidSetting(this, "window width (at least 32)");
    if (run == Run::kPointwise && step < 1)
        return SayInvalidSetting(this, "delta steps (at least 1)");
    if (run == Run::kPointwise && width > n)
        return SayInvalidSetting(this, kWindowWithinSeries);
    if (run == Run::kPointwise && !SettingWithin(this, step, 1, n, "delta steps"))
        return;
    if (distance <= 1e-19)
        return SayInvalidSetting(this, "Distance/RR (above 0)");
    // Matching the RR takes precedence, then the standard deviation; the maximum distance is what
    // remains. Mode 4 is not offered here: the calls below use it to pass a radius that is already
    // settled.
    const int mode = matchRR_->GetCheck() == platform::BF_CHECKED            ? 3
                     : standardDeviation_->GetCheck() == platform::BF_CHECKED ? 2
                                                                              : 1;

    Measures whole;
    RepetitionProgress wholeProgress(this, "Recurrence-Plot...", 100, NeedsProgress(1, n));
    if (run == Run::kWhole) {
        const bool bitmap = saveBitmap_->GetCheck() == platform::BF_CHECKED;
        // A cancelled save dialog ends the run: nothing is computed or written.
        bool cancelled = false;
        // The path chooser is wrapped to record a cancelled save dialog, which Quantify's result
        // alone would not show here. The wrapper refers to the local variable cancelled, so it
        // must not outlive this function.
        if (bitmap) {
            RecurrencePlotOutput standard = StandardRecurrencePlotOutput(this);
            RecurrenceKernels::SetPlotOutput({[&cancelled, choose = standard.choosePath](std::string& path) {
                                                  cancelled = !choose(path);
                                                  return !cancelled;
                                              },
                                              standard.deliver});
        }
        whole = Quantify(series_, distance, mode, bitmap, &results_, wholeProgress.AsPoll());
        // Takes the wrapper out again before the variable it refers to goes out of scope.
        if (bitmap)
            RecurrenceKernels::SetPlotOutput({});
        if (cancelled)
            return;
    } else {
        // The other runs need just the measures and the radius, so they ask for neither a plot nor
        // per-point counts.
        whole = Quantify(series_, distance, mode, false, nullptr, wholeProgress.AsPoll());
    }

    SendCtrlEnd(*report_);
    report_->Heading(run == Run::kWhole ? "Recurrence-Plot Characteristics" : "Recurrence-Plot");
    if (gaps)
        report_->AppendStyled(kMissingDataWarning, kReportWarning);
    // Tested before the radius, so that a stopped run gets its own note and not the message about
    // a missing radius.
    if (whole.stopped) {
        AppendStoppedRunNote(*report_, 0, 1, "quantifications");
        return;
    }
    if (whole.radius < 0) {
        report_->AppendStyled("<br>Recurrence characteristics not computable: no radius could be settled.<br>",
                              kReportWarning);
        return;
    }
    if (run == Run::kPointwise)
        report_->AppendStyled("Characteristics for the whole time-series", kReportSubheading);
    else if (run != Run::kWhole)
        report_->AppendStyled("Characteristics for the original time-series", kReportSubheading);
    ResultsTable(whole);

    switch (run) {
    case Run::kWhole:
        AddColumn(results_, "RR");
        return;
    case Run::kPointwise: {
        std::array<Series, 9> columns;
        // Width is at most n here, so there is at least one window. With n 100, width 32 and step
        // 10 this is 68 / 10 + 1 = 7: the starts run from 0 to 60, and a window from 70 would end
        // at 102.
        const long windows = (n - width) / step + 1;
        RepetitionProgress progress(this, "Recurrence-Plot...", windows, NeedsProgress(windows, width));
        long done = 0;
        for (long k = 0; k + width <= n && progress.Continue(done); k += step, ++done) {
            input_.assign(series_.begin() + k, series_.begin() + k + width);
            // Each window is a fresh copy, so series_ stays intact. No poll is passed, so a Stop
            // takes effect between windows.
            const Measures m = Quantify(input_, whole.radius, 4, false, nullptr);
            for (int j = 0; j < 9; ++j)
                columns[j].push_back(m.values[j]);
        }
        // The nine columns together, or none.
        std::vector<ColumnStore::NewColumn> added;
        // The pointers in added refer to the local columns, which therefore have to live until
        // AddColumns has returned. A run stopped before its first window adds nothing.
        for (int j = 0; j < 9; ++j)
            added.push_back({&columns[j], kColumnNames[j]});
        if (sheet_ && !columns[0].empty() && sheet_->Store().AddColumns(added))
            sheet_->RefreshGrid();
        if (progress.Stopped())
            AppendStoppedRunNote(*report_, done, windows, "windows");
        return;
    }
    case Run::kRandom:
    case Run::kFourier: {
        std::array<Series, 9> measures;
        // The shuffles change series_ in place. Phase-randomised surrogates are each made from
        // this unchanged copy instead.
        const Series original = series_;
        RepetitionProgress progress(this, "Surrogates...", surrogates, NeedsProgress(surrogates, n));
        long done = 0;
        for (; done < surrogates && progress.Continue(done); ++done) {
            Measures m;
            if (run == Run::kRandom) {
                // The shuffles accumulate: surrogate k is the series after 5 k passes.
                for (int pass = 0; pass < 5; ++pass)
                    workspace_->Sort(series_, 3);
                m = Quantify(series_, whole.radius, 4, false, nullptr);
            } else {
                input_.clear();
                workspace_->DftSurrogate(original, input_);
                m = Quantify(input_, whole.radius, 4, false, nullptr);
            }
            for (int j = 0; j < 9; ++j)
                measures[j].push_back(m.values[j]);
        }
        // The table describes the surrogates finished so far, also after a Stop; with none
        // finished there is nothing to describe.
        if (done > 0) {
            report_->TableRow("", kTableOpen);
            report_->TableRow("Characteristic\tAM\tSD\tN\r\n", kTableHeader);
            for (int j = 0; j < 9; ++j) {
                const StatRecord d = workspace_->Describe(measures[j], -1, -1, 0, 0);
                char row[128];
                std::snprintf(row, sizeof row, "%s-Surrogates\t%f\t%f\t%i\r\n", kMeasureNames[j], d.meanX, d.sdX,
                              static_cast<int>(d.n));
                report_->TableRow(row, kTableData);
            }
            report_->TableRow("", kTableClose);
        }
        if (progress.Stopped())
            AppendStoppedRunNote(*report_, done, surrogates, "surrogates");
        return;
    }
    }
}
