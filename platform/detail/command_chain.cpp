#include "platform/detail/command_chain.h"

#include <optional>

#include "platform/application.h"
#include "platform/busy_guard.h"
#include "platform/detail/window_impl.h"
#include "platform/window.h"

namespace platform::detail {

std::vector<Window*> ChainFrom(Window* start)
{
    std::vector<Window*> chain;
    for (Window* w = start; w; w = w->Parent())
        chain.push_back(w);
    return chain;
}

bool RouteCommand(const std::vector<Window*>& chain, int id, int code, bool withApplication)
{
    for (Window* w : chain)
        if (w->DispatchOwnCommand(id, code))
            return true;
    Application* app = Application::Current();
    if (!withApplication || !app)
        return false;
    const ResponseTable::CommandEntry* entry = app->Responses().FindCommand(id, code);
    if (!entry)
        return false;
    if (entry->policy == BusyPolicy::Refused && BusyGuard::Active()) {
        BusyGuard::NoteRefused();
        return true;
    }
    RunCommandHandler(id, entry->policy, nullptr, entry->fn);
    return true;
}

void RunCommandHandler(int id, BusyPolicy policy, Window* window, const ResponseTable::CommandFn& inTable)
{
    // Sent by the running command's own code: what fails in it fails that
    // command, which is taken back whole and says so once. Under a guard
    // of its own, it would say memory ran out while the sender went on and
    // kept its work.
    if (SentByTheRunningCommand()) {
        const ResponseTable::CommandFn fn = inTable;
        fn();
        return;
    }
    // Answers a failure of the run's own setup, when no checkpoint of the
    // command stands yet: nothing was changed, nothing is taken back, and
    // the scope around (the command that opened a dialog) keeps its work.
    const CommandUndoScope setup(CommandUndoScope::Keep::kNothing);
    std::optional<CommandRun> run;
    RunGuarded(window, [&] {
        const ResponseTable::CommandFn fn = inTable;  // the handler may change the table
        run.emplace(id, policy, window);
        CommandStarts();
        fn();
    });
}

namespace {

// One table's answer; true when it decided.
bool Decide(const ResponseTable& table, int id, CommandEnabler& ce)
{
    if (const ResponseTable::EnablerFn* e = table.FindEnabler(id)) {
        (*e)(ce);
        if (ce.WasHandled())
            return true;
    }
    if (const ResponseTable::CommandEntry* entry = table.FindCommand(id, 0)) {
        const bool refused = entry->policy == BusyPolicy::Refused && BusyGuard::Active();
        const int checked = ce.Checked();
        ce.Enable(!refused);
        ce.SetCheck(checked);
        return true;
    }
    return false;
}

}  // namespace

CommandEnabler EvaluateEnabler(const std::vector<Window*>& chain, int id, bool withApplication, bool* found)
{
    CommandEnabler ce(id);
    bool decided = false;
    for (Window* w : chain)
        if ((decided = Decide(w->Responses(), id, ce)))
            break;
    if (!decided && withApplication && Application::Current())
        decided = Decide(Application::Current()->Responses(), id, ce);
    if (!decided)
        ce.Enable(false);
    if (found)
        *found = decided;
    return ce;
}

}  // namespace platform::detail
