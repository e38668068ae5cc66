#include "app/column_transforms.h"

#include <algorithm>
#include <functional>
#include <memory>

#include "app/marked_column_walk.h"
#include "numeric/distributions.h"
#include "numeric/missing_data_warning.h"
#include "numeric/pumped_step.h"
#include "numeric/text_functions.h"
#include "platform/questions.h"
#include "platform/wait_cursor.h"
#include "sheet/marked_columns.h"

namespace {

enum class Left { Source, Result, Empty };

// One command of the per-column walk: the operation rewrites `in` (in
// place) or fills `out`; the returned vector is appended. An operation that
// can take long on one column asks the poll as it goes; once the poll has
// told it to stop, its column is cut short and never added. The template
// lines are held by the table itself, which lives as long as the program.
struct Transform {
    int command;
    const char* name;
    std::function<Series*(BuiltinContext&, Series& in, Series& out, const ProgressPoll& poll)> apply;
    Left left;
    // Estimated work per value, in terms of about a nanosecond each: reading
    // the column and adding the new one take about 20.
    double terms;
    std::vector<const char*> echo;
    // What a column must hold for a result, where values alone are not enough.
    std::string need = {};
    // The title of a command that has one of its own but no menu item (whose
    // path would name it): its progress text and a stopped run's heading.
    const char* title = nullptr;
    // Values the result may hold beyond those of its column.
    long longer = 0;
};

const std::vector<const char*> kNoEcho = {};
const std::vector<const char*> kSortEcho = {"Sort", "??  Dataset Number (input)",
                                            "??  Option 1: up; Option 2: down; Option 3: random"};
constexpr const char* kSplitNeed = "at least 3 values, not all equal";
// A pass over the values after reading the column and before adding the new
// one: some 35 ns a value on an idle machine, counted twice over, so a walk
// that a busy machine slows down still shows its Stop.
constexpr double kOnePass = 60;
// A sort of the values (a radix sort of a million takes some 30 ms, the
// pass around it as much again), counted twice over like a pass.
constexpr double kSorted = 120;
// The random order: Shell's method with a drawn comparison, eleven times.
constexpr int kShuffles = 11;

Series* InPlace(Series& in)
{
    return &in;
}

// A step over the whole column that cannot ask a poll itself (it sorts the
// series): it runs on a worker while the windows are served. Such a step
// must not touch a window, nor draw from the random source.
void LongStep(const Series& in, const std::function<void()>& step)
{
    RunPumpedStep(in.size(), step);
}

struct SplitEntry {
    int groups, leCommand, ltCommand;
    const char *leName, *ltName;
};

constexpr SplitEntry kSplits[] = {
    {2, 11438, 11456, "Split2(%s)", "Split2(%s)"},    {3, 11440, 11457, "Split3(%s)", "Split3(%s)"},
    {4, 11436, 11455, "Split4(%s)", "Split4(%s)"},    {5, 11442, 11458, "Split5(%s)", "Split5(%s)"},
    {6, 11444, 11459, "Split6(%s)", "Split6(%s)"},    {7, 11446, 11460, "Split7(%s)", "Split7(%s)"},
    {8, 11448, 11461, "Split8(%s)", "Split8(%s)"},    {9, 11450, 11462, "Split9(%s)", "Split9(%s)"},
    {10, 11452, 11463, "Split10(%s)", "Split10(%s)"}, {11, 11454, 11464, "I11(%s)", "Split11(%s)"},
    {20, 11469, 11466, "Split20(%s)", "Split20(%s)"}, {30, 11470, 11467, "Split30(%s)", "Split30(%s)"},
    {40, 11471, 11468, "Split40(%s)", "Split40(%s)"},
};

struct SmoothEntry {
    int command, passes;
    const char* name;
};

constexpr SmoothEntry kSmoothing[] = {{11373, 1, "%s_1g2"}, {11374, 2, "%s_2g2"}, {11384, 4, "%s_4g2"},
                                      {11385, 6, "%s_6g2"}, {11386, 8, "%s_8g2"}, {11387, 10, "%s_10g2"}};

const std::vector<Transform>& Transforms()
{
    static const std::vector<Transform> table = [] {
        std::vector<Transform> t = {
            {11161, "SD(%s)",
             [](BuiltinContext& c, Series& in, Series&, const ProgressPoll& poll) {
                 c.workspace.Sort(in, 2, poll);
                 return InPlace(in);
             },
             Left::Result, kSorted, kSortEcho},
            {11162, "SU(%s)",
             [](BuiltinContext& c, Series& in, Series&, const ProgressPoll& poll) {
                 c.workspace.Sort(in, 1, poll);
                 return InPlace(in);
             },
             Left::Result, kSorted, kSortEcho},
            {11160, "MIX(%s)",
             [](BuiltinContext& c, Series& in, Series&, const ProgressPoll& poll) {
                 for (int i = 0; i < kShuffles; ++i) {
                     const ProgressPoll part = [&poll, i](int percent) {
                         return poll((100 * i + percent) / kShuffles);
                     };
                     if (!c.workspace.Sort(in, 3, part))
                         break;
                 }
                 return InPlace(in);
             },
             Left::Result, kShuffles * 400.0, kSortEcho},
            {11392, "SUR(%s)",
             [](BuiltinContext& c, Series& in, Series& out, const ProgressPoll& poll) {
                 out.clear();
                 if (!c.workspace.DftSurrogate(in, out, poll))
                     return &out;
                 // The surrogate fills gaps as every time-series analysis does; say so.
                 bool gaps = false;
                 for (double x : in)
                     gaps = gaps || IsMissing(x);
                 if (gaps && !out.empty()) {
                     SendCtrlEnd(c.report);
                     c.report.AppendStyled(kMissingDataWarning, kReportWarning);
                 }
                 return &out;
             },
             Left::Source, 300, kNoEcho, "at least 11 values"},
            {11414, "B(%s)",
             [](BuiltinContext& c, Series& in, Series& out, const ProgressPoll&) {
                 out.clear();
                 LongStep(in, [&] { c.workspace.BootstrapSample(in, out); });
                 return &out;
             },
             Left::Source, 80, kNoEcho},
            {11157, "DI(%s)",
             [](BuiltinContext& c, Series& in, Series&, const ProgressPoll&) {
                 c.workspace.Dichotomize(in, 0, 0, 0);
                 return InPlace(in);
             },
             Left::Result, kOnePass,
             {"Dichotomize", "??  Dataset Number (input)",
              "??  threshold (values > threshold are recoded to 1 else to 0)"}},
            {11159, "I7(%s)",
             [](BuiltinContext& c, Series& in, Series&, const ProgressPoll&) {
                 c.workspace.CategorizeEqualWidth(in, 7);
                 return InPlace(in);
             },
             Left::Result, kOnePass,
             {"Interval", "??  Dataset Number (input)", "??  number of intervalls or cases", "0  Intervals: 0 or cases 1"}},
            {11156, "I100(%s)",
             [](BuiltinContext& c, Series& in, Series&, const ProgressPoll&) {
                 c.workspace.CategorizeEqualWidth(in, 100);
                 return InPlace(in);
             },
             Left::Result, kOnePass, kNoEcho},
            {11472, "Centil_K5(%s)",
             [](BuiltinContext& c, Series& in, Series& out, const ProgressPoll&) {
                 LongStep(in, [&] { c.workspace.CentileClasses(in, out, 0, 0, 0); });
                 return &out;
             },
             Left::Source, kSorted + 6, kNoEcho, kSplitNeed, "Centile Classes"},
            {11433, "Rank(%s)",
             [](BuiltinContext& c, Series& in, Series&, const ProgressPoll&) {
                 LongStep(in, [&] { c.workspace.RankOrder(in); });
                 return InPlace(in);
             },
             // A sort by value, the ties' pass and the way back to the rows' order.
             Left::Result, 3 * kSorted, kNoEcho},
            {11226, "FZ(%s)",
             [](BuiltinContext& c, Series& in, Series&, const ProgressPoll&) {
                 c.workspace.FisherZTransform(in, -1, -1, 0, 0);
                 return InPlace(in);
             },
             Left::Empty, kOnePass, kNoEcho},
            {11247, "IFZ(%s)",
             [](BuiltinContext& c, Series& in, Series&, const ProgressPoll&) {
                 c.workspace.InverseFisherZTransform(in, -1, -1, 0, 0);
                 return InPlace(in);
             },
             Left::Empty, kOnePass, kNoEcho},
            {11286, "Z(%s)",
             [](BuiltinContext& c, Series& in, Series&, const ProgressPoll&) {
                 c.workspace.ZTransform(in, -1, -1, 0, 0, 0);
                 return InPlace(in);
             },
             Left::Empty, kOnePass, kNoEcho},
            {11356, "A(%s)",
             [](BuiltinContext& c, Series& in, Series&, const ProgressPoll&) {
                 c.workspace.Returns(in, -1, -1, 0, 0, 2);
                 return InPlace(in);
             },
             Left::Empty, kOnePass, kNoEcho},
            {11355, "A(%s)",
             [](BuiltinContext& c, Series& in, Series&, const ProgressPoll&) {
                 c.workspace.Returns(in, -1, -1, 0, 0, 1);
                 return InPlace(in);
             },
             Left::Empty, kOnePass, kNoEcho},
            {11371, "A(%s)",
             [](BuiltinContext& c, Series& in, Series&, const ProgressPoll&) {
                 c.workspace.Returns(in, -1, -1, 0, 0, 0);
                 return InPlace(in);
             },
             Left::Empty, kOnePass, kNoEcho},
            {11475, "(%s)+1",
             [](BuiltinContext& c, Series& in, Series& out, const ProgressPoll&) {
                 out.assign(1, kMissingValue);
                 c.workspace.CopyRange(out, in, -1, -1, 0, 0, 0, 1);
                 return &out;
             },
             Left::Source, kOnePass, kNoEcho, {}, nullptr, 1},
            {11476, "(%s)+1",
             [](BuiltinContext& c, Series& in, Series& out, const ProgressPoll&) {
                 out.clear();
                 if (in.size() >= 2)
                     c.workspace.CopyRange(out, in, 2, -1, 0, 0, 0, 0);
                 return &out;
             },
             Left::Source, kOnePass, kNoEcho, "at least 2 values"},
            {11155, "D(%s)",
             [](BuiltinContext& c, Series& in, Series& out, const ProgressPoll& poll) {
                 out.clear();
                 c.workspace.DistributionD(in, out, 7, 6, poll);
                 return &out;
             },
             // A sort of each window of 7 and its 21 pairs: some 5 µs a value.
             Left::Source, 5000,
             {"Distribution D", "??  Dataset Number (input)", "??  Dataset Number (output)", "??  width of window",
              "??  width of sclae (-1: automatic)"},
             "at least 7 values", "Distribution D"},
        };
        for (const SplitEntry& s : kSplits) {
            const int k = s.groups;
            // One sort, then a pass per group.
            const double terms = kSorted + k;
            t.push_back({s.leCommand, s.leName,
                         [k](BuiltinContext& c, Series& in, Series& out, const ProgressPoll&) {
                             LongStep(in, [&] { c.workspace.SplitByProportionLe(in, out, k, 0, 0, 0); });
                             return &out;
                         },
                         Left::Source, terms, kNoEcho, kSplitNeed});
            t.push_back({s.ltCommand, s.ltName,
                         [k](BuiltinContext& c, Series& in, Series& out, const ProgressPoll&) {
                             LongStep(in, [&] { c.workspace.SplitByProportionLt(in, out, k, 0, 0, 0); });
                             return &out;
                         },
                         Left::Source, terms, kNoEcho, kSplitNeed});
        }
        for (const SmoothEntry& s : kSmoothing) {
            const int passes = s.passes;
            t.push_back({s.command, s.name,
                         [passes](BuiltinContext& c, Series& in, Series&, const ProgressPoll& poll) {
                             c.workspace.Smooth(in, passes - 1, poll);
                             return InPlace(in);
                         },
                         // Each pass is one value shorter.
                         Left::Empty, kOnePass + 30.0 * passes, kNoEcho,
                         "at least " + std::to_string(passes + 1) + " values"});
        }
        return t;
    }();
    return table;
}

const Transform* FindTransform(int command)
{
    for (const Transform& t : Transforms())
        if (t.command == command)
            return &t;
    return nullptr;
}

constexpr int kTrendAdjustment = 11284;
constexpr const char* kProgressText = "Data Transformations...";

}  // namespace

std::vector<int> ColumnTransforms::CommandIds()
{
    std::vector<int> ids = {kTrendAdjustment};
    for (const Transform& t : Transforms())
        ids.push_back(t.command);
    return ids;
}

bool ColumnTransforms::Handles(int command)
{
    return command == kTrendAdjustment || FindTransform(command) != nullptr;
}

bool ColumnTransforms::Run(BuiltinContext& ctx, int command)
{
    if (command == kTrendAdjustment) {
        if (!NothingMarked(ctx.store, ctx.owner))
            TrendAdjustment(ctx);
        return true;
    }
    const Transform* t = FindTransform(command);
    if (!t)
        return false;
    // A refusal leaves the script as it was too.
    if (NothingMarked(ctx.store, ctx.owner))
        return true;
    ctx.Echo(t->echo);
    // A result for every marked column, none longer than its column (or
    // than the transform adds to it): room for all of them before the first
    // is added.
    ColumnStore::Reservation room(ctx.store);
    SheetGrowthPlan plan;
    for (const long column : ctx.MarkedColumns())
        plan.Append(ctx.store.LengthOf(column) + t->longer);
    if (!room.Ask(plan))
        return true;
    MarkedColumnsLeftOut leftOut(t->need);
    {
        // The new columns are not marked, so the walk visits the columns marked
        // when the command started, in column order.
        const std::vector<long> marked = ctx.MarkedColumns();
        MarkedColumnWalk walk(ctx.owner, t->title ? std::string(t->title) + "..." : kProgressText, marked.size(),
                              t->terms * MarkedColumnWalk::Values(ctx.store, marked));
        platform::WaitCursor wait;
        Series& in = ctx.work.gMainInput;
        Series& out = ctx.work.gMainResult;
        std::size_t done = 0;
        for (; done < marked.size(); ++done) {
            if (!walk.Next(done))
                break;
            const long column = marked[done];
            if (!ctx.ReadOrLeaveOut(in, column, leftOut))
                continue;
            const std::string name = ctx.ColumnName(column);
            Series* result = t->apply(ctx, in, out, walk.Within(done));
            if (walk.Stopped())
                break;
            if (result->empty())
                leftOut.Unfit(name);
            else if (ctx.store.AddColumn(*result, ResultName(t->name, name).c_str(), 0) == 0)
                break;  // said once: the next columns would be refused alike
            if (t->left == Left::Result && result != &in)
                in = *result;
            if (t->left == Left::Empty) {
                in.clear();
                out.clear();
            }
        }
        if (done < marked.size()) {
            // The column in hand was cut short: no half of it stays behind.
            in.clear();
            out.clear();
        }
        walk.NoteIfStopped(ctx.report, done);
    }
    leftOut.Say(ctx.owner);
    return true;
}

void ColumnTransforms::TrendAdjustment(BuiltinContext& ctx)
{
    const std::vector<long> marked = ctx.MarkedColumns();
    ColumnStore::Reservation room(ctx.store);
    if (!room.AskColumnsAsLongAs(marked))
        return;
    // The index column, the regression and the adjustment: three passes.
    MarkedColumnWalk walk(ctx.owner, kProgressText, marked.size(),
                          (kOnePass + 10) * MarkedColumnWalk::Values(ctx.store, marked));
    auto wait = std::make_unique<platform::WaitCursor>();
    Series& y = ctx.work.gMainInput;
    Series& x = ctx.work.gMainResult;
    bool opened = false;
    MarkedColumnsLeftOut leftOut;
    std::size_t done = 0;
    for (; done < marked.size() && walk.Next(done); ++done) {
        const long column = marked[done];
        if (!ctx.ReadOrLeaveOut(y, column, leftOut))
            continue;
        x.resize(y.size());
        for (std::size_t i = 0; i < y.size(); ++i)
            x[i] = static_cast<double>(i + 1);
        const StatRecord s = ctx.workspace.Regress(x, y, -1, -1, 0, -9999.0, 0, 0);
        if (!opened) {
            SendCtrlEnd(ctx.report);
            ctx.report.Heading("Trend Adjustment");
            ctx.report.AppendText("The following table shows trends before the adjustment is executed.\r\n\r\n");
            ctx.report.TableRow("", kTableOpen);
            ctx.report.TableRow("Variable\ta\tb\tr\tN\tp-1-tailed\r\n", kTableHeader);
            opened = true;
        }
        const std::string name = ctx.ColumnName(column);
        ctx.report.TableRow(Printf("%s\t%f\t%f\t%lf\t%.0f\t%f\r\n", name.c_str(), s.slope, s.intercept, s.r, s.n,
                                   CorrelationPValue(s.r, s.n)),
                            kTableData);
        for (std::size_t i = 0; i < y.size(); ++i)
            if (!IsMissing(y[i]))
                y[i] -= static_cast<double>(i) * s.slope;
        const bool added = ctx.store.AddColumn(y, ResultName("TA(%s)", name).c_str(), 0) != 0;
        y.clear();
        x.clear();
        if (!added)
            break;  // said once: the next columns would be refused alike
    }
    if (opened)
        ctx.report.TableRow("", kTableClose);
    walk.NoteIfStopped(ctx.report, done);
    wait.reset();
    leftOut.Say(ctx.owner);
}

bool ColumnTransforms::Interpolate(BuiltinContext& ctx, const Series& x, const Series& y, Series& result,
                                   double step)
{
    // Each point of the grid (at most a million) is a search and a cubic.
    const double values = static_cast<double>(std::min(x.size(), y.size()));
    const double points = std::min(1e6, values / step);
    MarkedColumnWalk walk(ctx.owner, "Interpolation...", 1, kOnePass * values + 30 * points);
    platform::WaitCursor wait;
    if (!walk.Next(0)) {
        result.clear();
        walk.NoteStop(ctx.report, 0);
        return false;
    }
    // The knots' table and the grid run while the windows are served (the
    // grid, not the series, may make them long: always on the worker); the
    // bar follows the grid, and a Stop reaches it at its next poll.
    bool done = true;
    const bool unstopped = RunStoppableStep(
        kPumpedStepElements,
        [&](const ProgressPoll& poll) { done = ctx.workspace.SplineInterpolate(x, y, result, step, 0, 0, 0, 0, poll); },
        walk.Within(0));
    if (!done || !unstopped) {
        result.clear();
        walk.NoteStop(ctx.report, 0);
        return false;
    }
    return true;
}

void ColumnTransforms::CmInterpolate(BuiltinContext& ctx, int command)
{
    const double step = command == 11348 ? 1.0 : 0.1;
    const char* name = command == 11348 ? "I(1:1)" : "I(10/0)";
    const std::vector<long> marked = ctx.MarkedColumns();
    if (marked.size() >= 3) {
        platform::MessageBox(ctx.owner, "Too many columns selected!", "Warning",
                             platform::MB_OK | platform::MB_ICONWARNING);
        return;
    }
    if (NothingMarked(static_cast<long>(marked.size()), ctx.owner))
        return;
    MainWorkVectors& w = ctx.work;
    ctx.store.GetMarkedColumns(w.gMainInput);
    if (marked.size() == 1) {
        const std::size_t n = w.gMainInput.size();
        if (n == 0) {
            MarkedColumnsLeftOut leftOut;
            leftOut.Empty(ctx.ColumnName(marked[0]));
            return leftOut.Say(ctx.owner);
        }
        w.gMainResult.resize(n);
        for (std::size_t i = 0; i < n; ++i)
            w.gMainResult[i] = static_cast<double>(i);
        w.gMainListA.clear();
        if (!Interpolate(ctx, w.gMainResult, w.gMainInput, w.gMainListA, step))
            return;
        if (!w.gMainListA.empty()) {
            ctx.store.AddColumn(w.gMainListA, name, 0);
            return;
        }
        MarkedColumnsLeftOut leftOut(SplineNeed(w.gMainResult, w.gMainInput, false));
        leftOut.Unfit(ctx.ColumnName(marked[0]));
        return leftOut.Say(ctx.owner);
    }
    w.gMainResult.clear();
    w.gMainListA.clear();
    bool second = false;
    for (double v : w.gMainInput) {
        if (v == kSeriesSeparator) {
            second = true;
            continue;
        }
        (second ? w.gMainListA : w.gMainResult).push_back(v);
    }
    MarkedColumnsLeftOut leftOut(SplineNeed(w.gMainResult, w.gMainListA, true));
    for (long column : marked)
        leftOut.Unfit(ctx.ColumnName(column));
    // Without two values there is nothing to ask about.
    if (w.gMainInput.size() < 2)
        return leftOut.Say(ctx.owner);
    const int answer = platform::MessageBox(ctx.owner, "Left variable is asumed to be the x-Variable.", "Question",
                                            platform::MB_YESNO | platform::MB_ICONQUESTION);
    const bool leftIsX = answer == platform::IDYES;
    w.gMainListB.clear();
    if (!Interpolate(ctx, leftIsX ? w.gMainResult : w.gMainListA, leftIsX ? w.gMainListA : w.gMainResult,
                     w.gMainListB, step))
        return;
    if (!w.gMainListB.empty())
        ctx.store.AddColumn(w.gMainListB, name, 0);
    else
        leftOut.Say(ctx.owner);
}

void ColumnTransforms::CmPeakSeries(BuiltinContext& ctx)
{
    if (NothingMarked(ctx.store, ctx.owner))
        return;
    const std::vector<long> marked = ctx.MarkedColumns();
    // Three peak searches over copies (each with its spacing passes), a
    // window pass and three new columns.
    MarkedColumnWalk walk(ctx.owner, "Peak Series...", marked.size(),
                          500 * MarkedColumnWalk::Values(ctx.store, marked));
    platform::WaitCursor wait;
    MainWorkVectors& w = ctx.work;
    Series marks, intervals, means;
    // The three columns of every marked column are added once all are
    // found, so that the sheet takes all of them or none.
    std::vector<Series> found;
    std::size_t done = 0;
    for (; done < marked.size() && walk.Next(done); ++done) {
        const long column = marked[done];
        SendCtrlEnd(ctx.report);
        ctx.report.AppendText(HtmlEscape(ctx.ColumnName(column)) + "\r\n");
        ctx.ReadColumn(w.gMainInput, column);
        if (w.gMainInput.empty())
            continue;
        // Each search works on a copy of the column (it rewrites it) and
        // asks the poll between its passes; the column's three results are
        // added together, so Stop in a search leaves none of them.
        const Series& in = w.gMainInput;
        const ProgressPoll within = walk.Within(done);
        ctx.workspace.CopyRange(w.gMainListA, in, -1, -1, 0, 0, 0, 0);
        marks.clear();
        if (!ctx.workspace.PeakEventSeries(w.gMainListA, marks, 1,
                                           [&within](int percent) { return within(percent * 3 / 10); }))
            break;
        ctx.workspace.CopyRange(w.gMainListA, in, -1, -1, 0, 0, 0, 0);
        intervals.clear();
        if (!ctx.workspace.PeakEventSeries(w.gMainListA, intervals, 9,
                                           [&within](int percent) { return within(30 + percent * 7 / 10); }))
            break;
        means.clear();
        ctx.workspace.SectionStatistic(intervals, means, 64, 1, 0, 0, 0, 0, 0, 64);
        // What the work vectors held after each step before.
        w.gMainResult = intervals;
        w.gMainListA = means;
        found.push_back(std::move(marks));
        found.push_back(std::move(intervals));
        found.push_back(std::move(means));
    }
    std::vector<long> lengths;
    for (const Series& s : found)
        lengths.push_back(static_cast<long>(s.size()));
    ColumnStore::Reservation room(ctx.store);
    if (!found.empty() && room.Ask(SheetGrowthPlan().AppendEach(lengths))) {
        const char* const names[] = {"R(1,0)", "HR-Time", "HR-Time_64_64"};
        for (std::size_t i = 0; i < found.size(); ++i)
            ctx.store.AddColumn(found[i], names[i % 3], 0);
    }
    walk.NoteIfStopped(ctx.report, done);
}
