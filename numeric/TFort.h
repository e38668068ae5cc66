#pragma once
// The progress dialog "Progress" of long loops: a message line and a bar
// from 0 to 100. Setting the position also pumps messages, so a loop that
// shows progress keeps the program responsive.
//
// Use: fort = new TFort(message, parent); fort->Create(); fort->ShowWindow(SW_SHOW);
// in the loop fort->SetPosition(k * 100 / n); afterwards delete fort.
// The dialog has no Stop button; stopping is the caller's Stop button and
// the stop flag (numeric/message_pump.h).

#include "platform/dialog.h"

#include <string>

namespace platform {
class ProgressBar;
class Static;
}

class TFort : public platform::Dialog {
public:
    static constexpr int kResourceId = 50387;
    static constexpr int kBarId = 50388;
    static constexpr int kMessageId = 50389;
    // Keys typed this long after the window system says the dialog that
    // closed during its run is gone were meant for it and go nowhere.
    static constexpr unsigned kKeysMeantForItMs = 500;

    // An empty message shows "Open Data ...".
    TFort(const std::string& message, platform::Window* parent, int resourceId = kResourceId);
    ~TFort() override;

    void SetupWindow() override;

    // A non-empty text replaces the message; an empty one shows it again.
    void SetText(const std::string& text);
    // Pumps messages, then moves the bar to position clamped to 0..100.
    void SetPosition(int position);
    // Moves the bar only (for work that goes on while the queue is served).
    void ShowPosition(int position);

    // Keys typed at the dialog go nowhere when it closes while shown: the
    // ones waiting, and those typed before the window system says it is
    // gone or within kKeysMeantForItMs after. The destructor does so during
    // a computation, and for a dialog told EndKeysWithIt whatever runs.
    void DropKeysMeantForIt();
    void EndKeysWithIt() { endKeysWithIt_ = true; }

    const std::string& Message() const { return message_; }
    int Position() const;

private:
    platform::ProgressBar* bar_;      // child windows, deleted with the dialog
    platform::Static* messageLine_;
    std::string message_;
    bool endKeysWithIt_ = false;
};
