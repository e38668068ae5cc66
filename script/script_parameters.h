#pragma once
// Reading the values of script parameter lines. A value is read from the
// start of the line and whatever follows it is a comment; a line that does
// not begin with a number gives 0. Real values are read in the C locale, so
// a comma ends the number ("0,5" gives 0). Nothing here depends on the
// locale of the program.

#include <string>
#include <string_view>

// What the start of a parameter line holds.
enum class ScriptNumberStatus {
    kNumber,    // a number, within the type's limits
    kNone,      // no number at the start: the value is 0
    kTooLarge,  // an integer beyond int, or a real beyond double
    kNotWhole,  // an integer line whose exponent leaves a fraction ("5e-1")
};

struct ScriptNumber {
    ScriptNumberStatus status = ScriptNumberStatus::kNone;
    double real = 0;        // the real value (0 unless kNumber)
    long integer = 0;       // the integer value (0 unless kNumber)
    std::string token;      // the number as written (empty for kNone)
    bool commaFollows = false;  // a comma and a digit follow the number, as in "0,5"
};

// Blanks, an optional sign, digits and an optional exponent ("1e9");
// everything after them is a comment.
ScriptNumber ReadScriptInteger(std::string_view line);

// Blanks, an optional sign, digits with an optional decimal point and an
// optional exponent.
ScriptNumber ReadScriptReal(std::string_view line);

// True when the line holds the word that stands for the missing value.
bool HoldsMissingWord(std::string_view line);

// The accepted values of an integer parameter: lo..hi, and optionally one
// further value outside it (as -1 for "every data set").
struct IntRange {
    long lo;
    long hi;
    std::string text;  // how the range is shown in the out-of-range note
    bool hasExtra = false;
    long extra = 0;

    bool Accepts(long v) const { return (v >= lo && v <= hi) || (hasExtra && v == extra); }
};

// The accepted values of a real parameter (finite values within lo..hi).
struct RealRange {
    double lo;
    double hi;
    std::string text;

    bool Accepts(double v) const { return v >= lo && v <= hi; }
};

// lo..hi with its text "lo..hi"; an empty range says "none".
IntRange IntBetween(long lo, long hi);
// Surrogates a command takes: each is a whole analysis of its own, so
// their count ends well below the longest series.
inline constexpr long kMostSurrogates = 100000;

// lo up to the longest series a column holds (10^6 values): the range of a
// window, delay, dimension, step or count that sizes memory or a loop.
IntRange UpToLongestSeries(long lo);
// The delays (from lo) that still embed dimension values in the longest
// series: (dimension - 1) * delay stays below 10^6, worked out in 64 bits.
// A dimension outside 1..10^6, refused on its own line, leaves the delays
// of UpToLongestSeries.
IntRange DelaysFor(long dimension, long lo = 1);
// The last of at most count values counted on from first (first ..
// first + count - 1, within int): the range of a line that ends a span of
// passes, each of which works and writes, so that the first value, however
// large, never makes the span longer than the data can mean.
IntRange SpanFrom(long first, long count);
// Any value an int holds: for a value that only selects or labels. One that
// sizes a loop or what a run writes takes a range that fits its data.
const IntRange& AnyInteger();
// Any finite real value.
const RealRange& AnyReal();

// Number of characters of a UTF-8 line (not bytes).
std::size_t ScriptLineLength(std::string_view line);
// The line cut to its first maxChars characters.
std::string CutScriptLine(std::string_view line, std::size_t maxChars);
