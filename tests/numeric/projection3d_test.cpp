/*
 * Checks rotation and oblique projection of 3D points against images worked out by hand.
 * ExpectPoint compares the three coordinates alone, so each test asserts the missing flag
 * separately. RotatePoint3D raises or carries that flag and ObliqueProjection passes it on, while
 * RotatePoint3DZXY writes only coordinates into the point its caller supplies.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "numeric/missing_value.h"
#include "numeric/projection3d.h"

namespace {

// acos(0) is pi/2 only to rounding, so its cosine is about 6e-17 instead of 0; the 1e-15 tolerance
// of ExpectPoint absorbs this.
const double kHalfPi = std::acos(0.0);

void ExpectPoint(Point3D p, double x, double y, double z)
{
    EXPECT_NEAR(p.x, x, 1e-15);
    EXPECT_NEAR(p.y, y, 1e-15);
    EXPECT_NEAR(p.z, z, 1e-15);
}

}  // namespace

TEST(Projection3D, RotationsAboutEachAxis)
{
    ExpectPoint(RotatePoint3D({1, 0, 0, 0}, {0, 0, kHalfPi, 0}), 0, 1, 0);
    ExpectPoint(RotatePoint3D({1, 0, 0, 0}, {0, kHalfPi, 0, 0}), 0, 0, -1);
    ExpectPoint(RotatePoint3D({0, 1, 0, 0}, {kHalfPi, 0, 0, 0}), 0, 0, 1);
    // x first, then y: (0, 1, 0) -> (0, 0, 1) -> (1, 0, 0)
    ExpectPoint(RotatePoint3D({0, 1, 0, 0}, {kHalfPi, kHalfPi, 0, 0}), 1, 0, 0);
    EXPECT_EQ(RotatePoint3D({1, 2, 3, 0}, {0.3, 0.2, 0.1, 0}).missing, 0);
}

TEST(Projection3D, MissingPointsKeepCoordinatesAndAreFlagged)
{
    Point3D r = RotatePoint3D({1, 2, kMissingValue, 0}, {0, 0, 0, 0});
    EXPECT_EQ(r.missing, 1);
    ExpectPoint(r, 1, 2, kMissingValue);
    EXPECT_EQ(RotatePoint3D({1, 2, 3, 1}, {0.5, 0, 0, 0}).missing, 1);
    EXPECT_EQ(ObliqueProjection(r).missing, 1);
}

TEST(Projection3D, ObliqueProjectionMovesDepthByHalf)
{
    // Depth is y: half of it is added to x and to z, and the latter sum becomes the new y. Here 0
    // + 1 and 0 + 1; below, depth 0 leaves 3 and 5.
    Point3D p = ObliqueProjection({0, 2, 0, 0});
    ExpectPoint(p, 1, 1, 0);
    ExpectPoint(ObliqueProjection({3, 0, 5, 0}), 3, 5, 0);
}

TEST(Projection3D, PlaneRotationsLeaveTheFlagAlone)
{
    // The flag starts at 1 so that a function that cleared it would be noticed.
    Point3D result{0, 0, 0, 1};
    // (x, y) plane by a.z = pi/2: (1, 0) -> (0, -1); other angles 0.
    RotatePoint3DZXY(result, {1, 0, kMissingValue, 0}, {0, 0, kHalfPi, 0});
    ExpectPoint(result, 0, -1, kMissingValue);
    EXPECT_EQ(result.missing, 1);
    // (y, z) plane by a.x: (y, z) = (1, 0) -> (0, -1)
    Point3D other{};
    ExpectPoint(RotatePoint3DZXY(other, {0, 1, 0, 0}, {kHalfPi, 0, 0, 0}), 0, 0, -1);
}
