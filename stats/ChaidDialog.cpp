/*
 * Carries a user's choices from list boxes and edits into a run or into storage. ReadChoices is
 * the single point where controls become values, and both ways out go through it: CmCalculate
 * passes the result straight to ChaidRun, while CanClose copies it to the caller's pointers and to
 * a file-wide memory. Whether report_ is null decides which way is open. CmLastSettings goes the
 * other way, from that memory to the controls, and works in both forms, though only a close
 * without a report fills the memory.
 */
#include "stats/ChaidDialog.h"

#include <algorithm>
#include <vector>

#include "platform/button.h"
#include "platform/edit.h"
#include "platform/messages.h"
#include "resources/chaid_dialog.h"
#include "sheet/THexdraVer6Window.h"
#include "sheet/TVariableListBox.h"
#include "stats/dialog_number.h"
#include "stats/report_text.h"

namespace {

// The choices of the last "OK" for the rest of the program run; zero at start.
struct ChaidLastSettings {
    ChaidPredictorList predictors{};
    // A list index, not the sheet column handed to the caller: column 3 is kept here as 2.
    std::int32_t criterion = 0;
    double Groups = 0, MinGroupSize = 0, Alpha = 0, Centile = 0, Verbosity = 0;
};
ChaidLastSettings gChaidLastSettings;

// Settings are read from the first nine characters of their edits.
constexpr std::size_t kReadChars = 9;

}  // namespace

// The comma expression registers the dialog's resource before the base constructor receives
// kResourceId, then yields sheet as the parent.
ChaidDialog::ChaidDialog(THexdraVer6Window* sheet, ChaidSettings* settings, ChaidPredictorList* predictors,
                         std::int32_t* criterion, TOutput* report)
    : platform::Dialog((resources::RegisterChaidDialog(), sheet), kResourceId), sheet_(sheet), report_(report),
      settings_(settings), predictorList_(predictors), criterionColumn_(criterion)
{
    ok_ = new platform::Button(this, platform::IDOK);
    calculate_ = new platform::Button(this, kCalculate);
    predictors_ = new TVariableListBox(this, kPredictorList, sheet);
    criterion_ = new TVariableListBox(this, kCriterionList, sheet);
    groups_ = new platform::Edit(this, kGroups);
    minGroupSize_ = new platform::Edit(this, kMinGroupSize);
    alpha_ = new platform::Edit(this, kAlpha);
    centile_ = new platform::Edit(this, kCentile);
    verbosity_ = new platform::Edit(this, kVerbosity);
    auto& t = Responses();
    t.Command(kLastSettings, this, &ChaidDialog::CmLastSettings);
    t.Command(kCalculate, this, &ChaidDialog::CmCalculate, platform::BusyPolicy::Refused);
}

ChaidDialog::ChaidDialog(THexdraVer6Window* sheet, TOutput* report)
    : ChaidDialog(sheet, nullptr, nullptr, nullptr, report)
{
    // With these set, CanClose has somewhere to write even if this form is given a null report.
    settings_ = &ownSettings_;
    predictorList_ = &ownPredictors_;
    criterionColumn_ = &ownCriterion_;
}

void ChaidDialog::SetupWindow()
{
    platform::Dialog::SetupWindow();
    // Exactly one of the two buttons is enabled, by the same test that CmCalculate and CanClose
    // make.
    ok_->EnableWindow(report_ == nullptr);
    calculate_->EnableWindow(report_ != nullptr);
    groups_->SetText("7");
    minGroupSize_->SetText("25");
    alpha_->SetText("0.05");
    centile_->SetText("-0.125");
    verbosity_->SetText("0");
}

double ChaidDialog::ReadEdit(const platform::Edit* edit) const
{
    // Longer text is cut, not refused: "0.123456789" is read as "0.1234567".
    return ReadDialogNumber(edit->GetText().substr(0, kReadChars));
}

ChaidDialog::Choices ChaidDialog::ReadChoices() const
{
    Choices c;
    c.criterionIndex = criterion_->GetSelIndex();
    // List indexes count from 0 and sheet columns from 1, so no selection (-1) becomes column 0.
    c.criterion = c.criterionIndex + 1;
    std::vector<int> picked = predictors_->GetSelIndexes();
    std::sort(picked.begin(), picked.end());
    // Unused slots keep -1, which ends the list for CanClose: picks 4 and 2 give 2, 4, -1 and so
    // on.
    c.predictors.fill(-1);
    for (std::size_t i = 0; i < picked.size() && i < c.predictors.size(); ++i)
        c.predictors[i] = picked[i];
    c.settings.Groups = ReadEdit(groups_);
    c.settings.MinGroupSize = ReadEdit(minGroupSize_);
    c.settings.Alpha = ReadEdit(alpha_);
    c.settings.Centile = ReadEdit(centile_);
    c.settings.Verbosity = ReadEdit(verbosity_);
    return c;
}

void ChaidDialog::CmCalculate()
{
    if (!report_)
        return;
    Choices c = ReadChoices();
    ChaidRun(report_, sheet_, c.settings, c.predictors, c.criterion);
}

bool ChaidDialog::CanClose()
{
    const bool close = platform::Dialog::CanClose();
    // Only the modal form's "OK" hands its choices on; the modeless form is
    // never closed through OK, and closing the program stores nothing.
    if (!close || report_)
        return close;
    // Reached only once the base class agrees to close, so a refused close changes neither the
    // caller's storage nor the last settings.
    const Choices c = ReadChoices();
    *criterionColumn_ = c.criterion;
    // Copying stops at the first -1, so the caller's later entries keep what they held.
    for (std::size_t i = 0; i < c.predictors.size() && c.predictors[i] >= 0; ++i)
        (*predictorList_)[i] = c.predictors[i];
    *settings_ = c.settings;
    // Copied whole, -1 entries included, so a shorter choice leaves nothing of a longer earlier
    // one.
    gChaidLastSettings.predictors = c.predictors;
    gChaidLastSettings.criterion = c.criterionIndex;
    gChaidLastSettings.Groups = c.settings.Groups;
    gChaidLastSettings.MinGroupSize = c.settings.MinGroupSize;
    gChaidLastSettings.Alpha = c.settings.Alpha;
    gChaidLastSettings.Centile = c.settings.Centile;
    gChaidLastSettings.Verbosity = c.settings.Verbosity;
    return close;
}

void ChaidDialog::CmLastSettings()
{
    for (std::int32_t index : gChaidLastSettings.predictors)
        if (index != -1)
            predictors_->SetSel(index, true);
    criterion_->SetSelIndex(gChaidLastSettings.criterion);
    groups_->SetText(Format("%.0f", gChaidLastSettings.Groups));
    minGroupSize_->SetText(Format("%.0f", gChaidLastSettings.MinGroupSize));
    // Six decimals still fit what ReadEdit takes in: -0.125 comes back as "-0.125000", exactly
    // nine characters.
    alpha_->SetText(Format("%f", gChaidLastSettings.Alpha));
    centile_->SetText(Format("%f", gChaidLastSettings.Centile));
    verbosity_->SetText(Format("%.0f", gChaidLastSettings.Verbosity));
}
