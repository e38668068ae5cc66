#pragma once
// Points in three dimensions, their rotation and the oblique projection onto
// the drawing plane, for the phase-space viewer and the reliability chart.

struct Point3D {
    double x = 0;
    double y = 0;
    double z = 0;
    int missing = 0;  // 1: the point is not drawn
};

// Rotates about the x, then the y, then the z axis by the angles a.x, a.y,
// a.z (radians). The result is flagged when p is flagged or one of its
// coordinates is the missing code; the coordinates are rotated anyway.
Point3D RotatePoint3D(Point3D p, Point3D a);

// Rotates in the planes (x, y), (y, z) and (z, x) in turn by a.z, a.x and a.y;
// no missing test, the flag of `result` is left alone. Returns `result`.
Point3D& RotatePoint3DZXY(Point3D& result, Point3D p, Point3D a);

// Cavalier-style projection: the depth y moves the point by y/2 in x and in y.
Point3D ObliqueProjection(Point3D p);
