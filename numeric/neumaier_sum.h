#pragma once
// Neumaier's compensated sum: a mean of values far from 0 keeps the digits
// that a plain running sum rounds away, a sum of whole numbers stays exact,
// and the sums of squares and products of a million deviations keep their
// last digits.

#include <cmath>

struct NeumaierSum {
    double sum = 0, carry = 0;
    void Add(double v)
    {
        const double t = sum + v;
        carry += std::fabs(sum) >= std::fabs(v) ? (sum - t) + v : (v - t) + sum;
        sum = t;
    }
    double Value() const { return sum + carry; }
    // The sum over n, rounded once: the quotient's own rounding comes back
    // through its exact remainder.
    double Mean(double n) const
    {
        const double q = sum / n;
        return q + (std::fma(-q, n, sum) + carry) / n;
    }
};
