// A script command whose memory really runs out: the process's address
// space is bounded while the command runs, so an allocation fails as it
// would on a machine without the memory. The run says "Not enough memory.
// Sorry.", the sheet stays as it was, and the program goes on.

#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "numeric/TFort.h"
#include "numeric/kernel_progress.h"
#include "platform/test_harness.h"
#include "script_run_fixture.h"

#if defined(__SANITIZE_ADDRESS__)
#define ZELVOX_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZELVOX_UNDER_ASAN 1
#endif
#endif

namespace shelltest {
namespace {

unsigned long long AddressSpaceBytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmSize:", 0) == 0)
            return std::stoull(line.substr(7)) * 1024;
    return 0;
}

// Bounds the address space to what the process holds now and bytes more;
// the destructor lifts the bound again.
class AddressSpaceBound {
public:
    AddressSpaceBound() { getrlimit(RLIMIT_AS, &before_); }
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

constexpr const char* kFreshProcess = "ZELVOX_OUT_OF_MEMORY_RUN";

// Ten columns of a million values read into a matrix and stored back as
// ten new columns: the storing needs 80 MB, and gets 48 MB more than the
// process holds as it starts.
TEST_F(ScriptRunTest, ACommandWhoseMemoryRunsOutSaysSoAndLeavesTheSheetAsItWas)
{
#ifdef ZELVOX_UNDER_ASAN
    GTEST_SKIP() << "the sanitizer reserves more address space than any bound would leave";
#endif
    // The bound is set in a fresh copy of this program: a program that an
    // allocation failure ended would end only that copy, and no thread of
    // an earlier test allocates while it holds.
    if (!std::getenv(kFreshProcess)) {
        std::fflush(stdout);
        const pid_t fresh = fork();
        if (fresh == 0) {
            setenv(kFreshProcess, "1", 1);
            const char* filter =
                "--gtest_filter=ScriptRunTest.ACommandWhoseMemoryRunsOutSaysSoAndLeavesTheSheetAsItWas";
            execl("/proc/self/exe", "test_script", filter, static_cast<char*>(nullptr));
            _exit(127);
        }
        ASSERT_GT(fresh, 0);
        int status = 0;
        while (waitpid(fresh, &status, 0) < 0 && errno == EINTR) {
        }
        EXPECT_TRUE(WIFEXITED(status)) << "the program ended by signal " << WTERMSIG(status);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the run failed in its own process (above)";
        return;
    }

    // Every large block is mapped and given back on its own, so that the
    // storing needs fresh address space and cannot reuse blocks freed
    // into the heap before the bound.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    constexpr long kColumns = 10, kRows = 1000000;
    std::vector<Series> columns(kColumns, Series(kRows));
    for (long j = 0; j < kColumns; ++j)
        for (long i = 0; i < kRows; ++i)
            columns[j][i] = std::sin(0.37 * static_cast<double>((i + 1) * (j + 1)));
    FillSheet(columns);
    const std::string script = "InputMatrix\r\n1\r\n10\r\nA\r\nOutputMatrix\r\nA\r\n";
    std::string text;
    {
        AddressSpaceBound bound;
        static AddressSpaceBound* current = nullptr;
        current = &bound;
        // Bounded as the storing starts, once the matrix is made.
        KernelProgress::SetObserver([](KernelProgress& p, bool finished) {
            if (!finished && p.Dialog() && p.Dialog()->Message() == "OutputMatrix...")
                current->AllowMore(48ull << 20);
        });
        text = RunScript(script);
        KernelProgress::SetObserver(nullptr);
    }
    EXPECT_NE(text.find("Line 5: OutputMatrix: Not enough memory. Sorry."), std::string::npos) << text;
    EXPECT_EQ(Store().GetNumColumns(), kColumns);
    EXPECT_EQ(Column(kColumns), columns[kColumns - 1]);

    // With the memory back the same run stores all ten.
    text = RunScript(script);
    EXPECT_EQ(text.find("Not enough memory"), std::string::npos) << text;
    ASSERT_EQ(Store().GetNumColumns(), 2 * kColumns);
    EXPECT_EQ(Column(2 * kColumns), columns[kColumns - 1]);
}

}  // namespace
}  // namespace shelltest
