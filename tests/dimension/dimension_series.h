#pragma once
// Series and fixtures shared by the dimension tests.

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "dimension/d2_records.h"
#include "numeric/series.h"

namespace dimtest {

inline Series Henon(int n, int transient = 1000)
{
    double x = 0.1, y = 0.1;
    Series out;
    for (int i = 0; i < transient + n; ++i) {
        const double nx = 1.0 - 1.4 * x * x + y;
        y = 0.3 * x;
        x = nx;
        if (i >= transient)
            out.push_back(x);
    }
    return out;
}

// x of the Lorenz system (10, 28, 8/3) by RK4 with step 0.01, every 4th
// value kept after a transient of 5000 steps.
inline Series LorenzX(int n)
{
    double s[3] = {1, 1, 1};
    auto f = [](const double* v, double* d) {
        d[0] = 10.0 * (v[1] - v[0]);
        d[1] = v[0] * (28.0 - v[2]) - v[1];
        d[2] = v[0] * v[1] - 8.0 / 3.0 * v[2];
    };
    const double h = 0.01;
    Series out;
    for (long step = 0; static_cast<int>(out.size()) < n; ++step) {
        double k1[3], k2[3], k3[3], k4[3], t[3];
        f(s, k1);
        for (int i = 0; i < 3; ++i)
            t[i] = s[i] + h / 2 * k1[i];
        f(t, k2);
        for (int i = 0; i < 3; ++i)
            t[i] = s[i] + h / 2 * k2[i];
        f(t, k3);
        for (int i = 0; i < 3; ++i)
            t[i] = s[i] + h * k3[i];
        f(t, k4);
        for (int i = 0; i < 3; ++i)
            s[i] += h / 6 * (k1[i] + 2 * k2[i] + 2 * k3[i] + k4[i]);
        if (step >= 5000 && step % 4 == 0)
            out.push_back(s[0]);
    }
    return out;
}

// Settings the dialog would hand over for a plain run.
inline D2Settings Plain(int start, int end, int tau = 1, int theiler = 1)
{
    D2Settings s;
    s.seriesCount = 1;
    s.embeddingStart = start;
    s.embeddingEnd = end;
    s.tau = tau;
    s.vectorSpacing = 1;
    s.accuracy = 120;
    s.theilerWindow = theiler;
    s.gradient1 = 0.23;
    s.gradient2 = 0.13;
    s.gradient3 = 0.23;
    s.pValidPoints = 0.6;
    s.minCorrInScaling = 0.8;
    s.focusPoints = 1;
    s.noRegionTest = 1;
    return s;
}

}  // namespace dimtest
