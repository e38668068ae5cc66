#pragma once
// The CHAID dialog "Talmos CHAID" (resource 50015): criterion, predictors
// and the five settings of a CHAID run. Modeless with a report (command
// 11257): "Calculate" runs the general run, "OK" is disabled. Modal without
// a report (the special versions): "OK" stores the choices into the
// caller's storage and into the last-settings memory, which
// "letzte Einstellungen" puts back.

#include <cstdint>

#include "platform/dialog.h"
#include "stats/chaid_runs.h"

namespace platform {
class Button;
class Edit;
}
class THexdraVer6Window;
class TOutput;
class TVariableListBox;

class ChaidDialog : public platform::Dialog {
public:
    static constexpr int kResourceId = 50015;
    enum : int {
        kCalculate = 50163, kLastSettings = 50097, kCriterionList = 50032, kPredictorList = 50037,
        kCentile = 50170, kGroups = 50044, kMinGroupSize = 50073, kAlpha = 50086, kVerbosity = 50049,
    };

    // The sheet window is also the parent. Without a report the dialog is
    // run modally and OK writes into settings, predictors and criterion,
    // which must outlive it.
    ChaidDialog(THexdraVer6Window* sheet, ChaidSettings* settings, ChaidPredictorList* predictors,
                std::int32_t* criterion, TOutput* report);
    // The modeless form: the dialog keeps the storage itself.
    ChaidDialog(THexdraVer6Window* sheet, TOutput* report);

    void SetupWindow() override;
    bool CanClose() override;
    void CmCalculate();
    void CmLastSettings();

private:
    struct Choices {
        ChaidSettings settings;
        ChaidPredictorList predictors;
        std::int32_t criterion = 0;       // sheet column, 0 for none
        std::int32_t criterionIndex = -1;  // list index, -1 for none
    };
    Choices ReadChoices() const;
    double ReadEdit(const platform::Edit* edit) const;

    THexdraVer6Window* sheet_;
    platform::Button* ok_;
    platform::Button* calculate_;
    TVariableListBox* predictors_;
    TVariableListBox* criterion_;
    platform::Edit* groups_;
    platform::Edit* minGroupSize_;
    platform::Edit* alpha_;
    platform::Edit* centile_;
    platform::Edit* verbosity_;
    TOutput* report_;
    ChaidSettings* settings_;
    ChaidPredictorList* predictorList_;
    std::int32_t* criterionColumn_;
    // Storage of the modeless form.
    ChaidSettings ownSettings_;
    ChaidPredictorList ownPredictors_{};
    std::int32_t ownCriterion_ = 0;
};
