#pragma once
// The control bar of the time-series frame. A change in either size box
// (typed or chosen) repaints the graph, which reads both boxes as it paints.

#include "platform/control_bar.h"

class TMyControlBar2 : public platform::ControlBar {
public:
    static constexpr int kDotSizeBoxId = 10001;
    static constexpr int kOverallSizeBoxId = 10002;

    TMyControlBar2(platform::Window* graph, platform::Window* frame, bool horizontal = true);

    void EvComboChange();

private:
    platform::Window* graph_;
};
