#include "numeric/kernels_curve_fits.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "numeric/TOutput.h"
#include "numeric/kernels_descriptive.h"
#include "numeric/least_squares.h"
#include "numeric/magnitude_scale.h"
#include "numeric/missing_value.h"
#include "numeric/polysim_fit.h"
#include "numeric/pumped_step.h"
#include "numeric/warning_message.h"

namespace {

// The report's fit keeps to order 8, which its heading names.
constexpr int kLargestReportOrder = 8;

// "%f" spells every digit of a coefficient: over 300 of them near the
// largest double.
std::string Format(const char* format, double value)
{
    const int length = std::snprintf(nullptr, 0, format, value);
    std::string text(static_cast<std::size_t>(std::max(length, 0)), '\0');
    std::snprintf(text.data(), text.size() + 1, format, value);
    return text;
}

}  // namespace

void CurveFitKernels::FitPolynomial(const Series& x, const Series& y, Series& result, int order)
{
    const int k = order;
    // Room only for an order the fit takes: a typed order of 1e9 must not
    // reserve gigabytes before it is refused.
    const bool takenOrder = k >= 2 && k <= kLargestFitOrder;
    bool degenerate = !takenOrder;
    // The fit and its values are passes over the whole series: a long one
    // runs while the windows are served.
    RunPumpedStep(y.size(), [&] {
        Series px, py;
        for (std::size_t i = 0; i < y.size(); ++i) {
            const double a = i < x.size() ? StorableValue(x[i]) : kMissingValue;
            const double b = StorableValue(y[i]);
            if (!IsMissing(a) && !IsMissing(b)) {
                px.push_back(a);
                py.push_back(b);
            }
        }
        const int count = static_cast<int>(px.size());
        Series coefficients(takenOrder ? static_cast<std::size_t>(k) : 0, 0.0);
        ScaledPolynomial fit;
        bool scaled = false;
        // The fitted values and r come from the centred form, which keeps
        // the digits of the spread that raw powers and fitted values
        // rounded to doubles far from 0 lose; the line's coefficients are
        // those of its own fit.
        if (takenOrder && count >= k) {
            scaled = FitScaledPolynomial(px.data(), py.data(), 0, count - 1, k, fit) == 0;
            if (k <= 2) {
                LeastSquaresFit(px.data(), py.data(), count, k, coefficients.data(), 0, count - 1);
            } else if (scaled) {
                const Series raw = fit.RawCoefficients();
                std::copy(raw.begin(), raw.end(), coefficients.begin());
            } else {
                coefficients[0] = py[0];
            }
        }
        degenerate = !takenOrder || std::all_of(coefficients.begin() + 1, coefficients.end(),
                                                [](double a) { return a == 0.0; });
        if (degenerate)
            return;
        Series fitted;
        fitted.reserve(x.size());
        for (double v : x) {
            if (IsMissing(v)) {
                fitted.push_back(kMissingValue);
                continue;
            }
            double value = 0.0;
            if (scaled) {
                value = fit.Evaluate(v);
            } else {
                for (std::size_t j = coefficients.size(); j-- > 0;)
                    value = value * v + coefficients[j];
            }
            fitted.push_back(StorableValue(value));
        }
        const double r = scaled ? fit.CorrelationWithCriterion(px.data(), py.data(), 0, count - 1)
                                : DescriptiveStatisticsKernels::Regress(y, fitted, -1, -1, 0, 0.0, 0, 0).r;
        result.insert(result.end(), fitted.begin(), fitted.end());
        result.push_back(r);
        result.insert(result.end(), coefficients.begin(), coefficients.end());
    });
    if (degenerate) {
        ShowWarningMessage("An error occured. Order of polynom has to be set down.");
        result.clear();
    }
}

void CurveFitKernels::PolynomialFitReport(Series& x, const Series& y, TOutput& report, int tableFlag, int order,
                                          double* coefficients)
{
    const int k = std::clamp(order, 2, kLargestReportOrder);
    static const char* const kZeroRow = "\t0\t0\t0\t0\t0\t0\t0\t0\t0";
    const StatRecord described = DescriptiveStatisticsKernels::Describe(y, -1, -1, 0, 0.0);
    const char* refusal = nullptr;
    if (static_cast<int>(y.size()) <= 2 * k)
        refusal = "\r\nTime series to short\r\n";
    else if (described.n < 1 || described.minX == described.maxX)
        refusal = "\r\nNo variance in data set\r\n";
    if (refusal) {
        SendCtrlEnd(report);
        report.AppendText(tableFlag ? kZeroRow : refusal);
        return;
    }
    if (x.empty())
        for (std::size_t i = 1; i <= y.size(); ++i)
            x.push_back(static_cast<double>(i));
    Series fit;
    FitPolynomial(x, y, fit, k);
    if (static_cast<int>(fit.size()) <= k)
        return;
    const std::size_t rIndex = fit.size() - static_cast<std::size_t>(k) - 1;
    std::string text = tableFlag ? Format("\t%0.4lf", fit[rIndex])
                                 : Format("Polynom of Order %.0f\r\n", k) + Format("%f\t", fit[rIndex]);
    for (int j = 0; j < k; ++j) {
        const double a = fit[rIndex + 1 + static_cast<std::size_t>(j)];
        text += Format(tableFlag ? "\t%0.4lf" : "\t%12f", a);
        if (coefficients)
            coefficients[j] = a;
    }
    if (!tableFlag)
        text += "\r\n\r\n";
    SendCtrlEnd(report);
    report.AppendText(text);
    SendCtrlEnd(report);
}

void CurveFitKernels::RunPolysimFit(const Series& x, const Series& y, Series& result, const double* coefficients,
                                    platform::Window* parent)
{
    if (std::min(x.size(), y.size()) >= 1)
        PolysimFit(x, y, result, parent, coefficients);
}
