// The sheet window driven as a user would: typing into the cell editor,
// moving with keys, scroll bars and the mouse, resizing, and a screenshot.

#include <cmath>
#include <cstdlib>

#include "platform/window_grab.h"
#include "sheet/sheet_number_text.h"
#include "sheet_window_fixture.h"
#include "support/test_support.h"

using platform::harness::PressKey;
using platform::harness::TypeText;

// Fractions below 1 get eight decimals. From 1 up, integer digits and decimals together make
// eight: 12.5 has two integer digits and six decimals, 5000000.5 has seven and one. With nine
// integer digits, or a value as small as 1e-5, the text turns to exponent form with six decimals.
// Whole numbers carry no decimals.
TEST(SheetNumberText, FollowsTheIntegerPartOfTheValue)
{
    const struct {
        double x;
        const char* text;
    } cases[] = {
        {42, "42"},         {-7, "-7"},          {1e-5, "1.000000E-05"},    {0.5, "0.50000000"},
        {12.5, "12.500000"}, {1234.5, "1234.5000"}, {99999.25, "99999.250"}, {123456789.5, "1.234568E+08"},
        {2e13, "2e+13"},    {-3.25, "-3.2500000"}, {500000.5, "500000.50"}, {5000000.5, "5000000.5"},
    };
    // The table's value is streamed after each check, so a failure inside the loop names the case
    // it came from.
    for (const auto& c : cases)
        EXPECT_EQ(SheetNumberText(c.x), c.text) << c.x;
    EXPECT_EQ(FixedDecimalsText(1.23456, 2), "1.23");
    // The missing value is an ordinary number, not a NaN, and this function prints it like any
    // other. Turning it into "-" or "MISSING" is left to the callers.
    EXPECT_EQ(FixedDecimalsText(kMissingValue, 0), "10000");
    // Ten decimals are refused with an empty text instead of a shortened number.
    EXPECT_EQ(FixedDecimalsText(1.5, 10), "");
}

// Each case fills the next row of column 1. The down key both commits the editor and moves on, so
// the stored value and the cell text can be checked once the cursor has left the row.
TEST_F(SheetWindowTest, TypedTextIsStoredWhenTheCursorMovesAway)
{
    // A comma counts as the decimal point, a number is read as far as it goes ("5x" gives 5), and
    // text without a leading number stores the missing value. Grid cells show their text with a
    // trailing blank, which the editor and the label do not have.
    const struct {
        const char* typed;
        double stored;
        const char* shown;
    } cases[] = {
        {"3,5", 3.5, "3.5000000 "}, {"-", kMissingValue, "- "}, {"abc", kMissingValue, "- "},
        {"0", 0.0, "0 "},           {"5x", 5.0, "5 "},          {"-2.25", -2.25, "-2.2500000 "},
    };
    int row = 1;
    for (const auto& c : cases) {
        ASSERT_TRUE(TypeText(*sheet, THexdraVer6Window::kEditorId, c.typed));
        PressKey(platform::VK_DOWN);
        EXPECT_EQ(sheet->AbsoluteRow(), row + 1) << c.typed;
        // Store cells count from 0 and sheet rows and columns from 1, so sheet row 1 of column 1
        // is cell (0, 0). The plain comparison also works for missing cells, because the missing
        // value equals itself.
        EXPECT_EQ(store.GetCell(row - 1, 0), c.stored) << c.typed;
        EXPECT_EQ(CellText(row, 1), c.shown) << c.typed;
        ++row;
    }
    EXPECT_EQ(Title(), "Zelvox - cleared (modified)");
    EXPECT_EQ(store.Modified(), 1);
}

TEST_F(SheetWindowTest, StatusLineAndEditorFollowTheCursor)
{
    Fill(2, {1.5, kMissingValue, 7});
    store.SetColumnName(2, "Pulse");
    sheet->MoveCursorTo(1, 2);
    EXPECT_EQ(sheet->TopLabel().GetText(), "  1. row / Pulse (2. column): 1.5000000");
    EXPECT_EQ(sheet->Editor().GetText(), "1.5000000");
    EXPECT_TRUE(sheet->ColumnButton(2).IsCurrent());
    EXPECT_FALSE(sheet->ColumnButton(1).IsCurrent());
    // The editor sits over the cursor cell.
    EXPECT_EQ(sheet->Editor().GetWindowRect(), (platform::Rect{206, 52, 206 + 128, 52 + 25}));
    PressKey(platform::VK_DOWN);
    EXPECT_EQ(sheet->TopLabel().GetText(), "  2. row / Pulse (2. column): MISSING");
    // A missing cell appears in three ways: "- " in the grid, MISSING in the label and nothing at
    // all in the editor.
    EXPECT_EQ(sheet->Editor().GetText(), "");
    EXPECT_TRUE(sheet->RowButton(2).IsCurrent());
}

// The left and right keys serve the text first and change the column only when the caret is
// already at that end of it.
TEST_F(SheetWindowTest, ArrowKeysAtTheEdgesOfTheTextMoveBetweenColumns)
{
    Fill(1, {12});
    // The editor holds "12" selected: the caret stands at its end.
    PressKey(platform::VK_RIGHT);
    EXPECT_EQ(sheet->AbsoluteColumn(), 2);
    ASSERT_TRUE(TypeText(*sheet, THexdraVer6Window::kEditorId, "45"));
    PressKey(platform::VK_LEFT);  // the caret moves inside the text
    EXPECT_EQ(sheet->AbsoluteColumn(), 2);
    PressKey(platform::VK_LEFT);
    PressKey(platform::VK_LEFT);  // at position 0 the cursor goes left
    EXPECT_EQ(sheet->AbsoluteColumn(), 1);
    // Leaving by an arrow key commits the edit just as the down key does: store cell (0, 1) is row
    // 1 of column 2.
    EXPECT_EQ(store.GetCell(0, 1), 45.0);
    // At grid column 20 the view scrolls.
    sheet->MoveCursorTo(1, 20);
    PressKey(platform::VK_RIGHT);
    // The cursor stays in the last grid column and the offset grows instead. The absolute column
    // is their sum, 20 + 1 = 21, which is the number the header then shows.
    EXPECT_EQ(sheet->CursorColumn(), 20);
    EXPECT_EQ(sheet->ColumnOffset(), 1);
    EXPECT_EQ(sheet->ColumnButton(20).GetName(), "Item 21");
}

// The grid shows 15 rows, and the absolute row is the grid row plus the row offset. Page Down
// moves by 15, from row 1 to 16, which is grid row 15 with offset 1; Page Up takes the same 15
// back.
TEST_F(SheetWindowTest, PagingAndCtrlPageDown)
{
    std::vector<double> ten;
    for (int i = 1; i <= 10; ++i)
        ten.push_back(i);
    Fill(1, ten);
    PressKey(platform::VK_NEXT);
    EXPECT_EQ(sheet->CursorRow(), 15);
    EXPECT_EQ(sheet->RowOffset(), 1);
    EXPECT_EQ(sheet->RowButton(1).GetName(), "2");
    EXPECT_EQ(sheet->RowButton(15).GetName(), "16");
    PressKey(platform::VK_PRIOR);
    EXPECT_EQ(sheet->AbsoluteRow(), 1);

    // Ctrl+Page Down from row 200 lands on the last valid row with the view at the top.
    sheet->MoveCursorTo(200, 1);
    // Row 200 sits in the last grid row, so the offset is 200 - 15 = 185.
    EXPECT_EQ(sheet->RowOffset(), 185);
    EXPECT_EQ(CellText(15, 1), "- ");
    PressKey(platform::VK_NEXT, platform::kControl);
    // The column ends at row 10, which fits into the first 15 rows, so the offset falls back to 0.
    EXPECT_EQ(sheet->CursorRow(), 10);
    EXPECT_EQ(sheet->RowOffset(), 0);
    EXPECT_EQ(CellText(10, 1), "10 ");
    PressKey(platform::VK_PRIOR, platform::kControl);
    EXPECT_EQ(sheet->AbsoluteRow(), 1);

    // The main window's bar: its thumb moves the cursor to that row.
    ASSERT_TRUE(platform::harness::ScrollControl(*host, 1, platform::SB_THUMBTRACK, 40));
    // The thumb message goes to the host window, whose handler passes code and position on to
    // EvVScroll of the sheet. This works because the fixture sets host->sheet before the test
    // begins.
    EXPECT_EQ(sheet->AbsoluteRow(), 40);
    EXPECT_EQ(sheet->StatusLabel().GetText(), " 40");
}

TEST_F(SheetWindowTest, EndAndHomeKeysActOnKeyUp)
{
    // Column 2 stays empty and column 1 is shorter than column 3, so End has to pass a gap to find
    // the last column in use, and Ctrl+End has to take its row from column 3.
    Fill(1, {1, 2});
    Fill(3, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18});
    PressKey(platform::VK_END);
    EXPECT_EQ(sheet->AbsoluteColumn(), 3);
    EXPECT_EQ(sheet->AbsoluteRow(), 1);
    PressKey(platform::VK_HOME);
    EXPECT_EQ(sheet->AbsoluteColumn(), 1);
    PressKey(platform::VK_END, platform::kControl);
    EXPECT_EQ(sheet->AbsoluteColumn(), 3);
    EXPECT_EQ(sheet->AbsoluteRow(), 18);
    // Row 18 lies below the first 15, so it is shown in the last grid row with offset 3.
    EXPECT_EQ(sheet->CursorRow(), 15);
    PressKey(platform::VK_HOME, platform::kControl);
    EXPECT_EQ(sheet->AbsoluteRow(), 1);
    EXPECT_EQ(sheet->AbsoluteColumn(), 1);
}

TEST_F(SheetWindowTest, DraggingTheHorizontalThumbMovesToThatColumn)
{
    ASSERT_TRUE(platform::harness::ScrollControl(*sheet, THexdraVer6Window::kHorizontalBarId,
                                                 platform::SB_THUMBTRACK, 57));
    EXPECT_EQ(sheet->AbsoluteColumn(), 57);
    EXPECT_EQ(sheet->CursorColumn(), 20);
    // Grid column 20 plus offset 37 gives column 57. The store is empty here, so the cursor may
    // stand in columns that hold no data.
    EXPECT_EQ(sheet->ColumnOffset(), 37);
    EXPECT_EQ(sheet->StatusLabel().GetText(), " 57");
    EXPECT_EQ(sheet->ColumnButton(20).GetName(), "Item 57");
    ASSERT_TRUE(platform::harness::ScrollControl(*sheet, THexdraVer6Window::kHorizontalBarId, platform::SB_LINELEFT));
    EXPECT_EQ(sheet->AbsoluteColumn(), 56);
}

TEST_F(SheetWindowTest, ClickingACellMovesTheCursorThere)
{
    // Only the fifth value differs from 0, so the editor text checked below can come from no other
    // row of this column.
    Fill(3, {0, 0, 0, 0, 9.75});
    // A click on the cell of grid row 5 and grid column 3 reaches the sheet.
    platform::harness::Click(sheet->Cell(5, 3), platform::Point{10, 10});
    EXPECT_EQ(sheet->CursorRow(), 5);
    EXPECT_EQ(sheet->CursorColumn(), 3);
    EXPECT_EQ(sheet->Editor().GetText(), "9.7500000");
    EXPECT_TRUE(sheet->Editor().HasFocus());
    // A click on the label strip leaves the cursor where it was.
    platform::harness::Click(*sheet, platform::Point{300, 10});
    EXPECT_EQ(sheet->CursorRow(), 5);
}

TEST_F(SheetWindowTest, AWindow1920PixelsWideShowsFourteenWholeColumns)
{
    // The bar starts at x 77, which leaves 1843 pixels. At the editor's width of 128 that is room
    // for 14.4 columns: 14 whole ones, a fifteenth cut off but still visible, and a hidden
    // sixteenth.
    sheet->MoveWindow(0, 0, 1920, 490);
    EXPECT_EQ(sheet->VisibleColumns(), 14);
    EXPECT_TRUE(sheet->Cell(1, 15).IsWindowVisible());
    EXPECT_FALSE(sheet->Cell(1, 16).IsWindowVisible());
    EXPECT_EQ(sheet->HorizontalBar().GetWindowRect(), (platform::Rect{77, 442, 77 + 1843, 442 + 23}));
    sheet->MoveCursorTo(1, 14);
    PressKey(platform::VK_RIGHT);
    // Scrolling starts at the last whole column, so the cursor does not move onto the one that is
    // cut off.
    EXPECT_EQ(sheet->CursorColumn(), 14);
    EXPECT_EQ(sheet->ColumnOffset(), 1);
    // Here 200 - 77 = 123 pixels are too few for even one column of 128, and the count is the full
    // 20 of the grid, not 0.
    sheet->MoveWindow(0, 0, 200, 490);
    EXPECT_EQ(sheet->VisibleColumns(), 20);
}

TEST_F(SheetWindowTest, ScreenshotOfTheSampleSheet)
{
    ASSERT_EQ(sheet->LoadWorkSheet(ZELVOX_SOURCE_DIR "/examples/sample.dat", 1, 0), 1);
    sheet->MoveWindow(0, 0, 1920, 490);
    sheet->MoveCursorTo(2, 2);
    // Pending paints must run after the resize and the cursor move, since the pixels read below
    // depend on both.
    platform::harness::ProcessEvents(50);
    EXPECT_EQ(Title(), "Zelvox - [sample] - loaded");
    EXPECT_EQ(CellText(1, 1), "1.5000000 ");
    EXPECT_EQ(CellText(2, 2), "- ");
    EXPECT_EQ(CellText(1, 3), "-0.25000000 ");

    // Packs a pixel as 0xRRGGBB, so it can be compared with the hexadecimal constants below.
    auto rgb = [this](int x, int y) {
        const platform::Color c = platform::harness::WindowPixel(*sheet, platform::Point{x, y});
        return (unsigned(c.Red()) << 16) | (unsigned(c.Green()) << 8) | c.Blue();
    };
    EXPECT_EQ(rgb(40, 470), 0xD4D0C8u) << "sheet background";
    // The points follow from the layout and the cursor at row 2, column 2: that column spans x 206
    // to 334, so x 300 hits its header and x 100 the one before it.
    EXPECT_EQ(rgb(300, 30), 0x9999FFu) << "header of the cursor column";
    EXPECT_EQ(rgb(100, 30), 0xD4D0C8u) << "header of another column";
    EXPECT_EQ(rgb(600, 120), 0xFAFAC8u) << "cell brush";
    EXPECT_EQ(rgb(0, 200), 0x808080u) << "frame at the left";
    EXPECT_EQ(rgb(30, 100), 0x9999FFu) << "row button of the cursor row";
    const std::string path = testsupport::MakeTempFolder("shot") + "sheet.png";
    EXPECT_TRUE(platform::GrabWindowToPng(*sheet, path));
    // When the variable is set, its value is the path of a second copy that outlives the test's
    // own folder.
    if (const char* keep = std::getenv("ZELVOX_KEEP_SCREENSHOT"))
        EXPECT_TRUE(platform::GrabWindowToPng(*sheet, keep));
}

TEST_F(SheetWindowTest, SheetButtonsRunTheFileCommandsThroughTheQuestions)
{
    const std::string folder = testsupport::MakeTempFolder("sheetbuttons");
    platform::harness::ScriptedAsker asker;
    // The answer must be queued before the click, because the command asks its question while the
    // click is still being handled.
    asker.AnswerFile(ZELVOX_SOURCE_DIR "/examples/sample.dat");
    ASSERT_TRUE(platform::harness::ClickControl(*sheet, 401));  // "Open"
    ASSERT_EQ(asker.Asked().size(), 1u);
    EXPECT_EQ(asker.Asked()[0].kind, platform::Question::Kind::OpenFile);
    EXPECT_EQ(asker.Asked()[0].caption, "Open Work Sheet");
    EXPECT_EQ(store.GetNumColumns(), 3);
    EXPECT_EQ(sheet->TopLabel().GetText(), " sample: 3 - 3");
    EXPECT_EQ(sheet->Editor().GetText(), "1.5000000");
    EXPECT_EQ(Title(), "Zelvox - [sample] - loaded");

    // Save on a loaded sheet writes to its file; "Save As" asks for a name.
    asker.AnswerFile(folder + "copy.dat");
    sheet->SendCommand(11278, platform::kMenuCode);
    EXPECT_EQ(asker.Asked().back().kind, platform::Question::Kind::SaveFile);
    // The 22 characters are exactly the heading line: three names of six, two tabs and the line
    // end.
    EXPECT_EQ(testsupport::ReadFileText(folder + "copy.dat").substr(0, 22), "Item 1\tItem 2\tItem 3\r\n");
    EXPECT_EQ(Title(), "Zelvox - [copy] - saved");

    asker.AnswerButton(platform::IDNO);
    ASSERT_TRUE(platform::harness::ClickControl(*sheet, 400));  // "Clear", answered No
    // The question comes although the sheet has just been saved: it depends on the sheet holding
    // data, not on unsaved changes.
    EXPECT_EQ(asker.Asked().back().text, "Work sheet is not empty. Clearing?");
    EXPECT_EQ(store.GetNumColumns(), 3);
    asker.AnswerButton(platform::IDYES);
    ASSERT_TRUE(platform::harness::ClickControl(*sheet, 400));
    EXPECT_EQ(store.GetNumColumns(), 0);
    EXPECT_EQ(CellText(1, 1), "- ");
    EXPECT_EQ(Title(), "Zelvox - cleared");
}

TEST_F(SheetWindowTest, LongColumnsSetTheMainWindowsScrollRange)
{
    Series values(600, 1.25);
    ASSERT_EQ(store.AddColumn(values, "long", 0), 1);
    EXPECT_EQ(sheet->AbsoluteColumn(), 1);
    sheet->SetNewColumnMode(1, 1);  // the main window's scroll-to-new-column option
    ASSERT_EQ(store.AddColumn(Series{1, 2}, "short", 0), 2);
    EXPECT_EQ(sheet->AbsoluteColumn(), 2);
    EXPECT_EQ(sheet->AbsoluteRow(), 1);
    sheet->SetNewColumnMode(0, 1);
    int low = 0, high = 0;
    host->vbar->GetRange(low, high);
    EXPECT_EQ(low, 1);
    // The range follows the longest column, 600 rows, even though the column added last has two.
    EXPECT_EQ(high, 600);
    ASSERT_TRUE(platform::harness::ScrollControl(*host, 1, platform::SB_THUMBTRACK, 550));
    EXPECT_EQ(sheet->AbsoluteRow(), 550);
    EXPECT_EQ(host->vbar->GetPosition(), 550);
    EXPECT_EQ(sheet->RowButton(15).GetName(), "550");
    ASSERT_TRUE(platform::harness::ScrollControl(*host, 1, platform::SB_LINEDOWN));
    EXPECT_EQ(sheet->AbsoluteRow(), 551);
    EXPECT_EQ(host->vbar->GetPosition(), 551);

    // More than 100 columns widen the horizontal range.
    for (int c = 0; c < 120; ++c)
        store.AddColumn(Series{double(c)}, nullptr, 0);
    sheet->HorizontalBar().GetRange(low, high);
    // The two columns from above and the 120 new ones make 122.
    EXPECT_EQ(high, 122);
    EXPECT_EQ(sheet->AbsoluteColumn(), 122);  // the view follows the new column
}

// The largest sheets a user can make reopen cell for cell: every one of the
// 10,000 columns named and filled, the last cell typed where the cursor
// stops; and columns that reach row 1,000,000.
TEST_F(SheetWindowTest, TheLargestSheetsSaveAndReopenCellForCell)
{
    const std::string folder = testsupport::MakeTempFolder("largest");
    platform::harness::ScriptedAsker asker;  // a refused load would say so here
    // Names and the cells of the given rows (0-based), column by column.
    struct Snapshot {
        std::vector<std::string> names;
        Series cells;
        // Compares names and cells one by one and exactly. Missing cells compare equal too, since
        // their value is an ordinary number.
        bool operator==(const Snapshot&) const = default;
    };
    const auto snapshot = [&](long columns, const std::vector<long>& rows) {
        Snapshot s;
        for (long c = 1; c <= columns; ++c) {
            s.names.push_back(store.GetColumnName(c));
            for (long r : rows)
                s.cells.push_back(store.GetCell(r, c - 1));
        }
        return s;
    };
    // The row and column may lie beyond the sheet's limits: the cursor then stops at the last one,
    // and the text goes there. CommitEdit stores it without a move to another cell.
    const auto typeAtTheCursorsEnd = [&](long row, long column, const char* text) {
        sheet->MoveCursorTo(row, column);
        ASSERT_TRUE(TypeText(*sheet, THexdraVer6Window::kEditorId, text));
        sheet->CommitEdit();
    };
    const auto saveAndReopen = [&](const std::string& name) {
        const std::string path = folder + name;
        ASSERT_EQ(sheet->Files().SaveWorkSheet(path, 0), 1);
        // The sheet is emptied between saving and loading, so whatever is compared afterwards must
        // come from the file.
        sheet->Files().ClearSheet();
        ASSERT_EQ(sheet->Files().LoadWorkSheet(path, 1, 0), 1);
    };

    // Wide: three rows in all 10,000 columns (gaps in the middle row); the
    // values have at most nine digits, as many as the file keeps.
    for (long c = 1; c <= kStoreColumns; ++c) {
        store.SetCell(0, c - 1, c * 1.25 - 3000);
        // Every seventh column gets no value in the second row, so gaps must survive the round
        // trip as well.
        if (c % 7)
            store.SetCell(1, c - 1, c / -1000.0);
        store.SetColumnName(c, (c % 2 ? "v" : "Wert ") + std::to_string(c));
    }
    typeAtTheCursorsEnd(3, kStoreColumns + 5, "7,25");
    EXPECT_EQ(sheet->AbsoluteColumn(), kStoreColumns);
    EXPECT_EQ(store.GetCell(2, kStoreColumns - 1), 7.25);
    ASSERT_EQ(store.GetNumColumns(), kStoreColumns);
    // Row 3 (0-based) lies below the last filled one and shows that reopening adds nothing there.
    const Snapshot wide = snapshot(kStoreColumns, {0, 1, 2, 3});
    saveAndReopen("wide.dat");
    EXPECT_EQ(store.GetNumColumns(), kStoreColumns);
    EXPECT_EQ(store.GetNumRows(), 3);
    EXPECT_TRUE(snapshot(kStoreColumns, {0, 1, 2, 3}) == wide);

    // Long: two columns to the last row, the last cell typed there.
    sheet->Files().ClearSheet();
    for (long r = 0; r < kMaxRows; ++r)
        store.SetCell(r, 0, r % 1000 - 499.5);
    // Column 2 holds just this value and the one typed in the last row, with long gaps before and
    // between them.
    store.SetCell(kMaxRows / 2, 1, 3);
    typeAtTheCursorsEnd(kMaxRows + 5, 2, "-8");
    EXPECT_EQ(sheet->AbsoluteRow(), kMaxRows);
    const std::vector<long> rows{0, 1, kMaxRows / 2, kMaxRows - 2, kMaxRows - 1};
    const Snapshot longer = snapshot(2, rows);
    // The snapshot covers five rows, so both columns are also kept whole and compared in full
    // after reopening.
    Series first, second;
    store.GetColumn(first, 1, 1, 1, -1, 0);
    store.GetColumn(second, 2, 1, 1, -1, 0);
    saveAndReopen("long.dat");
    EXPECT_EQ(store.GetNumRows(), kMaxRows);
    EXPECT_TRUE(snapshot(2, rows) == longer);
    EXPECT_TRUE(Column(1) == first);
    EXPECT_TRUE(Column(2) == second);
    EXPECT_TRUE(asker.Asked().empty());
}
