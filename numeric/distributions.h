#pragma once
// Distribution functions, tests on probabilities and counting probabilities.
// Free functions without state; conventional results (-1, 0) in place of errors.

#include <functional>
#include <string>

class WorkPoll;

// Tail probabilities and quantiles.
double NormalTwoSidedP(double z);
// Rational approximation of the inverse normal distribution function. Clears
// errno; outside 0..1 sets errno to EDOM and returns 0, at 0 and 1 sets ERANGE
// and returns -/+ infinity.
double NormalQuantile(double p);
double UpperNormalQuantile(double p);
// P(T <= t) by the series of Abramowitz and Stegun 26.7.3/26.7.4 with θ taken
// with the sign of t; pumps messages once per term when asked to. work, when
// given, hears the series' terms as they are summed; once it says stop the
// series ends and its result is not to be used (work->Stopped()).
double StudentTCdfSeries(double t, double df, bool pumpMessages, WorkPoll* work = nullptr);
// P(T <= |t|), never below 0.5; pumps messages once per series term.
double TDistributionCdf(double t, double df);
// t with 1 - TDistributionCdf(t, df) = p for 0 < p <= 0.5; -1 for other p.
double TQuantile(double p, double df);
double TQuantile999(double p);
// t >= 0 whose two-sided tail is 2p, by bisection; negated when p < 0.5.
double TQuantileBisection(double p, double df);
double NormalQuantileByT(double p);
double ChiSquarePApprox(double x, double df);
double ChiSquarePValue(double x, double df);
double ChiSquareCdf(double x, double df);
double ChiSquareCdfSeries(double x, double df);
double FTestP(double variance1, double variance2, int df1, int df2, int largerOnTop);

// Gamma and beta functions beneath them.
double LogGamma(double x);
double GammaPSeries(double a, double x, double& logGammaA);
double GammaQContinuedFraction(double a, double x, double& logGammaA);
double GammaQ(double a, double x);
double IncompleteBeta(double a, double b, double x);
double IncompleteBetaContinuedFraction(double a, double b, double x);

// Tests.
// One-tailed p of r from n cases; -1 for fewer than 3 cases.
double CorrelationPValue(double r, double n);
// CorrelationPValue from the incomplete beta function: some hundred
// operations where the series takes n / 2 terms, and never further from it
// than kCorrelationPValueEstimateError.
double CorrelationPValueEstimate(double r, double n);
inline constexpr double kCorrelationPValueEstimateError = 1e-9;
double FisherZ(double r);
double CompareCorrelations(double r1, double n1, double r2, double n2);
double CompareDependentCorrelations(double rBC, double rAB, double rAC, double n);
// Two-sided p of the difference of two shares: the exact test up to 1,000
// cases, the normal approximation (a t series of 45,000 terms) above. work,
// when given, hears the terms summed; once it says stop the p is not to be
// used.
double FisherExactTest(double n1, double n2, double p1, double p2, WorkPoll* work = nullptr);
double FisherExactFromRates(double n1, double n2, double p1, double p2);
double PooledVariance(double n1, double sd1, double n2, double sd2);

struct TTestSummary {
    double t = 0;
    int df = 0;
    double pTwoSided = 0;
    double pOneSided = 0;
};
TTestSummary TwoSampleTTestFromSummary(double n1, double sd1, double mean1, double n2, double sd2, double mean2);

// Counting probabilities.
double Factorial(int n);
double LogFactorial(int n);
double BinomialCoefficient(double n, double k);
double BinomialCoefficientByProducts(double n, double k);
double BinomialProbability(double n, double k, double p);
double HypergeometricProbability(double N, double K, double n, double m);
double LogHypergeometricProbability(int a, int b, int c, int d);
double FisherTableProbability(int a, int b, int c, int d);
double PoissonProbability(double a, double b, int k);

// Small functions.
double AbsValue(double x);
double AbsMagnitude(double x);
float AbsFloat(float x);
double RoundHalfUp(double x);
int RoundToInt(double x);
bool IsInteger(double x);
bool IsEven(double x);
double FmodGuarded(double a, double b);
double Tanh(double x);
double Exp(double x);
double Log(double x);
double Pow(double x, double y);
int RowMajorIndex(int a, int b, int c);
bool IsNumberChar(char c);

// Receives one report line; warning is true for a warning line, false for a result line.
using ReportLineWriter = std::function<void(const std::string& line, bool warning)>;

// Minimum and range of the values; rescales them to 0..1 when the range is
// not 0, and reports the data range through the writer when one is given.
void CheckDataRange(double* values, int count, double& minimum, double& range, const ReportLineWriter& report);
