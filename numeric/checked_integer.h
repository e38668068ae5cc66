#pragma once
// Doubles that a user typed, a file held or a computation gave, turned into
// an integer type. A cast of a value that the type cannot hold (NaN, an
// infinity, 1e308 into an int) is undefined behaviour, so every such
// conversion goes through one of these: the range is tested first.

#include <cmath>
#include <limits>
#include <optional>
#include <type_traits>

// True when v, truncated toward zero, is a value of Int.
template <class Int>
constexpr bool FitsTruncated(double v)
{
    static_assert(std::is_integral_v<Int>);
    // Both bounds are powers of two (or 0) and exact as doubles: the lowest
    // value, and one past the highest.
    constexpr double lowest = static_cast<double>(std::numeric_limits<Int>::min());
    constexpr double beyond = static_cast<double>(std::numeric_limits<Int>::max() / 2 + 1) * 2.0;
    // Truncation keeps v when it lies above lowest - 1. For 64-bit types
    // that bound rounds to lowest itself, and no double lies between them.
    // NaN fails every comparison.
    constexpr double below = lowest - 1.0;
    return (below < lowest ? v > below : v >= lowest) && v < beyond;
}

// v truncated toward zero, or nothing when Int cannot hold that.
template <class Int>
std::optional<Int> TruncatedTo(double v)
{
    if (!FitsTruncated<Int>(v))
        return std::nullopt;
    return static_cast<Int>(v);
}

// v truncated toward zero and held to Int's range; NaN gives 0. For values
// whose every out-of-range case a later range test refuses anyway.
template <class Int>
Int SaturatedTo(double v)
{
    if (FitsTruncated<Int>(v))
        return static_cast<Int>(v);
    if (std::isnan(v))
        return 0;
    return v < 0 ? std::numeric_limits<Int>::min() : std::numeric_limits<Int>::max();
}

// v rounded to the nearest integer (halves away from 0), or nothing when
// Int cannot hold that.
template <class Int>
std::optional<Int> RoundedTo(double v)
{
    return TruncatedTo<Int>(std::round(v));
}
