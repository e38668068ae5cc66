#pragma once
// Multidimensional scaling by alternating least squares with optimal scaling
// of the data. One run at a time: `Alscal` writes its fixed-column report to
// the file named by `AlscalReportPath`.

#include <cstddef>
#include <cstdint>
#include <string>

#include "numeric/progress_poll.h"

// The parameter record both callers fill: 45 four-byte cells.
struct AlscalParams {
    int32_t NROW = 0;
    int32_t NDTYP = 0;
    int32_t NSIM = 0;
    int32_t NPS = 0;
    int32_t NWC = 0;
    int32_t polynomialConstant = 0;  // constant term of the interval transformation
    int32_t NWE = 0;
    int32_t NDIM = 0;
    int32_t NDMN = 0;
    int32_t NNC = 0;
    int32_t MAXIT = 0;
    int32_t NDIR = 0;
    int32_t NDT = 0;
    int32_t NPT = 0;
    int32_t NPH = 0;
    int32_t INDATA = 0;
    int32_t INITX = 0;
    int32_t INITXC = 0;
    int32_t INITW = 0;
    int32_t INITWS = 0;
    int32_t NOULB = 0;
    int32_t reserved = 0;
    int32_t debug = 0;
    float EPSI = 0;
    float STMIN = 0;
    char title[80] = {};
};
static_assert(sizeof(AlscalParams) == 45 * 4, "the record is 45 four-byte cells");

// Runs the analysis on the proximity matrix (`matrixLength` floats; the
// datum of row k and column j at index j * NROW + k, index 0 unused).
// Returns 0 when the run finished, 1 when a file of the engine failed.
// poll, when given, is asked with the share done at every point where the
// run can end early: after each row of a pass over the matrix, each
// stimulus of a pass over the stimuli and each sweep or iteration. Once it
// says stop the run stops iterating as at its largest number of iterations
// and writes the results of the configuration it has (no further
// dimensionality); said while the run still reads the data or makes its
// initial configuration, the run ends there with a message in its report.
int Alscal(const float* matrix, std::size_t matrixLength, const AlscalParams* params, const ProgressPoll& poll = {});

// For a run on another thread: the share done in percent.
int AlscalProgress();
// How the last run ended on its poll: stopped false when the poll never
// said stop (or the run ended before); else the iterations it had completed of
// its largest number (0 of it while it read the data).
struct AlscalEarlyEnd {
    bool stopped = false;
    int iterations = 0;
    int limit = 0;
};
AlscalEarlyEnd AlscalLastEarlyEnd();

// "ALSCAL.OUT" in a private temporary folder of this process, made on first
// use (in the current folder when none can be made: the engine makes the
// file anew there too); engine and callers both take the name from here.
std::string AlscalReportPath();
// Points the report elsewhere (tests); an empty folder restores the default.
void SetAlscalReportFolder(const std::string& folder);
