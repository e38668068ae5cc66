/*
 * Scales series and squares by powers of two, so that only the exponents change until a result is
 * scaled back.
 */
#include "numeric/magnitude_scale.h"

#include "numeric/missing_value.h"

int MagnitudeScale(const Series& values, std::optional<double> userMissing)
{
    return MagnitudeScaleOf(values.data(), values.size(), [&userMissing](double x) {
        return !IsMissing(x) && !(userMissing && x == *userMissing);
    });
}

Series ScaledValues(const Series& values, int exponent)
{
    Series scaled(values);
    for (double& x : scaled)
        if (!IsMissing(x))
            x = std::ldexp(x, -exponent);
    return scaled;
}

double VarianceOfSd(double sd)
{
    if (!std::isfinite(sd))
        return kNotComputable;
    // ilogb of 0 is no usable exponent. For sd = 12, e is 3 and 1.5 * 1.5 = 2.25 scales back by
    // 2^6 to 144.
    const int e = sd == 0 ? 0 : std::ilogb(sd);
    const double scaled = std::ldexp(sd, -e);
    return ScaledBack(scaled * scaled, 2 * e);
}
