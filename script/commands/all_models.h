#pragma once
// The battery of the script command "AllModels" (see all_models_command.cpp).

#include <functional>
#include <string>

#include "numeric/progress_poll.h"
#include "numeric/series.h"

class ScriptRun;
class grammar_generieren;

// Embedding dimension and delay of the later steps, from the D2 summary.
struct AllModelsDerived {
    int m = 6;
    int tau = 1;
};
AllModelsDerived AllModelsEmbedding(double delay, double d2);

// Largest Lyapunov exponent of the z-scored series with dimension m and delay
// tau; r receives the fit value (above 1: no fit).
using LyapunovStep = std::function<double(const Series& z, int m, int tau, double& r)>;

// The fields of one column, each with its leading TAB. poll, when given,
// follows the grammar's surrogates and the recurrence passes (the D2 and
// Lyapunov steps see a Stop through the shared stop flag); after it asked
// to stop the fields are incomplete.
std::string AllModelsColumn(ScriptRun& run, long column, grammar_generieren& engine, const LyapunovStep& lyapunov,
                            const ProgressPoll& poll = {});

// Reads the first and last column line and writes the command's line.
void RunAllModels(ScriptRun& run, const LyapunovStep& lyapunov);
