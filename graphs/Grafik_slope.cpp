// The slope overlay of the time-series graph: the chord of the drawn series,
// up to three breakpoints of largest distance from the chords, and the
// regression slope and correlation of each piece.

#include <cmath>
#include <cstdio>

#include "graphs/Grafik.h"
#include "numeric/TDataVerwaltenNew.h"
#include "numeric/missing_value.h"
#include "platform/draw/device_context.h"

namespace {

// The position i with s < i < e farthest from the line through (s, v[s]) at
// the angle a (a later position replaces an earlier one only when strictly
// farther); 0 when none lies off the line. Missing values are never breakpoints.
long long Breakpoint(const Series& v, long long s, long long e, double a)
{
    long long best = 0;
    double bestDistance = 0;
    const double c = std::cos(a), t = std::sin(a) / std::cos(a);
    for (long long i = s + 1; i < e; ++i) {
        if (IsMissing(v[i]))
            continue;
        const double d = std::fabs(c * (v[i] - v[s] - (i - s) * t));
        if (d > bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}

double Angle(double rise, double run) { return std::asin(rise / std::sqrt(rise * rise + run * run)); }

}  // namespace

std::vector<std::string> Grafik::SlopeTexts(const Series& v, SlopeBreakpoints* points)
{
    std::vector<std::string> texts;
    const long long n = static_cast<long long>(v.size());
    // The pieces end at valid values: the first and the last valid one.
    long long first = 0, last = n - 1;
    while (first < n && IsMissing(v[first]))
        ++first;
    while (last > first && IsMissing(v[last]))
        --last;
    SlopeBreakpoints p;
    p.first = first;
    p.last = last;
    if (last - first < 1) {
        if (points)
            *points = p;
        return texts;
    }
    p.a = Breakpoint(v, first, last, Angle(v[last] - v[first], static_cast<double>(n)));
    if (p.a == 0)
        p.a = first;
    p.b = Breakpoint(v, first, p.a, Angle(v[p.a] - v[first], static_cast<double>(p.a)));

    Series positions(static_cast<std::size_t>(n));
    for (long long i = 0; i < n; ++i)
        positions[i] = static_cast<double>(i);
    auto piece = [&](long long from, long long to, bool fromZero) {
        // An empty piece has no regression: its r is the not-computed 9.99.
        const StatRecord r = from < to ? TDataVerwaltenNew::Regress(positions, v, static_cast<int>(from),
                                                                    static_cast<int>(to), 0, 0.0, 0, 0)
                                       : StatRecord{};
        char text[200];
        if (fromZero)
            std::snprintf(text, sizeof text, "%f (%f) 0-%lli", r.slope, r.r, to);
        else
            std::snprintf(text, sizeof text, "%f (%f) %lli-%lli", r.slope, r.r, from, to);
        texts.push_back(text);
        return r.r;
    };
    piece(0, n, true);
    const double rFirst = piece(0, p.b, false);
    const double rSecond = piece(p.b, p.a, false);
    piece(p.a, n, false);
    if (rFirst > rSecond) {
        p.c = Breakpoint(v, p.b, p.a, Angle(v[p.a] - v[p.b], static_cast<double>(p.a - p.b)));
        if (p.c == 0)
            p.c = p.b;
        p.hasC = true;
        piece(p.b, p.c, false);
        piece(p.c, p.a, false);
    }
    if (points)
        *points = p;
    return texts;
}

void Grafik::DrawSlopeOverlay(platform::DC& dc)
{
    if (!slopeOverlay)
        return;
    const Series& v = gGraphDrawnSeries;
    // Computed again only when the drawn series changed (always for one of unknown origin).
    const DrawnSeriesKey key = DrawnKey();
    if (!slopeValid || key.series == 0 || !(key == slopeSeries)) {
        slopeTexts = SlopeTexts(v, &slopePoints);
        slopeSeries = key;
        slopeValid = true;
    }
    const SlopeBreakpoints& p = slopePoints;
    const std::vector<std::string>& texts = slopeTexts;
    if (p.last - p.first < 1)
        return;
    const platform::Pen previous = dc.SelectPen(kMarkPen);
    auto at = [&](long long i) { return std::pair<double, double>{X(i - settings.xFirst), Y(v[i])}; };
    auto line = [&](long long from, long long to) {
        const auto a = at(from), b = at(to);
        MovePen(dc, a.first, a.second);
        DrawLineTo(dc, b.first, b.second);
    };
    line(p.first, p.last);
    line(p.first, p.a);
    line(p.first, p.b);
    line(p.a, p.b);
    if (p.hasC) {
        line(p.b, p.c);
        line(p.a, p.c);
    }
    dc.SetTextAlign(platform::TextAlign::kLeft | platform::TextAlign::kTop);
    for (std::size_t k = 0; k < texts.size(); ++k)
        TextAt(dc, settings.plotLeft + 10, 20.0 * (k + 1), texts[k]);
    dc.SelectPen(previous);
}
