#pragma once
// A pop-up menu tracked at a point of a window. The enablers of the owner
// and its parents decide the states of the items they know; the chosen
// command goes to the owner (and from there up through its parents).

#include <string>
#include <vector>

#include "platform/geometry.h"
#include "platform/resource_registry.h"

namespace platform {

class Window;

class PopupMenu {
public:
    PopupMenu() = default;
    // Menu number menuId of the resource registry; with subMenu >= 0 only
    // that sub-menu of it.
    explicit PopupMenu(int menuId, int subMenu = -1);

    void AppendItem(const std::string& text, int command, std::uint32_t flags = 0);
    void AppendSeparator();
    void AppendPopup(const std::string& text, const PopupMenu& popup);
    const std::vector<MenuItemTemplate>& Items() const { return items_; }

    // Shows the menu at point (owner's client coordinates) and returns the
    // chosen command (0 for none); unless returnCommand, the command is
    // also sent to the owner.
    int TrackPopupMenu(Window* owner, Point point, bool returnCommand = false);

private:
    std::vector<MenuItemTemplate> items_;
};

}  // namespace platform
