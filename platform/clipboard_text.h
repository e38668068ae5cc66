#pragma once
// Plain text on the system clipboard. The program's text is UTF-8, and so
// is what these functions take and give.

#include <optional>
#include <string>

namespace platform {

// Puts text on the clipboard as plain text, replacing what it held. A busy
// clipboard is retried a bounded number of times; false with a reason when
// it stays busy or there is no clipboard.
bool SetClipboardText(const std::string& text, std::string* error = nullptr);

// The clipboard's plain text; nothing when it holds no text (empty, or only
// a picture or other data).
std::optional<std::string> GetClipboardText();

}  // namespace platform
