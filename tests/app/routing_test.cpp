// Commands from menu and tool bar reach the editor, the main window and the
// application by the focus rule; enablers gray and check the items.

#include <string>

#include "app/main_command_table.h"
#include "numeric/TDataVerwaltenNew.h"
#include "numeric/TOutput.h"
#include "platform/dialog.h"
#include "platform/frame.h"
#include "platform/screen.h"
#include "shell_fixture.h"

namespace shelltest {
namespace {

// Runs the application's shell, moves the keyboard focus between script editor and sheet, and
// observes which commands can be carried out. Menu items, tool-bar buttons and directly sent
// commands are compared, since a command that is gray must also be refused when sent. Focus
// changes are followed by ProcessEvents(), and the tool bar is brought up to date by IdleAction()
// before its buttons are read. Scripts and prepared answers stand in for the user and must exist
// before the command that needs them.
TEST_F(ShellTest, EditorCommandsActOnlyWithTheFocusInTheEditor)
{
    Start("-");
    main->ScriptEditor()->SetFocus();
    platform::harness::ProcessEvents();
    EXPECT_TRUE(Item(11350).enabled);
    ASSERT_TRUE(frame->ChooseMenuItem(11350));  // "MDS (ALSCAL)"
    const std::string text = main->ScriptEditor()->GetText();
    EXPECT_EQ(text.substr(0, 5), "MDS\r\n");
    EXPECT_NE(text.find("0.005 stmin MINIMUN S-STRESS\r\n\r\n"), std::string::npos);

    main->Sheet()->FocusEditor();
    platform::harness::ProcessEvents();
    EXPECT_FALSE(Item(11350).enabled);
    EXPECT_FALSE(frame->ChooseMenuItem(11350));
    EXPECT_FALSE(frame->SendCommand(11350));
    EXPECT_EQ(main->ScriptEditor()->GetText(), text);
}

TEST_F(ShellTest, SheetCommandsActOnlyWithTheFocusInTheSheet)
{
    // A sheet with data is needed here, because the question about clearing is asked for a sheet
    // that is not empty.
    Start(std::string(ZELVOX_SOURCE_DIR) + "/examples/sample.dat");
    TMyControlBar& bar = *app->ToolBar();
    main->ScriptEditor()->SetFocus();
    platform::harness::ProcessEvents();
    EXPECT_FALSE(Item(400).enabled);
    bar.IdleAction();
    for (int id : {400, 11238, 403, 11241})
        EXPECT_FALSE(bar.IsButtonEnabled(id)) << id;
    // Sending the command directly must fail too, so the focus rule does not depend on the gray
    // menu item alone.
    EXPECT_FALSE(frame->SendCommand(400));

    main->Sheet()->FocusEditor();
    platform::harness::ProcessEvents();
    EXPECT_TRUE(Item(400).enabled);
    bar.IdleAction();
    for (int id : {400, 11238, 403, 11241})
        EXPECT_TRUE(bar.IsButtonEnabled(id)) << id;
    // The answer is queued before the command, which asks while it runs. The number of questions
    // is asserted before the first one is read, as indexing an empty list would be undefined.
    platform::harness::ScriptedAsker asker;
    asker.AnswerButton(platform::IDYES);
    ASSERT_TRUE(frame->ChooseMenuItem(400));  // "&New Sheet"
    ASSERT_EQ(asker.Asked().size(), 1u);
    EXPECT_EQ(asker.Asked()[0].text, "Work sheet is not empty. Clearing?");
    EXPECT_EQ(SheetColumnStore().GetColumnLength(1), 0);
    EXPECT_EQ(frame->GetWindowText(), "Zelvox - cleared");
}

// After a dialog closes (Escape here) the main window is active again with
// the focus where it was: the sheet's tool-bar buttons are not left gray.
TEST_F(ShellTest, SheetCommandsStayAvailableAfterADialogCloses)
{
    Start(std::string(ZELVOX_SOURCE_DIR) + "/examples/sample.dat");
    TMyControlBar& bar = *app->ToolBar();
    // The frame is made active first, so that being active again after the dialog is a return to
    // the earlier state.
    platform::harness::Activate(*frame);
    main->Sheet()->FocusEditor();
    platform::harness::ProcessEvents();
    int shown = 0;
    platform::harness::DialogScript script([&](platform::Dialog& d) {
        ++shown;
        // Escape is sent only once the dialog is active. The counter shown proves afterwards that
        // the script ran, and ran once.
        platform::harness::WaitFor([&] { return platform::harness::IsActive(d); }, 1000);
        platform::harness::PressKey(platform::VK_ESCAPE, 0, &d);
    });
    ASSERT_TRUE(frame->ChooseMenuItem(2009));  // "About..."
    EXPECT_EQ(shown, 1);
    platform::harness::ProcessEvents(20);
    EXPECT_TRUE(platform::harness::IsActive(*frame));
    EXPECT_TRUE(Item(400).enabled);
    bar.IdleAction();
    for (int id : {400, 11238, 403, 11241})
        EXPECT_TRUE(bar.IsButtonEnabled(id)) << id;
}

// The same when a graph window that had the keyboard is closed.
TEST_F(ShellTest, SheetCommandsStayAvailableAfterAGraphWindowCloses)
{
    Start(std::string(ZELVOX_SOURCE_DIR) + "/examples/sample.dat");
    main->Sheet()->FocusEditor();
    // Marks the column whose series the command is to show.
    main->Sheet()->Store().SetMarked(1, true);
    ASSERT_TRUE(frame->ChooseMenuItem(11166));  // "&Show Time Series"
    platform::Frame* graph = main->Workspace().seriesFrame;
    ASSERT_NE(graph, nullptr);
    // The graph window must really have taken over the activation; otherwise closing it would not
    // test the return to the main window.
    EXPECT_TRUE(platform::harness::WaitFor([&] { return platform::harness::IsActive(*graph); }, 1000));
    platform::harness::CloseWindow(*graph);
    platform::harness::ProcessEvents(20);
    EXPECT_TRUE(platform::harness::IsActive(*frame));
    EXPECT_TRUE(Item(400).enabled);
}

TEST_F(ShellTest, MainWindowAndApplicationAnswerWhereverTheFocusIs)
{
    Start("-");
    // The casts give both elements the same pointer type, without which the braced list has no
    // common type to loop over.
    for (platform::Window* focus : {static_cast<platform::Window*>(main->ScriptEditor()), static_cast<platform::Window*>(main->Sheet())}) {
        focus->SetFocus();
        platform::harness::ProcessEvents();
        // Read anew in each pass, because the command in the pass before has already changed the
        // setting.
        const int before = main->GermanDecimal();
        ASSERT_TRUE(frame->ChooseMenuItem(40003));
        EXPECT_NE(main->GermanDecimal(), before);
        EXPECT_TRUE(Item(2009).enabled);  // "About...", the application's
    }
}

// A command without a handler stays gray wherever the focus is put, while the two others are
// enabled with the focus in the editor, so they do not depend on the sheet having it.
TEST_F(ShellTest, ExitAndWaitingCommandsStayGray)
{
    Start("-");
    main->ScriptEditor()->SetFocus();
    platform::harness::ProcessEvents();
    EXPECT_FALSE(Item(11400).enabled);  // "&Exit\tAlt+F4": nobody handles it
    EXPECT_TRUE(Item(11473).enabled);  // "Clear Selection" runs now
    EXPECT_TRUE(Item(11282).enabled);  // "&Calculate Gradient" runs now
}

TEST_F(ShellTest, ToolBarButtonsFollowTheChain)
{
    Start("-");
    TMyControlBar& bar = *app->ToolBar();
    main->ScriptEditor()->SetFocus();
    platform::harness::ProcessEvents();
    bar.IdleAction();
    EXPECT_TRUE(bar.IsButtonEnabled(40001));   // new report: main window
    EXPECT_TRUE(bar.IsButtonEnabled(11154));   // run: the editor's
    EXPECT_TRUE(bar.IsButtonEnabled(11166));   // show time series: main window
    EXPECT_TRUE(bar.IsButtonEnabled(11217));   // phase space: main window
    EXPECT_FALSE(bar.IsButtonEnabled(400));    // the sheet's: focus not in the sheet
    main->Sheet()->FocusEditor();
    platform::harness::ProcessEvents();
    bar.IdleAction();
    EXPECT_FALSE(bar.IsButtonEnabled(11154));  // run: only with the focus in the editor
    // A gray button also refuses to be pressed.
    EXPECT_FALSE(bar.PressButton(11154));
}

TEST_F(ShellTest, NewReportStartsTheReportAgain)
{
    Start("-");
    TOutput& report = *main->Report();
    const int generation = report.ReportGeneration();
    // Gives the report a text whose absence afterwards shows that the old content is gone; the
    // changed generation shows the restart itself.
    report.AppendText("Something\r\n");
    // The command is sent directly only if the button could not be pressed, so it is carried out
    // once.
    ASSERT_TRUE(app->ToolBar()->PressButton(40001) || frame->SendCommand(40001));
    EXPECT_NE(report.ReportGeneration(), generation);
    EXPECT_EQ(report.Text().find("Something"), std::string::npos);
}

TEST_F(ShellTest, F1ShowsTheHelpNoticeAndCarriesNoCommandOut)
{
    Start("-");
    platform::harness::ScriptedAsker asker;
    main->ScriptEditor()->SetFocus();
    platform::harness::PressKey(platform::VK_F1);
    platform::harness::PressKey(platform::VK_F1, platform::kShift);
    ASSERT_TRUE(frame->SendCommand(TKq7App::kCmHelpContents));
    // One notice each for F1, Shift+F1 and the help command. The editor has the focus meanwhile
    // and must stay empty, so the keys leave no text behind.
    ASSERT_EQ(asker.Asked().size(), 3u);
    for (const platform::Question& q : asker.Asked())
        EXPECT_EQ(q.text, TKq7App::kHelpNotice);
    EXPECT_EQ(main->ScriptEditor()->GetText(), "");
}

TEST_F(ShellTest, AboutBoxIsCentredAt750By315)
{
    Start("-");
    platform::Rect shown;
    platform::harness::DialogScript script([&](platform::Dialog& d) {
        // Other dialogs are passed over. The rectangle is read before CmCancel(), while the window
        // still stands.
        if (d.GetResourceId() != 50417)
            return;
        shown = d.GetWindowRect();
        d.CmCancel();
    });
    ASSERT_TRUE(frame->ChooseMenuItem(2009));
    EXPECT_EQ(shown.Width(), 750);
    EXPECT_EQ(shown.Height(), 315);
    const platform::Size screen = platform::FullScreenClientSize();
    // Half of 750 is 375, and half of 315 is 157 in whole numbers. On a client area of 1920 by
    // 1080 the box starts at 960 - 375 = 585 and 540 - 157 = 383.
    EXPECT_EQ(shown.left, screen.cx / 2 - 375);
    EXPECT_EQ(shown.top, screen.cy / 2 - 157);
}

}  // namespace
}  // namespace shelltest
