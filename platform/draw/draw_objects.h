#pragma once
// Drawing objects and the state a device context keeps: pens, brushes, fonts,
// text settings and the mapping from logical to device coordinates.
// Values, not handles: selecting copies the object into the context.

#include <cstdint>
#include <string>

#include "platform/geometry.h"

namespace platform {

enum class PenStyle { Solid, Dash, Dot, DashDot, DashDotDot, Null };

// Width 0 and 1 are the one-pixel cosmetic pen. A pen wider than one pixel
// draws solid whatever its style, as the platform's wide pens do.
struct Pen {
    PenStyle style = PenStyle::Solid;
    int width = 1;
    Color color{0, 0, 0};
    bool IsCosmetic() const { return width <= 1; }
    PenStyle EffectiveStyle() const { return (style == PenStyle::Null || IsCosmetic()) ? style : PenStyle::Solid; }
    friend bool operator==(const Pen&, const Pen&) = default;
};

enum class BrushStyle { Solid, Null };

struct Brush {
    BrushStyle style = BrushStyle::Solid;
    Color color{255, 255, 255};
    static Brush SolidColor(Color c) { return Brush{BrushStyle::Solid, c}; }
    static Brush Hollow() { return Brush{BrushStyle::Null, Color{}}; }
    friend bool operator==(const Brush&, const Brush&) = default;
};

// Weights as the platform counts them: 0 = default (normal), 400 normal, 700 bold.
inline constexpr int kFontWeightNormal = 400;
inline constexpr int kFontWeightBold = 700;

// A font by face, height, weight, italic and escapement.
// height < 0: character height (em size) of -height logical units;
// height > 0: cell height (ascent + descent); 0: the default size.
// escapement: angle of the base line in tenths of a degree, counter-clockwise.
// The faces "Arial", "MS Sans Serif", "Times New Roman" and "Courier New" are
// drawn with metric-compatible substitutes.
struct Font {
    std::string face = "MS Sans Serif";
    int height = -13;
    int weight = 0;
    bool italic = false;
    bool underline = false;
    int escapement = 0;
    friend bool operator==(const Font&, const Font&) = default;
};

enum class BkMode { Transparent = 1, Opaque = 2 };

// Text alignment flags, combined with |: one horizontal and one vertical flag.
namespace TextAlign {
inline constexpr unsigned kLeft = 0;
inline constexpr unsigned kRight = 2;
inline constexpr unsigned kCenter = 6;
inline constexpr unsigned kTop = 0;
inline constexpr unsigned kBottom = 8;
inline constexpr unsigned kBaseline = 24;
inline constexpr unsigned kHorizontalMask = 6;
inline constexpr unsigned kVerticalMask = 24;
}  // namespace TextAlign

// Format flags of DC::DrawText (single line).
namespace TextFormat {
inline constexpr unsigned kLeft = 0;
inline constexpr unsigned kCenter = 1;
inline constexpr unsigned kRight = 2;
inline constexpr unsigned kVCenter = 4;
inline constexpr unsigned kBottom = 8;
}  // namespace TextFormat

// Text: logical unit = device pixel, y down.
// Anisotropic: device = (logical - windowOrg) * viewportExt / windowExt + viewportOrg.
enum class MapMode { Text = 1, Anisotropic = 8 };

struct DrawState {
    Pen pen;
    Brush brush;
    Font font;
    Color textColor{0, 0, 0};
    Color bkColor{255, 255, 255};
    BkMode bkMode = BkMode::Opaque;
    unsigned textAlign = TextAlign::kLeft | TextAlign::kTop;
    MapMode mapMode = MapMode::Text;
    Point windowOrg;
    Size windowExt{1, 1};
    Point viewportOrg;
    Size viewportExt{1, 1};
    Point currentPosition;

    double ScaleX() const;
    double ScaleY() const;
    Point ToDevice(Point logical) const;
    double ToDeviceX(double x) const;
    double ToDeviceY(double y) const;
    Point ToLogical(Point device) const;
};

}  // namespace platform
