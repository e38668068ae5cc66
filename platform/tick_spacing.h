#pragma once
// Evenly spaced tick marks closer together than a few pixels no longer mark
// anything and merge into a solid band: they are left out. Graph axes and
// slider rulers follow the same rule.

namespace platform {

// Closest spacing, in pixels (drawing units), at which ticks are drawn.
constexpr double kClosestTickSpacing = 3.0;

inline bool TicksStandApart(double spacing) { return spacing >= kClosestTickSpacing; }

}  // namespace platform
