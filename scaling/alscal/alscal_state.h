#pragma once
// Program-wide state of one scaling run: the options after the check, the
// derived counts, the partition of the work area and the loop counters.
// Every run sets it afresh (`AlscalOptions`); runs never overlap.

#include <cstddef>
#include <cstdlib>
#include <functional>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

inline constexpr float kAlscalMissing = 9e20f;   // a cell without a datum or disparity
inline constexpr long long kAlscalMaxSize = 120000000;  // MAXSIZ, words

// Ends a run from inside the engine after its message was written.
class AlscalAbort : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Zeroed words from calloc: the system hands fresh pages over zeroed as they
// are first touched, so a large area costs no pass of its own before the
// run, and words a run never touches take no memory. Null when n is 0.
struct FreeWords {
    void operator()(float* words) const { std::free(words); }
};
using ZeroedWords = std::unique_ptr<float[], FreeWords>;
inline ZeroedWords AllocateZeroedWords(std::size_t n)
{
    if (n == 0)
        return nullptr;
    ZeroedWords words(static_cast<float*>(std::calloc(n, sizeof(float))));
    if (!words)
        throw std::bad_alloc();
    return words;
}

struct AlscalState {
    // Options, normalised.
    int nrow = 0, ncol = 0, ns = 1;
    int ndtyp = 3, nsim = 0, nps = 1, nwc = 1, npoly = 0, nwe = 0;
    int ndim = 2, ndmn = 2, nnc = 0, maxit = 30, ndir = 0;
    int ndt = 0, npt = 0, nph = 0, indata = 1;
    int initx = 0, initxc = 0, initw = 0, initws = 0, noulb = 0, debug = 0;
    float epsi = 0.001f;
    double stmin = 0.005;
    double cut = 0.0;
    int ndeg = 1;
    int ndmx = 0;
    bool gemscal = false;
    std::string title;        // up to its NUL
    std::string titleField;   // blank-padded to 80

    // Derived counts.
    int S = 0;        // stimuli
    long long S2 = 0; // S * S
    long long C = 0;  // cells per matrix
    long long T = 0;  // cells of all matrices
    int R = 0;        // maximum dimensionality (partition)
    int maxDimension = 0;
    std::size_t matrixLength = 0;

    // Partition: 0-based start of arrays 1..31 in the work area.
    long long start[33] = {};
    long long length = 0;
    ZeroedWords work;  // at the largest size half a gigabyte

    // Integer arrays kept beside the float words.
    std::vector<int> order;       // ordinal cell order or nominal categories
    std::vector<int> tieBlocks;   // (first, length) pairs, entry e at 2(e-1)
    std::vector<int> tieBounds;   // per partition, next free entry (index 0: 1)
    std::vector<int> categories;  // categories per partition
    std::vector<int> validCount;  // valid cells per partition
    ZeroedWords missingFlag;  // 1.0 for a missing cell

    // Run state.
    long long totalValid = 0;
    long long missingObservations = 0;
    bool negativeSlopeWarned = false;
    bool asymmetricDataScaled = false;
    bool cardsOpened = false;
    bool punchOpened = false;
    bool secondPass = false;
    int solution = 0;
    int r = 0;               // dimensionality of the solution in hand
    int pass = 0;            // INICON pass of the solution
    float sstress = 0, sstressOld = kAlscalMissing;
    float partitionStress2 = 0, partitionAlienation = 0;
    std::string reportPath;

    float* Array(int k) { return work.get() + start[k]; }
    bool Symmetric() const { return nsim < 2; }
    bool Rectangular() const { return nsim == 4 || nsim == 5; }
    // Whether a solution's final disparities are read: by their table, or
    // by the general Euclidean model.
    bool FinalDisparitiesRead() const { return ndt == 1 || gemscal; }
    int Partitions() const
    {
        if (nwc == 2)
            return Rectangular() ? ns * (S - ncol) : ns * S;
        return ns;
    }
};

extern AlscalState gAlscal;

// The run's progress and the request to end it, shared with the caller's
// thread.
void AlscalSetProgress(int percent);
// True when the run was asked to end; notes that it did, after iterations
// of limit.
bool AlscalStopAsked(int iterations = 0, int limit = 0);

// Steps of a run, in the order the driver calls them.
void AlscalOptions(const struct AlscalParams& record, int& errorFlag);
void AlscalDriver(const float* matrix, int& errorFlag);
void AlscalReadData(const float* matrix, int& allMissing);
void AlscalInitialConfiguration(int solution);
void AlscalAsymmetricWeights();
void AlscalStartScaling(int solution);
// heedStop, when given, is called after each row of the distances and each
// stretch of an ordinal partition's work, before any disparity changes; it
// ends the scaling by throwing when Stop was asked, the disparities as they
// were.
void AlscalOptimalScaling(const std::function<void()>& heedStop = {});
// Squared distances of the configuration, in cell order (array 2), as the
// optimal scaling starts with them.
void AlscalSquaredDistances(const std::function<void()>& heedStop = {});
// Before the first iteration (the initial configuration and its scaling):
// when Stop was asked, the run ends there with a message in its report, as
// one stopped while the data are read.
void AlscalStopIfAskedBeforeIterating();
void AlscalIterate(int solution, int& terminated);
void AlscalFitTables();
void AlscalOutput(int solution);
void AlscalRestoreData();

// Disparities of one ordinal partition: `order` lists the cells (from 1) by
// ascending datum, n of them valid; tie blocks firstBlock..endBlock-1 of
// `blocks` ((first position, length) pairs) are untied by distance (nps 2)
// or take their mean distance (nps 1); then monotone regression of `copy`.
// disparity may be copy itself: copy is read wholly before it is written.
void AlscalOrdinalPartition(int* order, const int* blocks, int firstBlock, int endBlock, long long n, long long len,
                            int nps, float* copy, float* disparity, const std::function<void()>& heedStop = {});

// Fit of one partition: squared stress and 1 - r^2 over the cells whose
// disparity is not missing; a missing disparity takes the distance.
void AlscalFitMeasure(float* disparity, const float* distance, long long n, long long stride, int formula,
                      float& stress2, float& alienation);
