#pragma once
// Base of the control wrappers. A control is either taken from its parent
// dialog's template by resource id, or created by the program at a position
// in its parent window. Its notifications go to the parent's table.

#include <cstdint>
#include <string>

#include "platform/resource_registry.h"
#include "platform/window.h"

namespace platform {

class Control : public Window {
public:
    // The control with this id of the parent dialog's template.
    Control(Window* parent, int resourceId, ControlKind kind);
    // A control the program places itself (pixels, relative to the parent).
    Control(Window* parent, int id, ControlKind kind, const std::string& text, int x, int y, int width, int height,
            std::uint32_t style = 0);

    ControlKind Kind() const { return kind_; }
    void SetWindowText(const std::string& text) override;
    std::string GetWindowText() const override;
    int ControlColorType() const override;

protected:
    void CreateNative(Window* nativeParent) override;
    // Style bits of a control the program creates (taken from the template otherwise).
    void AddStyle(std::uint32_t style) { style_ |= style; }
    std::uint32_t Style() const { return style_; }

private:
    ControlKind kind_;
    std::uint32_t style_ = 0;
    bool fromTemplate_;
    std::string pendingText_;
    bool hasPendingText_ = false;
};

}  // namespace platform
