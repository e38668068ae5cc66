// Keys typed at the progress dialog stay there: a key the program has not
// taken from its queue when the dialog goes (Space on Stop, a letter, typed
// just as the run ends) must not reach the sheet's cell editor, whose text
// is all selected after a run.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "numeric/TFort.h"
#include "numeric/kernel_progress.h"
#include "numeric/message_pump.h"
#include "platform/messages.h"
#include "shell_fixture.h"

namespace shelltest {

namespace {

std::vector<Series> SheetValues(ColumnStore& store)
{
    std::vector<Series> all;
    for (long c = 1; c <= store.GetNumColumns(); ++c) {
        Series s;
        store.GetColumn(s, c, 1, 1, -1, 0);
        all.push_back(s);
    }
    return all;
}

// Types the keys as the progress dialog is about to go.
struct TypeAsTheRunEnds {
    TypeAsTheRunEnds() { KernelProgress::SetObserver(&Typed); }
    ~TypeAsTheRunEnds() { KernelProgress::SetObserver(nullptr); }
    static int& Shown()
    {
        static int shown = 0;
        return shown;
    }
    static void Typed(KernelProgress& progress, bool finished)
    {
        if (!finished || !progress.Dialog() || !progress.Dialog()->IsWindowVisible())
            return;
        ++Shown();
        EXPECT_TRUE(platform::harness::IsActive(*progress.Dialog())) << "the keys were not typed at the dialog";
        platform::harness::QueueTypedKey(platform::VK_SPACE);
        platform::harness::QueueTypedKey('A');
    }
};

}  // namespace

TEST_F(ShellTest, KeysTypedAtTheProgressDialogAsTheRunEndsReachNoSheetCell)
{
    Start("-");
    for (long c = 1; c <= 5; ++c) {
        Series x(40000);
        for (std::size_t i = 0; i < x.size(); ++i)
            x[i] = 0.25 * static_cast<double>(i + c);
        Put(c, c == 1 ? "heart_rate" : "x" + std::to_string(c), x);
    }
    Store().SetFileFlags(Store().Untitled(), 0);
    Store().SyncModifiedMark();
    main->Sheet()->FocusEditor();
    platform::harness::ProcessEvents(50);
    const std::vector<Series> before = SheetValues(Store());
    const std::string title = frame->GetWindowText();
    ASSERT_EQ(title.find("(modified)"), std::string::npos) << title;

    TypeAsTheRunEnds typing;
    TypeAsTheRunEnds::Shown() = 0;
    // Copy (Sheet) from the menu shows its progress with Stop for a sheet this size.
    ASSERT_TRUE(frame->ChooseMenuItem(THexdraVer6Window::CmCopySheetId));
    ASSERT_EQ(TypeAsTheRunEnds::Shown(), 1) << "no progress dialog";
    EXPECT_EQ(gStopRequested, 0) << "the run was stopped, so it did not end as it would";
    platform::harness::ProcessEvents(300);

    std::string committed;  // what the sheet's cell editor holds goes into the sheet
    main->Sheet()->GetCellText(1, 1, committed, 4, 1);
    EXPECT_TRUE(SheetValues(Store()) == before) << "a key typed at the progress dialog changed a cell";
    EXPECT_EQ(Store().Modified(), 0);
    EXPECT_EQ(frame->GetWindowText(), title);
    EXPECT_TRUE(platform::harness::IsActive(*frame)) << "the main window has the keyboard again";
}

}  // namespace shelltest
