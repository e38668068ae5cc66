#include "app/main_command_table.h"

#include <algorithm>
#include <iterator>

namespace {

constexpr const char* kBuiltIn = "built-in analyses";

constexpr WaitingCommand kWaitingMainCommands[] = {
    // Built-in analyses of the main window.
    {11282, kBuiltIn}, {11243, kBuiltIn}, {11255, kBuiltIn}, {11363, kBuiltIn},
    {11253, kBuiltIn}, {11343, kBuiltIn}, {11325, kBuiltIn}, {11331, kBuiltIn}, {11332, kBuiltIn},
    {11335, kBuiltIn}, {11337, kBuiltIn}, {11339, kBuiltIn}, {11340, kBuiltIn}, {11342, kBuiltIn},
    {11370, kBuiltIn}, {40004, kBuiltIn}, {11307, kBuiltIn},
    {11158, kBuiltIn}, {11346, kBuiltIn}, {40019, kBuiltIn}, {11165, kBuiltIn},
};

}  // namespace

std::span<const WaitingCommand> WaitingMainCommands() { return kWaitingMainCommands; }

const WaitingCommand* FindWaitingMainCommand(int id)
{
    const auto it = std::find_if(std::begin(kWaitingMainCommands), std::end(kWaitingMainCommands),
                                 [id](const WaitingCommand& c) { return c.id == id; });
    return it == std::end(kWaitingMainCommands) ? nullptr : &*it;
}
