#pragma once
// What the Lyapunov, prediction, cross-exponent and box-counting dialogs do
// with the texts typed into their edits, with refusals and with a run.

#include <functional>
#include <string>

#include "numeric/series.h"

#include "platform/busy_guard.h"
#include "platform/wait_cursor.h"

namespace platform {
class Window;
}
class TOutput;

// The first line of the control's text, at most `length` characters, read
// as a decimal integer or a floating-point number by the rule of every
// dialog's fields (numeric/typed_number.h: no number reads as 0, nothing
// reads as NaN or an infinity, an integer stays within int).
int ReadEditInteger(const platform::Window& dialog, int id, std::size_t length);
double ReadEditNumber(const platform::Window& dialog, int id, std::size_t length);
std::string ReadEditLine(const platform::Window& dialog, int id, std::size_t length);
void PutEditText(platform::Window& dialog, int id, const std::string& text);

// "Invalid setting: <what>. Sorry." in a warning box owned by the dialog.
void RefuseSetting(platform::Window& dialog, const std::string& what);

// A count read from a field: true when it is at least 1. Otherwise says
// "Missing setting: <name>. Sorry." for an empty field (0) and "Invalid
// setting: <name> (at least 1). Sorry." for a negative count.
bool CheckCount(platform::Window& dialog, int value, const std::string& name);

// The delay button of the Lyapunov dialogs: the mutual information's first
// minimum over delays up to 250 (at least 1) put into the delay field
// 50044. A stopped estimate leaves the field as it was and the report says
// how many delays were done.
void PutDelayByMutualInformation(platform::Window& dialog, const Series& series, TOutput& report);

// Marks a dialog's run for a scope: the program counts as busy (commands
// that refuse to start while busy stay refused), the wait cursor shows and
// `running` is true.
class DialogRunScope {
public:
    explicit DialogRunScope(bool& running) : running_(running) { running_ = true; }
    // Also switches the dialog's controls off for the run and on again after it.
    DialogRunScope(bool& running, std::function<void(bool)> enableControls)
        : running_(running), enableControls_(std::move(enableControls))
    {
        running_ = true;
        enableControls_(false);
    }
    ~DialogRunScope()
    {
        if (enableControls_)
            enableControls_(true);
        running_ = false;
    }
    DialogRunScope(const DialogRunScope&) = delete;
    DialogRunScope& operator=(const DialogRunScope&) = delete;

private:
    bool& running_;
    std::function<void(bool)> enableControls_;
    platform::BusyGuard busy_;
    platform::WaitCursor wait_;
};
