/*
 * Checks how a questionnaire export becomes a sheet: the time stamp at the start of a row is split
 * into six leading columns, and the item values follow from column index 6. The tests run the
 * reader on a handmade export and on small texts written to a temporary folder, then compare
 * names, cells, messages and the proposed output path. The time stamp parser and the file name
 * helpers are also called directly, so their edge cases don't need a whole export.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "sheet/QltImport.h"
#include "sheet/SafeFileName.h"
#include "sheet/sheet_title.h"
#include "support/test_support.h"

namespace {

// Compared with EXPECT_EQ below, which works only because the missing value equals itself; a NaN
// would not.
const double M = kMissingValue;

// The folder must end with its separator, since the name is appended as it is. The unnamed stream
// closes at the end of its statement, so the text is on disk before the path is returned; a file
// of the same name is overwritten.
std::string WriteText(const std::string& folder, const std::string& name, const std::string& text)
{
    const std::string path = folder + name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

}  // namespace

TEST(QltImport, HandmadeExportGivesStampsItemsAndCleanedRows)
{
    const std::string path = ZELVOX_TEST_DATA "/qlt_mood_anna.csv";
    std::vector<int> percents;
    const QltImportResult r = ReadQltFile(path, [&](int p) { percents.push_back(p); });
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.userName, "Anna");
    EXPECT_EQ(r.questionnaire, "Mood");
    EXPECT_EQ(r.outputPath, ZELVOX_TEST_DATA "/Mood_-_Anna.dat");
    EXPECT_TRUE(r.askBeforeFirstSave);
    ASSERT_FALSE(percents.empty());
    EXPECT_EQ(percents.back(), 100);

    // The first six names belong to the time stamp. The last one carries its own position counted
    // from 1: index 13 gives "Item 14".
    const std::vector<std::string> names = {"Interp", "Tag",   "Monat", "Jahr",  "Stunde", "Minute", "Mood",
                                            "Energy", "COMMENT", "Stress", "Schl\u00e4frigkeit", "Pain", "Remark COMMENT",
                                            "Item 14"};
    // Fatal on a mismatch, because the loops below index the columns by the expected size.
    ASSERT_EQ(r.sheet.columns.size(), names.size());
    for (std::size_t c = 0; c < names.size(); ++c)
        EXPECT_EQ(r.sheet.columns[c].name, names[c]);

    // Interpolated rows at both ends and the row without a time stamp are gone;
    // the interpolated row in the middle stays; a minute that no separator ends is -1;
    // a clock time in an item column is a value, not a second time stamp.
    const std::vector<std::vector<double>> rows = {
        {0, 13, 3, 2010, 10, 30, 3.5, 4, M, 5, M, 6, M, M},
        {1, 14, 3, 2010, 10, 30, 2, 2, M, 2, 2, 2, M, M},
        {0, 15, 3, 2010, 10, -1, 1, 1, M, 1, 1, 1, M, 99},
        {0, 16, 3, 2010, 9, 15, 4, M, 0, 10, 2, 3, M, M},
    };
    ASSERT_EQ(r.sheet.RowCount(), rows.size());
    for (std::size_t row = 0; row < rows.size(); ++row)
        for (std::size_t c = 0; c < names.size(); ++c)
            EXPECT_EQ(r.sheet.Cell(row, c), rows[row][c]) << "row " << row << " column " << names[c];
}

TEST(QltImport, TimeStampRule)
{
    struct Case {
        const char* field;
        bool stamp;
        double parts[6];
    };
    // Parts are the leading x as 1 or 0, then day, month, year, hour and minute. A number counts
    // only once a separator ends it: in "13.03.2010 10:30" nothing follows 30, so the minute stays
    // -1. The texts accepted as stamps have at least three separators, the refused ones at most
    // two. 9e18 still fits a 64-bit integer and is kept; 1e19 does not and makes the date and time
    // parts missing, while the x flag survives.
    const Case cases[] = {
        {"x13.03.2010 10:30:00", true, {1, 13, 3, 2010, 10, 30}},
        {"13.03.2010 10:30", true, {0, 13, 3, 2010, 10, -1}},
        {"13.03.2010", false, {0, 13, 3, -1, -1, -1}},
        {"3.5", false, {0, 3, -1, -1, -1, -1}},
        {"1.2.3.4.5.6.7", true, {0, 1, 2, 3, 4, 5}},
        // A part without a whole number makes the whole time stamp missing.
        {"1e999 1.1.2024", true, {0, M, M, M, M, M}},
        {"xnan.1.2024 10:30:00", true, {1, M, M, M, M, M}},
        {"1.1.1e19 10:30:00", true, {0, M, M, M, M, M}},
        {"1.1.-1e999 10", true, {0, M, M, M, M, M}},
        {"1.1.9e18 10:30:00", true, {0, 1, 1, 9e18, 10, 30}},
    };
    for (const Case& c : cases) {
        // Left unset on purpose: the parser has to fill all six parts, even when it returns false.
        double parts[6];
        EXPECT_EQ(ParseQltTimeStamp(c.field, parts), c.stamp) << c.field;
        for (int k = 0; k < 6; ++k)
            EXPECT_EQ(parts[k], c.parts[k]) << c.field << " part " << k;
    }
}

TEST(QltImport, OutputNameFromTheFileIsAPlainFileNameBesideTheExport)
{
    const std::string folder = testsupport::MakeTempFolder("qlt");
    struct Case {
        const char* header;
        const char* name;
    };
    // Questionnaire and user are joined by " - ", whose spaces become underscores. Slashes and
    // backslashes become underscores too and leading dots go, so "../../etc/passwd" ends as
    // "_.._etc_passwd". A name with nothing left, or no key at all, becomes "unknown".
    const Case cases[] = {
        {"UserName:;../../etc/passwd;\nQUESTIONNAIRE:;a/b\\c;\n", "a_b_c_-__.._etc_passwd.dat"},
        {"QUESTIONNAIRE:;...;\n", "unknown_-_unknown.dat"},
        {"no keys at all\n", "unknown_-_unknown.dat"},
    };
    for (const Case& c : cases) {
        const std::string path =
            WriteText(folder, "export.csv", std::string(c.header) + "DATE:;A\n01.02.2003 04:05:06;7\n");
        const QltImportResult r = ReadQltFile(path);
        ASSERT_TRUE(r.ok) << c.header;
        EXPECT_EQ(r.outputPath, folder + c.name) << c.header;
        EXPECT_EQ(r.sheet.Cell(0, 6), 7.0);
    }
}

TEST(QltImport, LimitsAndUnreadableFilesFailWithNothingRead)
{
    const std::string folder = testsupport::MakeTempFolder("qlt");
    std::string names = "DATE:;";
    for (int i = 0; i < 9993; ++i)
        names += "n;";
    // 6 fixed columns and 9993 names fill 9999 columns.
    QltImportResult r = ReadQltFile(WriteText(folder, "a.csv", names + "\n"));
    EXPECT_TRUE(r.ok);
    // The last name counts although only the line end closes it, which makes 10000 columns.
    r = ReadQltFile(WriteText(folder, "b.csv", names + "one more\n"));
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.messages, std::vector<std::string>{"Too many columns. Sorry."});
    EXPECT_TRUE(r.sheet.columns.empty());

    // The limit holds for data rows as well: one name, but 6 + 9995 = 10001 cells in the row.
    std::string wide = "DATE:;A\n01.02.2003 04:05:06";
    for (int i = 0; i < 9995; ++i)
        wide += ";1";
    r = ReadQltFile(WriteText(folder, "c.csv", wide + "\n"));
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.messages, std::vector<std::string>{"Too many columns. Sorry."});

    // 999999 rows are the most accepted; the second file adds a single row to the same text.
    std::string tall = "DATE:;A\n";
    for (int i = 0; i < 999999; ++i)
        tall += "1.1.2000 1:1;5\n";
    r = ReadQltFile(WriteText(folder, "d.csv", tall));
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.sheet.RowCount(), 999999u);
    r = ReadQltFile(WriteText(folder, "e.csv", tall + "1.1.2000 1:1;5\n"));
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.messages, std::vector<std::string>{"Too many rows. Sorry."});

    EXPECT_FALSE(ReadQltFile(folder + "missing.csv").ok);
    EXPECT_FALSE(ReadQltFile(WriteText(folder, "empty.csv", "")).ok);
}

TEST(SafeFileName, PlainUniqueNames)
{
    EXPECT_EQ(SafeFileName("  ..hidden. ", "x"), "hidden");
    EXPECT_EQ(SafeFileName("a\tb|c", "x"), "a_b_c");
    EXPECT_EQ(SafeFileName("...", "x"), "x");
    EXPECT_EQ(SafeFileName(std::string(300, 'k'), "x").size(), 200u);
    // Shared by the calls below: each name given out is recorded here, and case is ignored, so "A"
    // after "a" becomes "A_2". The optional fourth argument is a further name to avoid.
    std::set<std::string> taken;
    EXPECT_EQ(UniqueFileName("a", ".txt", taken), "a.txt");
    EXPECT_EQ(UniqueFileName("A", ".txt", taken), "A_2.txt");
    EXPECT_EQ(UniqueFileName("src", ".txt", taken, "SRC.txt"), "src_2.txt");
    EXPECT_EQ(FolderOf("/d/e.f/name.csv"), "/d/e.f/");
}
