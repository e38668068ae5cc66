// Marking columns with the header buttons, and renaming and deleting them
// through the header menu.

#include "platform/dialog.h"
#include "sheet/ItemInfo.h"
#include "sheet_window_fixture.h"

namespace {

class HeaderCommandsTest : public SheetWindowTest {
protected:
    // Columns 1 to n hold their own number in three rows and are named C1 to Cn.
    void FillNumbered(int n)
    {
        for (int c = 1; c <= n; ++c) {
            // SetCell counts rows and columns from 0 while SetColumnName counts from 1, hence c -
            // 1 here and c below.
            for (int r = 0; r < 3; ++r)
                store.SetCell(r, c - 1, c);
            store.SetColumnName(c, "C" + std::to_string(c));
        }
        // The store was filled directly, so the window is told to show the new cells and names
        // before a test clicks on its headers.
        sheet->RefreshGrid();
    }

    // Reads the marks kept in the store, while Pressed reads the state of the header buttons.
    // Tests compare both because a click has to keep the two in step. The table is indexed from 0,
    // the result counts from 1.
    std::vector<long> Marked()
    {
        std::vector<long> marked;
        for (long c = 1; c <= 30; ++c)
            if (store.ColumnTable()[c - 1].Marked)
                marked.push_back(c);
        return marked;
    }

    std::vector<int> Pressed()
    {
        std::vector<int> pressed;
        for (int c = 1; c <= 20; ++c)
            if (sheet->ColumnButton(c).GetSelected())
                pressed.push_back(c);
        return pressed;
    }

    // Looks at the first n columns only and does not notice any beyond them, so tests check
    // GetNumColumns as well.
    std::vector<std::string> Names(int n)
    {
        std::vector<std::string> names;
        for (int c = 1; c <= n; ++c)
            names.push_back(store.GetColumnName(c));
        return names;
    }
};

}  // namespace

TEST_F(HeaderCommandsTest, ClicksAndCtrlClicksMarkColumns)
{
    FillNumbered(3);
    ClickHeader(1);
    EXPECT_EQ(Marked(), (std::vector<long>{1}));
    EXPECT_EQ(Pressed(), (std::vector<int>{1}));
    EXPECT_EQ(sheet->StatusLabel().GetText(), " NO STRG");
    EXPECT_EQ(sheet->LastMarkedColumn(), 1);
    // The count rises by one for each header click, whether it marks or clears, which gives 6
    // after the six clicks of this test.
    EXPECT_EQ(host->workVectorClears, 1);

    ClickHeader(3, platform::kControl);
    EXPECT_EQ(Marked(), (std::vector<long>{1, 3}));
    EXPECT_EQ(Pressed(), (std::vector<int>{1, 3}));
    EXPECT_EQ(sheet->StatusLabel().GetText(), " STRG");

    ClickHeader(2);  // without Ctrl only the new column stays marked
    EXPECT_EQ(Marked(), (std::vector<long>{2}));
    EXPECT_EQ(Pressed(), (std::vector<int>{2}));

    ClickHeader(2, platform::kControl);  // releasing a pressed button clears all marks
    EXPECT_TRUE(Marked().empty());
    EXPECT_TRUE(Pressed().empty());
    EXPECT_EQ(sheet->LastMarkedColumn(), 0);

    ClickHeader(1);
    ClickHeader(5, platform::kControl);  // an empty column clears all marks
    EXPECT_TRUE(Marked().empty());
    EXPECT_TRUE(Pressed().empty());
    EXPECT_EQ(host->workVectorClears, 6);
}

TEST_F(HeaderCommandsTest, RenameThroughTheHeaderMenuMarksTheSheetModified)
{
    FillNumbered(3);
    // Clearing the flags and setting a known title makes sure that the modified flag and the
    // title's suffix checked below come from the rename.
    store.SetFileFlags(0, 0);
    store.SetTitle("Zelvox - [x] - saved");
    std::string asked;
    {
        platform::harness::DialogScript script([&asked](platform::Dialog& d) {
            // The script runs while HeaderMenu is still working. It reads the edit field before
            // overwriting it, so asked holds the name the dialog offered.
            asked = d.GetDlgItemText(ItemInfo::kNameEditId);
            d.SetDlgItemText(ItemInfo::kNameEditId, "Pulse rate");
            d.CmOk();
        });
        HeaderMenu(2, 11394);
    }
    EXPECT_EQ(asked, "C2");
    EXPECT_EQ(std::string(store.GetColumnName(2)), "Pulse rate");
    EXPECT_EQ(sheet->ColumnButton(2).GetName(), "Pulse rate");
    // The request is used up by the rename; left standing, it could steer a later command to this
    // column.
    EXPECT_EQ(sheet->ColumnButton(2).RenameRequested(), 0);
    EXPECT_EQ(store.Modified(), 1);
    EXPECT_EQ(Title(), "Zelvox - [x] - saved (modified)");

    // Cancel keeps the name.
    platform::harness::DialogScript cancel([](platform::Dialog& d) {
        d.SetDlgItemText(ItemInfo::kNameEditId, "Other");
        d.CmCancel();
    });
    HeaderMenu(2, 11394);
    EXPECT_EQ(std::string(store.GetColumnName(2)), "Pulse rate");
}

TEST_F(HeaderCommandsTest, DeleteRemovesEveryPressedVisibleColumn)
{
    FillNumbered(5);
    ClickHeader(2);
    platform::harness::ScriptedAsker asker;
    asker.ChooseCommand(11395);
    // The right click with Ctrl adds column 4 to the marked column 2 before the menu opens, so the
    // one delete command takes both and leaves C1, C3 and C5.
    platform::harness::Click(sheet->ColumnButton(4), platform::Point{20, 10}, true, platform::kControl);
    EXPECT_EQ(Names(3), (std::vector<std::string>{"C1", "C3", "C5"}));
    EXPECT_EQ(store.GetNumColumns(), 3);
    EXPECT_EQ(store.GetCell(0, 2), 5.0);
    EXPECT_TRUE(Marked().empty());
    EXPECT_TRUE(Pressed().empty());
    EXPECT_EQ(sheet->ColumnButton(3).GetName(), "C5");
    // The cursor ends at position 2, where the first deleted column stood.
    EXPECT_EQ(sheet->CursorColumn(), 2);
}

TEST_F(HeaderCommandsTest, DeleteAllColumnsAtTheLeftOrRight)
{
    FillNumbered(10);
    // Command 11175 deletes what lies left of the column: used on column 4 it removes 1 to 3, so 7
    // of 10 remain and C4 moves to the front.
    HeaderMenu(4, 11175);
    EXPECT_EQ(store.GetNumColumns(), 7);
    EXPECT_EQ(Names(2), (std::vector<std::string>{"C4", "C5"}));
    EXPECT_EQ(store.GetCell(0, 0), 4.0);
    // Nothing lies left of column 1, so the count stays at 7.
    HeaderMenu(1, 11175);
    EXPECT_EQ(store.GetNumColumns(), 7);

    sheet->Files().ClearSheet();
    FillNumbered(10);
    // Command 11173 takes the column itself and all to its right: 4 to 10 go and three remain.
    // Used on column 1 it would empty the sheet, which is why that is refused below.
    HeaderMenu(4, 11173);
    EXPECT_EQ(store.GetNumColumns(), 3);
    EXPECT_EQ(Names(3), (std::vector<std::string>{"C1", "C2", "C3"}));
    // The whole sheet goes with New Sheet, and the command says so.
    EXPECT_EQ(HeaderMenuSays(1, 11173),
              std::vector<std::string>{"Invalid setting: the first column (New Sheet clears the whole sheet). Sorry."});
    EXPECT_EQ(store.GetNumColumns(), 3);
}

TEST_F(HeaderCommandsTest, AnUnusedDeleteRequestDoesNotRedirectALaterDelete)
{
    // "&Delete" on an empty column deletes nothing (and says that no column
    // is marked); a later delete at the left or right must still act on the
    // column whose menu was used.
    const struct {
        int command;
        // Names expected after the command is used on column 8 of 10.
        std::vector<std::string> left;
    } cases[] = {
        {11173, {"C1", "C2", "C3", "C4", "C5", "C6", "C7"}},
        {11175, {"C8", "C9", "C10"}},
    };
    for (const auto& c : cases) {
        sheet->Files().ClearSheet();
        FillNumbered(10);
        // Three missing values bring the length of column 2 to 0, yet it keeps its place, so the
        // sheet still counts 10 columns.
        Fill(2, {kMissingValue, kMissingValue, kMissingValue});
        ASSERT_EQ(store.GetColumnLength(2), 0);
        const int modified = store.Modified();
        EXPECT_EQ(HeaderMenuSays(2, 11395), std::vector<std::string>{"Missing setting: marked column. Sorry."});
        EXPECT_EQ(store.GetNumColumns(), 10) << c.command;
        EXPECT_EQ(store.Modified(), modified) << "deleting nothing marked the sheet modified";
        // Gives column 2 its values back, so the next command starts from ten full columns.
        FillNumbered(10);
        // A request left over from column 2 would show here: 11173 would then leave only C1, and
        // 11175 would leave C2 to C10.
        HeaderMenu(8, c.command);
        EXPECT_EQ(Names(int(c.left.size())), c.left) << c.command;
        EXPECT_EQ(store.GetNumColumns(), long(c.left.size())) << c.command;
    }
}

TEST_F(HeaderCommandsTest, StoreChangesWaitWhileAStoreOperationPumps)
{
    FillNumbered(3);
    ClickHeader(2);
    {
        // As while a load or a long column read pumps messages.
        ColumnStore::BusyScope busy(store);
        // SendCommand returns true even though the store is busy, so its result does not tell
        // whether a column was deleted. The column count below does.
        EXPECT_TRUE(sheet->SendCommand(11395, platform::kAcceleratorCode));
        EXPECT_TRUE(sheet->SendCommand(11376, platform::kAcceleratorCode));
        EXPECT_EQ(store.GetNumColumns(), 3);
    }
    // Column 2 is still marked, so the same command deletes it once the busy scope has closed.
    EXPECT_TRUE(sheet->SendCommand(11395, platform::kAcceleratorCode));
    EXPECT_EQ(Names(2), (std::vector<std::string>{"C1", "C3"}));
}
