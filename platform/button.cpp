/*
 * Forwards each call to the Qt button behind the window, looked up afresh every time; where there
 * is none, changes do nothing and queries answer false or unchecked.
 */
#include "platform/button.h"

#include <QAbstractButton>
#include <QPushButton>

#include "platform/detail/window_impl.h"

namespace platform {

namespace {
QAbstractButton* NativeButton(const Window* w) { return qobject_cast<QAbstractButton*>(w->Impl()->widget.data()); }
}  // namespace

void Button::Click()
{
    if (QAbstractButton* b = NativeButton(this); b && b->isEnabled())
        b->click();
}

void Button::SetState(bool pressed)
{
    if (QAbstractButton* b = NativeButton(this))
        b->setDown(pressed);
}

bool Button::GetState() const
{
    QAbstractButton* b = NativeButton(this);
    return b && b->isDown();
}

void Button::SetDefault()
{
    // Being the default is a property of QPushButton, so this casts more narrowly than
    // NativeButton does.
    if (auto* b = qobject_cast<QPushButton*>(Impl()->widget.data()))
        b->setDefault(true);
}

bool Button::IsDefault() const
{
    auto* b = qobject_cast<QPushButton*>(Impl()->widget.data());
    return b && b->isDefault();
}

int CheckBox::GetCheck() const
{
    QAbstractButton* b = NativeButton(this);
    return b && b->isChecked() ? BF_CHECKED : BF_UNCHECKED;
}

void CheckBox::SetCheck(int state)
{
    // Any state other than BF_CHECKED unchecks the button.
    if (QAbstractButton* b = NativeButton(this))
        b->setChecked(state == BF_CHECKED);
}

}  // namespace platform
