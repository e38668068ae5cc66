/*
 * Runs LleNeighbourhoodDivergence on Henon series, compares its exponent and curves with numbers
 * read from a reference text file, and checks the codes it returns for settings it cannot use. The
 * call replaces the series it is given with a divergence curve, so each run whose curve is
 * compared starts from a new series. The reference numbers belong to the settings built by
 * Reference(); the other cases copy these and change one field.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "dimension/lyapunov_estimators.h"
#include "dimension_series.h"
#include "numeric/TOutput.h"

namespace {

// Collects the numbers of each line whose first word is the key, one vector per line in file
// order. A file that cannot be opened gives an empty result, which the size assertions in the test
// catch before a line is indexed.
std::vector<std::vector<double>> ReferenceLines(const std::string& key)
{
    std::ifstream f(std::string(ZELVOX_TEST_DATA) + "/neighbourhood_reference.txt");
    std::vector<std::vector<double>> lines;
    std::string line;
    while (std::getline(f, line)) {
        std::istringstream in(line);
        std::string k;
        in >> k;
        if (k != key)
            continue;
        std::vector<double> v;
        double d;
        while (in >> d)
            v.push_back(d);
        lines.push_back(v);
    }
    return lines;
}

NeighbourhoodSettings Reference()
{
    NeighbourhoodSettings s;
    s.dimension = 2;
    s.delay = 1;
    s.evolution = 10;
    s.spacing = 1;
    // Three sizes from 0.01 to 0.05 go with the three "curve" lines the test expects, smallest
    // size first.
    s.sizes = 3;
    s.minimumSeparation = 0.01;
    s.maximumSeparation = 0.05;
    s.theilerWindow = 5;
    s.minimumScaling = 0;
    s.maximumScaling = 5;
    return s;
}

void ExpectCurve(const Series& actual, const std::vector<double>& expected)
{
    // A failed assertion leaves this helper before a shorter curve could be read past its end; the
    // calling test goes on.
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t k = 0; k < expected.size(); ++k)
        EXPECT_NEAR(actual[k], expected[k], 1e-9) << k;
}

}  // namespace

// Curves and mean slope of a Henon series against plain all-pairs sums.
TEST(NeighbourhoodDivergence, MatchesAllPairsSums)
{
    const auto curves = ReferenceLines("curve");
    const auto mean = ReferenceLines("mean");
    ASSERT_EQ(curves.size(), 3u);
    ASSERT_EQ(mean.size(), 1u);
    Series x = dimtest::Henon(1500);
    double r = 0;
    TOutput out;
    // The report text searched for below is written with a decimal point.
    out.SetDecimalComma(false);
    const double lle = LleNeighbourhoodDivergence(x, Reference(), r, &out, true, nullptr);
    EXPECT_NEAR(lle, mean[0][0], 1e-9);
    ExpectCurve(x, curves[2]);  // the third size's curve comes back
    EXPECT_NE(out.Text().find("LLE(e) = 0.419456 (Mean from 3 calculations)"), std::string::npos);

    // A largest size below the smallest: one size, the smallest.
    NeighbourhoodSettings one = Reference();
    one.maximumSeparation = 0.005;
    Series y = dimtest::Henon(1500);
    LleNeighbourhoodDivergence(y, one, r, nullptr, false, nullptr);
    ExpectCurve(y, curves[0]);
}

TEST(NeighbourhoodDivergence, RefusedAndEmptyRuns)
{
    double r = 0;
    Series x = dimtest::Henon(300);
    NeighbourhoodSettings equal = Reference();
    equal.maximumSeparation = equal.minimumSeparation;
    EXPECT_EQ(LleNeighbourhoodDivergence(x, equal, r, nullptr, false, nullptr), kLleEqualSizes);

    TOutput out;
    NeighbourhoodSettings longEvolution = Reference();
    // 300 values in dimension 2 with delay 1 give 299 vectors, so none has a successor 299 steps
    // later.
    longEvolution.evolution = 299;
    EXPECT_EQ(LleNeighbourhoodDivergence(x, longEvolution, r, &out, true, nullptr), kLleStopped);
    EXPECT_NE(out.Text().find("Too few points to handle these parameters."), std::string::npos);

    // No size fitted (one component, or no sizes): an error value, not a NaN.
    NeighbourhoodSettings flat = Reference();
    flat.dimension = 1;
    EXPECT_EQ(LleNeighbourhoodDivergence(x, flat, r, nullptr, false, nullptr), kLleStopped);
    NeighbourhoodSettings none = Reference();
    none.sizes = 0;
    EXPECT_EQ(LleNeighbourhoodDivergence(x, none, r, nullptr, false, nullptr), kLleStopped);
    // The largest size stays 0.05, so this is not the equal-sizes case and returns the other code.
    NeighbourhoodSettings zero = Reference();
    zero.minimumSeparation = 0;
    EXPECT_EQ(LleNeighbourhoodDivergence(x, zero, r, nullptr, false, nullptr), kLleStopped);
}
