/*
 * Lets the user edit the axis range, tick and label options of a graph and builds the x-axis
 * labels from chosen sheet columns. SetupWindow copies the settings into the controls; CanClose
 * reads the numbers back, checks them and only then writes to the settings. After that it rebuilds
 * the labels through BuildAxisLabels and notes the mark column. Settings, labels and mark index
 * are references to the caller's objects, so a successful close changes them directly.
 */
#include "graphs/Datenbereich.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <cstdio>
#include <cstdlib>

#include "numeric/checked_integer.h"
#include "numeric/distributions.h"
#include "numeric/missing_value.h"
#include "numeric/setting_refusal.h"
#include "numeric/text_functions.h"
#include "platform/button.h"
#include "platform/edit.h"
#include "platform/messages.h"
#include "sheet/THexdraVer6Window.h"
#include "sheet/TVariableListBox.h"
#include "sheet/column_store.h"

namespace {

// The format must take exactly one double. The largest double printed with %f has 309 digits
// before the point, which with sign and decimals still fits the 400 characters.
std::string Printed(const char* format, double v)
{
    char text[400];
    std::snprintf(text, sizeof text, format, v);
    return text;
}

std::string PrintedInt(const char* format, long long v)
{
    char text[64];
    std::snprintf(text, sizeof text, format, v);
    return text;
}

// Any value but 0 shows as checked, while Checked gives back exactly 1 or 0, so a flag is
// normalized once it has passed through the dialog.
void SetCheck(platform::CheckBox* box, int field) { box->SetCheck(field ? platform::BF_CHECKED : platform::BF_UNCHECKED); }
int Checked(const platform::CheckBox* box) { return box->GetCheck() == platform::BF_CHECKED ? 1 : 0; }

}  // namespace

// The three references are kept for the life of the dialog, so the caller's objects have to
// outlive it. CanClose allows for a null sheet and then builds no labels.
Datenbereich::Datenbereich(platform::Window* parent, GraphSettings& settings, THexdraVer6Window* sheet,
                           std::vector<std::string>& axisLabels, int& markIndex, int resourceId)
    : platform::Dialog(parent, resourceId),
      settings_(settings),
      sheet_(sheet),
      axisLabels_(axisLabels),
      markIndex_(markIndex)
{
    xMin_ = new platform::Edit(this, 50380, 10);
    xMax_ = new platform::Edit(this, 50381, 10);
    xBefore_ = new platform::Edit(this, 50044, 10);
    xAfter_ = new platform::Edit(this, 50049, 10);
    yMin_ = new platform::Edit(this, 50383, 10);
    yMax_ = new platform::Edit(this, 50031, 10);
    extension_ = new platform::Edit(this, 50085, 10);
    angle_ = new platform::Edit(this, 50160, 4);
    separator_ = new platform::Edit(this, 50170, 11);
    showXAxis_ = new platform::CheckBox(this, 50066);
    showFirstX_ = new platform::CheckBox(this, 50127);
    showLastX_ = new platform::CheckBox(this, 50134);
    showYAxis_ = new platform::CheckBox(this, 50072);
    showFirstY_ = new platform::CheckBox(this, 50139);
    showLastY_ = new platform::CheckBox(this, 50145);
    xStartsAtZero_ = new platform::CheckBox(this, 50185);
    leadingZero_ = new platform::CheckBox(this, 50098);
    centerSeries_ = new platform::CheckBox(this, 50077);
    germanNumbers_ = new platform::CheckBox(this, 50150);
    labelColumns_ = new TVariableListBox(this, 50108, sheet);
    markColumn_ = new TVariableListBox(this, 50177, sheet);
}

void Datenbereich::SetupWindow()
{
    platform::Dialog::SetupWindow();
    // The leading-zero box and the two column lists are not set here, as the settings hold no
    // value for the first and no column choice for the lists.
    const GraphSettings& s = settings_;
    SetCheck(showXAxis_, s.showXAxis);
    SetCheck(showYAxis_, s.showYAxis);
    SetCheck(centerSeries_, s.centerMultiSeries);
    SetCheck(xStartsAtZero_, s.xStartsAtZero);
    SetCheck(showFirstX_, s.showFirstX);
    SetCheck(showLastX_, s.showLastX);
    SetCheck(showFirstY_, s.showFirstY);
    SetCheck(showLastY_, s.showLastY);
    SetCheck(germanNumbers_, s.germanNumbers);
    separator_->SetText(s.labelSeparator);
    // %f keeps six decimals, so even an untouched field comes back rounded: 0.0000004 is shown as
    // 0.000000 and read as 0.
    angle_->SetText(Printed("%f", s.labelAngle));
    xMin_->SetText(Printed("%f", s.xFirst));
    extension_->SetText(Printed("%f", s.extension));
    yMin_->SetText(Printed("%f", s.yAxisMin));
    xMax_->SetText(Printed("%f", s.xLast));
    yMax_->SetText(Printed("%f", s.yAxisMax));
    xBefore_->SetText(PrintedInt("%lld", s.xAxisBefore));
    xAfter_->SetText(PrintedInt("%lld", s.xAxisAfter));
}

void Datenbereich::RefuseSetting(const char* label)
{
    SayInvalidSetting(this, label);
}

// Reads one edit field into value; false after the user has been told which label is refused.
// value is written in both cases, so it may be used only after true.
bool Datenbereich::ReadNumber(const EditField& field, double& value)
{
    // Twenty characters are enough for the largest x limit: 1e15 printed as
    // 1000000000000000.000000 is cut among its decimals and keeps its whole part.
    const std::string text = field.edit->GetText().substr(0, 20);
    value = std::atof(text.c_str());
    // atof gives 0 for a text without a number but accepts words such as inf and nan, and turns
    // 1e999 into infinity; these must not get into the axis arithmetic.
    if (!std::isfinite(value)) {
        RefuseSetting(field.label);
        return false;
    }
    return true;
}

// Works in two phases, all checks first and all writes after them. Any false return leaves
// settings, labels and mark index as they were.
bool Datenbereich::CanClose()
{
    if (!platform::Dialog::CanClose())
        return false;

    // Every number is read and checked before anything is written back.
    double xFirst, xLast, before, after, yMin, yMax, extension, angle;
    // The chain ends at the first unreadable field, so the user gets one message at a time, and
    // past this point all eight numbers are set and finite.
    if (!ReadNumber({50380, "X-Axis (min)", xMin_}, xFirst) || !ReadNumber({50381, "X-Axis (max)", xMax_}, xLast) ||
        !ReadNumber({50044, "X-Axis (before)", xBefore_}, before) ||
        !ReadNumber({50049, "X-Axis (after)", xAfter_}, after) ||
        !ReadNumber({50383, "Y-Axis (min)", yMin_}, yMin) || !ReadNumber({50031, "Y-Axis (max)", yMax_}, yMax) ||
        !ReadNumber({50085, "Extension", extension_}, extension) ||
        !ReadNumber({50160, "X-Achse Schrift- drehungswinkel", angle_}, angle))
        return false;
    // The tick and label loops of the graph need a range with width and
    // steps forward; limits 0 and 0 still mean the automatic range. The x
    // axis counts value positions in whole numbers: limits beyond 1e15
    // would take that count out of its integer type.
    constexpr double kLargestPosition = 1e15;
    if (!(std::fabs(xFirst) <= kLargestPosition)) {
        RefuseSetting("X-Axis (min)");
        return false;
    }
    if (!(std::fabs(xLast) <= kLargestPosition)) {
        RefuseSetting("X-Axis (max)");
        return false;
    }
    // Equal limits are refused here too, so 0 and 0 is not accepted for the x axis; the exception
    // for it applies to y alone.
    if (xLast <= xFirst) {
        RefuseSetting("X-Axis (max)");
        return false;
    }
    if (before < 0) {
        RefuseSetting("X-Axis (before)");
        return false;
    }
    if (after < 0) {
        RefuseSetting("X-Axis (after)");
        return false;
    }
    // 0 and 0 passes, 5 and 5 is refused.
    if (yMax <= yMin && !(yMin == 0 && yMax == 0)) {
        RefuseSetting("Y-Axis (max)");
        return false;
    }
    if (extension <= 0) {
        RefuseSetting("Extension");
        return false;
    }

    GraphSettings& s = settings_;
    s.xFirst = xFirst;
    s.xLast = xLast;
    // Limited before the cast, because converting a double beyond the range of int is undefined:
    // 3e9 becomes 2147483647. Negative numbers were refused above, so no lower limit is needed,
    // and a fraction is dropped, 2.7 giving 2.
    s.xAxisBefore = static_cast<int>(std::min(before, 2147483647.0));
    s.xAxisAfter = static_cast<int>(std::min(after, 2147483647.0));
    s.yAxisMax = yMax;
    s.yAxisMin = yMin;
    // The data limits lie 0.001 inside the axis limits: an axis from 0 to 10 gives 0.001 and
    // 9.999.
    s.yDataMax = yMax - 0.001;
    s.yDataMin = yMin + 0.001;
    s.extension = extension;
    s.labelSeparator = separator_->GetText().substr(0, 10);
    s.labelAngle = angle;
    s.showXAxis = Checked(showXAxis_);
    s.showYAxis = Checked(showYAxis_);
    s.centerMultiSeries = Checked(centerSeries_);
    s.showFirstX = Checked(showFirstX_);
    s.showLastX = Checked(showLastX_);
    s.showFirstY = Checked(showFirstY_);
    s.showLastY = Checked(showLastY_);
    s.germanNumbers = Checked(germanNumbers_);
    s.xStartsAtZero = Checked(xStartsAtZero_);

    std::vector<int> picked = labelColumns_->GetSelIndexes();
    // Sorted before the cut, so the label parts follow the column order of the sheet and a
    // selection that is too large keeps its lowest columns.
    std::sort(picked.begin(), picked.end());
    if (picked.size() > static_cast<std::size_t>(kMostLabelColumns))
        picked.resize(kMostLabelColumns);
    // Cleared in any case: closing the dialog with no label column selected removes the labels of
    // an earlier choice.
    axisLabels_.clear();
    if (sheet_ && !picked.empty())
        axisLabels_ = BuildAxisLabels(*sheet_, picked, s.labelSeparator, Checked(leadingZero_) != 0,
                                      Checked(germanNumbers_) != 0);

    // A negative index means that no column is selected; markChosen carries the same fact as a
    // flag.
    markIndex_ = markColumn_->GetSelIndex();
    s.markChosen = markIndex_ >= 0 ? 1 : 0;
    return true;
}

// Builds one label per sheet row, down to the end of the longest picked column, by joining the
// cells of the picked columns with the separator. picked holds list positions from 0, while the
// sheet counts columns and rows from 1, so labels[0] belongs to row 1.
std::vector<std::string> Datenbereich::BuildAxisLabels(THexdraVer6Window& sheet, const std::vector<int>& picked,
                                                       const std::string& separator, bool leadingZero,
                                                       bool decimalComma)
{
    std::vector<std::string> labels;
    ColumnStore& store = sheet.Store();
    long rows = 0;
    for (int index : picked)
        rows = std::max(rows, store.GetColumnLength(index + 1));
    labels.reserve(static_cast<std::size_t>(rows));
    std::string text;
    for (long row = 1; row <= rows; ++row) {
        std::string label;
        for (std::size_t j = 0; j < picked.size(); ++j) {
            const long column = picked[j] + 1;
            // This text is used only for values with a fraction; whole numbers are printed anew
            // from v below.
            sheet.GetCellText(column, row, text, 6, 0);
            const double v = store.GetValue(row, column);
            if (IsMissing(v)) {
                // One missing cell blanks the whole label, including parts already joined. The
                // label is still pushed after the break, so labels and rows stay aligned.
                label = " ";
                break;
            }
            if (FmodGuarded(v, 1) != 0) {
                // A 7.5 is printed again as 07.500000, replacing the cell's text, before the comma
                // and the removal of trailing zeros are applied. From 10 on the cell's text is
                // kept.
                if (leadingZero && std::atoi(text.c_str()) < 10)
                    text = Printed("0%f", v);
                if (decimalComma)
                    ToDecimalComma(text);
                StripTrailingZeros(text);
            } else if (const std::optional<long long> whole = TruncatedTo<long long>(v)) {
                // With the leading zero 7 becomes 07 and 12 stays 12.
                text = PrintedInt(leadingZero && *whole < 10 ? "0%lld" : "%lld", *whole);
            } else {
                text = Printed("%.0f", v);  // a whole number beyond long long, as it is
            }
            // Only this part is emptied; its separator is still added below, so the other parts
            // keep their places.
            if (text.find("9999.991111") != std::string::npos)
                text.clear();
            label += text;
            // Separators stand between parts and not after the last: three columns give two of
            // them.
            if (picked.size() > 1 && j + 1 < picked.size())
                label += separator;
        }
        labels.push_back(label);
    }
    return labels;
}
