#include "numeric/run_progress_window.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "numeric/TFort.h"
#include "numeric/kernel_progress.h"
#include "platform/busy_guard.h"
#include "platform/messages.h"
#include "platform/stop_state.h"

namespace {

struct RunWindowState {
    TFort* dialog = nullptr;  // deleted here, or with its parent window (which says so)
    long work = 0;            // the run it belongs to
    bool stoppable = false;
    bool endArranged = false;  // it goes when the run ends
    std::vector<KernelProgress*> holders;  // innermost last
    // Its going at the end of run endWork, had while it is taken: the last
    // release comes in a progress's destructor, where nothing may fail.
    std::optional<platform::IdleCall> end;
    long endWork = 0;
};

RunWindowState& State()
{
    static RunWindowState state;
    return state;
}

void DeleteWindow()
{
    delete std::exchange(State().dialog, nullptr);
}

}  // namespace

TFort* RunProgressWindow::Take(KernelProgress& progress, platform::Window* parent)
{
    RunWindowState& s = State();
    const long work = platform::BusyGuard::WorkNumber();
    // A window of a run before whose end has not come round yet.
    if (s.dialog && s.work != work && s.holders.empty())
        DeleteWindow();
    if (work == 0 || (s.dialog && s.work != work))
        return nullptr;
    if (!s.dialog || (progress.stoppable_ && !s.stoppable)) {
        auto made = std::make_unique<TFort>(progress.text_, parent,
                                            progress.stoppable_ ? KernelProgress::kStoppableResourceId
                                                                : TFort::kResourceId);
        if (!made->Create())
            return nullptr;
        made->ShowWindow(platform::SW_SHOW);
        TFort* const shown = made.release();
        shown->OnGone([shown] {
            if (State().dialog == shown)
                State().dialog = nullptr;
        });
        // The window it replaces (one without Stop) goes once this one shows.
        TFort* const before = std::exchange(s.dialog, shown);
        s.work = work;
        s.stoppable = progress.stoppable_;
        s.endArranged = false;
        if (s.stoppable) {
            const auto press = [work] {
                for (auto h = State().holders.rbegin(); h != State().holders.rend(); ++h)
                    if ((*h)->stoppable_)
                        return (*h)->PressStop();
                // Between two stages no loop would hear it: the run ends.
                // After the run's end the window only goes, even where a
                // click on it comes in while the next run starts.
                if (platform::BusyGuard::Active() && platform::BusyGuard::WorkNumber() == work)
                    platform::RequestStop();
            };
            shown->Responses().Command(KernelProgress::kStopId, press);
            shown->Responses().Command(platform::IDCANCEL, press);
        }
        // It is replaced, not closed: no key typed meanwhile is meant to end
        // with it, and Space on the new one's Stop must be heard.
        if (before)
            before->ShowWindow(platform::SW_HIDE);
        delete before;
    } else {
        s.dialog->SetText(progress.text_);
        s.dialog->ShowPosition(progress.percent_);
    }
    if (!s.endArranged && (!s.end || s.end->Arranged() || s.endWork != s.work)) {
        s.end.emplace([work = s.work] {
            if (State().dialog && State().work == work && State().holders.empty())
                DeleteWindow();
        });
        s.endWork = s.work;
    }
    s.holders.push_back(&progress);
    return s.dialog;
}

void RunProgressWindow::Release(KernelProgress& progress)
{
    RunWindowState& s = State();
    const auto at = std::find(s.holders.begin(), s.holders.end(), &progress);
    if (at == s.holders.end())
        return;
    const bool shown = at + 1 == s.holders.end();
    s.holders.erase(at);
    if (!s.dialog)
        return;
    if (!s.holders.empty()) {
        if (shown) {
            const KernelProgress& outer = *s.holders.back();
            s.dialog->SetText(outer.text_);
            s.dialog->ShowPosition(outer.percent_);
        }
        return;
    }
    if (!platform::BusyGuard::Active() || !s.dialog->IsWindowVisible())
        return DeleteWindow();
    // Between two stages: the window waits for the next one, and goes with
    // the run's end, taking the keys typed at it along.
    s.dialog->EndKeysWithIt();
    if (s.endArranged || !s.end)
        return;
    s.endArranged = true;
    platform::BusyGuard::WhenIdle(*s.end);
}

TFort* RunProgressWindow::Window() { return State().dialog; }

bool RunProgressWindow::Shows(const KernelProgress& progress)
{
    return !State().holders.empty() && State().holders.back() == &progress;
}

bool RunProgressWindow::Waiting()
{
    const RunWindowState& s = State();
    return s.dialog && s.holders.empty() && s.work == platform::BusyGuard::WorkNumber() &&
           s.dialog->IsWindowVisible();
}

void RunProgressWindow::EndWaiting()
{
    if (Waiting())
        DeleteWindow();
}
