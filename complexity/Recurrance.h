#pragma once
// The modeless dialog "Recurrence Plots" (resource 50023): the recurrence
// quantification of the picked series over the whole series (with the
// per-point counts as a column and the plot as a bitmap), in moving windows,
// and against shuffled and phase-randomised surrogates.

#include <array>
#include <memory>

#include "numeric/TDataVerwaltenNew.h"
#include "numeric/progress_poll.h"
#include "numeric/series.h"
#include "platform/dialog.h"

class THexdraVer6Window;
class TOutput;
class TVariableListBox;
namespace platform {
class Edit;
class CheckBox;
class RadioButton;
}

class Recurrance : public platform::Dialog {
public:
    static constexpr int kResourceId = 50023;
    static constexpr int kPicker = 50056;
    static constexpr int kDimension = 50049;
    static constexpr int kDelay = 50044;
    static constexpr int kSpacing = 50107;
    static constexpr int kMaxDistance = 50093;
    static constexpr int kStandardDeviation = 50103;
    static constexpr int kMatchRR = 50123;
    static constexpr int kDistance = 50068;
    static constexpr int kSaveBitmap = 50239;
    static constexpr int kCalculate = 50378;
    static constexpr int kRandomSurrogate = 50412;
    static constexpr int kFtSurrogate = 50413;
    static constexpr int kNumber = 50380;
    static constexpr int kWindowWidth = 50031;
    static constexpr int kSteps = 50078;
    static constexpr int kPointwise = 50112;

    Recurrance(platform::Window* parent, THexdraVer6Window* sheet, TOutput* report);
    ~Recurrance() override;

    void SetupWindow() override;
    void CmCalculate();
    void CmCalculatePointwise();
    void CmRandomSurrogate();
    void CmFtSurrogate();

private:
    enum class Run { kWhole, kPointwise, kRandom, kFourier };
    struct Measures {
        std::array<double, 9> values{};  // RR, DET, LAM, RATIO, L, LMAX, TT, VMAX, ENTR
        double radius = -1;              // -1: no radius was settled
        bool stopped = false;            // Stop ended the quantification
    };
    void Start(Run run);
    void Calculate(Run run);
    Measures Quantify(Series& series, double distance, int mode, bool bitmap, Series* rowCounts,
                      const ProgressPoll& poll = {});
    void ResultsTable(const Measures& m);
    void AddColumn(const Series& values, const char* name);

    THexdraVer6Window* sheet_;
    TOutput* report_;
    std::unique_ptr<TDataVerwaltenNew> workspace_;
    TVariableListBox* picker_;
    platform::RadioButton* maxDistance_;
    platform::RadioButton* standardDeviation_;
    platform::RadioButton* matchRR_;
    platform::Edit* spacing_;
    platform::Edit* delay_;
    platform::Edit* number_;
    platform::Edit* dimension_;
    platform::Edit* steps_;
    platform::Edit* distance_;
    platform::Edit* windowWidth_;
    platform::CheckBox* saveBitmap_;
    int spacingValue_ = 1, delayValue_ = 1, dimensionValue_ = 3;
    // Each dialog its own work series: input (later each window or
    // surrogate), the analysed series, and the results.
    Series input_;
    Series series_;
    Series results_;
};
