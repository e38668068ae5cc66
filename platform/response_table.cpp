/*
 * Keeps handlers in maps keyed by id, by id and code, or by mouse message, and finds them again by
 * the same keys. Registering a key again overwrites its entry, so the last registration wins. The
 * pointers that lookups return point into the maps.
 */
#include "platform/response_table.h"

namespace platform {

void ResponseTable::Command(int id, CommandFn fn, BusyPolicy policy)
{
    commands_[id] = CommandEntry{std::move(fn), policy};
}

void ResponseTable::Notify(int id, int code, CommandFn fn, BusyPolicy policy)
{
    notifications_[{id, code}] = CommandEntry{std::move(fn), policy};
}

void ResponseTable::Enabler(int id, EnablerFn fn)
{
    enablers_[id] = std::move(fn);
}

std::vector<ResponseTable::CommandKey> ResponseTable::Commands() const
{
    std::vector<CommandKey> keys;
    for (const auto& [id, entry] : commands_)
        keys.push_back({id, 0, entry.policy});
    // An id with both a plain command and a code 0 notification is listed twice.
    for (const auto& [key, entry] : notifications_)
        keys.push_back({key.first, key.second, entry.policy});
    return keys;
}

const ResponseTable::CommandEntry* ResponseTable::FindCommand(int id, int code) const
{
    // An exact match goes first: with Notify(5, 0) and Command(5) both set, code 0 finds the
    // notification and code 1 the command.
    if (auto n = notifications_.find({id, code}); n != notifications_.end())
        return &n->second;
    // Plain command entries answer menus, accelerators and button clicks.
    if (code == 0 || code == 1) {
        if (auto c = commands_.find(id); c != commands_.end())
            return &c->second;
    }
    return nullptr;
}

const ResponseTable::EnablerFn* ResponseTable::FindEnabler(int id) const
{
    auto e = enablers_.find(id);
    return e == enablers_.end() ? nullptr : &e->second;
}

const ResponseTable::MouseFn* ResponseTable::MouseHandler(MouseMessage m) const
{
    auto e = mouse_.find(m);
    // An empty function stored for a message counts as no handler, so a non-null result can be
    // called.
    return e == mouse_.end() || !e->second ? nullptr : &e->second;
}

}  // namespace platform
