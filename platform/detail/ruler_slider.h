#pragma once
// The native slider: its ruler shows the tick marks asked for only while
// they stand apart on the groove, whatever range and length it has.

#include <QSlider>

namespace platform::detail {

class RulerSlider : public QSlider {
public:
    RulerSlider(Qt::Orientation orientation, QWidget* parent);
    // Ticks every `every` units; 0 for none.
    void SetRuler(int every);

protected:
    void sliderChange(SliderChange change) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void ShowOrHideTicks();
    int ruler_ = 0;
};

}  // namespace platform::detail
