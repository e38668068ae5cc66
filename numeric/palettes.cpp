/*
 * Looks up the colour of a whole-numbered class in one of two fixed tables, the sign of the
 * palette number choosing which, and can wrap it in a solid brush. A palette number without a
 * table ends in an empty brush pointer.
 */
#include "numeric/palettes.h"

#include <cstdint>

namespace {

using platform::Color;

constexpr Color Hex(std::uint32_t rgb)
{
    return Color(static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8),
                 static_cast<std::uint8_t>(rgb));
}

// YlOrRd with 3 .. 9 classes, lightest first.
constexpr std::uint32_t kYlOrRd[7][9] = {
    {0xFFEDA0, 0xFEB24C, 0xF03B20},
    {0xFFFFB2, 0xFECC5C, 0xFD8D3C, 0xE31A1C},
    {0xFFFFB2, 0xFECC5C, 0xFD8D3C, 0xF03B20, 0xBD0026},
    {0xFFFFB2, 0xFED976, 0xFEB24C, 0xFD8D3C, 0xF03B20, 0xBD0026},
    {0xFFFFB2, 0xFED976, 0xFEB24C, 0xFD8D3C, 0xFC4E2A, 0xE31A1C, 0xB10026},
    {0xFFFFCC, 0xFFEDA0, 0xFED976, 0xFEB24C, 0xFD8D3C, 0xFC4E2A, 0xE31A1C, 0xB10026},
    {0xFFFFCC, 0xFFEDA0, 0xFED976, 0xFEB24C, 0xFD8D3C, 0xFC4E2A, 0xE31A1C, 0xBD0026, 0x800026},
};

// Set1: red, blue, green, purple, orange, yellow, brown, pink, grey.
constexpr std::uint32_t kSet1[9] = {0xE41A1C, 0x377EB8, 0x4DAF4A, 0x984EA3, 0xFF7F00,
                                    0xFFFF33, 0xA65628, 0xF781BF, 0x999999};

}  // namespace

bool PaletteColor(double x, int n, Color& color)
{
    const int size = n < 0 ? -n : n;
    const bool sequential = n >= 3 && n <= 9;
    const bool qualitative = n <= -2 && n >= -9;
    if (!sequential && !qualitative)
        return false;
    for (int k = 1; k <= size; ++k) {
        // A fractional or NaN x equals no k, so it falls through to false.
        if (x != static_cast<double>(k))
            continue;
        // Row n - 3 holds n colours, so k <= n stays off any zero-filled tail: n = 5, x = 2 gives
        // 0xFECC5C. Set1 is read backwards from entry |n| - 1: n = -3 gives green for x = 1 and
        // red for x = 3.
        color = sequential ? Hex(kYlOrRd[n - 3][k - 1]) : Hex(kSet1[size - k]);
        return true;
    }
    return false;
}

void SetPaletteBrush(std::unique_ptr<platform::Brush>& brush, double x, int n)
{
    brush.reset();
    Color color;
    if (PaletteColor(x, n, color))
        brush = std::make_unique<platform::Brush>(platform::Brush::SolidColor(color));
}

platform::ReferenceDevice GetPrinterDC() { return platform::ScreenReferenceDevice(); }
