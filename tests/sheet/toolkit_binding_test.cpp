/*
 * Runs the sheet's file commands with the toolkit's own message boxes, file dialogs and progress
 * dialog in place. A scripted asker supplies the answers, which are queued before the command that
 * asks for them, and records each question so that its text, flags and order can be checked
 * afterwards. The progress test wraps the real dialog's callbacks to watch their order.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/messages.h"
#include "platform/test_harness.h"
#include "sheet/sheet_toolkit_binding.h"
#include "sheet_file_fixture.h"

namespace {

using platform::Question;

class ToolkitBinding : public SheetFileTest {
protected:
    // The store receives the address of toolkitQuestions, so that member has to stay alive for as
    // long as the store asks questions.
    ToolkitBinding() : toolkitQuestions(ToolkitSheetQuestions(nullptr)) { store.SetQuestions(&toolkitQuestions); }

    platform::harness::ScriptedAsker asker;
    SheetQuestions toolkitQuestions;
};

TEST_F(ToolkitBinding, QuestionsAndFileDialogsGoThroughTheToolkitAsker)
{
    store.AddColumn({1}, "x", 0);
    asker.AnswerButton(platform::IDNO);
    files.CmNewSheet();
    EXPECT_EQ(store.GetNumColumns(), 1);

    asker.AnswerFile(folder + "saved");  // the dialog adds the default extension
    files.CmSaveAs();
    EXPECT_EQ(Read("saved.dat"), "x\r\n1");
    EXPECT_EQ(store.Title(), "Zelvox - [saved] - saved");

    asker.AnswerFile(folder + "saved.dat");
    asker.AnswerButton(platform::IDYES);  // File already exists. Override?
    files.CmSaveAs();

    asker.AnswerFile(folder + "absent.dat");
    asker.AnswerButton(platform::IDYES);  // Work-sheet is not empty. Override?
    asker.AnswerButton(platform::IDOK);
    files.CmOpenSheet();
    // The failed open leaves the current file as it was, even though overriding the sheet was
    // confirmed.
    EXPECT_EQ(store.CurrentFile(), folder + "saved.dat");
    EXPECT_EQ(asker.Unanswered(), 0);

    const auto& asked = asker.Asked();
    // Seven answers were queued and seven questions must have come; the fatal check also protects
    // the indexes below.
    ASSERT_EQ(asked.size(), 7u);
    EXPECT_EQ(asked[0].kind, Question::Kind::MessageBox);
    EXPECT_EQ(asked[0].text, "Work sheet is not empty. Clearing?");
    EXPECT_EQ(asked[0].caption, "Warning");
    EXPECT_EQ(asked[0].flags, unsigned(platform::MB_YESNO | platform::MB_ICONQUESTION));
    EXPECT_EQ(asked[1].kind, Question::Kind::SaveFile);
    EXPECT_EQ(asked[1].caption, "Save Work Sheet");
    EXPECT_EQ(asked[1].filter, "Work Sheet(*.dat)|*.dat|Textfiles (*.txt)|*.txt|All Files (*.*)|*.*|");
    EXPECT_EQ(asked[2].fileName, "saved.dat");  // starts with the file chosen last time
    EXPECT_EQ(asked[2].folder + "/", folder);
    EXPECT_EQ(asked[3].text, "File already exists. Override?");
    EXPECT_EQ(asked[4].kind, Question::Kind::OpenFile);
    EXPECT_EQ(asked[4].caption, "Open Work Sheet");
    EXPECT_EQ(asked[6].text, "File could not be opened. Sorry.");
    EXPECT_EQ(asked[6].flags, unsigned(platform::MB_OK | platform::MB_ICONWARNING));
}

TEST_F(ToolkitBinding, LoadingShowsTheProgressDialogAndClosesIt)
{
    std::string text = "v\n";
    // The two-byte header and 419430 rows of five bytes make exactly 2 MiB, which is why the row
    // count below is (size - 2) / 5.
    while (text.size() < (2u << 20))
        text += "1,25\n";
    const SheetProgress dialog = ProgressDialogFor(nullptr);
    std::vector<int> positions;
    bool open = false;
    // Each wrapper passes the call on to the real dialog and notes it. They capture locals by
    // reference, so loading must finish within this test.
    files.progress.open = [&](const std::string& m) {
        dialog.open(m);
        open = true;
    };
    files.progress.setPosition = [&](int p) {
        EXPECT_TRUE(open);
        dialog.setPosition(p);
        positions.push_back(p);
    };
    files.progress.close = [&] {
        dialog.close();
        open = false;
    };
    ASSERT_EQ(files.LoadWorkSheet(Write("p.dat", text), 1, 0), 1);
    EXPECT_FALSE(open);
    ASSERT_FALSE(positions.empty());
    EXPECT_EQ(positions.back(), 100);
    EXPECT_EQ(store.GetColumnLength(1), static_cast<long>((text.size() - 2) / 5));
}

}  // namespace
