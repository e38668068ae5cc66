#include "platform/busy_guard.h"

#include <QCoreApplication>
#include <QTimer>
#include <memory>
#include <string>
#include <vector>

#include "platform/detail/app_state.h"
#include "platform/detail/command_chain.h"
#include "platform/detail/window_impl.h"
#include "platform/dialog.h"
#include "platform/resource_registry.h"
#include "platform/stop_state.h"

namespace platform {

namespace {

struct Hooks {
    std::function<void()> refusalNotice;
    BusyGuard::UnrefusedPumpObserver unrefusedPump = nullptr;
    long long refusals = 0;
};

Hooks& TheHooks()
{
    static Hooks hooks;
    return hooks;
}

// The caption of window when it is a dialog (else empty).
std::string DialogCaption(const Window* window)
{
    const auto* dialog = dynamic_cast<const Dialog*>(window);
    return dialog ? dialog->GetCaption() : std::string();
}

// caption: the dialog's caption of the window whose command begins the work.
void BeginWork(int command, std::string caption) noexcept
{
    detail::AppState& s = detail::State();
    ++s.workNumber;
    s.workCommand = command;
    s.workCaption.swap(caption);
    s.workDialogCaption.clear();
}

// A menu item's place as a title: the menus it lies in below the menu bar's
// and its own text, without mnemonics, keys and dots ("Smoothing: 1-fold").
std::string MenuItemTitle(int command)
{
    std::vector<std::string> path = resources_registry::MenuItemPath(command);
    if (path.size() > 1)
        path.erase(path.begin());
    std::string title;
    for (std::string text : path) {
        text = text.substr(0, text.find('\t'));
        std::erase(text, '&');
        while (!text.empty() && (text.back() == '.' || text.back() == ' '))
            text.pop_back();
        title += (title.empty() ? "" : ": ") + text;
    }
    return title;
}

// Runs the calls whose computation ended, in order, in one pass of the
// loop as the loop runs timers that are due; calls handed on meanwhile wait
// for the next pass.
void RunIdleCallsDue()
{
    detail::AppState& s = detail::State();
    for (std::size_t due = s.idleDue.size(); due > 0 && !s.idleDue.empty(); --due) {
        std::function<void()> fn = std::move(s.idleDue.front());
        s.idleDue.pop_front();
        // The rest still run if this one throws or opens a loop of its own.
        if (!s.idleDue.empty() && s.idleTimer)
            s.idleTimer->start();
        fn();
    }
}

// The timer that runs the waiting calls, made before the first guard so
// that a guard's end has nothing to make.
void MakeIdleTimer()
{
    detail::AppState& s = detail::State();
    if (s.idleTimer)
        return;
    auto timer = std::make_unique<QTimer>();
    timer->setSingleShot(true);
    timer->setInterval(0);
    QObject::connect(timer.get(), &QTimer::timeout, timer.get(), RunIdleCallsDue);
    if (QCoreApplication* app = QCoreApplication::instance())
        timer->setParent(app);
    s.idleTimer = timer.release();
}

}  // namespace

BusyGuard::BusyGuard()
{
    detail::AppState& s = detail::State();
    if (s.busyDepth == 0)
        MakeIdleTimer();
    if (s.busyDepth++ > 0)
        return;
    // A computation no command started is a run of its own; one that a
    // command's handler starts belongs to that command's run.
    if (s.commandRuns.empty()) {
        ++s.runNumber;
        s.computationStarter = nullptr;
        BeginWork(0, std::string());
    } else {
        s.computationStarter = s.commandRuns.back().window;
    }
    try {
        detail::HoldRefusedButtonsEverywhere();
    } catch (...) {
        // No guard stands: the buttons held so far are given back.
        --s.busyDepth;
        s.computationStarter = nullptr;
        try {
            detail::ReleaseRefusedButtons();
        } catch (...) {
        }
        throw;
    }
}

BusyGuard::~BusyGuard()
{
    detail::AppState& s = detail::State();
    if (--s.busyDepth > 0)
        return;
    s.computationStarter = nullptr;
    detail::ReleaseRefusedButtons();
    if (s.whenIdle.empty())
        return;
    // The waiting calls run from the loop, after the computation's handler
    // returned; handing them on needs no memory, as a destructor must not fail.
    s.idleDue.splice(s.idleDue.end(), s.whenIdle);
    if (s.idleTimer)
        s.idleTimer->start();
}

bool BusyGuard::Active() { return detail::State().busyDepth > 0; }

void BusyGuard::WhenIdle(std::function<void()> fn)
{
    if (!Active())
        fn();
    else
        detail::State().whenIdle.push_back(std::move(fn));
}

void BusyGuard::WhenIdle(IdleCall& call)
{
    if (call.Arranged())
        return;
    if (Active()) {
        detail::State().whenIdle.splice(detail::State().whenIdle.end(), call.place_);
        return;
    }
    std::function<void()> fn = std::move(call.place_.front());
    call.place_.clear();
    fn();
}

long BusyGuard::WorkNumber()
{
    const detail::AppState& s = detail::State();
    return s.busyDepth > 0 || !s.commandRuns.empty() ? s.workNumber : 0;
}

std::string BusyGuard::WorkTitle()
{
    const detail::AppState& s = detail::State();
    if (WorkNumber() == 0)
        return {};
    if (!s.workCaption.empty())
        return s.workCaption;
    const std::string item = s.workCommand != 0 ? MenuItemTitle(s.workCommand) : std::string();
    return item.empty() ? s.workDialogCaption : item;
}

void BusyGuard::SetRefusalNotice(std::function<void()> notice) { TheHooks().refusalNotice = std::move(notice); }

long long BusyGuard::Refusals() { return TheHooks().refusals; }

void BusyGuard::NoteRefused()
{
    ++TheHooks().refusals;
    if (TheHooks().refusalNotice)
        TheHooks().refusalNotice();
}

void BusyGuard::SetUnrefusedPumpObserver(UnrefusedPumpObserver observer) { TheHooks().unrefusedPump = observer; }

namespace detail {

CommandRun::CommandRun(int id, BusyPolicy policy, Window* window)
{
    AppState& s = State();
    // All the bookkeeping needs is had before any of it changes, so that a
    // run whose memory ran out here leaves no trace.
    s.commandRuns.reserve(s.commandRuns.size() + 1);
    std::string caption = s.busyDepth == 0 ? DialogCaption(window) : std::string();
    // A command while nothing runs starts a run of its own; one that
    // arrives in a pump (Stop, a close) belongs to the run under way.
    if (s.busyDepth == 0) {
        ClearStopRequests();
        ++s.runNumber;
        if (s.commandRuns.empty())
            BeginWork(id, std::move(caption));
        else if (s.workDialogCaption.empty())
            s.workDialogCaption.swap(caption);
    }
    s.commandRuns.push_back(RunningCommand{id, policy == BusyPolicy::Refused, false, window, s.notifyDepth});
}

bool SentByTheRunningCommand()
{
    const AppState& s = State();
    return !s.commandRuns.empty() && s.commandRuns.back().notifyDepth == s.notifyDepth;
}

CommandRun::~CommandRun()
{
    AppState& s = State();
    const bool busy = s.commandRuns.back().busy;
    s.commandRuns.pop_back();
    if (busy) {
        // Ends the busy state the run took at its first pump.
        BusyGuard* held = s.commandRunGuards.back();
        s.commandRunGuards.pop_back();
        delete held;
    }
}

void MarkCommandRunBusy()
{
    AppState& s = State();
    if (s.commandRuns.empty() || s.commandRuns.back().busy)
        return;
    const bool startsComputation = s.busyDepth == 0;
    // The guard is held before the run counts as busy: a run whose memory
    // ran out here ends with nothing to give back.
    s.commandRunGuards.reserve(s.commandRunGuards.size() + 1);
    s.commandRunGuards.push_back(new BusyGuard);
    RunningCommand& run = s.commandRuns.back();
    run.busy = true;
    if (startsComputation && !run.refused && TheHooks().unrefusedPump)
        TheHooks().unrefusedPump(run.id);
}

long RunOfANewWindow()
{
    const AppState& s = State();
    return s.busyDepth > 0 || !s.commandRuns.empty() ? s.runNumber : 0;
}

bool IsWindowOfTheComputation(const Window* w, long createdInRun)
{
    const AppState& s = State();
    if (s.busyDepth == 0)
        return false;
    if (createdInRun != 0 && createdInRun == s.runNumber)
        return true;
    for (const Window* starter = s.computationStarter; starter && IsLive(starter); starter = starter->Parent())
        if (starter == w)
            return true;
    return false;
}

}  // namespace detail

}  // namespace platform
