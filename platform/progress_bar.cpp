/*
 * Passes range and position on to the QProgressBar behind the control.
 */
#include "platform/progress_bar.h"

#include <QProgressBar>
#include <algorithm>

#include "platform/detail/window_impl.h"

namespace platform {

namespace {
QProgressBar* Native(const Window* w) { return qobject_cast<QProgressBar*>(w->Impl()->widget.data()); }
}  // namespace

void ProgressBar::SetRange(int minValue, int maxValue)
{
    if (QProgressBar* p = Native(this))
        p->setRange(minValue, maxValue);
}

void ProgressBar::SetValue(int value)
{
    // QProgressBar ignores a value outside its range, hence the clamp: in 0 to 100, a step of 10
    // from 95 ends at 100.
    if (QProgressBar* p = Native(this))
        p->setValue(std::clamp(value, p->minimum(), p->maximum()));
}

int ProgressBar::GetValue() const
{
    QProgressBar* p = Native(this);
    return p ? p->value() : 0;
}

}  // namespace platform
