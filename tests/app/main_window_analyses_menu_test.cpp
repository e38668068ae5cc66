// The main window's own analyses reached through the running program: the
// menu item runs the command, commands without an item are sent, the
// autocorrelation curve opens the time-series graph, and no command of the
// family waits any more.

#include <cmath>

#include "app/main_command_table.h"
#include "app/main_window_analyses.h"
#include "numeric/TOutput.h"
#include "platform/test_harness.h"
#include "script/Syntax.h"
#include "sheet/THexdraVer6Window.h"
#include "shell_fixture.h"

namespace {

using shelltest::ShellTest;

TEST_F(ShellTest, MainWindowAnalysesAreLiveInTheRunningProgram)
{
    Start("-");
    for (int id : MainWindowAnalyses::CommandIds())
        EXPECT_EQ(FindWaitingMainCommand(id), nullptr) << id;

    ColumnStore& store = main->Sheet()->Store();
    for (long i = 0; i < 12; ++i)
        store.SetCell(i, 0, std::sin(0.8 * static_cast<double>(i)) + 0.1 * static_cast<double>(i));
    store.SetColumnName(1, "w");
    store.SetMarked(1, true);

    ASSERT_TRUE(frame->ChooseMenuItem(11282));  // "&Calculate Gradient"
    EXPECT_NE(main->Report()->Text().find("<h1>Gradient</h1>"), std::string::npos);

    main->ScriptEditor()->SetText("");
    ASSERT_TRUE(frame->SendCommand(11165));
    EXPECT_EQ(main->ScriptEditor()->GetText(), "Delete\r\n??  Dataset Number (-1: All)\r\n");

    ASSERT_EQ(main->Workspace().timeSeriesGraph, nullptr);
    ASSERT_TRUE(frame->SendCommand(40019));
    platform::harness::ProcessEvents(20);
    EXPECT_NE(main->Workspace().timeSeriesGraph, nullptr);
}

}  // namespace
