#pragma once
// Helpers shared by the test programs.

#include <sys/types.h>

#include <functional>
#include <string>

#include "support/reference_pace.h"
#include "support/thread_cpu_time.h"

namespace testsupport {

// A fresh empty folder below the system's temporary folder; it goes with
// RemoveTempFolders.
std::string MakeTempFolder(const std::string& tag);

// Removes every folder this process made with MakeTempFolder (the test
// programs call it as they end when every test passed: a whole run writes
// gigabytes).
void RemoveTempFolders();

// fork() for a child that runs the program's code: the threads that the
// toolkit keeps pooled end first (platform::harness::EndPooledThreads).
pid_t ForkForAChild();

// Whole content of a file, or an empty string when it cannot be read.
std::string ReadFileText(const std::string& path);

// Runs the event loop one pass at a time for about ms milliseconds of wall
// time (or until done holds) and gives the most CPU time one pass took, at
// the quiet pace.
double LongestEventLoopPass(int ms, const std::function<bool()>& done = {});

}  // namespace testsupport
