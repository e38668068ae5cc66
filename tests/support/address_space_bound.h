#pragma once
// Running a test where memory really runs out: the process's address space
// is bounded, in a fresh copy of the test program so that no thread of an
// earlier test allocates while the bound holds.

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)
#define ZELVOX_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZELVOX_UNDER_ASAN 1
#endif
#endif

namespace testsupport {

// The address space the process holds now.
inline unsigned long long AddressSpaceBytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmSize:", 0) == 0)
            return std::stoull(line.substr(7)) * 1024;
    return 0;
}

// Bounds the address space to what the process holds and bytes more
// (AllowMore); the destructor lifts the bound again.
class AddressSpaceBound {
public:
    AddressSpaceBound() { getrlimit(RLIMIT_AS, &before_); }
    explicit AddressSpaceBound(unsigned long long bytes) : AddressSpaceBound() { AllowMore(bytes); }
    ~AddressSpaceBound() { setrlimit(RLIMIT_AS, &before_); }
    AddressSpaceBound(const AddressSpaceBound&) = delete;
    AddressSpaceBound& operator=(const AddressSpaceBound&) = delete;

    void AllowMore(unsigned long long bytes)
    {
        rlimit bound = before_;
        bound.rlim_cur = static_cast<rlim_t>(AddressSpaceBytes() + bytes);
        setrlimit(RLIMIT_AS, &bound);
    }

private:
    rlimit before_{};
};

// Outside the fresh copy (marker unset): runs test (the full name) alone in
// a fresh copy of program, waits for it, expects it passed, and gives
// false. Inside the copy: true, and the caller goes on with the test.
inline bool InAFreshCopy(const char* marker, const std::string& test, const char* program)
{
    if (std::getenv(marker))
        return true;
    std::fflush(stdout);
    const pid_t fresh = fork();
    if (fresh == 0) {
        setenv(marker, "1", 1);
        const std::string filter = "--gtest_filter=" + test;
        execl("/proc/self/exe", program, filter.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    EXPECT_GT(fresh, 0);
    if (fresh < 0)
        return false;
    int status = 0;
    while (waitpid(fresh, &status, 0) < 0 && errno == EINTR) {
    }
    EXPECT_TRUE(WIFEXITED(status)) << "the program ended by signal " << WTERMSIG(status);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the run failed in its own process (above)";
    return false;
}

}  // namespace testsupport
