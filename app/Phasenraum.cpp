/*
 * Turns the dialog's controls into one PhaseViewSettings and gives it to the drawing window.
 * Angles, counters, adjustments and the mark live in members, while check boxes are read from the
 * controls when needed. A handler changes its part and calls Apply, which has BuildSettings
 * collect the whole set anew. The series and the class column lie in the globals gPhaseSeries and
 * gPhaseClasses, not in the dialog. SetupWindow must have created the drawing window before
 * anything is drawn.
 */
#include "app/Phasenraum.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "complexity/Mutualshort.h"
#include "graphs/PRaumWindow.h"
#include "numeric/TDataVerwaltenNew.h"
#include "numeric/typed_number.h"
#include "platform/busy_guard.h"
#include "platform/button.h"
#include "platform/edit.h"
#include "platform/messages.h"
#include "platform/scroll_bar.h"
#include "platform/static_control.h"
#include "sheet/TVariableListBox.h"

using platform::ControlKind;

namespace {

std::string Formatted(const char* format, double v)
{
    // snprintf cuts a longer text at 63 characters instead of writing past the buffer.
    char text[64];
    std::snprintf(text, sizeof text, format, v);
    return text;
}

// The ids in these four tables become the keys of controls_. Checked, SetChecked and Enable look
// ids up with at(), which throws for an id that was not entered, so a new control used by them
// must be listed here.
constexpr int kCheckIds[] = {Phasenraum::kThreeD,        Phasenraum::kLine,          Phasenraum::kBox,
                             Phasenraum::kPixel,         Phasenraum::kNoFrontLine,   Phasenraum::kDottedBackLine,
                             Phasenraum::kBoldAxes,      Phasenraum::kBoldFrame,     Phasenraum::kGreyscale,
                             Phasenraum::kNoFrame,       Phasenraum::kAxisCrossBW,   Phasenraum::kNoAxisCross,
                             Phasenraum::kSwapTopBottom, Phasenraum::kSwapLeftRight, Phasenraum::kSwapXY,
                             Phasenraum::kPotential};
constexpr int kRadioIds[] = {Phasenraum::kAroundOrigin, Phasenraum::kAroundMean, Phasenraum::kAroundCenter};
constexpr int kButtonIds[] = {Phasenraum::kGridUp, Phasenraum::kGridDown, Phasenraum::kBoxUp,
                              Phasenraum::kBoxDown, Phasenraum::kMarkUp,  Phasenraum::kMarkDown};
constexpr int kLabelIds[] = {Phasenraum::kGridLabel, Phasenraum::kGridCaption, Phasenraum::kBoxLabel,
                             Phasenraum::kBoxCaption, Phasenraum::kMarkLabel, Phasenraum::kMarkCaption};

}  // namespace

Phasenraum::Phasenraum(THexdraVer6Window* sheet, platform::Window* parent, int resourceId)
    : platform::Dialog(parent, resourceId), sheet_(sheet)
{
    for (int id : kCheckIds)
        controls_[id] = new platform::CheckBox(this, id);
    for (int id : kRadioIds)
        controls_[id] = new platform::RadioButton(this, id);
    for (int id : kButtonIds)
        controls_[id] = new platform::Button(this, id);
    for (int id : kLabelIds)
        controls_[id] = new platform::Control(this, id, ControlKind::Static);
    for (int a = 0; a < 3; ++a) {
        angleSliders_[a] = new platform::Slider(this, kAngleSliders[a]);
        angleEdits_[a] = new platform::Edit(this, kAngleEdits[a]);
    }
    adjustMinSlider_ = new platform::Slider(this, kAdjustMinSlider);
    adjustMaxSlider_ = new platform::Slider(this, kAdjustMaxSlider);
    markSlider_ = new platform::Slider(this, kMarkSlider);
    // Entered in the map as well, so that CmBox can grey the slider through Enable and CmSave can
    // restore its state.
    controls_[kMarkSlider] = markSlider_;
    classList_ = new TVariableListBox(this, kClassList, sheet);
    // The drawing window takes its size from this frame of the template.
    drawingFrame_ = new platform::Static(this, kDrawingFrame);

    // Every change is drawn with the class column read from the sheet, which
    // a run may be changing, and the mutual information is a computation of
    // its own: none of them runs while a run goes on. Save asks for a file.
    auto& t = Responses();
    auto command = [&t](int id, platform::ResponseTable::CommandFn fn) {
        t.Command(id, std::move(fn), platform::BusyPolicy::Refused);
    };
    // Scrolling does not pass through the command helper with its Refused policy, so EvHScroll
    // tests for a run itself.
    t.OnHScroll([this](int, int, platform::Window* bar) { EvHScroll(bar); });
    for (int a = 0; a < 3; ++a) {
        command(kAngleZero[a], [this, a] { AngleToZero(a); });
        command(kAngleTake[a], [this, a] { AngleFromEdit(a); });
    }
    command(kAdjustMinZero, [this] {
        adjustMinSlider_->SetPosition(0);
        adjustMin_ = 0;
        Apply();
    });
    command(kAdjustMaxZero, [this] {
        adjustMaxSlider_->SetPosition(0);
        adjustMax_ = 0;
        Apply();
    });
    // Counters with a lower bound and no upper one; each shows its value.
    auto counter = [this, &command](int up, int down, int one, int label, std::uint32_t& value, std::uint32_t least) {
        command(up, [this, &value, label] {
            ++value;
            ShowNumber(label, value);
            Apply();
        });
        command(down, [this, &value, label, least] {
            // Tested before the decrement: the value is unsigned and must not fall below its
            // least. At the bound it stays, and the figure is just drawn again.
            if (value > least)
                --value;
            ShowNumber(label, value);
            Apply();
        });
        // An id of 0 means there is no button for setting 1, as for the grid and the box size,
        // whose least values are above 1.
        if (one)
            command(one, [this, &value, label] {
                value = 1;
                ShowNumber(label, value);
                Apply();
            });
    };
    counter(kLagUp, kLagDown, kLagOne, kLagLabel, lag_, 1);
    counter(kSpacingUp, kSpacingDown, kSpacingOne, kSpacingLabel, spacing_, 1);
    counter(kGridUp, kGridDown, 0, kGridLabel, grid_, 3);
    counter(kBoxUp, kBoxDown, 0, kBoxLabel, boxSize_, 2);
    command(kMutual, [this] { CmMutual(); });
    command(kMarkUp, [this] { MoveMark(1); });
    command(kMarkDown, [this] { MoveMark(-1); });
    command(kThreeD, [this] { CmThreeD(); });
    command(kLine, [this] { CmLine(); });
    command(kPixel, [this] { CmPixel(); });
    command(kBox, [this] { CmBox(); });
    command(kPotential, [this] { CmPotential(); });
    command(kSave, [this] { CmSave(); });
    // These need no state of their own, because BuildSettings reads the buttons themselves.
    for (int id : {kNoFrontLine, kDottedBackLine, kBoldAxes, kBoldFrame, kGreyscale, kNoFrame, kAxisCrossBW,
                   kNoAxisCross, kSwapTopBottom, kSwapLeftRight, kSwapXY, kAroundOrigin, kAroundMean,
                   kAroundCenter})
        command(id, [this] { Apply(); });
}

Phasenraum::~Phasenraum() = default;

void Phasenraum::SetupWindow()
{
    platform::Dialog::SetupWindow();
    // All controls get their first state while drawing_ is still null; the figure is drawn only by
    // the calls at the end.
    for (platform::Slider* s : {adjustMinSlider_, adjustMaxSlider_}) {
        s->SetRange(-100, 100);
        s->SetRuler(100);
        s->SetPosition(0);
    }
    for (int a = 0; a < 3; ++a) {
        // Positions are hundredths of the angle: AngleFromSlider divides by 100, so the sliders
        // cover 0 to 6.28.
        angleSliders_[a]->SetRange(0, 628);
        angleSliders_[a]->SetRuler(100);
        angleSliders_[a]->SetPosition(0);
        angles_[a] = 0;
        angleEdits_[a]->Clear();
        angleEdits_[a]->SetText("0.0");
    }
    ShowNumber(kLagLabel, lag_);
    ShowNumber(kSpacingLabel, spacing_);
    ShowNumber(kGridLabel, grid_);
    SetChecked(kPixel, false);
    for (int id : {kThreeD, kNoFrontLine, kDottedBackLine, kBoldAxes, kBoldFrame, kNoAxisCross, kLine})
        SetChecked(id, true);
    ShowNumber(kMarkLabel, markIndex_);
    ShowNumber(kBoxLabel, boxSize_);
    SetChecked(kAroundOrigin, false);
    SetChecked(kAroundMean, false);
    SetChecked(kAroundCenter, true);

    drawing_ = new PRaumWindow(this);
    drawing_->Create();
    drawing_->ShowWindow(platform::SW_SHOW);
    const platform::Rect area = drawingFrame_->GetClientRect();
    // The size is reduced by the offset so that the right and lower edges stay on the frame's: a
    // frame of 405 x 304 gives 400 x 300. The lower limit of 0 covers a frame smaller than the
    // offset.
    drawing_->MoveWindow(5, 4, std::max(area.Width() - 5, 0), std::max(area.Height() - 4, 0));
    // These two bring the enabled states in line with the check boxes, and each of them also draws
    // through Apply.
    CmBox();
    CmThreeD();
}

void Phasenraum::ShowSeries(const Series& series, int dim)
{
    gPhaseSeries = series;
    // A dim below 1 is raised to 1, so the spacing stays usable as a divisor and as a step.
    spacing_ = static_cast<std::uint32_t>(std::max(dim, 1));
    ShowNumber(kSpacingLabel, spacing_);
    // An empty series leaves the mark slider's range and dataRange_ as they were.
    if (!gPhaseSeries.empty()) {
        const StatRecord r = TDataVerwaltenNew::Describe(gPhaseSeries, -1, -1, 0, 0.0);
        const long long valid = static_cast<long long>(r.n);
        // 1000 valid values with spacing 3 give an upper end of 998. Fewer valid values than the
        // spacing could give a negative end, which becomes 0, and the upper limit keeps the cast
        // to int in range.
        const long long top = std::clamp<long long>(valid - spacing_ + 1, 0, 2147483647LL);
        markSlider_->SetRange(0, static_cast<int>(top));
        markSlider_->SetRuler(100);
        markSlider_->SetPosition(1);
        // With no valid value there is nothing for the adjust sliders to scale.
        dataRange_ = valid > 0 ? std::ceil(r.maxX) - std::floor(r.minX) : 0.0;
    }
    Apply();
    Invalidate(true);
}

void Phasenraum::BuildSettings(PhaseViewSettings& s)
{
    s.threeD = Checked(kThreeD);
    s.line = Checked(kLine);
    s.box = Checked(kBox);
    s.pixel = Checked(kPixel);
    s.noFrontLine = Checked(kNoFrontLine);
    s.dottedBackLine = Checked(kDottedBackLine);
    s.boldAxes = Checked(kBoldAxes);
    s.boldFrame = Checked(kBoldFrame);
    s.greyscale = Checked(kGreyscale);
    s.noFrame = Checked(kNoFrame);
    s.rotateAroundOrigin = Checked(kAroundOrigin);
    s.rotateAroundMean = Checked(kAroundMean);
    s.rotateAroundCenter = Checked(kAroundCenter);
    s.axisCrossBW = Checked(kAxisCrossBW);
    s.noAxisCross = Checked(kNoAxisCross);
    s.rotation.x = angles_[0];
    s.rotation.y = angles_[1];
    s.rotation.z = angles_[2];
    s.lag = lag_;
    s.spacing = spacing_;
    s.swapTopBottom = Checked(kSwapTopBottom);
    s.swapLeftRight = Checked(kSwapLeftRight);
    s.swapXY = Checked(kSwapXY);
    s.adjustMax = adjustMax_;
    s.adjustMin = adjustMin_;
    s.potential = Checked(kPotential);
    s.grid = grid_;
    s.markIndex = markIndex_;
    s.boxSize = boxSize_;

    // Emptied on each call, so that with the box off no classes of an earlier figure remain. With
    // it on, the column is read afresh, since the step below may have replaced its values by
    // classes.
    gPhaseClasses.clear();
    s.classCount = 0;
    if (!s.box)
        return;
    classList_->GetSelectedData(gPhaseClasses, nullptr, nullptr);
    // The sign of classCount tells the two kinds of column apart. An integer column with 3
    // distinct values gives -3 and keeps its values; one with 12 is cut into 9 classes and gives
    // -9. Any other column is cut into 9 and gives 9.
    if (TDataVerwaltenNew::IsIntegerSeries(gPhaseClasses)) {
        int t = std::max(TDataVerwaltenNew::CountDistinct(gPhaseClasses), 1);
        if (t > 9) {
            TDataVerwaltenNew::CategorizeEqualWidth(gPhaseClasses, 9);
            t = 9;
        }
        s.classCount = -t;
    } else {
        TDataVerwaltenNew::CategorizeEqualWidth(gPhaseClasses, 9);
        s.classCount = 9;
    }
}

void Phasenraum::Apply()
{
    // Before SetupWindow has made the drawing window, changes are only stored; gPhaseClasses is
    // not touched either.
    if (!drawing_)
        return;
    PhaseViewSettings s;
    BuildSettings(s);
    drawing_->ApplySettings(s);
}

int Phasenraum::Checked(int id) const
{
    // A control that is not a check box counts as unchecked, and so does a box in a state other
    // than BF_CHECKED.
    const auto* box = dynamic_cast<const platform::CheckBox*>(controls_.at(id));
    return box && box->GetCheck() == platform::BF_CHECKED ? 1 : 0;
}

void Phasenraum::SetChecked(int id, bool on)
{
    // Other kinds of control are passed over silently, but an id missing from the map still
    // throws.
    if (auto* box = dynamic_cast<platform::CheckBox*>(controls_.at(id)))
        box->SetCheck(on ? platform::BF_CHECKED : platform::BF_UNCHECKED);
}

void Phasenraum::Enable(std::initializer_list<int> ids, bool enable)
{
    for (int id : ids)
        controls_.at(id)->EnableWindow(enable);
}

void Phasenraum::ShowNumber(int labelId, long long value)
{
    SetDlgItemText(labelId, std::to_string(value));
}

void Phasenraum::ShowMarkText()
{
    // markIndex_ counts single values, the label counts vectors. With spacing 3 the indexes 1 to 3
    // show 1 and index 4 shows (4 - 1) / 3 + 1 = 2; index 0 shows 0.
    long long point = markIndex_;
    if (markIndex_ > 1)
        point = (static_cast<long long>(markIndex_) - 1) / std::max<std::uint32_t>(spacing_, 1) + 1;
    ShowNumber(kMarkLabel, point);
}

void Phasenraum::EvHScroll(platform::Window* bar)
{
    if (!bar)
        return;
    if (platform::BusyGuard::Active()) {
        // Moving a slider draws anew like the buttons, which wait for the run:
        // the slider goes back to what the figure shows.
        platform::BusyGuard::NoteRefused();
        ShowSliderPositions();
        return;
    }
    const int id = bar->GetId();
    for (int a = 0; a < 3; ++a)
        if (id == kAngleSliders[a])
            return AngleFromSlider(a);
    if (id == kAdjustMinSlider) {
        // The position is a percentage of the data range: with a range of 8, position 25 gives 2
        // and -25 gives -2.
        adjustMin_ = dataRange_ / 100 * adjustMinSlider_->GetPosition();
        Apply();
    } else if (id == kAdjustMaxSlider) {
        adjustMax_ = dataRange_ / 100 * adjustMaxSlider_->GetPosition();
        Apply();
    } else if (id == kMarkSlider) {
        MarkFromSlider();
    }
}

void Phasenraum::ShowSliderPositions()
{
    // Rounds instead of truncating, because 0.29 * 100 comes out just below 29 and would put the
    // slider at 28. The clamp keeps the result within int.
    auto position = [](double v) { return static_cast<int>(std::lround(std::clamp(v, -1e9, 1e9))); };
    for (int a = 0; a < 3; ++a)
        angleSliders_[a]->SetPosition(position(angles_[a] * 100));
    // Without a data range the division would have no meaning, so both adjust sliders stay where
    // they are.
    if (dataRange_ > 0) {
        adjustMinSlider_->SetPosition(position(adjustMin_ / dataRange_ * 100));
        adjustMaxSlider_->SetPosition(position(adjustMax_ / dataRange_ * 100));
    }
    markSlider_->SetPosition(markIndex_);
}

void Phasenraum::AngleFromSlider(int axis)
{
    // Position 157 gives the angle 1.57 and the text "1.570".
    angles_[axis] = angleSliders_[axis]->GetPosition() / 100.0;
    angleEdits_[axis]->Clear();
    angleEdits_[axis]->SetText(Formatted("%.3f", angles_[axis]));
    Apply();
}

void Phasenraum::AngleToZero(int axis)
{
    angleSliders_[axis]->SetPosition(0);
    angles_[axis] = 0;
    angleEdits_[axis]->SetText(Formatted("%.3f", 0.0));
    Apply();
}

void Phasenraum::AngleFromEdit(int axis)
{
    // Only the first 9 characters of the first line are read.
    const std::string text = angleEdits_[axis]->GetLine(0).substr(0, 9);
    const double number = TypedNumber(text);
    angles_[axis] = number;
    // The slider clamps the position; its handler then takes the angle from it.
    const double hundredths = std::clamp(number * 100, -2147483648.0, 2147483647.0);
    // An infinite number has been clamped to a bound, but NaN passes through std::clamp; it is
    // sent to 0 because casting it to int is undefined.
    angleSliders_[axis]->SetPosition(std::isfinite(hundredths) ? static_cast<int>(hundredths) : 0);
    Apply();
    // Replaces the typed angle by the slider's: 1.234 is drawn once as typed, then becomes
    // position 123 and is drawn and shown as 1.230.
    AngleFromSlider(axis);
}

void Phasenraum::MarkFromSlider()
{
    markIndex_ = markSlider_->GetPosition();
    ShowMarkText();
    Apply();
}

void Phasenraum::MoveMark(int direction)
{
    // Moves by whole vectors, in 64 bits so that the sum cannot overflow. With spacing 3 the way
    // up is 0, 1, 4, 7; down from 4 it is 1 and then 0, as -2 is raised to 0.
    const long long step = spacing_;
    long long next = markIndex_;
    if (direction > 0)
        next = markIndex_ > 0 ? next + step : 1;
    else
        next = std::max<long long>(next - step, 0);
    markIndex_ = static_cast<std::int32_t>(std::clamp<long long>(next, 0, 2147483647LL));
    markSlider_->SetPosition(markIndex_);
    Apply();
    // Reads the index back from the slider, so the position the slider really took is what counts,
    // and updates the label.
    MarkFromSlider();
}

void Phasenraum::CmMutual()
{
    const auto n = static_cast<std::int64_t>(gPhaseSeries.size());
    Mutualshort estimator;
    // Half the series length, but no more than 100: 150 values give 75 and 1000 give 100.
    const std::int32_t largest = static_cast<std::int32_t>(std::min<std::int64_t>(n / 2, 100));
    const std::int32_t estimate = estimator.Estimate(gPhaseSeries, largest, nullptr, nullptr, 0);
    // No minimum of the curve gives 0: the lag stays at its least value.
    lag_ = static_cast<std::uint32_t>(std::max(estimate, 1));
    ShowNumber(kLagLabel, lag_);
    Apply();
}

void Phasenraum::CmThreeD()
{
    const bool on = Checked(kThreeD) != 0;
    // The two groups exclude each other: swapping and the potential belong to the flat view, the
    // axis, frame and line styles to the 3-D view.
    Enable({kSwapXY, kSwapTopBottom, kSwapLeftRight, kPotential}, !on);
    Enable({kAxisCrossBW, kNoAxisCross, kNoFrame, kGreyscale, kNoFrontLine, kDottedBackLine, kBoldAxes, kBoldFrame},
           on);
    if (on) {
        // The grid controls are off in 3-D even if the potential box is still checked; on the way
        // back CmPotential sets them from that box and draws.
        Enable({kGridUp, kGridDown, kGridLabel, kGridCaption}, false);
        Apply();
    } else {
        CmPotential();
    }
}

void Phasenraum::CmLine()
{
    // Cleared whether the line was switched on or off; the box setting is left alone.
    SetChecked(kPixel, false);
    Apply();
}

void Phasenraum::CmPixel()
{
    // Pixel excludes both other styles, whereas line and box can be on together.
    SetChecked(kBox, false);
    SetChecked(kLine, false);
    Apply();
}

void Phasenraum::CmBox()
{
    const bool on = Checked(kBox) != 0;
    if (on)
        SetChecked(kPixel, false);
    // The mark and box-size controls have an effect only with the box style, so they follow its
    // check box.
    Enable({kMarkUp, kMarkDown, kBoxUp, kBoxDown, kMarkLabel, kMarkCaption, kBoxLabel, kBoxCaption, kMarkSlider}, on);
    Apply();
}

void Phasenraum::CmPotential()
{
    Enable({kGridUp, kGridDown, kGridLabel, kGridCaption}, Checked(kPotential) != 0);
    Apply();
}

void Phasenraum::CmSave()
{
    Apply();
    // The saved picture follows the settings applied just now: the controls
    // wait while a sequence of pictures is written.
    std::map<int, bool> enabled;
    // Noted before everything is disabled. EnableChildren(true) also switches on controls that
    // were grey, such as the grid buttons in 3-D, and the last loop greys those again. Only
    // controls in controls_ are restored this way; the rest end up enabled.
    for (auto& [id, control] : controls_)
        enabled[id] = control->IsWindowEnabled();
    EnableChildren(false);
    drawing_->SaveDiagram();
    EnableChildren(true);
    for (auto& [id, control] : controls_)
        control->EnableWindow(enabled[id]);
}
