#pragma once
// Native widgets behind the layer's controls (internal to platform/).

#include <QFont>
#include <QWidget>
#include <functional>
#include <string>

#include "platform/resource_registry.h"

namespace platform {
class Window;
}

namespace platform::detail {

// The font a dialog template names, mapped to an installed face of the same metrics.
QFont DialogFont(const std::string& face, int points);

// Creates the native widget of a control kind and style below parent.
QWidget* CreateNativeControl(ControlKind kind, std::uint32_t style, const std::string& text, QWidget* parent);

// Sends the control's notifications (commands with codes, scroll messages)
// to target, the window whose table answers them.
void WireNotifications(QWidget* control, ControlKind kind, int id, Window* target);

// The text of any native control, with CR LF line ends in multi-line edits.
void SetNativeText(QWidget* control, const std::string& text);
std::string GetNativeText(const QWidget* control);

// The first index after startAfter, going round, whose item matches; -1 for none.
int FindItemCyclic(int count, int startAfter, const std::function<bool(int)>& matches);

// The native control with this id below window w, or null.
QWidget* FindNativeControl(QWidget* w, int id);

}  // namespace platform::detail
