#pragma once
// The splash dialog 50002: shown modally before the application object
// exists; it closes itself when its timer fires.

#include "platform/dialog.h"

class Logo : public platform::Dialog {
public:
    static constexpr int kResourceId = 50002;
    static constexpr unsigned kTimerId = 1;
    static constexpr unsigned kDefaultDisplayMs = 2000;

    explicit Logo(platform::Window* parent = nullptr);

    void SetupWindow() override;
    void EvTimer(unsigned timerId);

    // How long the splash shows; tests make it short, the program keeps
    // the default.
    static void SetDisplayMs(unsigned ms);
    static unsigned DisplayMs();
};
