/*
 * Checks the numeric distribution functions against a text table of reference values.
 * LoadReferences parses the table into rows, Evaluate turns a row's name into a call, and
 * Tolerances supplies the allowed error under the same name. A function added to the table
 * therefore needs an entry in both. The two tests split the ChiSquarePApprox rows between them:
 * those with an argument above 1000 get a wider fixed bound.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "numeric/distributions.h"
#include "numeric/kernels_sample_tests.h"

namespace {

struct Reference {
    // Selects both the call in Evaluate and the entry in Tolerances, so the spelling must match in
    // all three places.
    std::string name;
    std::vector<double> args;
    double value;
    // Counts from 1 and includes blank and '#' lines, so a failure message points at the real line
    // of the table.
    int line;
};

// A row such as "TQuantile 0.025 10 2.228139" becomes args {0.025, 10} and value 2.228139. If the
// table cannot be opened, the first getline fails and the result is empty.
std::vector<Reference> LoadReferences()
{
    std::ifstream in(std::string(ZELVOX_TEST_DATA) + "/distribution_reference.txt");
    std::vector<Reference> rows;
    std::string text;
    int line = 0;
    while (std::getline(in, text)) {
        ++line;
        if (text.empty() || text[0] == '#')
            continue;
        std::istringstream fields(text);
        Reference r;
        r.line = line;
        fields >> r.name;
        std::vector<double> numbers;
        double v;
        // Ends at the first field that does not parse as a number; the rest of the row is ignored.
        while (fields >> v)
            numbers.push_back(v);
        // The expected value comes last, so functions with different argument counts can share one
        // row format.
        r.value = numbers.back();
        numbers.pop_back();
        r.args = numbers;
        rows.push_back(r);
    }
    return rows;
}

// Arguments are taken by position, so a row must hold as many as its call reads.
double Evaluate(const Reference& r)
{
    const auto& a = r.args;
    if (r.name == "TDistributionCdf") return TDistributionCdf(a[0], a[1]);
    if (r.name == "TQuantile") return TQuantile(a[0], a[1]);
    if (r.name == "NormalQuantile") return NormalQuantile(a[0]);
    if (r.name == "NormalTwoSidedP") return NormalTwoSidedP(a[0]);
    if (r.name == "ChiSquarePApprox") return ChiSquarePApprox(a[0], a[1]);
    if (r.name == "ChiSquarePValue") return ChiSquarePValue(a[0], a[1]);
    if (r.name == "ChiSquareCdf") return ChiSquareCdf(a[0], a[1]);
    // With the second variance fixed at 1, a[0] is the F ratio itself; the final 0 keeps the
    // variances in the given order, even for ratios below 1.
    if (r.name == "FTestP") return FTestP(a[0], 1.0, static_cast<int>(a[1]), static_cast<int>(a[2]), 0);
    if (r.name == "IncompleteBeta") return IncompleteBeta(a[0], a[1], a[2]);
    if (r.name == "GammaP") {
        double lg;
        // The series serves x below a + 1, the continued fraction the rest as a complement: for a
        // = 2.5, x = 3 takes the series and x = 3.5 the fraction.
        return a[1] < a[0] + 1 ? GammaPSeries(a[0], a[1], lg) : 1 - GammaQContinuedFraction(a[0], a[1], lg);
    }
    if (r.name == "LogGamma") return LogGamma(a[0]);
    if (r.name == "HypergeometricProbability") return HypergeometricProbability(a[0], a[1], a[2], a[3]);
    if (r.name == "PoissonProbability") return PoissonProbability(a[0], a[1], static_cast<int>(a[2]));
    if (r.name == "FisherExactFromRates") return FisherExactFromRates(a[0], a[1], a[2], a[3]);
    if (r.name == "CorrelationPValue") return CorrelationPValue(a[0], a[1]);
    if (r.name == "KolmogorovSmirnovP") return SampleTestKernels::KolmogorovSmirnovP(a[0], a[1], 999);
    ADD_FAILURE() << "unknown function " << r.name << " in line " << r.line;
    return 0;
}

// Accuracy each algorithm reaches: absolute + relative part of the bound.
struct Tolerance {
    double absolute;
    double relative;
};

const std::map<std::string, Tolerance>& Tolerances()
{
    static const std::map<std::string, Tolerance> table = {
        // Exact series; 2θ/π is taken with π to nine decimals.
        {"TDistributionCdf", {2e-10, 0}},
        // Steps end at 1e-8; far in the tail the slope of the tail turns the error
        // of the nine-decimal π into a relative error of about 1e-7.
        {"TQuantile", {2e-7, 1e-7}},
        // Rational approximation, relative error about 1.15e-9.
        {"NormalQuantile", {0, 2e-9}},
        {"NormalTwoSidedP", {1e-12, 1e-9}},
        // Series to 1e-15 of the sum; Wilson-Hilferty above 1000 is an approximation.
        {"ChiSquarePApprox", {1e-12, 1e-9}},
        // Incomplete gamma and beta stop at a relative change of 3e-7.
        {"ChiSquarePValue", {1e-9, 1e-6}},
        {"ChiSquareCdf", {1e-9, 1e-6}},
        {"GammaP", {1e-9, 1e-6}},
        {"FTestP", {1e-9, 1e-6}},
        {"IncompleteBeta", {1e-9, 1e-6}},
        // Six-term Lanczos series.
        {"LogGamma", {2e-10, 1e-12}},
        {"HypergeometricProbability", {0, 1e-12}},
        {"PoissonProbability", {0, 1e-12}},
        {"FisherExactFromRates", {0, 1e-10}},
        {"CorrelationPValue", {2e-10, 0}},
        {"KolmogorovSmirnovP", {1e-12, 0}},
    };
    return table;
}

}  // namespace

TEST(DistributionReference, EveryTabulatedValueWithinTheAlgorithmsAccuracy)
{
    const std::vector<Reference> rows = LoadReferences();
    ASSERT_FALSE(rows.empty()) << "reference table not found";
    std::map<std::string, double> worst;
    for (const Reference& r : rows) {
        if (r.name == "ChiSquarePApprox" && (r.args[0] > 1000 || r.args[1] > 1000))
            continue;  // checked below against the approximation's own accuracy
        // at() throws for a name without an entry, which ends the test before Evaluate runs.
        const Tolerance tol = Tolerances().at(r.name);
        const double got = Evaluate(r);
        const double error = std::fabs(got - r.value);
        // Keeps the largest share of the bound used per function: a LogGamma error of 1e-10 at
        // reference 0 gives 0.5, and above 1 the check fails.
        worst[r.name] = std::max(worst[r.name], error / (tol.absolute + tol.relative * std::fabs(r.value)));
        EXPECT_LE(error, tol.absolute + tol.relative * std::fabs(r.value))
            << r.name << " line " << r.line << ": got " << got << ", reference " << r.value;
    }
    for (const auto& [name, ratio] : worst)
        RecordProperty(name, std::to_string(ratio));
}

TEST(DistributionReference, WilsonHilfertyAboveThousandDegreesOfFreedom)
{
    for (const Reference& r : LoadReferences()) {
        // Exact complement of the skip in the test above; change both conditions together, or rows
        // get checked twice or not at all.
        if (r.name != "ChiSquarePApprox" || (r.args[0] <= 1000 && r.args[1] <= 1000))
            continue;
        EXPECT_NEAR(Evaluate(r), r.value, 2e-3) << "line " << r.line << " got " << Evaluate(r);
    }
}
