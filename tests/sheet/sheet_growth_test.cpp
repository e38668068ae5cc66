// Every operation that lengthens the sheet's columns asks the memory budget
// for all the cells it adds, the missing cells that pad a column down to a
// new cell included, and is refused whole, the sheet unchanged, when they
// do not fit.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <sys/resource.h>
#include <vector>

#include "sheet_file_fixture.h"
#include "support/budget_scope.h"

namespace {

const std::string kNoMemory = "Warning: Not enough memory. Sorry.";

class SheetGrowth : public SheetFileTest {
protected:
    // Every column's cells, names and the cells the arrays have room for.
    struct Snapshot {
        std::vector<Series> columns;
        std::vector<std::string> names;
        std::uint64_t held = 0;
        bool operator==(const Snapshot&) const = default;
    };

    Snapshot Take()
    {
        Snapshot s;
        for (long c = 1; c <= store.GetNumColumns() + 1; ++c) {
            s.columns.push_back(std::as_const(store).ColumnArray(c));
            s.names.push_back(store.GetColumnName(c));
        }
        s.held = store.CellsHeld();
        return s;
    }

    static long PeakKilobytes()
    {
        struct rusage usage;
        getrusage(RUSAGE_SELF, &usage);
        return usage.ru_maxrss;
    }
};

// 3,328 columns: the first row full, the first column 66,809 rows long,
// 70,136 values in all. Placed below itself, every new column would be
// padded with missing cells down to the old last row: 222 million cells.
constexpr long kWide = 3328;
constexpr long kTall = 66809;

std::string SparseWideSheet()
{
    std::string text;
    for (long c = 0; c < kWide; ++c)
        text += c + 1 < kWide ? "1\t" : "1\n";
    for (long r = 1; r < kTall; ++r)
        text += "2\n";
    return text;
}

}  // namespace

TEST_F(SheetGrowth, ASparseWideSheetAddedBelowItselfIsRefusedWithoutTakingThePadding)
{
    const std::string path = Write("sparse.dat", SparseWideSheet());
    ASSERT_EQ(files.LoadWorkSheet(path, 1, 0), 1);
    ASSERT_EQ(store.GetNumColumns(), kWide);
    ASSERT_EQ(store.GetNumRows(), kTall);
    const Snapshot before = Take();
    script.asked.clear();

    // 8 MB hold a million cells: room for the file's cells beside the
    // sheet's, but not for the padding.
    BudgetScope budget(8u << 20);
    const long peak = PeakKilobytes();
    // Right of the last column and below the last row, and below the last
    // row in the same columns.
    EXPECT_EQ(files.AppendWorkSheet(path, 1), 0);
    EXPECT_EQ(files.LoadWorkSheet(path, 0, 1), 0);
    EXPECT_EQ(script.asked, (std::vector<std::string>{kNoMemory, kNoMemory}));
    EXPECT_TRUE(Take() == before);
    // 222 million cells are 1.7 GB; the process grew by less than 64 MB.
    EXPECT_LT(PeakKilobytes() - peak, 64 * 1024);

    // Beside itself the file adds only its own cells, which fit.
    script.asked.clear();
    EXPECT_EQ(files.AppendWorkSheet(path, 0), 1);
    EXPECT_TRUE(script.asked.empty());
    EXPECT_EQ(store.GetNumColumns(), 2 * kWide);
    EXPECT_EQ(store.GetNumRows(), kTall);
    EXPECT_EQ(Column(kWide + 1).size(), static_cast<std::size_t>(kTall));
    EXPECT_EQ(Column(2 * kWide), Series{1});
}

TEST_F(SheetGrowth, EveryOperationThatLengthensColumnsAsksTheBudgetForAllItAdds)
{
    struct Growth {
        const char* what;
        std::uint64_t cells;  // that the operation adds to the two columns below
        std::function<void(ColumnStore&)> run;
        bool says;  // warns when refused; the others return 0
    };
    const std::vector<Growth> growths = {
        {"a cell far below a column", 4990, [](ColumnStore& s) { s.SetCell(4999, 1, 7); }, false},
        {"a column after the last", 600, [](ColumnStore& s) { s.AddColumn(Series(600, 3), "c", 0); }, true},
        {"a longer column in a column's place", 590, [](ColumnStore& s) { s.AddColumn(Series(600, 3), "c", 2); },
         true},
        {"a column inserted", 1000, [](ColumnStore& s) { s.InsertColumn(0); }, true},
        {"a row inserted", 2, [](ColumnStore& s) { s.InsertRow(5); }, true},
        {"blocks of rows inserted", 14, [](ColumnStore& s) { s.InsertRowBlocks({{2, 3}, {8, 4}}); }, true},
        {"missing cells filled from another column", 990, [](ColumnStore& s) { s.FillMissingFrom(2, 1); }, true},
        {"a row copied below the columns", 1001 + 1991, [](ColumnStore& s) { s.CopyRowCells(0, 2000, 0, 1, 2); },
         false},
    };
    for (const Growth& g : growths) {
        SCOPED_TRACE(g.what);
        files.ClearSheet();
        ASSERT_EQ(store.AddColumn(Series(1000, 1.5), "a", 0), 1);
        ASSERT_EQ(store.AddColumn(Series(10, 2.5), "b", 0), 2);
        const Snapshot before = Take();
        script.asked.clear();
        {
            // One cell short: nothing changes.
            BudgetScope budget(BudgetScope::BytesFor(before.held + g.cells - 1));
            g.run(store);
            EXPECT_EQ(script.asked, g.says ? std::vector<std::string>{kNoMemory} : std::vector<std::string>{});
            EXPECT_TRUE(Take() == before);
        }
        script.asked.clear();
        BudgetScope budget(BudgetScope::BytesFor(before.held + g.cells));
        g.run(store);
        EXPECT_TRUE(script.asked.empty());
        EXPECT_EQ(store.CellsHeld(), before.held + g.cells);
    }
}
