#include "app/main_command_table.h"

#include <algorithm>
#include <array>
#include <iterator>

namespace {

// Every command of the table runs now; a command that waits again gets its row here.
constexpr std::array<WaitingCommand, 0> kWaitingMainCommands{};

}  // namespace

std::span<const WaitingCommand> WaitingMainCommands() { return kWaitingMainCommands; }

const WaitingCommand* FindWaitingMainCommand(int id)
{
    const auto it = std::find_if(std::begin(kWaitingMainCommands), std::end(kWaitingMainCommands),
                                 [id](const WaitingCommand& c) { return c.id == id; });
    return it == std::end(kWaitingMainCommands) ? nullptr : &*it;
}
