/*
 * Proposes an embedding delay for a picked series with one of three methods, chosen by the
 * selected tab. CmCalculate loads series_, checks the settings that the page uses, opens the
 * report section, fills missing values and hands over to one Run method. That method leaves its
 * curve in result_, which AddCurve copies into the sheet. The correlation-integral page depends on
 * a function installed through SetFixedDistanceRun and shared by all instances of the dialog;
 * until it is set, that page only shows a message.
 */
#include "complexity/MutualInformation.h"

#include <cstdio>
#include <string>

#include "complexity/BoxMutualInformation.h"
#include "complexity/Mutualshort.h"
#include "complexity/autocorrelation_lag_trials.h"
#include "complexity/dialog_run.h"
#include "numeric/TOutput.h"
#include "numeric/message_pump.h"
#include "numeric/repetition_progress.h"
#include "numeric/stopped_run_note.h"
#include "numeric/missing_data_warning.h"
#include "numeric/stat_record.h"
#include "platform/button.h"
#include "platform/edit.h"
#include "platform/messages.h"
#include "platform/note_tab.h"
#include "platform/questions.h"
#include "platform/static_control.h"
#include "sheet/THexdraVer6Window.h"
#include "sheet/TVariableListBox.h"
#include "sheet/picked_columns.h"

namespace {

// Below this many box-table and series terms in all a fixed-box estimate
// ends too soon to need a progress dialog.
constexpr double kBoxTermsWithProgress = 5e7;

// The static is built on first use, so a run can be installed even while other static objects are
// still being initialised. It starts as an empty function.
FixedDistanceRun& FixedDistanceRunner()
{
    static FixedDistanceRun run;
    return run;
}

constexpr const char* kNoTimeLag = "<br>No time-lag identified. Consider higher maximum time delay.<br>";

// Controls shown on one page only.
constexpr int kMutualInformationControls[] = {MutualInformation::kBoxes, MutualInformation::kBoxesLabel,
                                              MutualInformation::kFixedBoxes};
// ShowTabPage shows each of these groups on its own page and hides it on the others. A control in
// none of the lists, such as the largest delay, stays visible throughout.
constexpr int kAutoCorrelationControls[] = {MutualInformation::kSettingsLabel};
constexpr int kCorrelationIntegralControls[] = {MutualInformation::kDimension, MutualInformation::kDimensionLabel,
                                                MutualInformation::kLogL, MutualInformation::kLogLLabel};

std::string BestLag(int delay) { return "<br>Best time-lag: " + std::to_string(delay) + "<br>"; }

}  // namespace

MutualInformation::MutualInformation(platform::Window* parent, THexdraVer6Window* sheet, TOutput* report)
    : platform::Dialog(parent, kResourceId),
      sheet_(sheet),
      report_(report),
      workspace_(std::make_unique<TDataVerwaltenNew>(parent, nullptr))
{
    picker_ = new TVariableListBox(this, kPicker, sheet);
    largestDelay_ = new platform::Edit(this, kLargestDelay);
    boxes_ = new platform::Edit(this, kBoxes);
    dimension_ = new platform::Edit(this, kDimension);
    logL_ = new platform::Edit(this, kLogL);
    fixedBoxes_ = new platform::CheckBox(this, kFixedBoxes);
    tabs_ = new platform::NoteTab(this, kTabs);
    // The page labels need wrappers too, or the pages could not hide them.
    for (int id : {kBoxesLabel, kSettingsLabel, kDimensionLabel, kLogLLabel})
        new platform::Static(this, id);
    auto& t = Responses();
    t.Command(kCalculate, this, &MutualInformation::CmCalculate, platform::BusyPolicy::Refused);
    t.Notify(kTabs, platform::TCN_SELCHANGE, this, &MutualInformation::ShowTabPage);
    t.Command(kFixedBoxes, this, &MutualInformation::CmToggleMethod);
}

MutualInformation::~MutualInformation() = default;

void MutualInformation::SetFixedDistanceRun(FixedDistanceRun run) { FixedDistanceRunner() = std::move(run); }

FixedDistanceRun MutualInformation::GetFixedDistanceRun() { return FixedDistanceRunner(); }

void MutualInformation::SetupWindow()
{
    platform::Dialog::SetupWindow();
    dimension_->SetText("4");
    boxes_->SetText("100");
    largestDelay_->SetText("70");
    // The tabs must be added in the order of enum Page, because the index from GetSel is compared
    // directly with its values.
    tabs_->Add("Mutual Information");
    tabs_->Add("Auto-Correlation");
    tabs_->Add("Correlation Integral");
    tabs_->SetSel(kMutualInformationPage);
    // Hides the other pages' controls at once, without waiting for the user to change the tab.
    ShowTabPage();
}

// Runs on a tab change, at setup and after each calculation, and derives the state of the controls
// from the selected tab alone, so it can be repeated at will.
void MutualInformation::ShowTabPage()
{
    const int page = tabs_->GetSel();
    auto show = [this](const int* ids, std::size_t count, bool on) {
        for (std::size_t i = 0; i < count; ++i)
            if (platform::Window* w = ChildWithId(ids[i])) {
                // Hidden controls are disabled as well, so that they cannot be reached from the
                // keyboard.
                w->ShowWindow(on ? platform::SW_SHOW : platform::SW_HIDE);
                w->EnableWindow(on);
            }
    };
    show(kMutualInformationControls, std::size(kMutualInformationControls), page == kMutualInformationPage);
    show(kAutoCorrelationControls, std::size(kAutoCorrelationControls), page == kAutoCorrelationPage);
    show(kCorrelationIntegralControls, std::size(kCorrelationIntegralControls), page == kCorrelationIntegralPage);
    // Has to come last: show has just enabled the box count together with its page, and this call
    // disables it again when fixed boxes are not ticked.
    CmToggleMethod();
}

void MutualInformation::CmToggleMethod()
{
    // The tab is tested too, because the tick stays set while another page is showing.
    boxes_->EnableWindow(tabs_->GetSel() == kMutualInformationPage && fixedBoxes_->GetCheck() == platform::BF_CHECKED);
}

// EnableChildren(true) also enables the controls of hidden pages and an unused box count;
// ShowTabPage then restores the state that fits the selected page.
void MutualInformation::EnableControls(bool enable)
{
    EnableChildren(enable);
    if (enable)
        ShowTabPage();
}

void MutualInformation::CmCalculate()
{
    RunDialogAnalysis(this, [this](bool on) { EnableControls(on); }, [this] {
        // RunMutualInformation and RunCorrelationIntegral ask StopRequested after an estimate, so
        // a request left from an earlier run would make a complete result look stopped.
        gStopRequested = 0;
        // Loaded quietly: a refused setting leaves the report as it was.
        if (!LoadPickedColumns(*picker_, series_, nullptr, nullptr))
            return;
        const int largestDelay = static_cast<int>(ReadTypedInteger(largestDelay_->GetText()));
        const int boxes = static_cast<int>(ReadTypedInteger(boxes_->GetText()));
        const int page = tabs_->GetSel();
        const int length = static_cast<int>(series_.size());
        const bool fixed = fixedBoxes_->GetCheck() == platform::BF_CHECKED;

        // Settings that cannot give a curve are refused before anything is written.
        if (page == kMutualInformationPage) {
            // The box count matters only for the fixed-box method; otherwise whatever stands in
            // the disabled field is ignored.
            if (fixed && (boxes < 2 || boxes > 2000))
                return SayInvalidSetting(this, "number of boxes (2 to 2000)");
            // A delay d leaves length - d pairs: with 100 values, delay 99 still has one pair and
            // delay 100 has none.
            if (largestDelay < 1 || largestDelay >= length)
                return SayInvalidSetting(this, "maximum time delay (1 to the series length - 1)");
            // Mutualshort::Estimate returns 1 for fewer than 20 values without computing anything,
            // and that would be reported as a best time-lag of 1.
            if (!fixed && length < 20)
                return SayInvalidSetting(this, "series length (the partition estimate needs 20 values)");
        } else if (page == kAutoCorrelationPage) {
            // A lag has pairs only within the series; the table holds every lag.
            if (largestDelay < 2 || largestDelay >= length)
                return SayInvalidSetting(this, "maximum time delay (2 to the series length - 1)");
        } else if (page == kCorrelationIntegralPage) {
            // Kept as long long so that the product with the delay below is not formed in int. The
            // default settings, dimension 4 and delay 70, give 3 * 70 = 210 and so need at least
            // 211 values.
            const long long dimension = ReadTypedInteger(dimension_->GetText());
            if (dimension < 1 || dimension > length)
                return SayInvalidSetting(this, "embedding dimension (1 to the series length)");
            if (largestDelay < 1 || largestDelay >= length)
                return SayInvalidSetting(this, "maximum time delay (1 to the series length - 1)");
            // The vectors of the largest delay must fit the series.
            if ((dimension - 1) * largestDelay >= length)
                return SayInvalidSetting(this, "embedding dimension and maximum time delay (the vectors must fit the "
                                               "series)");
            // Calling an empty std::function throws, so RunCorrelationIntegral relies on this test
            // and does not repeat it.
            if (!FixedDistanceRunner()) {
                platform::MessageBox(this, "The correlation integral needs the correlation-dimension calculation, "
                                           "which this program does not hold yet. Sorry.",
                                     "Warning", platform::MB_OK | platform::MB_ICONWARNING);
                return;
            }
        }

        // The settings are accepted from here on, and the report is written to for the first time.
        SendCtrlEnd(*report_);
        picker_->WriteLoadingLine(*report_);
        report_->Heading("Time Lag Calculation");
        // Gaps are filled before the switch, so all three methods work on the same filled series.
        // The warning comes after the heading to stand inside this run's section.
        if (workspace_->FillMissingWithLast(series_))
            report_->AppendStyled(kMissingDataWarning, kReportWarning);
        switch (page) {
        case kMutualInformationPage:
            // A box count of 0 selects the partition estimate; the range check above keeps a typed
            // 0 from reaching this point with fixed boxes ticked.
            RunMutualInformation(fixed ? boxes : 0, largestDelay);
            break;
        case kAutoCorrelationPage:
            RunAutoCorrelation(largestDelay);
            break;
        case kCorrelationIntegralPage:
            RunCorrelationIntegral(largestDelay);
            break;
        default:
            break;
        }
    });
}

void MutualInformation::AddCurve(const char* name)
{
    // Without a sheet the curve can still be read through ResultCurve.
    if (!sheet_)
        return;
    sheet_->Store().AddColumn(result_, name, 0);
    sheet_->RefreshGrid();
}

// boxes > 0 takes the fixed-box estimate, and 0 the partition estimate, which chooses its own
// cells.
void MutualInformation::RunMutualInformation(int boxes, int largestDelay)
{
    report_->AppendStyled("Mutual Information", kReportSubheading);
    if (boxes > 0) {
        report_->AppendStyled("Fixed-box estimate", kReportInformation);
        // Each delay fills a table of boxes squared and passes over the series.
        const double work = static_cast<double>(largestDelay) * (static_cast<double>(boxes) * boxes + series_.size());
        // With 70 delays, 100 boxes and 10000 values the work is 70 * (10000 + 10000) = 1.4
        // million terms, below the threshold; 1000 boxes raise it to 70.7 million, above it.
        RepetitionProgress progress(this, "Mutual Information...", largestDelay, work >= kBoxTermsWithProgress);
        const BoxMutualInformationResult r =
            BoxMutualInformation(series_, result_, boxes, largestDelay, progress.AsPoll());
        if (!r.rangeLine.empty())
            report_->AppendStyled(r.rangeLine, r.rangeWarning ? kReportWarning : kReportResult);
        // A negative delay means there is no result to show: the run ends after the range line,
        // with neither a table nor a curve.
        if (r.delay < 0)
            return;
        report_->TableRow("", kTableOpen);
        report_->TableRow("Settings\t\r\n", kTableHeader);
        report_->TableRow("nonempty boxes\t" + std::to_string(r.nonEmptyBoxes) + "\r\n", kTableData);
        char line[64];
        std::snprintf(line, sizeof line, "shannon\t%f\r\n", r.shannon);
        report_->TableRow(line, kTableData);
        report_->TableRow("", kTableClose);
        // The total in the note is largestDelay + 1 because delay 0 is counted as well: delays 0
        // to 70 are 71 points.
        if (r.stopped) {
            // A minimum found before Stop stands; the curve holds the delays done.
            AppendStoppedRunNote(*report_, static_cast<long long>(result_.size()), largestDelay + 1LL, "delays");
            if (r.delay > 0)
                report_->AppendStyled(BestLag(r.delay), kReportResult);
            AddCurve("MI");
            return;
        }
        // Delay 0 stands for "no minimum found"; the run then ends with the warning and stores no
        // curve.
        if (r.delay == 0) {
            report_->AppendStyled(kNoTimeLag, kReportWarning);
            return;
        }
        report_->AppendStyled(BestLag(r.delay), kReportResult);
        AddCurve("MI");
        return;
    }
    report_->AppendStyled("Partition estimate", kReportInformation);
    // Estimate appends to the curve it is given and does not clear it, so the last run's values
    // have to go first.
    result_.clear();
    Mutualshort estimator;
    // The final 1 lets the estimate go on to the largest delay after it has found its minimum, so
    // that the curve is complete. The null report suppresses its line per delay.
    const int delay = estimator.Estimate(series_, largestDelay, &result_, nullptr, 1);
    // Must be asked before delay is used: a stopped estimate returns 0, the same value as one that
    // found no minimum.
    if (StopRequested()) {
        AppendStoppedRunNote(*report_, static_cast<long long>(result_.size()), largestDelay + 1LL, "delays");
        if (!result_.empty())
            AddCurve("MI");
        return;
    }
    report_->AppendStyled(delay > 0 ? BestLag(delay) : std::string(kNoTimeLag), delay > 0 ? kReportResult : kReportWarning);
    AddCurve("MI");
}

void MutualInformation::RunAutoCorrelation(int largestDelay)
{
    static const char* const kTrialLines[] = {
        "<br>1. Trial: First value is > 0.0001, second value is &lt; 0.0001.<br>",
        "<br>2. Trial: Value is &lt; 0.05.<br>",
        "<br>3. Trail: Zero-crossing.<br>",
        "<br>4. Trial: Local minimum.<br>",
        "<br>No clear time lag identified. However lowest value is chosen.<br>",
    };
    report_->AppendStyled("<br>Auto-Correlation<br>", kReportSubheading);
    // The series is passed twice, so it is correlated with delayed copies of itself.
    workspace_->AutoCorrelation(series_, series_, result_, static_cast<unsigned>(largestDelay), this);
    if (result_.empty()) {  // stopped: the lags are computed together, so none is kept
        AppendStoppedRunNote(*report_, 0, largestDelay + 1LL, "delays");
        return;
    }
    // The search runs before the loop below replaces kNotComputedCorrelation, so it still sees
    // that marker and not the sheet's missing value.
    const AutocorrelationLag lag = FindAutocorrelationLag(result_.data(), static_cast<int>(result_.size()));
    if (lag.delay >= 1) {
        // trial counts from 1, so trial 1 picks the first line. A new trial in
        // FindAutocorrelationLag needs a line of its own in this table.
        report_->AppendStyled(kTrialLines[lag.trial - 1], kReportResult);
        report_->AppendStyled(BestLag(lag.delay), kReportResult);
    } else {
        report_->AppendStyled(kNoTimeLag, kReportWarning);
    }
    // A correlation that could not be computed enters the sheet as missing.
    for (double& r : result_)
        if (r == kNotComputedCorrelation)
            r = kMissingValue;
    AddCurve("AC");
}

void MutualInformation::RunCorrelationIntegral(int largestDelay)
{
    report_->AppendStyled("<br>Correlation Integral<br>", kReportSubheading);
    const int dimension = static_cast<int>(ReadTypedInteger(dimension_->GetText()));
    const std::string lText = logL_->GetText();
    const FixedDistanceRun& run = FixedDistanceRunner();
    double logL = ReadTypedNumber(lText);
    double regionMin = 0, regionMax = 0;
    // With no distance typed, one is derived in three steps: a delay from the partition estimate,
    // a run at that delay to find the scaling region, and the middle of that region. A region from
    // -3 to -1 gives log(l) = -2. A typed distance skips all this and leaves the region at 0 and
    // 0.
    if (IsBlankText(lText)) {
        Mutualshort estimator;
        // The final 0 lets the estimate end soon after its first minimum, since only the delay is
        // wanted and no curve is kept.
        int delay = estimator.Estimate(series_, static_cast<int>(series_.size() / 2), nullptr, nullptr, 0);
        if (StopRequested()) {
            AppendStoppedRunNote(*report_, 0, largestDelay, "delays");
            return;
        }
        // 0 means no minimum was found; the region run still needs a delay, so it takes the
        // smallest.
        if (delay < 1)
            delay = 1;
        const FixedDistanceOutcome region = run(series_, {dimension, delay, false, 0, 0, 0});
        regionMin = region.logLMin;
        regionMax = region.logLMax;
        logL = regionMin + (regionMax - regionMin) / 2;
        char text[64];
        std::snprintf(text, sizeof text, "%f", logL);
        // The field is no longer blank afterwards, so the next calculation takes this distance as
        // typed, rounded to six decimals, and does not search for a region again. Clearing the
        // field brings the search back.
        logL_->SetText(text);
    }
    result_.clear();
    // chosen is a delay when positive and -1 when the lag cannot be computed. hasChoice holds on
    // to the first decision; later delays only extend the curve.
    int chosen = 0;
    bool hasChoice = false;
    double window[3];
    int held = 0;
    RepetitionProgress progress(this, "Correlation Integral...", largestDelay);
    int done = 0;
    for (int j = 1; j <= largestDelay && progress.Continue(done); ++j, ++done) {
        const FixedDistanceOutcome r = run(series_, {dimension, j, true, logL, regionMin, regionMax});
        if (progress.Stopped())  // the delay's run was cut short
            break;
        if (!r.finished)
            continue;
        const double v = r.logCorrelation;
        // The exact comparison works because the marker is a fixed constant that is passed on, not
        // a computed value. If it appears before a lag is chosen, the result is "not computable".
        if (v == kNoCloseVectorPair) {
            result_.push_back(kMissingValue);
            if (!hasChoice) {
                chosen = -1;
                hasChoice = true;
            }
        } else {
            result_.push_back(v);
        }
        // The marker enters the window as well, but by then hasChoice is set, so it cannot pass
        // for a high neighbour of a minimum.
        window[held++] = v;
        if (held == 3) {
            // A curve that already rises from delay 1 to delay 2 gives lag 1. Otherwise the middle
            // value must lie strictly below both neighbours: -2.0, -2.4, -2.1 at delays 1, 2, 3
            // are judged at j = 3 and give j - 1 = 2.
            if (!hasChoice) {
                if (window[1] > window[0]) {
                    chosen = 1;
                    hasChoice = true;
                } else if (window[1] < window[0] && window[1] < window[2]) {
                    chosen = j - 1;
                    hasChoice = true;
                }
            }
            // Moves the last two values down, and held = 2 makes the next one land in the third
            // slot.
            window[0] = window[1];
            window[1] = window[2];
            held = 2;
        }
    }
    if (progress.Stopped()) {
        AppendStoppedRunNote(*report_, done, largestDelay, "delays");
        // Stop can come before the first delay is finished, and then there is no curve to store.
        if (!result_.empty())
            AddCurve("GCI");
        return;
    }
    report_->TableRow("", kTableOpen);
    report_->TableRow("Settings\t\r\n", kTableHeader);
    report_->TableRow("Dim\t" + std::to_string(dimension) + "\r\n", kTableData);
    char line[64];
    std::snprintf(line, sizeof line, "log(l)\t%f\r\n", logL);
    report_->TableRow(line, kTableData);
    report_->TableRow("", kTableClose);
    // This is also the outcome of a run with fewer than three values and no marker, as the window
    // never fills.
    if (!hasChoice)
        report_->AppendStyled(kNoTimeLag, kReportWarning);
    else if (chosen == -1)
        report_->AppendStyled("<br>Best time-lag: not computable<br>", kReportWarning);
    else
        report_->AppendStyled(BestLag(chosen), kReportResult);
    AddCurve("GCI");
}
