#pragma once
// The frame's tool bar; adds nothing to the toolkit's control bar.

#include "platform/control_bar.h"

class TMyControlBar : public platform::ControlBar {
public:
    explicit TMyControlBar(platform::Window* parent, bool horizontal = true)
        : platform::ControlBar(parent, horizontal)
    {
    }
};
