/*
 * Shows a slider's tick marks only while they have room. A new ruler, a changed range and a resize
 * each run ShowOrHideTicks, which decides afresh from ruler_, so hidden ticks can return.
 */
#include "platform/detail/ruler_slider.h"

#include <QStyle>
#include <QStyleOptionSlider>

#include "platform/detail/window_impl.h"
#include "platform/tick_spacing.h"

namespace platform::detail {

RulerSlider::RulerSlider(Qt::Orientation orientation, QWidget* parent) : QSlider(orientation, parent) {}

void RulerSlider::SetRuler(int every)
{
    ruler_ = every;
    ShowOrHideTicks();
}

void RulerSlider::sliderChange(SliderChange change)
{
    QSlider::sliderChange(change);
    if (change == SliderRangeChange)
        OnTheProgramsSide(this, [this] { ShowOrHideTicks(); });
}

void RulerSlider::resizeEvent(QResizeEvent* event)
{
    QSlider::resizeEvent(event);
    OnTheProgramsSide(this, [this] { ShowOrHideTicks(); });
}

void RulerSlider::ShowOrHideTicks()
{
    bool show = ruler_ > 0;
    if (show) {
        // The thumb's centre travels the groove less the thumb's length.
        QStyleOptionSlider option;
        initStyleOption(&option);
        const int length = orientation() == Qt::Horizontal ? width() : height();
        const int travel = length - style()->pixelMetric(QStyle::PM_SliderLength, &option, this);
        // Subtracted as doubles, since the difference of two ints can overflow.
        const double span = double(maximum()) - double(minimum());
        // Ruler 10 on a range of 0 to 100 with 200 pixels of travel gives 20 pixels between ticks.
        // An empty range skips the division.
        show = span <= 0 || TicksStandApart(double(ruler_) * travel / span);
    }
    setTickInterval(show ? ruler_ : 0);
    setTickPosition(show ? QSlider::TicksBelow : QSlider::NoTicks);
}

}  // namespace platform::detail
