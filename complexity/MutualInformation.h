#pragma once
// The modeless dialog "Time Lag Calculation" (resource 50006): proposes an
// embedding delay for the picked series by the first minimum of the mutual
// information (fixed boxes or the partition estimator), by the decay of the
// autocorrelation, or by the first minimum of the correlation integral at a
// fixed distance as a function of the delay; each run adds its curve to the
// sheet ("MI", "AC" or "GCI").

#include <functional>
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
class NoteTab;
}

// One correlation-dimension run of the series at embedding dimension m with
// vector spacing 1, a Theiler window of 5 and 120 distance steps, as the
// correlation-integral page needs it. The dimension analyses provide it.
struct FixedDistanceRequest {
    int dimension = 0;
    int delay = 0;
    // false: the first run, which only finds the scaling region; true: the
    // run at the fixed distance logL (natural log) with the mean region.
    bool atFixedDistance = false;
    double logL = 0;
    // The scaling region the runs share: the first run's, or 0 and 0.
    double logLMin = 0;
    double logLMax = 0;
};
struct FixedDistanceOutcome {
    bool finished = false;  // false when the run stopped early
    double logLMin = 0;     // scaling region found by the run
    double logLMax = 0;
    // ln of the share of pairs within logL; kNoCloseVectorPair when none.
    double logCorrelation = 0;
};
inline constexpr double kNoCloseVectorPair = 99999.9;
using FixedDistanceRun = std::function<FixedDistanceOutcome(const Series&, const FixedDistanceRequest&)>;

class MutualInformation : public platform::Dialog {
public:
    static constexpr int kResourceId = 50006;
    static constexpr int kPicker = 50056;
    static constexpr int kTabs = 50373;
    static constexpr int kLargestDelay = 50044;
    static constexpr int kBoxes = 50036;
    static constexpr int kFixedBoxes = 50048;
    static constexpr int kDimension = 50073;
    static constexpr int kLogL = 50085;
    static constexpr int kCalculate = 50378;
    static constexpr int kBoxesLabel = 50154;
    static constexpr int kSettingsLabel = 50070;
    static constexpr int kDimensionLabel = 50080;
    static constexpr int kLogLLabel = 50096;
    enum Page { kMutualInformationPage = 0, kAutoCorrelationPage = 1, kCorrelationIntegralPage = 2 };

    MutualInformation(platform::Window* parent, THexdraVer6Window* sheet, TOutput* report);
    ~MutualInformation() override;

    void SetupWindow() override;
    void CmCalculate();
    void ShowTabPage();
    void CmToggleMethod();

    // The correlation-dimension run behind the third page; without one that
    // page says it cannot run.
    static void SetFixedDistanceRun(FixedDistanceRun run);
    static FixedDistanceRun GetFixedDistanceRun();

    // The curve of the last run.
    const Series& ResultCurve() const { return result_; }

private:
    void EnableControls(bool enable);
    void RunMutualInformation(int boxes, int largestDelay);
    void RunAutoCorrelation(int largestDelay);
    void RunCorrelationIntegral(int largestDelay);
    void AddCurve(const char* name);

    THexdraVer6Window* sheet_;
    TOutput* report_;
    std::unique_ptr<TDataVerwaltenNew> workspace_;
    TVariableListBox* picker_;
    platform::Edit* largestDelay_;
    platform::Edit* boxes_;
    platform::Edit* dimension_;
    platform::Edit* logL_;
    platform::CheckBox* fixedBoxes_;
    platform::NoteTab* tabs_;
    // Each dialog its own: a run never shares its series with another dialog.
    Series series_;
    Series result_;
};
