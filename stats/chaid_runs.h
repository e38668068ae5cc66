#pragma once
// The CHAID runs: the general run of the dialog's "Calculate" and the
// special versions with one predictor and with every pair of predictors.
//
// A run never changes the user's data: it copies the criterion and
// predictor columns of the complete rows (the selected rows under a case
// selection; rows with a missing cell or beyond a column's end are left
// out) into a run table, dichotomises the criterion at a centile and groups
// floating-point predictors on that copy, and grows one tree per centile.
// The general run appends the dichotomised criterion "Criter" and grouped
// predictors "P<name>_" aligned to the sheet rows (missing where a row was
// left out); the special versions add nothing. The run's text goes into the
// report as one preformatted block.

#include <array>
#include <cstdint>

namespace platform {
class Window;
}
class ColumnStore;
class THexdraVer6Window;
class TOutput;

struct ChaidSettings {
    double Centile = -0.125;  // above 1: percent; negative: a series of centiles
    double Groups = 7;        // classes of a floating-point predictor
    double MinGroupSize = 25;
    double Alpha = 0.05;
    double Verbosity = 0;
};

inline constexpr int kChaidListSize = 1000;
// 0-based list indexes of the picked predictors, -1 for an empty slot.
using ChaidPredictorList = std::array<std::int32_t, kChaidListSize>;

// The general run. criterion is the sheet column (0: none picked). Settings
// that cannot run are refused with a message box; returns whether it ran.
// The settings' Centile is left one step past the last centile.
bool ChaidRun(TOutput* report, THexdraVer6Window* sheet, ChaidSettings& settings, const ChaidPredictorList& predictors,
              int criterion);

// The same run on a column store; boxes go to owner (may be null), and no
// report (null) only skips writing the text.
bool ChaidRunOnStore(TOutput* report, ColumnStore& store, platform::Window* owner, ChaidSettings& settings,
                     const ChaidPredictorList& predictors, int criterion);

// The special versions: open the CHAID dialog modally and, after "OK", run
// each picked predictor (or each pair of them) through the whole series.
void ChaidOnePredictor(TOutput* report, THexdraVer6Window* sheet);
void ChaidTwoPredictors(TOutput* report, THexdraVer6Window* sheet);
