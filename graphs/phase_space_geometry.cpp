#include "graphs/phase_space_geometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "numeric/checked_integer.h"
#include "numeric/kernel_range.h"
#include "numeric/missing_value.h"

namespace {

// Layout units under the x axis (line C) that its ticks and value labels
// take: ticks to C + 55, then a label line of 15 pixels and some room.
constexpr double kBelowXAxis = 55 + 40;

}  // namespace

PhaseLayout PhaseSpaceLayout(bool threeD, int windowWidth, int windowHeight)
{
    PhaseLayout l;
    // C grows as 1008 k in the plane and about 912 k in space; the labels
    // under it must end inside the window (layout = twice the pixels).
    const double byWidth = windowWidth / 556.0;
    const double byHeight = (2.0 * windowHeight - kBelowXAxis) / (threeD ? 912.0 : 1008.0);
    l.k = std::max(0.0, std::min(byWidth, byHeight));
    if (!threeD) {
        l.A = l.B = static_cast<int>(150 * l.k);
        l.d = static_cast<int>(858 * l.k);
        l.C = l.B + l.d;
        return l;
    }
    const int near = static_cast<int>(150 * l.k);
    const int far = static_cast<int>(658 * l.k);
    l.d = far - near;
    l.A = static_cast<int>(10 * l.k) + 150;
    l.B = near + l.d / 2;
    l.C = far + l.d / 2;
    return l;
}

PhaseBounds PhaseSpaceBounds(const Series& series, double adjustMin, double adjustMax, int d)
{
    PhaseBounds b;
    // The fields of the workspace's description that the figure needs, in
    // one lean pass with the same running sum; the extremes start from the
    // largest double so that data beyond any fixed bound still count.
    double minimum = std::numeric_limits<double>::max(), maximum = -minimum, sum = 0;
    std::int64_t n = 0;
    for (double x : series)
        if (IsTaken(x, 0, 0.0)) {
            sum += x;
            if (x > maximum)
                maximum = x;
            if (x < minimum)
                minimum = x;
            ++n;
        }
    b.validCount = n;
    if (n <= 0)
        return b;
    b.hi = std::ceil(maximum) + adjustMax;
    b.lo = std::floor(minimum) + adjustMin;
    b.mean = sum / static_cast<double>(n);
    b.centre = (b.hi + b.lo) / 2;
    b.drawable = b.hi > b.lo && std::isfinite(b.hi - b.lo);
    if (b.drawable)
        b.scaleF = d / (b.hi - b.lo);
    return b;
}

double PhaseValue(const Series& series, std::int64_t i)
{
    if (i < 0 || i >= static_cast<std::int64_t>(series.size()))
        return kMissingValue;
    const double v = series[static_cast<std::size_t>(i)];
    return IsFiniteValue(v) ? v : kMissingValue;
}

PhaseRotation::PhaseRotation(Point3D a)
    : cx_(std::cos(a.x)), sx_(std::sin(a.x)), cy_(std::cos(a.y)), sy_(std::sin(a.y)), cz_(std::cos(a.z)),
      sz_(std::sin(a.z))
{
}

Point3D PhaseRotation::Turn(double x, double y, double z) const
{
    const double x1 = x;
    const double y1 = cx_ * y - sx_ * z;
    const double z1 = cx_ * z + sx_ * y;
    const double x2 = cy_ * x1 + sy_ * z1;
    const double z2 = cy_ * z1 - sy_ * x1;
    Point3D r;
    r.x = cz_ * x2 - sz_ * y1;
    r.y = cz_ * y1 + sz_ * x2;
    r.z = z2;
    return r;
}

namespace {

Point3D PlaneAngles(const PhaseViewSettings& s)
{
    Point3D a;
    a.z = s.rotation.z;
    return a;
}

// 203 - floor(200 floor(depth - lo) / ceil(hi - lo)), kept inside int.
int ShadeOf(double depth, double lo, double hi)
{
    const double shade = 203 - std::floor(200 * std::floor(depth - lo) / std::ceil(hi - lo));
    constexpr double kLow = std::numeric_limits<int>::min(), kHigh = std::numeric_limits<int>::max();
    if (!(shade >= kLow))
        return std::numeric_limits<int>::min();
    return shade > kHigh ? std::numeric_limits<int>::max() : static_cast<int>(shade);
}

}  // namespace

PhaseProjector::PhaseProjector(const Series& series, const PhaseViewSettings& settings, const PhaseLayout& layout,
                               const PhaseBounds& bounds)
    : series_(series), settings_(settings), layout_(layout), bounds_(bounds), turn_(settings.rotation),
      planeTurn_(PlaneAngles(settings)), lag_(settings.lag)
{
}

ProjectedPoint PhaseProjector::Project(std::int64_t i, bool twoD, double pivot) const
{
    if (twoD)
        return ProjectPair(PhaseValue(series_, i), PhaseValue(series_, i + lag_), pivot);
    return ProjectTriple(PhaseValue(series_, i), PhaseValue(series_, i + lag_), PhaseValue(series_, i + 2 * lag_),
                         pivot, settings_.pixel || settings_.greyscale);
}

ProjectedPoint PhaseProjector::ProjectPair(double u, double v, double p) const
{
    ProjectedPoint out;
    if (IsMissing(u) || IsMissing(v))
        return out;
    const double lo = bounds_.lo, hi = bounds_.hi;
    if (settings_.swapTopBottom)
        v = lo + hi - v;
    if (settings_.swapLeftRight)
        u = lo + hi - u;
    if (settings_.swapXY)
        std::swap(u, v);
    const Point3D r = planeTurn_.Turn(u - p, v - p, 0);
    out.x = layout_.A + (r.x + p - lo) * bounds_.scaleF;
    out.y = layout_.C - (r.y + p - lo) * bounds_.scaleF;
    out.missing = 0;
    return out;
}

ProjectedPoint PhaseProjector::ProjectTriple(double u, double v, double w, double p, bool withShade) const
{
    ProjectedPoint out;
    if (IsMissing(u) || IsMissing(v) || IsMissing(w))
        return out;
    const double lo = bounds_.lo, hi = bounds_.hi;
    Point3D q = turn_.Turn(u - p, v - p, w - p);
    if (withShade) {
        const double depth = turn_.Turn(u, v, w).y;
        out.shade = ShadeOf(depth, lo, hi);
        out.nearFlag = depth <= p ? 1 : 0;
    }
    q.x += p;
    q.y += p;
    q.z += p;
    const Point3D s = ObliqueProjection(q);
    out.x = layout_.A + (s.x - lo) * bounds_.scaleF;
    out.y = layout_.C - (s.y - lo) * bounds_.scaleF;
    out.missing = 0;
    return out;
}

PotentialGridCounter::PotentialGridCounter(int grid, double A, double C, double cellWidth, double scaleF)
    : grid_(grid), xBounds_(std::size_t(grid) + 1), yBounds_(std::size_t(grid) + 1),
      negatedYBounds_(std::size_t(grid) + 1), counts_(std::size_t(grid) * std::size_t(grid), 0)
{
    for (int j = 0; j <= grid; ++j) {
        xBounds_[j] = A + j * cellWidth * scaleF;
        yBounds_[j] = C - j * cellWidth * scaleF;
        // Negating is exact: the y cells then rise like the x cells.
        negatedYBounds_[j] = -yBounds_[j];
    }
    xInverse_ = grid / (xBounds_[grid] - xBounds_[0]);
    yInverse_ = grid / (negatedYBounds_[grid] - negatedYBounds_[0]);
}

void PotentialGridCounter::CellsHolding(const std::vector<double>& bounds, double inverseWidth, double v, int& first,
                                        int& last)
{
    const int g = static_cast<int>(bounds.size()) - 1;
    first = 1;
    last = 0;
    if (!(v >= bounds[0] && v <= bounds[g]))
        return;
    // Estimate the cell, then let the bounds themselves decide: the same
    // comparisons as testing every cell, for the one or two cells that can
    // hold v.
    const double t = (v - bounds[0]) * inverseWidth;
    // Bounds of no width give t = 0 x inf, which is no number: cell 1.
    int c = SaturatedTo<int>(std::min(t, double(g - 1))) + 1;
    while (c > 1 && v < bounds[c - 1])
        --c;
    while (c < g && v > bounds[c])
        ++c;
    first = last = c;
    if (c > 1 && v <= bounds[c - 1])
        first = c - 1;
    if (c < g && v >= bounds[c])
        last = c + 1;
}

void PotentialGridCounter::Add(double x, double y)
{
    int x0, x1, y0, y1;
    CellsHolding(xBounds_, xInverse_, x, x0, x1);
    if (x0 > x1)
        return;
    CellsHolding(negatedYBounds_, yInverse_, -y, y0, y1);
    for (int cx = x0; cx <= x1; ++cx)
        for (int cy = y0; cy <= y1; ++cy)
            ++counts_[std::size_t(cx - 1) * grid_ + (cy - 1)];
}

std::int64_t PotentialGridCounter::Max() const
{
    std::int64_t m = 0;
    for (std::int64_t c : counts_)
        m = std::max(m, c);
    return m;
}

int PotentialGrey(std::int64_t count, std::int64_t max)
{
    if (count >= max)
        return 0;
    const double q = max / 6.0;
    const double c = static_cast<double>(count);
    if (c >= 5 * q)
        return 35;
    if (c >= 4 * q)
        return 70;
    if (c >= 3 * q)
        return 105;
    if (c >= 2 * q)
        return 140;
    if (c >= q)
        return 175;
    if (c >= q / 2)
        return 210;
    return 240;
}
