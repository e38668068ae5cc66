#pragma once
// Warning message boxes raised by numeric code. The numeric library has no
// windows of its own: the application installs the function that shows the
// box (caption "Warning", warning icon); without one nothing is shown.

#include <functional>
#include <string>

using WarningMessageHandler = std::function<void(const std::string& text)>;

// Installs the handler and returns the previous one.
WarningMessageHandler SetWarningMessageHandler(WarningMessageHandler handler);

void ShowWarningMessage(const std::string& text);
