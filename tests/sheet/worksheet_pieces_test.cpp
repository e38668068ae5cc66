// The reader and writer that cut a file into pieces for worker threads give
// the same table and the same bytes as one pass over the file.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "numeric/missing_value.h"
#include "numeric/text_encoding.h"
#include "sheet/separator_counts.h"
#include "sheet/worksheet_reader.h"
#include "sheet_file_fixture.h"

namespace {

using WorkSheetPieces = SheetFileTest;

WorkSheetParallelism Pieces(unsigned blocks)
{
    WorkSheetParallelism setting;
    setting.blocks = blocks;
    setting.threadedFromBytes = 0;
    setting.readBytes = 4093;  // reads that end anywhere: in fields, lines and line ends
    setting.rowsPerBlock = 7;
    return setting;
}

// Cells equal bit for bit, NaN (a cell the file leaves empty) included.
void ExpectSameTable(const WorkSheetTable& a, const WorkSheetTable& b, const std::string& what)
{
    EXPECT_EQ(a.hasNames, b.hasNames) << what;
    EXPECT_EQ(a.names, b.names) << what;
    ASSERT_EQ(a.columns.size(), b.columns.size()) << what;
    for (std::size_t c = 0; c < a.columns.size(); ++c) {
        ASSERT_EQ(a.columns[c].size(), b.columns[c].size()) << what << " column " << c;
        // An empty column may have no storage at all, which memcmp must not see.
        EXPECT_TRUE(a.columns[c].empty() ||
                    std::memcmp(a.columns[c].data(), b.columns[c].data(), a.columns[c].size() * sizeof(double)) == 0)
            << what << " column " << c;
    }
}

// About 700 KB: ragged rows (a few reach far right, some are empty), empty
// and blank fields, decimal commas, CR LF and LF, a lone CR inside a row.
std::string RaggedText(bool names)
{
    std::mt19937 rng(11);
    // Without names the file starts like a number.
    std::string text = names ? "Zeit\tPuls\t\tGr\xF6\xDF" "e\r\n" : "0\t";
    for (int row = 0; row < 40000; ++row) {
        const int fields = row % 4999 == 0 ? 40 : row % 101 == 0 ? 0 : 1 + static_cast<int>(rng() % 6);
        for (int f = 0; f < fields; ++f) {
            if (f > 0)
                text += '\t';
            const unsigned kind = rng() % 10;
            if (kind == 0)
                continue;  // empty: leaves the cell
            if (kind == 1)
                text += ' ';  // blank: missing
            else
                text += std::to_string(static_cast<int>(rng() % 20000) - 10000) + "," + std::to_string(rng() % 1000);
        }
        if (row % 500 == 7)
            text += '\r';
        text += row % 3 == 0 ? "\n" : "\r\n";
    }
    text += "1,5\t2";  // the last row without a line end
    return text;
}

// About 600 KB in the shape of the program's own files: every row as wide
// as the first (a few shorter), empty and blank fields, a column that ends
// early and one that stays empty, fields that need the general parse.
std::string RegularText()
{
    std::mt19937 rng(13);
    std::string text = "a\tb\tc\td\te\tf\r\n";
    for (int row = 0; row < 40000; ++row) {
        const int fields = row > 0 && row % 997 == 0 ? 2 : 6;
        for (int f = 0; f < fields; ++f) {
            if (f > 0)
                text += '\t';
            const unsigned kind = rng() % 20;
            if (f == 3 || (f == 5 && row > 39000) || kind == 0)
                continue;  // empty: leaves the cell
            if (kind == 1)
                text += ' ';
            else if (kind == 2)
                text += "1,5e3";
            else if (kind == 3)
                text += "12345678901234567890,5";
            else
                text += std::to_string(static_cast<int>(rng() % 2000) - 1000) + "," + std::to_string(rng() % 100000);
        }
        if (row % 700 == 9)
            text += '\r';
        text += row % 5 == 0 ? "\n" : "\r\n";
    }
    text += "7\t8";  // the last row without a line end
    return text;
}

TEST_F(WorkSheetPieces, ReaderGivesTheOnePassTableForAnyNumberOfPieces)
{
    // A row wider than every piece's first line, far down the file.
    std::string wider = RaggedText(true);
    wider.insert(wider.find('\n', wider.size() / 2) + 1, std::string(60, '\t') + "4,5\n");
    const struct {
        const char* what;
        std::string text;
    } files[] = {{"ragged with names", RaggedText(true)},
                 {"ragged without names", RaggedText(false)},
                 {"a wider row later", wider},
                 {"regular", RegularText()}};
    for (const auto& file : files) {
        const std::string path = Write("pieces.dat", file.text);
        WorkSheetTable onePass;
        SetWorkSheetParallelismForTesting(Pieces(1));
        ASSERT_EQ(WorkSheetReader(0, 0).Read(path, onePass, nullptr), WorkSheetReadStatus::Ok) << file.what;
        ASSERT_GE(onePass.columns.size(), 6u) << file.what;
        for (unsigned blocks : {2u, 3u, 8u}) {
            for (std::size_t readBytes : {std::size_t(4093), std::size_t(1) << 20}) {
                for (long firstColumn : {0L, 5L}) {
                    for (bool onCallingThread : {false, true}) {
                        WorkSheetTable reference, pieces;
                        SetWorkSheetParallelismForTesting(Pieces(1));
                        ASSERT_EQ(WorkSheetReader(3, firstColumn).Read(path, reference, nullptr),
                                  WorkSheetReadStatus::Ok);
                        WorkSheetParallelism setting = Pieces(blocks);
                        setting.readBytes = readBytes;
                        setting.piecesOnCallingThread = onCallingThread;
                        SetWorkSheetParallelismForTesting(setting);
                        ASSERT_EQ(WorkSheetReader(3, firstColumn).Read(path, pieces, nullptr),
                                  WorkSheetReadStatus::Ok);
                        ExpectSameTable(reference, pieces,
                                        std::string(file.what) + ", " + std::to_string(blocks) +
                                            (onCallingThread ? " pieces on the calling thread" : " threads") +
                                            ", reads of " + std::to_string(readBytes) + " bytes a read");
                    }
                }
            }
        }
    }
}

// The first look at a piece counts its line ends and the fields that hold
// anything as a walk over its bytes one by one does, however the bytes are
// cut into calls (runs longer than the counters' byte lanes hold included).
TEST(WorkSheetSurvey, CountsLinesAndFilledFieldsAsAWalkByteByByte)
{
    std::mt19937 rng(29);
    const char alphabet[] = {'\t', '\n', '\r', '1', ',', 'a', '\t', '\n', '\xF6'};
    std::vector<std::string> texts = {"", "\n", "1", std::string(10000, '\n'), std::string(10000, '7'),
                                      std::string(9000, '\t') + "5"};
    for (std::string pairs; pairs.size() < 9000;)
        texts.push_back(pairs += "1\t");
    for (int k = 0; k < 40; ++k) {
        std::string text(rng() % 6000, ' ');
        for (char& c : text)
            c = alphabet[rng() % (k % 4 == 3 ? 9 : k % 2 ? 8 : 3)];
        if (k % 8 == 7)
            text.back() = '\x80';  // past the last block of sixteen
        texts.push_back(text);
    }
    for (const std::string& text : texts) {
        std::size_t wantLines = 0, wantFields = 0;
        bool after = true;
        bool ascii = true;
        for (unsigned char b : text) {
            ascii = ascii && b < 0x80;
            const bool separator = b == '\t' || b == '\n' || b == '\r';
            wantLines += b == '\n';
            wantFields += after && !separator;
            after = separator;
        }
        for (std::size_t cut : {std::size_t(1), std::size_t(15), std::size_t(17), std::size_t(4093), text.size() + 1}) {
            std::size_t lines = 0, fields = 0;
            bool afterSeparator = true;
            bool allAscii = true;
            for (std::size_t at = 0; at < text.size(); at += cut)
                allAscii = CountLinesAndFields(reinterpret_cast<const unsigned char*>(text.data()) + at,
                                               std::min(cut, text.size() - at), afterSeparator, lines, fields) &&
                           allAscii;
            EXPECT_EQ(allAscii, ascii) << text.size() << " bytes in calls of " << cut;
            EXPECT_EQ(lines, wantLines) << text.size() << " bytes in calls of " << cut;
            EXPECT_EQ(fields, wantFields) << text.size() << " bytes in calls of " << cut;
            EXPECT_EQ(afterSeparator, after) << text.size() << " bytes in calls of " << cut;
        }
    }
}

// A reader told to make the cells the file leaves empty missing gives the
// table of one pass with its NaN cells missing, and columns as long, on
// every path: one pass, columns made ready for every row, and the pieces'
// own columns joined (a sparse file).
TEST_F(WorkSheetPieces, CellsTheFileLeavesEmptyCanBeReadAsMissing)
{
    std::string sparse = "a\tb\tc\r\n";
    for (int row = 0; row < 30000; ++row)
        sparse += row % 7 == 0 ? "1,5\t \t2\r\n" : row % 3 == 0 ? "\t\t7\n" : "4\r\n";
    const struct {
        const char* what;
        std::string text;
    } files[] = {{"ragged", RaggedText(true)}, {"regular", RegularText()}, {"sparse", sparse}};
    for (const auto& file : files) {
        const std::string path = Write("missing.dat", file.text);
        WorkSheetTable reference;
        SetWorkSheetParallelismForTesting(Pieces(1));
        ASSERT_EQ(WorkSheetReader(0, 0).Read(path, reference, nullptr), WorkSheetReadStatus::Ok) << file.what;
        for (Series& column : reference.columns)
            for (double& cell : column)
                cell = std::isnan(cell) ? kMissingValue : cell;
        for (unsigned blocks : {1u, 3u, 8u}) {
            SetWorkSheetParallelismForTesting(Pieces(blocks));
            WorkSheetReader reader(0, 0);
            reader.SetEmptyCell(kMissingValue);
            WorkSheetTable missing;
            ASSERT_EQ(reader.Read(path, missing, nullptr), WorkSheetReadStatus::Ok) << file.what;
            ExpectSameTable(reference, missing, std::string(file.what) + ", " + std::to_string(blocks) + " threads");
        }
    }
}

// A file of every kind of field, read the plain way: CR dropped everywhere
// (a line ends at LF), lines split at TAB, each field's first 200 bytes read
// by strtod with the comma made a point; empty leaves the cell, a blank or a
// value that is not finite is missing.
struct SplitTable {
    std::vector<std::vector<double>> rows;
};

SplitTable SplitByHand(const std::string& data)
{
    std::string text;
    for (char c : data)
        if (c != '\r')
            text += c;
    SplitTable table;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t lineEnd = text.find('\n', at);
        if (lineEnd == std::string::npos)
            lineEnd = text.size();
        std::vector<double> row;
        for (std::size_t from = at;;) {
            std::size_t tab = text.find('\t', from);
            if (tab == std::string::npos || tab > lineEnd)
                tab = lineEnd;
            std::string field = text.substr(from, std::min<std::size_t>(tab - from, 200));
            std::replace(field.begin(), field.end(), ',', '.');
            double value = std::nan("");
            if (field == " ") {
                value = kMissingValue;
            } else if (!field.empty()) {
                value = std::strtod(field.c_str(), nullptr);
                if (!std::isfinite(value))
                    value = kMissingValue;
            }
            row.push_back(value);
            if (tab == lineEnd)
                break;
            from = tab + 1;
        }
        table.rows.push_back(row);
        at = lineEnd + 1;
    }
    return table;
}

// About 900 KB: plain numbers of 0 to 20 digits before and after the comma
// (runs of them cross every 64-byte boundary and every read's end), fields
// the general parse takes (exponents, text, a lone CR inside or after a
// number, fields longer than 200 bytes), empty fields and blanks, CR LF and
// LF, rows of changing width, the last row without a line end.
std::string EveryKindOfField()
{
    std::mt19937 rng(53);
    const auto digits = [&](int count) {
        std::string d;
        for (int k = 0; k < count; ++k)
            d += static_cast<char>('0' + rng() % 10);
        return d;
    };
    std::string text = "a\tb\tc\td\te\tf\tg\th\r\n";
    for (int row = 0; row < 40000; ++row) {
        const int fields = row % 17 == 0 ? 1 + static_cast<int>(rng() % 12) : 8;
        for (int f = 0; f < fields; ++f) {
            if (f > 0)
                text += '\t';
            const unsigned kind = rng() % 40;
            if (kind == 0)
                continue;
            if (kind == 1)
                text += ' ';
            else if (kind == 2)
                text += digits(1) + "," + digits(2) + "E" + digits(1);
            else if (kind == 3)
                text += "x" + digits(3);
            else if (kind == 4)
                text += digits(2) + "\r" + digits(2);
            else if (kind == 5)
                text += digits(3) + "\r";
            else if (kind == 6)
                text += "-" + digits(230);
            else if (kind < 12)
                text += (rng() % 2 ? "-" : "") + digits(static_cast<int>(rng() % 21)) + (rng() % 2 ? "," : ".") +
                        digits(static_cast<int>(rng() % 21));
            else
                text += (rng() % 2 ? "-" : "") + digits(1 + static_cast<int>(rng() % 4)) + "," +
                        digits(static_cast<int>(rng() % 6));
        }
        text += rng() % 3 == 0 ? "\n" : "\r\n";
    }
    return text + "-1,25\t\t3";
}

TEST_F(WorkSheetPieces, EveryFieldReadsAsTheLineSplitByHandReadsIt)
{
    const std::string text = EveryKindOfField();
    const std::string path = Write("fields.dat", text);
    const SplitTable want = SplitByHand(text.substr(text.find('\n') + 1));
    ASSERT_GT(want.rows.size(), 40000u);
    WorkSheetParallelism onePass = Pieces(1);
    onePass.threadedFromBytes = std::size_t(1) << 30;
    WorkSheetParallelism small = Pieces(3), large = Pieces(4);
    small.readBytes = 61;
    large.readBytes = std::size_t(1) << 20;
    const struct {
        const char* what;
        WorkSheetParallelism setting;
    } readings[] = {{"one pass", onePass}, {"3 pieces, reads of 61 bytes", small},
                    {"4 pieces, reads of 4093 bytes", Pieces(4)}, {"4 pieces, reads of 1 MB", large}};
    for (const auto& reading : readings) {
        SetWorkSheetParallelismForTesting(reading.setting);
        WorkSheetTable got;
        ASSERT_EQ(WorkSheetReader(0, 0).Read(path, got, nullptr), WorkSheetReadStatus::Ok) << reading.what;
        const auto cell = [&](std::size_t row, std::size_t column) {
            return column < got.columns.size() && row < got.columns[column].size() ? got.columns[column][row]
                                                                                  : std::nan("");
        };
        std::size_t differing = 0, compared = 0;
        for (std::size_t row = 0; row < want.rows.size(); ++row) {
            for (std::size_t column = 0; column < want.rows[row].size(); ++column) {
                const double a = cell(row, column), b = want.rows[row][column];
                ++compared;
                if (std::memcmp(&a, &b, sizeof a) != 0 && !(std::isnan(a) && std::isnan(b)) && differing++ < 5)
                    ADD_FAILURE() << reading.what << ": row " << row << " column " << column << " is " << a
                                  << " instead of " << b;
            }
        }
        EXPECT_EQ(differing, 0u) << reading.what << " of " << compared;
        // Nothing lies outside the cells of the file.
        for (std::size_t column = 0; column < got.columns.size(); ++column)
            for (std::size_t row = 0; row < got.columns[column].size(); ++row)
                if (row >= want.rows.size() || column >= want.rows[row].size())
                    EXPECT_TRUE(std::isnan(got.columns[column][row])) << reading.what << ": row " << row << " column " << column;
    }
}

TEST_F(WorkSheetPieces, LimitsFoundInAnyPieceGiveTheOnePassAnswer)
{
    // Column 10,001 filled far down the file, and rows running past the last one.
    std::string wide = RaggedText(true);
    wide.insert(wide.size() - 5, std::string(10000, '\t') + "1\n");
    const std::string widePath = Write("wide.dat", wide);
    SetWorkSheetParallelismForTesting(Pieces(8));
    WorkSheetTable table;
    EXPECT_EQ(WorkSheetReader(0, 0).Read(widePath, table, nullptr), WorkSheetReadStatus::TooManyColumns);
    EXPECT_TRUE(table.columns.empty());
    const std::string rowsPath = Write("rows.dat", RaggedText(false));
    EXPECT_EQ(WorkSheetReader(kMaxRows - 20000, 0).Read(rowsPath, table, nullptr), WorkSheetReadStatus::TooManyRows);
    EXPECT_EQ(WorkSheetReader(kMaxRows - 40001, 0).Read(rowsPath, table, nullptr), WorkSheetReadStatus::Ok);
    EXPECT_EQ(WorkSheetReader(kMaxRows - 40000, 0).Read(rowsPath, table, nullptr), WorkSheetReadStatus::TooManyRows);
    // A file whose last line end closes the sheet's last row fills it exactly.
    std::string closed = RaggedText(false);
    closed.resize(closed.size() - 5);
    const std::string closedPath = Write("closed.dat", closed + "\r\r");
    EXPECT_EQ(WorkSheetReader(kMaxRows - 40000, 0).Read(closedPath, table, nullptr), WorkSheetReadStatus::Ok);
    EXPECT_EQ(WorkSheetReader(kMaxRows - 39999, 0).Read(closedPath, table, nullptr), WorkSheetReadStatus::TooManyRows);
}

// Rows of one field "1" up to exactly `bytes` bytes (the last row without a
// line end when the size is odd).
std::string ShortRows(std::size_t bytes)
{
    std::string text;
    while (text.size() + 2 <= bytes)
        text += "1\n";
    return text + std::string(bytes - text.size(), '2');
}

// A file written anew while it is opened (by a logging program or a sync
// client, in place): the pieces were counted in the old bytes and are parsed
// in the new ones. The reader gives what one pass over the new file gives,
// limits included, for any cut into pieces.
TEST_F(WorkSheetPieces, AFileWrittenAnewWhileItLoadsGivesTheOnePassAnswer)
{
    const std::string before = RegularText();
    std::string moved = "7" + before;
    moved.pop_back();
    std::string longer;
    while (longer.size() < before.size())
        longer += "123456,5\t-98765,25\t1\t2\t3\t44444,125\t55555\t66666,75\r\n";
    longer.resize(before.size());
    const struct {
        const char* what;
        std::string after;
        long firstRow;
    } cases[] = {
        {"more and shorter rows, past the last row", ShortRows(before.size()), kMaxRows - 100000},
        {"more and shorter rows", ShortRows(before.size()), 0},
        {"fewer and longer rows", longer, 0},
        {"as many line ends, each one byte later", moved, 0},
        {"rows added", before + RegularText(), 0},
        {"cut short", before.substr(0, before.size() / 2), 0},
        {"emptied", "", 0},
    };
    const std::string path = folder + "changing.dat";
    for (const auto& c : cases) {
        Write("changing.dat", c.after);
        SetWorkSheetParallelismForTesting(Pieces(1));
        WorkSheetTable reference;
        const auto expected = WorkSheetReader(c.firstRow, 0).Read(path, reference, nullptr);
        for (unsigned blocks : {2u, 3u, 8u}) {
            for (std::size_t readBytes : {std::size_t(4093), std::size_t(1) << 20}) {
                Write("changing.dat", before);
                WorkSheetParallelism setting = Pieces(blocks);
                setting.readBytes = readBytes;
                setting.afterSurvey = [&] { Write("changing.dat", c.after); };
                SetWorkSheetParallelismForTesting(setting);
                WorkSheetTable table;
                const std::string what = std::string(c.what) + ", " + std::to_string(blocks) + " threads, reads of " +
                                         std::to_string(readBytes) + " bytes a read";
                EXPECT_EQ(WorkSheetReader(c.firstRow, 0).Read(path, table, nullptr), expected) << what;
                ExpectSameTable(reference, table, what);
            }
        }
    }
}

// A sheet written anew past the last row while File > Open reads it is
// refused as a file of too many rows is, and the sheet stays as it was.
TEST_F(WorkSheetPieces, ATableBeyondTheLimitsNeverReachesTheSheet)
{
    store.SetCell(0, 0, 42);
    std::string before = "x\r\n";
    while (before.size() < 2 * static_cast<std::size_t>(kMaxRows) + 10)
        before += "1234,5\t6789,25\t1\r\n";
    const std::string path = Write("growing.dat", before);
    WorkSheetParallelism setting = Pieces(8);
    setting.afterSurvey = [&] { Write("growing.dat", "x\r\n" + ShortRows(before.size() - 3)); };
    SetWorkSheetParallelismForTesting(setting);
    EXPECT_EQ(files.LoadWorkSheet(path, 1, 0), 0);
    EXPECT_EQ(script.asked, (std::vector<std::string>{"Warning: Too many rows. Sorry."}));
    EXPECT_EQ(store.GetNumRows(), 1);
    EXPECT_EQ(Column(1), Series{42});
}

// A sheet emptied after its pieces were counted is refused as an empty file
// is when it is opened afresh, and the sheet that was open stays, with its
// title and the file that Save writes to.
TEST_F(WorkSheetPieces, ASheetEmptiedWhileItLoadsIsRefusedAsAnEmptyFileIs)
{
    ASSERT_EQ(files.LoadWorkSheet(Write("keep.dat", "k\n1\n2"), 0, 0), 1);
    const std::string title = store.Title();
    const std::string path = Write("emptied.dat", RegularText() + "\r\n" + RegularText());
    WorkSheetParallelism setting;
    setting.blocks = 3;
    ASSERT_GE(std::filesystem::file_size(path), setting.threadedFromBytes);
    setting.afterSurvey = [&] { Write("emptied.dat", ""); };
    SetWorkSheetParallelismForTesting(setting);
    for (const char* when : {"emptied while it loads", "opened empty"}) {
        script.asked.clear();
        EXPECT_EQ(files.LoadWorkSheet(path, 1, 0), 0) << when;
        EXPECT_EQ(script.asked, (std::vector<std::string>{"Warning: File is empty. Sorry."})) << when;
        EXPECT_EQ(Column(1), (Series{1, 2})) << when;
        EXPECT_STREQ(store.GetColumnName(1), "k");
        EXPECT_EQ(store.GetNumColumns(), 1) << when;
        EXPECT_EQ(store.Title(), title) << when;
        EXPECT_EQ(store.CurrentFile(), folder + "keep.dat") << when;
    }
}

// The peak of this process's resident memory since Reset, above
// what it held at the reset, in bytes.
class PeakMemory {
public:
    // False when the system keeps no peak that a process may reset.
    bool Reset()
    {
        std::ofstream clear("/proc/self/clear_refs");
        clear << "5";
        clear.flush();
        start_ = Status("VmRSS");
        return clear.good() && start_ > 0;
    }
    double Above() const { return Status("VmHWM") - start_; }

private:
    static double Status(const std::string& field)
    {
        std::ifstream status("/proc/self/status");
        for (std::string line; std::getline(status, line);)
            if (line.compare(0, field.size() + 1, field + ":") == 0)
                return std::atof(line.c_str() + field.size() + 1) * 1024;
        return 0;
    }
    double start_ = 0;
};

// A wide sheet as the program saves one long column beside short ones:
// every row holds all its fields, nearly all empty. Cut into pieces it takes
// about the memory of one pass, not room for every cell it could hold.
TEST_F(WorkSheetPieces, ASparseWideSheetTakesAboutTheMemoryOfOnePass)
{
    constexpr int kColumns = 2000;
    constexpr int kRows = 8000;  // 128 MB of cells if every one had room
    std::string text;
    for (int r = 0; r < kRows; ++r) {
        text += std::to_string(r) + ",5";
        for (int c = 1; c < kColumns; ++c) {
            text += '\t';
            if (r % 2000 == 1999 && c == kColumns - 1 - r / 2000)
                text += "7,25";
        }
        text += "\r\n";
    }
    const std::string path = Write("sparse.dat", text);
    std::string().swap(text);
    PeakMemory peak;
    if (!peak.Reset())
        GTEST_SKIP() << "no resettable peak of the resident memory here";
    WorkSheetTable onePass, pieces;
    SetWorkSheetParallelismForTesting(Pieces(1));
    peak.Reset();
    ASSERT_EQ(WorkSheetReader(0, 0).Read(path, onePass, nullptr), WorkSheetReadStatus::Ok);
    const double onePassPeak = peak.Above();
    WorkSheetParallelism setting = Pieces(8);
    setting.readBytes = 1 << 18;
    SetWorkSheetParallelismForTesting(setting);
    peak.Reset();
    ASSERT_EQ(WorkSheetReader(0, 0).Read(path, pieces, nullptr), WorkSheetReadStatus::Ok);
    const double piecesPeak = peak.Above();
    ExpectSameTable(onePass, pieces, "sparse and wide");
    // Room for the workers' reads and stacks beside twice the one pass.
    EXPECT_LT(piecesPeak, 2 * onePassPeak + 8e6) << "one pass " << onePassPeak / 1e6 << " MB";
}

TEST_F(WorkSheetPieces, WriterBytesDoNotDependOnThePieces)
{
    std::mt19937 rng(5);
    for (int c = 1; c <= 6; ++c) {
        Series values(1000 + 37 * c);
        for (double& v : values)
            v = rng() % 9 == 0 ? kMissingValue : (static_cast<double>(rng()) - 2e9) / 977.0;
        store.AddColumn(values, ("v" + std::to_string(c)).c_str(), 0);
    }
    store.SetMarked(2, true);
    store.SetMarked(5, true);
    for (int onlyMarked : {0, 1}) {
        SetWorkSheetParallelismForTesting(Pieces(1));
        ASSERT_EQ(files.SaveWorkSheet(folder + "one.dat", onlyMarked), 1);
        for (unsigned blocks : {2u, 8u}) {
            SetWorkSheetParallelismForTesting(Pieces(blocks));
            ASSERT_EQ(files.SaveWorkSheet(folder + "pieces.dat", onlyMarked), 1);
            EXPECT_EQ(Read("pieces.dat"), Read("one.dat")) << blocks << " threads, marked " << onlyMarked;
        }
    }
}

TEST(TextFileEncodingPieces, AnswerDoesNotDependOnHowTheBytesArrive)
{
    const std::string ascii(100, 'a');
    const struct {
        std::string bytes;
        bool utf8;
    } cases[] = {
        {ascii + "Gr\xC3\xB6\xC3\x9F" "e" + ascii, true},
        {ascii + "\xE2\x82\xAC", true},
        {ascii + "\xE2\x82", false},              // cut in the middle of a character
        {ascii + "\xF6" + ascii, false},          // Windows-1252
        {"\xEF\xBB\xBF" + ascii + "\xF6", true},  // a byte-order mark decides
        {ascii + "\xED\xA0\x80", false},          // a surrogate
        {ascii + "\xC3" + ascii + "\xB6" + ascii, false},  // a character cut short by ASCII
        {"\xEF\xBB" + ascii + ascii, false},      // the start of a byte-order mark only
    };
    for (const auto& c : cases) {
        for (std::size_t piece : {1u, 3u, 8u, 1000u}) {
            TextFileEncoding encoding;
            for (std::size_t at = 0; at < c.bytes.size(); at += piece)
                encoding.Feed(std::string_view(c.bytes).substr(at, piece));
            EXPECT_EQ(encoding.IsUtf8(), c.utf8) << piece << " " << c.bytes.substr(100);
        }
        // ASCII bytes said to be ASCII without being looked at.
        for (std::size_t at = 0; at + 100 <= c.bytes.size(); ++at) {
            if (std::any_of(c.bytes.begin() + at, c.bytes.begin() + at + 100,
                            [](char b) { return static_cast<unsigned char>(b) >= 0x80; }))
                continue;
            TextFileEncoding told;
            told.Feed(std::string_view(c.bytes).substr(0, at));
            told.FeedAscii(100);
            told.Feed(std::string_view(c.bytes).substr(at + 100));
            EXPECT_EQ(told.IsUtf8(), c.utf8) << "ASCII from " << at << " " << c.bytes.substr(100);
        }
        // Looked at apart, split after any ASCII byte, and joined in order.
        for (std::size_t at = 1; at < c.bytes.size(); ++at) {
            if (static_cast<unsigned char>(c.bytes[at - 1]) >= 0x80)
                continue;
            TextFileEncoding head, rest;
            head.Feed(std::string_view(c.bytes).substr(0, at));
            rest.Feed(std::string_view(c.bytes).substr(at));
            head.Append(rest);
            EXPECT_EQ(head.IsUtf8(), c.utf8) << "split at " << at << " " << c.bytes.substr(100);
        }
    }
}

}  // namespace
