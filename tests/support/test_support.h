#pragma once
// Helpers shared by the test programs.

#include <functional>
#include <string>

namespace testsupport {

// A fresh empty folder below the system's temporary folder.
std::string MakeTempFolder(const std::string& tag);

// Whole content of a file, or an empty string when it cannot be read.
std::string ReadFileText(const std::string& path);

// CPU time of the calling thread, in seconds: on the interface thread, the
// time the event loop waits for work done in it, however busy the machine
// is with other work.
double ThreadCpuSeconds();
// The calling thread's CPU time that work takes.
double CpuOf(const std::function<void()>& work);
// Runs the event loop one pass at a time for about ms milliseconds of wall
// time (or until done holds) and gives the most CPU time one pass took.
double LongestEventLoopPass(int ms, const std::function<bool()>& done = {});

}  // namespace testsupport
