// Copy and paste through the clipboard's text: the table reader on its own,
// then the sheet driven as a user would (Ctrl+V in the cell editor, the
// copy commands of the menu and the column header).

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "sheet/worksheet_files.h"
#include "numeric/TDataVerwaltenNew.h"
#include "numeric/data_folders.h"
#include "platform/clipboard_text.h"
#include "platform/draw/bitmap_dc.h"
#include "platform/draw/clipboard_picture.h"
#include "sheet/SheetClipboard.h"
#include "sheet_window_fixture.h"
#include "numeric/TFort.h"
#include "numeric/kernel_progress.h"
#include "numeric/message_pump.h"
#include "support/fifo_watch.h"
#include "support/test_support.h"

using platform::harness::PressKey;
using platform::harness::ScriptedAsker;

namespace {

const double M = kMissingValue;

Series Cells(const PastedTable& table, std::size_t column)
{
    return column < table.columns.size() ? table.columns[column] : Series{};
}

}  // namespace

TEST(ClipboardTable, CellsFollowTheNumberAndMissingRules)
{
    const struct {
        const char* text;
        double value;
    } cells[] = {
        {"1,5", 1.5}, {"-", M},      {"", M},       {"abc", M}, {"0", 0.0},    {"-0", 0.0},  {".", M},
        {"x0", 0.0},  {"0x", 0.0},   {" 7", 7.0},   {"5kg", 5}, {"1e400", M},  {"nan", M},   {"-2.5e-3", -2.5e-3},
    };
    for (const auto& c : cells) {
        const PastedTable t = ReadPastedTable(std::string(c.text) + "\tend\n", nullptr);
        ASSERT_EQ(t.columns.size(), 2u) << c.text;
        ASSERT_EQ(t.columns[0].size(), IsMissing(c.value) ? 0u : 1u) << c.text;
        if (!IsMissing(c.value))
            EXPECT_EQ(t.columns[0][0], c.value) << c.text;
    }
}

TEST(ClipboardTable, LinesBecomeRowsAndShortLinesLeaveGaps)
{
    PastedTable t = ReadPastedTable("1\t2\r\n3\t4\r\n", nullptr);
    EXPECT_EQ(Cells(t, 0), (Series{1, 3}));
    EXPECT_EQ(Cells(t, 1), (Series{2, 4}));
    EXPECT_EQ(t.columns.size(), 2u);

    // A last line without a line end is read; empty fields keep the columns aligned.
    t = ReadPastedTable("1\t\t3\n\t5\n7\t8\t9", nullptr);
    EXPECT_EQ(Cells(t, 0), (Series{1, M, 7}));
    EXPECT_EQ(Cells(t, 1), (Series{M, 5, 8}));
    EXPECT_EQ(Cells(t, 2), (Series{3, M, 9}));

    // 134 characters are a cell, 135 are not; characters, not bytes, count.
    const std::string digits134 = "1" + std::string(133, '0');
    t = ReadPastedTable(digits134 + "\t" + digits134 + "0\t1" + std::string(66, 'x') + std::string(34, '\xC3') + "\n",
                        nullptr);
    EXPECT_EQ(Cells(t, 0), (Series{1e133}));
    EXPECT_TRUE(Cells(t, 1).empty());
    std::string umlauts = "2";
    for (int k = 0; k < 133; ++k)
        umlauts += "\xC3\xA4";  // "ä": two bytes, one character
    t = ReadPastedTable(umlauts + "\t2" + umlauts + "\n", nullptr);
    EXPECT_EQ(Cells(t, 0), (Series{2}));
    EXPECT_TRUE(Cells(t, 1).empty());
    // Bytes that start no character still make a cell too long at some point.
    t = ReadPastedTable("3\t4" + std::string(1000, '\x80') + "\t5\n", nullptr);
    EXPECT_EQ(Cells(t, 0), (Series{3}));
    EXPECT_TRUE(Cells(t, 1).empty());
    EXPECT_EQ(Cells(t, 2), (Series{5}));
}

TEST(ClipboardTable, CellsBeyondTheLimitsAreDropped)
{
    std::string wide;
    for (long c = 1; c <= kPasteColumns + 2; ++c)
        wide += std::to_string(c) + "\t";
    PastedTable t = ReadPastedTable(wide + "\n", nullptr);
    ASSERT_EQ(t.columns.size(), static_cast<std::size_t>(kPasteColumns));
    EXPECT_EQ(t.columns.back(), (Series{double(kPasteColumns)}));

    std::string tall;
    tall.reserve(2 * (kPasteRows + 3));
    for (long r = 0; r < kPasteRows + 2; ++r)
        tall += "1\n";
    t = ReadPastedTable(tall, nullptr);
    ASSERT_EQ(t.columns.size(), 1u);
    EXPECT_EQ(t.columns[0].size(), static_cast<std::size_t>(kPasteRows));
}

TEST(ClipboardPaste, ShowsItsProgressAndEndsAtTheFullBar)
{
    ColumnStore store;
    WorkSheetFiles files(store);
    SheetClipboard clipboard(store, files);
    std::vector<std::string> opened;
    std::vector<int> positions;
    int closed = 0;
    clipboard.progress.open = [&](const std::string& message) { opened.push_back(message); };
    clipboard.progress.setPosition = [&](int percent) { positions.push_back(percent); };
    clipboard.progress.close = [&] { ++closed; };
    std::string text;
    for (int r = 0; r < 20000; ++r)
        text += "1\t2\n";
    ASSERT_TRUE(platform::SetClipboardText(text));
    ASSERT_EQ(clipboard.Paste(), 1);
    EXPECT_EQ(opened, std::vector<std::string>{"Loading from clipboard..."});
    EXPECT_EQ(closed, 1);
    ASSERT_GT(positions.size(), 2u);
    EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end()));
    EXPECT_EQ(positions.back(), 100);
    EXPECT_EQ(store.GetNumRows(), 20000);
}

class ClipboardSheetTest : public SheetWindowTest {
protected:
    void Paste() { PressKey('V', platform::kControl); }
    std::string Clipboard() { return platform::GetClipboardText().value_or("<no text>"); }
};

TEST_F(ClipboardSheetTest, CtrlVReplacesAnEmptySheetWithoutAsking)
{
    ASSERT_TRUE(platform::SetClipboardText("1\t2\n3,5\tx\n"));
    ScriptedAsker asker;
    Paste();
    EXPECT_TRUE(asker.Asked().empty());
    EXPECT_EQ(Column(1), (Series{1, 3.5}));
    EXPECT_EQ(Column(2), (Series{2}));
    EXPECT_EQ(store.GetNumColumns(), 2);
    EXPECT_EQ(store.RowCount(), 2);
    EXPECT_STREQ(store.GetColumnName(2), "Item 2");
    EXPECT_EQ(CellText(2, 1), "3.5000000 ");
    EXPECT_EQ(CellText(2, 2), "- ");
    EXPECT_EQ(sheet->AbsoluteRow(), 1);
    EXPECT_EQ(sheet->AbsoluteColumn(), 1);
    EXPECT_EQ(sheet->TopLabel().GetText(), "  1. row / Item 1 (1. column): 1");
    // The pasted sheet is in no file: modified, and Save asks for a name.
    EXPECT_EQ(store.Modified(), 1);
    EXPECT_EQ(store.Untitled(), 1);
    EXPECT_EQ(Title(), "Zelvox - cleared (modified)");
}

TEST_F(ClipboardSheetTest, LongPasteSetsTheRowRangeFromTheFirstCell)
{
    Fill(1, {1, 2});
    sheet->MoveCursorTo(2, 1);
    std::string text;
    for (int r = 1; r <= 600; ++r)
        text += std::to_string(r) + "\n";
    ASSERT_TRUE(platform::SetClipboardText(text));
    ScriptedAsker asker;
    asker.AnswerButton(platform::IDYES);
    Paste();
    int low = 0, high = 0;
    host->vbar->GetRange(low, high);
    EXPECT_EQ(high, 600);
    EXPECT_EQ(host->vbar->GetPosition(), 1);
    EXPECT_EQ(sheet->AbsoluteRow(), 1);
    EXPECT_EQ(CellText(15, 1), "15 ");
}

TEST_F(ClipboardSheetTest, NonEmptySheetIsReplacedOnlyAfterYes)
{
    Fill(1, {9, 8});
    store.SetColumnName(1, "Kept");
    ASSERT_TRUE(platform::SetClipboardText("5\t6\n"));
    ScriptedAsker asker;
    asker.AnswerButton(platform::IDNO);
    Paste();
    ASSERT_EQ(asker.Asked().size(), 1u);
    EXPECT_EQ(asker.Asked()[0].text, "Work-sheet is not empty. Override?");
    EXPECT_EQ(Column(1), (Series{9, 8}));
    EXPECT_STREQ(store.GetColumnName(1), "Kept");

    asker.AnswerButton(platform::IDYES);
    Paste();
    EXPECT_EQ(Column(1), (Series{5}));
    EXPECT_EQ(Column(2), (Series{6}));
    EXPECT_STREQ(store.GetColumnName(1), "Item 1");
}

TEST_F(ClipboardSheetTest, ClipboardWithoutTextLeavesTheSheetAlone)
{
    Fill(1, {9, 8});
    const platform::BitmapDC picture(4, 4);
    for (const bool emptyClipboard : {true, false}) {
        if (emptyClipboard)
            ASSERT_TRUE(platform::SetClipboardText(""));
        else
            ASSERT_TRUE(platform::CopyPictureToClipboard(picture, {}));
        ScriptedAsker asker;
        Paste();
        EXPECT_TRUE(asker.Asked().empty());
        EXPECT_EQ(Column(1), (Series{9, 8}));
        EXPECT_EQ(store.Modified(), 0);
    }
}

TEST_F(ClipboardSheetTest, CopyPutsTheSheetOrTheMarkedColumnsAsWorkSheetText)
{
    Fill(1, {1.5, 2});
    Fill(2, {-3, M, 4});
    Fill(3, {7});
    store.SetColumnName(2, "Größe");
    const std::string copyFile = GetAppDataFolder() + "copy.txt";

    sheet->SendCommand(THexdraVer6Window::CmCopySheetId, platform::kMenuCode);
    EXPECT_EQ(Clipboard(), "Item 1\tGröße\tItem 3\n1,5\t-3\t7\n2\t\t\n\t4\t");
    EXPECT_FALSE(std::filesystem::exists(copyFile));

    // Only column 2 marked, chosen from the header's menu: each line ends in a TAB.
    ClickHeader(2);
    ASSERT_EQ(store.CountMarkedColumns(), 1);
    HeaderMenu(2, THexdraVer6Window::CmCopyMarkedColumnsId);
    EXPECT_EQ(Clipboard(), "Größe\t\n-3\t\n\t\n4\t");
    EXPECT_FALSE(std::filesystem::exists(copyFile));
}

// The copy file is read back a megabyte at a time: a line end whose CR ends
// one piece and whose LF starts the next is still one LF.
TEST_F(ClipboardSheetTest, CopyReadsLineEndsAcrossPiecesOfTheFile)
{
    // "abc" CR LF, then rows of seven digits and CR LF: the CR of row
    // 116,507 is the file's byte 2^20 - 1.
    Series x(120000);
    std::string expected = "abc\n";
    for (std::size_t i = 0; i < x.size(); ++i) {
        x[i] = 1000000.0 + static_cast<double>(i);
        expected += std::to_string(1000000 + i) + (i + 1 < x.size() ? "\n" : "");
    }
    ASSERT_EQ(expected.find('\n', 4 + 116507 * 8), (1u << 20) - 1 - 116508);
    Fill(1, x);
    store.SetColumnName(1, "abc");
    sheet->SendCommand(THexdraVer6Window::CmCopySheetId, platform::kMenuCode);
    EXPECT_TRUE(Clipboard() == expected);
}

// A copy shows its progress with Stop; Space on the Stop button (which has
// the focus once the dialog is active) stops it, and the clipboard keeps
// what it held, with no copy file behind.
TEST_F(ClipboardSheetTest, StoppedCopyLeavesTheClipboardAsItWas)
{
    for (long c = 1; c <= 5; ++c) {
        Series x(40000);
        for (std::size_t i = 0; i < x.size(); ++i)
            x[i] = 0.001 * static_cast<double>(i * c);
        Fill(c, x);
    }
    ASSERT_TRUE(platform::SetClipboardText("before"));
    struct SpaceAtShow {
        SpaceAtShow() { KernelProgress::SetObserver(&Show); }
        ~SpaceAtShow()
        {
            KernelProgress::SetObserver(nullptr);
            gStopRequested = 0;
        }
        static int& Shown()
        {
            static int shown = 0;
            return shown;
        }
        static void Show(KernelProgress& progress, bool finished)
        {
            if (finished || !progress.Dialog())
                return;
            ++Shown();
            EXPECT_EQ(progress.Dialog()->Message(), "Copying to the clipboard...");
            platform::harness::Activate(*progress.Dialog());
            platform::harness::PressKey(platform::VK_SPACE);
        }
    } space;
    SpaceAtShow::Shown() = 0;
    sheet->SendCommand(THexdraVer6Window::CmCopySheetId, platform::kMenuCode);
    EXPECT_EQ(SpaceAtShow::Shown(), 1);
    EXPECT_TRUE(Clipboard() == "before");
    EXPECT_FALSE(std::filesystem::exists(GetAppDataFolder() + "copy.txt"));
}

TEST_F(ClipboardSheetTest, FailedCopyFileSaysSoAndLeavesTheClipboard)
{
    Fill(1, {1});
    ASSERT_TRUE(platform::SetClipboardText("before"));
    // The application-data folder cannot be made: a file stands where it would go.
    const std::string blocked = testsupport::MakeTempFolder("clipboard") + "file";
    std::ofstream(blocked) << "x";
    const std::string saved = std::getenv("ZELVOX_APPDATA_DIR");
    setenv("ZELVOX_APPDATA_DIR", blocked.c_str(), 1);
    ScriptedAsker asker;
    sheet->SendCommand(THexdraVer6Window::CmCopySheetId, platform::kMenuCode);
    const std::string copyFile = GetAppDataFolder() + "copy.txt";
    setenv("ZELVOX_APPDATA_DIR", saved.c_str(), 1);
    ASSERT_FALSE(asker.Asked().empty());
    EXPECT_EQ(asker.Asked().back().text, "File could not be saved. Sorry.\n" + copyFile);
    EXPECT_EQ(Clipboard(), "before");
}

// The copy file is the program's own: a link at its name is replaced, and
// the file it names is left alone; a FIFO there is refused at once, named,
// and left as it is.
TEST_F(ClipboardSheetTest, CopyNeverWritesThroughALinkOrIntoAFifoAtTheCopyFile)
{
    Fill(1, {1.5, 2});
    const std::string copyFile = GetAppDataFolder() + "copy.txt";
    const std::string victim = testsupport::MakeTempFolder("clipboard") + "victim.txt";
    const struct {
        const char* what;
        std::function<void()> plant;
        const char* clipboard;
        const char* said;
        bool victimThere;  // false: the link's target is never made
    } cases[] = {
        {"a link to another file",
         [&] {
             std::ofstream(victim) << "victim";
             std::filesystem::create_symlink(victim, copyFile);
         },
         "Item 1\n1,5\n2", nullptr, true},
        {"a link to no file", [&] { std::filesystem::create_symlink(victim, copyFile); }, "Item 1\n1,5\n2", nullptr,
         false},
        {"a FIFO", [&] { ASSERT_EQ(mkfifo(copyFile.c_str(), 0600), 0); }, "before",
         "File could not be saved. Sorry.\n", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(victim);
        c.plant();
        const bool fifo = !std::filesystem::is_symlink(copyFile);
        ASSERT_TRUE(platform::SetClipboardText("before"));
        ScriptedAsker asker;
        bool blocked;
        {
            testsupport::FifoWatch watch(copyFile);
            sheet->SendCommand(THexdraVer6Window::CmCopySheetId, platform::kMenuCode);
            blocked = watch.Blocked();
        }
        EXPECT_FALSE(blocked) << "the copy waited on a FIFO";
        EXPECT_EQ(Clipboard(), c.clipboard);
        if (c.said) {
            ASSERT_EQ(asker.Asked().size(), 1u);
            EXPECT_EQ(asker.Asked()[0].text, c.said + copyFile);
        } else {
            EXPECT_TRUE(asker.Asked().empty());
        }
        EXPECT_EQ(std::filesystem::exists(victim), c.victimThere);
        if (c.victimThere)
            EXPECT_EQ(testsupport::ReadFileText(victim), "victim");
        // What the copy made it removed; a FIFO it refused stays.
        EXPECT_EQ(std::filesystem::exists(std::filesystem::symlink_status(copyFile)), fifo);
        std::filesystem::remove(copyFile);
    }
}

TEST_F(ClipboardSheetTest, WordProcessorPasteLeavesTheTextOnTheClipboard)
{
    ScriptedAsker asker;
    TDataVerwaltenNew workspace(sheet, "Graph");
    workspace.PasteIntoWord("Mean\t4,5\r\n");
    ASSERT_EQ(asker.Asked().size(), 1u);
    EXPECT_EQ(asker.Asked()[0].text, "Cannot find Word Application. Sorry.");
    EXPECT_EQ(asker.Asked()[0].caption, "Warning");
    EXPECT_EQ(asker.Asked()[0].flags, platform::MB_OK | platform::MB_ICONWARNING);
    EXPECT_EQ(Clipboard(), "Mean\t4,5\r\n");
}
