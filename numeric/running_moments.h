#pragma once
// Means and sums of squares and products about them, updated value by value
// (Welford's update). Sums of x and x² would lose every digit of the spread
// of values far from 0 (1e9 + 0.1, 1e9 + 0.2, ...): their difference is
// taken between two numbers that agree in all but their last digits. The
// deviations from the running means keep those digits.

// Adds x as the n-th value (n counted with x) to mean and squares; returns
// x's deviation from the mean before the update, which times a second
// variable's deviation from its updated mean adds to a sum of products.
inline double AddToMoments(double x, double n, double& mean, double& squares)
{
    const double deviation = x - mean;
    mean += deviation / n;
    squares += deviation * (x - mean);
    return deviation;
}

// Pairs (x, y) added one by one.
struct RunningMoments {
    double n = 0;
    double meanX = 0, meanY = 0;
    double squaresX = 0, squaresY = 0;  // Σ(x - mean of x)², Σ(y - mean of y)²
    double products = 0;                // Σ(x - mean of x)(y - mean of y)

    void Add(double x, double y)
    {
        n += 1;
        const double dx = AddToMoments(x, n, meanX, squaresX);
        AddToMoments(y, n, meanY, squaresY);
        products += dx * (y - meanY);
    }
};
