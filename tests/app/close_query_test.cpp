// The close query of the program: a sheet edited by hand asks first; the
// query asks no dialog of the main window, so no analysis runs.

#include "platform/dialog.h"
#include "shell_fixture.h"

namespace shelltest {
namespace {

// Types a value into the sheet's cell editor and stores it, as a move to
// the next cell does.
void EditCellByHand(THexdraVer6Window& sheet)
{
    sheet.FocusEditor();
    ASSERT_TRUE(platform::harness::TypeText(sheet, THexdraVer6Window::kEditorId, "7"));
    sheet.CommitEdit();
}

TEST_F(ShellTest, ModifiedSheetAsksAndNoKeepsTheProgramOpen)
{
    Start(std::string(ZELVOX_SOURCE_DIR) + "/examples/sample.dat");
    EditCellByHand(*main->Sheet());
    ASSERT_EQ(frame->GetWindowText(), "Zelvox - [sample] - loaded (modified)");

    platform::harness::ScriptedAsker asker;
    asker.AnswerButton(platform::IDNO);
    platform::harness::CloseWindow(*frame);
    ASSERT_EQ(asker.Asked().size(), 1u);
    EXPECT_EQ(asker.Asked()[0].text, "Work Sheet is not empty. Do you still want to close it?");
    EXPECT_EQ(asker.Asked()[0].caption, "Warning");
    EXPECT_EQ(asker.Asked()[0].flags, platform::MB_YESNO | platform::MB_ICONQUESTION);
    EXPECT_TRUE(frame->IsCreated());
    EXPECT_EQ(SheetColumnStore().GetColumnLength(1), 3);
    EXPECT_DOUBLE_EQ(SheetColumnStore().GetValue(1, 1), 7.0);  // the edit is kept

    asker.AnswerButton(platform::IDYES);
    platform::harness::CloseWindow(*frame);
    EXPECT_EQ(asker.Asked().size(), 2u);
    EXPECT_FALSE(frame->IsCreated());
}

TEST_F(ShellTest, UnmodifiedSheetClosesWithoutQuestion)
{
    Start(std::string(ZELVOX_SOURCE_DIR) + "/examples/sample.dat");
    platform::harness::ScriptedAsker asker;
    platform::harness::CloseWindow(*frame);
    EXPECT_TRUE(asker.Asked().empty());
    EXPECT_FALSE(frame->IsCreated());
}

// A dialog that would run its analysis when asked whether it may close.
class AnalysisDialog : public platform::Dialog {
public:
    AnalysisDialog(platform::Window* parent, bool& ran) : platform::Dialog(parent, 50417), ran_(ran) {}
    bool CanClose() override
    {
        ran_ = true;
        return true;
    }

private:
    bool& ran_;
};

TEST_F(ShellTest, CloseQueryRunsNoDialogWork)
{
    Start("-");
    bool ran = false;
    auto* dialog = new AnalysisDialog(main, ran);
    dialog->SetDeleteOnClose(false);
    ASSERT_TRUE(dialog->Create());
    dialog->ShowWindow(platform::SW_SHOW);
    EXPECT_TRUE(app->CanClose());
    EXPECT_FALSE(ran);
    delete dialog;
}

}  // namespace
}  // namespace shelltest
