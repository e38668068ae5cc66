#pragma once
// Element operations and element-wise arithmetic of the series workspace,
// all under the missing-value rule.

#include "numeric/series.h"

class SeriesElementKernels {
public:
    static int Size(const Series& series);
    static void Clear(Series& series);
    // kMissingValue outside the series and for a stored NaN or infinity.
    static double GetValue(const Series& series, int index);
    // Stores by the storing rule when index < size and returns 1; else 0.
    static int SetValue(Series& series, double value, int index);
    // Index 0 or size appends; index k inserts after the first k elements.
    // Returns 1, or 0 (nothing changes) for an index outside 0..size.
    static int Insert(Series& series, double value, int index);
    // Empties the series and appends count copies; pumps messages per element.
    static void Fill(Series& series, int count, double value);
    // Removes the element at index; 1 when done, 0 for an index outside.
    static int RemoveAt(Series& series, int index);

    // 1-based inclusive ranges, see OneBasedRange.
    static void CopyRange(Series& destination, const Series& source, int from, int to, int skipFlag,
                          double skipValue, int skipMissing, int append);
    static void CopyWhereSelected(Series& destination, const Series& source, const Series& filter, int from,
                                  int to, int skipFlag, double skipValue, int skipMissing, int append);
    static void SelectByCode(Series& result, const Series& values, const Series& codes, double code);
    static void DropIncompletePairs(Series& x, Series& y, int from, int to, int skipXFlag, double skipValue,
                                    int skipYFlag);
    // Mode 1 removes leading missing values, mode 2 leading and trailing ones.
    static void TrimMissing(Series& series, int mode);
    // Returns 1 when any value was missing. A series without a valid value stays as it is.
    static int FillMissingWithLast(Series& series);
    static int IsIntegerSeries(const Series& series);

    // Element-wise over the common length; a missing operand gives missing.
    // The result may be one of the inputs.
    static void Add(const Series& x, const Series& y, Series& result);
    static void Multiply(const Series& x, const Series& y, Series& result);
    // Missing also where y is exactly 0.
    static void Divide(const Series& x, const Series& y, Series& result);
    static void AddShifted(const Series& x, const Series& y, Series& result, int from, int to, int skipFlag,
                           double skipValue, int lagX, int lagY);
    static void SquaredDifference(const Series& x, const Series& y, Series& result, int from, int to,
                                  int skipFlag, double skipValue, int lagX, int lagY);
    static void Abs(Series& series);
    // Operator 1: element < value, 2: element > value, 3: element == value.
    static void ReplaceIf(Series& series, int op, double value, double replacement);
    static void ReplaceWhere(const Series& condition, Series& target, int op, double value, double replacement);
};
