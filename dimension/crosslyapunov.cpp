/*
 * Runs a dialog that turns edits and picked columns into a cross-divergence estimate. A
 * calculation reads and checks the settings, locks the controls, reads the time and case columns
 * and takes one of three paths: a single curve, repeated surrogates, or bootstrap draws over pair
 * records. The paths share the series, time and case vectors; surrogates overwrite the series in
 * place, so a calculation loads it afresh. Stop travels through a global flag that the
 * calculations clear at their start and the loops look at between rounds.
 */
#include "dimension/crosslyapunov.h"

#include <algorithm>

#include "dimension/dialog_settings.h"
#include "numeric/TDataVerwaltenNew.h"
#include "numeric/TOutput.h"
#include "numeric/kernels_series_elements.h"
#include "numeric/message_pump.h"
#include "numeric/repetition_progress.h"
#include "numeric/stopped_run_note.h"
#include "numeric/missing_value.h"
#include "numeric/setting_refusal.h"
#include "dimension/d2_text.h"
#include "platform/button.h"
#include "platform/edit.h"
#include "platform/messages.h"
#include "sheet/THexdraVer6Window.h"
#include "sheet/TVariableListBox.h"
#include "sheet/picked_columns.h"

namespace {

struct EditDefault {
    int id;
    int limit;
    const char* text;
};
constexpr EditDefault kEdits[] = {
    {50049, 12, "5"},  {50044, 12, nullptr}, {50107, 10, "1"},    {50079, 10, nullptr}, {50249, 10, nullptr},
    {50115, 10, "1"},  {50121, 10, "7"},     {50055, 10, "1"},    {50073, 10, "7"},     {50284, 10, nullptr},
    {50086, 10, "25"}, {50282, 10, nullptr}, {50242, 10, nullptr},
};
constexpr int kChecks[] = {50422, 50316, 50421, 50419, 50272};
// Disabled during a run besides the list ("Stop" never).
constexpr int kRunLocked[] = {50044, 50049, 50086, 50107, 50115, 50121, 50055, 50073, 50079, 50231, 50310, 1};
constexpr std::size_t kReadLength = 9;

}  // namespace

crosslyapunov::crosslyapunov(platform::Window* parent, THexdraVer6Window* sheet, TOutput* report)
    : platform::Dialog(parent, kResourceId), sheet_(sheet), report_(report)
{
    gStopRequested = 0;
    workspace_ = std::make_unique<TDataVerwaltenNew>(this, "CLLLE");
    variables_ = new TVariableListBox(this, 50303, sheet);
    // No pointer to these controls is kept; later code finds them by id through ChildWithId.
    for (const EditDefault& e : kEdits)
        new platform::Edit(this, e.id, e.limit);
    for (int id : kChecks)
        new platform::CheckBox(this, id);
    using platform::BusyPolicy;
    auto& t = Responses();
    // Stop is registered without the Refused policy because it has to get through while a run is
    // pumping messages.
    t.Command(50216, this, &crosslyapunov::CmStop);
    t.Command(50231, this, &crosslyapunov::CmCalculateClle, BusyPolicy::Refused);
    t.Command(50310, this, &crosslyapunov::CmCalculateMutual, BusyPolicy::Refused);
}

// Defined here, where TDataVerwaltenNew is complete; the header only declares it, and unique_ptr
// needs the full type to delete it.
crosslyapunov::~crosslyapunov() = default;

void crosslyapunov::SetupWindow()
{
    platform::Dialog::SetupWindow();
    for (const EditDefault& e : kEdits)
        if (e.text)
            PutEditText(*this, e.id, e.text);
}

bool crosslyapunov::CanClose()
{
    // A run pumps messages from inside its loops, so this can be called while the run is still on
    // the stack and using the dialog's vectors.
    if (running_) {
        CmStop();  // asked to close in its run: the run stops, the dialog stays
        return false;
    }
    return platform::Dialog::CanClose();
}

void crosslyapunov::CmStop()
{
    // The controls come back when the run has ended.
    gStopRequested = 1;
}

void crosslyapunov::EnableControls(bool enable)
{
    variables_->EnableWindow(enable);
    // Ids without a child window are skipped.
    for (int id : kRunLocked)
        if (platform::Window* w = ChildWithId(id))
            w->EnableWindow(enable);
}

// Fields are checked first, then the series is loaded, and only then are the sizes compared with
// its length. Some edits and check boxes are rewritten on the way to show the values really used.
int crosslyapunov::ReadSettings(CrossLleSettings& s)
{
    s = CrossLleSettings();
    CrossDivergenceSettings& d = s.divergence;
    auto integer = [this](int id) { return ReadEditInteger(*this, id, kReadLength); };
    auto checkBox = [this](int id) { return static_cast<platform::CheckBox*>(ChildWithId(id)); };
    auto checked = [&](int id) { return checkBox(id)->GetCheck() == platform::BF_CHECKED; };
    auto count = [this](int value, const char* name) { return CheckCount(*this, value, name); };
    d.dimension = integer(50049);
    if (!count(d.dimension, "embedding dimension"))
        return 0;
    d.delay = integer(50044);
    if (!count(d.delay, "time spacing delay"))
        return 0;
    d.maximumSeparation = ReadEditNumber(*this, 50284, kReadLength);
    s.separationGiven = d.maximumSeparation > 0;
    // CrossDivergence takes -1 or below as no bound. A bound of 0 would reject every neighbour,
    // since no distance is below 0.
    if (d.maximumSeparation == 0)
        d.maximumSeparation = -1;
    d.spacing = integer(50107);
    if (!count(d.spacing, "vector spacing"))
        return 0;
    // Fit uses this as its first index into the curve, so it must not be negative.
    s.minimumScaling = std::max(0, integer(50282));
    d.totalSteps = integer(50086);
    if (d.totalSteps < 1) {
        RefuseSetting(*this, "total steps (at least 1)");
        return 0;
    }
    d.bootstrap = checked(50272);
    // Bootstrap wins over random surrogates, and these win over FFT surrogates. With all three
    // boxes ticked only bootstrap stays on, and the other two are unticked below.
    s.randomSurrogates = checked(50316) && !d.bootstrap;
    s.fftSurrogates = checked(50421) && !d.bootstrap && !s.randomSurrogates;
    if (d.bootstrap)
        checkBox(50316)->Uncheck();
    if (d.bootstrap || s.randomSurrogates)
        checkBox(50421)->Uncheck();
    s.withinCases = checked(50419);
    s.samples = 0;
    if (d.bootstrap || s.randomSurrogates || s.fftSurrogates) {
        s.samples = integer(50242);
        if (s.samples == 0) {
            s.samples = 500;
            PutEditText(*this, 50242, "500");
        }
        if (s.samples < 0) {
            SayInvalidSetting(this, "number of samples (at least 1)");
            return 0;
        }
        if (!SettingWithin(this, s.samples, 1, kLargestCount, "number of samples"))
            return 0;
    }
    auto atLeastOne = [&](int id) {
        // Only 0 is replaced; a negative number passes through, which is why the column number is
        // still range-checked below.
        const int v = integer(id);
        return v == 0 ? 1 : v;
    };
    d.focusStart = atLeastOne(50115);
    d.referenceStart = atLeastOne(50055);
    d.focusEnd = atLeastOne(50121);
    d.referenceEnd = atLeastOne(50073);
    // Without a sheet the count is 0, so every time column is refused and Calculate is never
    // reached with a null sheet.
    const long columns = sheet_ ? sheet_->Store().GetNumColumns() : 0;
    s.timeColumn = atLeastOne(50079);
    if (s.timeColumn < 1 || s.timeColumn > columns) {
        RefuseSetting(*this, Printf("time column (1 to %ld)", columns));
        return 0;
    }
    s.caseColumn = integer(50249);
    // The case column defaults to the one right of the time column: time column 3 gives case
    // column 4. If the time column is the last one, the default is refused below.
    if (s.caseColumn == 0)
        s.caseColumn = s.timeColumn + 1;
    if (s.caseColumn < 1 || s.caseColumn > columns) {
        RefuseSetting(*this, Printf("case identification column (1 to %ld)", columns));
        return 0;
    }
    d.safeMinimumSeparation = checked(50422);
    // Loaded quietly: a setting refused for the series leaves the report as it was.
    if (!LoadPickedColumns(*variables_, series_, nullptr, nullptr))
        return 0;
    // Counts positions in the interleaved series, not sheet rows.
    s.n = static_cast<int>(series_.size());
    // What sizes the run ends at what the series holds (the focus and
    // reference ranges are times, read from the time column).
    if (!EmbeddingFits(this, d.dimension, d.delay, s.n) || !SettingWithin(this, d.spacing, 1, s.n, "vector spacing") ||
        !SettingWithin(this, d.totalSteps, 1, s.n, "total steps"))
        return 0;
    variables_->WriteLoadingLine(*report_);
    std::string name;
    // The call returns the index it was asked for while there is such a selection; the first other
    // value ends the loop.
    for (int i = 0; variables_->GetSelectedName(i, name) == i; ++i)
        s.names += (i ? " - " : "") + name;
    s.names = s.names.substr(0, 59);
    return 1;
}

void crosslyapunov::AddColumn(const Series& values, const std::string& name)
{
    if (!sheet_)
        return;
    sheet_->Store().AddColumn(values, name.c_str(), 0);
    sheet_->RefreshGrid();
}

// Steps keep their own numbers when the fit starts later, so from = 3 fits the points 3, 4, 5 and
// so on. A start beyond the curve leaves no points.
CrossSlope crosslyapunov::Fit(const Series& curve, int from) const
{
    Series steps, values;
    for (int k = from; k < static_cast<int>(curve.size()); ++k) {
        steps.push_back(k);
        values.push_back(curve[k]);
    }
    return FitCrossSlope(steps, values);
}

void crosslyapunov::CmCalculateClle()
{
    // A Stop from an earlier run leaves the flag at 1, which would end this one at its first focus
    // point.
    gStopRequested = 0;
    series_.clear();
    times_.clear();
    cases_.clear();
    CrossLleSettings s;
    if (!ReadSettings(s))
        return;
    // Opened only after the settings pass, so a refused field never locks the controls; it lives
    // until Calculate returns by whichever path.
    DialogRunScope run(running_, [this](bool enable) { EnableControls(enable); });
    Calculate(s);
}

void crosslyapunov::Calculate(CrossLleSettings& s)
{
    SendCtrlEnd(*report_);
    ColumnStore& store = sheet_->Store();
    // Times and cases hold one value per sheet row, while the series may hold several.
    // CrossDivergence bridges this by dividing: with spacing 3, position 7 belongs to row index 2.
    store.GetColumn(times_, s.timeColumn, 1, 1, -1, 0);
    store.GetColumn(cases_, s.caseColumn, 1, 1, -1, 0);
    if (s.divergence.bootstrap)
        RunBootstrap(s);
    else if (s.randomSurrogates || s.fftSurrogates)
        RunSurrogates(s);
    else
        RunPlain(s);
}

namespace {

// Every focus row is compared with every row: a long pass over the pairs
// shows its progress with Stop.
bool NeedsProgress(std::size_t rows, int spacing)
{
    // With spacing 1 the threshold is passed from 4473 rows on (4473 squared is 20007729). The max
    // keeps a spacing of 0 from dividing.
    const double vectors = static_cast<double>(rows) / std::max(spacing, 1);
    return vectors * vectors >= 2e7;
}

}  // namespace

void crosslyapunov::RunPlain(CrossLleSettings& s)
{
    RepetitionProgress progress(this, "Cross Lyapunov...", 100, NeedsProgress(series_.size(), s.divergence.spacing));
    const CrossDivergenceResult r = CrossDivergence(series_, times_, cases_, s.divergence, progress.AsPoll());
    // A stopped curve still holds raw distance sums, not logarithms, so nothing of it may be
    // written.
    if (r.stopped) {
        AppendStoppedRunNote(*report_, 0, 1, "divergence curves");
        return;
    }
    ColumnStore::Reservation room(sheet_ ? sheet_->Store() : SheetColumnStore());
    // Room for both columns is asked for at once, so a refusal comes before either is added or the
    // slope is reported.
    if (sheet_ && !room.Ask(SheetGrowthPlan().Append(static_cast<long>(r.curve.size())).Append(s.divergence.safeMinimumSeparation ? static_cast<long>(r.firstStep.size()) : 0)))
        return;
    AddColumn(r.curve, "distance(" + s.names + ")");
    if (s.divergence.safeMinimumSeparation)
        AddColumn(r.firstStep, "First Step Distance");
    const CrossSlope fit = Fit(r.curve, s.minimumScaling);
    // The literal is split because two question marks followed by a closing parenthesis form a
    // trigraph, which some compilers replace with a bracket.
    report_->AppendText(fit.computable ? Printf("LLE(?" "?) = %lf\r\n", fit.slope)
                                       : std::string("LLE(?" "?) = not computable\r\n"));
    // Offers the median first-step distance as the bound for the next run. A bound above 0 already
    // in the edit is left alone.
    if (!s.separationGiven && s.divergence.safeMinimumSeparation && !r.firstStep.empty())
        PutEditText(*this, 50284, Printf("%lf", workspace_->Median(r.firstStep, 0, 0.0, 0, -1)));
}

// Replaces series_ by a surrogate. Except with interleaved columns, which are read again from the
// list, each call starts from what the previous call left. False means that no column could be
// read.
bool crosslyapunov::MakeSurrogate(const CrossLleSettings& s)
{
    const int mode = s.randomSurrogates ? 1 : 2;
    Series once;
    if (!s.withinCases) {
        if (s.randomSurrogates) {
            TDataVerwaltenNew::Sort(series_, 3);
            TDataVerwaltenNew::Sort(series_, 3);
        } else {
            // The second pass writes back into series_, with once as the buffer between.
            TDataVerwaltenNew::DftSurrogate(series_, once);
            TDataVerwaltenNew::DftSurrogate(once, series_);
        }
        return true;
    }
    // Grouping by case needs one value per row, so series_ lines up with cases_ only when nothing
    // is interleaved.
    if (s.divergence.spacing < 2) {
        TDataVerwaltenNew::DftSurrogateByGroup(series_, once, cases_, mode);
        TDataVerwaltenNew::DftSurrogateByGroup(once, series_, cases_, mode);
        return true;
    }
    // Several interleaved columns: each column's own surrogate, written
    // back interleaved and cut to the shortest column.
    std::vector<Series> columns;
    for (int c = 0; c < s.divergence.spacing; ++c) {
        Series column, twice;
        if (variables_->GetSelectedColumn(column, c, nullptr, nullptr) != c)
            break;
        TDataVerwaltenNew::DftSurrogateByGroup(column, once, cases_, mode);
        TDataVerwaltenNew::DftSurrogateByGroup(once, twice, cases_, mode);
        columns.push_back(twice);
    }
    if (columns.empty())
        return false;
    // Every row must supply one value per column, or later positions would shift to wrong rows.
    // Two columns of 100 and 98 rows give 196 positions.
    std::size_t shortest = columns[0].size();
    for (const Series& c : columns)
        shortest = std::min(shortest, c.size());
    series_.clear();
    for (std::size_t row = 0; row < shortest; ++row)
        for (const Series& c : columns)
            series_.push_back(c[row]);
    return true;
}

void crosslyapunov::RunSurrogates(CrossLleSettings& s)
{
    Series slopes, correlations;
    RepetitionProgress progress(this, "Surrogates...", s.samples);
    bool stopped = false;
    for (int k = 0; k < s.samples; ++k) {
        if (!progress.Continue(k) || StopRequested()) {
            stopped = true;
            break;
        }
        if (!MakeSurrogate(s))
            return;
        // No poll is passed, so CrossDivergence pumps messages itself and still notices Stop
        // within a repetition.
        const CrossDivergenceResult r = CrossDivergence(series_, times_, cases_, s.divergence);
        if (r.stopped) {
            stopped = true;
            break;
        }
        const CrossSlope fit = Fit(r.curve, s.minimumScaling);
        // A failed fit still adds an entry to both columns, so row k of each belongs to the same
        // surrogate.
        slopes.push_back(fit.computable ? fit.slope : kMissingValue);
        correlations.push_back(fit.computable ? fit.r : kMissingValue);
    }
    ColumnStore::Reservation room(sheet_ ? sheet_->Store() : SheetColumnStore());
    // Also reached after Stop: the surrogates finished so far are kept, and the note gives their
    // number.
    if (!slopes.empty() && (!sheet_ || room.Ask(SheetGrowthPlan().AppendEach({static_cast<long>(slopes.size()), static_cast<long>(correlations.size())})))) {
        AddColumn(slopes, "Surro");
        AddColumn(correlations, "Surro_R");
    }
    if (stopped)
        AppendStoppedRunNote(*report_, static_cast<long long>(slopes.size()), s.samples, "surrogates");
}

void crosslyapunov::RunBootstrap(CrossLleSettings& s)
{
    // The costly neighbour search runs once; the repetitions only resample its pair records. The
    // inner block ends the first progress before the second begins.
    CrossDivergenceResult r;
    {
        RepetitionProgress pairs(this, "Cross Lyapunov...", 100, NeedsProgress(series_.size(), s.divergence.spacing));
        r = CrossDivergence(series_, times_, cases_, s.divergence, pairs.AsPoll());
    }
    if (r.stopped) {
        AppendStoppedRunNote(*report_, 0, s.samples, "bootstrap samples");
        return;
    }
    Series pairs;
    // Each record of step 0 opens a new pair, numbered by the count so far: steps 0, 1, 2, 0, 1
    // give pairs 0 and 1. BootstrapCrossSlope numbers them the same way.
    for (double step : r.second)
        if (step == 0)
            pairs.push_back(static_cast<double>(pairs.size()));
    Series results;
    RepetitionProgress progress(this, "Bootstraps...", s.samples);
    for (int k = 0; k < s.samples; ++k) {
        if (!progress.Continue(k) || StopRequested())
            break;
        Series draw;
        TDataVerwaltenNew::BootstrapSample(pairs, draw);
        TDataVerwaltenNew::Sort(draw, 1);
        // A pair drawn twice adds its distances twice, which gives it double weight in the step
        // means.
        const CrossSlope fit = BootstrapCrossSlope(r.curve, r.second, draw, s.divergence.totalSteps);
        results.push_back(fit.computable ? fit.slope : kMissingValue);
    }
    if (!results.empty())
        AddColumn(results, "boot");
    // Every finished round adds one result, so a shortfall can only come from the break above.
    if (static_cast<int>(results.size()) < s.samples)
        AppendStoppedRunNote(*report_, static_cast<long long>(results.size()), s.samples, "bootstrap samples");
}

void crosslyapunov::CmCalculateMutual()
{
    gStopRequested = 0;
    if (!LoadPickedColumns(*variables_, series_, report_, nullptr))
        return;
    // Gaps are filled in series_ itself, before the delay is estimated from it; the next
    // calculation reloads the series.
    SeriesElementKernels::FillMissingWithLast(series_);
    PutDelayByMutualInformation(*this, series_, *report_);
}
