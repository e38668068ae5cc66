#pragma once
// The reliability dialog's chart: each item of the last item analysis as a
// small box at its mean (horizontal, over the chart range) and its
// corrected item-total correlation (vertical, -0.2 to 1.0), labelled with
// its item number. It lives as the client of a frame titled "Relia".

#include "numeric/series.h"
#include "platform/window.h"

class ReliaWindow : public platform::Window {
public:
    static constexpr int kClientWidth = 556;
    static constexpr int kClientHeight = 558;

    ReliaWindow();

    // Takes a copy of the (mean, r(it), item number) triples and the range
    // of the horizontal axis, and redraws.
    void SetData(const Series& points, double minimum, double maximum);
    void Paint(platform::DC& dc, bool erase, const platform::Rect& rect) override;
    void Draw(platform::DC& dc) const;

    const Series& Points() const { return points_; }

private:
    Series points_;
    double minimum_ = 0;
    double maximum_ = 0;
};
