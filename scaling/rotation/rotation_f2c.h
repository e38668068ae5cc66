#pragma once
// The few run-time routines of libf2c that the rotation engine uses: the
// double-precision power and the transfer of sign. Declared here rather
// than through f2c.h, whose macros clash with C++.

extern "C" {
double pow_dd(double* base, double* exponent);
double d_sign(double* magnitude, double* sign);
}

namespace rotation {

inline double Power(double base, double exponent) { return pow_dd(&base, &exponent); }
// |magnitude| with the sign of sign (a zero counts as positive).
inline double Sign(double magnitude, double sign) { return d_sign(&magnitude, &sign); }

}  // namespace rotation
