// The built-in statistics and transforms reached through the main menu of
// the running program: live items, a transform into the sheet, the
// selection dialog's report, and the echo into the script editor.

#include "app/Auswahl.h"
#include "app/builtin_commands.h"
#include "numeric/THtmlWindow.h"
#include "numeric/TOutput.h"
#include "platform/html_view.h"
#include "platform/messages.h"
#include "platform/test_harness.h"
#include "platform/window_grab.h"
#include "support/test_support.h"
#include "script/Syntax.h"
#include "sheet/THexdraVer6Window.h"
#include "shell_fixture.h"

namespace {

using shelltest::ShellTest;

TEST_F(ShellTest, BuiltinCommandsRunFromTheMenu)
{
    Start("-");
    ColumnStore& store = main->Sheet()->Store();
    const Series x{2, 4, 6, 8};
    for (std::size_t i = 0; i < x.size(); ++i)
        store.SetCell(static_cast<long>(i), 0, x[i]);
    store.SetColumnName(1, "w");
    store.SetCell(0, 1, 1);
    store.SetCell(1, 1, 3);
    store.SetCell(2, 1, 2);
    store.SetCell(3, 1, 5);
    store.SetColumnName(2, "v");
    store.SetMarked(1, true);
    for (int id : BuiltinCommands::CommandIds())
        EXPECT_TRUE(Item(id).enabled || !Item(id).exists) << id;

    main->ScriptEditor()->SetText("");
    if (!main->EchoAsScript())
        main->CmEchoAsScript();
    ASSERT_TRUE(frame->ChooseMenuItem(11162));  // "&Ascending"
    EXPECT_STREQ(store.GetColumnName(3), "SU(w)");
    EXPECT_NE(main->ScriptEditor()->GetText().find("Sort\r\n"), std::string::npos);

    Auswahl* dialog = nullptr;
    main->Builtin().selectionDialogShown = [&dialog](Auswahl& d) { dialog = &d; };
    ASSERT_TRUE(frame->ChooseMenuItem(11271));  // "&Correlation (full)"
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(store.CountMarkedColumns(), 0);
    ASSERT_TRUE(platform::harness::PickListItem(*dialog, Auswahl::kRightList, 0, platform::kControl));
    ASSERT_TRUE(platform::harness::PickListItem(*dialog, Auswahl::kRightList, 1, platform::kControl));
    ASSERT_TRUE(platform::harness::ClickControl(*dialog, Auswahl::kStart));
    const std::string& text = main->Report()->Text();
    EXPECT_NE(text.find("Bivariate Correlation"), std::string::npos);
    EXPECT_NE(text.find("w - v"), std::string::npos);
    dialog->CloseWindow();
}

// Frequencies of a column of 20,000 distinct values from the menu: once the
// analysis has returned, no pass of the program's event loop takes half a
// second of the interface thread's time while the report view shows the
// table; it shows the table's first rows, and its last by Ctrl+End.
TEST_F(ShellTest, FrequenciesOfManyDistinctValuesKeepTheLoopGoing)
{
    Start("-");
    Series x(20000);
    for (std::size_t i = 0; i < x.size(); ++i)
        x[i] = 0.5 * static_cast<double>(i) + 0.25;
    Put(1, "x", x);
    Store().SetMarked(1, true);
    ASSERT_TRUE(frame->ChooseMenuItem(11168));  // "&Frequencies"
    platform::HtmlView& view = main->ReportView()->View();
    auto shows = [&](const std::string& text) {
        return platform::harness::VisibleText(view).find(text) != std::string::npos;
    };
    // The view goes to the report's end a second after it showed it.
    const double longest = testsupport::LongestEventLoopPass(20000, [&] { return shows("Missing"); });
    EXPECT_LT(longest, 0.5);
    ASSERT_TRUE(shows("Missing")) << platform::harness::VisibleText(view);
    const std::string folder = testsupport::MakeTempFolder("frequencies-view");
    EXPECT_TRUE(platform::GrabWindowToPng(*frame, folder + "end.png"));

    platform::harness::FocusControl(*main->ReportView(), THtmlWindow::kViewId);
    EXPECT_LT(testsupport::QuietCpuOf([&] { platform::harness::PressKey(platform::VK_HOME, platform::kControl, &view); }),
              0.5);
    EXPECT_TRUE(shows("Frequency Table")) << platform::harness::VisibleText(view);
    EXPECT_TRUE(shows("0,250"));
    EXPECT_TRUE(platform::GrabWindowToPng(*frame, folder + "top.png"));
    EXPECT_LT(testsupport::QuietCpuOf([&] { platform::harness::PressKey(platform::VK_END, platform::kControl, &view); }),
              0.5);
    EXPECT_TRUE(shows("9999,750")) << platform::harness::VisibleText(view);
    EXPECT_LT(testsupport::LongestEventLoopPass(1000), 0.5);
}

}  // namespace
