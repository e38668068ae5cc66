#pragma once
// What the survival and matching dialogs do around a run: the computation
// marks itself busy, the dialog's controls are disabled while it pumps
// messages, and anything thrown ends in a message box.

#include <functional>
#include <string>

namespace platform {
class Dialog;
}

void RunSurvivalAnalysis(platform::Dialog& dialog, const std::function<void()>& body);
// A warning box with the text.
void SaySurvivalWarning(platform::Dialog& dialog, const std::string& text);
