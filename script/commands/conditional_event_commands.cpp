// Script commands that transform a column piece by piece, the pieces given
// by a second column: runs of rows holding a condition value, groups of
// rows with the same whole-number code, or the rows around an event.

#include <algorithm>
#include <cmath>
#include <string>

#include "numeric/TDataVerwaltenNew.h"
#include "numeric/missing_value.h"
#include "script/ScriptRun.h"
#include "script/commands/command_families.h"
#include "script/script_data_sets.h"
#include "script/script_keyword_table.h"
#include "sheet/THexdraVer6Window.h"
#include "sheet/column_store.h"

namespace {

constexpr auto kLine = ScriptBuffer::kLine;
constexpr auto kParameter = ScriptBuffer::kParameter;

// The largest half width whose window 2h + 1 still fits an int.
constexpr long kLargestHalfWidth = 500000;
// Bounds both the target row of ShiftToEvent and the length of the series it builds.
constexpr long kMaxValues = 1000000;
constexpr double kEventTolerance = 0.0001;

// These are the script's own numbered data sets, not private buffers. The handlers below use them
// as working storage, so whatever a script had put into the sets a command uses is overwritten.
Series& Set(int n) { return ScriptDataSet(n); }

void ReadColumn(ScriptRun& run, long column, int set) { run.Store().GetColumn(Set(set), column, 1, 1, -1, 0); }

void RefreshGrid(ScriptRun& run)
{
    // A run may have no sheet window; the stored columns are then simply not redrawn.
    if (run.Sheet())
        run.Sheet()->RefreshGrid();
}

// Both bounds are exclusive. For v = 2 a cell of 2.00005 counts as the event and 2.001 does not.
bool IsEvent(double e, double v) { return e > v - kEventTolerance && e < v + kEventTolerance; }

// Missing values replaced by the last valid one before them.
void FillGaps(Series& s) { TDataVerwaltenNew::FillMissingWithLast(s); }

// Ends one run of matching rows: the segment is transformed in place, added to the result and
// emptied for the next run. Every mode starts from the z values; mode 2 normalizes them, mode 3
// ranks them, and other modes keep them as they are.
void CloseSegment(Series& segment, Series& result, long minimum, long mode)
{
    const std::size_t k = segment.size();
    // ZBySegments calls this after every row that does not match, so an empty segment is the
    // normal case between runs.
    if (k == 0)
        return;
    // A run that is too short still adds k missing values. Without them all later rows of the
    // result would move up against the sheet.
    if (static_cast<long>(k) < minimum) {
        result.insert(result.end(), k, kMissingValue);
    } else {
        TDataVerwaltenNew::ZTransform(segment, -1, -1, 0, 0.0, 0);
        if (mode == 2)
            TDataVerwaltenNew::Normalize(segment, 0.0, 1.0, 0, 0.0);
        else if (mode == 3)
            TDataVerwaltenNew::RankOrder(segment);
        result.insert(result.end(), segment.begin(), segment.end());
    }
    segment.clear();
}

// Example with value 1, minimum 2 and condition rows 1, 1, 0, 1: the first two rows get z values
// from their own segment, the third is missing, and the last is missing because its segment has
// one row.
void ZBySegments(ScriptRun& run)
{
    const long condition = run.Column(kLine);
    const double value = run.Real(kParameter, AnyReal(), true);
    const long column = run.Column(kParameter);
    const long minimum = run.Integer(kParameter, AnyInteger());
    const long mode = run.Integer(kParameter, AnyInteger());
    if (!run.ParametersValid())
        return;
    ReadColumn(run, condition, 1);
    ReadColumn(run, column, 2);
    const Series& c = Set(1);
    const Series& x = Set(2);
    Series& result = Set(3);
    Series& segment = Set(4);
    result.clear();
    segment.clear();
    for (std::size_t r = 0; r < c.size(); ++r) {
        // An exact comparison, unlike the tolerance of IsEvent.
        if (c[r] == value) {
            // The condition column sets the number of rows. A shorter data column is filled up
            // with missing values, and rows of a longer one are ignored.
            segment.push_back(r < x.size() ? x[r] : kMissingValue);
            continue;
        }
        // Close first, then add this row's own missing value; the other order would put it ahead
        // of the run that came before it.
        CloseSegment(segment, result, minimum, mode);
        result.push_back(kMissingValue);
    }
    // A run that reaches the last row has no row after it to close it.
    CloseSegment(segment, result, minimum, mode);
    run.StoreColumn(result, "IF-Z-trans", 0);
    RefreshGrid(run);
}

// Gives each row the mean, SD and count of its group. Codes 1, 1, 2 with values 4, 6, 9 give means
// 5, 5, 9 and counts 2, 2, 1.
void GroupStatistics(ScriptRun& run)
{
    const long group = run.Column(kLine);
    const long column = run.Column(kLine);
    if (!run.ParametersValid())
        return;
    ReadColumn(run, group, 1);
    ReadColumn(run, column, 2);
    const Series& codes = Set(1);
    if (!TDataVerwaltenNew::IsIntegerSeries(codes))
        return run.NoteNothingDone("the group column holds values that are not whole numbers; nothing computed");
    const std::size_t n = codes.size();
    TDataVerwaltenNew::DistinctValues(codes, Set(6));
    // Starting from missing values covers the rows the loop never writes: those without a code and
    // those whose group has no valid value.
    Set(3).assign(n, kMissingValue);
    Set(4).assign(n, kMissingValue);
    Set(5).assign(n, kMissingValue);
    for (double g : Set(6)) {
        if (IsMissing(g))
            continue;  // rows without a code stay missing
        const StatRecord s = TDataVerwaltenNew::DescribeGroup(Set(2), codes, g);
        if (s.n <= 0)
            continue;
        TDataVerwaltenNew::ReplaceWhere(codes, Set(3), 3, g, s.meanX);
        TDataVerwaltenNew::ReplaceWhere(codes, Set(4), 3, g, s.sdX);
        TDataVerwaltenNew::ReplaceWhere(codes, Set(5), 3, g, s.n);
    }
    // Room for all three columns is secured before the first is stored, so a refusal leaves no
    // partial set of results.
    if (!run.Reserve(SheetGrowthPlan().Append(static_cast<long>(n), 3)))
        return;
    run.StoreColumn(Set(3), "AM", 0);
    run.StoreColumn(Set(4), "SD", 0);
    run.StoreColumn(Set(5), "n", 0);
}

// Numbers the rows of each run 1, 2, 3 and the rows just before it -1, -2. With value 5, no key, a
// look back of 1 and rows 0, 0, 5, 5, 0, 5 the result is missing, -1, 1, 2, -1, 1.
void CountRuns(ScriptRun& run)
{
    const long condition = run.Column(kLine);
    const std::string& valueLine = run.NextLine(kParameter);
    double value = kMissingValue;
    // Either mark anywhere in the line makes the missing value itself the condition, so gaps are
    // counted.
    if (valueLine.find("MISSING") == std::string::npos && valueLine.find("??") == std::string::npos) {
        const ScriptNumber n = ReadScriptReal(valueLine);
        if (n.status == ScriptNumberStatus::kTooLarge)
            run.NoteOutOfRange(n.token, AnyReal().text);
        value = n.real;
    }
    const long lookBack = run.Integer(kParameter, AnyInteger());
    const std::string keyLine = run.NextLine(kParameter);
    const bool noKey = keyLine.find("??") != std::string::npos;
    const long key = noKey ? 0 : run.IntegerOf(keyLine, IntBetween(1, run.Store().GetNumColumns()));
    if (!run.ParametersValid())
        return;
    ReadColumn(run, condition, 1);
    const Series& c = Set(1);
    const std::size_t n = c.size();
    Series& keys = Set(2);
    // With one constant key for all rows, only the condition can end a run.
    if (noKey)
        keys.assign(n, 1.0);
    else
        ReadColumn(run, key, 2);
    auto keyAt = [&keys](std::size_t i) { return i < keys.size() ? keys[i] : kMissingValue; };
    Series& result = Set(3);
    result.clear();
    long count = 0;
    double runKey = 0;
    for (std::size_t p = 0; p < n; ++p) {
        if (c[p] != value) {
            count = 0;
            // A change of key inside a stretch of matching rows fails this test and starts a new
            // run at 1.
            result.push_back(kMissingValue);
        } else if (count >= 1 && keyAt(p) == runKey) {
            result.push_back(static_cast<double>(++count));
        } else {
            result.push_back(1.0);
            runKey = keyAt(p);
            count = 1;
            // Rows before the run that belong to no run and share its key.
            for (long j = 1; j <= lookBack && static_cast<long>(p) - j >= 1; ++j) {
                const std::size_t q = p - static_cast<std::size_t>(j);
                // Only rows still missing are numbered, so counts of an earlier run are never
                // overwritten when the look back reaches into it.
                if (IsMissing(result[q]) && keyAt(q) == runKey)
                    result[q] = -static_cast<double>(j);
            }
        }
    }
    run.StoreColumn(result, "IFCount", 0);
    RefreshGrid(run);
}

void CentreOnEvents(ScriptRun& run)
{
    const long column = run.Column(kParameter);
    const long eventColumn = run.Column(kParameter);
    const double value = run.Real(kParameter, AnyReal());
    // Negative half widths pass here and are answered by the "zu kurz" message further down.
    const long h = run.Integer(kParameter, IntBetween(AnyInteger().lo, kLargestHalfWidth));
    const long flag = run.Integer(kParameter, AnyInteger());
    // 0 means that no reference column is used.
    const long reference = run.Integer(kParameter, IntBetween(0, run.Store().GetNumColumns()));
    const long mode = run.Integer(kParameter, AnyInteger());
    if (!run.ParametersValid())
        return;
    Series& x = Set(1);
    Series& ev = Set(2);
    ReadColumn(run, column, 1);
    FillGaps(x);
    // The event column is not gap-filled as the other two are: filling would repeat an event in
    // the empty rows after it and produce extra windows.
    ReadColumn(run, eventColumn, 2);
    if (reference != 0) {
        ReadColumn(run, reference, 5);
        FillGaps(Set(5));
    }
    if (ev.size() < x.size())
        ev.resize(x.size(), kMissingValue);
    const long m = static_cast<long>(ev.size());
    const long width = 2 * h + 1;
    if (h < 0 || m <= width) {
        run.Write("\r\nDatenreihe zu kurz\r\n");
        return;
    }
    std::vector<long> events;
    // These bounds keep every window whole, and events nearer the ends are passed over. With h = 2
    // and m = 6 only k = 3 is tested, its window covering indexes 1 to 5.
    for (long k = h + 1; k <= m - h - 1; ++k)
        if (IsEvent(ev[k], value))
            events.push_back(k);
    // Every window holds 2 h + 1 rows.
    if (!run.Reserve(SheetGrowthPlan().Append(width, static_cast<long>(events.size()) * (flag != 0 ? 2 : 1))))
        return;
    // Copies the rows around k, so the transformations below change the copy and leave the full
    // series intact for the next event.
    auto window = [h](const Series& s, long k, Series& out) {
        out.clear();
        for (long i = k - h; i <= k + h; ++i)
            out.push_back(i < static_cast<long>(s.size()) ? s[i] : kMissingValue);
    };
    long count = 0;
    for (long k : events) {
        window(x, k, Set(3));
        window(ev, k, Set(4));
        if (reference != 0)
            window(Set(5), k, Set(6));
        ++count;
        Series* result = &Set(3);
        // Removes the part explained by the reference: the window is regressed on the reference
        // window, whose values are then multiplied by -b and added. With b = 2, a value of 5 and a
        // reference of 1 leave 3. The intercept is not subtracted.
        if (reference != 0) {
            // Both windows must become returns before the regression, so that the slope relates
            // returns to returns.
            if (mode != 0) {
                TDataVerwaltenNew::Returns(Set(6), -1, -1, 0, 0.0, 1);
                TDataVerwaltenNew::Returns(Set(3), -1, -1, 0, 0.0, 1);
            }
            const double b = TDataVerwaltenNew::Regress(Set(6), Set(3), -1, -1, 0, 0.0, 0, 0).slope;
            TDataVerwaltenNew::LinearTransform(Set(6), -b, 0.0);
            TDataVerwaltenNew::Add(Set(3), Set(6), Set(7));
            result = &Set(7);
            // The sum goes into a set that is no longer needed, and the pointer moves along with
            // it.
            if (mode == 2) {
                TDataVerwaltenNew::CumulativeSum(Set(7), Set(3));
                result = &Set(3);
            }
        } else {
            if (mode != 0)
                TDataVerwaltenNew::Returns(Set(3), -1, -1, 0, 0.0, 1);
            if (mode == 2) {
                TDataVerwaltenNew::CumulativeSum(Set(3), Set(7));
                result = &Set(7);
            }
        }
        run.StoreColumn(*result, "ZD" + std::to_string(count), 0);
        if (flag != 0)
            run.StoreColumn(Set(4), "ZE" + std::to_string(count), 0);
    }
}

void ShiftToEvent(ScriptRun& run)
{
    const long column = run.Column(kParameter);
    const long eventColumn = run.Column(kParameter);
    const double value = run.Real(kParameter, AnyReal());
    const long target = run.Integer(kParameter, IntBetween(1, kMaxValues));
    // Taken right after the target is read, so that later messages name its line and not the last
    // one read.
    const int targetLine = run.LineNumber();
    if (!run.ParametersValid())
        return;
    Series& x = Set(1);
    Series& ev = Set(2);
    ReadColumn(run, column, 1);
    FillGaps(x);
    ReadColumn(run, eventColumn, 2);
    if (ev.size() < x.size())
        ev.resize(x.size(), kMissingValue);
    const long m = static_cast<long>(ev.size());
    long j = -1;
    for (long r = 0; r < m && j < 0; ++r)
        if (IsEvent(ev[r], value))
            j = r;
    if (j < 0) {
        // Shifting as if the first row held the event would misplace the series.
        run.Writef("Line %i: %s: no row holds the event value; no columns added\r\n", targetLine, run.Keyword());
        return;
    }
    // The new length is m + target - j - 1, with target counted from 1 and j from 0. For m = 10,
    // target = 5 and j = 2 that is 12.
    if (target - j - 1 + m > kMaxValues) {
        run.NoteOutOfRange(std::to_string(target), "a row giving at most 1,000,000 values", targetLine);
        return;
    }
    Series& shifted = Set(3);
    Series& events = Set(4);
    shifted.clear();
    events.clear();
    // The event sits too low, so leading rows are dropped: j = 6 and target = 5 drop two, which
    // puts the event at index 4, the fifth row.
    if (j >= target) {
        // The data column may end before the event row; the minimum keeps the start iterator
        // within it and yields an empty series.
        shifted.assign(x.begin() + std::min<long>(j - target + 1, static_cast<long>(x.size())), x.end());
        events.assign(ev.begin() + (j - target + 1), ev.end());
    } else {
        // Otherwise missing rows are put in front, none at all when j is already target - 1.
        shifted.assign(static_cast<std::size_t>(target - j - 1), kMissingValue);
        events = shifted;
        shifted.insert(shifted.end(), x.begin(), x.end());
        events.insert(events.end(), ev.begin(), ev.end());
    }
    // Both lengths are checked together, so the pair is stored whole or not at all.
    if (!run.RoomForNewColumns({static_cast<long>(shifted.size()), static_cast<long>(events.size())}))
        return;
    run.StoreColumn(shifted, "ZD", 0);
    run.StoreColumn(events, "ZE", 0);
}

}  // namespace

void RegisterConditionalCommands(ScriptKeywordTable& table)
{
    // Scripts find a handler by this text, so handlers can be renamed freely but the strings
    // cannot.
    table.Set("IF_Z-Transformation", ZBySegments);
    table.Set("IFStatInteger", GroupStatistics);
    table.Set("IFCounting", CountRuns);
    table.Set("ZentriereUmEreignis", CentreOnEvents);
    table.Set("SimpleVerschiebeEreignis", ShiftToEvent);
}
