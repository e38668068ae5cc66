// The script command "Rosenstein": the largest Lyapunov exponent of a column
// by the nearest-neighbour divergence method, with shuffled surrogates whose
// exponents and fit values become two new columns.

#include <string>

#include "dimension/lyapunov_estimators.h"
#include "numeric/TDataVerwaltenNew.h"
#include "numeric/TOutput.h"
#include "numeric/kernel_progress.h"
#include "numeric/message_pump.h"
#include "numeric/stopped_run_note.h"
#include "script/ScriptRun.h"
#include "script/commands/all_models.h"
#include "script/commands/command_families.h"
#include "script/commands/lyapunov_step.h"
#include "script/commands/nonlinear_common.h"
#include "script/script_data_sets.h"
#include "script/script_keyword_table.h"
#include "sheet/column_store.h"

namespace {

constexpr auto kParameter = ScriptBuffer::kParameter;
// From this many values on, the first estimate shows its focus points with
// Stop, as the dialog's does: it runs for seconds on a million values.
constexpr std::size_t kEstimateWithProgress = 100000;


void Rosenstein(ScriptRun& run)
{
    const int commandLine = run.LineNumber();
    const long column = run.Integer(kParameter, IntBetween(1, kMaxDataColumns));
    NearestNeighbourSettings s;
    s.dimension = static_cast<int>(run.Integer(kParameter, UpToLongestSeries(1)));
    s.delay = static_cast<int>(run.Integer(kParameter, DelaysFor(s.dimension)));
    s.spacing = static_cast<int>(run.Integer(kParameter, UpToLongestSeries(1)));
    s.theilerWindow = static_cast<int>(run.Integer(kParameter, UpToLongestSeries(0)));
    s.evolution = static_cast<int>(run.Integer(kParameter, UpToLongestSeries(1)));
    s.minimumScaling = static_cast<int>(run.Integer(kParameter, AnyInteger()));
    s.maximumScaling = static_cast<int>(run.Integer(kParameter, AnyInteger()));
    if (s.minimumScaling > s.maximumScaling)
        run.NoteOutOfRange(std::to_string(s.maximumScaling),
                           "at least the minimum scaling " + std::to_string(s.minimumScaling));
    const long surrogates = run.Integer(ScriptBuffer::kLine, IntBetween(0, kMostSurrogates));
    s.fit.suppressFirstSection = true;
    if (!run.ParametersValid())
        return;
    Series& values = ScriptDataSet(1);
    Series& exponents = ScriptDataSet(2);
    Series& fits = ScriptDataSet(3);
    exponents.clear();
    fits.clear();
    const auto reread = [&] { ReadIntoDataSet(run, 1, column); };

    reread();
    double r = 0;
    const double lle = LleNearestNeighbourDivergence(values, s, r, nullptr, values.size() >= kEstimateWithProgress);
    run.Write("Lyapunov\r\n");
    if (LyapunovComputed(lle, r))
        run.Writef("LLE=%0.6f (r=%0.6f)\r\n", lle, r);
    else
        run.Write("LLE=not computable\r\n");
    if (StopRequested()) {  // Stop during the estimate ends the command
        if (TOutput* report = run.Report())
            AppendStoppedRunNote(*report, 0, 1, "exponents");
        return;
    }
    if (surrogates == 0)
        return;
    // A failed surrogate is replaced, but at most as many times as surrogates
    // were asked for: a series whose fits always fail ends all the same.
    // Stop ends the loop with the surrogates done so far.
    KernelProgress progress(nullptr, "Surrogates...", KernelProgress::Buttons::kStop);
    const auto sayShort = [&] {
        run.Writef("Line %i: Rosenstein: %i of %li surrogates\r\n", commandLine, static_cast<int>(exponents.size()),
                   surrogates);
    };
    long replacements = 0;
    while (static_cast<long>(exponents.size()) < surrogates) {
        progress.SetPosition(static_cast<int>(100 * static_cast<long>(exponents.size()) / surrogates));
        if (progress.StopPressed())
            break;
        reread();
        // Four shuffles of a long series take a while: they hear Stop.
        const int at = static_cast<int>(100 * static_cast<long>(exponents.size()) / surrogates);
        const ProgressPoll asked = [&progress, at](int) {
            progress.SetPosition(at);
            return progress.StopPressed();
        };
        bool shuffled = true;
        for (int k = 0; k < 4 && shuffled; ++k)
            shuffled = TDataVerwaltenNew::Sort(values, 3, asked);
        if (!shuffled)
            break;
        const double e = LleNearestNeighbourDivergence(values, s, r, nullptr, false);
        if (progress.StopPressed())
            break;
        if (LyapunovComputed(e, r)) {
            exponents.push_back(e);
            fits.push_back(r);
        } else if (++replacements > surrogates) {
            sayShort();
            break;
        }
    }
    if (progress.StopPressed()) {
        sayShort();
        if (TOutput* report = run.Report())
            AppendStoppedRunNote(*report, static_cast<long long>(exponents.size()), surrogates, "surrogates");
    } else
        progress.SetPosition(100);
    reread();
    if (!run.RoomForNewColumns({static_cast<long>(exponents.size()), static_cast<long>(fits.size())}))
        return;
    std::string name;
    run.Store().CopyColumnName(column, name);
    run.StoreColumn(exponents, "LLESur." + name, 0);
    run.StoreColumn(fits, "LLESurR." + name, 0);
}

}  // namespace

bool LyapunovComputed(double exponent, double r) { return exponent > -99 && r < 2.0; }

double AllModelsLyapunov(const Series& z, int m, int tau, double& r)
{
    NearestNeighbourSettings s;
    s.dimension = m;
    s.delay = tau;
    s.spacing = 1;
    s.theilerWindow = 10;
    s.evolution = 12;
    s.minimumScaling = 1;
    s.maximumScaling = 10;
    s.fit.suppressFirstSection = true;
    Series curve = z;
    r = 2;
    const double lle = LleNearestNeighbourDivergence(curve, s, r, nullptr, false);
    // An error value is no exponent: the fields stay empty.
    if (lle <= -99)
        r = 2;
    return lle;
}

void RegisterLyapunovCommands(ScriptKeywordTable& table)
{
    table.Set("Rosenstein", Rosenstein);
    table.Set("AllModels", [](ScriptRun& run) { RunAllModels(run, AllModelsLyapunov); });
}
