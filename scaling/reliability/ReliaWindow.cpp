/*
 * Keeps a copy of a flat series of triples and draws it as a scatter chart at hard-coded pixel
 * positions. SetData stores the points and range and invalidates the window, Paint passes on to
 * Draw, and Draw reads the stored state without changing it, so the drawing can be repeated.
 * Points are placed on an inner scale from 120 to 1858, then shrunk by 0.5 across and 0.36 down to
 * fit the frame.
 */
#include "scaling/reliability/ReliaWindow.h"

#include <cstdio>

#include "numeric/missing_value.h"
#include "platform/draw/device_context.h"
#include "platform/draw/draw_objects.h"

namespace {

constexpr double kAxisStart = 120;
constexpr double kAxisSpan = 1738;
constexpr double kTop = 1858;

std::string Text(const char* format, double v)
{
    char text[64];
    std::snprintf(text, sizeof text, format, v);
    return text;
}

}  // namespace

ReliaWindow::ReliaWindow() : platform::Window(nullptr, "Relia") {}

void ReliaWindow::SetData(const Series& points, double minimum, double maximum)
{
    minimum_ = minimum;
    maximum_ = maximum;
    points_ = points;
    Invalidate(true);
}

void ReliaWindow::Paint(platform::DC& dc, bool, const platform::Rect&) { Draw(dc); }

void ReliaWindow::Draw(platform::DC& dc) const
{
    platform::Font font;
    font.face = "Times New Roman";
    font.height = -13;
    const platform::Font previousFont = dc.SelectFont(font);

    dc.Rectangle(40, 28, 949, 683);
    dc.MoveTo(60, 683);
    dc.LineTo(60, 688);
    dc.MoveTo(929, 683);
    dc.LineTo(929, 688);
    dc.TextOut(914, 688, Text("%.1lf", maximum_));
    dc.TextOut(45, 688, Text("%.1lf", minimum_));

    static const int kLineY[] = {668, 564, 460, 356, 251, 147, 43};
    static const int kLabelY[] = {664, 559, 455, 351, 247, 142, 38};
    static const char* const kLabels[] = {"-0.2", "0.0", "0.2", "0.4", "0.6", "0.8", "1.0"};
    for (int k = 0; k < 7; ++k) {
        dc.MoveTo(32, kLineY[k]);
        dc.LineTo(949, kLineY[k]);
        dc.TextOut(12, kLabelY[k], kLabels[k]);
    }

    // A range of zero width (or none at all) has no scale: its points
    // stand in the middle of the axis.
    const double width = maximum_ - minimum_;
    platform::Pen pen;
    pen.style = platform::PenStyle::Solid;
    pen.width = 1;
    pen.color = {0, 0, 0};
    // Testing k + 2 against the size skips an incomplete last triple and avoids the unsigned wrap
    // that size() - 2 would give on an empty series.
    for (std::size_t k = 0; k + 2 < points_.size(); k += 3) {
        const double m = points_[k], r = points_[k + 1], q = points_[k + 2];
        // An r(it) that could not be computed has no place on the chart.
        if (IsMissing(m) || IsMissing(r))
            continue;
        const double X = width > 0 ? (m - minimum_) * kAxisSpan / width + kAxisStart : kAxisStart + kAxisSpan / 2;
        // An r of 1.0 gives 120, pixel 43, and -0.2 gives 1858, pixel 668, matching kLineY; a
        // change to the scale has to be made in both places.
        const double Y = kTop - (r + 0.2) * kAxisSpan / 1.2;
        const platform::Pen previous = dc.SelectPen(pen);
        dc.Rectangle(static_cast<int>(X * 0.5 - 3), static_cast<int>(Y * 0.36 - 3), static_cast<int>(X * 0.5 + 3),
                     static_cast<int>(Y * 0.36 + 3));
        dc.TextOut(static_cast<int>(X * 0.5 + 3), static_cast<int>(Y * 0.36), Text("%2.0f", q));
        dc.SelectPen(previous);
    }
    dc.SelectFont(previousFont);
}
