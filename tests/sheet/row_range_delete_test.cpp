// Deleting a block of rows in one pass gives the sheet that deleting the
// first row of the block again and again gives.

#include <gtest/gtest.h>

#include "numeric/missing_value.h"
#include "sheet/column_store.h"

namespace {

constexpr double M = kMissingValue;

void Fill(ColumnStore& store)
{
    store.Clear();
    store.AddColumn(Series{1, 2, 3, 4, 5, 6, 7, 8}, "a", 0);
    store.AddColumn(Series{11, 12, M}, "b", 0);          // shorter, a missing cell at its end
    store.AddColumn(Series{M, M, M, M, M, 26}, "c", 0);  // valid only late
    store.AddColumn(Series{31}, "d", 0);
}

TEST(RowRangeDelete, EqualsDeletingTheFirstRowOfTheBlockAgainAndAgain)
{
    struct Case {
        long first, count;
    };
    for (const Case c : {Case{0, 5}, Case{2, 6}, Case{1, 1}, Case{0, 8}, Case{5, 3}}) {
        ColumnStore one, many;
        Fill(one);
        Fill(many);
        one.DeleteRowRange(c.first, c.count);
        for (long k = 0; k < c.count; ++k)
            many.DeleteRow(c.first);
        EXPECT_EQ(one.GetNumRows(), many.GetNumRows()) << c.first << " " << c.count;
        for (long col = 1; col <= 4; ++col) {
            Series a, b;
            one.GetColumn(a, col, 1, 1, -1, 0);
            many.GetColumn(b, col, 1, 1, -1, 0);
            EXPECT_EQ(a, b) << "column " << col << " block " << c.first << " " << c.count;
        }
    }
}

}  // namespace
