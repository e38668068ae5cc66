/*
 * Writes small text sheets to disk, loads them through files and compares what arrives in store
 * (cells, column names, title, current file) and the messages gathered in script.asked. The second
 * argument of LoadWorkSheet is 1 to replace the sheet without a question, the third is 1 to add
 * rows below the data. GetValue and GetColumnName count from 1, while SetCell and GetCell count
 * from 0. The last two tests call the number readers directly and hold them to strtod. Between
 * them, a test rewrites the file during a load through a process-wide test setting, which has to
 * be put back afterwards.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>

#include "numeric/missing_value.h"
#include "sheet/worksheet_number.h"
#include "sheet_file_fixture.h"

namespace {

// Tests compare cells with this by EXPECT_EQ, which relies on the missing value being equal to
// itself, as a NaN would not be.
constexpr double M = kMissingValue;
using Reader = SheetFileTest;

TEST_F(Reader, NamesRowIsThereUnlessTheFileStartsLikeANumber)
{
    struct Case {
        const char* text;
        bool names;
    };
    // A digit, a minus sign, a comma or a point at the very start makes the first line data. A
    // letter, a space or a tab there makes it a names row.
    const Case cases[] = {{"1\t2\n3", false}, {"-1\t2\n3", false}, {",5\t2\n3", false}, {".5\t2\n3", false},
                          {"a\tb\n3", true},  {" a\tb\n3", true},  {"\tb\n3", true}};
    for (const auto& c : cases) {
        files.ClearSheet();
        ASSERT_EQ(files.LoadWorkSheet(Write("n.dat", c.text), 1, 0), 1) << c.text;
        // The 3 stands in the second line, so it reaches row 1 only if the first line was taken as
        // names; otherwise row 1 holds 1, -1 or 0.5 and the 3 lands in row 2.
        EXPECT_EQ(store.GetValue(1, 1) == 3, c.names) << c.text;
        if (!c.names)
            EXPECT_STREQ(store.GetColumnName(1), "Item 1");
    }
    // The sheet still holds the last case, whose line starts with a tab: the empty first name
    // stays empty and is not replaced by "Item 1".
    EXPECT_STREQ(store.GetColumnName(1), "");
    EXPECT_STREQ(store.GetColumnName(2), "b");
}

TEST_F(Reader, NamesEachFollowedByATabStillStartDataInRowOne)
{
    // The tab after "second" opens a third, empty name. It must neither create a column nor push
    // the data down: the count stays 2 and the 1 and 2 land in row 1.
    ASSERT_EQ(files.LoadWorkSheet(Write("t.dat", "first\tsecond\t\r\n1\t2\r\n3\t4"), 1, 0), 1);
    EXPECT_STREQ(store.GetColumnName(1), "first");
    EXPECT_STREQ(store.GetColumnName(2), "second");
    EXPECT_STREQ(store.GetColumnName(3), "Item 3");
    EXPECT_EQ(Column(1), (Series{1, 3}));
    EXPECT_EQ(Column(2), (Series{2, 4}));
    EXPECT_EQ(store.GetNumColumns(), 2);
}

TEST_F(Reader, FieldValues)
{
    // One column per case; an empty field and a field of one space are missing.
    const std::string long201 = "1" + std::string(199, '0') + "5";  // the 201st character is dropped
    const std::string text = "a\tb\tc\td\te\tf\tg\th\ti\tj\tk\r\n"
                             "1,5\t \t\tabc\t-\t1,5E3\t 7\t+2\t0x10\t" + long201 + "\t9999,99\r\n"
                             "1.5\t-0,25\t3\t5x\t-,5\tinf\t1e999\t1e-999\t,\t2,5,7\t7";
    // Text without a number gives 0, not a missing cell. The long field keeps 200 characters, a 1
    // and 199 zeros, hence 1e199; with the 201st it would be about 1e200.
    const double row1[] = {1.5, M, M, 0, 0, 1500, 7, 2, 16, 1e199, 9999.99};
    // A number ends at the first character that cannot continue it, so 5x gives 5 and 2,5,7 gives
    // 2.5. Infinity and overflow (1e999) become missing, while underflow (1e-999) becomes 0.
    const double row2[] = {1.5, -0.25, 3, 5, -0.5, M, M, 0, 0, 2.5, 7};
    // Over a sheet cleared without asking, and into an empty one (no question).
    for (int clearWithoutAsking : {1, 0}) {
        files.ClearSheet();
        ASSERT_EQ(files.LoadWorkSheet(Write("v.dat", text), clearWithoutAsking, 0), 1);
        for (long c = 1; c <= 11; ++c) {
            EXPECT_EQ(store.GetValue(1, c), row1[c - 1]) << "column " << c << ", " << clearWithoutAsking;
            EXPECT_EQ(store.GetValue(2, c), row2[c - 1]) << "column " << c << ", " << clearWithoutAsking;
        }
    }
    EXPECT_TRUE(script.asked.empty());
}

TEST_F(Reader, LineEndsCrLfOrLfGiveTheSameSheet)
{
    // The blank line counts as a row of missing cells, but the line end after the last row opens
    // no further one, so three rows are expected.
    files.LoadWorkSheet(Write("lf.dat", "x\ty\n1\t2\n\n3\t4\n"), 1, 0);
    // Copies, taken before the second load replaces the sheet they came from.
    const Series x = Column(1), y = Column(2);
    files.LoadWorkSheet(Write("crlf.dat", "x\ty\r\n1\t2\r\n\r\n3\t4\r\n"), 1, 0);
    EXPECT_EQ(Column(1), x);
    EXPECT_EQ(Column(2), y);
    EXPECT_EQ(x, (Series{1, M, 3}));
    EXPECT_EQ(store.GetNumRows(), 3);
}

TEST_F(Reader, IndependentlyReadFixture)
{
    const std::string data = ZELVOX_TEST_DATA;
    ASSERT_EQ(files.LoadWorkSheet(data + "/mixed.dat", 1, 0), 1);
    std::ifstream expected(data + "/mixed.expected");
    std::string line;
    int cells = 0;
    // Expected lines are separated by tabs: either "names" and the column names in order, or
    // column, row and value. Lines that are empty or start with # are skipped.
    while (std::getline(expected, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        std::string a, b, value;
        std::getline(fields, a, '\t');
        if (a == "names") {
            for (long c = 1; std::getline(fields, value, '\t'); ++c)
                EXPECT_EQ(store.GetColumnName(c), value) << "column " << c;
            continue;
        }
        std::getline(fields, b, '\t');
        std::getline(fields, value, '\t');
        // The expected file gives the column before the row, the reverse of the order GetValue
        // takes.
        const long column = std::stol(a), row = std::stol(b);
        const double want = (value == "empty" || value == "missing") ? M : std::strtod(value.c_str(), nullptr);
        EXPECT_EQ(store.GetValue(row, column), want) << "row " << row << " column " << column << ": " << value;
        ++cells;
    }
    // If the expected file could not be opened, the loop would not run and nothing would be
    // compared; this count makes that a failure. A full sheet of 6 columns and 40 rows has 240
    // cells.
    EXPECT_GT(cells, 200);
    EXPECT_EQ(store.GetNumColumns(), 6);
    EXPECT_EQ(store.GetNumRows(), 40);
}

TEST_F(Reader, AskingModeKeepsTheSheetOnNoAndReplacesItOnYes)
{
    ASSERT_EQ(files.LoadWorkSheet(Write("old.dat", "old\n1\n2\n3"), 0, 0), 1);  // empty sheet: no question
    EXPECT_TRUE(script.asked.empty());
    const std::string fresh = Write("new.dat", "new\n7");
    // One answer is used per question: the first load is turned down and returns 0 with the sheet
    // untouched, the second is allowed.
    script.answers = {false, true};
    EXPECT_EQ(files.LoadWorkSheet(fresh, 0, 0), 0);
    EXPECT_EQ(Column(1), (Series{1, 2, 3}));
    EXPECT_EQ(store.CurrentFile(), folder + "old.dat");
    EXPECT_EQ(files.LoadWorkSheet(fresh, 0, 0), 1);
    EXPECT_EQ(Column(1), (Series{7}));
    EXPECT_STREQ(store.GetColumnName(1), "new");
    EXPECT_EQ(script.asked, std::vector<std::string>(2, "Warning? Work-sheet is not empty. Override?"));
    EXPECT_EQ(store.CurrentFile(), fresh);
}

TEST_F(Reader, AppendRowsModeFillsBelowTheDataAndLeavesTheSheetUntitled)
{
    const std::string first = Write("a.dat", "p\tq\n1\t2\n3\t4");
    ASSERT_EQ(files.LoadWorkSheet(first, 0, 0), 1);
    store.SetCell(0, 4, 9);  // column 5 holds one value that an empty field must not touch
    // The two old rows end at row 2, so 5 and 7 go to rows 3 and 4. The empty field after 5 leaves
    // row 3 of column 2 missing, and the names in the new file replace the old ones.
    ASSERT_EQ(files.LoadWorkSheet(Write("b.dat", "r\ts\n5\t\n7\t8"), 0, 1), 1);
    EXPECT_EQ(Column(1), (Series{1, 3, 5, 7}));
    EXPECT_EQ(Column(2), (Series{2, 4, M, 8}));
    EXPECT_STREQ(store.GetColumnName(1), "r");
    EXPECT_EQ(store.GetValue(1, 5), 9);
    EXPECT_TRUE(script.asked.empty());
    EXPECT_EQ(store.Untitled(), 1);
    EXPECT_EQ(store.Modified(), 1);
    // The sheet now counts as untitled and modified, yet the path of the first file is kept.
    EXPECT_EQ(store.CurrentFile(), first);
    EXPECT_EQ(store.Title(), "Zelvox - not saved");
}

TEST_F(Reader, AppendWorkSheetPlacesColumnsRightOfTheLast)
{
    ASSERT_EQ(files.LoadWorkSheet(Write("a.dat", "p\tq\n1\t2\n3\t4"), 0, 0), 1);
    // With 0 the new columns start in row 1, so 5 and 6 stand beside the first row of the old
    // data.
    ASSERT_EQ(files.AppendWorkSheet(Write("b.dat", "r\ts\n5\t6"), 0), 1);
    EXPECT_EQ(Column(3), (Series{5}));
    EXPECT_EQ(Column(4), (Series{6}));
    EXPECT_STREQ(store.GetColumnName(3), "r");
    EXPECT_STREQ(store.GetColumnName(4), "s");
    // With 1 the new column starts below the longest one: two rows are filled, so 7 goes to row 3
    // with two missing cells above it. Its default name follows its place in the sheet, "Item 5",
    // not its place in the file.
    ASSERT_EQ(files.AppendWorkSheet(Write("c.dat", "7\n8"), 1), 1);  // below the existing rows
    EXPECT_EQ(Column(5), (Series{M, M, 7, 8}));
    EXPECT_STREQ(store.GetColumnName(5), "Item 5");
    EXPECT_EQ(store.Title(), "Zelvox - not saved");
    EXPECT_EQ(store.Untitled(), 1);
    EXPECT_EQ(store.CurrentFile(), folder + "a.dat");
}

TEST_F(Reader, FailedReadsSayWhyAndKeepEverything)
{
    ASSERT_EQ(files.LoadWorkSheet(Write("keep.dat", "k\n1\n2"), 0, 0), 1);
    const std::string title = store.Title();
    // One field and 10,000 more make 10,001 columns. The names string below has as many names over
    // a single data column, so the limit must hold for the names row too.
    std::string wide = "1";
    for (int i = 1; i < 10001; ++i)
        wide += "\t1";
    std::string names = "n";
    for (int i = 1; i < 10001; ++i)
        names += "\tn";
    struct Case {
        std::string path;
        std::vector<std::string> messages;
    };
    // Folder alone is a directory, not a file. The two strings with NUL bytes are given their
    // length of 9, because building them from a plain C string would stop at the first NUL. "\x7F"
    // is set apart from "ELF" because E is a hex digit and would be read into the escape.
    const std::vector<Case> cases = {
        {folder + "absent.dat", {"Warning: File could not be opened. Sorry."}},
        {folder, {"Warning: File could not be opened. Sorry."}},
        {Write("empty.dat", ""), {"Warning: File is empty. Sorry."}},
        {Write("wide.dat", wide), {"Warning: Too many columns. Sorry."}},
        {Write("names.dat", names + "\n1"), {"Warning: Too many columns. Sorry."}},
        // Binary data: NUL bytes in the first block, before or after a sound line.
        {Write("binary.dat", std::string("\x7F" "ELF\x02\x01\0\0\x10", 9)), {"Warning: File is not a work sheet. Sorry."}},
        {Write("nul.dat", std::string("a\tb\n1\t2\n\0", 9)), {"Warning: File is not a work sheet. Sorry."}},
    };
    for (const auto& c : cases) {
        // Modes 0 and 1 are passed on as the second argument of LoadWorkSheet; mode 2 runs
        // AppendWorkSheet instead.
        for (int mode = 0; mode < 3; ++mode) {
            script.asked.clear();
            // A question about replacing the sheet is answered with yes, so the old sheet has to
            // survive a failed read even when the user has agreed to lose it.
            script.answers = {true};
            const int result = mode == 2 ? files.AppendWorkSheet(c.path, 0) : files.LoadWorkSheet(c.path, mode, 0);
            EXPECT_EQ(result, 0) << c.path;
            // Questions start with "Warning?" and notices with "Warning:". Dropping the questions
            // lets one list of messages serve for the three modes.
            std::erase_if(script.asked, [](const std::string& s) { return s.starts_with("Warning?"); });
            EXPECT_EQ(script.asked, c.messages) << c.path << " mode " << mode;
            EXPECT_EQ(Column(1), (Series{1, 2})) << c.path;
            EXPECT_STREQ(store.GetColumnName(1), "k");
            EXPECT_EQ(store.GetNumColumns(), 1);
            EXPECT_EQ(store.CurrentFile(), folder + "keep.dat");
            EXPECT_EQ(store.Title(), title);
            EXPECT_EQ(store.Untitled(), 0);
        }
    }
}

// Files written on Linux are UTF-8; the program's own files Windows-1252.
// Both give the same names, and so does a UTF-8 file with a byte-order mark.
TEST_F(Reader, NamesOfUtf8AndWindows1252FilesReadAlike)
{
    // The literal is split before the e, which is a hex digit and would otherwise be read as part
    // of \x9F.
    const std::string size = "Gr\xC3\xB6\xC3\x9F" "e";  // Größe
    const std::string euro = "\xE2\x82\xAC";
    // 70 signs of three bytes each. The name is expected to be cut to 59 characters, which is 177
    // bytes, so the limit counts characters and the cut does not fall inside one.
    std::string longName;
    for (int i = 0; i < 70; ++i)
        longName += euro;
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<std::string> names;  // empty: no names row
    };
    // The byte \xB0 in the data line is not valid UTF-8 there, so the whole file, names included,
    // counts as Windows-1252: the two bytes of ö then read as two characters, Ã and ¶. A
    // byte-order mark has to be passed over before the first character decides whether there is a
    // names row.
    const Case cases[] = {
        {"Windows-1252", "Gr\xF6\xDF" "e\t\x80 1\r\n1\t2\r\n", {size, euro + " 1"}},
        {"UTF-8", size + "\t" + euro + " 1\n1\t2\n", {size, euro + " 1"}},
        {"byte-order mark", "\xEF\xBB\xBF" + size + "\t" + euro + " 1\n1\t2\n", {size, euro + " 1"}},
        {"byte-order mark before numbers", "\xEF\xBB\xBF" "1\t2\n", {}},
        {"a Windows-1252 byte further on", size + "\tb\n1\xB0\t2\n", {"Gr\xC3\x83\xC2\xB6\xC3\x83\xC5\xB8" "e", "b"}},
        {"long UTF-8 name", longName + "\tb\n1\t2\n", {longName.substr(0, 59 * euro.size()), "b"}},
    };
    for (const Case& c : cases) {
        files.ClearSheet();
        ASSERT_EQ(files.LoadWorkSheet(Write("enc.dat", c.bytes), 1, 0), 1) << c.what;
        EXPECT_EQ(Column(1).front(), 1.0) << c.what;
        EXPECT_EQ(Column(2).front(), 2.0) << c.what;
        for (std::size_t k = 0; k < c.names.size(); ++k)
            EXPECT_EQ(store.GetColumnName(static_cast<long>(k) + 1), c.names[k]) << c.what;
        if (c.names.empty())
            EXPECT_STREQ(store.GetColumnName(1), "Item 1") << c.what;
    }
}

TEST_F(Reader, RowsBeyondTheLimitAreRefused)
{
    // The data end one row short of the limit, so there is room for exactly one more.
    store.SetCell(kMaxRows - 2, 0, 1);  // data end at row 999,999
    // Two rows do not fit, with or without a line end after the last one.
    for (const char* text : {"1\n2\n", "1\n2"}) {
        script.asked.clear();
        EXPECT_EQ(files.LoadWorkSheet(Write("rows.dat", text), 0, 1), 0) << text;
        EXPECT_EQ(script.asked, (std::vector<std::string>{"Warning: Too many rows. Sorry."}));
        // The first of the two rows would have fitted, but a refused load must not leave it
        // behind.
        EXPECT_EQ(store.GetCell(kMaxRows - 1, 0), M);
    }
    // The line end after 5 must not be counted as a second row, or this load would be refused as
    // well.
    EXPECT_EQ(files.LoadWorkSheet(Write("one.dat", "5\n"), 0, 1), 1);  // exactly the last row
    EXPECT_EQ(store.GetCell(kMaxRows - 1, 0), 5);
}

TEST_F(Reader, ProgressMovesOnlyWhenItsPercentageChanges)
{
    std::string text = "v\n";
    // About 3 MB, in lines of ten bytes, makes the load long enough for the percentage to move
    // step by step.
    while (text.size() < (3u << 20))
        text += "1234,5678\n";
    std::vector<int> positions;
    std::vector<std::string> opened;
    int closed = 0;
    files.progress.open = [&](const std::string& m) { opened.push_back(m); };
    files.progress.setPosition = [&](int p) { positions.push_back(p); };
    files.progress.close = [&] { ++closed; };
    ASSERT_EQ(files.LoadWorkSheet(Write("long run.1.dat", text), 1, 0), 1);
    // The dialog shows the file name up to its first point, without the folder: "long run.1.dat"
    // becomes "long run".
    EXPECT_EQ(opened, (std::vector<std::string>{"Loading data from: long run"}));
    EXPECT_EQ(closed, 1);
    ASSERT_FALSE(positions.empty());
    EXPECT_EQ(positions.back(), 100);
    // Strictly rising positions rule out both a repeated percentage and a step back.
    for (std::size_t i = 1; i < positions.size(); ++i)
        EXPECT_LT(positions[i - 1], positions[i]);
    files.LoadWorkSheet(folder + "absent.dat", 1, 0);  // no dialog for a file that cannot be read
    EXPECT_EQ(opened.size(), 1u);
}

// What a load left: its result, what it said, and the sheet after it.
struct LoadOutcome {
    int result = 0;
    std::vector<std::string> said;
    std::vector<Series> columns;
    std::vector<std::string> names;
    std::string title;
    std::string currentFile;
    // Compares member by member. Cells are compared as doubles, so missing ones match only because
    // the missing value equals itself.
    bool operator==(const LoadOutcome&) const = default;
};

// Another program writes the file while File > Open reads it in one pass (a
// logger adding rows, an editor or a sync client writing it anew in place).
// The load gives what opening the file as it then is gives, or it is refused
// with a message and the open sheet stays; part of a file is never shown as
// the file.
TEST_F(Reader, AFileWrittenWhileItLoadsInOnePassLoadsAsItNowIsOrNotAtAll)
{
    std::string whole = "a\tb\n";
    while (whole.size() < 1200000)
        whole += "1234,5\t-6,25\n";
    // Turning every 4 into a 7 keeps the length, 1234,5 becoming 1237,5, so the size of the file
    // cannot give the change away.
    std::string other = whole;  // as long, other values
    std::replace(other.begin(), other.end(), '4', '7');
    const std::string row = "9\t9\n";
    const std::string path = folder + "changing.dat";
    const auto put = [&](const std::string& bytes) { Write("changing.dat", bytes); };
    // Messages are cleared first, so said holds only those of this load. The sheet is read back
    // even after a refusal, to show what was left in place.
    const auto load = [&](const std::string& file) {
        LoadOutcome out;
        script.asked.clear();
        out.result = files.LoadWorkSheet(file, 1, 0);
        out.said = script.asked;
        for (long c = 1; c <= store.GetNumColumns(); ++c) {
            out.columns.push_back(store.ColumnArray(c));
            out.names.push_back(store.GetColumnName(c));
        }
        out.title = store.Title();
        out.currentFile = store.CurrentFile();
        return out;
    };

    int step = 0;  // of the writer, in each case
    // The writers share step by reference and use it to act once per stage; it has to be 0 again
    // before each load under test.
    const struct {
        const char* what;
        std::function<void(bool atEnd)> write;  // after each read
        const char* refusal;                    // nullptr: as the file now opens
    } cases[] = {
        {"cut short, the rest written after the reader met its end",
         [&](bool atEnd) {
             // The first read is followed by the cut. The rest comes only once the reader has met
             // the end of the half file, when it could wrongly take that half for the whole.
             if (step == 0)
                 put(whole.substr(0, whole.size() / 2)), ++step;
             else if (step == 1 && atEnd)
                 put(whole + row), ++step;
         },
         nullptr},
        {"emptied, then written anew after the reader met its end",
         [&](bool atEnd) {
             if (step == 0)
                 put(""), ++step;
             else if (step == 1 && atEnd)
                 put(other + row), ++step;
         },
         nullptr},
        {"written anew in place, as long as before",
         [&](bool) {
             if (step++ == 0) {
                 put(other);
                 // Two writes within one tick of the file system's clock may
                 // get the same time; this one gets a time of its own.
                 std::filesystem::last_write_time(path,
                                                  std::filesystem::last_write_time(path) - std::chrono::seconds(10));
             }
         },
         nullptr},
        {"emptied",
         [&](bool) {
             if (step++ == 0)
                 put("");
         },
         nullptr},
        {"a row added whenever the reader meets its end",
         [&](bool atEnd) {
             // The file grows each time its end is met, so the reader cannot find it unchanged; it
             // has to give up with a message instead of trying forever.
             if (atEnd)
                 std::ofstream(path, std::ios::binary | std::ios::app) << row;
         },
         "Warning: File changed while it was read. Sorry."},
    };
    const std::string keep = Write("keep.dat", "k\n1\n2");
    for (const auto& c : cases) {
        // Every case starts from the same small sheet, whose state is also what a refused load
        // must leave.
        const LoadOutcome kept = load(keep);
        ASSERT_EQ(kept.result, 1);
        put(whole);
        step = 0;
        // One block selects the reading in a single pass, which calls the writer after each read.
        WorkSheetParallelism onePass;
        onePass.blocks = 1;
        onePass.afterOnePassRead = c.write;
        SetWorkSheetParallelismForTesting(onePass);
        const LoadOutcome got = load(path);
        // Put back before the next load; otherwise the writer would go on changing the file during
        // the loads that serve as the measure.
        SetWorkSheetParallelismForTesting(WorkSheetParallelism());
        if (c.refusal) {
            // Only the result and the message may differ from the state before; columns, names,
            // title and current file must be the kept ones.
            LoadOutcome refused = kept;
            refused.result = 0;
            refused.said = {c.refusal};
            EXPECT_TRUE(got == refused) << c.what << ": " << got.result << " " << ::testing::PrintToString(got.said);
            continue;
        }
        // Both loads have to start from the same sheet. For the emptied file the load is refused
        // and the earlier sheet stays, so the outcomes agree only if that sheet is keep.dat both
        // times.
        load(keep);
        const LoadOutcome afresh = load(path);
        EXPECT_TRUE(got == afresh) << c.what << ": " << got.result << " " << ::testing::PrintToString(got.said)
                                   << " rows " << (got.columns.empty() ? 0 : got.columns[0].size()) << ", afresh "
                                   << (afresh.columns.empty() ? 0 : afresh.columns[0].size());
    }
}

TEST(WorkSheetNumber, ParsesTheLeadingNumberAsStrtodInTheCLocale)
{
    const char* texts[] = {"1.5", "-0.25", "1e5", "1.5e-3x", ".5", "5.", "  3", "+2", "0x1p3", "abc",
                           "-", "1e999", "1e-999", "123456789012345678901234567890", "4.9e-324", "-0"};
    for (const char* t : texts) {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%s", t);
        const double want = std::strtod(t, nullptr);  // the test program runs in the C locale
        const double got = ParseLeadingNumber(buffer, std::strlen(t));
        // Since -0 equals 0, the comparison of values below would miss a lost sign. Infinity is
        // expected for 1e999 here, whereas a loaded field with that text becomes a missing cell.
        EXPECT_EQ(std::signbit(got), std::signbit(want)) << t;
        EXPECT_EQ(got, want) << t;
    }
}

// The length of the plain field that begins line, by the rule written out
// plainly (0: the field is left to the general parse).
std::size_t PlainFieldLength(const std::string& line)
{
    const std::size_t start = line.compare(0, 1, "-") == 0 ? 1 : 0;
    // The search gives npos when digits run to the end of the line; the minimum turns that into
    // the line's length.
    std::size_t end = std::min(line.find_first_not_of("0123456789", start), line.size());
    std::string digits = line.substr(start, end - start);
    if (end < line.size() && (line[end] == ',' || line[end] == '.')) {
        const std::size_t fractionEnd = std::min(line.find_first_not_of("0123456789", end + 1), line.size());
        digits += line.substr(end + 1, fractionEnd - end - 1);
        end = fractionEnd;
    }
    // Whole numbers up to 2^53 are exact in a double: 9007199254740992 is taken, 9007199254740993
    // is not. The count of digits, leading zeros included, is tested first because 19 digits
    // always fit the 64 bits of stoull and 20 may not.
    if (digits.empty() || digits.size() > 19 || std::stoull(digits) > (1ull << 53))
        return 0;
    // A tab, a line feed or a carriage return with its line feed ends a plain field. A lone
    // carriage return does not, nor does the end of the bytes, after which more of the field might
    // follow.
    const std::string after = line.substr(end, 2);
    return after.compare(0, 1, "\t") == 0 || after.compare(0, 1, "\n") == 0 || after == "\r\n" ? end : 0;
}

// Fields of the plain form that the reader takes at once give the double
// that strtod gives; any other field is left to the general parse. The
// fields end in every way, and the bytes after them are short (the end of a
// read) or long and of any value (where eight bytes are read at a time).
TEST(WorkSheetNumber, PlainFieldsReadAsStrtodReadsThem)
{
    // The fixed seed gives the same fields on every run, so a failure can be repeated.
    std::mt19937_64 rng(46);
    const char* ends[] = {"\t", "\n", "\r\n", "\t", "\n", "\r\n", "\r", "\r7", ":", "/", "x", " ", ",5", "-", "\xFA", "\xFF", ""};
    int taken = 0, takenShort = 0;
    for (int i = 0; i < 400000; ++i) {
        std::string field = rng() % 2 ? "-" : "";
        // Up to 11 digits on either side of the separator, so that some fields pass the limits of
        // 2^53 and of 19 digits.
        const int whole = static_cast<int>(rng() % 12), decimals = static_cast<int>(rng() % 12);
        for (int k = 0; k < whole; ++k)
            field += static_cast<char>('0' + rng() % 10);
        if (rng() % 3) {
            field += rng() % 2 ? ',' : '.';
            for (int k = 0; k < decimals; ++k)
                field += static_cast<char>('0' + rng() % 10);
        }
        std::string line = field + ends[rng() % std::size(ends)];
        // After an empty ending these bytes may carry the field on, which is why the expected
        // length is worked out from the whole line and not from field.
        for (int k = rng() % 2 ? 1 : 24; k > 0; --k)
            line += static_cast<char>(rng() % 3 ? '0' + rng() % 10 : rng() % 256);
        double got = -1;
        const std::size_t length =
            ReadPlainNumberField(reinterpret_cast<const unsigned char*>(line.data()), line.size(), got);
        ASSERT_EQ(length, PlainFieldLength(line)) << line;
        // Told where the field ends, the short form gives the same double,
        // or leaves the field to the full reading.
        const std::size_t end = line.find_first_of("\t\n\r");
        if (end != std::string::npos) {
            // Gives the short form 32 further bytes to read past the field. They are digits, so
            // one taken in by mistake would change the value.
            std::string padded = line + std::string(32, '7');
            double shortValue = -1;
            if (ReadShortNumberField(reinterpret_cast<const unsigned char*>(padded.data()), end, shortValue)) {
                ++takenShort;
                // The short form may take a field only if the full reading takes it too, up to the
                // same end; a lone carriage return therefore has to be turned down.
                ASSERT_EQ(length, end) << line;
                // Compares the bits, so that -0 and 0 count as different.
                ASSERT_EQ(std::memcmp(&shortValue, &got, sizeof got), 0) << line;
            }
        }
        if (length == 0)
            continue;
        ++taken;
        // In the C locale strtod knows only the point, so a comma would cut the number short.
        std::string c = line.substr(0, length);
        std::replace(c.begin(), c.end(), ',', '.');
        const double want = std::strtod(c.c_str(), nullptr);
        ASSERT_EQ(std::memcmp(&got, &want, sizeof got), 0) << c << ": " << got << " instead of " << want;
    }
    EXPECT_GT(taken, 100000);
    // A short form that refused everything would pass the checks in the loop; this minimum shows
    // that it really takes fields.
    EXPECT_GT(takenShort, 50000);
    struct Case {
        const char* text;
        std::size_t length;  // 0: left to the general parse
    };
    // "1,5" is left because nothing ends it, and "1,5\r" because the line feed that should follow
    // is not there yet. "5." and ",5" are plain, since digits on one side of the separator are
    // enough.
    const Case cases[] = {{"1,5\t", 3},   {"-0\n", 2},  {"5.\t", 2},   {",5\t", 2},    {"9007199254740992\t", 16},
                          {"-\t", 0},     {",\t", 0},   {"\t", 0},     {"1,5", 0},      {"1,5\r", 0},
                          {"1,5\r7\t", 0}, {"1,5 \t", 0}, {"+2\t", 0},   {"1e5\t", 0},    {"1,5,7\t", 0},
                          {"0x10\t", 0},  {"9007199254740993\t", 0},      {"12345678901234567890\t", 0}};
    for (const Case& c : cases) {
        double value = 0;
        EXPECT_EQ(ReadPlainNumberField(reinterpret_cast<const unsigned char*>(c.text), std::strlen(c.text), value),
                  c.length)
            << c.text;
    }
}

}  // namespace
