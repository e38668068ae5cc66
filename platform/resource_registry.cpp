/*
 * Keeps the resources in one Store for the whole process, an ordered map for each kind, keyed by
 * number. Registering a number again replaces its entry. The Find functions return pointers into
 * the maps, or null for an unknown number; they stay valid as other numbers are added, but show
 * new contents once their own is registered again. There is no lock, so registration must not
 * overlap with use on another thread.
 */
#include "platform/resource_registry.h"

#include <map>

namespace platform::resources_registry {

namespace {

struct Store {
    std::map<int, DialogTemplate> dialogs;
    std::map<int, MenuTemplate> menus;
    std::map<int, AcceleratorTable> accelerators;
    std::map<int, std::string> strings;
    std::map<int, ImageResource> bitmaps;
    std::map<int, ImageResource> icons;
};

// Built at the first call, so it is ready even for a registration during static initialisation.
Store& TheStore()
{
    static Store store;
    return store;
}

template <class Map>
const typename Map::mapped_type* Lookup(const Map& map, int id)
{
    auto it = map.find(id);
    return it == map.end() ? nullptr : &it->second;
}

}  // namespace

// std::move is only a cast: the id is read before the assignment empties the argument.
void RegisterDialog(DialogTemplate dialog) { TheStore().dialogs[dialog.id] = std::move(dialog); }
void RegisterMenu(MenuTemplate menu) { TheStore().menus[menu.id] = std::move(menu); }
void RegisterAccelerators(AcceleratorTable table) { TheStore().accelerators[table.id] = std::move(table); }
void RegisterString(int id, std::string text) { TheStore().strings[id] = std::move(text); }
void RegisterBitmap(ImageResource image) { TheStore().bitmaps[image.id] = std::move(image); }
void RegisterIcon(ImageResource image) { TheStore().icons[image.id] = std::move(image); }

const DialogTemplate* FindDialog(int id) { return Lookup(TheStore().dialogs, id); }
std::vector<int> DialogIds()
{
    std::vector<int> ids;
    for (const auto& [id, dialog] : TheStore().dialogs)
        ids.push_back(id);
    return ids;
}

const MenuTemplate* FindMenu(int id) { return Lookup(TheStore().menus, id); }

namespace {

// The texts from items down to the item that gives command; false when none does.
bool PathOf(const std::vector<MenuItemTemplate>& items, int command, std::vector<std::string>& path)
{
    for (const MenuItemTemplate& item : items) {
        path.push_back(item.text);
        // An item with a sub-menu counts only through its children. On success the texts stay in
        // path, outermost first; otherwise each level takes its own off again.
        if ((item.popup.empty() && item.command == command) || PathOf(item.popup, command, path))
            return true;
        path.pop_back();
    }
    return false;
}

}  // namespace

std::vector<std::string> MenuItemPath(int command)
{
    std::vector<std::string> path;
    // Menus are tried by ascending number, so the lowest-numbered one wins.
    for (const auto& [id, menu] : TheStore().menus)
        if (PathOf(menu.items, command, path))
            return path;
    return {};
}

const AcceleratorTable* FindAccelerators(int id) { return Lookup(TheStore().accelerators, id); }
const ImageResource* FindBitmap(int id) { return Lookup(TheStore().bitmaps, id); }
const ImageResource* FindIcon(int id) { return Lookup(TheStore().icons, id); }

std::string LoadString(int id)
{
    const std::string* s = Lookup(TheStore().strings, id);
    return s ? *s : std::string();
}

}  // namespace platform::resources_registry
