#pragma once
// The Lyapunov exponent as the script's commands use it.

#include "numeric/series.h"

// False for the estimator's error values (-99 and below) and for a fit
// value of 2 or more.
bool LyapunovComputed(double exponent, double r);

// The batch command's exponent of the z-scored series (dimension m, delay
// tau, spacing 1, Theiler window 10, 12 steps, fit over steps 1 to 10); r
// receives the fit value, 2 when no exponent was found.
double AllModelsLyapunov(const Series& z, int m, int tau, double& r);
