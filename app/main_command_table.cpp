#include "app/main_command_table.h"

#include <algorithm>
#include <iterator>

namespace {

constexpr const char* kStatsDialogs = "statistical test and model dialogs";

constexpr WaitingCommand kWaitingMainCommands[] = {
    // Dialog openers.
    {11354, kStatsDialogs}, {40002, kStatsDialogs},
    {11275, kStatsDialogs},
};

}  // namespace

std::span<const WaitingCommand> WaitingMainCommands() { return kWaitingMainCommands; }

const WaitingCommand* FindWaitingMainCommand(int id)
{
    const auto it = std::find_if(std::begin(kWaitingMainCommands), std::end(kWaitingMainCommands),
                                 [id](const WaitingCommand& c) { return c.id == id; });
    return it == std::end(kWaitingMainCommands) ? nullptr : &*it;
}
