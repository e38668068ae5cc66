#pragma once
// A control bar of gadgets: command buttons with glyph bitmaps, separators,
// text gadgets and control gadgets (such as a combo box). Buttons send their
// command to the frame the bar belongs to; while the bar idles, the enablers
// of the routing chain enable, disable and check them.

#include <memory>
#include <string>
#include <vector>

#include "platform/window.h"

namespace platform {

class Gadget {
public:
    enum class Kind { Button, Separator, Text, Control };
    enum class ButtonType { Command, Exclusive, NonExclusive };

    virtual ~Gadget() = default;
    Kind GetKind() const { return kind_; }
    int GetId() const { return id_; }

protected:
    Gadget(Kind kind, int id) : kind_(kind), id_(id) {}

private:
    friend class ControlBar;
    Kind kind_;
    int id_;
};

class ButtonGadget : public Gadget {
public:
    ButtonGadget(int bitmapId, int commandId, ButtonType type = ButtonType::Command, bool enabled = false)
        : Gadget(Kind::Button, commandId), bitmapId(bitmapId), type(type), enabled(enabled) {}
    int bitmapId;
    ButtonType type;
    bool enabled;
};

class SeparatorGadget : public Gadget {
public:
    explicit SeparatorGadget(int size = 6) : Gadget(Kind::Separator, 0), size(size) {}
    int size;
};

class TextGadget : public Gadget {
public:
    TextGadget(int id, const std::string& text, int numChars = 10)
        : Gadget(Kind::Text, id), text(text), numChars(numChars) {}
    std::string text;
    int numChars;
};

class ControlGadget : public Gadget {
public:
    // The control becomes a child of the bar when the gadget is inserted.
    explicit ControlGadget(Window& control) : Gadget(Kind::Control, control.GetId()), control(&control) {}
    Window* control;
};

class ControlBar : public Window {
public:
    explicit ControlBar(Window* parent, bool horizontal = true);
    ~ControlBar() override;

    // The bar owns the gadget.
    void Insert(Gadget* gadget);
    Gadget* GadgetWithId(int id) const;
    void SetGadgetText(int id, const std::string& text);
    std::string GetGadgetText(int id) const;

    // Runs the enablers for every button, as the idle bar does.
    void IdleAction();
    // State of a button after the last idle action.
    bool IsButtonEnabled(int commandId) const;
    bool IsButtonChecked(int commandId) const;
    // Presses a button as the user would (nothing happens when disabled).
    bool PressButton(int commandId);

protected:
    void CreateNative(Window* nativeParent) override;
    void SetupWindow() override;

private:
    struct Native;
    void SendButtonCommand(int commandId);
    bool horizontal_;
    std::vector<std::unique_ptr<Gadget>> gadgets_;
    std::unique_ptr<Native> native_;
};

}  // namespace platform
