#include <gtest/gtest.h>

#include <string>
#include <sys/resource.h>

#include "platform/clipboard_text.h"
#include "sheet/QltImport.h"
#include "sheet/SheetClipboard.h"
#include "sheet/SheetImports.h"
#include "sheet/SpssReader.h"
#include "sheet/memory_budget.h"
#include "sheet/sheet_title.h"
#include "sheet_file_fixture.h"
#include "support/budget_scope.h"

namespace {

// A value in the first row, then one full row far below: every column
// becomes as long as the file has lines.
std::string FarRow(long emptyLines, long columns, char separator = '\t')
{
    std::string text = "0\n" + std::string(static_cast<std::size_t>(emptyLines), '\n');
    for (long c = 0; c < columns; ++c) {
        text += '1';
        text += c + 1 < columns ? separator : '\n';
    }
    return text;
}

class MemoryBudgetTest : public SheetFileTest {
protected:
    // A small sheet loaded from a file of its own.
    void LoadSmallSheet()
    {
        ASSERT_EQ(files.LoadWorkSheet(Write("small.dat", "a\tb\r\n1\t2"), 1, 0), 1);
        title = store.Title();
        script.asked.clear();
    }

    void ExpectSmallSheet()
    {
        EXPECT_EQ(Column(1), Series{1});
        EXPECT_EQ(Column(2), Series{2});
        EXPECT_STREQ(store.GetColumnName(1), "a");
        EXPECT_EQ(store.GetNumColumns(), 2);
        EXPECT_EQ(store.CurrentFile(), folder + "small.dat");
        EXPECT_EQ(store.Title(), title);
        EXPECT_EQ(store.Untitled(), 0);
    }

    std::string title;
};

}  // namespace

TEST_F(MemoryBudgetTest, AFarRowBeyondTheBudgetIsRefusedByEveryReaderAndTheSheetStays)
{
    LoadSmallSheet();
    // 16 MB hold 1 M cells; the file asks for 2,001 rows by 1,000 columns.
    BudgetScope budget(16u << 20);
    const std::string far = Write("far.dat", FarRow(2000, 1000));

    script.answers = {true};
    EXPECT_EQ(files.LoadWorkSheet(far, 0, 0), 0);
    EXPECT_EQ(files.AppendWorkSheet(far, 1), 0);
    EXPECT_EQ(script.asked, (std::vector<std::string>{"Warning? Work-sheet is not empty. Override?",
                                                      "Warning: Not enough memory. Sorry.",
                                                      "Warning: Not enough memory. Sorry."}));
    ExpectSmallSheet();

    script.asked.clear();
    SheetClipboard clipboard(store, files);
    ASSERT_TRUE(platform::SetClipboardText(FarRow(2000, 1000)));
    script.answers = {true};
    EXPECT_EQ(clipboard.Paste(), 0);
    EXPECT_EQ(script.asked.back(), "Warning: Not enough memory. Sorry.");
    ExpectSmallSheet();

    script.asked.clear();
    SheetImports imports(store);
    const std::string qlt = Write("far.csv", "DATE:;A\n1.1.2024 10:30:00\n" + FarRow(2000, 1000, ';').substr(2));
    EXPECT_EQ(imports.ImportQltSheet(qlt, 1), 0);
    EXPECT_EQ(script.asked, std::vector<std::string>{"Warning: Not enough memory. Sorry."});
    ExpectSmallSheet();

    // The same files fit a budget four times as large.
    BudgetScope larger(64u << 20);
    EXPECT_TRUE(ReadPastedTable(FarRow(2000, 1000), nullptr).fitsMemory);
    EXPECT_TRUE(ReadQltFile(qlt).ok);
    ASSERT_EQ(files.LoadWorkSheet(far, 1, 0), 1);
    EXPECT_EQ(store.GetNumRows(), 2002);
    EXPECT_EQ(store.GetNumColumns(), 1000);
}

TEST_F(MemoryBudgetTest, SpssCasesCountAgainstTheBudget)
{
    const std::string sav = ZELVOX_TEST_DATA "/readstat_visits.sav";
    ASSERT_TRUE(ReadSpssFile(sav).ok);
    BudgetScope budget(64);  // four cells: less than the file's first case
    const SpssImportResult r = ReadSpssFile(sav);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, "Not enough memory. Sorry.");
}

TEST_F(MemoryBudgetTest, AMegabyteFileThatWouldNeedEightyGigabytesIsRefusedWithoutTakingThem)
{
    // 980,000 empty lines and a row of 9,998 fields: 9.8 G cells, 78 GB.
    const std::string text = FarRow(980000, 9998);
    ASSERT_LE(text.size(), 1u << 20);
    const std::string far = Write("far.dat", text);
    if (CellsFitMemoryBudget(980002ull * 9998))
        GTEST_SKIP() << "this machine's budget holds the whole file";
    LoadSmallSheet();
    struct rusage before, after;
    getrusage(RUSAGE_SELF, &before);
    EXPECT_EQ(files.LoadWorkSheet(far, 1, 0), 0);
    getrusage(RUSAGE_SELF, &after);
    EXPECT_EQ(script.asked, std::vector<std::string>{"Warning: Not enough memory. Sorry."});
    ExpectSmallSheet();
    // The peak of the process grew by less than 64 MB (kilobytes here).
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 64 * 1024);
}
