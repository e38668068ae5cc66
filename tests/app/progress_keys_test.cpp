// Keys typed at the progress dialog stay there: a key the program has not
// taken from its queue when the dialog goes (Space on Stop, a letter, typed
// just as the run ends), or one typed up to half a second after the window
// system says it went, must not reach the sheet's cell editor, whose text
// is all selected after a run.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "numeric/TFort.h"
#include "numeric/kernel_progress.h"
#include "numeric/message_pump.h"
#include "platform/event_pump.h"
#include "platform/harness_typed_keys.h"
#include "platform/messages.h"
#include "sheet/TPlanEdit.h"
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
        // A user types at the dialog once it has the keyboard; a short run may
        // end before the window system has carried out its activation.
        for (int waited = 0; waited < 2000 && !platform::harness::IsActive(*progress.Dialog()); waited += 10)
            platform::harness::ProcessEvents(10);
        EXPECT_TRUE(platform::harness::IsActive(*progress.Dialog())) << "the keys were not typed at the dialog";
        platform::harness::QueueTypedKey(platform::VK_SPACE);
        platform::harness::QueueTypedKey('A');
    }
};

// Notes the tick at which the progress dialog goes.
struct NoteTheClose {
    NoteTheClose() { KernelProgress::SetObserver(&Noted); }
    ~NoteTheClose() { KernelProgress::SetObserver(nullptr); }
    static std::uint32_t& ClosedAt()
    {
        static std::uint32_t at = 0;
        return at;
    }
    static int& Shown()
    {
        static int shown = 0;
        return shown;
    }
    static void Noted(KernelProgress& progress, bool finished)
    {
        if (finished && progress.Dialog() && progress.Dialog()->IsWindowVisible()) {
            ++Shown();
            ClosedAt() = platform::TickCountMs();
        }
    }
};

class ProgressKeys : public ShellTest {
protected:
    // A sheet whose Copy (Sheet) shows its progress with Stop, with the
    // keyboard in the cell editor; returns the sheet's values.
    std::vector<Series> StartWithSheet()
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
        return SheetValues(Store());
    }
};

}  // namespace

// On a loaded machine the program hears late that the progress dialog has
// left the screen (here 300 ms after it closed it), and a key is delivered
// a while after it was typed. Keys typed within half a second of the window
// system's notice reach no cell, however late they are delivered: Space
// typed 150 ms after it, '5' 300 ms after (past half a second from the
// close), Delete 420 ms after, each delivered 200 to 300 ms later. A key
// typed 900 ms after the notice reaches the cell editor as usual.
TEST_F(ProgressKeys, KeysTypedWithinHalfASecondOfTheWindowSystemsNoticeReachNoSheetCell)
{
    const std::vector<Series> before = StartWithSheet();
    const std::string title = frame->GetWindowText();
    // The window system's clock is learnt from what it delivered before:
    // a key typed at the sheet.
    platform::harness::QueueTypedKey(platform::VK_SHIFT);
    platform::harness::ProcessEvents();
    NoteTheClose noting;
    NoteTheClose::Shown() = 0;
    ASSERT_TRUE(frame->ChooseMenuItem(THexdraVer6Window::CmCopySheetId));
    ASSERT_EQ(NoteTheClose::Shown(), 1) << "no progress dialog";
    const std::uint32_t closedAt = NoteTheClose::ClosedAt();
    ASSERT_FALSE(platform::harness::ClosedWindowGoneAt()) << "the notice came before the program was held";
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    platform::harness::ProcessEvents();
    const std::optional<std::uint32_t> goneAt = platform::harness::ClosedWindowGoneAt();
    ASSERT_TRUE(goneAt) << "the window system did not say the dialog is gone";
    ASSERT_GE(*goneAt - closedAt, 300u);
    const std::string editorAfterRun = main->Sheet()->Editor().GetText();
    ASSERT_FALSE(editorAfterRun.empty());

    struct Late {
        std::uint32_t typed;      // ms after the notice
        std::uint32_t delivered;  // the same, at the earliest
        unsigned key;
    };
    for (const Late& k : {Late{150, 450, platform::VK_SPACE}, Late{300, 500, '5'}, Late{420, 700, platform::VK_DELETE}}) {
        while (platform::TickCountMs() - *goneAt < k.delivered)
            platform::harness::ProcessEvents(5);
        platform::harness::QueueKeyTypedAt(*goneAt + k.typed, k.key);
        platform::harness::ProcessEvents();
        EXPECT_EQ(main->Sheet()->Editor().GetText(), editorAfterRun)
            << "the key typed " << k.typed << " ms after the notice, delivered by "
            << platform::TickCountMs() - *goneAt << " ms, reached the editor";
    }
    std::string committed;  // what the sheet's cell editor holds goes into the sheet
    main->Sheet()->GetCellText(1, 1, committed, 4, 1);
    EXPECT_TRUE(SheetValues(Store()) == before) << "a key typed at the progress dialog changed a cell";
    EXPECT_EQ(frame->GetWindowText(), title);

    while (platform::TickCountMs() - *goneAt < 900)
        platform::harness::ProcessEvents(5);
    platform::harness::QueueTypedKey('7');
    platform::harness::ProcessEvents();
    EXPECT_NE(main->Sheet()->Editor().GetText(), editorAfterRun) << "a key 900 ms after the notice is the user's";
}

TEST_F(ProgressKeys, KeysTypedAtTheProgressDialogAsTheRunEndsReachNoSheetCell)
{
    const std::vector<Series> before = StartWithSheet();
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

// The half second after a progress dialog goes belongs to that program's
// windows: a program started anew right after it takes a key typed at it.
TEST_F(ProgressKeys, AProgramStartedAfterAnothersProgressDialogWentTakesTheKeysTypedAtIt)
{
    StartWithSheet();
    ASSERT_TRUE(frame->ChooseMenuItem(THexdraVer6Window::CmCopySheetId));
    for (int waited = 0; waited < 2000 && !platform::harness::ClosedWindowGoneAt(); waited += 10)
        platform::harness::ProcessEvents(10);
    const std::optional<std::uint32_t> goneAt = platform::harness::ClosedWindowGoneAt();
    ASSERT_TRUE(goneAt) << "the progress dialog did not go";

    app.reset();
    platform::harness::ProcessEvents();
    ForgetTheSheet();
    StartWithSheet();
    EXPECT_FALSE(platform::harness::ClosedWindowGoneAt()) << "the new program watches the old one's dialog";
    const std::string editorBefore = main->Sheet()->Editor().GetText();
    platform::harness::QueueTypedKey('7');
    platform::harness::ProcessEvents();
    EXPECT_NE(main->Sheet()->Editor().GetText(), editorBefore) << "a key typed at the new program went nowhere";
}

}  // namespace shelltest
