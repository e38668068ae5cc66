// Shift and unit invariance: each analysis on a realistic series pair (and
// questionnaire items), and on the data + 1e6, + 1e9, * 1e-6 and * 1e6. A
// shift changes no SD, r, t or p; a change of units scales them in a known
// way. Every value on transformed data keeps, against that law applied to
// its value on the data as they are, at least the digits R keeps on the same
// data less one (data/make_invariance_reference.R, which also gives R's
// value on the data as they are). Where the exact statistic of the
// transformed data as stored keeps fewer digits than R (R's rounding of a
// mean can hide what the rounding of the shifted data changes), those less
// one (data/make_invariance_exact_reference.py).

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

#include "complexity/bds_test.h"
#include "dimension/lyapunov_estimators.h"
#include "numeric/fixture_reader.h"
#include "numeric/kernels_descriptive.h"
#include "numeric/kernels_moving_windows.h"
#include "numeric/kernels_sample_tests.h"
#include "numeric/kernels_spectra.h"
#include "numeric/kernels_transforms.h"
#include "scaling/reliability_fixture.h"
#include "stats/paired_and_anova.h"

namespace {

using Transform = std::function<double(double)>;

const struct {
    const char* name;
    double shift, scale;
} kTransforms[] = {{"+1e6", 1e6, 1}, {"+1e9", 1e9, 1}, {"*1e-6", 0, 1e-6}, {"*1e6", 0, 1e6}};

// How a value follows the data: not at all, like a location, like a spread,
// like a variance, like the log of a spread.
enum class Law { kSame, kLocation, kSpread, kVariance, kLogOfSpread };

double ApplyLaw(double v, Law law, int t)
{
    switch (law) {
    case Law::kLocation:
        return v * kTransforms[t].scale + kTransforms[t].shift;
    case Law::kSpread:
        return v * kTransforms[t].scale;
    case Law::kVariance:
        return v * kTransforms[t].scale * kTransforms[t].scale;
    case Law::kLogOfSpread:
        return v + std::log(kTransforms[t].scale);
    default:
        return v;
    }
}

Series Transformed(const Series& s, int t)
{
    Series out(s);
    for (double& v : out)
        v = kTransforms[t].shift != 0 ? v + kTransforms[t].shift : v * kTransforms[t].scale;
    return out;
}

// Digits kept: the largest error against the largest expected value, as a
// log relative error capped at 15.
double Kept(const Series& got, const Series& want)
{
    double error = 0, size = 0;
    for (std::size_t i = 0; i < want.size(); ++i) {
        error = std::max(error, std::fabs(got.at(i) - want[i]));
        size = std::max(size, std::fabs(want[i]));
    }
    if (error == 0)
        return 15;
    return std::min(15.0, -std::log10(error / size));
}

class Reference {
public:
    Reference()
    {
        ForEachFixtureLine("invariance_reference.txt", [this](const std::string& key, std::istream& in, std::istream&) {
            if (key == "value" || key == "kept") {
                std::string name;
                in >> name;
                (key == "value" ? values_ : kept_)[name] = ReadNumbers(in);
            } else {
                data_[key] = ReadNumbers(in);
            }
        });
        ForEachFixtureLine("invariance_exact_reference.txt", [this](const std::string&, std::istream& in,
                                                                    std::istream&) {
            std::string name;
            in >> name;
            keptExactly_[name] = ReadNumbers(in);
        });
    }
    const Series& Data(const std::string& key) const { return data_.at(key); }
    const Series& Value(const std::string& name) const { return values_.at(name); }
    const Series& KeptByR(const std::string& name) const { return kept_.at(name); }
    // The digits to keep under transform t: R's, or the exact statistic's
    // where it keeps fewer.
    double Kept(const std::string& name, int t) const
    {
        const double byR = KeptByR(name).at(static_cast<std::size_t>(t));
        const auto exact = keptExactly_.find(name);
        return exact == keptExactly_.end() ? byR : std::min(byR, exact->second.at(static_cast<std::size_t>(t)));
    }

private:
    std::map<std::string, Series> data_, values_, kept_, keptExactly_;
};

// Checks one analysis of the series pair x, y (or of one series as both):
// R's value on the data as they are, then each transform against the law.
void ExpectInvariance(const Reference& ref, const std::string& name, Law law,
                      const std::function<Series(const Series&, const Series&)>& analysis, double tolerance,
                      const std::string& series = "")
{
    const Series& x = ref.Data(series.empty() ? "x" : series);
    const Series& y = ref.Data(series.empty() ? "y" : series);
    const Series base = analysis(x, y);
    const Series& expected = ref.Value(name);
    ASSERT_EQ(base.size(), expected.size()) << name;
    for (std::size_t i = 0; i < base.size(); ++i)
        EXPECT_NEAR(base[i], expected[i], tolerance * std::max(1.0, std::fabs(expected[i]))) << name << " " << i;
    for (int t = 0; t < 4; ++t) {
        Series want(base);
        for (double& v : want)
            v = ApplyLaw(v, law, t);
        const Series got = analysis(Transformed(x, t), Transformed(y, t));
        const double digits = ref.Kept(name, t);
        EXPECT_GE(Kept(got, want), digits - 1) << name << " " << kTransforms[t].name << ": " << got.at(0)
                                               << " against " << want.at(0) << ", " << digits << " digits to keep";
    }
}

TEST(ShiftAndScaleInvariance, AnalysesKeepTheirValueUnderShiftAndChangeOfUnits)
{
    using K = DescriptiveStatisticsKernels;
    const Reference ref;
    const auto describe = [](const Series& x) { return K::Describe(x, -1, -1, 0, 0.0); };
    const auto paired = [](const Series& x, const Series& y) {
        return PairedAndAnova::PairedTTest(x, y, std::nullopt, std::nullopt);
    };
    const auto line = [](const Series& x) {
        Series t(x.size());
        for (std::size_t i = 0; i < t.size(); ++i)
            t[i] = static_cast<double>(i + 1);
        return K::Regress(t, x, -1, -1, 0, 0.0, 0, 0);
    };
    const struct {
        const char* name;
        Law law;
        std::function<Series(const Series&, const Series&)> analysis;
        double tolerance = 1e-10;  // against R's value on the data as they are
    } analyses[] = {
        {"mean", Law::kLocation, [&](const Series& x, const Series&) { return Series{describe(x).meanX}; }},
        {"sd", Law::kSpread, [&](const Series& x, const Series&) { return Series{describe(x).sdX}; }},
        {"pearson_r", Law::kSame,
         [](const Series& x, const Series& y) { return Series{K::Regress(x, y, -1, -1, 0, 0.0, 0, 0).r}; }},
        {"lagged_r", Law::kSame,
         [](const Series& x, const Series& y) {
             Series leading(x), following(y);
             SpectrumKernels::CrossCorrelation(leading, following, -1, -1, 7, 0, 0.0);
             return leading;
         }},
        {"paired_r", Law::kSame, [&](const Series& x, const Series& y) { return Series{paired(x, y).r}; }},
        {"paired_t", Law::kSame, [&](const Series& x, const Series& y) { return Series{paired(x, y).t}; }},
        {"paired_p", Law::kSame, [&](const Series& x, const Series& y) { return Series{paired(x, y).pOneTailed}; }},
        {"z", Law::kSame,
         [](const Series& x, const Series&) {
             Series z(x);
             ColumnTransformKernels::ZTransform(z, -1, -1, 0, 0.0, 0);
             return z;
         }},
        // The normal distribution is the t distribution with 999 degrees of
        // freedom, whose series takes pi to nine decimals.
        {"ks_p", Law::kSame,
         [](const Series& x, const Series&) { return Series{SampleTestKernels::KsNormalityTest(x)}; }, 1e-8},
        {"bds_w", Law::kSame,
         [](const Series& x, const Series&) { return Series{BDSValue(x, 0.5, 2), BDSValue(x, 1.0, 2)}; }},
        {"gradient_slope", Law::kSpread, [&](const Series& x, const Series&) { return Series{line(x).slope}; }},
        {"gradient_intercept", Law::kLocation,
         [&](const Series& x, const Series&) { return Series{line(x).intercept}; }},
        {"gradient_r", Law::kSame, [&](const Series& x, const Series&) { return Series{line(x).r}; }},
        // The autocorrelation command's lags 0 .. N / 2.
        {"autocorrelation", Law::kSame,
         [](const Series& x, const Series&) {
             Series r;
             SpectrumKernels::AutoCorrelation(x, x, r, static_cast<unsigned>(x.size() / 2));
             return r;
         }},
        // "Berechnungen Abschnittsweise": SD of windows of 20 values moving by 5.
        {"moving_sd", Law::kSpread,
         [](const Series& x, const Series&) {
             Series sd;
             MovingWindowKernels::SectionStatistic(x, sd, 20, 2, 1, 0, 0, 0.0, 0, 5);
             return sd;
         }},
        {"autocorrelation_spectrum", Law::kVariance,
         [](const Series& x, const Series&) {
             Series spectrum;
             SpectrumKernels::AutocorrelationSpectrum(x, spectrum);
             return spectrum;
         }},
    };
    for (const auto& a : analyses)
        ExpectInvariance(ref, a.name, a.law, a.analysis, a.tolerance);
}

// The nearest-neighbour divergence as the script's "Rosenstein" runs it
// (no bounds on the separation, the line over steps 0 to 7) on a Henon
// series: the exponent and r stay, the divergence curve moves by the log of
// the factor of a change of units.
TEST(ShiftAndScaleInvariance, NearestNeighbourDivergenceInAnyUnits)
{
    const Reference ref;
    NearestNeighbourSettings s;  // dimension 2, delay 1, spacing 1, window 10, 20 steps
    s.minimumScaling = 0;
    s.maximumScaling = 8;
    s.fit.suppressFirstSection = true;
    const auto run = [&](const Series& x, Series& curve) {
        curve = x;
        double r = 0;
        const double lle = LleNearestNeighbourDivergence(curve, s, r, nullptr, false);
        return Series{lle, r};
    };
    Series curve;
    ExpectInvariance(
        ref, "rosenstein", Law::kSame, [&](const Series& x, const Series&) { return run(x, curve); }, 1e-10,
        "henon");
    ExpectInvariance(
        ref, "rosenstein_curve", Law::kLogOfSpread,
        [&](const Series& x, const Series&) {
            run(x, curve);
            return curve;
        },
        1e-10, "henon");
}

// Cronbach's alpha from the reliability dialog, with the fourth item recoded
// as 6 - x after the transform, as a user would run it on rescaled answers.
class ReliabilityInvariance : public ReliabilityTest {};

TEST_F(ReliabilityInvariance, AlphaKeepsItsValueUnderShiftAndChangeOfUnits)
{
    using R = Reliability;
    const Reference ref;
    // A new dialog for each transform (several may be open): its alpha as
    // the report prints it and as the double behind it.
    const auto alpha = [&](int t) {
        for (int k = 1; k <= 6; ++k) {
            const Series& item = ref.Data("item" + std::to_string(k));
            Put(k, "item" + std::to_string(k), t < 0 ? item : Transformed(item, t));
        }
        Open();
        for (int i = 0; i < 6; ++i)
            Pick(R::kInclusionList, i);
        Pick(R::kRecodeList, 3);
        Type(R::kRecodeFactor, "6");
        Press(R::kAlpha);
        Press(R::kStart);
        const double a = dialog->CronbachAlpha(0, 1);
        EXPECT_EQ(NumbersAfter(Result(), "Alpha (i=6, n=80) = ").at(0), std::stod(F("%f", a))) << t;
        return a;
    };
    const double base = alpha(-1);
    EXPECT_NEAR(base, ref.Value("alpha").at(0), 1e-10);
    for (int t = 0; t < 4; ++t) {
        const double byR = ref.KeptByR("alpha").at(t);
        const double a = alpha(t);
        EXPECT_GE(Kept({a}, {base}), byR - 1) << kTransforms[t].name << ": " << a << ", R keeps " << byR << " digits";
    }
}

}  // namespace
