/*
 * Forwards ranges, positions and steps to the Qt slider behind the window, which holds the values.
 * When the native widget is missing or of another type, setters do nothing and getters give 0.
 */
#include "platform/scroll_bar.h"

#include <QSignalBlocker>

#include "platform/detail/ruler_slider.h"
#include "platform/detail/window_impl.h"

namespace platform {

namespace {
QAbstractSlider* Native(const Window* w) { return qobject_cast<QAbstractSlider*>(w->Impl()->widget.data()); }
}  // namespace

void ScrollBar::SetRange(int minValue, int maxValue, bool)
{
    if (QAbstractSlider* s = Native(this)) {
        // A new range can move the value; unblocked, Qt would signal that like a user's scroll.
        QSignalBlocker block(s);
        s->setRange(minValue, maxValue);
    }
}

void ScrollBar::GetRange(int& minValue, int& maxValue) const
{
    minValue = maxValue = 0;
    if (QAbstractSlider* s = Native(this)) {
        minValue = s->minimum();
        maxValue = s->maximum();
    }
}

void ScrollBar::SetPosition(int position, bool)
{
    if (QAbstractSlider* s = Native(this)) {
        // Qt clamps the value to the current range, so the range must be set first: with 0 to 10,
        // position 50 becomes 10.
        QSignalBlocker block(s);
        s->setValue(position);
    }
}

int ScrollBar::GetPosition() const
{
    QAbstractSlider* s = Native(this);
    return s ? s->value() : 0;
}

void ScrollBar::SetLineMagnitude(int step)
{
    if (QAbstractSlider* s = Native(this))
        s->setSingleStep(step);
}

void ScrollBar::SetPageMagnitude(int step)
{
    if (QAbstractSlider* s = Native(this))
        s->setPageStep(step);
}

void Slider::SetRuler(int every)
{
    if (auto* s = dynamic_cast<detail::RulerSlider*>(Impl()->widget.data()))
        s->SetRuler(every);
}

}  // namespace platform
