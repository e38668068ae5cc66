/*
 * Turns mouse input on the sheet's header buttons into flags the sheet can read. A click or a menu
 * choice sets a flag (clicked, rename wanted, delete wanted) and then sends the parent a command.
 * The parent goes through its buttons to see which one was meant, and clears the flag. The pressed
 * state doubles as the column's selection, so it changes both in the mouse handlers and from the
 * sheet through SetSelected.
 */
#include "sheet/TItemButton.h"

#include "platform/control_look.h"
#include "platform/draw/device_context.h"
#include "platform/menu.h"
#include "sheet/sheet_limits.h"
#include "sheet/utf8_text.h"

namespace {

// The commands of the column pop-up menu (menu 2).
constexpr int kRenameCommand = 11394;
constexpr int kDeleteCommands[] = {11395, 11175, 11173};
constexpr int kForwardedCommands[] = {11172, 11372, 11375, 11376, 11377, 11378, 11379, 11465,
                                      11380, 11381, 11382, 11383, 11359, 11177, 11361};
constexpr int kColumnButtonClicked = 111;
constexpr int kColumnMenu = 2;

const platform::Color kGrey{128, 128, 128};
const platform::Color kLightBlue{153, 153, 255};
const platform::Color kButtonGrey{212, 208, 200};

}  // namespace

TItemButton::TItemButton(platform::Window* parent, int id, const std::string& name, int x, int y, int width,
                         int height, int pressed)
    : platform::Window(parent, name, id), width_(width), height_(height), pressed_(pressed),
      name_(Utf8Prefix(name, kMaxColumnNameLength))
{
    MoveWindow(x, y, width, height, false);
    auto& t = Responses();
    t.OnMouse(platform::MouseMessage::LButtonDown, [this](unsigned k, platform::Point p) { EvLButtonDown(k, p); });
    t.OnMouse(platform::MouseMessage::LButtonUp, [this](unsigned k, platform::Point p) { EvLButtonUp(k, p); });
    t.OnMouse(platform::MouseMessage::RButtonDown, [this](unsigned k, platform::Point p) { EvRButtonDown(k, p); });
    // The flag is set before the command goes out, because the sheet's rename skips every button
    // that does not carry it.
    t.Command(kRenameCommand, [this] {
        renameRequested_ = 1;
        ForwardCommand(kRenameCommand);
    });
    // All three delete commands set the same flag: it tells the sheet which column the menu
    // belonged to, while the command id tells it what to delete.
    for (int id : kDeleteCommands)
        t.Command(id, [this, id] {
            deleteRequested_ = 1;
            ForwardCommand(id);
        });
    for (int id : kForwardedCommands)
        t.Command(id, [this, id] { ForwardCommand(id); });
}

void TItemButton::CreateNative(platform::Window* nativeParent)
{
    platform::Window::CreateNative(nativeParent);
    // Clicks leave the keyboard focus where it was (the sheet's editor).
    platform::TakeNoFocus(*this);
}

void TItemButton::SetCaption(const std::string& text)
{
    if (text == name_)
        return;
    name_ = Utf8Prefix(text, kMaxColumnNameLength);
    Invalidate();
}

void TItemButton::SetFlag(int& field, int flag)
{
    // Reduced to 0 or 1 first, so that two different nonzero values count as the same state and
    // cause no redraw.
    flag = flag ? 1 : 0;
    if (flag == field)
        return;
    field = flag;
    Invalidate();
}

void TItemButton::SetMarked(int flag) { SetFlag(current_, flag); }

void TItemButton::SetSelected(int flag) { SetFlag(pressed_, flag); }

int TItemButton::SetState(int state)
{
    // Compares truth values, not numbers. A real change also drops a click in progress: with
    // mouseDown_ at 0 the coming button-up is ignored and cannot toggle the new state back.
    if ((state != 0) != (pressed_ != 0)) {
        pressed_ = state ? 1 : 0;
        mouseDown_ = 0;
        Invalidate();
    }
    return 0;
}

void TItemButton::EvLButtonDown(unsigned, platform::Point)
{
    mouseDown_ = 1;
    // The release toggles from this remembered state, not from pressed_, which the sheet may set
    // in between.
    pressedAtMouseDown_ = pressed_;
}

void TItemButton::EvLButtonUp(unsigned, platform::Point)
{
    // A release counts only after a press on this same button that nothing has cancelled since.
    if (!mouseDown_)
        return;
    if (IsRowButton()) {
        clickedOn_ = 0;
        pressed_ = 0;
    } else {
        // Pressed before gives 0 for both, released before gives 1 for both. After a releasing
        // click clickedOn_ is therefore 0, the sheet finds no clicked button, and it takes that as
        // the order to clear its column marks.
        pressed_ = clickedOn_ = pressedAtMouseDown_ ? 0 : 1;
        Invalidate();
        if (Parent())
            Parent()->SendCommand(kColumnButtonClicked, 1);
        pressedAtMouseDown_ = 0;
    }
    Invalidate();
    mouseDown_ = 0;
}

void TItemButton::EvRButtonDown(unsigned modKeys, platform::Point point)
{
    // Must be worked out before the next line clears mouseDown_. Clearing it also keeps the left
    // button's later release from toggling the column again.
    const bool leftHeldOnPressed = mouseDown_ && (modKeys & platform::MK_LBUTTON) && pressedAtMouseDown_;
    mouseDown_ = 0;
    if (IsRowButton())
        return;
    // A right click normally presses the column, even one already pressed. Only when the left
    // button is held down on a column that was pressed does it release the column instead; the
    // menu opens either way.
    if (leftHeldOnPressed) {
        pressed_ = clickedOn_ = 0;
    } else {
        pressed_ = clickedOn_ = 1;
    }
    Invalidate();
    // The sheet is told before the menu opens, so the menu's commands meet marks that already
    // match this click.
    if (Parent())
        Parent()->SendCommand(kColumnButtonClicked, 1);
    pressedAtMouseDown_ = 0;
    platform::PopupMenu(kColumnMenu, 0).TrackPopupMenu(this, point);
}

void TItemButton::ForwardCommand(int id)
{
    mouseDown_ = 0;
    if (Parent())
        Parent()->SendCommand(id, 1);
}

std::string TItemButton::ShownName(const std::string& name)
{
    // Counts characters, not bytes. A name of 15 characters is shown whole; one of 16 becomes 12
    // characters and three dots, 15 again.
    if (Utf8Length(name) > 15)
        return Utf8Prefix(name, 12) + "...";
    return name;
}

void TItemButton::Paint(platform::DC& dc, bool, const platform::Rect&)
{
    using platform::Brush;
    using platform::Rect;
    platform::Font font;
    font.face = "Arial";
    font.height = -13;
    dc.SelectFont(font);
    Rect text;
    // Each fill leaves a strip of the one before: black stays at the top and left, white at the
    // right and bottom, which makes the button look sunken. The pressed look wins over the
    // current-cell colour, and the text area starts 2 pixels further right.
    if (pressed_) {
        dc.FillRect(Rect{0, 0, width_, height_}, Brush::SolidColor(platform::Color{0, 0, 0}));
        dc.FillRect(Rect{1, 1, width_, height_}, Brush::SolidColor(platform::Color{255, 255, 255}));
        dc.FillRect(Rect{1, 1, width_ - 1, height_ - 1}, Brush::SolidColor(kGrey));
        dc.SetBkColor(kGrey);
        text = Rect{2, 4, width_, height_};
    } else {
        const platform::Color face = current_ ? kLightBlue : kButtonGrey;
        dc.FillRect(Rect{0, 1, width_, height_}, Brush::SolidColor(kGrey));
        dc.FillRect(Rect{0, 1, width_ - 1, height_ - 1}, Brush::SolidColor(face));
        dc.SetBkColor(face);
        text = Rect{0, 4, width_, height_};
    }
    dc.DrawText(ShownName(name_), text, platform::TextFormat::kCenter);
}
