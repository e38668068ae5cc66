// A menu command whose memory really runs out after it added columns: the
// process's address space is bounded as the command starts, so an
// allocation fails as it would on a machine without the memory. The
// command says "Not enough memory. Sorry." once and the sheet, every name,
// mark and cell, is as it was.

#include <malloc.h>

#include <cmath>
#include <string>

#include "platform/test_harness.h"
#include "shell_fixture.h"
#include "support/address_space_bound.h"
#include "support/sheet_digest.h"

namespace {

constexpr const char* kFreshProcess = "ZELVOX_OUT_OF_MEMORY_COMMAND";
constexpr const char* kName = "OutOfMemoryCommand.TakesBackTheColumnsItAddedAndSaysSoOnce";
constexpr int kZTransform = 11286;  // one new column for every marked column

class OutOfMemoryCommand : public shelltest::ShellTest {};

// Ten marked columns of a million values, each giving a new column of 8 MB;
// the command gets 40 MB more than the process holds as it starts.
TEST_F(OutOfMemoryCommand, TakesBackTheColumnsItAddedAndSaysSoOnce)
{
#ifdef ZELVOX_UNDER_ASAN
    GTEST_SKIP() << "the sanitizer reserves more address space than any bound would leave";
#endif
    if (!testsupport::InAFreshCopy(kFreshProcess, kName, "test_app"))
        return;

    // Every large block is mapped and given back on its own, so each new
    // column needs fresh address space.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    Start("-");
    ColumnStore& store = Store();
    constexpr long kColumns = 10, kRows = 1000000;
    Series values(kRows);
    for (long j = 1; j <= kColumns; ++j) {
        for (long i = 0; i < kRows; ++i)
            values[i] = std::sin(0.37 * static_cast<double>((i + 1) * j));
        store.AddColumn(values, ("x" + std::to_string(j)).c_str(), 0);
        store.SetMarked(j, true);
    }
    Series().swap(values);
    const std::uint64_t before = SheetDigest(store);

    long added = 0;
    const int token = store.Subscribe([&added](const SheetChange& c) {
        if (c.kind == SheetChangeKind::ColumnAdded)
            ++added;
    });
    std::string said;
    {
        platform::harness::ScriptedAsker asker;
        {
            testsupport::AddressSpaceBound bound(40ull << 20);
            main->SendCommand(kZTransform);
            platform::harness::ProcessEvents();
        }
        for (const platform::Question& q : asker.Asked())
            said += q.text + "\n";
    }
    store.Unsubscribe(token);
    ASSERT_GT(added, 0) << "memory ran out before the command added a column: nothing to take back";
    ASSERT_LT(added, kColumns) << "the command did not run out of memory";
    EXPECT_EQ(said, "Not enough memory. Sorry.\n");
    EXPECT_EQ(store.GetNumColumns(), kColumns);
    EXPECT_EQ(SheetDigest(store), before);
}

}  // namespace
