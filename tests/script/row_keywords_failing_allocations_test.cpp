// The script keywords that insert and delete rows, run with each of their
// allocations failing in turn on a sheet not yet modified: at every point
// the sheet is either as the run without a failure left it, or as it was
// (names, every cell, marks, rows, case selection, title, file and flags).
// Before, a row's note taken before the sheet was marked modified stayed
// when the marking failed, and the way back moved rows that never moved.

#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

#include "numeric/missing_value.h"
#include "script/ScriptRun.h"
#include "script/script_data_sets.h"
#include "script/script_keyword_table.h"
#include "sheet/column_store.h"
#include "support/failing_allocations.h"
#include "platform/messages.h"
#include "support/refusing_asker.h"
#include "support/sheet_digest.h"

namespace {

using testsupport::FailingAllocations;

constexpr double M = kMissingValue;

// A sheet of the QLT layout (columns 1-6: flag, day, month, year, hour,
// minute; every further column c holding c + row / 2), a full export of 60
// columns so that the cleaning's first change deletes rows: a row without
// a flag, its first rows and last row flagged, one year missing and a
// column "C..." to clean.
std::vector<Series> QltSheet()
{
    constexpr int kColumns = 60, kRows = 7;
    std::vector<Series> sheet(kColumns);
    for (int r = 0; r < kRows; ++r) {
        sheet[0].push_back(r == 2 ? M : r < 2 || r == kRows - 1 ? 1 : 0);
        sheet[1].push_back(1 + r);
        sheet[2].push_back(3);
        sheet[3].push_back(r == 3 ? M : 2020);
        sheet[4].push_back(8);
        sheet[5].push_back(30);
        for (int c = 7; c <= kColumns; ++c)
            sheet[c - 1].push_back(c + r / 2.0);
    }
    return sheet;
}

// A panel of 12 subjects at time points 0..4: y, two predictors, z, the
// time, and a last column "baseline" with values only at time point 0, so
// that the model on time points 1..4 deletes every row that holds one and
// stores its first result over the column it emptied.
std::vector<Series> PanelSheet()
{
    std::vector<Series> sheet(6);
    for (int subject = 0; subject < 12; ++subject)
        for (int t = 0; t <= 4; ++t) {
            const double x1 = (subject * 7 + t * 3) % 11, x2 = (subject * 5 + t * t) % 7;
            sheet[0].push_back(0.5 * x1 - 0.25 * x2 + (subject * 13 + t) % 5);
            sheet[1].push_back(x1);
            sheet[2].push_back(x2);
            sheet[3].push_back((subject * 3 + t * 7) % 9);
            sheet[4].push_back(t);
            sheet[5].push_back(t == 0 ? 40.0 + subject : M);
        }
    return sheet;
}

std::vector<Series> SmallSheet()
{
    return {{1, 2, 3, 4, 5, 6}, {0, 1, 0, 1, 0, 1}, {M, 7, M, 8, M, 9}, {10, 11, 12}};
}

void Fill(const std::vector<Series>& columns, const char* sparseName)
{
    ColumnStore& store = SheetColumnStore();
    store.Clear();
    for (std::size_t c = 0; c < columns.size(); ++c)
        store.AddColumn(columns[c], ("v" + std::to_string(c + 1)).c_str(), 0);
    if (sparseName)
        store.SetColumnName(40, sparseName);
    store.SetCurrentFile("/data/sheet.dat", true);
    store.SetTitle("Zelvox - sheet.dat");
    store.SetFileFlags(0, 0);
    store.SyncModifiedMark();
}

struct KeywordCase {
    const char* what;
    std::vector<std::string> lines;
    std::vector<Series> (*sheet)();
    const char* column40 = nullptr;
    // What the run without a failure shows of its work, where the case
    // rests on it.
    void (*made)(const ColumnStore&) = nullptr;
};

// Gives the number of allocations the run made.
long RunScript(const std::vector<std::string>& lines, long failAt)
{
    for (Series& s : gScriptDataSets)
        s.clear();
    ScriptServices services;
    ScriptRun run(ScriptCommands(), lines, services);
    FailingAllocations::Arm(failAt, FailingAllocations::Threads::kThisThreadOnly);
    try {
        run.Run();
    } catch (...) {
        FailingAllocations::Disarm();
        throw;
    }
    return FailingAllocations::Disarm();
}

TEST(RowKeywordsFailingAllocations, EachFailureLeavesTheSheetAsItWasOrAsTheRunLeftIt)
{
    const std::vector<KeywordCase> cases = {
        {"InsertZeile", {"InsertZeile", "3"}, SmallSheet},
        {"LoescheZeile", {"LoescheZeile", "2"}, SmallSheet},
        {"ZeileRausIf", {"ZeileRausIf", "2", "0"}, SmallSheet},
        {"QLT -999", {"QLT", "-999"}, QltSheet, "Cx"},
        {"HexdraModel over a column it emptied",
         {"HexdraModel", "1", "2", "3", "0", "0", "0", "4", "5", "1", "4", "5"},
         PanelSheet, nullptr, [](const ColumnStore& s) {
             EXPECT_EQ(s.LengthOf(5), 48) << "the rows of time point 0 deleted";
             EXPECT_STREQ(s.GetColumnName(6), "Y2") << "the first result over the emptied column";
         }},
    };
    ColumnStore& store = SheetColumnStore();
    // A failure in the run's own setup is said in a message box (the run
    // has no text file here).
    testsupport::RefusingAsker asker;
    platform::QuestionAsker* const previous = platform::SetQuestionAsker(&asker);
    for (const KeywordCase& c : cases) {
        Fill(c.sheet(), c.column40);
        const std::uint64_t before = SheetDigest(store);
        const long allocations = RunScript(c.lines, 0);
        const std::uint64_t after = SheetDigest(store);
        ASSERT_NE(after, before) << c.what << " changed nothing";
        if (c.made)
            c.made(store);
        long taken = 0;
        for (long k = 1; k <= allocations; ++k) {
            Fill(c.sheet(), c.column40);
            // A failure in the run's own setup, outside every command, ends
            // the run within it; the sheet is checked alike.
            EXPECT_NO_THROW(RunScript(c.lines, k)) << c.what << ": allocation " << k;
            const std::uint64_t digest = SheetDigest(store);
            taken += digest == before ? 1 : 0;
            if (digest != before && digest != after) {
                ADD_FAILURE() << c.what << ": allocation " << k << " of " << allocations
                              << " failed and the sheet is neither as it was nor as the run left it: "
                              << SheetSummary(store);
                break;
            }
        }
        // The failures before the change were answered by the way back.
        EXPECT_GT(taken, 0) << c.what;
    }
    platform::SetQuestionAsker(previous);
    store.Clear();
}

}  // namespace
