#pragma once
// What every analysis dialog of this folder does around a run and with the
// texts typed into its edits.

#include <functional>
#include <string>

#include "numeric/setting_refusal.h"

namespace platform {
class Window;
}

// A typed number by the rule of every dialog's fields (numeric/typed_number.h):
// empty or unreadable text reads 0, never NaN or an infinity; an integer
// stays within int.
long ReadTypedInteger(const std::string& text);
double ReadTypedNumber(const std::string& text);
bool IsBlankText(const std::string& text);

// Refusals that several dialogs of this folder share.
inline constexpr const char* kCategoriesOrDigits = "number of categories and significant digits (one of them only)";
inline constexpr const char* kWindowWithinSeries = "window width (at most the length of the series)";

// Runs body while the computation marks itself busy and the dialog's
// controls are disabled (enable(false) before, enable(true) after, also
// when body throws); anything thrown ends in a message box.
void RunDialogAnalysis(platform::Window* owner, const std::function<void(bool)>& enable,
                       const std::function<void()>& body);
