#pragma once
// Warning message boxes raised by numeric code: a box without owner, caption
// "Warning", warning icon and an OK button. An installed handler receives
// the text in place of the box.

#include <functional>
#include <string>

using WarningMessageHandler = std::function<void(const std::string& text)>;

// Installs the handler and returns the previous one.
WarningMessageHandler SetWarningMessageHandler(WarningMessageHandler handler);

void ShowWarningMessage(const std::string& text);
