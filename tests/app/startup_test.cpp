// Start-up: the argument, the frame's show state, the layout of the main
// window and the options after start.

#include <algorithm>
#include <string>

#include "numeric/THtmlWindow.h"
#include "numeric/TOutput.h"
#include "platform/screen.h"
#include "platform/scroll_bar.h"
#include "shell_fixture.h"

namespace shelltest {
namespace {

const std::string kSample = std::string(ZELVOX_SOURCE_DIR) + "/examples/sample.dat";

TEST_F(ShellTest, FileArgumentIsLoadedIntoTheSheet)
{
    platform::harness::ScriptedAsker asker;
    Start(kSample);
    ColumnStore& store = SheetColumnStore();
    ASSERT_EQ(store.GetNumColumns(), 3);
    EXPECT_STREQ(store.GetColumnName(1), "Item 1");
    EXPECT_EQ(store.GetColumnLength(1), 3);
    EXPECT_DOUBLE_EQ(store.GetValue(3, 3), 1.25);
    EXPECT_EQ(frame->GetWindowText(), "Zelvox - [sample] - loaded");
    EXPECT_TRUE(asker.Asked().empty());
}

TEST_F(ShellTest, WithoutArgumentOrWithTwoCharactersNothingIsLoaded)
{
    for (const char* argument : {"-", "ab"}) {
        platform::harness::ScriptedAsker asker;
        Start(argument);
        EXPECT_EQ(main->Argument(), argument);
        EXPECT_EQ(SheetColumnStore().GetColumnLength(1), 0) << argument;
        EXPECT_EQ(frame->GetWindowText().find("loaded"), std::string::npos) << argument;
        EXPECT_TRUE(asker.Asked().empty()) << argument;  // no failed load was reported
        app.reset();
    }
}

TEST_F(ShellTest, AMissingArgumentFileIsReportedAndLeavesTheSheet)
{
    platform::harness::ScriptedAsker asker;
    Start("/no/such/folder/a.b");
    EXPECT_EQ(SheetColumnStore().GetColumnLength(1), 0);
    ASSERT_EQ(asker.Asked().size(), 1u);
    EXPECT_EQ(asker.Asked()[0].caption, "Warning");
}

TEST_F(ShellTest, FrameOpensMaximisedUnlessMinimisedWithoutActivation)
{
    app = std::make_unique<TKq7App>("-");
    app->SetCmdShow(platform::SW_SHOWNORMAL);
    app->InitMainWindow();
    EXPECT_EQ(app->GetCmdShow(), platform::SW_SHOWMAXIMIZED);
    app = std::make_unique<TKq7App>("-");
    app->SetCmdShow(platform::SW_SHOWMINNOACTIVE);
    app->InitMainWindow();
    EXPECT_EQ(app->GetCmdShow(), platform::SW_SHOWMINNOACTIVE);
}

// Opened on a screen smaller than 1024 x 768 (the offscreen screen is 800
// pixels wide), the frame is made no larger than the screen's free area and
// lies inside it, also where no window manager maximises it.
TEST_F(ShellTest, FrameFitsTheScreensAvailableArea)
{
    Start("-");
    const platform::Rect area = platform::AvailableScreenArea();
    ASSERT_LT(area.Width(), 1024) << "a screen narrower than the frame's first size is needed";
    frame->ShowWindow(platform::SW_SHOWNORMAL);
    platform::harness::ProcessEvents(50);
    const platform::Rect shown = frame->GetWindowRect();
    EXPECT_EQ(shown.Width(), std::min(1024, area.Width()));
    EXPECT_EQ(shown.Height(), std::min(768, area.Height()));
    // Its top-left corner inside the area (a window manager's border, 2
    // pixels on the offscreen screen, lies around this rectangle).
    EXPECT_TRUE(area.Contains(platform::Point{shown.left, shown.top}));
    EXPECT_LE(shown.left, area.left + 2);
    EXPECT_LE(shown.top, area.top + 2);
}

TEST_F(ShellTest, LayoutSplitsTheClientBelowTheSheetBand)
{
    Start("-");
    for (const auto& size : {platform::Size{1001, 800}, platform::Size{1200, 700}}) {
        frame->ShowWindow(platform::SW_SHOWNORMAL);
        frame->MoveWindow(0, 0, size.cx, size.cy);
        platform::harness::ProcessEvents(50);
        const platform::Rect client = main->GetClientRect();
        const int w = client.Width(), h = client.Height(), b = (w - 5) / 2;
        EXPECT_EQ(main->Sheet()->GetWindowRect(), (platform::Rect{2, 0, w - 22, 490}));
        EXPECT_EQ(main->ScriptEditor()->GetWindowRect(), (platform::Rect{5, 490, 5 + b, h}));
        EXPECT_EQ(main->ScrollBar()->GetWindowRect(), (platform::Rect{w - 23, 51, w, 441}));
        const platform::Rect view = main->ReportView()->GetWindowRect();
        // The view sits in the right half; its HTML pane keeps a small margin.
        EXPECT_GE(view.left, b + 5);
        EXPECT_LE(view.left, b + 5 + 2);
        EXPECT_LE(view.right, 2 * b + 5);
        EXPECT_GE(view.right, 2 * b + 5 - 2);
        EXPECT_GE(view.top, 490);
        EXPECT_FALSE(main->Report()->IsWindowVisible());
        EXPECT_TRUE(main->ScriptEditor()->IsWindowVisible());
    }
}

TEST_F(ShellTest, ScrollBarMovesTheSheetAndOnlyAWidthChangePlacesItAgain)
{
    Start(kSample);
    frame->ShowWindow(platform::SW_SHOWNORMAL);
    frame->MoveWindow(0, 0, 1100, 800);
    platform::harness::ProcessEvents(50);
    THexdraVer6Window& sheet = *main->Sheet();
    ASSERT_EQ(sheet.AbsoluteRow(), 1);
    ASSERT_TRUE(platform::harness::ScrollControl(*main, TKq7Window::kScrollBarId, platform::SB_PAGEDOWN));
    const long scrolled = sheet.AbsoluteRow();
    EXPECT_GT(scrolled, 1);

    frame->MoveWindow(0, 0, 1100, 700);  // only lower: the sheet keeps its place
    platform::harness::ProcessEvents(50);
    EXPECT_EQ(sheet.AbsoluteRow(), scrolled);
    EXPECT_EQ(main->ScriptEditor()->GetWindowRect().bottom, main->GetClientRect().bottom);

    frame->MoveWindow(0, 0, 1000, 700);  // narrower: first cell again, editor focused
    platform::harness::ProcessEvents(50);
    EXPECT_EQ(sheet.AbsoluteRow(), 1);
    EXPECT_EQ(main->Sheet()->GetWindowRect().Width(), main->GetClientRect().Width() - 24);
}

TEST_F(ShellTest, OptionsAfterStartAndTheirToggles)
{
    Start("-");
    EXPECT_TRUE(Item(11364).checked);
    EXPECT_TRUE(Item(40003).checked);
    EXPECT_EQ(main->ScrollToNewColumn(), 0);
    EXPECT_EQ(main->EchoAsScript(), 0);
    EXPECT_EQ(SheetColumnStore().ResultsToNewColumn(), 1);
    EXPECT_EQ(SheetColumnStore().MoveCursorToNewColumn(), 0);
    EXPECT_TRUE(main->Report()->DecimalComma());

    ASSERT_TRUE(frame->ChooseMenuItem(40003));
    EXPECT_FALSE(Item(40003).checked);
    EXPECT_FALSE(main->Report()->DecimalComma());
    ASSERT_TRUE(frame->ChooseMenuItem(11364));
    EXPECT_FALSE(Item(11364).checked);
    EXPECT_EQ(SheetColumnStore().ResultsToNewColumn(), 0);
    // The two options without a menu item still answer their commands.
    ASSERT_TRUE(frame->SendCommand(11365));
    EXPECT_EQ(SheetColumnStore().MoveCursorToNewColumn(), 1);
}

}  // namespace
}  // namespace shelltest
