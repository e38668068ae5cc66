#pragma once
// A window's table of handlers: commands (with notification code), command
// enablers and window messages. Derived classes fill it in their
// constructors after their base did, so an entry of the derived class
// replaces the base's entry for the same key; what the table does not hold
// goes to the base behaviour (the native control, or the parent for commands).

#include <functional>
#include <map>
#include <utility>
#include <vector>

#include "platform/geometry.h"

namespace platform {

class Window;
class CommandEnabler;

// Whether a command may run while a computation pumps messages.
enum class BusyPolicy { Allowed, Refused };

// Mouse messages a table can hold.
enum class MouseMessage { LButtonDown, LButtonUp, LButtonDblClk, RButtonDown, RButtonUp, RButtonDblClk, MouseMove };

// Colours a control-colour handler hands back for one control.
struct ControlColors {
    bool setText = false;
    Color text;
    bool transparentText = false;  // transparent text background
    bool setBrush = false;
    Color brush;                   // background of the control
};

class ResponseTable {
public:
    using CommandFn = std::function<void()>;
    using EnablerFn = std::function<void(CommandEnabler&)>;
    using SizeFn = std::function<void(int sizeType, Size size)>;
    using ScrollFn = std::function<void(int scrollCode, int thumbPos, Window* bar)>;
    using MouseFn = std::function<void(unsigned modKeys, Point point)>;
    using KeyFn = std::function<void(unsigned key, unsigned repeatCount, unsigned modifiers)>;
    using TimerFn = std::function<void(unsigned timerId)>;
    using CtlColorFn = std::function<bool(ControlColors& colors, Window* control, int ctlType)>;
    using CloseFn = std::function<void()>;

    // A command from a menu (code 0), an accelerator (code 1) or a button click (code 0).
    void Command(int id, CommandFn fn, BusyPolicy policy = BusyPolicy::Allowed);
    // A notification with one particular code from child control id.
    void Notify(int id, int code, CommandFn fn, BusyPolicy policy = BusyPolicy::Allowed);
    void Enabler(int id, EnablerFn fn);
    void OnSize(SizeFn fn) { size_ = std::move(fn); }
    void OnHScroll(ScrollFn fn) { hscroll_ = std::move(fn); }
    void OnVScroll(ScrollFn fn) { vscroll_ = std::move(fn); }
    void OnMouse(MouseMessage m, MouseFn fn) { mouse_[m] = std::move(fn); }
    void OnKeyDown(KeyFn fn) { keyDown_ = std::move(fn); }
    void OnKeyUp(KeyFn fn) { keyUp_ = std::move(fn); }
    void OnChar(KeyFn fn) { char_ = std::move(fn); }
    void OnTimer(TimerFn fn) { timer_ = std::move(fn); }
    void OnCtlColor(CtlColorFn fn) { ctlColor_ = std::move(fn); }
    void OnClose(CloseFn fn) { close_ = std::move(fn); }

    // Member-function forms, e.g. Command(400, this, &TSheet::CmNew).
    template <class T>
    void Command(int id, T* obj, void (T::*fn)(), BusyPolicy policy = BusyPolicy::Allowed)
    {
        Command(id, [obj, fn] { (obj->*fn)(); }, policy);
    }
    template <class T>
    void Notify(int id, int code, T* obj, void (T::*fn)(), BusyPolicy policy = BusyPolicy::Allowed)
    {
        Notify(id, code, [obj, fn] { (obj->*fn)(); }, policy);
    }
    template <class T>
    void Enabler(int id, T* obj, void (T::*fn)(CommandEnabler&))
    {
        Enabler(id, [obj, fn](CommandEnabler& ce) { (obj->*fn)(ce); });
    }

    struct CommandEntry {
        CommandFn fn;
        BusyPolicy policy = BusyPolicy::Allowed;
    };
    // The table's command and notification entries (a plain command has
    // code 0), so that checks can go through every command a window has.
    struct CommandKey {
        int id;
        int code;
        BusyPolicy policy;
    };
    std::vector<CommandKey> Commands() const;

    // The entry answering command id with notification code, or null.
    const CommandEntry* FindCommand(int id, int code) const;
    const EnablerFn* FindEnabler(int id) const;

    const SizeFn& SizeHandler() const { return size_; }
    const ScrollFn& HScrollHandler() const { return hscroll_; }
    const ScrollFn& VScrollHandler() const { return vscroll_; }
    const MouseFn* MouseHandler(MouseMessage m) const;
    const KeyFn& KeyDownHandler() const { return keyDown_; }
    const KeyFn& KeyUpHandler() const { return keyUp_; }
    const KeyFn& CharHandler() const { return char_; }
    const TimerFn& TimerHandler() const { return timer_; }
    const CtlColorFn& CtlColorHandler() const { return ctlColor_; }
    const CloseFn& CloseHandler() const { return close_; }

private:
    std::map<int, CommandEntry> commands_;
    std::map<std::pair<int, int>, CommandEntry> notifications_;
    std::map<int, EnablerFn> enablers_;
    SizeFn size_;
    ScrollFn hscroll_, vscroll_;
    std::map<MouseMessage, MouseFn> mouse_;
    KeyFn keyDown_, keyUp_, char_;
    TimerFn timer_;
    CtlColorFn ctlColor_;
    CloseFn close_;
};

// Handed to enablers: they decide whether a menu item or tool-bar button
// is enabled and whether it shows a check mark.
class CommandEnabler {
public:
    explicit CommandEnabler(int id) : id_(id) {}
    int GetId() const { return id_; }
    void Enable(bool enable = true) { enabled_ = enable; handled_ = true; }
    void SetCheck(int state) { checked_ = state; handled_ = true; }  // BF_UNCHECKED, BF_CHECKED
    bool Enabled() const { return enabled_; }
    int Checked() const { return checked_; }
    bool WasHandled() const { return handled_; }

private:
    int id_;
    bool enabled_ = true;
    int checked_ = 0;
    bool handled_ = false;
};

}  // namespace platform
