#pragma once
// The phase-space viewer (dialog 50009): holds the series and every view
// setting and hands them, after each change, to its drawing window
// PRaumWindow. A single column is shown as a time-delay embedding; two or
// three columns come interleaved row by row with the vector spacing set to
// their number.

#include <array>
#include <cstdint>
#include <map>
#include <memory>

#include "graphs/phase_view_settings.h"
#include "numeric/series.h"
#include "platform/dialog.h"

class PRaumWindow;
class THexdraVer6Window;
class TVariableListBox;

namespace platform {
class CheckBox;
class Control;
class Edit;
class Slider;
class Static;
}  // namespace platform

class Phasenraum : public platform::Dialog {
public:
    static constexpr int kResourceId = 50009;

    Phasenraum(THexdraVer6Window* sheet, platform::Window* parent, int resourceId = kResourceId);
    ~Phasenraum() override;

    void SetupWindow() override;
    // Gives the viewer its series: dim 1 for one column, 2 for pairs, 3 for
    // triples (the vector spacing becomes dim).
    void ShowSeries(const Series& series, int dim);
    void BuildSettings(PhaseViewSettings& settings);

    PRaumWindow* DrawingWindow() const { return drawing_; }
    std::uint32_t Lag() const { return lag_; }
    std::uint32_t Spacing() const { return spacing_; }
    std::uint32_t Grid() const { return grid_; }
    std::uint32_t BoxSize() const { return boxSize_; }
    std::int32_t MarkIndex() const { return markIndex_; }
    double DataRange() const { return dataRange_; }
    double AdjustMin() const { return adjustMin_; }
    double AdjustMax() const { return adjustMax_; }
    double Angle(int axis) const { return angles_[axis]; }

    // Control ids used by the handlers and tests.
    enum : int {
        kThreeD = 50113, kLine = 50139, kBox = 50244, kPixel = 50241, kNoFrontLine = 50145,
        kDottedBackLine = 50150, kBoldAxes = 50159, kBoldFrame = 50164, kGreyscale = 50197, kNoFrame = 50248,
        kAroundOrigin = 50251, kAroundMean = 50255, kAroundCenter = 50258, kAxisCrossBW = 50261,
        kNoAxisCross = 50316, kSwapTopBottom = 50232, kSwapLeftRight = 50236, kSwapXY = 50219,
        kPotential = 50264, kLagLabel = 50040, kLagOne = 50193, kLagUp = 50042, kLagDown = 50047,
        kMutual = 50053, kSpacingLabel = 50210, kSpacingOne = 50227, kSpacingUp = 50211, kSpacingDown = 50216,
        kGridUp = 50267, kGridDown = 50270, kGridLabel = 50274, kGridCaption = 50278, kBoxUp = 50308,
        kBoxDown = 50310, kBoxLabel = 50313, kBoxCaption = 50315, kMarkSlider = 50342, kMarkUp = 50298,
        kMarkDown = 50301, kMarkLabel = 50305, kMarkCaption = 50307, kClassList = 50303, kSave = 50238,
        kAdjustMinSlider = 50337, kAdjustMaxSlider = 50340, kAdjustMinZero = 50338, kAdjustMaxZero = 50341,
        kDrawingFrame = 50069,
    };
    static constexpr std::array<int, 3> kAngleSliders{50319, 50325, 50330};
    static constexpr std::array<int, 3> kAngleZero{50320, 50326, 50331};
    static constexpr std::array<int, 3> kAngleEdits{50322, 50327, 50332};
    static constexpr std::array<int, 3> kAngleTake{50323, 50328, 50333};

private:
    void Apply();
    int Checked(int id) const;
    void SetChecked(int id, bool on);
    void Enable(std::initializer_list<int> ids, bool enable);
    void ShowNumber(int labelId, long long value);
    void ShowMarkText();

    void EvHScroll(platform::Window* bar);
    // Puts the sliders where the settings of the figure shown are.
    void ShowSliderPositions();
    void AngleFromSlider(int axis);
    void AngleToZero(int axis);
    void AngleFromEdit(int axis);
    void MarkFromSlider();
    void MoveMark(int direction);
    void CmMutual();
    void CmThreeD();
    void CmLine();
    void CmPixel();
    void CmBox();
    void CmPotential();
    void CmSave();

    THexdraVer6Window* sheet_;
    TVariableListBox* classList_;
    PRaumWindow* drawing_ = nullptr;
    platform::Static* drawingFrame_ = nullptr;
    std::map<int, platform::Control*> controls_;  // wrappers, children of the dialog
    std::array<platform::Slider*, 3> angleSliders_{};
    std::array<platform::Edit*, 3> angleEdits_{};
    platform::Slider* adjustMinSlider_;
    platform::Slider* adjustMaxSlider_;
    platform::Slider* markSlider_;

    std::array<double, 3> angles_{0, 0, 0};
    std::uint32_t lag_ = 1;
    std::uint32_t spacing_ = 1;
    std::uint32_t grid_ = 4;
    std::uint32_t boxSize_ = 5;
    std::int32_t markIndex_ = 0;
    double adjustMin_ = 0;
    double adjustMax_ = 0;
    double dataRange_ = 0;
};
