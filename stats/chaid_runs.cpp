#include "stats/chaid_runs.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "numeric/checked_integer.h"
#include "numeric/TOutput.h"
#include "numeric/kernels_descriptive.h"
#include "numeric/kernels_series_elements.h"
#include "numeric/kernels_transforms.h"
#include "numeric/missing_value.h"
#include "numeric/repetition_progress.h"
#include "numeric/stopped_run_note.h"
#include "numeric/text_functions.h"
#include "platform/busy_guard.h"
#include "platform/messages.h"
#include "platform/questions.h"
#include "sheet/THexdraVer6Window.h"
#include "sheet/column_store.h"
#include "stats/ChaidDialog.h"
#include "stats/chaid_tree.h"
#include "stats/report_text.h"

namespace {

enum class Version { kGeneral, kOnePredictor, kTwoPredictors };

constexpr double kLastAllowedCentile = 0.95;
// Centiles are stepped by adding; the tolerance keeps 0.95 reachable.
constexpr double kCentileTolerance = 1e-9;

bool gChaidRunning = false;

// One predictor of a run: its sheet column (the grouped column once it was
// grouped), name and values on the run's rows.
struct Slot {
    long column = 0;
    std::string name;
    Series values;
};

// The complete rows of the criterion and the predictors, with their sheet
// rows (0-based).
struct RunCopy {
    Series criterion;
    std::vector<Slot> slots;
    std::vector<long> rows;
    long extent = 0;      // sheet rows up to the criterion's last value
    long considered = 0;  // of them, the rows a case selection leaves
};

struct RunContext {
    ColumnStore& store;
    Version version;
    int verbosity;
    long criterionColumn;
    std::string criterionName;
    std::string& text;
    // The run's progress over all its trees; Stop ends the run, keeping the
    // trees grown (a tree cut short is not printed).
    RepetitionProgress* progress = nullptr;
    long treesDone = 0;
    long trees = 1;
    bool Stopped() const { return progress && progress->Stopped(); }
};

long LastRow(const ColumnStore& store, long column)
{
    const Series& values = std::as_const(store).ColumnArray(column);
    for (long i = static_cast<long>(values.size()) - 1; i >= 0; --i)
        if (!IsMissing(values[static_cast<std::size_t>(i)]))
            return i + 1;
    return 0;
}

std::string Name(const ColumnStore& store, long column)
{
    const char* name = store.GetColumnName(column);
    return name ? name : "";
}

bool Refuse(platform::Window* owner, const std::string& text)
{
    platform::MessageBox(owner, text, "Warning", platform::MB_OK | platform::MB_ICONWARNING);
    return false;
}

// The centiles a run grows trees for: a centile above 0 once, however
// small; below 0 the series |c|, 2|c|, ... up to the last allowed centile.
// Counted in doubles, so a tiny step gives a huge count, not a long loop.
double CentileSeriesLength(const ChaidSettings& s)
{
    if (s.Centile > 0)
        return 1;
    const double step = std::fabs(s.Centile);
    return step > 0 ? std::max(std::floor((kLastAllowedCentile + kCentileTolerance) / step), 1.0) : 1;
}

// Criterion picked, a centile series that ends within as many centiles as
// the criterion has rows, at least one class.
bool CheckSettings(platform::Window* owner, const ColumnStore& store, const ChaidSettings& s, long criterion,
                   long columns)
{
    if (criterion < 1 || criterion > columns)
        return Refuse(owner, "Missing setting: criterion. Sorry.");
    if (!(s.Centile != 0 && s.Centile <= 100 && s.Centile >= -kLastAllowedCentile) ||
        CentileSeriesLength(s) > static_cast<double>(std::max(LastRow(store, criterion), 1L)))
        return Refuse(owner, "Invalid setting: Centile. Sorry.");
    if (!(TruncatedTo<int>(s.Groups).value_or(0) >= 1))
        return Refuse(owner, "Invalid setting: Groups. Sorry.");
    return true;
}

// The rows complete in the criterion and the predictors. A million rows take
// a good part of a second: the run's progress is asked as they are copied,
// and a copy ended by Stop is left part done (no tree is grown from it).
RunCopy CopyCompleteRows(RunContext& ctx, long criterion, const std::vector<long>& predictors)
{
    constexpr long kRowsPerPoll = 1 << 16;
    ColumnStore& store = ctx.store;
    store.Commit();
    RunCopy copy;
    copy.extent = LastRow(store, criterion);
    for (long column : predictors)
        copy.slots.push_back({column, Name(store, column), {}});
    const std::size_t extent = static_cast<std::size_t>(std::max(copy.extent, 0L));
    copy.rows.reserve(extent);
    copy.criterion.reserve(extent);
    for (Slot& slot : copy.slots)
        slot.values.reserve(extent);
    const bool selection = store.SelectionActive();
    const int percent = static_cast<int>(100.0 * static_cast<double>(ctx.treesDone) / static_cast<double>(ctx.trees));
    for (long r = 0; r < copy.extent; ++r) {
        if (r % kRowsPerPoll == kRowsPerPoll - 1 && ctx.progress && ctx.progress->Poll(percent))
            return copy;
        if (selection && !store.RowSelected(r))
            continue;
        ++copy.considered;
        const double y = store.GetCell(r, criterion - 1);
        bool complete = !IsMissing(y);
        for (std::size_t p = 0; complete && p < predictors.size(); ++p)
            complete = !IsMissing(store.GetCell(r, predictors[p] - 1));
        if (!complete)
            continue;
        copy.rows.push_back(r);
        copy.criterion.push_back(y);
        for (std::size_t p = 0; p < predictors.size(); ++p)
            copy.slots[p].values.push_back(store.GetCell(r, predictors[p] - 1));
    }
    return copy;
}

// A new column aligned to the sheet rows: the run's values in its rows,
// missing in the rows left out (under a selection: one value per selected row).
long AppendAligned(ColumnStore& store, const RunCopy& copy, const Series& values, const std::string& name)
{
    Series column;
    std::size_t next = 0;
    const bool selection = store.SelectionActive();
    for (long r = 0; r < copy.extent; ++r) {
        if (selection && !store.RowSelected(r))
            continue;
        if (next < copy.rows.size() && copy.rows[next] == r)
            column.push_back(values[next++]);
        else
            column.push_back(kMissingValue);
    }
    return store.AddColumn(column, name.c_str(), 0);
}

// One tree at the settings' current centile; false when the series ends
// here (a two-valued criterion in the general run, or a failed append).
bool OneRun(RunContext& ctx, RunCopy& copy, const ChaidSettings& s, long& nextColumn)
{
    std::string& text = ctx.text;
    const int v = ctx.verbosity;
    const bool general = ctx.version == Version::kGeneral;
    bool goOn = true;
    // Stop is looked at between the stages of a tree too: each stage sorts
    // or copies every row.
    const int percent = static_cast<int>(100.0 * static_cast<double>(ctx.treesDone) / static_cast<double>(ctx.trees));
    auto stopNow = [&ctx, percent] { return ctx.progress && ctx.progress->Poll(percent); };
    // The copy of the rows before it is a stage of its own.
    if (stopNow())
        return false;
    if (v > 0) {
        text += Format("Criterium: %s\r\n\r\n", ctx.criterionName.c_str());
        for (const Slot& slot : copy.slots)
            text += Format("Predictor: %s\r\n", slot.name.c_str());
        text += Format("\r\nMissing = %f\r\n\r\n", kMissingValue);
        text += "Delete CASES with missing data";
        text += std::string(copy.slots.size() + 1, '.');
        text += "\r\n\r\n";
        text += Format(general ? "N = %i (without missing %i)\r\n\r\nTest of scale level\r\n"
                               : "N = %i (with missing %i)\r\n\r\nTest scale level\r\n",
                       static_cast<int>(copy.rows.size()), static_cast<int>(copy.considered));
    }
    text += "Criterium\r\n";

    Series y = copy.criterion;
    long criterionColumn = ctx.criterionColumn;
    const bool integer = SeriesElementKernels::IsIntegerSeries(y);
    bool dichotomise = !integer;
    if (integer) {
        const int k = DescriptiveStatisticsKernels::CountDistinct(y);
        if (v > 0)
            text += Format("Integer, %i discrete steps\r\n", k);
        if (general) {
            dichotomise = k > 2;
            goOn = k != 2;
        } else {
            dichotomise = k >= 3;
        }
    }
    if (stopNow())
        return false;
    if (dichotomise) {
        const bool variable = general || (ctx.version == Version::kOnePredictor && integer);
        text += Format(variable ? "Dichotomize variable at centil = %f" : "Dichotomize at centil = %f", s.Centile);
        const double cut = DescriptiveStatisticsKernels::Percentile(y, s.Centile, 0, 0);
        text += Format(" (%f)\r\n", cut);
        for (double& value : y)
            value = value >= cut ? 1.0 : 0.0;
        const std::string name = general ? "Criter" : "criter";
        if (general) {
            criterionColumn = AppendAligned(ctx.store, copy, y, name);
            if (criterionColumn == 0)
                return false;
        } else {
            criterionColumn = nextColumn++;
        }
        if (v > 0) {
            const StatRecord d = DescriptiveStatisticsKernels::Describe(y, -1, -1, 0, 0);
            text += Format("Criterium (%s): %s (1: %.3f%%)\r\n\r\n", ctx.criterionName.c_str(), name.c_str(),
                           d.meanX * 100);
        }
    }

    const int groups = static_cast<int>(s.Groups);
    for (Slot& slot : copy.slots) {
        if (stopNow())
            return false;
        if (v > 0)
            text += Format("Predictor: %s - ", slot.name.c_str());
        if (SeriesElementKernels::IsIntegerSeries(slot.values)) {
            if (v > 0)
                text += Format("Integer, %i discrete steps\r\n\r\n",
                               DescriptiveStatisticsKernels::CountDistinct(slot.values));
            continue;
        }
        if (v > 0)
            text += Format(ctx.version == Version::kGeneral
                               ? "Floating point, categorize with %i discrete steps (between Min & Max) - newer "
                           : ctx.version == Version::kOnePredictor
                               ? "Floating point, categorize with %i steps (between Min & Max) - newer "
                               : "Floating point, create %i discrete steps (beween Min & Max) - newer ",
                           groups);
        ColumnTransformKernels::CategorizeEqualWidth(slot.values, groups);
        slot.name = Format("P%s_", slot.name.c_str());
        if (general) {
            slot.column = AppendAligned(ctx.store, copy, slot.values, slot.name);
            if (slot.column == 0)
                return false;
        } else {
            slot.column = nextColumn++;
        }
        if (v > 0)
            text += Format("Predictor: %s - %i discrete steps\r\n\r\n", slot.name.c_str(),
                           DescriptiveStatisticsKernels::CountDistinct(slot.values));
    }

    ChaidTable table;
    table.criterionColumn = static_cast<int>(criterionColumn);
    table.criterion = y;
    for (const Slot& slot : copy.slots)
        table.predictors.push_back({static_cast<int>(slot.column), slot.name, slot.values});
    if (stopNow())
        return false;
    const StatRecord d = DescriptiveStatisticsKernels::Describe(y, -1, -1, 0, 0);
    const double mean = d.n > 0 ? d.meanX : 0.0;
    ProgressPoll poll;
    if (ctx.progress)
        poll = [&ctx, percent](int) { return ctx.progress->Poll(percent); };
    const ChaidCodedTable coded(table, poll);
    if (!coded.Complete())
        return false;
    ChaidTree tree(coded, {s.Alpha, SaturatedTo<int>(s.MinGroupSize), v});
    const bool split = tree.Grow(mean, text, poll);
    if (tree.Stopped())
        return false;
    ++ctx.treesDone;
    text += Format("\r\n\r\n*********TREE**************\r\n\r\n%s - N = %i (%.3f%%)\r\n", ctx.criterionName.c_str(),
                   static_cast<int>(d.n), mean * 100);
    if (split)
        text += tree.ChaidPrintTree();
    text += "\r\n\r\n";
    return goOn;
}

// The trees of one centile series, counted as RunCentiles steps through it.
long CentileCount(const ChaidSettings& s)
{
    if (s.Centile > 0)
        return 1;
    const double first = std::fabs(s.Centile);
    long count = 0;
    for (double c = first; c <= kLastAllowedCentile + kCentileTolerance && first > 0; c += first)
        ++count;
    return std::max(count, 1L);
}

// The progress of a run of `runs` centile series over rows x predictors
// cells: shown when the trees' passes over the cells add up to about a
// quarter of a second (some seven million cells a second on an idle machine).
std::unique_ptr<RepetitionProgress> RunProgress(platform::Window* owner, const ChaidSettings& s, long runs,
                                                double cells)
{
    constexpr double kTreeCellsShown = 2e6;
    const double trees = static_cast<double>(runs) * static_cast<double>(CentileCount(s));
    return std::make_unique<RepetitionProgress>(owner, "CHAID...", 100, trees * cells >= kTreeCellsShown);
}

// Says how many trees a stopped run grew.
void SayStopped(TOutput* report, const RunContext& ctx)
{
    if (report && ctx.Stopped())
        AppendStoppedRunNote(*report, ctx.treesDone, ctx.trees, "trees");
}

// Runs the centile series on one copy; the settings' Centile ends one step
// past the last centile.
void RunCentiles(RunContext& ctx, RunCopy copy, ChaidSettings& s)
{
    const double first = std::fabs(s.Centile);
    const double last = s.Centile > 0 ? s.Centile : kLastAllowedCentile;
    const double step = first;
    // A centile above 0 is one run, however small it is.
    const long count = CentileCount(s);
    s.Centile = first;
    const long firstNew = ctx.store.GetNumColumns() + 1;
    for (long left = count; left > 0; --left) {
        // The special versions add nothing: their lines show the column a
        // new criterion or grouped predictor would get.
        long nextColumn = firstNew;
        if (ctx.Stopped())
            return;
        if (!OneRun(ctx, copy, s, nextColumn)) {
            if (ctx.Stopped())
                return;
            s.Centile = 2 * std::max(last, kLastAllowedCentile);
            return;
        }
        s.Centile += step;
    }
}

// What a general run adds to the sheet: the dichotomised criterion for each
// tree of the centile series when the criterion is dichotomised, and every
// predictor that holds other than whole numbers once, grouped; each as long
// as AppendAligned makes it.
SheetGrowthPlan GeneralRunGrowth(const ColumnStore& store, const RunCopy& copy, const ChaidSettings& s)
{
    long length = 0;
    for (long r = 0; r < copy.extent; ++r)
        length += !store.SelectionActive() || store.RowSelected(r) ? 1 : 0;
    const bool dichotomise = !SeriesElementKernels::IsIntegerSeries(copy.criterion) ||
                             DescriptiveStatisticsKernels::CountDistinct(copy.criterion) > 2;
    long columns = dichotomise ? CentileCount(s) : 0;
    for (const Slot& slot : copy.slots)
        columns += SeriesElementKernels::IsIntegerSeries(slot.values) ? 0 : 1;
    return SheetGrowthPlan().Append(length, columns);
}

void WriteBlock(TOutput* report, const std::string& text)
{
    if (!report || text.empty())
        return;
    std::string escaped = HtmlEscape(text);
    std::string block;
    block.reserve(escaped.size() + 16);
    for (std::size_t i = 0; i < escaped.size(); ++i)
        if (!(escaped[i] == '\r' && i + 1 < escaped.size() && escaped[i + 1] == '\n'))
            block += escaped[i];
    SendCtrlEnd(*report);
    report->AppendText("<pre>" + block + "</pre>");
}

// A run's lines come as one block at its end, under the heading it writes as
// it starts. The dialog's caption names every run.
void OpenSection(TOutput* report)
{
    if (!report)
        return;
    SendCtrlEnd(*report);
    report->Heading("Talmos CHAID");
}

std::vector<long> PickedColumns(const ChaidPredictorList& list, long columns)
{
    std::vector<long> picked;
    for (std::int32_t index : list)
        if (index >= 0 && index < columns)
            picked.push_back(index + 1);
    return picked;
}

// One run at a time; commands that start another wait meanwhile.
class RunScope {
public:
    RunScope() { gChaidRunning = true; }
    ~RunScope() { gChaidRunning = false; }

private:
    platform::BusyGuard busy_;
};

void SpecialVersion(TOutput* report, THexdraVer6Window* sheet, Version version)
{
    if (gChaidRunning)
        return;
    ChaidSettings settings{-0.125, 7, 25, 0.05, 0};
    ChaidPredictorList list;
    list.fill(-1);
    std::int32_t criterion = 0;
    {
        ChaidDialog dialog(sheet, &settings, &list, &criterion, nullptr);
        if (dialog.Execute() != platform::IDOK)
            return;
    }
    ColumnStore& store = sheet->Store();
    const long columns = store.GetNumColumns();
    if (!CheckSettings(sheet, store, settings, criterion, columns))
        return;
    RunScope scope;
    OpenSection(report);
    std::string text;
    const int v = SaturatedTo<int>(settings.Verbosity);
    if (v > 0)
        text += version == Version::kOnePredictor
                    ? "CHAID from Dr. Velmar is started (Special version with one predictor)\r\n\r\n"
                    : "CHAID from Dr. Velmar is started (Special version with two predictors)\r\n\r\n";
    RunContext ctx{store, version, v, criterion, Name(store, criterion), text};
    const std::vector<long> picked = PickedColumns(list, columns);
    const long k = static_cast<long>(picked.size());
    const long runs = version == Version::kOnePredictor ? k : k * (k - 1) / 2;
    const double cells = static_cast<double>(store.GetNumRows()) * (version == Version::kOnePredictor ? 1 : 2);
    const std::unique_ptr<RepetitionProgress> progress = RunProgress(sheet, settings, runs, cells);
    ctx.progress = progress.get();
    ctx.trees = std::max(runs, 1L) * CentileCount(settings);
    const double centile = settings.Centile;
    auto run = [&](std::vector<long> predictors) {
        settings.Centile = centile;
        if (!ctx.Stopped())
            RunCentiles(ctx, CopyCompleteRows(ctx, criterion, predictors), settings);
    };
    if (version == Version::kOnePredictor) {
        for (long p : picked)
            run({p});
    } else {
        for (std::size_t i = 0; i < picked.size(); ++i)
            for (std::size_t j = i + 1; j < picked.size(); ++j)
                run({picked[i], picked[j]});
    }
    WriteBlock(report, text);
    SayStopped(report, ctx);
}

}  // namespace

bool ChaidRun(TOutput* report, THexdraVer6Window* sheet, ChaidSettings& settings, const ChaidPredictorList& predictors,
              int criterion)
{
    return ChaidRunOnStore(report, sheet->Store(), sheet, settings, predictors, criterion);
}

bool ChaidRunOnStore(TOutput* report, ColumnStore& store, platform::Window* owner, ChaidSettings& settings,
                     const ChaidPredictorList& predictors, int criterion)
{
    if (gChaidRunning)
        return false;
    const long columns = store.GetNumColumns();
    if (!CheckSettings(owner, store, settings, criterion, columns))
        return false;
    RunScope scope;
    OpenSection(report);
    std::string text;
    const int v = SaturatedTo<int>(settings.Verbosity);
    if (v > 0)
        text += "CHAID based on Dr. Velmar is started\r\n\r\n";
    RunContext ctx{store, Version::kGeneral, v, criterion, Name(store, criterion), text};
    const std::vector<long> picked = PickedColumns(predictors, columns);
    const double cells = static_cast<double>(store.GetNumRows()) * static_cast<double>(picked.size());
    const std::unique_ptr<RepetitionProgress> progress = RunProgress(owner, settings, 1, cells);
    ctx.progress = progress.get();
    ctx.trees = CentileCount(settings);
    RunCopy copy = CopyCompleteRows(ctx, criterion, picked);
    // Every column the trees add, asked for before the first is stored.
    ColumnStore::Reservation room(store);
    if (ctx.Stopped() || room.Ask(GeneralRunGrowth(store, copy, settings)))
        RunCentiles(ctx, std::move(copy), settings);
    WriteBlock(report, text);
    SayStopped(report, ctx);
    return true;
}

void ChaidOnePredictor(TOutput* report, THexdraVer6Window* sheet)
{
    SpecialVersion(report, sheet, Version::kOnePredictor);
}

void ChaidTwoPredictors(TOutput* report, THexdraVer6Window* sheet)
{
    SpecialVersion(report, sheet, Version::kTwoPredictors);
}
