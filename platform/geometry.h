#pragma once
// Plain geometry and colour values shared by windows and device contexts.

#include <cstdint>

namespace platform {

struct Point {
    int x = 0;
    int y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
    int cx = 0;
    int cy = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

// Right and bottom are exclusive, as in the drawing rules of the platform.
struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool Contains(Point p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
    friend bool operator==(const Rect&, const Rect&) = default;
};

// 0x00BBGGRR, the platform's colour value.
struct Color {
    std::uint32_t value = 0;
    constexpr Color() = default;
    constexpr Color(std::uint8_t r, std::uint8_t g, std::uint8_t b)
        : value(std::uint32_t(r) | (std::uint32_t(g) << 8) | (std::uint32_t(b) << 16)) {}
    constexpr std::uint8_t Red() const { return value & 0xFF; }
    constexpr std::uint8_t Green() const { return (value >> 8) & 0xFF; }
    constexpr std::uint8_t Blue() const { return (value >> 16) & 0xFF; }
    friend bool operator==(const Color&, const Color&) = default;
};

}  // namespace platform
