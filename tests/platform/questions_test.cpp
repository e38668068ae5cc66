// Message boxes, file dialogs and pop-up menus go through one asker that
// tests script; handler exceptions end in a message box.

#include <gtest/gtest.h>

#include <stdexcept>

#include "layer_fixture.h"
#include "platform/menu.h"
#include "platform/questions.h"
#include "platform/test_harness.h"

using namespace platform;
using namespace layertest;

namespace {

// Drives message boxes, file dialogs, pop-up menus and a throwing command handler without a user,
// by way of a ScriptedAsker. A test queues answers first, then makes the calls, which use the
// answers up in order, and finally reads Asked() for what each question contained. The asker
// therefore has to exist before the first question is put.
TEST(Questions, ScriptedMessageBoxesAnswerInOrderAndAreRecorded)
{
    harness::ScriptedAsker asker;
    asker.AnswerButton(IDNO);
    asker.AnswerButton(IDYES);
    EXPECT_EQ(MessageBox(nullptr, "Work Sheet is not empty. Do you still want to close it?", "Warning",
                         MB_YESNO | MB_ICONQUESTION), IDNO);
    EXPECT_EQ(MessageBox(nullptr, "Override?", "Warning", MB_YESNO), IDYES);
    EXPECT_EQ(MessageBox(nullptr, "Too many columns. Sorry.", "Warning", MB_OK), IDOK);  // nothing queued

    ASSERT_EQ(asker.Asked().size(), 3u);
    EXPECT_EQ(asker.Asked()[0].text, "Work Sheet is not empty. Do you still want to close it?");
    EXPECT_EQ(asker.Asked()[0].caption, "Warning");
    EXPECT_EQ(asker.Asked()[0].flags, unsigned(MB_YESNO | MB_ICONQUESTION));
    // Three boxes met two queued answers, so just the last one counts as unanswered.
    EXPECT_EQ(asker.Unanswered(), 1);
}

TEST(Questions, ScriptedFileDialogsFillTheDataOrLeaveItAlone)
{
    harness::ScriptedAsker asker;
    asker.AnswerFile("/tmp/data/run");
    // Queued second, so it meets the open dialog below, after the save dialog has taken the file
    // answer.
    asker.CancelFile();

    FileDialogData data;
    data.filter = "Work sheet (*.dat)|*.dat|All files (*.*)|*.*";
    data.folder = "/tmp/data";
    data.fileName = "old.dat";
    data.defaultExtension = "dat";
    data.title = "Save Work Sheet";
    ASSERT_TRUE(GetSaveFileName(nullptr, data));
    EXPECT_EQ(data.fileName, "/tmp/data/run.dat");  // the default extension is added

    // The save dialog has changed the name, so a known value is set to show that cancelling leaves
    // it alone.
    data.fileName = "kept.dat";
    EXPECT_FALSE(GetOpenFileName(nullptr, data));
    EXPECT_EQ(data.fileName, "kept.dat");

    ASSERT_EQ(asker.Asked().size(), 2u);
    EXPECT_EQ(asker.Asked()[0].kind, Question::Kind::SaveFile);
    EXPECT_EQ(asker.Asked()[0].caption, "Save Work Sheet");
    // The record keeps the name as it was when the question was put, although data.fileName has
    // changed twice since.
    EXPECT_EQ(asker.Asked()[0].fileName, "old.dat");
    EXPECT_EQ(asker.Asked()[0].filter, data.filter);
    EXPECT_EQ(asker.Asked()[1].kind, Question::Kind::OpenFile);
}

TEST(Questions, PopupMenuShowsEnablerStatesAndSendsTheChoiceToItsOwner)
{
    RegisterTestResources();
    Log log;
    Window parent(nullptr);
    LoggingWindow owner(&parent, "owner", log, {501});
    owner.Responses().Enabler(510, [](CommandEnabler& ce) { ce.SetCheck(BF_CHECKED); });
    ASSERT_TRUE(parent.Create());

    harness::ScriptedAsker asker;
    // One choice for two calls of TrackPopupMenu: the second finds nothing queued and returns 0.
    asker.ChooseCommand(501);
    PopupMenu menu(kTestMenu, 0);  // the "&File" sub-menu
    // Becomes the fifth item, items[4], and its id 510 is the one the owner's enabler checks.
    menu.AppendItem("Option", 510);
    EXPECT_EQ(menu.TrackPopupMenu(&owner, Point{10, 10}), 501);
    EXPECT_EQ(log, Log{"owner:501"});

    ASSERT_EQ(asker.Asked().size(), 1u);
    const std::vector<MenuItemTemplate>& items = asker.Asked()[0].menu;
    ASSERT_EQ(items.size(), 5u);
    EXPECT_EQ(items[0].text, "&New");
    EXPECT_EQ(items[0].flags, 0u);               // nobody knows 500: left as the menu says
    EXPECT_EQ(items[1].flags, 0u);               // handled by the owner
    EXPECT_EQ(items[4].flags, unsigned(kMenuChecked));

    // Nothing chosen: no command.
    EXPECT_EQ(menu.TrackPopupMenu(&owner, Point{0, 0}, true), 0);
    // Still the single entry from the first call, so the owner received no second command.
    EXPECT_EQ(log.size(), 1u);
}

TEST(Questions, AnExceptionInAHandlerIsReportedNotPropagated)
{
    Window w(nullptr);
    w.Responses().Command(42, [] { throw std::runtime_error("Matrix is singular."); });
    harness::ScriptedAsker asker;
    // The command counts as handled although its handler threw; the exception's text becomes the
    // message of the one box asked.
    EXPECT_TRUE(w.SendCommand(42));
    ASSERT_EQ(asker.Asked().size(), 1u);
    EXPECT_EQ(asker.Asked()[0].text, "Matrix is singular.");
    EXPECT_EQ(asker.Asked()[0].caption, "Warning");
}

}  // namespace
