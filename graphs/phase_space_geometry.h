#pragma once
// Geometry of the phase-space figure: where the plot lies for a window
// width, the data bounds and scale, the placing of a point (two- or
// three-dimensional, turned about a pivot, obliquely projected) and the
// cell counts and greys of the potential grid. Layout units: the screen
// shows a layout coordinate at half its value times the scale.

#include <cstdint>
#include <vector>

#include "graphs/phase_view_settings.h"
#include "numeric/projection3d.h"
#include "numeric/series.h"

struct PhaseLayout {
    double k = 1;  // scale of the layout made for a window 556 pixels wide
    int A = 150, B = 150, C = 1008, d = 858;
};

// The layout follows the window width, and shrinks further when the window
// is too low for the value labels under the x axis.
PhaseLayout PhaseSpaceLayout(bool threeD, int windowWidth, int windowHeight);

struct PhaseBounds {
    double lo = 0, hi = 0;  // rounded data bounds with the adjustments
    double scaleF = 0;      // layout units per data unit
    double mean = 0;
    double centre = 0;
    std::int64_t validCount = 0;
    // Points can be placed: some valid value and hi above lo. Otherwise
    // only the frame is drawn (the scale would be infinite or negative).
    bool drawable = false;
};

PhaseBounds PhaseSpaceBounds(const Series& series, double adjustMin, double adjustMax, int d);

// Element i; the missing value outside the series and for NaN or infinity.
double PhaseValue(const Series& series, std::int64_t i);

struct ProjectedPoint {
    double x = 0;  // layout coordinates
    double y = 0;
    int nearFlag = 0;  // depth at or before the pivot (three-dimensional, with shade)
    int shade = 0;     // 203 at depth lo down to about 3 at hi
    int missing = 1;
};

// A turn by fixed angles, computed as RotatePoint3D computes it (same
// operations in the same order, so the same doubles) with the sines and
// cosines taken once.
class PhaseRotation {
public:
    explicit PhaseRotation(Point3D angles);
    Point3D Turn(double x, double y, double z) const;

private:
    double cx_, sx_, cy_, sy_, cz_, sz_;
};

// Places series positions and data points for one drawing.
class PhaseProjector {
public:
    PhaseProjector(const Series& series, const PhaseViewSettings& settings, const PhaseLayout& layout,
                   const PhaseBounds& bounds);

    // Point starting at series position i: (x[i], x[i+lag]) or
    // (x[i], x[i+lag], x[i+2 lag]); missing when a coordinate is.
    ProjectedPoint Project(std::int64_t i, bool twoD, double pivot) const;
    ProjectedPoint ProjectPair(double u, double v, double pivot) const;
    // withShade: also the depth of the point turned about the origin.
    ProjectedPoint ProjectTriple(double u, double v, double w, double pivot, bool withShade) const;

private:
    const Series& series_;
    const PhaseViewSettings& settings_;
    PhaseLayout layout_;
    PhaseBounds bounds_;
    PhaseRotation turn_;
    PhaseRotation planeTurn_;  // z angle only: the two-dimensional view
    std::int64_t lag_;
};

// Cell counts of the G x G potential grid. Cell (cx, cy), both 1..G, spans
// layout x from A + (cx-1) w scaleF to A + cx w scaleF and layout y from
// C - cy w scaleF to C - (cy-1) w scaleF, bounds included, so a point on a
// bound counts in every cell holding it. Each point is binned once.
class PotentialGridCounter {
public:
    PotentialGridCounter(int grid, double A, double C, double cellWidth, double scaleF);
    void Add(double x, double y);
    int Grid() const { return grid_; }
    std::int64_t Count(int cx, int cy) const { return counts_[std::size_t(cx - 1) * grid_ + (cy - 1)]; }
    std::int64_t Max() const;
    // Bound j (0..G) of the cells along x and along y.
    double XBound(int j) const { return xBounds_[j]; }
    double YBound(int j) const { return yBounds_[j]; }

private:
    // Cells first..last (1-based, empty when first > last) whose range
    // [bounds[c-1], bounds[c]] holds v; the bounds rise.
    static void CellsHolding(const std::vector<double>& bounds, double inverseWidth, double v, int& first,
                             int& last);
    int grid_;
    std::vector<double> xBounds_, yBounds_, negatedYBounds_;
    double xInverse_ = 0, yInverse_ = 0;
    std::vector<std::int64_t> counts_;
};

// Grey of a cell with count c when the densest cell has max: black for the
// densest, lighter in steps of max / 6 down to 240 below max / 12.
int PotentialGrey(std::int64_t count, std::int64_t max);
