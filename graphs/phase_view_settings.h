#pragma once
// The view settings of the phase-space viewer, collected by its dialog and
// handed as a whole to the drawing window, and the two program-wide vectors
// every open viewer draws from.

#include <cstdint>

#include "numeric/projection3d.h"
#include "numeric/series.h"

// Flags hold the check state of their control, 0 or 1.
struct PhaseViewSettings {
    int threeD = 0;
    int line = 0;
    int box = 0;
    int pixel = 0;
    int noFrontLine = 0;
    int dottedBackLine = 0;
    int boldAxes = 0;
    int boldFrame = 0;
    int greyscale = 0;
    int noFrame = 0;
    int rotateAroundOrigin = 0;
    int rotateAroundMean = 0;
    int rotateAroundCenter = 0;
    int axisCrossBW = 0;
    int noAxisCross = 0;
    Point3D rotation;  // x, y and z angle in radians
    std::uint32_t lag = 1;
    std::uint32_t spacing = 1;
    int swapTopBottom = 0;
    int swapLeftRight = 0;
    int swapXY = 0;
    double adjustMax = 0;
    double adjustMin = 0;
    int potential = 0;
    std::uint32_t grid = 4;
    std::int32_t markIndex = 0;
    std::uint32_t boxSize = 5;
    // Palette of the box colours: 0 none, 9 nine equal-width classes, -t t codes.
    std::int32_t classCount = 0;
};

// The series shown (one column, or two or three interleaved row by row).
// Every viewer draws what this vector holds when it paints.
extern Series gPhaseSeries;
// Class values of the points, refilled whenever the settings are collected
// with Box on.
extern Series gPhaseClasses;
