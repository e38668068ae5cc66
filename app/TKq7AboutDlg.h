#pragma once
// The about box 50417: white, 750 x 315 pixels, centred on the screen's
// work area whatever its dialog units would give; closes with Esc or its
// close box.

#include "platform/dialog.h"

class TKq7AboutDlg : public platform::Dialog {
public:
    static constexpr int kResourceId = 50417;
    static constexpr int kWidth = 750;
    static constexpr int kHeight = 315;

    explicit TKq7AboutDlg(platform::Window* parent, int resourceId = kResourceId);

    void SetupWindow() override;
};
