/*
 * Gives a control object its Qt widget, either the one its parent's template holds under the same
 * id or a new one built from kind, style and text. Text set before that widget exists waits in
 * pendingText_ and is handed over once the widget is attached; from then on the widget itself is
 * written and read.
 */
#include "platform/control.h"

#include "platform/detail/native_controls.h"
#include "platform/detail/window_impl.h"

namespace platform {

Control::Control(Window* parent, int resourceId, ControlKind kind)
    : Window(parent, std::string(), resourceId), kind_(kind), fromTemplate_(true)
{
}

Control::Control(Window* parent, int id, ControlKind kind, const std::string& text, int x, int y, int width,
                 int height, std::uint32_t style)
    : Window(parent, std::string(), id), kind_(kind), style_(style), fromTemplate_(false), pendingText_(text),
      hasPendingText_(true)
{
    MoveWindow(x, y, width, height, false);
}

void Control::CreateNative(Window* nativeParent)
{
    // Without a parent widget to host it nothing is attached, and the pending text stays for a
    // later attempt.
    QWidget* parentWidget = nativeParent ? nativeParent->Impl()->ChildHost() : nullptr;
    if (!parentWidget)
        return;
    QWidget* w = nullptr;
    if (fromTemplate_) {
        auto it = nativeParent->Impl()->templateControls.find(GetId());
        if (it != nativeParent->Impl()->templateControls.end())
            w = it->second;
        // A control the template hides stays hidden until the program shows it.
        if (w && w->property(detail::kTemplateHiddenProperty).toBool())
            Impl()->hidden = true;
        // A control the template lacks is made plainly, so the program still runs.
    }
    if (!w) {
        w = detail::CreateNativeControl(kind_, style_, pendingText_, parentWidget);
        detail::WireNotifications(w, kind_, GetId(), nativeParent);
    }
    Impl()->Attach(w);
    // A template control keeps the template's text unless the program set one earlier. The flag
    // decides, not the string, so an empty text set beforehand still replaces the template's.
    if (hasPendingText_)
        detail::SetNativeText(w, pendingText_);
    hasPendingText_ = false;
}

void Control::SetWindowText(const std::string& text)
{
    if (QWidget* w = Impl()->widget) {
        detail::SetNativeText(w, text);
    } else {
        pendingText_ = text;
        hasPendingText_ = true;
    }
}

std::string Control::GetWindowText() const
{
    if (const QWidget* w = Impl()->widget)
        return detail::GetNativeText(w);
    return pendingText_;
}

int Control::ControlColorType() const
{
    switch (kind_) {
    case ControlKind::Edit: return CTLCOLOR_EDIT;
    case ControlKind::ListBox: return CTLCOLOR_LISTBOX;
    case ControlKind::PushButton:
    case ControlKind::CheckBox:
    case ControlKind::RadioButton:
    case ControlKind::GroupBox: return CTLCOLOR_BTN;
    case ControlKind::ScrollBar: return CTLCOLOR_SCROLLBAR;
    case ControlKind::Static:
    case ControlKind::BitmapStatic: return CTLCOLOR_STATIC;
    // Kinds listed above in no case have no colour type and report -1.
    default: return -1;
    }
}

}  // namespace platform
