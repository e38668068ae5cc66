/*
 * Runs analyses on the sheet's marked columns and writes their results as report tables, new
 * columns or a graph. A command id passes from the response table through Run, which catches
 * exceptions, to Dispatch and its handler. The column handlers share one pattern: read a column
 * into a work vector, call a workspace kernel, write the result, and collect unusable columns for
 * a single message at the end. The work vectors are shared by the handlers, so their contents last
 * only until the next command. A Stop ends the walk between columns or inside a kernel that polls,
 * and results already written stay.
 */
#include "app/main_window_analyses.h"

#include <memory>

#include "app/TKq7Window.h"
#include "app/builtin_commands.h"
#include "app/marked_column_walk.h"

#include <exception>
#include <iterator>

#include "numeric/message_pump.h"
#include "numeric/missing_value.h"
#include "numeric/pumped_step.h"
#include "numeric/send_ctrl_end.h"
#include "numeric/spectrum_periods.h"
#include "numeric/stopped_run_note.h"
#include "numeric/distributions.h"
#include "numeric/text_functions.h"
#include "platform/busy_guard.h"
#include "platform/command_failure.h"
#include "platform/questions.h"
#include "platform/wait_cursor.h"
#include "sheet/marked_columns.h"

namespace {

enum : int {
    kForwardDft = 11243,
    kPolynomFitting = 11255,
    kPolynomSimplexFit = 11253,
    kRoc = 11363,
    kGradient = 11282,
    kShannonEntropy = 11370,
    kBootstrapSamples = 40004,
    kDynamicComplexityColumn = 11307,
    kFluctuationColumn = 11158,
    kStackBlocks = 11346,
    kAutocorrelationGraph = 40019,
    kDeleteTemplate = 11165,
};

// Estimated work per value of a walk, in terms of about a nanosecond each:
// a pass over the values with the column read (and one added), a sort of
// them, a Fourier transform of them.
constexpr double kPassTerms = 35;
constexpr double kSortTerms = 60;
constexpr double kTransformTerms = 200;

struct PermutationCommand {
    int command, wordWidth;
};

// One command per word width, in the table's order.
constexpr PermutationCommand kPermutationCommands[] = {
    {11325, 2}, {11331, 3}, {11332, 4}, {11335, 5}, {11337, 6}, {11339, 7}, {11340, 8}, {11342, 9}, {11343, 10},
};

// Handles and the registration go by this list, Dispatch by its switch, so a new command needs an
// entry in both. Listed here only, it would be registered but do nothing; in the switch only, it
// would never be reached.
constexpr int kOtherCommands[] = {
    kForwardDft,       kPolynomFitting,          kPolynomSimplexFit, kRoc,         kGradient,
    kShannonEntropy,   kBootstrapSamples,        kDynamicComplexityColumn,         kFluctuationColumn,
    kStackBlocks,      kAutocorrelationGraph,    kDeleteTemplate,
};

// Returns 0 for a command outside the permutation family, which callers use as false; the widths
// in the table start at 2.
int WordWidth(int command)
{
    for (const PermutationCommand& p : kPermutationCommands)
        if (p.command == command)
            return p.wordWidth;
    return 0;
}

}  // namespace

MainWindowAnalyses::MainWindowAnalyses(const BuiltinContext& context, THexdraVer6Window* sheet, Series& criterion)
    : ctx_(context), sheet_(sheet), criterion_(criterion)
{
    // The lambda holds this object's address, so a copy of the object would still draw through the
    // original. The registration keeps one instance behind a shared pointer.
    showSeries = [this](const Series& curve, double yMin, double yMax) {
        ctx_.workspace.ShowSeries(curve, yMin, yMax);
    };
}

std::vector<int> MainWindowAnalyses::CommandIds()
{
    std::vector<int> ids(std::begin(kOtherCommands), std::end(kOtherCommands));
    for (const PermutationCommand& p : kPermutationCommands)
        ids.push_back(p.command);
    return ids;
}

bool MainWindowAnalyses::Handles(int command)
{
    if (WordWidth(command))
        return true;
    for (int id : kOtherCommands)
        if (id == command)
            return true;
    return false;
}

bool MainWindowAnalyses::Run(int command)
{
    if (!Handles(command))
        return false;
    // Nothing thrown by a kernel may leave the command handler.
    try {
        // An exception still counts as handled: the user has seen the message, and false is kept
        // for ids that are not of this family.
        return Dispatch(command);
    } catch (const std::exception& e) {
        platform::MessageBox(ctx_.owner, platform::CommandFailureText(e), "Error", platform::MB_OK | platform::MB_ICONSTOP);
        return true;
    }
}

bool MainWindowAnalyses::Dispatch(int command)
{
    // The permutation commands differ only in word width and share one handler, so they are
    // resolved before the switch.
    if (const int width = WordWidth(command)) {
        CmPermutationEntropy(width);
        return true;
    }
    switch (command) {
    case kForwardDft: CmForwardDft(); break;
    case kPolynomFitting: CmPolynomFitting(); break;
    case kPolynomSimplexFit: CmPolynomSimplexFit(); break;
    case kRoc: CmRoc(); break;
    case kGradient: CmCalculateGradient(); break;
    case kShannonEntropy: CmShannonEntropy(); break;
    case kBootstrapSamples: CmBootstrapSamples(); break;
    case kDynamicComplexityColumn: CmDynamicComplexityColumn(); break;
    case kFluctuationColumn: CmFluctuationColumn(); break;
    case kStackBlocks: CmStackBlocks(); break;
    case kAutocorrelationGraph: CmAutocorrelationGraph(); break;
    case kDeleteTemplate: CmDeleteTemplate(); break;
    default: return false;
    }
    return true;
}

void MainWindowAnalyses::AddColumn(const Series& values, const std::string& name)
{
    ctx_.store.AddColumn(values, name.c_str(), 0);
}

void MainWindowAnalyses::CmForwardDft()
{
    if (NothingMarked(ctx_.store, ctx_.owner))
        return;
    MarkedColumnsLeftOut leftOut("at least 11 values");
    const std::vector<long> marked = ctx_.MarkedColumns();
    // The spectrum of n values holds n / 2 amplitudes, and its periods as many.
    SheetGrowthPlan plan;
    for (long c : marked) {
        // Room is asked for before any work, so a full sheet refuses the command as a whole. A
        // column of 1000 values plans two columns of 500; one of 14 values has only 7 amplitudes
        // and plans the spectrum alone, matching the test on m below.
        const long half = ctx_.store.ValuesRead(c) / 2;
        plan.Append(half, half > 7 ? 2 : 1);
    }
    ColumnStore::Reservation room(ctx_.store);
    if (!room.Ask(plan))
        return;
    const StoppedRunHeading heading(&ctx_.report, "DFT");
    MarkedColumnWalk walk(ctx_.owner, "DFT...", marked.size(),
                          kTransformTerms * MarkedColumnWalk::Values(ctx_.store, marked));
    // Held by pointer so that the wait cursor can be ended before the closing message about
    // left-out columns appears.
    auto wait = std::make_unique<platform::WaitCursor>();
    Series& in = ctx_.work.gMainInput;
    Series& spectrum = ctx_.work.gMainResult;
    std::size_t done = 0;
    // The counter moves on for left-out columns too, since continue still increments it, but a
    // break leaves it at the column that was cut short. The stop note therefore gets the number of
    // columns dealt with.
    for (; done < marked.size() && walk.Next(done); ++done) {
        const long column = marked[done];
        if (!ctx_.ReadOrLeaveOut(in, column, leftOut))
            continue;
        const std::string name = ctx_.ColumnName(column);
        spectrum.clear();
        // The transform runs while the windows are served; a Stop pressed
        // meanwhile ends the walk after it, before the column is written.
        ctx_.workspace.FourierSpectrum(in, spectrum, 0, walk.Within(done));
        if (walk.StopPressed())
            break;  // the column is cut short: nothing of it is written
        // No spectrum came back, so the column is named in the closing message and the walk goes
        // on.
        if (spectrum.empty()) {
            leftOut.Unfit(name);
            continue;
        }
        AddColumn(spectrum, ResultName("DFT(%s)", name));
        const std::size_t m = spectrum.size();
        // With 7 amplitudes or fewer the spectrum column stands alone, without periods or a report
        // table.
        if (m <= 7)
            continue;
        // Period in samples: 2M is about the number of values.
        const double twoM = 2.0 * static_cast<double>(m);
        Series periods(m);
        // Index 0 would divide by zero, so it gets the full length, the same as index 1. With 500
        // amplitudes the periods run 1000, 1000, 500, 333.3 and so on.
        periods[0] = twoM;
        for (std::size_t j = 1; j < m; ++j)
            periods[j] = twoM / static_cast<double>(j);
        AddColumn(periods, "T");
        const std::array<double, 5> five = FiveStrongestPeriods(spectrum);
        SendCtrlEnd(ctx_.report);
        ctx_.report.Heading("DFT");
        ctx_.report.AppendStyled(HtmlEscape(ResultName("DFT(%s)", name)), kReportSubheading);
        ctx_.report.AppendStyled("<br>The five periods with highest amplitudes are ...<br>", kReportResult);
        ctx_.report.TableRow("", kTableOpen);
        ctx_.report.TableRow(" \tT\r\n", kTableHeader);
        // A place without a local maximum has no period. Each row ends
        // its line, or the table would run its rows together.
        for (int rank = 0; rank < 5; ++rank)
            ctx_.report.TableRow(IsMissing(five[rank]) ? Printf("%i)\t-\r\n", rank + 1)
                                                       : Printf("%i)\t%.3lf\r\n", rank + 1, five[rank]),
                                 kTableData);
        ctx_.report.TableRow("", kTableClose);
    }
    // Called after every way out of the loop, whether the walk finished or was stopped.
    walk.NoteIfStopped(ctx_.report, done);
    wait.reset();
    leftOut.Say(ctx_.owner);
}

void MainWindowAnalyses::CmCalculateGradient()
{
    if (NothingMarked(ctx_.store, ctx_.owner))
        return;
    MarkedColumnsLeftOut leftOut;
    const std::vector<long> marked = ctx_.MarkedColumns();
    const StoppedRunHeading heading(&ctx_.report, "Gradient");
    MarkedColumnWalk walk(ctx_.owner, "Gradient...", marked.size(),
                          kPassTerms * MarkedColumnWalk::Values(ctx_.store, marked));
    auto wait = std::make_unique<platform::WaitCursor>();
    Series& y = ctx_.work.gMainInput;
    Series& x = ctx_.work.gMainResult;
    // The heading and table are opened by the first column that can be read, so a command whose
    // columns are all left out writes no empty table.
    bool opened = false;
    std::size_t done = 0;
    for (; done < marked.size() && walk.Next(done); ++done) {
        const long column = marked[done];
        if (!ctx_.ReadOrLeaveOut(y, column, leftOut))
            continue;
        x.resize(y.size());
        // The regressor is the position 1 to n, which makes the slope a change per row and the
        // intercept the line's value at position 0.
        for (std::size_t i = 0; i < y.size(); ++i)
            x[i] = static_cast<double>(i + 1);
        StatRecord s = ctx_.workspace.Regress(x, y, -1, -1, 0, 0.0, 0, 0);
        if (!opened) {
            SendCtrlEnd(ctx_.report);
            ctx_.report.Heading("Gradient");
            ctx_.report.TableRow("", kTableOpen);
            ctx_.report.TableRow("Variable\ta\tb\tr\tN\tp-1-tailed\r\n", kTableHeader);
            opened = true;
        }
        // A constant column is the line y = its value; it has no r. Fewer
        // than three pairs give no r with a p either.
        const bool constant = s.n >= 1 && s.minY == s.maxY;
        // Both values are set here instead of being taken from the regression. A column of 5, 5, 5
        // prints slope 0, intercept 5 and N = 3, with r and p not computable; a single value
        // counts as constant too.
        if (constant) {
            s.slope = 0;
            s.intercept = s.minY;
        }
        const std::string name = ctx_.ColumnName(column);
        // The table's column a is the slope and b the intercept.
        std::string row = Printf("%s\t%f\t%f\t", name.c_str(), s.slope, s.intercept);
        // The p value is asked for only when r is real and N is at least 3. Two differing values
        // still get a slope and an intercept, but no r.
        if (constant || s.n < 3 || s.r == kNotComputedCorrelation)
            row += Printf("not computable\t%.0f\tnot computable\r\n", s.n);
        else
            row += Printf("%lf\t%.0f\t%f\r\n", s.r, s.n, CorrelationPValue(s.r, s.n));
        ctx_.report.TableRow(row, kTableData);
    }
    // The table is closed before the stop note is written, so that the note does not land inside
    // it.
    if (opened)
        ctx_.report.TableRow("", kTableClose);
    walk.NoteIfStopped(ctx_.report, done);
    wait.reset();
    leftOut.Say(ctx_.owner);
}

void MainWindowAnalyses::CmPermutationEntropy(int wordWidth)
{
    if (NothingMarked(ctx_.store, ctx_.owner))
        return;
    MarkedColumnsLeftOut leftOut;
    const std::vector<long> marked = ctx_.MarkedColumns();
    // Each word is ranked, then the words' keys are sorted.
    const StoppedRunHeading heading(&ctx_.report, "Permutation-Entropy for whole variable");
    // The estimate grows with the word width: width 5 counts 60 + 50 = 110 terms per value.
    MarkedColumnWalk walk(ctx_.owner, "Permutation-Entropy...", marked.size(),
                          (kSortTerms + 10.0 * wordWidth) * MarkedColumnWalk::Values(ctx_.store, marked));
    auto wait = std::make_unique<platform::WaitCursor>();
    Series& in = ctx_.work.gMainInput;
    bool opened = false;
    std::size_t done = 0;
    for (; done < marked.size() && walk.Next(done); ++done) {
        const long column = marked[done];
        if (!ctx_.ReadOrLeaveOut(in, column, leftOut))
            continue;
        if (!opened) {
            SendCtrlEnd(ctx_.report);
            ctx_.report.Heading("Permutation-Entropy for whole variable");
            ctx_.report.TableRow("", kTableOpen);
            ctx_.report.TableRow(Printf("Word width = %i\tPermutation-Entropy H\r\n", wordWidth), kTableHeader);
            opened = true;
        }
        // The kernel's -1 (series shorter than a word) is no entropy. Its
        // patterns run while the windows are served and hear Stop as they
        // go: a Stop ends the walk with nothing of this column written.
        double h = 0;
        // The step answers false when it was stopped. The value in h is then unfinished, and the
        // break comes before its row is written.
        if (!RunStoppableStep(
                in.size(),
                [&](const ProgressPoll& poll) { h = ctx_.workspace.PermutationEntropy(in, wordWidth, poll); },
                walk.Within(done)))
            break;
        const std::string name = ctx_.ColumnName(column);
        // Only a negative result means that there is no entropy; 0 is a valid one and is printed.
        ctx_.report.TableRow(h < 0 ? Printf("%s\tnot computable\r\n", name.c_str())
                                   : Printf("%s\t%f\r\n", name.c_str(), h),
                             kTableData);
    }
    if (opened) {
        ctx_.report.TableRow("", kTableClose);
        ctx_.report.AppendText("\r\n");
    }
    walk.NoteIfStopped(ctx_.report, done);
    wait.reset();
    leftOut.Say(ctx_.owner);
}

void MainWindowAnalyses::CmShannonEntropy()
{
    if (NothingMarked(ctx_.store, ctx_.owner))
        return;
    MarkedColumnsLeftOut leftOut;
    const std::vector<long> marked = ctx_.MarkedColumns();
    // Two sorts of the values.
    const StoppedRunHeading heading(&ctx_.report, "Shannon Entropy");
    MarkedColumnWalk walk(ctx_.owner, "Shannon Entropy...", marked.size(),
                          2 * kSortTerms * MarkedColumnWalk::Values(ctx_.store, marked));
    auto wait = std::make_unique<platform::WaitCursor>();
    Series& in = ctx_.work.gMainInput;
    bool opened = false;
    std::size_t done = 0;
    for (; done < marked.size() && walk.Next(done); ++done) {
        const long column = marked[done];
        if (!ctx_.ReadOrLeaveOut(in, column, leftOut))
            continue;
        double h = 0, hMax = 0;
        // Both entropies are computed in one step that is given no poll, so a column once begun
        // gets its row, and the loop ends only at the next call of Next.
        RunPumpedStep(in.size(), [&] {
            // + 0.0: a single value's entropy comes out as -0, printed as 0.
            h = ctx_.workspace.ShannonEntropy(in, 0, 0.0, 0) + 0.0;
            // The last argument selects the theoretical maximum instead of the entropy itself.
            hMax = ctx_.workspace.ShannonEntropy(in, 0, 0.0, 1);
        });
        if (!opened) {
            SendCtrlEnd(ctx_.report);
            ctx_.report.Heading("Shannon Entropy");
            ctx_.report.TableRow("", kTableOpen);
            ctx_.report.TableRow(
                "Variable\tShannon Entropy\tTheoretical Maximum\tDifference\tDifference / Maximum\r\n", kTableHeader);
            opened = true;
        }
        const std::string name = ctx_.ColumnName(column);
        std::string row = Printf("%s\t%f\t", name.c_str(), h);
        row += Printf("%f\t%f\t", hMax, hMax - h);
        // An entropy of 1.5 against a maximum of 2 gives 0.25; a maximum of 0 prints a dash, as
        // the division would have no meaning.
        row += hMax > 0 ? Printf("%f\r\n", (hMax - h) / hMax) : std::string("-\r\n");
        ctx_.report.TableRow(row, kTableData);
    }
    if (opened)
        ctx_.report.TableRow("", kTableClose);
    walk.NoteIfStopped(ctx_.report, done);
    wait.reset();
    leftOut.Say(ctx_.owner);
}

void MainWindowAnalyses::CmAutocorrelationGraph()
{
    const std::vector<long> marked = ctx_.MarkedColumns();
    // This check turns away several columns and the next one none, so exactly one column is left
    // when the reading starts.
    if (marked.size() >= 2) {
        platform::MessageBox(ctx_.owner, "Too many columns selected!", "Warning",
                             platform::MB_OK | platform::MB_ICONWARNING);
        return;
    }
    if (NothingMarked(static_cast<long>(marked.size()), ctx_.owner))
        return;
    // There is no column walk here, so the guard, the wait cursor and the stop flag are handled by
    // this method itself.
    platform::BusyGuard busy;  // the lag loop pumps messages: no second computation meanwhile
    platform::WaitCursor wait;
    Series& x = ctx_.work.gMainInput;
    Series& curve = ctx_.work.gMainResult;
    // This read reports nothing about an unusable column, so the empty case is sorted out below.
    ctx_.ReadColumn(x, marked.front());
    // Half the series in lags, as the autocorrelation command uses.
    const unsigned lags = static_cast<unsigned>(x.size() / 2);
    curve.clear();
    if (lags < 1) {
        MarkedColumnsLeftOut leftOut("at least 2 values");
        if (x.empty())
            leftOut.Empty(ctx_.ColumnName(marked.front()));
        else
            leftOut.Unfit(ctx_.ColumnName(marked.front()));
        return leftOut.Say(ctx_.owner);
    }
    // Cleared before the kernel starts, or a Stop left from an earlier command would be taken for
    // this run's.
    gStopRequested = 0;
    const StoppedRunHeading heading(&ctx_.report, "Autocorrelation");
    ctx_.workspace.AutoCorrelation(x, x, curve, lags, ctx_.owner);
    // The correlations by lag come from one transform: Stop leaves none.
    if (StopRequested()) {
        SendCtrlEnd(ctx_.report);
        // The total is one more than the lag count because lag 0 is included: 50 lags make 51
        // correlations.
        AppendStoppedRunNote(ctx_.report, 0, lags + 1LL, "lags");
        return;
    }
    // A lag without an r is a gap in the graph, not the value 9.99.
    for (double& r : curve)
        if (r == kNotComputedCorrelation)
            r = kMissingValue;
    // The hook is public and may be empty, and calling an empty std::function throws. The fixed
    // range of -1 to 1 is that of a correlation.
    if (!curve.empty() && showSeries)
        showSeries(curve, -1.0, 1.0);
}

// Adds the script lines when a script hook is set, and empties the five work vectors in either
// case. The sheet's columns are not touched.
void MainWindowAnalyses::CmDeleteTemplate()
{
    if (ctx_.appendToScript)
        ctx_.appendToScript("Delete\r\n??  Dataset Number (-1: All)\r\n");
    ctx_.work.gMainInput.clear();
    ctx_.work.gMainResult.clear();
    ctx_.work.gMainListA.clear();
    ctx_.work.gMainListB.clear();
    criterion_.clear();
}

void RegisterMainWindowAnalyses(TKq7Window& window)
{
    // The commands share one object, which lives as long as their entries.
    auto analyses =
        std::make_shared<MainWindowAnalyses>(window.Builtin().Context(), window.Sheet(), gMainCriterion);
    // Each handler's copy of the shared pointer keeps the object alive. Run's answer can be
    // ignored because the ids come from the family's own list.
    for (int id : MainWindowAnalyses::CommandIds())
        window.Responses().Command(id, [analyses, id] { analyses->Run(id); }, platform::BusyPolicy::Refused);
}
