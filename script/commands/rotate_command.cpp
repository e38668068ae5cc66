// The script command "Rotate": the sheet's columns are the loadings of
// factors (one row per variable); varimax rotates them, three versions of
// the rotated loadings become new columns, and the run text file lists the
// variables that belong to one factor, then those that stand out by a
// margin.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "numeric/message_pump.h"
#include "numeric/missing_value.h"
#include "numeric/repetition_progress.h"
#include "numeric/stopped_run_note.h"
#include "scaling/rotation/factor_rotation.h"
#include "script/ScriptRun.h"
#include "script/commands/command_families.h"
#include "script/script_data_sets.h"
#include "script/script_keyword_table.h"
#include "sheet/column_store.h"

namespace {

// From this many loading terms per sweep (factors squared times variables)
// a rotation shows its progress at once; the sweeps it needs are not known
// beforehand, so a smaller one shows it only once it has run long.
constexpr double kTermsWithProgress = 2e7;

constexpr int kMaxFactors = 75;
constexpr float kThreshold = 0.3f;
constexpr float kMargin = 0.15f;

class Loadings {
public:
    // The factors come one by one (AddFactor): memory touched for the first
    // time takes a while, and each column's share then comes as it is read.
    Loadings(int factors, int variables) : nf_(factors), nv_(variables)
    {
        values_.reserve(static_cast<std::size_t>(factors) * variables);
    }
    // The next factor's column, of zeros.
    float* AddFactor()
    {
        values_.resize(values_.size() + static_cast<std::size_t>(nv_), 0.0f);
        return values_.data() + values_.size() - nv_;
    }
    float& operator()(int i, int j) { return values_[static_cast<std::size_t>(j) * nv_ + i]; }
    float* Data() { return values_.data(); }
    int Factors() const { return nf_; }
    int Variables() const { return nv_; }

private:
    int nf_, nv_;
    std::vector<float> values_;
};

// One set of factor columns from column `first` on. The places are given,
// not taken after the last column: a factor without values (missing
// throughout) would not count as a column, and the next one would take its
// place.
void StoreFactors(ScriptRun& run, Loadings& x, long first)
{
    Series& transfer = ScriptDataSet(1);
    for (int j = 0; j < x.Factors(); ++j) {
        PumpMessages();  // a column may hold a million loadings
        transfer.clear();
        for (int i = 0; i < x.Variables(); ++i)
            transfer.push_back(std::isfinite(x(i, j)) ? static_cast<double>(x(i, j)) : kMissingValue);
        run.StoreColumn(transfer, "fak" + std::to_string(j + 1), first + j);
    }
}

// "%i:\t" and the variable's loading on every factor, "%f\t" each: one
// write a variable, and the messages served between variables of a long
// listing.
void ListVariable(ScriptRun& run, Loadings& x, int i)
{
    std::string& line = run.State().line;
    char field[64];
    std::snprintf(field, sizeof field, "%i:\t", i + 1);
    std::string text = field;
    for (int k = 0; k < x.Factors(); ++k) {
        std::snprintf(field, sizeof field, "%f\t", static_cast<double>(x(i, k)));
        text += field;
        line = field;
    }
    text += "\r\n";
    run.Write(text);
    PumpMessages();
}

// A loading that takes part in the listings: not 0 (a factor that could not
// be scaled has none).
bool Assigned(float x) { return std::isfinite(x) && x != 0.0f; }

void Rotate(ScriptRun& run)
{
    ColumnStore& store = run.Store();
    const long nf = store.GetNumColumns();
    Series& transfer = ScriptDataSet(1);
    store.GetColumn(transfer, 1, 1, 1, -1, 0);
    const long nv = static_cast<long>(transfer.size());
    if (nf > kMaxFactors) {
        run.NoteOutOfRange(std::to_string(nf) + " factor columns", "1..75");
        return;
    }
    if (nf < 1 || nv < 1) {
        run.Writef("Line %i: %s: no loadings in the sheet\r\n", run.LineNumber(), run.Keyword());
        return;
    }
    // A pair of factors passes over all variables: a long run shows its
    // sweeps, and the reading of the loadings before them. A stopped
    // rotation leaves the sheet as it was: at a million variables its
    // columns alone would take seconds to write.
    std::optional<RepetitionProgress> progress;
    progress.emplace(nullptr, "Rotation...", 100, static_cast<double>(nf) * nf * nv >= kTermsWithProgress);
    const auto stopped = [&](int sweeps) {
        if (run.Report())
            AppendStoppedRunNote(*run.Report(), sweeps, rotation::kMaxVarimaxSweeps, "sweeps");
    };
    Loadings x(static_cast<int>(nf), static_cast<int>(nv));
    for (long j = 1; j <= nf; ++j) {
        if (!progress->Continue(0))
            return stopped(0);
        store.GetColumn(transfer, j, 1, 1, -1, 0);
        if (static_cast<long>(transfer.size()) != nv) {
            run.Writef("Line %i: %s: column %ld holds %zu values, column 1 %ld; nothing rotated\r\n",
                       run.LineNumber(), run.Keyword(), j, transfer.size(), nv);
            return;
        }
        float* factor = x.AddFactor();
        for (long i = 0; i < nv; ++i) {
            if (IsMissing(transfer[i])) {
                run.Writef("Line %i: %s: column %ld row %ld holds no loading; nothing rotated\r\n",
                           run.LineNumber(), run.Keyword(), j, i + 1);
                return;
            }
            factor[i] = static_cast<float>(transfer[i]);
        }
    }
    // Three sets of nf factors after the nf loadings, each a column of nv.
    SheetGrowthPlan plan;
    for (long c = nf + 1; c <= 4 * nf; ++c)
        plan.StoreAt(c, nv);
    if (!run.Reserve(plan))
        return;
    int stoppedAfter = -1;
    rotation::RotateFactors(x.Data(), "V", x.Factors(), x.Variables(), progress->AsPoll(), &stoppedAfter);
    progress.reset();
    if (stoppedAfter >= 0)
        return stopped(stoppedAfter);
    StoreFactors(run, x, nf + 1);

    // Each factor divided by its largest absolute loading; a factor of
    // zeros gives NaN, stored as missing.
    for (int j = 0; j < x.Factors(); ++j) {
        double largest = -99999.0;
        for (int i = 0; i < x.Variables(); ++i)
            largest = std::max(largest, static_cast<double>(x(i, j)) * x(i, j));
        const double root = std::sqrt(largest);
        for (int i = 0; i < x.Variables(); ++i)
            x(i, j) = static_cast<float>(x(i, j) / root);
    }
    StoreFactors(run, x, 2 * nf + 1);
    for (int j = 0; j < x.Factors(); ++j)
        for (int i = 0; i < x.Variables(); ++i)
            if (x(i, j) >= -kThreshold && x(i, j) <= kThreshold)
                x(i, j) = 0.0f;
    StoreFactors(run, x, 3 * nf + 1);

    // Variables with a loading on one factor only.
    for (int j = 0; j < x.Factors(); ++j)
        for (int i = 0; i < x.Variables(); ++i) {
            if (!Assigned(x(i, j)))
                continue;
            bool alone = true;
            for (int k = 0; k < x.Factors() && alone; ++k)
                alone = k == j || !Assigned(x(i, k));
            if (alone)
                ListVariable(run, x, i);
        }
    run.Write("\r\nMit Doppelzuordnungn\r\n");
    // Variables whose loading stands out from every other by the margin.
    for (int j = 0; j < x.Factors(); ++j)
        for (int i = 0; i < x.Variables(); ++i) {
            if (!Assigned(x(i, j)))
                continue;
            bool clear = true;
            for (int k = 0; k < x.Factors() && clear; ++k)
                clear = k == j || !std::isfinite(x(i, k)) || std::fabs(x(i, j)) >= std::fabs(x(i, k)) + kMargin;
            if (clear)
                ListVariable(run, x, i);
        }
}

}  // namespace

void RegisterRotateCommand(ScriptKeywordTable& table) { table.Set("Rotate", Rotate); }
