#pragma once
// The layer's side of KeysAfterAClose (internal): hears the window system's
// stamps and its notices that a closed window is gone, and judges the keys
// it delivers.

#include <cstdint>
#include <optional>

class QEvent;
class QObject;
class QWidget;

namespace platform::detail {

// The shown top-level window closing is watched: keys typed at it, and
// within ms after the window system says it is gone, go nowhere. Call it
// before the window is hidden.
void WatchKeysAfterClose(QWidget* closing, std::uint32_t ms);

// No closed window is watched: the program's windows are made anew, and a
// key typed at them is theirs whatever closed before them.
void ForgetClosedWindow();

// Every event the application delivers passes here first; fromWindowSystem
// tells an event the window system delivered. True when it is a key that
// goes nowhere.
bool DropsKeyAfterClose(QObject* receiver, QEvent* event, bool fromWindowSystem);

// When the window system said the window watched last was gone, on the
// program's tick clock (none: not yet, or none watched).
std::optional<std::uint32_t> ClosedWindowGoneAt();

}  // namespace platform::detail
