#pragma once
// What a command says when an exception ended it. The program never ends
// for one: the handler that dispatched the command (a menu command, a
// dialog's button, a script line) catches it and says this, and work that
// ran on other threads hands its exception back to the thread that waits
// for it.

#include <exception>
#include <string>

namespace platform {

inline constexpr const char* kOutOfMemoryText = "Not enough memory. Sorry.";

// Whether e says that memory ran out: an allocation that failed
// (std::bad_alloc) or a container asked to hold more than it can
// (std::length_error).
bool RanOutOfMemory(const std::exception& e);

// kOutOfMemoryText where memory ran out, else lead followed by e's text.
std::string CommandFailureText(const std::exception& e, const std::string& lead = std::string());

}  // namespace platform
