#pragma once
// Static texts, group boxes and bitmap statics.

#include "platform/control.h"

namespace platform {

class Static : public Control {
public:
    Static(Window* parent, int resourceId, int textLimit = 0);
    Static(Window* parent, int id, const std::string& text, int x, int y, int width, int height,
           std::uint32_t style = 0, int textLimit = 0);
    // Texts longer than the limit (when one is set) are cut to limit - 1 characters.
    void SetText(const std::string& text);
    std::string GetText() const { return GetWindowText(); }
    void Clear() { SetText(std::string()); }

private:
    int textLimit_;
};

class GroupBox : public Control {
public:
    GroupBox(Window* parent, int resourceId) : Control(parent, resourceId, ControlKind::GroupBox) {}
    GroupBox(Window* parent, int id, const std::string& text, int x, int y, int width, int height)
        : Control(parent, id, ControlKind::GroupBox, text, x, y, width, height) {}
};

class BitmapStatic : public Control {
public:
    BitmapStatic(Window* parent, int resourceId) : Control(parent, resourceId, ControlKind::BitmapStatic) {}
    // Shows bitmap number bitmapId of the resource registry; false when it is missing.
    bool SetBitmap(int bitmapId);
};

}  // namespace platform
