// Dialogs from templates: modal, modeless and modal without owner, the
// close query on OK, and the conversion of dialog units.

#include <gtest/gtest.h>

#include <QApplication>
#include <QAbstractButton>
#include <QDialog>
#include <QMessageBox>
#include <QTimer>
#include <cstdio>
#include <new>
#include <set>

#include "layer_fixture.h"
#include "platform/busy_guard.h"
#include "platform/button.h"
#include "platform/dialog.h"
#include "platform/dialog_units.h"
#include "platform/edit.h"
#include "platform/event_pump.h"
#include "platform/layout_survey.h"
#include "platform/stop_state.h"
#include "platform/static_control.h"
#include "platform/list_box.h"
#include "platform/questions.h"
#include "platform/screen.h"
#include "platform/test_harness.h"
#include "support/failing_allocations.h"

using namespace platform;
using namespace layertest;

namespace {

class SettingsDialog : public Dialog {
public:
    SettingsDialog(Window* parent, std::string& result, Log& log, bool* destroyed = nullptr)
        : Dialog(parent, kSettingsDialog), result(result), log(log), destroyed(destroyed)
    {
        name = new Edit(this, kNameEdit, 11);
        flag = new CheckBox(this, kFlagBox);
        Responses().Command(kApplyButton, [this] { this->log.push_back("apply:" + name->GetText()); });
    }
    ~SettingsDialog() override
    {
        if (destroyed)
            *destroyed = true;
    }
    void SetupWindow() override
    {
        Dialog::SetupWindow();
        name->SetText("start");
        flag->Check();
    }
    bool CanClose() override
    {
        if (name->GetText().empty())
            return false;
        result = name->GetText() + (flag->GetCheck() == BF_CHECKED ? "+flag" : "");
        return true;
    }
    Edit* name;
    CheckBox* flag;
    std::string& result;
    Log& log;
    bool* destroyed;
};

class DialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterTestResources();
        owner = std::make_unique<Window>(nullptr, "Owner");
        ASSERT_TRUE(owner->Create());
        harness::Activate(*owner);
    }
    std::unique_ptr<Window> owner;
    std::string result;
    Log log;
};

// Controls a template hides stay hidden when the dialog's wrappers attach
// to them, whatever their kind, until the program shows one.
TEST_F(DialogTest, TemplateHiddenControlsStayHiddenUntilShown)
{
    constexpr int kHiddenDialog = 9050;
    struct Item { ControlKind kind; int id; bool hidden; };
    const Item items[] = {
        {ControlKind::CheckBox, 301, true}, {ControlKind::CheckBox, 302, false}, {ControlKind::Edit, 303, true},
        {ControlKind::PushButton, 304, true}, {ControlKind::Static, 305, true}, {ControlKind::ListBox, 306, true},
        {ControlKind::RadioButton, 307, true}, {ControlKind::Edit, 308, false},
    };
    DialogTemplate t;
    t.id = kHiddenDialog;
    t.caption = "Hidden";
    t.rect = {0, 0, 200, 120};
    int y = 2;
    for (const Item& i : items)
        t.controls.push_back({i.kind, i.id, "x", {5, y += 12, 80, 10}, kTabStop | (i.hidden ? kHidden : 0u)});
    resources_registry::RegisterDialog(t);

    auto* dialog = new Dialog(owner.get(), kHiddenDialog);
    new CheckBox(dialog, 301);
    new CheckBox(dialog, 302);
    new Edit(dialog, 303, 10);
    new Button(dialog, 304);
    new Static(dialog, 305);
    new ListBox(dialog, 306);
    new RadioButton(dialog, 307);
    // 308 has no wrapper: the template's own control.
    ASSERT_TRUE(dialog->Create());
    dialog->ShowWindow(SW_SHOW);
    harness::ProcessEvents();
    for (const Item& i : items)
        EXPECT_EQ(harness::IsControlVisible(*dialog, i.id), !i.hidden) << i.id;
    dialog->ChildWithId(301)->ShowWindow(SW_SHOW);
    EXPECT_TRUE(harness::IsControlVisible(*dialog, 301));
    dialog->Destroy(IDCANCEL);
}

TEST_F(DialogTest, ModalDialogRunsFromItsTemplateAndClosesThroughCanClose)
{
    SettingsDialog dialog(owner.get(), result, log);
    bool sawModal = false;
    harness::DialogScript script([&](Dialog& d) {
        sawModal = harness::ModalDialogActive();
        EXPECT_EQ(harness::ControlText(d, kNameEdit), "start");
        EXPECT_EQ(harness::ControlText(d, 100), "Name:");
        ASSERT_TRUE(harness::TypeText(d, kNameEdit, "ABcdefgh"));  // the limit keeps 10 characters
        ASSERT_TRUE(harness::ClickControl(d, kFlagBox));           // unchecks
        ASSERT_TRUE(harness::ClickControl(d, IDOK));
    });
    EXPECT_EQ(dialog.Execute(), IDOK);
    EXPECT_TRUE(sawModal);
    EXPECT_EQ(result, "startABcde");
    EXPECT_FALSE(dialog.IsCreated());
}

TEST_F(DialogTest, OkStaysOpenWhileCanCloseRefusesAndEscapeCancels)
{
    SettingsDialog dialog(owner.get(), result, log);
    int shown = 0;
    harness::DialogScript script([&](Dialog& d) {
        ++shown;
        auto& s = static_cast<SettingsDialog&>(d);
        s.name->Clear();
        ASSERT_TRUE(harness::ClickControl(d, IDOK));
        EXPECT_TRUE(d.IsCreated()) << "an empty name must keep the dialog open";
        harness::PressKey(VK_ESCAPE, 0, &d);
    });
    EXPECT_EQ(dialog.Execute(), IDCANCEL);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(result, "");
}

TEST_F(DialogTest, ModelessDialogLivesBesideItsOwnerAndDeletesItselfWhenClosed)
{
    bool destroyed = false;
    auto* dialog = new SettingsDialog(owner.get(), result, log, &destroyed);
    ASSERT_TRUE(dialog->Create());
    dialog->ShowWindow(SW_SHOW);
    harness::ProcessEvents();
    EXPECT_FALSE(harness::ModalDialogActive());
    ASSERT_TRUE(harness::ClickControl(*dialog, kApplyButton));
    EXPECT_EQ(log, Log{"apply:start"});

    ASSERT_TRUE(harness::ClickControl(*dialog, IDOK));
    EXPECT_EQ(result, "start+flag");
    EXPECT_TRUE(harness::WaitFor([&] { return destroyed; }, 1000));
}

TEST_F(DialogTest, DialogWithoutOwnerLeavesTheOtherWindowsUsable)
{
    SettingsDialog dialog(nullptr, result, log);
    bool blocked = true;
    harness::DialogScript script([&](Dialog& d) {
        blocked = harness::ModalDialogActive();
        harness::ClickControl(d, IDCANCEL);
    });
    EXPECT_EQ(dialog.Execute(), IDCANCEL);
    EXPECT_FALSE(blocked);
}

TEST_F(DialogTest, RunningDialogKeepsOnlyStopEnabledAndClosesAfterTheComputation)
{
    bool destroyed = false;
    auto* dialog = new SettingsDialog(owner.get(), result, log, &destroyed);
    ASSERT_TRUE(dialog->Create());
    dialog->ShowWindow(SW_SHOW);
    {
        BusyGuard busy;
        dialog->EnableChildren(false, kApplyButton);  // Apply plays the Stop button
        EXPECT_FALSE(harness::IsControlEnabled(*dialog, kNameEdit));
        EXPECT_FALSE(harness::IsControlEnabled(*dialog, IDOK));
        EXPECT_TRUE(harness::IsControlEnabled(*dialog, kApplyButton));
        harness::CloseWindow(*dialog);
        harness::ProcessEvents(20);
        EXPECT_TRUE(dialog->IsCreated()) << "closing must wait for the computation";
        dialog->EnableChildren(true);
        EXPECT_TRUE(harness::IsControlEnabled(*dialog, IDOK));
    }
    EXPECT_TRUE(harness::WaitFor([&] { return destroyed; }, 1000));
}

TEST_F(DialogTest, SetupMayPlaceTheDialogInPixels)
{
    class AboutBox : public Dialog {
    public:
        explicit AboutBox(Window* parent) : Dialog(parent, kSettingsDialog) {}
        void SetupWindow() override
        {
            SetBkgndColor(Color(255, 255, 255));
            const Size screen = FullScreenClientSize();
            MoveWindow(screen.cx / 2 - 375, screen.cy / 2 - 157, 750, 315, false);
            Dialog::SetupWindow();
        }
    };
    AboutBox about(owner.get());
    Rect placed;
    harness::DialogScript script([&](Dialog& d) {
        placed = d.GetWindowRect();
        harness::PressKey(VK_ESCAPE, 0, &d);
    });
    EXPECT_EQ(about.Execute(), IDCANCEL);
    EXPECT_EQ(placed.Width(), 750);
    EXPECT_EQ(placed.Height(), 315);
}

// A dialog centred on an owner at the screen's corner, or larger than its
// owner, is kept inside the screen, with its buttons in reach.
TEST_F(DialogTest, CentredDialogLargerThanItsOwnerStaysOnTheScreen)
{
    constexpr int kLargeDialog = 9051;
    DialogTemplate t;
    t.id = kLargeDialog;
    t.caption = "Large";
    t.rect = {0, 0, 300, 220};
    t.style = kCenter;
    t.controls.push_back({ControlKind::PushButton, IDCANCEL, "Close", {240, 200, 50, 14}, kTabStop});
    resources_registry::RegisterDialog(t);

    const Size screen = FullScreenClientSize();
    const Point corners[] = {{0, 0}, {screen.cx - 200, screen.cy - 150}};
    for (const Point& at : corners) {
        owner->MoveWindow(at.x, at.y, 200, 150);
        harness::ProcessEvents();
        auto* dialog = new Dialog(owner.get(), kLargeDialog);
        ASSERT_TRUE(dialog->Create());
        const Rect r = dialog->GetWindowRect();
        EXPECT_GT(r.Width(), 200);
        EXPECT_GE(r.left, 0) << at.x;
        EXPECT_GE(r.top, 0) << at.y;
        EXPECT_LE(r.right, screen.cx) << at.x;
        EXPECT_LE(r.bottom, screen.cy) << at.y;
        dialog->Destroy(IDCANCEL);
    }
}

bool Inside(const Rect& inner, const Rect& outer)
{
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

// A dialog larger than the screen's available area is used whole: its frame
// lies in the area, its controls keep their template places on a page that
// scrolls, and a control that takes the keyboard (by Tab or from the
// program) is scrolled into view. A dialog that fits has no such page.
TEST_F(DialogTest, DialogLargerThanTheScreenScrollsEveryControlIntoView)
{
    constexpr int kWideDialog = 9052;
    const Rect area = AvailableScreenArea();
    Size units;
    {
        Dialog probe(owner.get(), kSettingsDialog);
        probe.SetDeleteOnClose(false);
        ASSERT_TRUE(probe.Create());
        units = probe.GetBaseUnits();
        EXPECT_EQ(harness::SurveyShownControls(probe).client, (Size{probe.GetClientRect().Width(), probe.GetClientRect().Height()}))
            << "a dialog that fits shows its controls on itself";
        probe.Destroy(IDCANCEL);
    }
    ASSERT_GT(units.cx, 0);
    // Half as wide again and a third taller than the screen, in dialog units;
    // a grid of edits reaches every edge, OK sits in the far corner.
    const int cx = area.Width() * 3 / 2 * 4 / units.cx, cy = area.Height() * 4 / 3 * 8 / units.cy;
    DialogTemplate t;
    t.id = kWideDialog;
    t.caption = "Wide";
    t.rect = {0, 0, cx, cy};
    t.style = kCenter;
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 5; ++column)
            t.controls.push_back({ControlKind::Edit, 500 + row * 5 + column, "",
                                  {4 + column * (cx - 60) / 4, 4 + row * (cy - 40) / 3, 50, 12}, kTabStop});
    t.controls.push_back({ControlKind::PushButton, IDOK, "OK", {cx - 54, cy - 18, 50, 14}, kTabStop});
    resources_registry::RegisterDialog(t);

    Dialog dialog(owner.get(), kWideDialog);
    dialog.SetDeleteOnClose(false);
    ASSERT_TRUE(dialog.Create());
    dialog.ShowWindow(SW_SHOW);
    harness::Activate(dialog);
    harness::ProcessEvents();
    const auto place = harness::PlaceOnScreen(dialog);
    ASSERT_TRUE(place.has_value());
    EXPECT_TRUE(Inside(place->frame, place->available))
        << place->frame.left << ',' << place->frame.top << ' ' << place->frame.Width() << 'x' << place->frame.Height();

    // The layout is the template's.
    const harness::ShownLayout layout = harness::SurveyShownControls(dialog);
    const Rect whole = dialog.MapDialogRect(DialogRect{0, 0, cx, cy});
    EXPECT_EQ(layout.client, (Size{whole.Width(), whole.Height()}));
    ASSERT_EQ(layout.controls.size(), t.controls.size());
    for (std::size_t i = 0; i < t.controls.size(); ++i)
        EXPECT_EQ(layout.controls[i].rect, dialog.MapDialogRect(t.controls[i].rect)) << t.controls[i].id;

    const auto seenWhole = [&](int id) {
        const auto sight = harness::SeeControl(dialog, id);
        return sight && sight->seen == sight->whole && Inside(sight->whole, place->available);
    };
    // The far corner, given the keyboard by the program, then every control by Tab.
    ASSERT_TRUE(harness::FocusControl(dialog, IDOK));
    EXPECT_TRUE(seenWhole(IDOK));
    std::vector<int> reached, unseen;
    for (std::size_t i = 0; i < t.controls.size(); ++i) {
        harness::PressKey(VK_TAB);
        const int id = harness::FocusedControl(dialog);
        reached.push_back(id);
        if (!seenWhole(id))
            unseen.push_back(id);
    }
    EXPECT_EQ(std::set<int>(reached.begin(), reached.end()).size(), t.controls.size()) << "Tab missed a control";
    EXPECT_TRUE(unseen.empty()) << unseen.size() << " controls with the keyboard were out of view, the first "
                                << unseen.front();
    dialog.Destroy(IDCANCEL);
}

// Closing a window of the running computation is a Stop: the dialog whose
// button started it, or a window the run made (its progress window). The
// run ends at its next poll, and the close goes on once it has returned.
// Closing another window waits for the run without stopping it, and a
// dialog the run shows modally and waits for closes at once, as does a
// dialog of work beside the runs that the run's pumps made. Its Cancel button
// closes it as its close box does; its OK button is refused while it runs.
TEST_F(DialogTest, ClosingAWindowOfTheRunningComputationStopsIt)
{
    constexpr int kPumps = 40, kClosedAt = 5;
    struct Case {
        const char* closed;
        bool stops;
        bool runningDialogCloses;
    };
    const Case cases[] = {
        {"the dialog that runs", true, true},
        {"its progress window", true, false},
        {"another dialog", false, false},
        {"a question the run waits for", false, false},
        {"a dialog beside the runs", false, false},
        {"the Cancel button of the dialog that runs", true, true},
        {"the OK button of the dialog that runs", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.closed);
        const std::string closed = c.closed;
        Dialog running(owner.get(), kSettingsDialog), other(owner.get(), kSettingsDialog);
        running.SetDeleteOnClose(false);
        other.SetDeleteOnClose(false);
        ASSERT_TRUE(running.Create());
        running.ShowWindow(SW_SHOW);
        ASSERT_TRUE(other.Create());
        other.ShowWindow(SW_SHOW);
        int pumps = 0, answer = 0;
        bool stopped = false, closedInRun = true, besideClosedAtOnce = false;
        Window* progressSeen = nullptr;
        running.Responses().Command(kApplyButton, [&] {
            Dialog progress(&running, kSettingsDialog);
            progress.SetDeleteOnClose(false);
            ASSERT_TRUE(progress.Create());
            progress.ShowWindow(SW_SHOW);
            progressSeen = &progress;
            for (pumps = 1; pumps <= kPumps; ++pumps) {
                DispatchPendingMessages(100);
                if (pumps == kClosedAt) {
                    if (closed == "the dialog that runs")
                        harness::CloseWindow(running);
                    else if (closed == "its progress window")
                        harness::CloseWindow(progress);
                    else if (closed == "the Cancel button of the dialog that runs")
                        harness::ClickControl(running, IDCANCEL);
                    else if (closed == "the OK button of the dialog that runs")
                        harness::ClickControl(running, IDOK);
                    else if (closed == "another dialog")
                        harness::CloseWindow(other);
                    else if (closed == "a dialog beside the runs") {
                        Dialog beside(&running, kSettingsDialog);
                        beside.SetDeleteOnClose(false);
                        beside.StandBesideRuns();
                        ASSERT_TRUE(beside.Create());
                        beside.ShowWindow(SW_SHOW);
                        harness::CloseWindow(beside);
                        besideClosedAtOnce = !beside.IsCreated();
                    } else {
                        Dialog question(&running, kSettingsDialog);
                        harness::DialogScript script([](Dialog& d) { harness::CloseWindow(d); });
                        answer = question.Execute();
                    }
                    closedInRun = running.IsCreated() && other.IsCreated();
                }
                if (AnyStopRequested()) {
                    stopped = true;
                    break;
                }
            }
        });
        ASSERT_TRUE(harness::ClickControl(running, kApplyButton));
        ASSERT_NE(progressSeen, nullptr);
        EXPECT_EQ(stopped, c.stops);
        EXPECT_EQ(pumps, c.stops ? kClosedAt : kPumps + 1) << "the run ends at its next poll after the close";
        EXPECT_TRUE(closedInRun) << "a close waits until the run has returned";
        if (closed == "a question the run waits for")
            EXPECT_EQ(answer, IDCANCEL);
        if (closed == "a dialog beside the runs")
            EXPECT_TRUE(besideClosedAtOnce) << "its close waited for the run";
        harness::ProcessEvents(20);
        EXPECT_EQ(running.IsCreated(), !c.runningDialogCloses);
        EXPECT_EQ(other.IsCreated(), closed != "another dialog") << "the other dialog closes after the run";
        running.Destroy(IDCANCEL);
        other.Destroy(IDCANCEL);
        harness::ProcessEvents();
    }
}

// When a dialog, a message box or a file dialog closes, its owner is the
// active window again: its commands are enabled and typed keys reach it.
// The window system may deliver the activation a moment later, so each
// check waits for it (a slow build takes longer than a few event rounds).
TEST_F(DialogTest, OwnerIsActiveAgainAfterADialogCloses)
{
    SettingsDialog dialog(owner.get(), result, log);
    harness::DialogScript script([&](Dialog& d) {
        EXPECT_TRUE(harness::WaitFor([&] { return harness::IsActive(d); }, 1000));
        EXPECT_FALSE(harness::IsActive(*owner));
        harness::PressKey(VK_ESCAPE, 0, &d);
    });
    EXPECT_EQ(dialog.Execute(), IDCANCEL);
    EXPECT_TRUE(harness::WaitFor([&] { return harness::IsActive(*owner); }, 1000));

    // The real message box and file dialog, closed as with Escape.
    const auto closeTheModalWindow = [] {
        QTimer::singleShot(50, [] {
            if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                d->reject();
        });
    };
    closeTheModalWindow();
    EXPECT_EQ(MessageBox(owner.get(), "Text", "Caption", MB_OKCANCEL), IDCANCEL);
    EXPECT_TRUE(harness::WaitFor([&] { return harness::IsActive(*owner); }, 1000));

    closeTheModalWindow();
    FileDialogData file;
    file.title = "Open";
    EXPECT_FALSE(GetOpenFileName(owner.get(), file));
    EXPECT_TRUE(harness::WaitFor([&] { return harness::IsActive(*owner); }, 1000));

    // A warning without an owner, answered with its OK button (which closes
    // a message box without passing through reject or done): the window
    // that had the keyboard before gets it back.
    QTimer::singleShot(50, [] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
            box->button(QMessageBox::Ok)->click();
    });
    EXPECT_EQ(MessageBox(nullptr, "Missing setting: something. Sorry.", "Warning", MB_OK | MB_ICONWARNING), IDOK);
    EXPECT_TRUE(harness::WaitFor([&] { return harness::IsActive(*owner); }, 1000));
}

// While a computation pumps messages, a button whose command may not run
// then is grayed, not silently dead; afterwards it takes the state the
// program last asked for. Buttons that may run (Stop) stay as they are.
TEST_F(DialogTest, ButtonsRefusedWhileBusyAreGrayedUntilTheComputationEnds)
{
    class RunDialog : public Dialog {
    public:
        explicit RunDialog(Window* parent) : Dialog(parent, kSettingsDialog)
        {
            apply = new Button(this, kApplyButton);
            Responses().Command(kApplyButton, [] {}, BusyPolicy::Refused);
        }
        Button* apply;
    };
    auto* running = new RunDialog(owner.get());
    auto* other = new RunDialog(owner.get());
    ASSERT_TRUE(running->Create());
    ASSERT_TRUE(other->Create());
    running->ShowWindow(SW_SHOW);
    other->ShowWindow(SW_SHOW);
    {
        BusyGuard busy;
        EXPECT_FALSE(harness::IsControlEnabled(*other, kApplyButton));
        EXPECT_FALSE(harness::ClickControl(*other, kApplyButton));
        EXPECT_TRUE(harness::IsControlEnabled(*other, IDOK));  // allowed while busy
        // The running dialog grays its controls and enables them at its end;
        // the program grays the other dialog's button for its own reasons.
        running->EnableChildren(false);
        other->apply->EnableWindow(false);
        running->EnableChildren(true);
        EXPECT_FALSE(harness::IsControlEnabled(*running, kApplyButton));
        {
            BusyGuard nested;
        }
        EXPECT_FALSE(harness::IsControlEnabled(*running, kApplyButton));
        // A dialog opened meanwhile starts with its refused buttons grayed.
        auto* late = new RunDialog(owner.get());
        ASSERT_TRUE(late->Create());
        EXPECT_FALSE(harness::IsControlEnabled(*late, kApplyButton));
        late->Destroy(IDCANCEL);
    }
    EXPECT_TRUE(harness::IsControlEnabled(*running, kApplyButton));
    EXPECT_FALSE(harness::IsControlEnabled(*other, kApplyButton));
    other->apply->EnableWindow(true);
    EXPECT_TRUE(harness::ClickControl(*other, kApplyButton));
    running->Destroy(IDCANCEL);
    other->Destroy(IDCANCEL);
}

// The button that started a run is grayed while the run lasts, which moves
// the keyboard on; afterwards the button has it again, unless the user has
// put it elsewhere meanwhile.
TEST_F(DialogTest, ARunsButtonHasTheKeyboardAgainAfterTheRun)
{
    class RunDialog : public Dialog {
    public:
        explicit RunDialog(Window* parent) : Dialog(parent, kSettingsDialog)
        {
            Responses().Command(kApplyButton, [this] {
                BusyGuard busy;
                if (grayAllButCancel)
                    EnableChildren(false, IDCANCEL);
                focusDuringRun = harness::FocusedControl(*this);
                if (userFocus)
                    harness::FocusControl(*this, userFocus);
                EnableChildren(true);
            }, BusyPolicy::Refused);
        }
        bool grayAllButCancel = false;
        int userFocus = 0;
        int focusDuringRun = 0;
    };
    RunDialog dialog(owner.get());
    dialog.SetDeleteOnClose(false);
    ASSERT_TRUE(dialog.Create());
    dialog.ShowWindow(SW_SHOW);
    harness::Activate(dialog);
    const auto run = [&dialog] {
        EXPECT_TRUE(harness::FocusControl(dialog, kApplyButton));
        harness::PressKey(VK_SPACE);
    };
    run();
    EXPECT_EQ(dialog.focusDuringRun, IDOK);
    EXPECT_EQ(harness::FocusedControl(dialog), kApplyButton);

    dialog.grayAllButCancel = true;  // the focus passes on to the one control left
    run();
    EXPECT_EQ(dialog.focusDuringRun, IDCANCEL);
    EXPECT_EQ(harness::FocusedControl(dialog), kApplyButton);

    dialog.grayAllButCancel = false;
    dialog.userFocus = kFlagBox;
    run();
    EXPECT_EQ(harness::FocusedControl(dialog), kFlagBox);
    dialog.Destroy(IDCANCEL);
}

// Making and showing a modal dialog with one of the program's allocations
// failing at a time, up to its loop: where the failure ends Execute, the
// dialog is closed and nothing takes it for modal, and the next Execute
// makes it whole again; elsewhere it runs as without a failure.
TEST_F(DialogTest, ADialogThatCannotBeMadeOrShownWholeIsClosedAndMadeAfreshNextTime)
{
    using testsupport::FailingAllocations;
    constexpr auto kThisThread = FailingAllocations::Threads::kThisThreadOnly;
    constexpr auto kProgramOnly = FailingAllocations::Callers::kProgramOnly;
    SettingsDialog dialog(owner.get(), result, log);
    // From its loop on, nothing fails: the dialog is answered as shown.
    harness::DialogScript script([](Dialog& d) {
        FailingAllocations::Disarm();
        harness::ClickControl(d, IDOK);
    });
    harness::ScriptedAsker asker;
    FailingAllocations::Arm(0, kThisThread, kProgramOnly);
    ASSERT_EQ(dialog.Execute(), IDOK);
    const long allocations = FailingAllocations::Counted();
    ASSERT_GT(allocations, 0);
    ASSERT_EQ(result, "start+flag");
    int ended = 0;
    for (long k = 1; k <= allocations; ++k) {
        result.clear();
        bool threw = false;
        FailingAllocations::Arm(k, kThisThread, kProgramOnly);
        try {
            EXPECT_EQ(dialog.Execute(), IDOK) << "allocation " << k;
        } catch (const std::bad_alloc&) {
            threw = true;
        }
        FailingAllocations::Disarm();
        if (!threw) {
            EXPECT_EQ(result, "start+flag") << "allocation " << k;
            continue;
        }
        ++ended;
        ASSERT_FALSE(dialog.IsModal()) << "allocation " << k;
        ASSERT_FALSE(dialog.IsCreated()) << "allocation " << k;
        EXPECT_EQ(dialog.Execute(), IDOK) << "allocation " << k;
        EXPECT_EQ(result, "start+flag") << "allocation " << k << ": set up part way";
    }
    EXPECT_GT(ended, 0);
    std::printf("%ld of the program's allocations up to the loop, %d ended Execute\n", allocations, ended);
}

TEST_F(DialogTest, MissingTemplateGivesMinusOne)
{
    Dialog dialog(owner.get(), 4242);
    EXPECT_EQ(dialog.Execute(), -1);
}

TEST(DialogUnits, MulDivRoundsHalvesAwayFromZero)
{
    const struct { int a, b, c, expected; } cases[] = {
        {10, 6, 4, 15}, {1, 6, 4, 2}, {3, 13, 8, 5}, {5, 13, 8, 8}, {-1, 6, 4, -2}, {7, 1, 2, 4}, {0, 5, 3, 0}, {5, 5, 0, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.expected) << c.a << "*" << c.b << "/" << c.c;
}

TEST(DialogUnits, RectanglesScaleByBaseUnits)
{
    // With base units 6 x 13: x and width by 6/4, y and height by 13/8.
    const Rect r = MapDialogRect(DialogRect{7, 21, 226, 12}, Size{6, 13});
    EXPECT_EQ(r, (Rect{11, 34, 11 + 339, 34 + 20}));
    // Edges that meet in dialog units meet in pixels: rounding the size apart
    // from the place would let the upper rectangle reach into the lower one.
    const struct { DialogRect upper, lower; Size base; } touching[] = {
        {{108, 27, 40, 13}, {108, 40, 40, 13}, {6, 12}},
        {{377, 61, 80, 9}, {381, 70, 80, 9}, {6, 12}},
        {{1, 1, 5, 1}, {1, 2, 5, 1}, {6, 13}},
    };
    for (const auto& t : touching)
        EXPECT_EQ(MapDialogRect(t.upper, t.base).bottom, MapDialogRect(t.lower, t.base).top) << t.upper.y;
}

TEST_F(DialogTest, TemplateControlsArePlacedByTheDialogFontsBaseUnits)
{
    const Size base = DialogBaseUnits("MS Shell Dlg", 8);
    EXPECT_GE(base.cx, 4);
    EXPECT_LE(base.cx, 9);
    EXPECT_GE(base.cy, 10);
    EXPECT_LE(base.cy, 18);
    const Size larger = DialogBaseUnits("MS Shell Dlg", 16);
    EXPECT_GT(larger.cx, base.cx);
    EXPECT_GT(larger.cy, base.cy);

    SettingsDialog dialog(owner.get(), result, log);
    ASSERT_TRUE(dialog.Create());
    EXPECT_EQ(dialog.GetBaseUnits(), base);
    EXPECT_EQ(harness::ControlRect(dialog, kNameEdit), MapDialogRect(DialogRect{50, 5, 140, 12}, base));
    EXPECT_EQ(harness::ControlRect(dialog, IDCANCEL), MapDialogRect(DialogRect{145, 60, 50, 14}, base));
    EXPECT_EQ(dialog.GetClientRect(), MapDialogRect(DialogRect{0, 0, 200, 80}, base));
    dialog.Destroy(IDCANCEL);
}

}  // namespace
