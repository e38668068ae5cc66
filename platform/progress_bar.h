#pragma once
// A progress bar with a range, a position and a step.

#include "platform/control.h"

namespace platform {

class ProgressBar : public Control {
public:
    ProgressBar(Window* parent, int resourceId) : Control(parent, resourceId, ControlKind::ProgressBar) {}
    ProgressBar(Window* parent, int id, int x, int y, int width, int height)
        : Control(parent, id, ControlKind::ProgressBar, std::string(), x, y, width, height) {}

    void SetRange(int minValue, int maxValue);
    void SetStep(int step) { step_ = step; }
    // Positions outside the range are clamped into it.
    void SetValue(int value);
    int GetValue() const;
    void StepIt() { SetValue(GetValue() + step_); }
    void DeltaPos(int delta) { SetValue(GetValue() + delta); }

private:
    int step_ = 10;
};

}  // namespace platform
