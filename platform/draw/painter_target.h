#pragma once
// Draws the primitives of a device context with a Qt painter, pixel for pixel
// by the platform's rules (internal to platform/draw; shared by the window's
// paint context and the bitmap context).

#include <QImage>
#include <QPainter>
#include <QPoint>
#include <cstdint>
#include <vector>

#include "platform/draw/device_context.h"
#include "platform/draw/wide_line_raster.h"

namespace platform {

class PainterTarget : public DrawTarget {
public:
    void MoveTo(const DrawState& s, Point to) override;
    void LineTo(const DrawState& s, Point from, Point to) override;
    void Polyline(const DrawState& s, const Point* points, std::size_t count) override;
    void Rectangle(const DrawState& s, const Rect& r) override;
    void Ellipse(const DrawState& s, const Rect& r) override;
    void SetPixel(const DrawState& s, Point p, Color c) override;
    void TextOut(const DrawState& s, Point p, std::string_view utf8, const Rect* clip) override;
    void FillRect(const DrawState& s, const Rect& r, const Brush& b) override;

    // Paints the wide lines kept for an unshared, unclipped bitmap; every
    // other primitive and every read of the image comes after this.
    void FlushWideLines();

protected:
    virtual QPainter& Painter() = 0;
    // The 32-bit image the painter draws on, when solid lines may be written
    // into its memory directly (a bitmap); null on the screen.
    virtual QImage* DirectImage() { return nullptr; }
    // Whether wide solid lines on that image go to the bitmap's own
    // rasterizer; false: they are stroked by the painter, as on the screen.
    virtual bool BatchesWideLines() const { return true; }
    // Aliased drawing in device pixels, as the rules below assume.
    static void PreparePainter(QPainter& p);

private:
    // A line in device pixels from a towards b, b itself left out.
    void StrokeSegment(const DrawState& s, QPoint a, QPoint b);
    void StrokeCosmetic(const DrawState& s, QPoint a, QPoint b);
    void FlushPoints(const DrawState& s);
    void DrawPoints(std::vector<QPoint>& points, Color c);
    Rect DeviceRect(const DrawState& s, const Rect& r) const;
    // The image's memory when primitives may be written into it directly
    // (an unshared bitmap without clipping); null otherwise.
    std::uint32_t* DirectBits();
    // Fills r (device pixels, cut to the image) with c as the painter's
    // fillRect would; false when the image cannot be written directly.
    bool FillDirect(const QRect& r, Color c);
    // Keeps the wide solid segments a-b (device pixels) for the bitmap's own
    // rasterizer; false (nothing kept) when they must go through the painter.
    bool KeepWideLines(const DrawState& s, const QPoint* points, std::size_t count);
    // The ellipse d (device pixels) drawn by the painter with its top left at `at`.
    static void DrawEllipse(QPainter& p, const DrawState& s, const Rect& d, QPoint at);
    // Writes the ellipse d into the bitmap from the pixels of the same kind
    // of ellipse drawn once; false when it must go through the painter.
    bool StampEllipse(const DrawState& s, const Rect& d);

    // A kind of ellipse (size, pen, brush) and the pixels its drawing sets,
    // relative to its top left less the margin.
    struct EllipseStamp {
        struct Pixel {
            int x, y;
            std::uint32_t word;
        };
        int width = 0, height = 0;
        Pen pen;
        double penWidth = 0;
        Brush brush;
        int margin = 0;
        bool stampable = true;
        std::vector<Pixel> pixels;
        bool SameKind(const EllipseStamp& o) const
        {
            return width == o.width && height == o.height && pen == o.pen && penWidth == o.penWidth && brush == o.brush;
        }
    };
    // Whether the painter sets the stamp's pixels, and no others, when it
    // draws the ellipse at many places over a bitmap of this size.
    static bool StampHoldsEverywhere(const DrawState& s, const Rect& d, const EllipseStamp& stamp, QSize size);
    static constexpr std::size_t kMostStamps = 32;
    std::vector<EllipseStamp> stamps_;

    std::vector<QPoint> points_;  // pixels of the cosmetic line being drawn
    std::vector<QPoint> gaps_;    // gaps of a styled line on an opaque background
    int patternPhase_ = 0;        // position in the dash pattern, kept along a path
    WideLineBatch wideLines_;     // wide lines not yet painted, in drawing order
};

}  // namespace platform
