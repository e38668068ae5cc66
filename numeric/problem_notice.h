#pragma once
// Problems with files and folders of the data folder are said to the user
// in a warning message box, once per subject, so a folder that cannot be
// created or a report file that cannot be written is neither skipped
// silently nor repeated at every report update.

#include <string>

// Shows text with caption unless a notice with the same key was shown
// before in this run. Returns true when it was shown now.
bool SayProblemOnce(const std::string& key, const std::string& text, const std::string& caption);

// Shows text with caption every time (a failure of one action of the user).
void SayProblem(const std::string& text, const std::string& caption);

// Forgets which keys were shown (each test starts afresh).
void ResetProblemNotices();
