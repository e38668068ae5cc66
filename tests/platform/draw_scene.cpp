/*
 * Draws one fixed picture through the DC interface, so that recordings, bitmaps and metafiles can
 * be compared, and finds the box of drawn pixels in a bitmap. The tests rely on exact coordinates
 * and on the order of the calls, so a change in DrawScene has to be followed in their expected
 * lists and pixel tables.
 */
#include "draw_scene.h"

#include <algorithm>

#include "platform/draw/bitmap_dc.h"

namespace drawtest {

using namespace platform;

void DrawScene(DC& dc)
{
    dc.MoveTo(10, 10);
    dc.LineTo(50, 10);

    dc.FillRect(Rect{55, 15, 110, 70}, Brush::SolidColor(kGrey));
    dc.Rectangle(60, 20, 100, 60);

    dc.SetBkColor(kYellow);
    dc.TextOut(10, 80, "Zelvox");
    dc.SetBkMode(BkMode::Transparent);
    dc.TextOut(10, 110, "Zelvox");
    dc.SetBkMode(BkMode::Opaque);
    dc.SetBkColor(Color{255, 255, 255});

    // The Select calls hand back the object that was selected before, which is kept so that the
    // scene can restore it.
    Pen oldPen = dc.SelectPen(Pen{PenStyle::Dot, 1, Color{0, 0, 0}});
    dc.MoveTo(10, 140);
    dc.LineTo(100, 140);
    dc.SelectPen(Pen{PenStyle::Dash, 3, kBlue});
    dc.MoveTo(10, 160);
    dc.LineTo(100, 160);
    dc.SelectPen(oldPen);

    Brush oldBrush = dc.SelectBrush(Brush::SolidColor(kRed));
    dc.Ellipse(120, 20, 180, 60);
    dc.SelectBrush(oldBrush);
    dc.SetPixel(200, 10, kGreen);

    const Point zigzag[] = {{120, 80}, {160, 120}, {200, 80}};
    dc.Polyline(zigzag, 3);

    Font turned{"Arial", -14, kFontWeightBold, false, false, 900};
    Font oldFont = dc.SelectFont(turned);
    dc.SetBkMode(BkMode::Transparent);
    dc.TextOut(220, 130, "Up");
    dc.SetBkMode(BkMode::Opaque);

    // Saves the default mapping and the brush before both change; RestoreDC(-1) goes back to this
    // latest save, so "Mid" is placed in unscaled coordinates.
    dc.SaveDC();
    dc.SetMapMode(MapMode::Anisotropic);
    dc.SetWindowExt(Size{200, 200});
    dc.SetViewportExt(Size{100, 100});
    dc.SetViewportOrg(Point{210, 0});
    dc.SelectBrush(Brush::Hollow());
    dc.Rectangle(0, 0, 200, 200);
    dc.RestoreDC(-1);

    dc.SelectFont(Font{"Times New Roman", -16});
    dc.DrawText("Mid", Rect{120, 170, 200, 230}, TextFormat::kCenter | TextFormat::kVCenter);
    dc.SelectFont(oldFont);
}

Rect InkBox(const BitmapDC& bmp, const Rect& area, Color background)
{
    // Starts inside out, so the first differing pixel sets all four sides. Right and bottom are
    // exclusive: a single pixel at (5,7) gives (5,7)-(6,8).
    Rect box{area.right, area.bottom, area.left - 1, area.top - 1};
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            if (bmp.GetPixel(x, y) != background) {
                box.left = std::min(box.left, x);
                box.top = std::min(box.top, y);
                box.right = std::max(box.right, x + 1);
                box.bottom = std::max(box.bottom, y + 1);
            }
    return box;
}

Rect InkBox(const BitmapDC& bmp, Color background)
{
    return InkBox(bmp, Rect{0, 0, bmp.Width(), bmp.Height()}, background);
}

}  // namespace drawtest
