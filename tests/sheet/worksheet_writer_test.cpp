#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "numeric/missing_value.h"
#include "sheet/worksheet_number.h"
#include "sheet/worksheet_writer.h"
#include "sheet_file_fixture.h"
#include "support/address_space_bound.h"
#include "support/failing_allocations.h"
#include "support/sheet_digest.h"
#include "support/test_support.h"

namespace {

constexpr double M = kMissingValue;
using Writer = SheetFileTest;

TEST_F(Writer, MissingCellsAreEmptyFieldsAndTheLastRowHasNoLineEnd)
{
    store.AddColumn({1.5, M, 2}, nullptr, 0);
    ASSERT_EQ(files.SaveWorkSheet(folder + "one.dat", 0), 1);
    EXPECT_EQ(Read("one.dat"), "Item 1\r\n1,5\r\n\r\n2");
    EXPECT_EQ(store.RowCount(), 3);

    files.ClearSheet();
    ASSERT_EQ(files.SaveWorkSheet(folder + "none.dat", 0), 1);
    EXPECT_EQ(Read("none.dat"), "\r\n");
}

TEST_F(Writer, MarkedColumnsOtherThanTheLastEndEveryFieldWithATab)
{
    for (int c = 1; c <= 5; ++c)
        store.AddColumn({double(c), double(10 * c)}, ("v" + std::to_string(c)).c_str(), 0);
    store.SetMarked(1, true);
    store.SetMarked(3, true);
    ASSERT_EQ(files.SaveWorkSheet(folder + "marked.dat", 1), 1);
    EXPECT_EQ(Read("marked.dat"), "v1\tv3\t\r\n1\t3\t\r\n10\t30\t");
    store.SetMarked(5, true);
    ASSERT_EQ(files.SaveWorkSheet(folder + "last.dat", 1), 1);
    EXPECT_EQ(Read("last.dat"), "v1\tv3\tv5\r\n1\t3\t5\r\n10\t30\t50");
}

TEST_F(Writer, NumbersAreNineSignificantDigitsWithADecimalComma)
{
    const double values[] = {1.5,    -0.25,   1e-5,    0.1,     123456789, 1234567891, 1.5e-3, 9999.99,
                             1e21,   -1e-300, 4.9e-324, DBL_MAX, 1.0 / 3,   0,          -0.0,   2.5e15};
    for (double v : values) {
        char want[64], got[32];
        std::snprintf(want, sizeof want, "%.9g", v);  // the test program runs in the C locale
        for (char* p = want; *p; ++p)
            if (*p == '.')
                *p = ',';
        *FormatWorkSheetNumber(got, v) = '\0';
        EXPECT_STREQ(got, want) << v;
    }
}

// Values of every kind a sheet holds: measured values with a few
// decimals, values next to powers of ten and halfway between two nine-digit
// numbers, full-precision results and arbitrary bit patterns.
TEST(WorkSheetNumber, EveryKindOfValueIsWrittenAsPrintfWritesIt)
{
    std::mt19937_64 rng(48);
    std::uniform_real_distribution<double> measured(-1e4, 1e4);
    std::vector<double> values;
    for (int decimals = 0; decimals <= 12; ++decimals)
        for (int i = 0; i < 3000; ++i) {
            const double v = std::nearbyint(measured(rng) * std::pow(10.0, decimals)) / std::pow(10.0, decimals);
            values.insert(values.end(), {v, v * 1e-3, v * 1e5});
        }
    std::uniform_real_distribution<double> nineDigits(1e8, 1e9);
    for (int e = -6; e <= 10; ++e) {
        const double power = std::pow(10.0, e);
        for (double v : {power, 999999999.0 * power / 1e8, 999999999.5 * power / 1e8})
            values.insert(values.end(), {v, std::nextafter(v, 0.0), std::nextafter(v, 1e300), -v});
        for (int i = 0; i < 300; ++i) {
            const double n = std::nearbyint(nineDigits(rng));
            for (double v : {n * power / 1e8, (n + 0.5) * power / 1e8})
                values.insert(values.end(), {v, std::nextafter(v, 0.0), std::nextafter(v, 1e300)});
        }
    }
    values.insert(values.end(), {12345678.25, 12345678.75, 1e-4, 9.99999999e-5, 0.0001000000005});
    for (int i = 0; i < 20000; ++i) {
        const std::uint64_t bits = rng();
        double v;
        std::memcpy(&v, &bits, sizeof v);
        values.insert(values.end(), {v, measured(rng) * std::pow(10.0, static_cast<int>(rng() % 24) - 12)});
    }
    int wrong = 0;
    for (double v : values) {
        char want[64], got[32];
        std::snprintf(want, sizeof want, "%.9g", v);
        for (char* p = want; *p; ++p)
            if (*p == '.')
                *p = ',';
        *FormatWorkSheetNumber(got, v) = '\0';
        if (std::strcmp(got, want) != 0 && ++wrong <= 10)
            ADD_FAILURE() << std::hexfloat << v << ": " << got << " instead of " << want;
    }
    EXPECT_EQ(wrong, 0) << "of " << values.size();
}

TEST_F(Writer, ValuesAndNamesSurviveASaveAndALoad)
{
    const Series values = {1.5, M, 2, 9999.99, -0.25, 1e-5, 1.5e-3, 123456789, 1.23456789e20, 42, 0, 1.0 / 3,
                           -98765.4321};
    store.AddColumn(values, "Größe € (µs)", 0);
    store.AddColumn({M, 7}, "tab\tin name", 0);
    store.SetCell(0, 24, 25);  // right of a run of empty columns
    ASSERT_EQ(files.SaveWorkSheet(folder + "round.dat", 0), 1);
    const std::string bytes = Read("round.dat");
    EXPECT_EQ(bytes.substr(0, 13), "Gr\xF6\xDF" "e \x80 (\xB5s)\t");  // Windows-1252 on disk

    files.ClearSheet();
    ASSERT_EQ(files.LoadWorkSheet(folder + "round.dat", 1, 0), 1);
    EXPECT_STREQ(store.GetColumnName(1), "Größe € (µs)");
    EXPECT_STREQ(store.GetColumnName(2), "tab in name");
    for (std::size_t i = 0; i < values.size(); ++i) {
        char text[64];
        std::snprintf(text, sizeof text, "%.9g", values[i]);
        const double want = IsMissing(values[i]) ? M : std::strtod(text, nullptr);
        EXPECT_EQ(store.GetValue(i + 1, 1), want) << i;
    }
    EXPECT_EQ(store.GetValue(1, 2), M);
    EXPECT_EQ(store.GetValue(2, 2), 7);
    EXPECT_EQ(store.GetValue(1, 25), 25);
    EXPECT_EQ(store.GetNumColumns(), 25);
}

// A save inside a command (a script line, a chain of commands) reads the
// cells and notes none: the command can still be taken back whole, also
// after it deleted rows, whose cells the save must not copy away.
TEST_F(Writer, ASaveInsideACommandLeavesItsWayBackWhole)
{
    const struct {
        const char* what;
        void (*change)(ColumnStore&);
        const char* file;
    } cases[] = {
        {"a column appended", [](ColumnStore& s) { s.AddColumn({9, 9}, "new", 0); },
         "a\tb\tnew\r\n1\t5\t9\r\n2\t6\t9\r\n3\t7\t\r\n4\t\t"},
        {"a row deleted", [](ColumnStore& s) { s.DeleteRow(1); }, "a\tb\r\n1\t5\r\n3\t7\r\n4\t"},
    };
    for (const auto& c : cases) {
        files.ClearSheet();
        store.AddColumn({1, 2, 3, 4}, "a", 0);
        store.AddColumn({5, 6, 7}, "b", 0);
        const std::uint64_t before = SheetDigest(store);
        platform::CommandKeeper& keeper = store.Keeper();
        const long mark = keeper.Open();
        c.change(store);
        const std::size_t notes = store.JournalLength();
        ASSERT_TRUE(WorkSheetWriter::Write(store, folder + "in_command.dat", false, nullptr)) << c.what;
        EXPECT_EQ(Read("in_command.dat"), c.file) << c.what;
        EXPECT_EQ(store.JournalLength(), notes) << c.what << ": the save noted what it read";
        keeper.Restore(mark);
        EXPECT_EQ(SheetDigest(store), before) << c.what << ": not taken back whole after the save";
    }
}

TEST_F(Writer, AFirstNameThatLooksLikeANumberStillReadsBackAsNames)
{
    // A file that starts like a number has no names row, so such a name
    // is written after a space; the data must come back unchanged.
    for (const char* name : {"1990", "-dt", ".5 s", ",x"}) {
        files.ClearSheet();
        store.AddColumn({1.5, 2}, name, 0);
        store.AddColumn({3}, "b", 0);
        ASSERT_EQ(files.SaveWorkSheet(folder + "first.dat", 0), 1) << name;
        EXPECT_EQ(Read("first.dat"), std::string(" ") + name + "\tb\r\n1,5\t3\r\n2\t") << name;
        files.ClearSheet();
        ASSERT_EQ(files.LoadWorkSheet(folder + "first.dat", 1, 0), 1) << name;
        EXPECT_EQ(store.GetColumnName(1), std::string(" ") + name);
        EXPECT_STREQ(store.GetColumnName(2), "b");
        EXPECT_EQ(Column(1), (Series{1.5, 2})) << name;
        EXPECT_EQ(Column(2), (Series{3})) << name;
    }
}

// Files left in the folder other than the ones named.
std::vector<std::string> OtherFiles(const std::string& folder, std::vector<std::string> known)
{
    std::vector<std::string> others;
    for (const auto& e : std::filesystem::directory_iterator(folder)) {
        const auto name = e.path().filename().string();
        if (std::find(known.begin(), known.end(), name) == known.end())
            others.push_back(name);
    }
    return others;
}

TEST_F(Writer, AFailedSaveLeavesTheOldFileWhole)
{
    const std::string old = "old\r\n1";
    Write("keep.dat", old);
    store.AddColumn(Series(200000, 12345.678), "big", 0);

    // The file-size limit makes a write fail half-way.
    struct rlimit saved;
    getrlimit(RLIMIT_FSIZE, &saved);
    struct rlimit small = saved;
    small.rlim_cur = 100000;
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &small);
    const int result = files.SaveWorkSheet(folder + "keep.dat", 0);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);

    EXPECT_EQ(result, 0);
    EXPECT_EQ(script.asked, (std::vector<std::string>{"Warning: File could not be saved. Sorry."}));
    EXPECT_EQ(Read("keep.dat"), old);
    EXPECT_TRUE(OtherFiles(folder, {"keep.dat"}).empty());

    script.asked.clear();
    EXPECT_EQ(files.SaveWorkSheet(folder + "no/such/folder.dat", 0), 0);
    EXPECT_EQ(script.asked, (std::vector<std::string>{"Warning: File could not be saved. Sorry."}));
}

// Three columns of varied values with missing cells, the last one shorter.
void FillVaried(ColumnStore& store, long rows)
{
    for (int c = 1; c <= 3; ++c) {
        Series values;
        for (long r = 0; r < rows - 7 * (c == 3); ++r)
            values.push_back(r % (5 + c) == 3 ? M : std::sin(0.37 * static_cast<double>(r * c)) * std::pow(10.0, c));
        store.AddColumn(values, ("v" + std::to_string(c)).c_str(), 0);
    }
}

// A save whose allocations fail one at a time, with the blocks for worker
// threads in use: each save gives the bytes of an ordinary one, or, only
// where what the row-at-a-time path needs could not be had, fails with the
// old file whole and says that memory ran out.
TEST_F(Writer, ASaveThatCannotHaveItsBlocksWritesRowByRow)
{
    FillVaried(store, 3000);
    WorkSheetParallelism serial;
    serial.blocks = 1;
    WorkSheetParallelism blocks;
    blocks.blocks = 4;
    blocks.rowsPerBlock = 64;

    const std::string plainPath = folder + "plain.dat", blocksPath = folder + "blocks.dat";
    SetWorkSheetParallelismForTesting(serial);
    ASSERT_EQ(files.SaveWorkSheet(plainPath, 0), 1);
    const std::string plain = Read("plain.dat");
    // What a save on one thread allocates: its fixed buffers and the file's names.
    long serialAllocations = 0;
    {
        testsupport::FailingAllocationScope counting(0);
        ASSERT_EQ(files.SaveWorkSheet(plainPath, 0), 1);
        serialAllocations = counting.End();
    }
    SetWorkSheetParallelismForTesting(blocks);
    long allocations = 0;
    {
        testsupport::FailingAllocationScope counting(0);
        ASSERT_EQ(files.SaveWorkSheet(blocksPath, 0), 1);
        allocations = counting.End();
    }
    ASSERT_EQ(Read("blocks.dat"), plain);
    ASSERT_GT(allocations, serialAllocations);

    const std::string old = "old\r\n1";
    const std::string keep = folder + "keep.dat";
    for (long k = 1; k <= allocations + 1; ++k) {
        Write("keep.dat", old);
        script.asked.clear();
        int result = -1;
        bool failed = false;
        {
            testsupport::FailingAllocationScope failing(k);
            try {
                result = files.SaveWorkSheet(keep, 0);
            } catch (const std::bad_alloc&) {
                result = -2;
            }
            failed = testsupport::FailingAllocations::Failed();
        }
        if (result == 1) {
            EXPECT_TRUE(Read("keep.dat") == plain) << "allocation " << k << ": not the bytes of an ordinary save";
        } else {
            EXPECT_TRUE(failed) << "allocation " << k;
            EXPECT_EQ(result, 0) << "allocation " << k << (result == -2 ? ": memory ran out through the save" : "");
            EXPECT_LE(k, serialAllocations) << "allocation " << k << " of " << allocations
                                            << ": a save that had its fixed buffers failed";
            EXPECT_EQ(Read("keep.dat"), old) << "allocation " << k;
            if (!script.asked.empty())
                EXPECT_EQ(script.asked.back(), "Warning: Not enough memory. Sorry. The file was not saved.")
                    << "allocation " << k;
        }
        EXPECT_TRUE(OtherFiles(folder, {"keep.dat", "plain.dat", "blocks.dat"}).empty()) << "allocation " << k;
        if (HasFailure())
            break;
    }
}

// Where memory really runs out: a sheet whose blocks for worker threads
// would take far more than the room left is saved all the same, with the
// bytes of an ordinary save.
TEST_F(Writer, ASheetThatFitsIsSavedWithLittleRoomLeft)
{
#ifdef ZELVOX_UNDER_ASAN
    GTEST_SKIP() << "the sanitizer reserves more address space than any bound would leave";
#endif
    if (!testsupport::InAFreshCopy("ZELVOX_WRITER_BOUND", testsupport::CurrentTestName(), "test_sheet",
                                   testsupport::kOneHeap))
        return;
    // Large blocks mapped on their own from the start, so that none freed
    // leaves room in the heap that the bound would not see.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    FillVaried(store, 400000);
    WorkSheetParallelism serial;
    serial.blocks = 1;
    SetWorkSheetParallelismForTesting(serial);
    ASSERT_EQ(files.SaveWorkSheet(folder + "plain.dat", 0), 1);
    const std::string plain = Read("plain.dat");
    WorkSheetParallelism blocks;
    blocks.blocks = 8;
    blocks.rowsPerBlock = 65536;  // 8 MB a block at 16 bytes a cell, sixteen of them
    SetWorkSheetParallelismForTesting(blocks);
    const testsupport::ChildRun r = testsupport::RunInChild(folder, 120, [&] {
        testsupport::ReadyForABound();
        int result = 0;
        {
            testsupport::AddressSpaceBound bound(4u << 20);
            result = files.SaveWorkSheet(folder + "tight.dat", 0);
        }
        return std::to_string(result) + " " + std::to_string(script.asked.size());
    });
    ASSERT_TRUE(r.exited) << "signal " << r.signal;
    EXPECT_EQ(r.text, "1 0");
    EXPECT_TRUE(Read("tight.dat") == plain) << "not the bytes of an ordinary save";
}

TEST_F(Writer, AFileThatCannotBeWrittenIsNotReplaced)
{
    // Another user may not write the file but may write its folder: the
    // file stays as it is and the save fails.
    const std::string old = "protected\r\n1";
    Write("locked.dat", old);
    std::filesystem::permissions(folder, std::filesystem::perms::all);
    std::filesystem::permissions(folder + "locked.dat", std::filesystem::perms::owner_read |
                                                            std::filesystem::perms::group_read |
                                                            std::filesystem::perms::others_read);
    store.AddColumn({4}, "n", 0);
    const pid_t child = testsupport::ForkForAChild();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (setgid(65534) != 0 || setuid(65534) != 0)
            _exit(77);
        _exit(files.SaveWorkSheet(folder + "locked.dat", 0));
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 77)
        GTEST_SKIP() << "cannot change to another user here";
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(Read("locked.dat"), old);
    EXPECT_TRUE(OtherFiles(folder, {"locked.dat"}).empty());
}

TEST_F(Writer, SavingReplacesTheTargetKeepsItsPermissionsAndFollowsLinks)
{
    Write("data.dat", "something longer than the new content\r\n1\r\n2\r\n3");
    std::filesystem::permissions(folder + "data.dat", std::filesystem::perms::owner_read |
                                                          std::filesystem::perms::owner_write |
                                                          std::filesystem::perms::group_read);
    std::filesystem::create_symlink(folder + "data.dat", folder + "link.dat");
    store.AddColumn({4}, "n", 0);
    ASSERT_EQ(files.SaveWorkSheet(folder + "link.dat", 0), 1);
    EXPECT_TRUE(std::filesystem::is_symlink(folder + "link.dat"));
    EXPECT_EQ(Read("data.dat"), "n\r\n4");
    EXPECT_EQ(std::filesystem::status(folder + "data.dat").permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                  std::filesystem::perms::group_read);
    EXPECT_TRUE(OtherFiles(folder, {"data.dat", "link.dat"}).empty());
}

}  // namespace
