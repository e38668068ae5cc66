/*
 * Connects numbered commands of the main window to dialogs that stay open beside it. Registration
 * also supplies the time-lag dialog with two functions: one that opens it, and one that runs a
 * correlation dimension on its behalf. That run keeps nothing between calls; its settings and
 * results live in local records.
 */
#include "app/complexity_dialog_commands.h"

#include "app/TKq7Window.h"
#include "app/builtin_commands.h"
#include "complexity/GrammDiag.h"
#include "complexity/MutualInformation.h"
#include "complexity/Recurrance.h"
#include "complexity/SPAMuster.h"
#include "complexity/Symbolic.h"
#include "complexity/dynamiccomplexity.h"
#include "dimension/correlation_dimension.h"
#include "platform/messages.h"

namespace {

template <class DialogClass>
void OpenModeless(TKq7Window& window)
{
    auto* dialog = new DialogClass(&window, window.Sheet(), window.Report());
    if (!dialog->Create())
        return;
    dialog->ShowWindow(platform::SW_SHOW);
}

// One quiet correlation-dimension run for the time-lag dialog's third page:
// one series at dimension m, vector spacing 1, Theiler window 5, 120 steps;
// the runs at the fixed distance keep the region and use its mean.
FixedDistanceOutcome RunAtFixedDistance(const Series& series, const FixedDistanceRequest& request)
{
    D2Settings s;
    s.seriesCount = 1;
    s.embeddingStart = s.embeddingEnd = request.dimension;
    s.tau = request.delay;
    s.vectorSpacing = 1;
    s.noRegionTest = 1;
    s.accuracy = 120;
    s.gradient1 = 0.23;
    s.gradient2 = 0.13;
    s.gradient3 = 0.23;
    s.pValidPoints = 0.6;
    s.minCorrInScaling = 0.8;
    s.focusPoints = 1;
    s.theilerWindow = 5;
    s.logLMin = request.logLMin;
    s.logLMax = request.logLMax;
    // A request without a fixed distance leaves these three fields at their defaults, and its logL
    // is not used.
    if (request.atFixedDistance) {
        s.fixedScalingRegion = 1;
        s.meanRegionForKq7 = 1;
        s.logLForK2 = request.logL;
    }
    // Index request.dimension must be valid: dimension 3 gives four zeros.
    std::vector<double> low(request.dimension + 1, 0.0), high(request.dimension + 1, 0.0);
    D2SummaryRecord summary;
    CalculateD2(series, s, low, high, summary, kD2SeriesItself, nullptr, nullptr, 1, 0);
    FixedDistanceOutcome outcome;
    outcome.finished = summary[0] != 0;
    // Read from s after the run, not from the request, since the run hands values back through its
    // settings; logCAtLForK2 is set nowhere above.
    outcome.logLMin = s.logLMin;
    outcome.logLMax = s.logLMax;
    outcome.logCorrelation = s.logCAtLForK2;
    return outcome;
}

}  // namespace

void RegisterComplexityDialogCommands(TKq7Window& window)
{
    auto& t = window.Responses();
    // The handlers hold the window by reference, so it must outlive its response table.
    t.Command(11418, [&window] { OpenModeless<dynamiccomplexity>(window); }, platform::BusyPolicy::Refused);
    t.Command(11367, [&window] { OpenModeless<Symbolic>(window); }, platform::BusyPolicy::Refused);
    t.Command(11403, [&window] { OpenModeless<GrammDiag>(window); }, platform::BusyPolicy::Refused);
    t.Command(11169, [&window] { OpenModeless<Recurrance>(window); }, platform::BusyPolicy::Refused);
    t.Command(11225, [&window] {
        auto* dialog = new SPAMuster(&window);
        if (dialog->Create())
            dialog->ShowWindow(platform::SW_SHOW);
    }, platform::BusyPolicy::Refused);
    window.Builtin().openTimeLagDialog = [&window] { OpenModeless<MutualInformation>(window); };
    // The setter is static, so no dialog need exist yet.
    MutualInformation::SetFixedDistanceRun(RunAtFixedDistance);
}
