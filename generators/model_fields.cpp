/*
 * Converts field texts into numbers and counts, builds the output that names a refused field, and
 * reserves memory for series.
 */
#include "generators/model_fields.h"

#include <climits>
#include <cmath>
#include <cstdlib>

#include <algorithm>

#include "numeric/typed_number.h"
#include "platform/huge_pages.h"

// Reads the longest numeric beginning of the first 29 bytes: 12abc gives 12, and text without a
// number gives 0.
double FieldNumber(const std::string& text)
{
    const std::string head = text.substr(0, 29);
    return std::strtod(head.c_str(), nullptr);
}

bool FieldCount(const std::string& text, std::int32_t& count)
{
    // Cuts towards zero, so 2.9 becomes 2. The range test below is negated so that NaN fails it
    // too.
    const double v = std::trunc(FieldNumber(text));
    // Converting a double outside the int range is undefined; refuse it.
    if (!(v >= static_cast<double>(INT32_MIN) && v <= static_cast<double>(INT32_MAX)))
        return false;
    count = static_cast<std::int32_t>(v);
    return true;
}

bool FieldInteger(const std::string& text, std::int32_t& value)
{
    const TypedIntegerText n = ScanTypedInteger(std::string_view(text).substr(0, 29));
    if (n.kind == TypedIntegerText::Kind::kTooLarge)
        return false;
    value = static_cast<std::int32_t>(n.value);
    return true;
}

GeneratorOutput Refused(const std::string& label)
{
    GeneratorOutput out;
    out.status = GeneratorStatus::InvalidSetting;
    out.invalidLabel = label;
    return out;
}

bool ReadCount(const std::string& text, const char* label, std::int64_t& count, GeneratorOutput& out)
{
    std::int32_t c = 0;
    if (!FieldCount(text, c)) {
        out = Refused(label);
        return false;
    }
    count = c;
    return true;
}

void ReserveFor(Series& series, std::int64_t count)
{
    if (count <= 0)
        return;
    series.reserve(static_cast<std::size_t>(std::min<std::int64_t>(count, kWorkSeriesLimit)));
    // Has to follow reserve, which may move the block; growth beyond the capacity would leave it
    // again.
    PreferHugePages(series.data(), series.capacity() * sizeof(double));
}
