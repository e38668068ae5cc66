#pragma once
// The layer's window: a node of the window tree with a resource id, text,
// visibility, position, focus, timers and a response table. The native
// window exists between Create (or the parent's creation) and Destroy.

#include <memory>
#include <string>
#include <vector>

#include "platform/geometry.h"
#include "platform/messages.h"
#include "platform/response_table.h"

namespace platform {

class DC;
namespace detail { struct WindowImpl; }

class Window {
public:
    // A plain child window (or a top-level window when parent is null).
    explicit Window(Window* parent, const std::string& title = std::string(), int id = 0);
    virtual ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // --- tree
    Window* Parent() const { return parent_; }
    const std::vector<Window*>& Children() const { return children_; }
    int GetId() const { return id_; }
    Window* ChildWithId(int id) const;
    // Whether this window is w or lies below it.
    bool IsInside(const Window* w) const;
    // Moves the window below another parent (before its window exists).
    void SetParent(Window* newParent);

    // --- life
    // Creates the native window, then the children, then calls SetupWindow.
    virtual bool Create();
    bool IsCreated() const;
    // Creates the children's windows; the base set-up does only this.
    virtual void SetupWindow();
    // The close query; the base asks every child window (not the dialogs).
    virtual bool CanClose();
    // Asks CanClose and destroys the window when it agrees.
    virtual void CloseWindow(int result = 0);
    // Destroys the native window (and the children's); the object remains.
    virtual void Destroy(int result = 0);
    // Draws the client area of a plain window (after its background) into
    // the window's paint context (platform/draw/device_context.h); rect is
    // the part to draw. The base draws nothing.
    virtual void Paint(DC& dc, bool erase, const Rect& rect);

    // --- text and attributes
    void SetCaption(const std::string& text) { SetWindowText(text); }
    std::string GetCaption() const { return GetWindowText(); }
    virtual void SetWindowText(const std::string& text);
    virtual std::string GetWindowText() const;
    void ShowWindow(int showCommand);
    bool IsWindowVisible() const;
    void EnableWindow(bool enable);
    bool IsWindowEnabled() const;
    // Position relative to the parent's client area, in pixels.
    void MoveWindow(int x, int y, int width, int height, bool repaint = true);
    void MoveWindow(const Rect& r, bool repaint = true) { MoveWindow(r.left, r.top, r.Width(), r.Height(), repaint); }
    Rect GetWindowRect() const;  // in the parent's coordinates
    Rect GetClientRect() const;  // origin 0, 0
    void SetBkgndColor(Color color);
    // Face name, character height in pixels, weight (400 normal, 700 bold), italic.
    void SetFont(const std::string& face, int heightPixels, int weight = 400, bool italic = false);
    void Invalidate(bool erase = true);
    void UpdateWindow();
    // Enables or disables every child control except the one with exceptId.
    void EnableChildren(bool enable, int exceptId = 0);

    // --- scroller: scroll bars at the right and bottom edges; the window's
    // drawing area scrolls in steps of unit pixels over range steps, and
    // Paint draws the whole area in its own coordinates. Client rectangle
    // and scroll bars: the visible part without the bars.
    void SetScroller(int xUnit, int yUnit, int xRange, int yRange);
    Point GetScrollPosition() const;  // in steps
    void ScrollTo(int xStep, int yStep);

    // --- focus
    void SetFocus();
    bool HasFocus() const;
    // The layer window that holds the keyboard focus (or lies nearest above it).
    static Window* GetFocusWindow();

    // --- timers: the table's timer handler receives id every period.
    bool SetTimer(unsigned id, unsigned periodMs);
    bool KillTimer(unsigned id);

    // --- messages
    ResponseTable& Responses() { return table_; }
    const ResponseTable& Responses() const { return table_; }
    // Hands a command to this window's table and, when it holds no entry,
    // to the parent's, and so on up. Returns whether a handler ran.
    virtual bool SendCommand(int id, int code = 0);
    // Queues the command; it runs when the event loop or the pump reaches it.
    void PostCommand(int id, int code = 0);
    // Runs the command entry of this window's own table only.
    bool DispatchOwnCommand(int id, int code);
    // Inside a message handler: lets the native window handle the message
    // that is being handled (e.g. an edit moving its caret), then returns.
    void DefaultProcessing();

    detail::WindowImpl* Impl() const { return impl_.get(); }
    // Whether the parent's set-up creates this window with its own (dialogs: no).
    virtual bool AutoCreate() const { return true; }
    // Control type of the control-colour message, or -1 for no control.
    virtual int ControlColorType() const { return -1; }

protected:
    // Makes the native window; the base makes a plain drawing pane.
    virtual void CreateNative(Window* nativeParent);
    void SetId(int id) { id_ = id; }
    void SetInitialText(const std::string& text) { title_ = text; }

private:
    friend struct detail::WindowImpl;
    void AddChild(Window* child);
    void RemoveChild(Window* child);

    Window* parent_;
    std::vector<Window*> children_;
    std::string title_;
    int id_;
    ResponseTable table_;
    std::unique_ptr<detail::WindowImpl> impl_;
};

}  // namespace platform
