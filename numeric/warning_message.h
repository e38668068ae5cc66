#pragma once
// Warning message boxes raised by numeric code: a box with the caption
// "Warning" and the warning icon, unless a handler was installed (tests
// collect the texts that way).

#include <functional>
#include <string>

using WarningMessageHandler = std::function<void(const std::string& text)>;

// Installs the handler and returns the previous one.
WarningMessageHandler SetWarningMessageHandler(WarningMessageHandler handler);

void ShowWarningMessage(const std::string& text);
