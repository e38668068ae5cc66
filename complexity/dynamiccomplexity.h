#pragma once
// The modeless dialog "Dynamic Complexity (Dranholt)" (resource 50344): for
// each picked column the distribution measure D, the fluctuation measure F
// (classic or newer) and their product F*D in moving windows become new
// sheet columns, optionally z-transformed, with an optional summary of the
// three curves by their entropy over 13 classes and their peaks. A long run
// shows its progress with Stop; Stop keeps the windows computed as columns
// and ends the run, and the report says how many windows were done.

#include <memory>

#include "numeric/TDataVerwaltenNew.h"
#include "numeric/series.h"
#include "platform/dialog.h"

class THexdraVer6Window;
class TOutput;
class TVariableListBox;
namespace platform {
class Edit;
class CheckBox;
}

class dynamiccomplexity : public platform::Dialog {
public:
    static constexpr int kResourceId = 50344;
    static constexpr int kPicker = 50056;
    static constexpr int kWindowWidth = 50049;
    static constexpr int kDataRange = 50239;
    static constexpr int kMin = 50044;
    static constexpr int kMax = 50107;
    static constexpr int kDistribution = 50385;
    static constexpr int kFluctuation = 50392;
    static constexpr int kNewFluctuation = 50414;
    static constexpr int kProduct = 50401;
    static constexpr int kZTransform = 50402;
    static constexpr int kOverall = 50410;
    static constexpr int kCalculate = 50378;

    dynamiccomplexity(platform::Window* parent, THexdraVer6Window* sheet, TOutput* report);
    ~dynamiccomplexity() override;

    void SetupWindow() override;
    void CmCalculate();
    void CmToggleDataRange();

private:
    void EnableControls(bool enable);
    void Calculate();
    bool Checked(const platform::CheckBox* box) const;
    void AddResult(Series& values, const char* pattern, const char* zPattern, const std::string& name, bool z);
    void OverallStatistics();

    THexdraVer6Window* sheet_;
    TOutput* report_;
    std::unique_ptr<TDataVerwaltenNew> workspace_;
    TVariableListBox* picker_;
    platform::Edit* windowWidth_;
    platform::Edit* min_;
    platform::Edit* max_;
    platform::CheckBox* dataRange_;
    platform::CheckBox* distribution_;
    platform::CheckBox* fluctuation_;
    platform::CheckBox* newFluctuation_;
    platform::CheckBox* product_;
    platform::CheckBox* zTransform_;
    platform::CheckBox* overall_;
    // Each dialog its own work vectors: the series (later F*D), D, F, classes.
    Series series_;
    Series distribution_values_;
    Series fluctuation_values_;
    Series classes_;
};
