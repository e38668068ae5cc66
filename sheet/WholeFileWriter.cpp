/*
 * Turns a double into fixed-point text through std::to_chars, first in a small buffer, then in a
 * larger one.
 */
#include "sheet/WholeFileWriter.h"

#include <charconv>

std::string FixedText(double value, int decimals)
{
    char small[64];
    auto [end, ec] = std::to_chars(small, small + sizeof small, value, std::chars_format::fixed, decimals);
    if (ec == std::errc())
        return std::string(small, end);
    std::string large(400, '\0');  // enough for any double in fixed notation
    auto [end2, ec2] = std::to_chars(large.data(), large.data() + large.size(), value, std::chars_format::fixed,
                                     decimals);
    // If the second try fails too, the result is empty text, not a cut number.
    large.resize(ec2 == std::errc() ? static_cast<std::size_t>(end2 - large.data()) : 0);
    return large;
}
