#pragma once
// What a user sees of a window's children, for checks of dialog layouts:
// each shown child with its place in the window's client area, its caption
// and the room that caption needs in the window's font.

#include <optional>
#include <string>
#include <vector>

#include "platform/geometry.h"
#include "platform/resource_registry.h"

namespace platform {
class Window;
}

namespace platform::harness {

struct ShownControl {
    int id = 0;                        // resource id, or the child window's id
    std::optional<ControlKind> kind;   // none: a plain child window (a drawing pane)
    bool framed = false;               // a static drawn as a frame
    std::string caption;               // the text shown on the control, as the user reads it
    Rect rect;                         // in the window's client area, pixels
    // Room the caption needs: width on one line (with a check mark or radio
    // indicator, or the button's margins); for static texts, which wrap at
    // words, the widest word in width and the wrapped text's height in the
    // control's width. Zero for no caption.
    Size captionNeeds;
};

struct ShownLayout {
    Size client;
    std::vector<ShownControl> controls;
};

// The shown controls and child windows of the window (hidden ones are left
// out), at their places in its client area; for a dialog larger than the
// screen, in the scroll page that holds them.
ShownLayout SurveyShownControls(Window& window);

// Where a top-level window lies: its frame (with the window system's
// edges) and its screen's available area and whole area, in screen pixels.
struct WindowPlace {
    Rect frame;
    Rect available;
    Rect screen;
};
std::optional<WindowPlace> PlaceOnScreen(Window& topLevel);

// A control of the window in screen pixels: the whole control, the part of
// the screen through which the window shows it (a dialog larger than the
// screen shows a part of its page), and the part of it seen there (empty
// when none).
struct ControlInSight {
    Rect whole;
    Rect view;
    Rect seen;
    // Whether the control is seen whole, or, along a side where it is
    // larger than the view, across the whole view.
    bool AsMuchAsFits() const;
};
std::optional<ControlInSight> SeeControl(Window& window, int id);

// Brings an area of the window's client (of the scroll page, for a dialog
// larger than the screen) into view, as giving the keyboard to a control
// there does, and tells where it lies on the screen and what of it is seen.
std::optional<ControlInSight> BringIntoView(Window& window, const Rect& area);

}  // namespace platform::harness
