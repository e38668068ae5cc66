#pragma once
// Column transforms of the series workspace: recoding, rescaling, ranks,
// differences and classes of one series. Missing values stay missing: no
// transform takes the missing code as a number or makes a value out of it.

#include <string>

#include "numeric/series.h"

class ColumnTransformKernels {
public:
    // In place: floor(x + 0.5) for valid values that are not the skip value.
    static void RoundValues(Series& series, int skipFlag, double skipValue);
    // In place: a·x + b for valid values.
    static void LinearTransform(Series& series, double a, double b);
    // In place: (x - min)/(max - min)·(high - low) + low; missing and skip values
    // become missing. Unchanged when empty, low = high or min = max.
    static void Normalize(Series& series, double low, double high, int skipFlag, double skipValue);
    // Normalize to [0, 10^n - 1] (n <= 1: [0, 9]) then RoundValues; n > 16 changes nothing.
    static void QuantizeDigits(Series& series, int digits, int skipFlag, double skipValue);
    // In place logarithms of values above 0; values of 0 or below become missing.
    static void Log10(Series& series);
    static void Ln(Series& series);

    // The next four take ranges where -1 is the start or the end, to < from is
    // the whole series, to = from is empty and a to beyond the end stops at the end.
    // Fisher z of values strictly inside (-1, 1); ±1, values outside and
    // missing values become missing; skip values inside [-1, 1] are kept.
    static void FisherZTransform(Series& series, int from, int to, int skipFlag, double skipValue);
    static void InverseFisherZTransform(Series& series, int from, int to, int skipFlag, double skipValue);
    // (x - mean)/SD (mode 1: x - mean); a zero divisor makes every valid value 0
    // and returns 0, else returns 1.
    static int ZTransform(Series& series, int from, int to, int skipFlag, double skipValue, int mode);
    // Type 0 x[i+1] - x[i], 1 (x[i+1] - x[i])/x[i], 2 ln(x[i+1]/x[i]); a zero
    // divisor or a quotient not above 0 gives missing; the last element of the
    // range becomes missing.
    static void Returns(Series& series, int from, int to, int skipFlag, double skipValue, int type);

    // Into result over the range (0-based, to exclusive, -1 for start or end).
    static void SquareRoot(const Series& source, Series& result, int from, int to, int skipFlag,
                           double skipValue);
    // Type 2, 3, 4 powers, -2 reciprocal, -1 natural logarithm, others x itself;
    // the reciprocal of 0 and the logarithm of 0 or below are missing.
    static void PowerTransform(const Series& source, Series& result, int type, int from, int to,
                               int skipFlag, double skipValue);
    static void Dichotomize(Series& series, double threshold, int skipFlag, double skipValue);
    static void CumulativeSum(const Series& source, Series& result);
    static void CumulativeProduct(const Series& source, Series& result);

    // Value minus the least-squares line over the index of the valid values.
    static void Detrend(Series& series);
    // Value minus the mean of its season (integer part of its code, 1 to 12).
    static void SeasonalAdjust(const Series& codes, Series& series);

    static void CategorizeEqualWidth(Series& series, double classes);
    // text holds the variable's name on entry and the recoding syntax on return.
    static void WriteIntervalSyntax(Series& series, double classes, std::string& text);
    static void SplitByProportionLt(const Series& source, Series& result, int groups, double firstCode,
                                    int skipFlag, double skipValue);
    static void SplitByProportionLe(const Series& source, Series& result, int groups, double firstCode,
                                    int skipFlag, double skipValue);
    static void CentileClasses(const Series& source, Series& result, double firstCode, int skipFlag,
                               double skipValue);
    // In place: ranks 1..N of the valid values (ties get the mean rank);
    // missing values stay missing and take no rank.
    static void RankOrder(Series& series);
    static void SineSeries(double period, double amplitude, double length, Series& result);

    // Median of the sorted valid values of the 1-based range up to and including
    // the first one not below the range's median (lower), or from the first one
    // above it (upper).
    static double LowerHinge(const Series& series, int skipFlag, double skipValue, int from, int to);
    static double UpperHinge(const Series& series, int skipFlag, double skipValue, int from, int to);
    // 1 with probability about p (seeds the random source when pending), else 0.
    static int RandomDecision(double p);
    static int RandomInteger(int a, int b);
    static double PairScore(double a, double b);
};
