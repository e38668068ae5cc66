#pragma once
// Hands a text (headings, statistics) to the word processor. The text goes
// to the clipboard as plain text; no word-processor window can be reached
// on this system, so the user is told so and pastes it by hand.

#include <string>

namespace platform {
class Window;
}

// Puts text on the clipboard; then "Cannot find Word Application. Sorry."
// (caption "Warning"), or the clipboard's reason when the text could not be
// put there. Messages are owned by owner, which may be null.
void PasteIntoWord(platform::Window* owner, const std::string& text);
