#pragma once
// The Cox regression dialog "Cox Regression" (resource 50025): an event, a
// time and any number of predictor columns; the full model or a forward
// selection, optionally with its bootstrap validation, and detailed output.
// "Start" runs the analysis with listwise elimination of rows with a missing
// value; the samples values -1 and -9 repeat it in a summary mode for further
// pairs of event and time columns to the right. Enter (IDOK) runs once more
// and closes the dialog; closing the program runs nothing.

#include "numeric/series.h"
#include "platform/dialog.h"

namespace platform {
class CheckBox;
class Edit;
class ListBox;
}
class THexdraVer6Window;
class TOutput;
class TVariableListBox;

class CoxRegressdialog : public platform::Dialog {
public:
    static constexpr int kResourceId = 50025;
    enum : int {
        kEventList = 50032, kTimeList = 50074, kPredictorList = 50037, kStepwise = 50084, kBootstrap = 50090,
        kSamples = 50100, kDetailed = 50114, kPToEnter = 50122, kStart = 50133,
    };

    CoxRegressdialog(THexdraVer6Window* sheet, TOutput* report);

    void SetupWindow() override;
    void CmOk() override;
    void CmStart();

private:
    bool BuildMissingMask();
    // One analysis with the current settings; false when a setting was refused.
    bool CoxRegressionRun();
    int Samples() const;

    THexdraVer6Window* sheet_;
    TVariableListBox* predictors_;
    TVariableListBox* event_;
    TVariableListBox* time_;
    platform::ListBox* pToEnter_;
    platform::Edit* samples_;
    platform::CheckBox* stepwise_;
    platform::CheckBox* bootstrap_;
    platform::CheckBox* detailed_;
    TOutput* report_;
    Series mask_;  // 1 where the event, the time or a picked predictor is missing
};
