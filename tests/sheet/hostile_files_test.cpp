// Files made to break the readers: what each does with numbers it cannot
// use, with the sheet's column limit, and with lines that never end.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "sheet/QltImport.h"
#include "sheet/SeriesTextFile.h"
#include "sheet/TableSplitter.h"
#include "sheet_file_fixture.h"

using namespace std::string_literals;

namespace {

const double M = kMissingValue;

// Builds one line of tab-separated fields ending in a newline: Fields(3, true) gives "1\t2\t3\n",
// and with false each field is "h", which reads as a name rather than a number.
std::string Fields(long count, bool numbered)
{
    std::string text;
    for (long k = 1; k <= count; ++k)
        text += (numbered ? std::to_string(k) : std::string("h")) + (k < count ? "\t" : "\n");
    return text;
}

// Adds 1 for each regular file directly in the folder; subfolders are neither counted nor entered.
std::size_t FilesIn(const std::string& folder)
{
    std::size_t n = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        n += entry.is_regular_file();
    return n;
}

}  // namespace

TEST_F(SheetFileTest, QltTimeStampOfInfinityLeavesNoRowWithAMadeUpDay)
{
    // 1e999 is beyond the range of a double, so it has no finite value from which a day could be
    // worked out. The file as a whole is still accepted.
    const QltImportResult r = ReadQltFile(Write("stamp.csv", "DATE:;\n\n1e999 1.1.2024\n"));
    ASSERT_TRUE(r.ok);
    // The row has no time stamp, so the clean-up removes it.
    EXPECT_EQ(r.sheet.RowCount(), 0u);
}

TEST_F(SheetFileTest, NonFiniteNumbersOfASeriesFileAreMissing)
{
    std::vector<double> series;
    ASSERT_EQ(ReadSeriesText(Write("s.txt", "1 1e999 2\n-1e999\n3,5e-999999 4"), series), FileReadStatus::Ok);
    // Numbers too large in either direction become missing but keep their place in the series. The
    // comma in "3,5e-999999" is a decimal comma, so that is one number, and being too small for a
    // double it becomes 0 rather than missing.
    EXPECT_EQ(series, (std::vector<double>{1, M, 2, M, 0, 4}));
}

TEST_F(SheetFileTest, TheWidestSheetThatLoadsSavesAndLoadsAgain)
{
    // 10,000 fields without a names row: the names row that Save writes must load too.
    ASSERT_EQ(files.LoadWorkSheet(Write("wide.dat", Fields(10000, true)), 1, 0), 1);
    ASSERT_EQ(store.GetNumColumns(), 10000);
    ASSERT_EQ(files.SaveWorkSheet(folder + "saved.dat", 0), 1);
    files.ClearSheet();
    ASSERT_EQ(files.LoadWorkSheet(folder + "saved.dat", 1, 0), 1);
    EXPECT_EQ(store.GetNumColumns(), 10000);
    // A count of one row shows that the saved names row came back as names and not as data.
    EXPECT_EQ(store.GetNumRows(), 1);
    for (long c : {1L, 5000L, 10000L}) {
        EXPECT_EQ(Column(c), Series{static_cast<double>(c)});
        EXPECT_EQ(std::string(store.GetColumnName(c)), "Item " + std::to_string(c));
    }
    EXPECT_TRUE(script.asked.empty());

    // One field more is refused, as one name more is, also when appended.
    EXPECT_EQ(files.LoadWorkSheet(Write("wider.dat", Fields(10001, true)), 1, 0), 0);
    EXPECT_EQ(files.LoadWorkSheet(Write("names.dat", Fields(10001, false) + "1\n"), 1, 0), 0);
    ASSERT_EQ(files.LoadWorkSheet(Write("one.dat", "1\n"), 1, 0), 1);
    // One column is already there, so 10,000 more would make 10,001. The limit applies to the sum,
    // not to the appended file alone.
    EXPECT_EQ(files.AppendWorkSheet(Write("rest.dat", Fields(10000, false) + "1\n"), 0), 0);
    EXPECT_EQ(script.asked, std::vector<std::string>(3, "Warning: Too many columns. Sorry."));
}

TEST_F(SheetFileTest, SplittingRefusesMoreColumnFilesThanTheSheetHasColumnsAndBinaryFiles)
{
    struct Case {
        const char* name;
        // A std::string, because the tables contain NUL bytes: the s suffix on the literal below
        // keeps the text after "\0", which a plain C string would lose.
        std::string table;
        const char* message;
    };
    // The splitter refuses a heading of 10,000 fields, a width that LoadWorkSheet accepts.
    const Case cases[] = {
        {"heading of 10,000 fields", Fields(10000, false) + "1\n", "Too many columns. Sorry."},
        {"NUL bytes", std::string(5000, '\0'), "File is not a table. Sorry."},
        {"NUL byte in the heading", "a\tb\0c\n1\t2\n"s, "File is not a table. Sorry."},
    };
    for (const Case& c : cases) {
        // Each case gets a folder of its own, so a count of one file afterwards means that only
        // the table itself is there.
        const std::string sub = testsupport::MakeTempFolder("split");
        const std::string table = sub + "table.txt";
        std::ofstream(table, std::ios::binary) << c.table;
        const SplitResult r = SplitTableFile(table);
        EXPECT_FALSE(r.ok) << c.name;
        EXPECT_EQ(r.message, c.message) << c.name;
        EXPECT_EQ(FilesIn(sub), 1u) << c.name << ": nothing written";
    }
}

TEST_F(SheetFileTest, SplittingCutsFieldsWhereItsFieldBufferEnds)
{
    const std::string sub = testsupport::MakeTempFolder("split");
    std::ofstream(sub + "t.txt", std::ios::binary) << "a\tb\n" + std::string(2000, 'x') + "\t2\n";
    const SplitResult r = SplitTableFile(sub + "t.txt");
    ASSERT_TRUE(r.ok) << r.message;
    // Of the 2,000 characters 499 are kept and the rest is dropped. None of it spills into the
    // next column, as b.txt still holds just its own value.
    EXPECT_EQ(testsupport::ReadFileText(sub + "a.txt"), std::string(499, 'x') + "\r\n");
    EXPECT_EQ(testsupport::ReadFileText(sub + "b.txt"), "2\r\n");
}

TEST_F(SheetFileTest, QltFileOfNulBytesIsNoTableAndLongNamesAreCut)
{
    QltImportResult r = ReadQltFile(Write("nul.csv", std::string(5000, '\0')));
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.messages, std::vector<std::string>{"File is not a table. Sorry."});
    // A single NUL in the heading is enough for refusal, even when a readable data row follows.
    r = ReadQltFile(Write("nul2.csv", "DATE:;A;B\0;C\n1.1.2024 10:30:00;1\n"s));
    EXPECT_FALSE(r.ok);

    r = ReadQltFile(Write("long.csv", "DATE:;" + std::string(100000, 'N') + ";B\n1.1.2024 10:30:00;1;2\n"));
    ASSERT_TRUE(r.ok);
    ASSERT_EQ(r.sheet.columns.size(), 8u);
    // Six columns come before the file's own, so its first name is at index 6. The name of 100,000
    // characters is cut to 59, and the B after it is still read as the next name.
    EXPECT_EQ(r.sheet.columns[6].name, std::string(59, 'N'));
    EXPECT_EQ(r.sheet.columns[7].name, "B");
}
