// The main window's commands that only add columns: bootstrap samples, the
// moving-window columns DC and F, and the stacking of a block-structured sheet.

#include "app/main_window_analyses.h"

#include "app/marked_column_walk.h"

#include "numeric/missing_value.h"
#include "platform/questions.h"
#include "platform/wait_cursor.h"
#include "sheet/marked_columns.h"
#include "sheet/sheet_limits.h"

namespace {

// The stacking layout: 24 case variables, then eight blocks of 24 variables.
constexpr long kCaseVariables = 24;
constexpr long kBlocks = 8;
constexpr long kLastPieceOffset = 154;
constexpr long kNoSixthPieceAfter = 34;

// Moving window and scale of the DC and F columns.
constexpr int kWindow = 7;
constexpr double kScale = 6;
// One window of values at least.
constexpr const char* kWindowNeed = "at least 7 values";

// Estimated work per value, in terms of about a nanosecond each: a bootstrap
// sample (its draws, their check against the last draw, the new column),
// F and D of the moving windows (D sorts each window of 7 and sums its 21
// pairs).
constexpr double kSampleTerms = 80;
constexpr double kFTerms = 60;
constexpr double kDTerms = 5000;
// A value of a stacked column: its copy into the pieces and into the sheet.
constexpr double kStackTerms = 30;

}  // namespace

void MainWindowAnalyses::CmBootstrapSamples()
{
    struct Source {
        Series values;
        std::string name;
    };
    if (NothingMarked(ctx_.store, ctx_.owner))
        return;
    std::vector<Source> sources;
    MarkedColumnsLeftOut leftOut;
    for (long column : ctx_.MarkedColumns()) {
        Source s;
        if (!ctx_.ReadOrLeaveOut(s.values, column, leftOut))
            continue;
        s.name = ResultName("B(%s)", ctx_.ColumnName(column));
        sources.push_back(std::move(s));
    }
    SheetGrowthPlan plan;
    for (const Source& s : sources)
        plan.Append(static_cast<long>(s.values.size()), kBootstrapPasses);
    // All the samples or none.
    ColumnStore::Reservation room(ctx_.store);
    if (!sources.empty() && room.Ask(plan)) {
        // One step of the walk per sample: the samples done stay as columns.
        const std::size_t samples = sources.size() * kBootstrapPasses;
        double values = 0;
        for (const Source& s : sources)
            values += static_cast<double>(s.values.size());
        MarkedColumnWalk walk(ctx_.owner, "Bootstrap...", samples, kSampleTerms * kBootstrapPasses * values);
        platform::WaitCursor wait;
        Series& sample = ctx_.work.gMainResult;
        std::size_t done = 0;
        for (; done < samples && walk.Next(done); ++done) {
            const Source& s = sources[done % sources.size()];
            ctx_.workspace.BootstrapSample(s.values, sample);
            AddColumn(sample, s.name);
        }
        walk.NoteIfStopped(ctx_.report, done, "samples");
    }
    leftOut.Say(ctx_.owner);
}

void MainWindowAnalyses::CmDynamicComplexityColumn()
{
    if (NothingMarked(ctx_.store, ctx_.owner))
        return;
    MarkedColumnsLeftOut leftOut(kWindowNeed);
    {
        const std::vector<long> marked = ctx_.MarkedColumns();
        // A result for every marked column, none longer than its column.
        ColumnStore::Reservation room(ctx_.store);
        if (!room.AskColumnsAsLongAs(marked))
            return;
        MarkedColumnWalk walk(ctx_.owner, "Dynamic Complexity...", marked.size(),
                              (kFTerms + kDTerms) * MarkedColumnWalk::Values(ctx_.store, marked));
        platform::WaitCursor wait;
        Series& in = ctx_.work.gMainInput;
        Series f, d;
        Series& dc = ctx_.work.gMainResult;
        std::size_t done = 0;
        for (; done < marked.size() && walk.Next(done); ++done) {
            const long column = marked[done];
            if (!ctx_.ReadOrLeaveOut(in, column, leftOut))
                continue;
            const std::string name = ctx_.ColumnName(column);
            f.clear();
            d.clear();
            dc.clear();
            // F takes the first tenth of the column's part of the bar, D the rest.
            const ProgressPoll within = walk.Within(done);
            ctx_.workspace.FluctuationFClassic(in, f, kWindow, kScale,
                                               [&within](int percent) { return within(percent / 10); });
            if (!walk.Stopped())
                ctx_.workspace.DistributionD(in, d, kWindow, kScale,
                                             [&within](int percent) { return within(10 + percent * 9 / 10); });
            if (walk.Stopped())
                break;
            if (f.empty()) {
                leftOut.Unfit(name);
                continue;
            }
            ctx_.workspace.Multiply(f, d, dc);
            AddColumn(dc, ResultName("DC(%s)", name));
        }
        walk.NoteIfStopped(ctx_.report, done);
        ctx_.Echo({"Dynamic Complexity", "??  Dataset Number (input)", "??  Dataset Number (output)",
                   "??  width of moving window", "-1  width of scale (-1: automatic)"});
    }
    leftOut.Say(ctx_.owner);
}

void MainWindowAnalyses::CmFluctuationColumn()
{
    if (NothingMarked(ctx_.store, ctx_.owner))
        return;
    ctx_.Echo({"Fluctuation F", "??  Dataset Number (input)", "??  Dataset Number (output)",
               "??  width of moving window", "??  width of scale (-1: automatic)"});
    MarkedColumnsLeftOut leftOut(kWindowNeed);
    {
        const std::vector<long> marked = ctx_.MarkedColumns();
        // A result for every marked column, none longer than its column.
        ColumnStore::Reservation room(ctx_.store);
        if (!room.AskColumnsAsLongAs(marked))
            return;
        MarkedColumnWalk walk(ctx_.owner, "Fluctuation...", marked.size(),
                              kFTerms * MarkedColumnWalk::Values(ctx_.store, marked));
        platform::WaitCursor wait;
        Series& in = ctx_.work.gMainInput;
        Series& f = ctx_.work.gMainResult;
        std::size_t done = 0;
        for (; done < marked.size() && walk.Next(done); ++done) {
            const long column = marked[done];
            if (!ctx_.ReadOrLeaveOut(in, column, leftOut))
                continue;
            const std::string name = ctx_.ColumnName(column);
            f.clear();
            ctx_.workspace.FluctuationF(in, f, kWindow, kScale, walk.Within(done));
            if (walk.Stopped())
                break;
            if (!f.empty())
                AddColumn(f, ResultName("F(%s)", name));
            else
                leftOut.Unfit(name);
        }
        if (done < marked.size())
            f.clear();  // a column cut short is not left behind
        walk.NoteIfStopped(ctx_.report, done);
    }
    leftOut.Say(ctx_.owner);
}

void MainWindowAnalyses::CmStackBlocks()
{
    ColumnStore& store = ctx_.store;
    // Sources are the columns the sheet had when the command started; the
    // new columns come after them and are never read as a source.
    const long lastSource = store.GetNumColumns();
    Series first;
    ctx_.ReadColumn(first, 1);
    const std::size_t length = first.size();
    const long added = 2 * kCaseVariables + 1;
    if (length == 0)
        return;
    // Each new column holds the eight blocks one below the other: room for
    // all of them, or one refusal.
    ColumnStore::Reservation room(ctx_.store);
    const double stackedLength = static_cast<double>(length) * kBlocks;
    if (!room.Ask(SheetGrowthPlan().Append(stackedLength > kMaxRows ? kMaxRows + 1 : static_cast<long>(stackedLength),
                                             added)))
        return;
    // Every new column is a copy of eight pieces and a column of the sheet.
    MarkedColumnWalk walk(ctx_.owner, "Stack Blocks...", static_cast<std::size_t>(added),
                          kStackTerms * static_cast<double>(added) * static_cast<double>(length * kBlocks));
    platform::WaitCursor wait;
    Series piece;
    Series& stacked = ctx_.work.gMainResult;
    // Exactly `length` values of the column; past its end (or past the
    // sheet's columns) the missing value.
    auto appendPiece = [&](long column) {
        piece.clear();
        if (column >= 1 && column <= lastSource)
            ctx_.ReadColumn(piece, column);
        piece.resize(length, kMissingValue);
        stacked.insert(stacked.end(), piece.begin(), piece.end());
    };
    auto name = [&](long column) { return ctx_.ColumnName(column); };

    std::size_t done = 0;
    for (long c = 1; c <= kCaseVariables; ++c, ++done) {
        if (!walk.Next(done))
            return walk.NoteStop(ctx_.report, done);
        stacked.clear();
        stacked.reserve(length * kBlocks);
        for (long block = 0; block < kBlocks; ++block)
            appendPiece(c);
        AddColumn(stacked, name(c));
    }
    for (long a = kCaseVariables + 1; a <= 2 * kCaseVariables; ++a, ++done) {
        if (!walk.Next(done))
            return walk.NoteStop(ctx_.report, done);
        stacked.clear();
        stacked.reserve(length * kBlocks);
        for (long block = 0; block < kBlocks; ++block) {
            if (block == 6 && a > kNoSixthPieceAfter)
                stacked.insert(stacked.end(), length, kMissingValue);
            else if (block == 7)
                appendPiece(a + kLastPieceOffset);
            else
                appendPiece(a + kCaseVariables * block);
        }
        AddColumn(stacked, name(a));
    }
    if (!walk.Next(done))
        return walk.NoteStop(ctx_.report, done);
    stacked.clear();
    for (long block = 1; block <= kBlocks; ++block)
        stacked.insert(stacked.end(), length, static_cast<double>(block));
    AddColumn(stacked, "FALL");
    walk.NoteIfStopped(ctx_.report, done + 1);
}
