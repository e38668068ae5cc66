/*
 * Computes the measures D, F and their product F*D over sliding windows of the picked columns and
 * stores the results as new sheet columns. CmCalculate runs Calculate, which first passes over the
 * picked columns to check lengths and reserve room, then loads them again one by one to compute.
 * The member series_ holds the input column until the product overwrites it, so steps that need
 * the input come before that. OverallStatistics reads the D, F and F*D series of the current
 * column and must run before the next one is loaded.
 */
#include "complexity/dynamiccomplexity.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>

#include "complexity/dialog_run.h"
#include "numeric/message_pump.h"
#include "numeric/mean_deviation.h"
#include "numeric/repetition_progress.h"
#include "numeric/stopped_run_note.h"
#include "numeric/TOutput.h"
#include "numeric/text_functions.h"
#include "platform/button.h"
#include "platform/edit.h"
#include "platform/messages.h"
#include "sheet/THexdraVer6Window.h"
#include "sheet/TVariableListBox.h"
#include "sheet/column_store.h"
#include "sheet/picked_columns.h"

namespace {

// Below this many terms of work in all (a D window costs the square of its
// width, an F window its width) a run ends too soon to need a progress dialog.
constexpr double kTermsWithProgress = 2e7;

// Only the first %s is replaced, and the name is not read as a format: z(D(%s)) with x1 gives
// z(D(x1)), and a name containing % stays as it is.
std::string Fill(const char* pattern, const std::string& name)
{
    std::string text = pattern;
    const auto at = text.find("%s");
    if (at != std::string::npos)
        text.replace(at, 2, name);
    return text;
}

std::string Row(const char* label, double value)
{
    char cell[64];
    std::snprintf(cell, sizeof cell, "\t%0.6lf\r\n", value);
    return label + std::string(cell);
}

}  // namespace

dynamiccomplexity::dynamiccomplexity(platform::Window* parent, THexdraVer6Window* sheet, TOutput* report)
    : platform::Dialog(parent, kResourceId),
      sheet_(sheet),
      report_(report),
      workspace_(std::make_unique<TDataVerwaltenNew>(this, nullptr))
{
    gStopRequested = 0;
    picker_ = new TVariableListBox(this, kPicker, sheet);
    windowWidth_ = new platform::Edit(this, kWindowWidth);
    min_ = new platform::Edit(this, kMin);
    max_ = new platform::Edit(this, kMax);
    dataRange_ = new platform::CheckBox(this, kDataRange);
    distribution_ = new platform::CheckBox(this, kDistribution);
    fluctuation_ = new platform::CheckBox(this, kFluctuation);
    newFluctuation_ = new platform::CheckBox(this, kNewFluctuation);
    product_ = new platform::CheckBox(this, kProduct);
    zTransform_ = new platform::CheckBox(this, kZTransform);
    overall_ = new platform::CheckBox(this, kOverall);
    auto& t = Responses();
    // Refused while a run is busy, because a second run would overwrite series_ and the result
    // members of the first.
    t.Command(kCalculate, this, &dynamiccomplexity::CmCalculate, platform::BusyPolicy::Refused);
    t.Command(kDataRange, this, &dynamiccomplexity::CmToggleDataRange);
}

dynamiccomplexity::~dynamiccomplexity() = default;

void dynamiccomplexity::SetupWindow()
{
    platform::Dialog::SetupWindow();
    for (platform::CheckBox* box : {dataRange_, distribution_, fluctuation_, newFluctuation_, product_})
        box->Check();
    zTransform_->Uncheck();
    overall_->Uncheck();
    windowWidth_->SetText("7");
    min_->SetText("");
    max_->SetText("");
    min_->EnableWindow(false);
    max_->EnableWindow(false);
}

void dynamiccomplexity::CmToggleDataRange()
{
    const bool own = !Checked(dataRange_);
    min_->EnableWindow(own);
    max_->EnableWindow(own);
}

bool dynamiccomplexity::Checked(const platform::CheckBox* box) const { return box->GetCheck() == platform::BF_CHECKED; }

void dynamiccomplexity::EnableControls(bool enable)
{
    EnableChildren(enable);
    // EnableChildren(true) also reaches the two limit edits, so their state is set again from the
    // data-range box.
    if (enable)
        CmToggleDataRange();
}

void dynamiccomplexity::CmCalculate()
{
    RunDialogAnalysis(this, [this](bool on) { EnableControls(on); }, [this] { Calculate(); });
}

// With z the values are standardised in place, not in a copy, so the caller's D and F enter the
// product and the overall statistics as z values. Without a sheet nothing is stored, but that
// change still happens.
void dynamiccomplexity::AddResult(Series& values, const char* pattern, const char* zPattern, const std::string& name,
                                  bool z)
{
    if (z)
        workspace_->ZTransform(values, -1, -1, 0, 0, 0);
    if (sheet_) {
        sheet_->Store().AddColumn(values, Fill(z ? zPattern : pattern, name).c_str(), 0);
        sheet_->RefreshGrid();
    }
}

void dynamiccomplexity::Calculate()
{
    const int width = static_cast<int>(ReadTypedInteger(windowWidth_->GetText()));
    if (width < 2)
        return SayInvalidSetting(this, "window width (at least 2)");
    const double low = ReadTypedNumber(min_->GetText());
    const double high = ReadTypedNumber(max_->GetText());
    // -1 means that no typed range applies: the box is checked or the limits span less than 1.
    // Limits 1 and 7 give 6, while 0 and 0.5 give -1, as do two empty edits.
    const double scale = Checked(dataRange_) || high - low < 1 ? -1 : high - low;

    if (NothingPicked(*picker_))
        return;
    const bool d = Checked(distribution_), f = Checked(fluctuation_), fd = Checked(product_);
    // Every picked series must hold a window; none is computed otherwise.
    int columns = 0;
    double terms = 0;
    // Each measure of each series gives a value for every window: all of
    // them are asked for before the first column is stored.
    const long measures = (d ? 1 : 0) + (f ? 1 : 0) + (d && f && fd ? 1 : 0);
    SheetGrowthPlan plan;
    // GetSelectedColumn returns the index it was asked for as long as there is such a column, so
    // columns ends as the number picked. This pass needs only the lengths and asks for no name.
    for (; picker_->GetSelectedColumn(series_, columns, nullptr, nullptr) == columns; ++columns) {
        if (static_cast<int>(series_.size()) < width)
            return SayInvalidSetting(this, kWindowWithinSeries);
        // 100 values and width 7 give 94 windows. D counts 24.5 terms for each and F 7, so both
        // together add 94 * 31.5 = 2961 terms.
        const double windows = static_cast<double>(series_.size()) - width + 1;
        terms += windows * ((d ? 0.5 * width * width : 0.0) + (f ? width : 0.0));
        plan.Append(static_cast<long>(series_.size()) - width + 1, measures);
    }
    // The reservation lives until Calculate returns, so it spans the loop that stores the columns.
    // A refusal ends the run before the report gets its heading.
    std::optional<ColumnStore::Reservation> room;
    if (sheet_) {
        room.emplace(sheet_->Store());
        if (!room->Ask(plan))
            return;
    }

    std::string name;
    int index = 0;
    bool loaded = picker_->GetSelectedColumn(series_, index, &name, report_) == index;
    SendCtrlEnd(*report_);
    report_->Heading("Dynamic Complexity");
    // Called after each load, before gaps are filled or series_ is overwritten, so it sees the
    // column as loaded.
    auto checkRange = [&](const char* warning) {
        if (scale == -1 || !loaded)
            return;
        const StatRecord s = workspace_->Describe(series_, -1, -1, 0, 0);
        if (s.maxX > high || s.minX < low)
            report_->AppendStyled(warning, kReportWarning);
    };
    checkRange("<br>WARNING:Real range exceeds min or max!<br>");
    const bool z = Checked(zTransform_);
    // One bar for the whole run: each measure of each column takes its share.
    RepetitionProgress progress(this, "Dynamic Complexity...", 100, terms >= kTermsWithProgress);
    // The product takes no poll and so counts as no stage. The max keeps the divisor at least 1.
    const int stages = std::max(1, columns * ((d ? 1 : 0) + (f ? 1 : 0)));
    int stage = 0;
    // Each call claims the next share of the bar, and the returned poll keeps its own copy of that
    // number. With 4 stages, the third one at 50 percent shows (200 + 50) / 4 = 62.
    auto stagePoll = [&progress, &stage, stages]() -> ProgressPoll {
        const int at = stage++;
        return [&progress, at, stages](int percent) { return progress.Poll((100 * at + percent) / stages); };
    };
    // A stopped measure keeps its windows done; the run ends there.
    auto stopped = [&](const Series& values, const char* measure) {
        if (!progress.Stopped())
            return false;
        // series_ must still hold the input column here, since its length gives the number of
        // windows planned.
        const long long windows = static_cast<long long>(series_.size()) - width + 1;
        AppendStoppedRunNote(*report_, static_cast<long long>(values.size()), windows,
                             "windows of " + HtmlEscape(Fill(measure, name)));
        return true;
    };
    while (loaded) {
        report_->AppendStyled(HtmlEscape(name), kReportSubheading);
        workspace_->FillMissingWithLast(series_);
        distribution_values_.clear();
        fluctuation_values_.clear();
        if (static_cast<int>(series_.size()) >= width) {
            if (d) {
                workspace_->DistributionD(series_, distribution_values_, width, scale, stagePoll());
                AddResult(distribution_values_, "D(%s)", "z(D(%s))", name, z);
                if (stopped(distribution_values_, "D(%s)"))
                    return;
            }
            if (f) {
                if (Checked(newFluctuation_))
                    workspace_->FluctuationF(series_, fluctuation_values_, width, scale, stagePoll());
                else
                    workspace_->FluctuationFClassic(series_, fluctuation_values_, width, scale, stagePoll());
                AddResult(fluctuation_values_, "F(%s)", "z(F(%s))", name, z);
                if (stopped(fluctuation_values_, "F(%s)"))
                    return;
            }
            if (d && f && fd) {
                // The product overwrites the input column in series_. That is possible only here,
                // after both stop checks have used its length; the next column is loaded afresh
                // below.
                workspace_->Multiply(distribution_values_, fluctuation_values_, series_);
                AddResult(series_, "F*D(%s)", "z(F*D(%s))", name, z);
                if (Checked(overall_))
                    OverallStatistics();
            }
        }
        ++index;
        loaded = picker_->GetSelectedColumn(series_, index, &name, report_) == index;
        checkRange("<br>WARNING: Real range exceeds min or max!<br>");
    }
}

void dynamiccomplexity::OverallStatistics()
{
    struct Curve {
        const char* label;
        const Series* values;
        double entropy = 0, share = 0, peak = 0, peakToMean = 0;
        bool shareComputable = false;
    };
    Curve curves[3] = {{"D", &distribution_values_}, {"F", &fluctuation_values_}, {"F*D", &series_}};
    for (Curve& c : curves) {
        // The classes replace the values in place, so a copy is categorised and the curve stays
        // intact for Describe. The number 13 is also written as text in two tables below and must
        // change together with it.
        classes_ = *c.values;
        workspace_->CategorizeEqualWidth(classes_, 13);
        c.entropy = workspace_->ShannonEntropy(classes_, 0, 0, 0);
        const double maximum = workspace_->ShannonEntropy(classes_, 0, 0, 1);
        // A maximum of 0 leaves no ratio to form, and the table then says so in place of a number.
        c.shareComputable = maximum > 0;
        c.share = c.shareComputable ? c.entropy / maximum : 0;
        const StatRecord s = workspace_->Describe(*c.values, -1, -1, 0, 0);
        // The peak is the largest absolute value: a minimum of -3 and a maximum of 2 give 3.
        c.peak = std::max(std::fabs(s.minX), std::fabs(s.maxX));
        const double peakOverMean = DeviationFrom(c.peak, MeanOfX(s));
        // A deviation of 2 with sdX 0.5 gives 4. With sdX 0 the deviation is kept undivided.
        c.peakToMean = s.sdX != 0 ? peakOverMean / s.sdX : peakOverMean;
    }
    report_->AppendStyled("Shannon for Dynamic Complexity", kReportSubheading);
    report_->TableRow("", kTableOpen);
    report_->TableRow("Raw Shannon\t \r\n", kTableHeader);
    report_->TableRow("Boxes\t13\r\n", kTableData);
    for (const Curve& c : curves)
        report_->TableRow(Row(("Shannon(" + std::string(c.label) + ")").c_str(), c.entropy), kTableData);
    report_->TableRow("", kTableClose);
    report_->TableRow("", kTableOpen);
    report_->TableRow("Percent of Shannon Maximum\t \r\n", kTableHeader);
    report_->TableRow("Boxes\t13\r\n", kTableData);
    for (const Curve& c : curves) {
        const std::string label = "Shannon(" + std::string(c.label) + ")";
        report_->TableRow(c.shareComputable ? Row(label.c_str(), c.share) : label + "\tnot computable\r\n",
                          kTableData);
    }
    report_->TableRow("", kTableClose);
    report_->TableRow("", kTableOpen);
    report_->TableRow("Max & Mean\t \r\n", kTableHeader);
    for (const Curve& c : curves)
        report_->TableRow(Row(("Max(" + std::string(c.label) + ")").c_str(), c.peak), kTableData);
    for (const Curve& c : curves)
        report_->TableRow(Row(("Max-Mean per SD(" + std::string(c.label) + ")").c_str(), c.peakToMean), kTableData);
    report_->TableRow("", kTableClose);
}
