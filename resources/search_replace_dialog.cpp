// Dialog 50018: the value to find and its replacement.

#include "platform/messages.h"
#include "platform/resource_registry.h"
#include "resources/register_all.h"

namespace resources {

// Returns early if 50018 is registered. The default button is captioned "Search" but has the id
// IDOK, so starting the search arrives as IDOK.
void RegisterSearchReplaceDialog()
{
    using namespace platform;
    if (resources_registry::FindDialog(50018))
        return;
    DialogTemplate d;
    d.id = 50018;
    d.caption = "Search & Relace";
    d.rect = {0, 0, 240, 49};
    // Edit 50036 takes the value to find, 50031 the replacement. Labels sit 2 units below their
    // fields, which centres 8 units of text in a height of 12.
    d.controls = {
        {ControlKind::Static, 50045, "Search:", {7, 9, 34, 8}},
        {ControlKind::Edit, 50036, "", {44, 7, 120, 12}, kBorder | kTabStop | kAutoHScroll},
        {ControlKind::Static, 50051, "Relace:", {7, 29, 34, 8}},
        {ControlKind::Edit, 50031, "", {44, 27, 120, 12}, kBorder | kTabStop | kAutoHScroll},
        {ControlKind::PushButton, IDOK, "Search", {183, 7, 50, 14}, kTabStop | kDefault},
        {ControlKind::PushButton, IDCANCEL, "Cancel", {183, 27, 50, 14}, kTabStop},
    };
    resources_registry::RegisterDialog(std::move(d));
}

}  // namespace resources
