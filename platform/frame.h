#pragma once
// The decorated frame: a top-level window around a client window, with a
// menu bar and control bars. Commands from its menu, its control bars and
// its accelerators start at the window with the keyboard focus when that
// lies inside the client, otherwise at the client; they pass up through the
// parents to the client, then the frame, then the application.

#include <string>
#include <vector>

#include "platform/window.h"

namespace platform {

class ControlBar;

// State of a menu item after the enablers ran.
struct MenuItemState {
    bool exists = false;
    bool enabled = false;
    bool checked = false;
    std::string text;
};

class Frame : public Window {
public:
    // client becomes the frame's child; null leaves the frame without one.
    Frame(Window* parent, const std::string& title, Window* client);
    ~Frame() override;

    Window* GetClientWindow() const { return client_; }
    // Menu number menuId of the resource registry becomes the menu bar.
    bool AssignMenu(int menuId);
    bool SetIcon(int iconId);
    // Accelerator table number tableId acts while the focus lies in the frame.
    bool SetAccelerators(int tableId);
    // Places a control bar at the top (the bar becomes the frame's child).
    void Insert(ControlBar& bar);

    // Routes a command as menus and accelerators do.
    bool SendCommand(int id, int code = 0) override;
    // A command from the menu, a control bar or an accelerator: the
    // application's ProcessAppMsg sees it first, then it is routed.
    void RunUserCommand(int id, int code);
    // The windows a command passes before the application's table.
    std::vector<Window*> CommandChain() const;
    // The first window of CommandChain.
    Window* CommandStart() const;
    // Enabled and checked state of a command along the chain.
    CommandEnabler EnableCommand(int id) const;
    // Runs the enablers of the menu that holds the command, as when it
    // opens, and returns the item's state.
    MenuItemState QueryMenuItem(int id);
    // Chooses a menu item as the user would (nothing happens when disabled).
    bool ChooseMenuItem(int id);
    // The accelerator's command for a key, or 0.
    int FindAccelerator(unsigned key, unsigned modifiers) const;

protected:
    void CreateNative(Window* nativeParent) override;
    void SetupWindow() override;

private:
    struct MenuData;
    Window* client_;
    std::vector<ControlBar*> bars_;
    int menuId_ = 0;
    int iconId_ = 0;
    int acceleratorId_ = 0;
    MenuData* menu_ = nullptr;
};

}  // namespace platform
