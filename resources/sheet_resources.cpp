// Menu 2, the pop-up menu of the sheet's column headers, and dialog 50013,
// the rename dialog of a column.

#include "platform/resource_registry.h"
#include "resources/register_all.h"

namespace resources {

// Has no check for an earlier registration; the flag in RegisterAll keeps it from running twice.
void RegisterSheetResources()
{
    using namespace platform;
    MenuItemTemplate separator{{}, 0, kMenuSeparator, {}};
    // A submenu: its own command id is 0 and the children carry the commands. Their ids do not run
    // in sequence (x^2 is 11465, between 11379 and 11380), so a handler cannot treat them as one
    // range.
    MenuItemTemplate calculations{"Calculations", 0, 0, {
        {"&Integer", 11172, 0, {}},
        {"&Positive", 11372, 0, {}},
        {"&Negative", 11375, 0, {}},
        {"&ln", 11376, 0, {}},
        {"l&g", 11377, 0, {}},
        {"&e^x", 11378, 0, {}},
        {"10^&x", 11379, 0, {}},
        {"x^2", 11465, 0, {}},
        {"&Square Root(x)", 11380, 0, {}},
        {"&Z-Transformation", 11381, 0, {}},
        {"&Counting", 11382, 0, {}},
        {"In&terpolation", 11383, 0, {}},
    }};
    MenuItemTemplate header{"Column", 0, 0, {
        {"&Rename...", 11394, 0, {}},
        separator,
        calculations,
        separator,
        {"&Delete", 11395, 0, {}},
        {"Delete All Columns at the Left", 11175, 0, {}},
        {"Delete All Columns at the Right", 11173, 0, {}},
        separator,
        {"Insert as New Variable at the End", 11359, 0, {}},
        separator,
        {"Head Over Heels", 11177, 0, {}},
        separator,
        {"&Copy", 11361, 0, {}},
    }};
    // Menu 2 has a single top entry, "Column", and the pop-up's commands are its children.
    resources_registry::RegisterMenu(MenuTemplate{2, {header}});

    DialogTemplate item;
    item.id = 50013;
    item.caption = "Item";
    item.rect = {0, 0, 240, 46};
    // Ids 1 and 2 are the standard values of IDOK and IDCANCEL.
    item.controls = {
        {ControlKind::Edit, 50380, "", {7, 7, 226, 12}, kBorder | kAutoHScroll | kTabStop},
        {ControlKind::PushButton, 1, "OK", {126, 26, 50, 14}, kDefault | kTabStop},
        {ControlKind::PushButton, 2, "Cancel", {183, 26, 50, 14}, kTabStop},
    };
    resources_registry::RegisterDialog(std::move(item));
}

}  // namespace resources
