#pragma once
// Cox cases of the benchmarks: k predictors drawn from the normal
// distribution and rounded to 0.01, times drawn from the exponential
// distribution with a hazard that grows with the predictors (rounded up to
// whole numbers, so that times tie), and 70 % events. Rows in drawn order.

#include <cmath>
#include <random>

#include "stats/cox_fit.h"

inline CoxData RandomCoxCases(int n, int k, unsigned seed)
{
    std::mt19937_64 rng(seed);
    std::normal_distribution<double> normal(0.0, 1.0);
    std::uniform_real_distribution<double> uniform(0.0, 1.0);
    CoxData d;
    d.n = n;
    d.k = k;
    for (int i = 0; i < n; ++i) {
        double eta = 0;
        for (int j = 0; j < k; ++j) {
            const double x = std::round(normal(rng) * 100) / 100;
            d.x.push_back(x);
            eta += 0.2 * (j + 1) * x / k;
        }
        d.time.push_back(std::ceil(-std::log(uniform(rng)) / std::exp(eta) * 50));
        d.status.push_back(uniform(rng) < 0.7 ? 1 : 0);
    }
    return d;
}
