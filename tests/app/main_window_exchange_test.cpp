// The main window's exchange commands: F3 reaches the sheet's find next
// wherever the focus is, and the split and merge dialogs open from their
// commands, which have no menu item.

#include "platform/dialog.h"
#include "sheet/TPlanEdit.h"
#include "shell_fixture.h"

namespace shelltest {
namespace {

TEST_F(ShellTest, F3FindsTheNextValueWithTheFocusInTheSheetOrTheScriptEditor)
{
    Start("-");
    ColumnStore& store = SheetColumnStore();
    for (long r = 0; r < 6; ++r)
        store.SetCell(r, 0, r % 2 == 0 ? 3.0 : 1.0);  // 3 in rows 1, 3 and 5
    THexdraVer6Window& sheet = *main->Sheet();
    sheet.RefreshGrid();
    {
        platform::harness::DialogScript script([](platform::Dialog& d) {
            platform::harness::TypeText(d, 50036, "3");
            platform::harness::ClickControl(d, platform::IDOK);
        });
        ASSERT_TRUE(frame->ChooseMenuItem(THexdraVer6Window::CmSearchId));
    }
    EXPECT_EQ(sheet.AbsoluteRow(), 1);

    // The closed dialog leaves the frame inactive: activate it as a click would.
    platform::harness::Activate(*frame);
    sheet.MoveCursorTo(1, 1);
    ASSERT_EQ(platform::Window::GetFocusWindow(), static_cast<platform::Window*>(&sheet.Editor()));
    platform::harness::PressKey(platform::VK_F3);
    EXPECT_EQ(sheet.AbsoluteRow(), 3);

    main->ScriptEditor()->SetFocus();
    ASSERT_EQ(platform::Window::GetFocusWindow(), static_cast<platform::Window*>(main->ScriptEditor()));
    platform::harness::PressKey(platform::VK_F3, 0, main->ScriptEditor());
    EXPECT_EQ(sheet.AbsoluteRow(), 5);
    EXPECT_EQ(main->ScriptEditor()->GetText(), "");
}

TEST_F(ShellTest, SplitAndMergeCommandsOpenTheirDialogs)
{
    Start("-");
    for (const int command : {11205, 11396}) {
        int shown = 0;
        platform::harness::DialogScript script([&shown](platform::Dialog& d) {
            shown = d.GetResourceId();
            d.CmCancel();
        });
        ASSERT_TRUE(frame->SendCommand(command)) << command;  // no menu item: sent by the program
        EXPECT_EQ(shown, command == 11205 ? 50008 : 50004);
    }
}

}  // namespace
}  // namespace shelltest
