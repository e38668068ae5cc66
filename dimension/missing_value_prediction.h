#pragma once
// Prediction of missing values from nearest neighbours in a delay
// embedding: one pass over the reference vectors of a series (the gaps it
// fills are used by the references that follow), or, when the series has
// no gap, the error of predicting its known values.

#include <functional>
#include <string>

#include "numeric/series.h"

// Marks a position whose input held the missing code.
inline constexpr double kPredictionGapMark = -9999.991111;
// At most this many neighbours take part in one prediction.
inline constexpr int kMostPredictionNeighbours = 100;

struct PredictionSettings {
    int dimension = 3;
    int delay = 1;
    int spacing = 1;        // distance between reference positions
    int lag = 0;            // L: the target lies spacing x lag further on
    double radius = 1;      // largest distance of a neighbour
    double code = 0;        // the missing code
    bool hasCode = false;   // false: no neighbour is ever taken
    bool missingOnly = true;
    bool forecast = false;  // plain mean of the neighbours' targets, all components compared
};

struct PredictionPass {
    Series sums;                // per position: mean prediction, or missing
    Series errors;              // per reference: root of the squared errors, or missing
    int missingFound = 0;
    int predicted = 0;
    int nonPredicted = 0;
    double largestDistance = 0;  // of every candidate compared
    bool missingOnly = true;     // off when the series held no missing code
    bool stopped = false;
    long long referencesDone = 0;  // of PredictionReferenceCount
};

// Receives report lines and the counts after each missing target; called
// on the caller's thread. proceed, when given, is asked before each
// reference with the number done so far and ends the pass with false;
// without it the pass pumps messages and ends at the stop flag.
struct PredictionSink {
    std::function<void(const std::string&)> line;
    std::function<void(const PredictionPass&)> counts;
    std::function<bool(long long done)> proceed;
};

// One pass over `series`, which receives the filled values. Requires
// dimension, delay, spacing >= 1 and at least one reference position
// (PredictionReferenceCount > 0). A stopped pass (stopped set) keeps what
// its references done computed: their errors, the predictions from them
// and the gaps they filled.
PredictionPass PredictMissingValues(Series& series, const PredictionSettings& s, const PredictionSink& sink);

// Number of reference positions P = 0, spacing, ... below V - spacing x
// lag, V = N - (dimension - 1) x delay; 0 or less when there is none.
long long PredictionReferenceCount(long long n, const PredictionSettings& s);

// "Missing = %i  N-Predicted: %i (%.2f%%)" and "N-Non-Predicted: %i (%.2f%%)".
std::string PredictionStatusFirst(const PredictionPass& p);
std::string PredictionStatusSecond(const PredictionPass& p);
