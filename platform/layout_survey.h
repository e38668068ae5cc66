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

// The shown direct children of the window (hidden ones are left out).
ShownLayout SurveyShownControls(Window& window);

}  // namespace platform::harness
