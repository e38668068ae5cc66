/*
 * Lets the user pick columns and settings for one statistic and hands the choice to the owner. The
 * code given at construction decides in SetupWindow which controls are usable and what they are
 * called. CmStart checks the input, fills the shared AnalysisSelection block, marks the chosen
 * columns in the store and calls SelectionDone last. CmStandard and CmReset only change the option
 * boxes, whose state reaches the block at the next Start.
 */
#include "app/Auswahl.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "numeric/setting_refusal.h"
#include "platform/button.h"
#include "platform/edit.h"
#include "resources/register_all.h"
#include "sheet/THexdraVer6Window.h"
#include "sheet/TVariableListBox.h"
#include "sheet/picked_columns.h"

namespace {

// The number typed into an edit; false when the field is empty or holds
// no number at its start.
bool ReadNumber(const std::string& text, double& value)
{
    const char* begin = text.c_str();
    char* end = nullptr;
    // Text after the number is ignored, so "12abc" gives 12. Both "inf" and an overflow such as
    // 1e999 are converted but fail the finite test below. value is written even when the result is
    // false.
    value = std::strtod(begin, &end);
    return end != begin && std::isfinite(value);
}

}  // namespace

// The comma expression registers the dialog template before the base class is built with its id,
// and then yields sheet as the parent.
Auswahl::Auswahl(SelectionOwner* owner, THexdraVer6Window* sheet, ColumnStore& store, AnalysisSelection* selection,
                 int code)
    : platform::Dialog((resources::RegisterSelectionDialog(), sheet), kResourceId),
      owner_(owner),
      store_(store),
      selection_(selection),
      code_(code)
{
    leftList_ = new TVariableListBox(this, kLeftList, sheet);
    rightList_ = new TVariableListBox(this, kRightList, sheet);
    missingBox_ = new platform::CheckBox(this, kMissingBox);
    missingEdit_ = new platform::Edit(this, kMissingEdit, 10);
    categorizeBox_ = new platform::CheckBox(this, kCategorizeBox);
    categorizeEdit_ = new platform::Edit(this, kCategorizeEdit, 10);
    for (int i = 0; i < AnalysisSelection::kOptionCount; ++i)
        options_[i] = new platform::CheckBox(this, kOptionIds[i]);
    standard_ = new platform::Button(this, kStandard);
    reset_ = new platform::Button(this, kReset);
    // A run pumps messages: Start waits until it has ended.
    Responses().Command(kStart, this, &Auswahl::CmStart, platform::BusyPolicy::Refused);
    Responses().Command(kStandard, this, &Auswahl::CmStandard);
    Responses().Command(kReset, this, &Auswahl::CmReset);
}

void Auswahl::SetupWindow()
{
    platform::Dialog::SetupWindow();
    bool left = false, categorize = false, options = false;
    switch (code_) {
    case 1:
        SetWindowText("Descriptive Statistics");
        options = true;
        break;
    case 3:
        SetWindowText("Frequencies");
        categorize = true;
        break;
    case 14:
    case 24:
        SetWindowText("Correlation ... with ...");
        left = true;
        break;
    case 5:
        SetWindowText("Cross Linked Correlation");
        left = categorize = true;
        categorizeBox_->SetWindowText("Set max time-lag");
        break;
    default:
        SetWindowText(code_ == 12 ? "Rank Correlation" : "Correlation");
        break;
    }
    // CmStart later asks these enabled states whether a left variable is required and whether the
    // number is read, so they decide the checks as well as the look.
    leftList_->EnableWindow(left);
    categorizeBox_->EnableWindow(categorize);
    categorizeEdit_->EnableWindow(categorize);
    for (auto* box : options_)
        box->EnableWindow(options);
    standard_->EnableWindow(options);
    reset_->EnableWindow(options);
    // Runs after the loop that disabled the option boxes; placed earlier, these two would be
    // switched off again.
    if (code_ == 5) {
        options_[0]->SetWindowText("x(t+)y");
        options_[1]->SetWindowText("x-y(t+)");
        for (int i = 0; i < 2; ++i) {
            options_[i]->EnableWindow(true);
            options_[i]->Check();
        }
    }
}

void Auswahl::CmStandard()
{
    for (int i = 0; i < AnalysisSelection::kOptionCount; ++i)
        options_[i]->SetCheck(i == kOptionMean || i == kOptionMedian || i == kOptionSd ? platform::BF_CHECKED
                                                                                       : platform::BF_UNCHECKED);
}

void Auswahl::CmReset()
{
    for (auto* box : options_)
        box->Uncheck();
}

void Auswahl::CmStart()
{
    // Settings that would run on nothing or on a value never typed are
    // refused before the sheet's marks change.
    if (NothingPicked(*rightList_) || (leftList_->IsWindowEnabled() && NothingPicked(*leftList_, "left variable")))
        return;
    double value = 0;
    const bool missingDefined = missingBox_->GetCheck() == platform::BF_CHECKED;
    if (missingDefined && !ReadNumber(missingEdit_->GetText(), value))
        return SayInvalidSetting(this, "missing value");
    // Copied out because the next ReadNumber overwrites value.
    const double missingCode = value;
    const bool categorize = categorizeBox_->IsWindowEnabled() && categorizeBox_->GetCheck() == platform::BF_CHECKED;
    // The open bounds keep the later cast to int defined; 7.9 passes and becomes 7.
    if (categorize && !(ReadNumber(categorizeEdit_->GetText(), value) && value > -2147483648.0 && value < 2147483648.0))
        return SayInvalidSetting(this, categorizeBox_->GetWindowText());
    const double classes = value;

    AnalysisSelection& sel = *selection_;
    // Both selections and their two end marks share the block; the left
    // list is cut where it would not fit.
    const std::vector<int> right = rightList_->GetSelIndexes();
    const std::vector<int> leftPicked = leftList_->GetSelIndexes();
    store_.ClearColumnMarks();
    std::size_t at = 0;
    // Each loop leaves room for the end marks still to come: a capacity of 10 takes at most 8
    // right indexes, and then no left one. The block must hold at least 2 entries, as the -1 marks
    // are written without a test.
    const std::size_t capacity = sel.Lists.size();
    for (int index : right) {
        if (at + 2 >= capacity)
            break;
        // The store counts one higher than the list: index 0 marks column 1, while Lists keeps 0.
        store_.SetMarked(index + 1, true);
        sel.Lists[at++] = index;
    }
    sel.Lists[at++] = -1;
    for (int index : leftPicked) {
        if (at + 1 >= capacity)
            break;
        sel.Lists[at++] = index;
    }
    sel.Lists[at++] = -1;

    sel.MissingCode = missingDefined ? missingCode : 0;
    // The flag tells a typed 0 from no missing value, since MissingCode is 0 in both cases.
    sel.MissingDefined = missingDefined ? 1 : 0;
    sel.NumericOption = categorize ? static_cast<int>(classes) : 0;
    for (int i = 0; i < AnalysisSelection::kOptionCount; ++i)
        sel.Options[i] = options_[i]->GetCheck() == platform::BF_CHECKED ? 1 : 0;
    owner_->SelectionDone(code_, sel.MissingDefined, sel.MissingCode, sel.Lists.data(), sel.Table);
}
