/*
 * Turns points by three angles in two conventions and flattens them onto a plane, sharing no
 * state; each turn works on the coordinates the one before it left, so the order of the angles
 * matters.
 */
#include "numeric/projection3d.h"

#include <cmath>

#include "numeric/missing_value.h"

Point3D RotatePoint3D(Point3D p, Point3D a)
{
    Point3D r;
    r.missing = (p.missing || IsMissing(p.x) || IsMissing(p.y) || IsMissing(p.z)) ? 1 : 0;
    const double x1 = p.x;
    const double y1 = std::cos(a.x) * p.y - std::sin(a.x) * p.z;
    const double z1 = std::cos(a.x) * p.z + std::sin(a.x) * p.y;
    const double x2 = std::cos(a.y) * x1 + std::sin(a.y) * z1;
    const double z2 = std::cos(a.y) * z1 - std::sin(a.y) * x1;
    const double y2 = y1;
    r.x = std::cos(a.z) * x2 - std::sin(a.z) * y2;
    r.y = std::cos(a.z) * y2 + std::sin(a.z) * x2;
    r.z = z2;
    return r;
}

Point3D& RotatePoint3DZXY(Point3D& result, Point3D p, Point3D a)
{
    // A quarter turn takes (u, v) = (1, 0) to (0, -1), the opposite sense to RotatePoint3D for the
    // same sign of angle.
    auto turn = [](double& u, double& v, double angle) {
        const double c = std::cos(angle), s = std::sin(angle);
        const double nu = u * c + v * s;
        const double nv = v * c - u * s;
        u = nu;
        v = nv;
    };
    double x = p.x, y = p.y, z = p.z;
    turn(x, y, a.z);
    turn(y, z, a.x);
    turn(z, x, a.y);
    result.x = x;
    result.y = y;
    result.z = z;
    return result;
}

Point3D ObliqueProjection(Point3D p)
{
    // The two factors of sqrt(2)/2 multiply to one half: (1, 2, 3) lands on (2, 4).
    const double depth = p.y * std::sqrt(2.0) / 2.0;
    const double angle = 45.0 * 3.14159265358979323846 / 180.0;
    Point3D r;
    r.x = p.x + depth * std::cos(angle);
    r.y = p.z + depth * std::sin(angle);
    r.z = 0;
    r.missing = p.missing;
    return r;
}
