#pragma once
// Helpers shared by the test programs.

#include <sys/types.h>

#include <functional>
#include <string>

#include "support/reference_pace.h"
#include "support/thread_cpu_time.h"

namespace testsupport {

// A fresh empty folder below the system's temporary folder.
std::string MakeTempFolder(const std::string& tag);

// Has the process remove, when it ends, every folder MakeTempFolder made in
// it, after every exit handler and static object of the program that may
// still write there. ZELVOX_KEEP_TEST_FOLDERS set keeps them for a look
// after a failure.
void RemoveTempFoldersAtExit();

// fork() for a child that runs the program's code: the threads that the
// toolkit keeps pooled end first (platform::harness::EndPooledThreads).
pid_t ForkForAChild();

// How a child that RunInChild started ended, and what it wrote.
struct ChildRun {
    bool exited = false;
    int code = 0;
    int signal = 0;
    std::string text;  // what body gave
    double seconds = 0;
};

// Runs body in a child (ForkForAChild) in folder and gives back the text
// body returns. The child ends by SIGALRM after seconds; with moreBytes,
// its address space may grow by that much at most beyond what it holds.
ChildRun RunInChild(const std::string& folder, unsigned seconds, const std::function<std::string()>& body,
                    unsigned long long moreBytes = 0);

// Whole content of a file, or an empty string when it cannot be read.
std::string ReadFileText(const std::string& path);

// Runs the event loop one pass at a time for about ms milliseconds of wall
// time (or until done holds) and gives the most CPU time one pass took, at
// the quiet pace.
double LongestEventLoopPass(int ms, const std::function<bool()>& done = {});

}  // namespace testsupport
