#pragma once
// Means and sums of squares and products about them, updated value by value
// (Welford's update). Sums of x and x² would lose every digit of the spread
// of values far from 0 (1e9 + 0.1, 1e9 + 0.2, ...): their difference is
// taken between two numbers that agree in all but their last digits. The
// deviations from the running means keep those digits, as long as the mean
// itself does: a mean rounded to a double near 1.1e12 is off by up to 1e-4
// at each update, which a spread of 20 would carry into its fifth digit. So
// the mean is held as its rounded value plus the low part that rounding
// left (mean + meanLow), and deviations are taken from both.

#include "numeric/mean_deviation.h"

// Adds x as the n-th value (n counted with x) to the mean (mean + meanLow)
// and the squares; returns x's deviation from the mean before the update,
// which times a second variable's deviation from its updated mean adds to a
// sum of products.
inline double AddToMoments(double x, double n, double& mean, double& meanLow, double& squares)
{
    const double deviation = DeviationFrom(x, mean, meanLow);
    // The updated mean's distance from the old high part, then split into
    // its rounded value and what rounding left: the split is exact where the
    // mean outweighs the step, as for data offset from 0, which alone need
    // the low part. The distance is meanLow + deviation / n, taken as
    // (x - mean) / n plus meanLow (n - 1) / n, and x's deviation from the
    // updated mean as (x - mean) less the distance, so that the chain from
    // one value to the next is as short as a plain update's.
    const double fromHigh = x - mean;
    const double offset = fromHigh / n + meanLow * ((n - 1) / n);
    const double sum = mean + offset;
    meanLow = offset - (sum - mean);
    mean = sum;
    squares += deviation * (fromHigh - offset);
    return deviation;
}

// Pairs (x, y) added one by one.
struct RunningMoments {
    double n = 0;
    double meanX = 0, meanY = 0;
    double meanXLow = 0, meanYLow = 0;  // what rounding left of the means
    double squaresX = 0, squaresY = 0;  // Σ(x - mean of x)², Σ(y - mean of y)²
    double products = 0;                // Σ(x - mean of x)(y - mean of y)

    void Add(double x, double y)
    {
        n += 1;
        const double dx = AddToMoments(x, n, meanX, meanXLow, squaresX);
        AddToMoments(y, n, meanY, meanYLow, squaresY);
        products += dx * DeviationFrom(y, meanY, meanYLow);
    }
};
