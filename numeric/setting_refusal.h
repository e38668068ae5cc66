#pragma once
// A run the user asked for that cannot go on with the dialog's settings
// says why, in a warning box owned by the dialog: "Missing setting: <name>.
// Sorry." for a setting left empty (nothing picked, an empty or zero
// field), "Invalid setting: <what>. Sorry." for one that cannot be used.

#include <cstdint>
#include <string>

namespace platform {
class Window;
}

void SayMissingSetting(platform::Window* owner, const std::string& name);
void SayInvalidSetting(platform::Window* owner, const std::string& what);
// A refusal in words of its own, in the same box: a result shown or used
// before a run made it.
void SayRefusal(platform::Window* owner, const std::string& text);

// The range of a setting that sizes memory or a loop has two ends, the upper
// one from what the run works on (a dimension and delay the series can
// embed, a count no larger than the rows, 10^6 values a column). True when
// lo <= value <= hi; otherwise says "Invalid setting: <name> (<lo> to
// <hi>). Sorry.", or the dialog's own message when one is given, and
// returns false. Values are taken in 64 bits, so a product of settings can
// be passed without overflow.
bool SettingWithin(platform::Window* owner, std::int64_t value, std::int64_t lo, std::int64_t hi,
                   const std::string& name, const std::string& ownMessage = {});

// Delay vectors of `dimension` values `delay` apart fit a series of n
// values: (dimension - 1) * delay < n, taken in 64 bits, so that no product
// of the two overflows an int later. Otherwise says "Invalid setting:
// embedding dimension and time spacing delay (the vectors must fit the
// series). Sorry." and returns false.
bool EmbeddingFits(platform::Window* owner, std::int64_t dimension, std::int64_t delay, std::int64_t n);

// The most values a column holds: the upper end of counts of samples,
// repetitions and the like that fill a column or run once for each.
inline constexpr std::int64_t kLargestCount = 1000000;
