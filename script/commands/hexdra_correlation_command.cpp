// The script command "Hexdra__": how the correlation of x (data set 1) with
// y (data set 2) depends on a time code (data set 3). x is standardised per
// time point; the overall and per-time correlations, the regressions of the
// per-time slopes and Fisher z values on time, a homogeneity test of the
// per-time correlations and comparisons of the overall, rebuilt, first and
// last correlations go to the run text file; data sets 6 to 8 keep the time
// points, slopes and z values.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "numeric/checked_integer.h"
#include "numeric/TDataVerwaltenNew.h"
#include "numeric/distributions.h"
#include "numeric/mean_deviation.h"
#include "numeric/missing_value.h"
#include "numeric/stat_record.h"
#include "script/ScriptRun.h"
#include "script/commands/command_families.h"
#include "script/commands/hexdra_time_points.h"
#include "script/script_data_sets.h"
#include "script/script_keyword_table.h"

namespace {

struct Correlation {
    double r = kNotComputedCorrelation;
    double n = 0;
    double slope = 0;
    double intercept = 0;
    bool Computed() const { return r != kNotComputedCorrelation; }
};

// The pair set's correlation: the y values as the kernel's x, the x values
// as its y, so slope and intercept are those of x on y.
Correlation Correlate(const Series& xs, const Series& ys)
{
    const StatRecord s = TDataVerwaltenNew::Regress(ys, xs, -1, -1, 0, 0.0, 0, 0);
    return {s.r, s.n, s.slope, s.intercept};
}

void WriteBlock(ScriptRun& run, const Correlation& c, bool withZ)
{
    if (!c.Computed()) {
        run.Writef("r = not computable (p = not computable)%s\r\na = not computable\r\nb = not computable\r\n"
                   "n = %.0lf\r\n",
                   withZ ? " (Z = not computable)" : "", c.n);
        return;
    }
    const double p = CorrelationPValue(c.r, c.n);
    if (withZ)
        run.Writef("r = %lf (p = %.5lf) (Z = %lf)\r\n", c.r, p, FisherZ(c.r));
    else
        run.Writef("r = %lf (p = %.5lf)\r\n", c.r, p);
    run.Writef("a = %lf\r\n", c.slope);
    run.Writef("b = %lf\r\n", c.intercept);
    run.Writef("n = %.0lf\r\n", c.n);
}

// Comparisons need more than three cases on each side and two correlations.
void WriteComparison(ScriptRun& run, const char* format, bool computable, double p)
{
    if (!computable) {
        std::string text = format;
        text.replace(text.find("%lf"), 3, "not computable");
        run.Write(text);
        return;
    }
    run.Writef(format, p);
}

void HexdraCorrelations(ScriptRun& run)
{
    const int commandLine = run.LineNumber();
    run.Write("\r\nHexdra\r\n");
    Series& x = ScriptDataSet(1);
    const Series& y = ScriptDataSet(2);
    const Series& codes = ScriptDataSet(3);
    Series& xs = ScriptDataSet(4);
    Series& ys = ScriptDataSet(5);
    Series& times = ScriptDataSet(6);
    Series& slopes = ScriptDataSet(7);
    Series& zs = ScriptDataSet(8);
    const std::size_t n = std::min({x.size(), y.size(), codes.size()});
    times.clear();
    slopes.clear();
    zs.clear();

    const StatRecord range = TDataVerwaltenNew::Describe(codes, -1, -1, 0, 0.0);
    // Time codes are counted in longs; a code beyond them ends the run
    // like a span that is too wide.
    if (range.n > 0 && !(FitsTruncated<long>(range.minX) && FitsTruncated<long>(range.maxX))) {
        char note[160];
        const double beyond = FitsTruncated<long>(range.minX) ? range.maxX : range.minX;
        std::snprintf(note, sizeof note, "Line %i: Hexdra__: time code %.4g is too large\r\n", commandLine, beyond);
        run.Abort(note);
        return;
    }
    const long tmin = range.n > 0 ? static_cast<long>(range.minX) : 0;
    const long tmax = range.n > 0 ? static_cast<long>(range.maxX) : -1;
    if (range.n > 0 && tmax - tmin >= kMostHexdraTimePoints) {
        char note[120];
        std::snprintf(note, sizeof note, "Line %i: Hexdra__: time codes span %li values (at most %li)\r\n",
                      commandLine, tmax - tmin + 1, kMostHexdraTimePoints);
        run.Abort(note);
        return;
    }
    const auto of = [&](std::size_t r, long t) {
        return !IsMissing(codes[r]) && static_cast<long>(std::trunc(codes[r])) == t;
    };

    for (long t = tmin; t <= tmax; ++t) {
        xs.clear();
        for (std::size_t r = 0; r < n; ++r)
            if (of(r, t) && !IsMissing(x[r]))
                xs.push_back(x[r]);
        const StatRecord s = TDataVerwaltenNew::Describe(xs, -1, -1, 0, 0.0);
        for (std::size_t r = 0; r < n; ++r)
            if (of(r, t) && !IsMissing(x[r]))
                x[r] = StorableValue(DeviationFrom(x[r], MeanOfX(s)) / s.sdX);
        run.Writef("\r\nZ-Transformation für %li:\r\n", t);
        run.Writef("if(t=%li) ??z = (?? - %lf ) / %lf .\r\nEXECUTE .\r\n", t, s.meanX, s.sdX);
    }

    // Pairs of the cases a rule takes, with x and y valid.
    const auto pairs = [&](auto takes) {
        xs.clear();
        ys.clear();
        for (std::size_t r = 0; r < n; ++r)
            if (takes(r) && !IsMissing(x[r]) && !IsMissing(y[r])) {
                xs.push_back(x[r]);
                ys.push_back(y[r]);
            }
        return Correlate(xs, ys);
    };

    run.Write("\r\nKorrelation über alles:\r\n");
    const Correlation all = pairs([](std::size_t) { return true; });
    WriteBlock(run, all, false);

    double k = 0, T = 0, S = 0, Q = 0;
    Correlation first, last, firstLast;
    for (long t = tmin; t <= tmax; ++t) {
        const Correlation c = pairs([&](std::size_t r) { return of(r, t); });
        run.Writef("\r\nKorrelation über %li:\r\n", t);
        WriteBlock(run, c, true);
        times.push_back(static_cast<double>(t));
        // A time point without a correlation stays out of the sums.
        if (c.Computed()) {
            const double z = FisherZ(c.r);
            slopes.push_back(c.slope);
            zs.push_back(z);
            k += 1;
            T += c.n;
            S += z * (c.n - 3);
            Q += z * z * (c.n - 3);
        } else {
            slopes.push_back(kMissingValue);
            zs.push_back(kMissingValue);
        }
        if (t == tmin)
            first = c;
        if (t == tmax) {
            last = c;
            xs.clear();
            ys.clear();
            for (std::size_t r = 0; r < n; ++r) {
                if (IsMissing(x[r]))
                    continue;
                if (of(r, tmin))
                    xs.push_back(x[r]);
                if (of(r, tmax))
                    ys.push_back(x[r]);
            }
            firstLast = Correlate(xs, ys);
        }
    }

    const Correlation parameters = Correlate(slopes, times);
    run.Write("\r\nKorrelation über Parameter:\r\n");
    WriteBlock(run, parameters, false);
    if (parameters.Computed())
        run.Writef("\r\n***************************\r\ncompute m? = skala?z * (%lf + t * %lf) .\r\nexecute.\r\n\r\n",
                   parameters.intercept, parameters.slope);

    const Correlation change = Correlate(zs, times);
    run.Write("\r\nKorrelation über die Veränderung der Korrelation:\r\n");
    WriteBlock(run, change, false);

    // The rebuilt pairs, from the fitted change of the correlation.
    xs.clear();
    ys.clear();
    if (change.Computed())
        for (std::size_t r = 0; r < n; ++r)
            if (!IsMissing(x[r]) && !IsMissing(y[r]) && !IsMissing(codes[r])) {
                xs.push_back(x[r] * (codes[r] * change.slope + change.intercept));
                ys.push_back(y[r]);
            }

    run.Write("\r\nChi-Test auf gleiche Korrelationen:\r\n");
    const double fg = k - 1;
    if (T - 3 * k > 0 && fg >= 1) {
        const double chi = Q - S * S / (T - 3 * k);
        run.Writef("chi = %lf, FG = %.0lf (p = %.5lf)\r\n\r\n", chi, fg, 1 - ChiSquareCdf(chi, fg));
    } else {
        run.Writef("chi = not computable, FG = %.0lf (p = not computable)\r\n\r\n", fg);
    }

    const Correlation rebuilt = Correlate(xs, ys);
    run.Write("\r\nKorrelation Neu über alles:\r\n");
    WriteBlock(run, rebuilt, false);

    const auto comparable = [](const Correlation& a, const Correlation& b) {
        return a.Computed() && b.Computed() && a.n > 3 && b.n > 3;
    };
    const auto compare = [&](const Correlation& a, const Correlation& b) {
        return comparable(a, b) ? CompareCorrelations(a.r, a.n, b.r, b.n) : 0.0;
    };
    WriteComparison(run, "\r\nro vs. rm p1-seitig: %lf\r\n", comparable(all, rebuilt), compare(all, rebuilt));
    WriteComparison(run, "ro vs. r1 p1-seitig: %lf\r\n", comparable(all, first), compare(all, first));
    WriteComparison(run, "ro vs. r5 p1-seitig: %lf\r\n", comparable(all, last), compare(all, last));
    WriteComparison(run, "r1 vs. r5 p1-seitig: %lf\r\n\r\n\r\n", comparable(first, last), compare(first, last));
    const bool dependent = first.Computed() && last.Computed() && firstLast.Computed() && firstLast.n > 3;
    WriteComparison(run, "\r\nr1 vs. r5 UNABHÄNGIG p1-seitig: %lf\r\n\r\n\r\n", dependent,
                    dependent ? CompareDependentCorrelations(firstLast.r, first.r, last.r, firstLast.n) : 0.0);
}

}  // namespace

void RegisterHexdraCorrelationCommand(ScriptKeywordTable& table)
{
    table.Set("Hexdra__", HexdraCorrelations);
}
