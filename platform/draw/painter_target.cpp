#include "platform/draw/painter_target.h"

#include <QFontMetrics>
#include <QPolygonF>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "platform/draw/font_face.h"

namespace platform {

namespace {

QColor ToQColor(Color c) { return QColor(c.Red(), c.Green(), c.Blue()); }

// An opaque colour as the 32-bit image stores it.
std::uint32_t ImageWord(Color c)
{
    return 0xFF000000u | (std::uint32_t(c.Red()) << 16) | (std::uint32_t(c.Green()) << 8) | c.Blue();
}

// On and off runs, in pixels, of the one-pixel styled pens.
std::span<const int> DashPattern(PenStyle style)
{
    static constexpr int kDash[] = {18, 6};
    static constexpr int kDot[] = {3, 3};
    static constexpr int kDashDot[] = {9, 6, 3, 6};
    static constexpr int kDashDotDot[] = {9, 3, 3, 3, 3, 3};
    switch (style) {
    case PenStyle::Dash: return kDash;
    case PenStyle::Dot: return kDot;
    case PenStyle::DashDot: return kDashDot;
    case PenStyle::DashDotDot: return kDashDotDot;
    default: return {};
    }
}

bool PatternOn(std::span<const int> pattern, int phase)
{
    int period = 0;
    for (int run : pattern) period += run;
    int pos = phase % period;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pos < pattern[i]) return i % 2 == 0;
        pos -= pattern[i];
    }
    return true;
}

QPointF PixelCentre(QPoint p) { return QPointF(p.x() + 0.5, p.y() + 0.5); }

QPen WidePen(const Pen& pen, double scale)
{
    double w = std::max(1.0, pen.width * std::abs(scale));
    return QPen(ToQColor(pen.color), w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

}  // namespace

void PainterTarget::PreparePainter(QPainter& p)
{
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
}

void PainterTarget::MoveTo(const DrawState&, Point) { patternPhase_ = 0; }

void PainterTarget::LineTo(const DrawState& s, Point from, Point to)
{
    if (s.pen.style == PenStyle::Null) return;
    const QPoint ends[2] = {QPoint(s.ToDevice(from).x, s.ToDevice(from).y), QPoint(s.ToDevice(to).x, s.ToDevice(to).y)};
    if (KeepWideLines(s, ends, 2)) return;
    FlushWideLines();
    StrokeSegment(s, ends[0], ends[1]);
    FlushPoints(s);
}

void PainterTarget::Polyline(const DrawState& s, const Point* points, std::size_t count)
{
    if (s.pen.style == PenStyle::Null) return;
    if (!s.pen.IsCosmetic() && count >= 2 && DirectBits()) {
        std::vector<QPoint> device(count);
        for (std::size_t i = 0; i < count; ++i) {
            const Point d = s.ToDevice(points[i]);
            device[i] = QPoint(d.x, d.y);
        }
        if (KeepWideLines(s, device.data(), count)) return;
    }
    FlushWideLines();
    if (s.pen.IsCosmetic()) {
        patternPhase_ = 0;
        for (std::size_t i = 1; i < count; ++i) {
            Point a = s.ToDevice(points[i - 1]);
            Point b = s.ToDevice(points[i]);
            StrokeCosmetic(s, QPoint(a.x, a.y), QPoint(b.x, b.y));
        }
        FlushPoints(s);
        return;
    }
    QPolygonF poly;
    poly.reserve(qsizetype(count));
    for (std::size_t i = 0; i < count; ++i) {
        Point d = s.ToDevice(points[i]);
        poly << PixelCentre(QPoint(d.x, d.y));
    }
    QPainter& p = Painter();
    p.setPen(WidePen(s.pen, s.ScaleX()));
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(poly);
}

void PainterTarget::StrokeSegment(const DrawState& s, QPoint a, QPoint b)
{
    if (s.pen.IsCosmetic()) {
        StrokeCosmetic(s, a, b);
        return;
    }
    QPainter& p = Painter();
    p.setPen(WidePen(s.pen, s.ScaleX()));
    p.drawLine(QLineF(PixelCentre(a), PixelCentre(b)));
}

// Bresenham's line from a to b; b is not drawn, so lines joined end to start
// set every pixel once. Styled pens switch pixels on and off by their pattern,
// which runs on along a polyline; with an opaque background the gaps take the
// background colour.
void PainterTarget::StrokeCosmetic(const DrawState& s, QPoint a, QPoint b)
{
    std::span<const int> pattern = DashPattern(s.pen.style);
    const bool fillGaps = s.bkMode == BkMode::Opaque;
    int dx = std::abs(b.x() - a.x()), dy = std::abs(b.y() - a.y());
    int sx = a.x() < b.x() ? 1 : -1, sy = a.y() < b.y() ? 1 : -1;
    int steps = std::max(dx, dy);
    int x = a.x(), y = a.y();
    int err = (dx > dy ? dx : -dy) / 2;
    std::uint32_t* bits = pattern.empty() ? DirectBits() : nullptr;
    if (bits) {
        // A solid line on a bitmap: the same pixels written straight into the
        // image's memory (long lines cost one store per pixel, not one fill
        // call per run).
        const QImage& image = *DirectImage();
        const int width = image.width(), height = image.height();
        const qsizetype stride = image.bytesPerLine() / 4;
        const std::uint32_t colour = ImageWord(s.pen.color);
        for (int i = 0; i < steps; ++i) {
            if (unsigned(x) < unsigned(width) && unsigned(y) < unsigned(height))
                bits[y * stride + x] = colour;
            int e = err;
            if (e > -dx) { err -= dy; x += sx; }
            if (e < dy) { err += dx; y += sy; }
        }
        patternPhase_ += steps;
        return;
    }
    if (pattern.empty()) {
        // A solid line: the same pixels, filled as runs along the line's main
        // direction, one fill per run instead of one point per pixel.
        QPainter& p = Painter();
        const QColor colour = ToQColor(s.pen.color);
        const bool steep = dy > dx;
        int runX = x, runY = y, runLength = 0;
        auto fillRun = [&] {
            if (runLength == 0) return;
            if (steep)
                p.fillRect(QRect(runX, sy > 0 ? runY : runY - runLength + 1, 1, runLength), colour);
            else
                p.fillRect(QRect(sx > 0 ? runX : runX - runLength + 1, runY, runLength, 1), colour);
        };
        for (int i = 0; i < steps; ++i) {
            if (runLength > 0 && (steep ? x == runX : y == runY)) {
                ++runLength;
            } else {
                fillRun();
                runX = x;
                runY = y;
                runLength = 1;
            }
            int e = err;
            if (e > -dx) { err -= dy; x += sx; }
            if (e < dy) { err += dx; y += sy; }
        }
        fillRun();
        patternPhase_ += steps;
        return;
    }
    for (int i = 0; i < steps; ++i) {
        if (pattern.empty() || PatternOn(pattern, patternPhase_)) points_.emplace_back(x, y);
        else if (fillGaps) gaps_.emplace_back(x, y);
        ++patternPhase_;
        int e = err;
        if (e > -dx) { err -= dy; x += sx; }
        if (e < dy) { err += dx; y += sy; }
    }
}

void PainterTarget::FlushPoints(const DrawState& s)
{
    DrawPoints(gaps_, s.bkColor);
    DrawPoints(points_, s.pen.color);
}

void PainterTarget::DrawPoints(std::vector<QPoint>& points, Color c)
{
    if (points.empty()) return;
    QPainter& p = Painter();
    const QColor colour = ToQColor(c);
    const QPen& current = p.pen();
    if (current.color() != colour || !current.isCosmetic() || current.width() != 1 || current.style() != Qt::SolidLine) {
        QPen pen(colour, 1);
        pen.setCosmetic(true);
        p.setPen(pen);
    }
    p.drawPoints(points.data(), int(points.size()));
    points.clear();
}

// Wide solid lines on a bitmap: the segments are kept and painted together
// by WideLineBatch (tiles of rows on all cores, each pixel written once), by
// its rule of pixel centres within half the pen width of the segment. Qt's
// stroker, which the screen keeps, draws nearly the same pixels: a few on
// the outlines differ.
bool PainterTarget::KeepWideLines(const DrawState& s, const QPoint* points, std::size_t count)
{
    if (s.pen.IsCosmetic() || count < 2 || !BatchesWideLines() || !DirectBits()) return false;
    const double width = std::max(1.0, s.pen.width * std::abs(s.ScaleX()));
    for (std::size_t i = 1; i < count; ++i)
        if (!WideLineBatch::Accepts(points[i - 1].x(), points[i - 1].y(), points[i].x(), points[i].y(), width))
            return false;
    const std::uint32_t colour = ImageWord(s.pen.color);
    for (std::size_t i = 1; i < count; ++i)
        wideLines_.Add(points[i - 1].x(), points[i - 1].y(), points[i].x(), points[i].y(), width, colour);
    return true;
}

void PainterTarget::FlushWideLines()
{
    if (wideLines_.Empty()) return;
    QImage& image = *DirectImage();
    wideLines_.Paint(reinterpret_cast<std::uint32_t*>(image.bits()), image.width(), image.height(),
                     image.bytesPerLine() / 4);
}

std::uint32_t* PainterTarget::DirectBits()
{
    QImage* image = DirectImage();
    if (!image || !image->isDetached() || Painter().hasClipping()) return nullptr;
    return reinterpret_cast<std::uint32_t*>(image->bits());
}

// Small rectangles (dots, 9 x 9 blocks, single pixels) come by the hundred
// thousand: written into the image they cost a few stores, not a painter
// call. Large ones are plain row fills as well.
bool PainterTarget::FillDirect(const QRect& r, Color c)
{
    std::uint32_t* bits = DirectBits();
    if (!bits) return false;
    const QImage& image = *DirectImage();
    const int left = std::max(r.left(), 0), right = std::min(r.right(), image.width() - 1);
    const int top = std::max(r.top(), 0), bottom = std::min(r.bottom(), image.height() - 1);
    const qsizetype stride = image.bytesPerLine() / 4;
    const std::uint32_t word = ImageWord(c);
    for (int y = top; y <= bottom && left <= right; ++y)
        std::fill_n(bits + y * stride + left, right - left + 1, word);
    return true;
}

Rect PainterTarget::DeviceRect(const DrawState& s, const Rect& r) const
{
    Point a = s.ToDevice(Point{r.left, r.top});
    Point b = s.ToDevice(Point{r.right, r.bottom});
    return Rect{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

// The outline runs along the pixels left, right - 1, top and bottom - 1; the
// brush fills what lies inside it. Without a pen the filled area still ends
// one pixel before right and bottom.
void PainterTarget::Rectangle(const DrawState& s, const Rect& r)
{
    FlushWideLines();
    Rect d = DeviceRect(s, r);
    int l = d.left, t = d.top, rr = d.right, bb = d.bottom;
    if (rr - l < 1 || bb - t < 1) return;
    QPainter& p = Painter();
    bool pen = s.pen.style != PenStyle::Null;
    if (s.brush.style != BrushStyle::Null) {
        int inset = pen && s.pen.IsCosmetic() ? 1 : 0;
        QRect fill(QPoint(l + inset, t + inset), QPoint(rr - 2, bb - 2));  // inclusive corners
        if (fill.isValid() && !FillDirect(fill, s.brush.color)) p.fillRect(fill, ToQColor(s.brush.color));
    }
    if (!pen) return;
    if (s.pen.IsCosmetic()) {
        patternPhase_ = 0;
        QPoint c[5] = {{l, t}, {rr - 1, t}, {rr - 1, bb - 1}, {l, bb - 1}, {l, t}};
        for (int i = 0; i < 4; ++i) StrokeCosmetic(s, c[i], c[i + 1]);
        if (rr - l == 1 || bb - t == 1) points_.emplace_back(l, t);
        FlushPoints(s);
        return;
    }
    p.setPen(WidePen(s.pen, s.ScaleX()));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(l + 0.5, t + 0.5, rr - l - 1, bb - t - 1));
}

void PainterTarget::Ellipse(const DrawState& s, const Rect& r)
{
    FlushWideLines();
    Rect d = DeviceRect(s, r);
    if (d.Width() < 2 || d.Height() < 2) return;
    if (StampEllipse(s, d)) return;
    DrawEllipse(Painter(), s, d, QPoint(d.left, d.top));
}

void PainterTarget::DrawEllipse(QPainter& p, const DrawState& s, const Rect& d, QPoint at)
{
    if (s.pen.style == PenStyle::Null) p.setPen(Qt::NoPen);
    else if (s.pen.IsCosmetic()) {
        QPen pen(ToQColor(s.pen.color), 0);
        switch (s.pen.style) {
        case PenStyle::Dash: pen.setStyle(Qt::DashLine); break;
        case PenStyle::Dot: pen.setStyle(Qt::DotLine); break;
        case PenStyle::DashDot: pen.setStyle(Qt::DashDotLine); break;
        case PenStyle::DashDotDot: pen.setStyle(Qt::DashDotDotLine); break;
        default: break;
        }
        p.setPen(pen);
    } else p.setPen(WidePen(s.pen, s.ScaleX()));
    if (s.brush.style == BrushStyle::Null) p.setBrush(Qt::NoBrush);
    else p.setBrush(ToQColor(s.brush.color));
    p.setBackgroundMode(s.bkMode == BkMode::Opaque ? Qt::OpaqueMode : Qt::TransparentMode);
    p.setBackground(ToQColor(s.bkColor));
    // The outline runs through pixel centres; without a pen the filled area,
    // like a rectangle's, ends one pixel before right and bottom.
    const double shift = s.pen.style == PenStyle::Null ? 0.0 : 0.5;
    p.drawEllipse(QRectF(at.x() + shift, at.y() + shift, d.Width() - 1, d.Height() - 1));
    p.setBackgroundMode(Qt::TransparentMode);
}

// Small ellipses with a solid pen (mark circles, dots of a figure)
// come by the million. For most kinds of ellipse the painter sets the same
// pixels wherever it moves them by whole pixels, so each kind is drawn once
// onto a clear image, its pixels kept, and written into the bitmap wherever
// it is drawn. For some kinds (a few odd sizes with some pen widths) the
// pixels differ from place to place: each kind is first drawn at many
// places over the bitmap, and one that does not set its kept pixels at
// every place, or not only opaque ones, goes to the painter.
bool PainterTarget::StampHoldsEverywhere(const DrawState& s, const Rect& d, const EllipseStamp& stamp, QSize size)
{
    constexpr int kPlaces = 64;
    const int boxWidth = stamp.width + 2 * stamp.margin, boxHeight = stamp.height + 2 * stamp.margin;
    const int spanX = std::max(1, size.width() - boxWidth), spanY = std::max(1, size.height() - boxHeight);
    QImage trial(std::max(size.width(), boxWidth), std::max(size.height(), boxHeight), QImage::Format_ARGB32_Premultiplied);
    trial.fill(Qt::transparent);
    std::vector<std::uint32_t> expected(static_cast<std::size_t>(boxWidth) * boxHeight, 0);
    for (const EllipseStamp::Pixel& px : stamp.pixels) expected[static_cast<std::size_t>(px.y) * boxWidth + px.x] = px.word;
    DrawState at = s;
    at.bkMode = BkMode::Transparent;
    std::uint32_t seed = 12345;
    QPainter p(&trial);
    PreparePainter(p);
    for (int place = 0; place < kPlaces; ++place) {
        seed = seed * 1664525u + 1013904223u;
        const int left = static_cast<int>((seed >> 8) % static_cast<std::uint32_t>(spanX));
        seed = seed * 1664525u + 1013904223u;
        const int top = static_cast<int>((seed >> 8) % static_cast<std::uint32_t>(spanY));
        DrawEllipse(p, at, d, QPoint(left + stamp.margin, top + stamp.margin));
        p.end();
        bool same = true;
        for (int y = 0; y < boxHeight; ++y) {
            const QRgb* row = reinterpret_cast<const QRgb*>(trial.constScanLine(top + y)) + left;
            for (int x = 0; x < boxWidth; ++x) {
                const QRgb c = row[x];
                const std::uint32_t want = expected[static_cast<std::size_t>(y) * boxWidth + x];
                if ((want == 0 && qAlpha(c) != 0) || (want != 0 && (qAlpha(c) != 255 || (0xFF000000u | (c & 0xFFFFFFu)) != want)))
                    same = false;
            }
            std::fill_n(reinterpret_cast<QRgb*>(trial.scanLine(top + y)) + left, boxWidth, 0u);
        }
        if (!same) return false;
        p.begin(&trial);
        PreparePainter(p);
    }
    return true;
}

bool PainterTarget::StampEllipse(const DrawState& s, const Rect& d)
{
    constexpr int kLargest = 64;
    if (d.Width() > kLargest || d.Height() > kLargest) return false;
    // With a pen only: the outline runs through pixel centres. A fill alone
    // has its edges on pixel borders, where the painter's choice of pixels
    // is not the same at every place.
    if (s.pen.style == PenStyle::Null || (s.pen.style != PenStyle::Solid && s.pen.IsCosmetic())) return false;
    std::uint32_t* bits = DirectBits();
    if (!bits) return false;
    QImage& image = *DirectImage();
    if (image.format() != QImage::Format_ARGB32_Premultiplied && image.format() != QImage::Format_RGB32 &&
        image.format() != QImage::Format_ARGB32)
        return false;
    const int reach = static_cast<int>(std::ceil(std::max(1.0, s.pen.width * std::abs(s.ScaleX())) / 2)) + 2;
    if (d.left - reach < 0 || d.top - reach < 0 || d.right + reach > image.width() || d.bottom + reach > image.height())
        return false;
    EllipseStamp key;
    key.width = d.Width();
    key.height = d.Height();
    key.pen = s.pen;
    key.penWidth = s.pen.IsCosmetic() ? 0.0 : std::max(1.0, s.pen.width * std::abs(s.ScaleX()));
    key.brush = s.brush.style == BrushStyle::Null ? Brush::Hollow() : s.brush;
    auto found = std::find_if(stamps_.begin(), stamps_.end(), [&](const EllipseStamp& k) { return k.SameKind(key); });
    if (found == stamps_.end()) {
        if (stamps_.size() >= kMostStamps) stamps_.erase(stamps_.begin());
        const int margin = static_cast<int>(std::ceil(key.penWidth / 2)) + 2;
        key.margin = margin;
        QImage clear(key.width + 2 * margin, key.height + 2 * margin, QImage::Format_ARGB32_Premultiplied);
        clear.fill(Qt::transparent);
        {
            QPainter p(&clear);
            PreparePainter(p);
            DrawState at = s;
            at.bkMode = BkMode::Transparent;
            DrawEllipse(p, at, d, QPoint(margin, margin));
        }
        for (int y = 0; y < clear.height() && key.stampable; ++y)
            for (int x = 0; x < clear.width(); ++x) {
                const QRgb c = clear.pixel(x, y);
                if (qAlpha(c) == 0) continue;
                if (qAlpha(c) != 255) {
                    key.stampable = false;
                    break;
                }
                key.pixels.push_back({x, y, 0xFF000000u | (c & 0xFFFFFFu)});
            }
        if (key.stampable)
            key.stampable = StampHoldsEverywhere(s, d, key, image.size());
        stamps_.push_back(std::move(key));
        found = stamps_.end() - 1;
    }
    if (!found->stampable) return false;
    const int left = d.left - found->margin, top = d.top - found->margin;
    // The painter cuts a figure at the bitmap's edges before it sets its
    // pixels, which moves some there: ellipses over the edge go to it.
    if (left < 0 || top < 0 || left + found->width + 2 * found->margin > image.width() ||
        top + found->height + 2 * found->margin > image.height())
        return false;
    const qsizetype stride = image.bytesPerLine() / 4;
    for (const EllipseStamp::Pixel& px : found->pixels) bits[(top + px.y) * stride + left + px.x] = px.word;
    return true;
}

void PainterTarget::SetPixel(const DrawState& s, Point pt, Color c)
{
    FlushWideLines();
    Point d = s.ToDevice(pt);
    if (!FillDirect(QRect(d.x, d.y, 1, 1), c)) Painter().fillRect(QRect(d.x, d.y, 1, 1), ToQColor(c));
}

void PainterTarget::FillRect(const DrawState& s, const Rect& r, const Brush& b)
{
    FlushWideLines();
    Rect d = DeviceRect(s, r);
    if (d.Width() <= 0 || d.Height() <= 0) return;
    const QRect fill(d.left, d.top, d.Width(), d.Height());
    if (!FillDirect(fill, b.color)) Painter().fillRect(fill, ToQColor(b.color));
}

// Text at a reference point: the alignment says which point of the text box
// it is; the escapement turns the box about it; an opaque background fills the
// box in the background colour first.
void PainterTarget::TextOut(const DrawState& s, Point pt, std::string_view utf8, const Rect* clip)
{
    FlushWideLines();
    const QString text = ToQString(utf8);
    const QFont font = MakeQFont(s.font, s.ScaleY());
    QFontMetrics fm(font);
    const int width = fm.horizontalAdvance(text);
    const int ascent = fm.ascent(), descent = fm.descent();

    int x = 0;
    switch (s.textAlign & TextAlign::kHorizontalMask) {
    case TextAlign::kRight: x = -width; break;
    case TextAlign::kCenter: x = -width / 2; break;
    default: break;
    }
    int baseline = ascent;
    switch (s.textAlign & TextAlign::kVerticalMask) {
    case TextAlign::kBottom: baseline = -descent; break;
    case TextAlign::kBaseline: baseline = 0; break;
    default: break;
    }

    Point d = s.ToDevice(pt);
    QPainter& p = Painter();
    p.save();
    if (clip) {
        const Rect c = DeviceRect(s, *clip);
        p.setClipRect(QRect(c.left, c.top, c.Width(), c.Height()), p.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
    }
    p.translate(d.x, d.y);
    if (s.font.escapement != 0) p.rotate(-s.font.escapement / 10.0);
    if (s.bkMode == BkMode::Opaque) p.fillRect(QRect(x, baseline - ascent, width, ascent + descent), ToQColor(s.bkColor));
    p.setFont(font);
    p.setPen(ToQColor(s.textColor));
    p.drawText(QPoint(x, baseline), text);
    p.restore();
}

}  // namespace platform
