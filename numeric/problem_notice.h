#pragma once
// Problems with files and folders of the data folder are said to the user
// once per subject, so a folder that cannot be created or a report file
// that cannot be written is neither skipped silently nor repeated at every
// report update.

#include <functional>
#include <string>

// Shows text with caption unless a notice with the same key was shown
// before in this run. Returns true when it was shown now.
bool SayProblemOnce(const std::string& key, const std::string& text, const std::string& caption);

// Shows text with caption every time (a failure the user caused by a
// single action, such as a text block that could not be written).
void SayProblem(const std::string& text, const std::string& caption);

// Where the notices go; by default a warning message box. Tests install
// their own receiver; an empty function restores the default.
using ProblemReceiver = std::function<void(const std::string& text, const std::string& caption)>;
void SetProblemReceiver(ProblemReceiver receiver);

// Forgets which keys were shown (a new run of a test).
void ResetProblemNotices();
