// A script command whose memory really runs out: the process's address
// space is bounded while the command runs, so an allocation fails as it
// would on a machine without the memory. The run says "Not enough memory.
// Sorry.", the sheet stays as it was, and the program goes on.

#include <malloc.h>

#include <cmath>
#include <string>
#include <vector>

#include "numeric/TFort.h"
#include "numeric/kernel_progress.h"
#include "platform/test_harness.h"
#include "script_run_fixture.h"
#include "support/address_space_bound.h"

namespace shelltest {
namespace {

constexpr const char* kFreshProcess = "ZELVOX_OUT_OF_MEMORY_RUN";

// Ten columns of a million values read into a matrix and stored back as
// ten new columns: the storing needs 80 MB, and gets 48 MB more than the
// process holds as it starts.
TEST_F(ScriptRunTest, ACommandWhoseMemoryRunsOutSaysSoAndLeavesTheSheetAsItWas)
{
#ifdef ZELVOX_UNDER_ASAN
    GTEST_SKIP() << "the sanitizer reserves more address space than any bound would leave";
#endif
    // In a fresh copy of this program, a program that an allocation
    // failure ended would end only that copy.
    if (!testsupport::InAFreshCopy(
            kFreshProcess, "ScriptRunTest.ACommandWhoseMemoryRunsOutSaysSoAndLeavesTheSheetAsItWas", "test_script"))
        return;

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
        testsupport::AddressSpaceBound bound;
        static testsupport::AddressSpaceBound* current = nullptr;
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
