/*
 * Builds popup menus from templates or item by item and shows them through the current question
 * asker. Before showing, the command enablers of the owner's chain set the grayed and checked
 * states on a copy of the items, and the chosen command is then sent to the owner or only
 * returned.
 */
#include "platform/menu.h"

#include <QWidget>

#include "platform/detail/command_chain.h"
#include "platform/detail/window_impl.h"
#include "platform/questions.h"
#include "platform/window.h"

namespace platform {

PopupMenu::PopupMenu(int menuId, int subMenu)
{
    // A negative subMenu takes the whole menu, otherwise that item's popup. An unknown menu or an
    // index past the end leaves the menu empty.
    if (const MenuTemplate* t = resources_registry::FindMenu(menuId)) {
        if (subMenu < 0)
            items_ = t->items;
        else if (subMenu < int(t->items.size()))
            items_ = t->items[size_t(subMenu)].popup;
    }
}

void PopupMenu::AppendItem(const std::string& text, int command, std::uint32_t flags)
{
    items_.push_back(MenuItemTemplate{text, command, flags, {}});
}

void PopupMenu::AppendSeparator() { items_.push_back(MenuItemTemplate{{}, 0, kMenuSeparator, {}}); }

void PopupMenu::AppendPopup(const std::string& text, const PopupMenu& popup)
{
    // The popup's items are copied, so later additions to it do not show here.
    items_.push_back(MenuItemTemplate{text, 0, 0, popup.items_});
}

namespace {

// Items known to a window of the chain take the enablers' states; the
// others keep the states the menu gives them.
void ApplyEnablers(std::vector<MenuItemTemplate>& items, const std::vector<Window*>& chain)
{
    for (MenuItemTemplate& item : items) {
        // An item with a popup gets no state of its own; only its entries are updated.
        if (!item.popup.empty()) {
            ApplyEnablers(item.popup, chain);
            continue;
        }
        if (item.flags & kMenuSeparator)
            continue;
        bool found = false;
        const CommandEnabler ce = detail::EvaluateEnabler(chain, item.command, false, &found);
        if (!found)
            continue;
        // Both flags are cleared first, so a state set in the template cannot outlast the
        // enabler's answer.
        item.flags &= ~(kMenuGrayed | kMenuChecked);
        if (!ce.Enabled())
            item.flags |= kMenuGrayed;
        if (ce.Checked())
            item.flags |= kMenuChecked;
    }
}

}  // namespace

int PopupMenu::TrackPopupMenu(Window* owner, Point point, bool returnCommand)
{
    Question q;
    q.kind = Question::Kind::PopupMenu;
    // Working on a copy keeps items_ as built, and the states are evaluated afresh at each
    // showing.
    q.menu = items_;
    if (owner) {
        ApplyEnablers(q.menu, detail::ChainFrom(owner));
        if (QWidget* w = owner->Impl()->widget) {
            const QPoint global = w->mapToGlobal(QPoint(point.x, point.y));
            q.screenX = global.x();
            q.screenY = global.y();
        }
    }
    const int command = CurrentQuestionAsker().Ask(owner, q).command;
    // Command 0 is never sent. With returnCommand the caller must act on the result itself.
    if (command && owner && !returnCommand)
        owner->SendCommand(command, kMenuCode);
    return command;
}

}  // namespace platform
