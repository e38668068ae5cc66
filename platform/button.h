#pragma once
// Push buttons, check boxes and radio buttons. A click sends BN_CLICKED to
// the parent. Auto radio buttons uncheck the others of their group when the
// user checks one; the program may leave a whole group unchecked.

#include "platform/control.h"

namespace platform {

class Button : public Control {
public:
    Button(Window* parent, int resourceId) : Control(parent, resourceId, ControlKind::PushButton) {}
    Button(Window* parent, int id, const std::string& text, int x, int y, int width, int height, bool isDefault = false)
        : Control(parent, id, ControlKind::PushButton, text, x, y, width, height, isDefault ? std::uint32_t(kDefault) : 0u) {}
    // Clicks the button as the user would (nothing happens when disabled).
    void Click();
    // Shows the button pressed in (or released) without clicking it.
    void SetState(bool pressed);
    bool GetState() const;
    // Makes the button the dialog's default one, the one Enter presses
    // (the previous default gives the part up).
    void SetDefault();
    bool IsDefault() const;
};

class CheckBox : public Control {
public:
    CheckBox(Window* parent, int resourceId) : Control(parent, resourceId, ControlKind::CheckBox) {}
    CheckBox(Window* parent, int id, const std::string& text, int x, int y, int width, int height)
        : Control(parent, id, ControlKind::CheckBox, text, x, y, width, height) {}
    int GetCheck() const;  // BF_UNCHECKED or BF_CHECKED
    void SetCheck(int state);
    void Check() { SetCheck(BF_CHECKED); }
    void Uncheck() { SetCheck(BF_UNCHECKED); }
    void Toggle() { SetCheck(GetCheck() == BF_CHECKED ? BF_UNCHECKED : BF_CHECKED); }

protected:
    CheckBox(Window* parent, int resourceId, ControlKind kind) : Control(parent, resourceId, kind) {}
    CheckBox(Window* parent, int id, ControlKind kind, const std::string& text, int x, int y, int width, int height,
             std::uint32_t style)
        : Control(parent, id, kind, text, x, y, width, height, style) {}
};

class RadioButton : public CheckBox {
public:
    RadioButton(Window* parent, int resourceId) : CheckBox(parent, resourceId, ControlKind::RadioButton) {}
    // startsGroup marks the first button of a group.
    RadioButton(Window* parent, int id, const std::string& text, int x, int y, int width, int height,
                bool startsGroup = false)
        : CheckBox(parent, id, ControlKind::RadioButton, text, x, y, width, height, startsGroup ? std::uint32_t(kGroup) : 0u) {}
};

}  // namespace platform
