#pragma once
// Starts a companion program by name from the PATH, detached from this
// process. The result follows the convention the callers test: above 32
// is success; 0 out of memory, 2 file not found, 3 path not found, any
// other value another failure.

#include <string>

int StartCompanionProgram(const std::string& name);

// The message for a failed start ("Out of memory", "File not found",
// "Path not found", "Error in WinExec"); empty for success.
std::string CompanionStartMessage(int result);
