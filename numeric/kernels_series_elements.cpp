/*
 * Reads, edits, filters and combines series of doubles in which a missing value is held as a code
 * among the numbers. The arithmetic methods feed a small lambda to one of two shared templates,
 * which pair up the operands, put the missing code where an operand is missing and pass other
 * outcomes through StorableValue. The filtering methods either append to a destination or rebuild
 * their arguments from the elements kept. No state is held between calls, so everything a method
 * needs comes in through its arguments.
 */
#include "numeric/kernels_series_elements.h"

#include <algorithm>
#include <cmath>

#include "numeric/kernel_range.h"
#include "numeric/message_pump.h"
#include "numeric/missing_value.h"

namespace {

// Has no test for missing values, so a missing element takes part with the number of its code. An
// unknown operator matches nothing, which turns the replace methods into no-ops.
bool Compares(double element, int op, double value)
{
    switch (op) {
    case 1: return element < value;
    case 2: return element > value;
    case 3: return element == value;
    default: return false;
    }
}

// The output is collected in a separate series and moved into result last, because result may be x
// or y and must not change while they are still being read. Its length is that of the shorter
// input.
template <class Combine>
void ElementWise(const Series& x, const Series& y, Series& result, Combine combine)
{
    const size_t n = std::min(x.size(), y.size());
    Series built(n);
    for (size_t i = 0; i < n; ++i)
        built[i] = (IsMissing(x[i]) || IsMissing(y[i])) ? kMissingValue : StorableValue(combine(x[i], y[i]));
    result = std::move(built);
}

// Combines x[j + lagX] with y[j + lagY] for each j of the range. A skipped or missing pair still
// yields an element, the missing code, so result[k] keeps belonging to j = range.begin + k.
template <class Combine>
void ShiftedPairs(const Series& x, const Series& y, Series& result, int from, int to, int skipFlag,
                  double skipValue, int lagX, int lagY, Combine combine)
{
    const int n = static_cast<int>(std::min(x.size(), y.size()));
    const IndexRange range = KernelRange(from, to, n);
    Series built;
    // Both lags shorten the run: with a range of 0 to 10, lagX 2 and lagY 0, j goes from 0 to 7
    // and reads x[2..9] against y[0..7]. A negative lag lengthens it instead, and positions that
    // then fall outside a series come back from GetValue as missing.
    for (int j = range.begin; j < range.end - lagX - lagY; ++j) {
        const double a = SeriesElementKernels::GetValue(x, j + lagX);
        const double b = SeriesElementKernels::GetValue(y, j + lagY);
        const bool skipped = skipFlag && (a == skipValue || b == skipValue);
        built.push_back((skipped || IsMissing(a) || IsMissing(b)) ? kMissingValue : StorableValue(combine(a, b)));
    }
    result = std::move(built);
}

}  // namespace

int SeriesElementKernels::Size(const Series& series) { return static_cast<int>(series.size()); }

void SeriesElementKernels::Clear(Series& series) { series.clear(); }

double SeriesElementKernels::GetValue(const Series& series, int index)
{
    if (index < 0 || static_cast<size_t>(index) >= series.size())
        return kMissingValue;
    return StorableValue(series[index]);
}

int SeriesElementKernels::SetValue(Series& series, double value, int index)
{
    if (index < 0 || static_cast<size_t>(index) >= series.size())
        return 0;
    series[index] = StorableValue(value);
    return 1;
}

int SeriesElementKernels::Insert(Series& series, double value, int index)
{
    if (index < 0 || static_cast<size_t>(index) > series.size())
        return 0;
    if (index == 0)
        series.push_back(StorableValue(value));
    else
        series.insert(series.begin() + index, StorableValue(value));
    return 1;
}

void SeriesElementKernels::Fill(Series& series, int count, double value)
{
    series.clear();
    if (count <= 0)
        return;
    series.reserve(count);
    const double stored = StorableValue(value);
    for (int i = 0; i < count; ++i) {
        series.push_back(stored);
        PumpMessages();
    }
}

int SeriesElementKernels::RemoveAt(Series& series, int index)
{
    if (index < 0 || static_cast<size_t>(index) >= series.size())
        return 0;
    series.erase(series.begin() + index);
    return 1;
}

void SeriesElementKernels::CopyRange(Series& destination, const Series& source, int from, int to, int skipFlag,
                                     double skipValue, int skipMissing, int append)
{
    if (!append)
        destination.clear();
    const IndexRange range = OneBasedRange(from, to, static_cast<int>(source.size()));
    // The size sum is unsigned, so a negative difference would become a huge reservation; an empty
    // range is therefore kept out of it.
    if (!range.Empty())
        destination.reserve(destination.size() + (range.end - range.begin));
    for (int i = range.begin; i < range.end; ++i) {
        const double v = source[i];
        if ((skipMissing && IsMissing(v)) || (skipFlag && v == skipValue))
            continue;
        destination.push_back(StorableValue(v));
    }
}

void SeriesElementKernels::CopyWhereSelected(Series& destination, const Series& source, const Series& filter,
                                             int from, int to, int skipFlag, double skipValue, int skipMissing,
                                             int append)
{
    if (!append)
        destination.clear();
    const IndexRange range = OneBasedRange(from, to, static_cast<int>(source.size()));
    // Elements of source beyond the end of a shorter filter count as not selected.
    const int selectable = std::min(range.end, static_cast<int>(filter.size()));
    for (int i = range.begin; i < selectable; ++i) {
        const double v = source[i];
        // Only a filter value of exactly 1 selects; other non-zero values do not.
        if (filter[i] != 1.0 || (skipMissing && IsMissing(v)) || (skipFlag && v == skipValue))
            continue;
        destination.push_back(StorableValue(v));
    }
}

// Marks matching positions in a mask as long as values, then collects them. Positions past the end
// of codes keep their 0 and are left out. A selected value is copied as it stands, missing ones
// included.
void SeriesElementKernels::SelectByCode(Series& result, const Series& values, const Series& codes, double code)
{
    Series mask;
    Fill(mask, static_cast<int>(values.size()), 0.0);
    const size_t n = std::min(mask.size(), codes.size());
    for (size_t i = 0; i < n; ++i)
        if (codes[i] == code)
            mask[i] = 1.0;
    result.clear();
    for (size_t i = 0; i < mask.size(); ++i)
        if (mask[i] == 1.0)
            result.push_back(values[i]);
}

// Keeps x and y aligned: a row goes from both when either side is missing or equals the skip value
// under its own flag. Rows outside the range are dropped too, since both series are replaced by
// what was kept, and they end up equally long.
void SeriesElementKernels::DropIncompletePairs(Series& x, Series& y, int from, int to, int skipXFlag,
                                               double skipValue, int skipYFlag)
{
    const int n = static_cast<int>(std::min(x.size(), y.size()));
    const IndexRange range = KernelRange(from, to, n);
    Series keptX, keptY;
    for (int i = range.begin; i < range.end; ++i) {
        if (IsMissing(x[i]) || IsMissing(y[i]) || (skipXFlag && x[i] == skipValue) ||
            (skipYFlag && y[i] == skipValue))
            continue;
        keptX.push_back(x[i]);
        keptY.push_back(y[i]);
    }
    x = std::move(keptX);
    y = std::move(keptY);
}

void SeriesElementKernels::TrimMissing(Series& series, int mode)
{
    if (mode != 1 && mode != 2)
        return;
    // Mode 2 trims the tail here and then goes on to the leading trim it shares with mode 1. A
    // series with nothing but missing values ends up empty in either mode.
    if (mode == 2)
        while (!series.empty() && IsMissing(series.back()))
            series.pop_back();
    const auto firstValid = std::find_if(series.begin(), series.end(), [](double v) { return !IsMissing(v); });
    series.erase(series.begin(), firstValid);
}

// Each gap takes the nearest valid value before it, and leading gaps take the first valid one:
// with M for missing, M, M, 3, M, 5 becomes 3, 3, 3, 3, 5.
int SeriesElementKernels::FillMissingWithLast(Series& series)
{
    const auto firstValid = std::find_if(series.begin(), series.end(), [](double v) { return !IsMissing(v); });
    // Has to be found out before the loop below overwrites the missing values.
    const bool anyMissing = std::any_of(series.begin(), series.end(), [](double v) { return IsMissing(v); });
    if (firstValid == series.end())
        return anyMissing ? 1 : 0;
    // Starting from the first valid value is what fills the leading gaps.
    double last = *firstValid;
    for (double& v : series) {
        if (!IsMissing(v))
            last = v;
        v = last;
    }
    return anyMissing ? 1 : 0;
}

int SeriesElementKernels::IsIntegerSeries(const Series& series)
{
    // Rounds to the nearest whole number and compares: 2.5 gives floor(3.0) = 3, which differs, so
    // the answer is 0. Missing values are passed over, so an empty or wholly missing series counts
    // as integer.
    for (double v : series)
        if (!IsMissing(v) && v != std::floor(v + 0.5))
            return 0;
    return 1;
}

void SeriesElementKernels::Add(const Series& x, const Series& y, Series& result)
{
    ElementWise(x, y, result, [](double a, double b) { return a + b; });
}

void SeriesElementKernels::Multiply(const Series& x, const Series& y, Series& result)
{
    ElementWise(x, y, result, [](double a, double b) { return a * b; });
}

void SeriesElementKernels::Divide(const Series& x, const Series& y, Series& result)
{
    // The zero test comes before the division, so 0 / 0 and 5 / 0 both give the missing code.
    ElementWise(x, y, result, [](double a, double b) { return b == 0.0 ? kMissingValue : a / b; });
}

void SeriesElementKernels::AddShifted(const Series& x, const Series& y, Series& result, int from, int to,
                                      int skipFlag, double skipValue, int lagX, int lagY)
{
    ShiftedPairs(x, y, result, from, to, skipFlag, skipValue, lagX, lagY, [](double a, double b) { return a + b; });
}

void SeriesElementKernels::SquaredDifference(const Series& x, const Series& y, Series& result, int from, int to,
                                             int skipFlag, double skipValue, int lagX, int lagY)
{
    ShiftedPairs(x, y, result, from, to, skipFlag, skipValue, lagX, lagY,
                 [](double a, double b) { return (a - b) * (a - b); });
}

void SeriesElementKernels::Abs(Series& series)
{
    // The missing code is left alone, as changing its sign would turn it into an ordinary number.
    for (double& v : series)
        if (!IsMissing(v) && v < 0)
            v = -v;
}

// Since the comparison sees the missing code as a number, operator 3 with that code as value
// replaces the missing elements, while operators 1 and 2 may also catch them.
void SeriesElementKernels::ReplaceIf(Series& series, int op, double value, double replacement)
{
    for (double& v : series)
        if (Compares(v, op, value))
            v = StorableValue(replacement);
}

// Tests condition[i] but writes target[i]; target elements beyond the end of condition keep their
// values.
void SeriesElementKernels::ReplaceWhere(const Series& condition, Series& target, int op, double value,
                                        double replacement)
{
    const size_t n = std::min(condition.size(), target.size());
    for (size_t i = 0; i < n; ++i)
        if (Compares(condition[i], op, value))
            target[i] = StorableValue(replacement);
}
