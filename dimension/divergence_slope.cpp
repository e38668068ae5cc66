/*
 * Fits straight lines to a divergence curve and settles on one slope to return. A stretch given by
 * the caller is fitted directly; otherwise the curve is cut where it strays farthest from a chord,
 * each section gets its own regression, and a chain of rules picks among them. One fitting object
 * carries the curve and the optional report through the call, so the same steps run silently when
 * no report is wanted. Rows are written while the fit proceeds, so each way out has to close the
 * table it opened.
 */
#include "dimension/divergence_slope.h"

#include <algorithm>
#include <cmath>

#include "dimension/d2_text.h"
#include "numeric/checked_integer.h"
#include "numeric/TOutput.h"
#include "numeric/kernels_descriptive.h"
#include "platform/messages.h"
#include "platform/questions.h"

namespace {

// A fit over the steps a <= k < b. The choice between sections goes by cleaned, while r keeps the
// raw value for the section rows.
struct Section {
    int a = 0, b = 0;
    double slope = 0;
    double r = 0;        // as the regression gives it (9.99: not computed)
    double cleaned = 0;  // 0 when not computable or too short
};

// Keeps a reference to the curve, which must outlive the object. A null output turns Row and Line
// into no-ops.
class SlopeFit {
public:
    SlopeFit(const Series& y, TOutput* output, const DivergenceFitOptions& o)
        : y_(y), out_(o.report ? output : nullptr), minimum_(o.shortSections ? 3 : 5)
    {
    }

    Section Regress(int a, int b, bool row) const
    {
        Section s;
        s.a = a;
        s.b = b;
        StatRecord fit;
        // Steps outside the curve are skipped, but the section still reports the a and b it was
        // given.
        for (int k = std::max(a, 0); k < b && k < static_cast<int>(y_.size()); ++k)
            fit = DescriptiveStatisticsKernels::Accumulate(fit, 0, k, y_[k]);
        s.slope = fit.slope;
        s.r = fit.r;
        // Only the correlation is cleared. A section of 4 points under a minimum of 5 keeps its
        // slope but counts as having no fit.
        s.cleaned = (s.r > 2 || fit.n < minimum_ || a == b) ? 0 : s.r;
        if (row)
            Row(Printf("%f\t%f\t%i\t%i", s.slope, s.r, a, b));
        return s;
    }

    // The inner point of [a, b] farthest from its chord; 0 when it has none.
    int BreakPoint(int a, int b, double w) const
    {
        if (b - a < 2)
            return 0;
        const double rise = y_[b] - y_[a];
        const double hyp = std::sqrt(rise * rise + w * w);
        // w is the chord's horizontal extent and must be positive. The vertical offset from the
        // chord times cosPhi is the perpendicular distance: for the values 0, 2, 4, 4, 4 with w =
        // 4 the chord rises 1 per step, and step 2 wins with 2 * 0.707 = 1.41.
        const double sinPhi = rise / hyp, cosPhi = w / hyp;
        const double tanPhi = sinPhi / cosPhi;
        int best = 0;
        double farthest = -1;
        for (int k = a + 1; k < b; ++k) {
            const double d = std::fabs((y_[k] - y_[a]) - (k - a) * tanPhi) * cosPhi;
            // The strict comparison keeps the earliest of equally distant points.
            if (d > farthest) {
                farthest = d;
                best = k;
            }
        }
        return best;
    }

    void Row(const std::string& text, int kind = kTableData) const
    {
        if (out_)
            out_->TableRow(text, kind);
    }
    void Line(const std::string& text, int style) const
    {
        if (out_)
            out_->AppendStyled(text, style);
    }
    TOutput* Out() const { return out_; }

private:
    const Series& y_;
    TOutput* out_;
    int minimum_;
};

bool On(double threshold) { return threshold != -2; }

}  // namespace

double DivergenceSlope(const Series& y, TOutput* output, double& correlation, int& first, int& last,
                       const DivergenceFitOptions& options)
{
    const SlopeFit fit(y, output, options);
    if (fit.Out()) {
        SendCtrlEnd(*fit.Out());
        fit.Out()->AppendStyled("Geometric Slope", kReportSubheading);
    }
    // An unset 0 becomes -2, the one value that On takes as off.
    const double stopAbove = options.stopAbove == 0 ? -2 : options.stopAbove;
    const double stopBelow = options.stopBelow == 0 ? -2 : options.stopBelow;
    const int n = static_cast<int>(y.size());
    if (n > 0) {
        const double largest = *std::max_element(y.begin(), y.end());
        double tail = 0;
        const int from = std::max(0, n - 5);
        for (int k = from; k < n; ++k)
            tail += y[k];
        tail /= (n - from);
        // A last value equal to the maximum suggests the curve is still climbing. A flat curve
        // also brings up the warning.
        if (y[n - 1] == largest || tail > largest)
            fit.Line("<br>Maybe total divergence is not reached<br>", kReportWarning);
    }
    fit.Row("", kTableOpen);
    fit.Row("LLE(e)\tr\tMin Scaling\tMax Scaling", kTableHeader);

    auto meanOf = [&](int a, int b) {
        double sum = 0;
        int count = 0;
        for (int k = std::max(a, 0); k < b && k < n; ++k, ++count)
            sum += y[k];
        return count ? sum / count : 0.0;
    };
    if (first < last && last > 0) {
        Section s = fit.Regress(first, last, true);
        double r = s.r > 2 ? 0 : s.r;
        const double slope = s.r > 2 ? 0 : s.slope;
        // A mean of exactly 0, as from an all-zero stretch or one holding no points, is reported
        // with r = 1. first and last stay as the caller gave them.
        if (meanOf(first, last) == 0)
            r = 1;
        fit.Row("", kTableClose);
        correlation = r;
        return slope;
    }

    // f splits the whole curve and g splits the part before f. With n = 40, f = 20 and g = 6 the
    // sections are [0,6), [6,20) and [20,40).
    const int f = fit.BreakPoint(0, n - 1, n);
    const int g = fit.BreakPoint(0, f, f);
    Section whole = fit.Regress(0, n, false);
    if (meanOf(0, n) == 0)
        whole.cleaned = 1;
    fit.Row(Printf("%f\t%f\t0\t%i", whole.slope, whole.r, n));
    const Section s1 = fit.Regress(0, g, true);
    const Section s2 = fit.Regress(g, f, true);
    const Section lastSection = fit.Regress(f, n, true);

    auto thresholdBoxes = [&](double slope) {
        if (On(stopAbove) && slope >= stopAbove)
            platform::MessageBox(nullptr, "Extremly high values. Sorry.", "Warning",
                                 platform::MB_OK | platform::MB_ICONWARNING);
        if (On(stopBelow) && slope <= stopBelow)
            platform::MessageBox(nullptr, "Extremly small values. Sorry.", "Warning",
                                 platform::MB_OK | platform::MB_ICONWARNING);
    };
    if (options.oneSectionOnly) {
        const int a = options.suppressFirstSection ? g : 0;
        const Section s = fit.Regress(a, f, false);
        fit.Row("", kTableClose);
        fit.Line(Printf("LLE(e) = %f, r= %f (Section, %i-%i)\r\n", s.slope, s.cleaned, a, f), kReportResult);
        thresholdBoxes(s.slope);
        first = a;
        last = f;
        correlation = s.cleaned;
        // Without a positive correlation this section is not accepted: the table is opened again,
        // and the choice below overwrites first, last and correlation.
        if (s.cleaned > 0)
            return s.slope;
        fit.Row("", kTableOpen);
    }

    Section s3, s4;
    // When the first section fits better than the middle one, the middle is split at its own break
    // point. Otherwise s3 and s4 stay zero and cannot be picked for their correlation.
    if (std::fabs(s1.cleaned) > std::fabs(s2.cleaned)) {
        const int e = fit.BreakPoint(g, f, f - g);
        s3 = fit.Regress(g, e, true);
        s4 = fit.Regress(e, f, true);
    }
    Section c1 = s1, c2 = s2, c3 = s3, c4 = s4, cw = whole, cl = lastSection;
    // No correlation exceeds 1 in size, so such a value disqualifies its section.
    for (Section* s : {&c1, &c2, &c3, &c4, &cw, &cl})
        if (std::fabs(s->cleaned) > 1)
            s->cleaned = 0;
    Section chosen = c2;
    // The middle section is the default, and fit is weighed against length. With r = 0.81 over 16
    // steps against r = 1 over 9, 0.9 * 4 = 3.6 beats 3, so the slopes are averaged and the range
    // starts at the first section. The correlation remains that of the middle section.
    if (std::sqrt(std::fabs(c1.cleaned)) * std::sqrt(static_cast<double>(g)) >
        std::sqrt(std::fabs(c2.cleaned)) * std::sqrt(static_cast<double>(f - g))) {
        chosen.slope = (c1.slope + c2.slope) / 2;
        chosen.a = c1.a;
    }
    // A split middle replaces the choice above. Its steeper half is taken only if the first
    // section is steeper still, otherwise the flatter one: halves of 0.2 and 0.5 give 0.5 when the
    // first slope is 0.9, but 0.2 when it is 0.4.
    if (c3.cleaned != 0) {
        if (c4.slope > c3.slope)
            chosen = c1.slope > c4.slope ? c4 : c3;
        else
            chosen = c1.slope > c3.slope ? c3 : c4;
    }
    // Last resort: the largest positive correlation among all six fits. If none is positive, the
    // choice stands with correlation 0.
    if (chosen.cleaned == 0) {
        double best = 0;
        for (const Section* s : {&c1, &c2, &c3, &c4, &cw, &cl})
            if (s->cleaned > best) {
                best = s->cleaned;
                chosen = *s;
            }
    }
    // Cells are written as text: a break here would show as "<br>".
    fit.Row("LLE(e) Best\t \t \t", kTableHeader);
    fit.Row(Printf("%f\t%f\t%i\t%i", chosen.slope, chosen.cleaned, chosen.a, chosen.b));
    fit.Row("", kTableClose);
    if ((On(stopAbove) && chosen.slope >= stopAbove) || (On(stopBelow) && chosen.slope <= stopBelow)) {
        fit.Line(Printf("<br>%i - %i<br>", SaturatedTo<int>(c3.cleaned * 100), SaturatedTo<int>(c4.cleaned * 100)),
                 kReportWarning);
        const Section* all[4] = {&c1, &c2, &c3, &c4};
        for (int i = 0; i < 4; ++i)
            fit.Line(Printf("Curious - LLE(e) = %f, r= %f (%i. Section, %i-%i)<br>", all[i]->slope, all[i]->cleaned,
                            i + 1, all[i]->a, all[i]->b),
                     kReportWarning);
        thresholdBoxes(chosen.slope);
    }
    first = chosen.a;
    last = chosen.b;
    correlation = chosen.cleaned;
    return chosen.slope;
}
