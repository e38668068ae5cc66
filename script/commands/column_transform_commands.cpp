// Script commands that read sheet columns, transform them and write the
// result back: centring, rescaling, bin counts, seasonal and trend
// adjustment, smoothing, conditional replacement, indicator columns, run
// counts and time differences; a polynomial fit for the report and an SPSS
// recoding text for the run text file.

#include <algorithm>
#include <cfloat>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <string>

#include "numeric/TDataVerwaltenNew.h"
#include "numeric/TOutput.h"
#include "numeric/missing_value.h"
#include "numeric/pumped_step.h"
#include "numeric/repetition_progress.h"
#include "numeric/stopped_run_note.h"
#include "script/ScriptRun.h"
#include "script/commands/command_families.h"
#include "script/script_data_sets.h"
#include "script/script_keyword_table.h"
#include "sheet/column_store.h"

namespace {

constexpr auto kLine = ScriptBuffer::kLine;
constexpr auto kParameter = ScriptBuffer::kParameter;

// Stands for the missing value on the value lines of "Replace".
constexpr double kReplaceMissingMark = -99999.0;

// Six significant digits at most (%g), which is enough for the notes this text goes into; it does
// not reproduce the exact double.
std::string Number(double x)
{
    char text[64];
    std::snprintf(text, sizeof text, "%g", x);
    return text;
}

std::string ColumnName(ScriptRun& run, long column)
{
    std::string name;
    run.Store().CopyColumnName(column, name);
    return name;
}

// Refills the shared data set in place, so a reference taken from ScriptDataSet(set) before the
// call sees the new column. What an earlier step left in that set is gone.
void ReadColumn(ScriptRun& run, long column, int set)
{
    run.Store().GetColumn(ScriptDataSet(set), column, 1, 1, -1, 0);
}

// Room for all results is asked before the first column is stored, so a refusal leaves the sheet
// without a partial set of new columns. The last argument 1 of ZTransform selects centring, where
// AllModels passes 0 for full z-scores.
void ZeroMean(ScriptRun& run)
{
    const std::vector<long> columns = run.Columns(kLine);
    if (!run.RoomForColumnsAsLongAs(columns))
        return;
    for (long c : columns) {
        Series& values = ScriptDataSet(1);
        ReadColumn(run, c, 1);
        TDataVerwaltenNew::ZTransform(values, -1, -1, 0, 0.0, 1);
        run.StoreColumn(values, "N." + ColumnName(run, c), 0);
    }
}

// All parameters are read before the validity check. The scaling works in place on data set 2,
// which is reloaded for each column, so the source column stays as it is and the result becomes a
// column of its own.
void Normalize(ScriptRun& run)
{
    const std::vector<long> columns = run.Columns(kLine);
    const double a = run.Real(kParameter, AnyReal());
    const double b = run.Real(kParameter, AnyReal());
    if (!run.ParametersValid() || !run.RoomForColumnsAsLongAs(columns))
        return;
    for (long c : columns) {
        Series& values = ScriptDataSet(2);
        ReadColumn(run, c, 2);
        TDataVerwaltenNew::Normalize(values, a, b, 0, 0.0);
        run.StoreColumn(values, "N." + ColumnName(run, c), 0);
    }
}

// Counts values in bins centred on the multiples of h: row r of the result counts the values from
// (r - 0.5) h up to, but not including, (r + 0.5) h. With h = 2 and a largest value of 7 there are
// trunc(3.5) + 1 = 4 rows; 7 falls into row 4, 1 into row 1, and 0.9 is left out.
void BinCounts(ScriptRun& run)
{
    const std::vector<long> columns = run.Columns(kLine);
    // DBL_MIN as the lower limit keeps zero and negative widths out of the divisions by h.
    const double h = run.Real(kParameter, RealRange{DBL_MIN, DBL_MAX, "above 0"});
    // Kept for the note in the second loop, so that it can name the line of the width long after
    // that line was read.
    const int hLine = run.LineNumber();
    if (!run.ParametersValid())
        return;
    // A column of counts for every column whose bins fit the sheet, as many
    // as its largest value gives.
    const auto binsOf = [&](long c) {
        // Loading data set 2 is a side effect the counting loop depends on, not only a means to
        // find the maximum.
        ReadColumn(run, c, 2);
        return std::trunc(TDataVerwaltenNew::Describe(ScriptDataSet(2), -1, -1, 0, 0.0).maxX / h) + 1.0;
    };
    std::vector<long> lengths;
    for (long c : columns) {
        // The number stays a double until it is known to fit: a tiny h can push the quotient far
        // beyond the range of long. Columns with too many bins are left out of the plan here and
        // reported in the loop below.
        const double bins = binsOf(c);
        if (bins > 0 && bins <= static_cast<double>(kMaxRows))
            lengths.push_back(static_cast<long>(bins));
    }
    if (!run.RoomForNewColumns(lengths))
        return;
    for (long c : columns) {
        Series& values = ScriptDataSet(2);
        Series& counts = ScriptDataSet(3);
        // This call also brings column c back into data set 2, and so into values; after the
        // planning loop the set still holds the last column of the list.
        const double bins = binsOf(c);
        if (bins > static_cast<double>(kMaxRows)) {
            run.NoteOutOfRange(Number(h), "a width giving at most 1,000,000 rows", hLine);
            continue;
        }
        // A negative maximum can give zero or fewer bins; the result is then an empty column and
        // all the values count as left out.
        counts.assign(bins > 0 ? static_cast<std::size_t>(bins) : 0, 0.0);
        long below = 0;
        for (double x : values) {
            if (IsMissing(x))
                continue;
            // Adding 0.5 before truncating rounds to the nearest multiple of h. The result is at
            // most trunc(max / h) + 1, the number of rows, so a value that fails the test below
            // lies under the first bin and not past the last.
            const double r = std::trunc(x / h + 0.5);
            if (r >= 1 && r <= static_cast<double>(counts.size()))
                counts[static_cast<std::size_t>(r) - 1] += 1;
            else
                ++below;
        }
        run.NoteLeftOut(below, "below half the width");
        run.StoreColumn(counts, "Set", 0);
    }
}

// Data set 1 holds the season codes and data set 2 the series. The trend is taken out first, and
// the seasonal step then works on the detrended values in the same set, so the two calls must keep
// this order.
void Seasonal(ScriptRun& run)
{
    const long codes = run.Column(kLine);
    const long series = run.Column(kLine);
    if (!run.ParametersValid())
        return;
    ReadColumn(run, codes, 1);
    ReadColumn(run, series, 2);
    // A pass over the series for each of the twelve seasons: a long column
    // is adjusted while the windows are served.
    RunPumpedStep(ScriptDataSet(2).size(), [] {
        TDataVerwaltenNew::Detrend(ScriptDataSet(2));
        TDataVerwaltenNew::SeasonalAdjust(ScriptDataSet(1), ScriptDataSet(2));
    });
    run.StoreColumn(ScriptDataSet(2), "SAI", 0);
}

// The stored column is the series as Detrend leaves it, not the trend line itself.
void Trend(ScriptRun& run)
{
    const long column = run.Column(kLine);
    if (!run.ParametersValid())
        return;
    ReadColumn(run, column, 2);
    TDataVerwaltenNew::Detrend(ScriptDataSet(2));
    run.StoreColumn(ScriptDataSet(2), "Trend", 0);
}

void Polynomial(ScriptRun& run)
{
    const long column = run.Column(kLine);
    const long first = run.Integer(kLine, AnyInteger());
    const long last = run.Integer(kLine, AnyInteger());
    if (!run.ParametersValid())
        return;
    Series& y = ScriptDataSet(1);
    Series& x = ScriptDataSet(2);
    run.Store().GetColumn(y, column, 1, first, last, 0);
    // Emptied so that no x values left in the shared set by an earlier command reach the fit.
    x.clear();
    if (run.Report())
        TDataVerwaltenNew::PolynomialFitReport(x, y, *run.Report(), 0, 8, nullptr);
}

// The parameter n stands for n + 1 passes. A column of 10 values with n = 3 gets 4 passes, keeps 6
// values and is stored as "S3(name)"; n = 8 leaves a single value, and n = 9 is refused with the
// range 0..8.
void Smoothing(ScriptRun& run)
{
    const std::vector<long> columns = run.Columns(kLine);
    const long n = run.Integer(kParameter, UpToLongestSeries(0));
    const int nLine = run.LineNumber();
    if (!run.ParametersValid())
        return;
    // A column for every column that takes the passes, each pass one value
    // shorter.
    SheetGrowthPlan plan;
    for (long c : columns) {
        const long values = run.Store().ValuesRead(c);
        // The same condition as the refusal in the loop below, turned round; the two must change
        // together, or the reserved room no longer matches the columns stored.
        if (n < values - 1)
            plan.Append(values - (n + 1));
    }
    if (!run.Reserve(plan))
        return;
    std::string& line = run.State().line;
    for (long c : columns) {
        std::string& name = run.State().parameter;
        name = ColumnName(run, c);
        line.assign("Smoothing: ").append(name).append("\r\n");
        run.Write(line);
        // Each pass makes the series one value shorter; a column refused
        // that way is not read into the data set.
        const long count = run.Store().ValuesRead(c);
        if (n >= count - 1) {
            run.NoteOutOfRange(std::to_string(n), count >= 2 ? "0.." + std::to_string(count - 2)
                                                             : std::string("none: too few values"),
                               nLine);
            continue;
        }
        Series& values = ScriptDataSet(1);
        ReadColumn(run, c, 1);
        // Each pass costs as many steps as values: long runs show progress with Stop.
        const double steps = static_cast<double>(n + 1) * static_cast<double>(values.size());
        RepetitionProgress progress(nullptr, "Smoothing...", 100, steps >= 5e7);
        // Returns the number of passes made, which is n + 1 unless Stop came earlier. The name
        // carries passes - 1, so a run stopped after 2 passes gives "S1(name)", just as n = 1
        // would.
        const int passes = TDataVerwaltenNew::Smooth(values, static_cast<int>(n), progress.AsPoll());
        if (passes > 0) {  // a stopped run keeps the passes it made, and says so in its name
            std::string column = "S";
            column.append(std::to_string(passes - 1)).append("(").append(name).append(")");
            line = column + "\r\n";
            run.StoreColumn(values, column, 0);
        }
        if (progress.Stopped()) {  // Stop ends the command, not only this column
            if (run.Report())
                AppendStoppedRunNote(*run.Report(), passes, n + 1, "smoothing passes");
            break;
        }
    }
}

// Applies to the value looked for as well as to the replacement, so -99999 itself cannot be used
// as an ordinary number on either line. The comparison is exact.
double ReplaceValue(double x) { return x == kReplaceMissingMark ? kMissingValue : x; }

// Rows are chosen by the compare column and changed in the target column. Unlike the other
// transforms, the result goes back under the target's own number. The heading is written before
// the parameters are read, so it appears even when they are rejected.
void ReplaceCells(ScriptRun& run)
{
    run.Write("Replace\r\n");
    const long compare = run.Column(kLine);
    const long target = run.Column(kLine);
    const long op = run.Integer(kLine, IntBetween(1, 3));
    const double value = ReplaceValue(run.Real(kLine, AnyReal()));
    const double replacement = ReplaceValue(run.Real(kLine, AnyReal()));
    if (!run.ParametersValid())
        return;
    Series& targetValues = ScriptDataSet(2);
    // With two different columns the condition needs a data set of its own; with the same column
    // one set serves as both condition and target.
    if (compare != target) {
        ReadColumn(run, compare, 1);
        ReadColumn(run, target, 2);
        TDataVerwaltenNew::ReplaceWhere(ScriptDataSet(1), targetValues, static_cast<int>(op), value, replacement);
    } else {
        ReadColumn(run, target, 2);
        TDataVerwaltenNew::ReplaceIf(targetValues, static_cast<int>(op), value, replacement);
    }
    run.Store().AddColumn(targetValues, nullptr, target);
}

// Makes one 0/1 column for each distinct value, in ascending order. A column 3, 1, 3, 2 sorts to
// 1, 2, 3, 3 and gives b_1, b_2 and b_3, each with four rows in the original row order.
void IndicatorColumns(ScriptRun& run)
{
    const long column = run.Column(kLine);
    const long cumulative = run.Integer(kLine, AnyInteger());
    if (!run.ParametersValid())
        return;
    Series& sorted = ScriptDataSet(1);
    Series& values = ScriptDataSet(2);
    Series& indicator = ScriptDataSet(3);
    ReadColumn(run, column, 1);
    // Read a second time because set 1 is about to be sorted, while the indicators need the
    // original row order.
    ReadColumn(run, column, 2);
    if (!TDataVerwaltenNew::IsIntegerSeries(sorted) || sorted.empty())
        return run.NoteNothingDone("the column holds no values or values that are not whole numbers; no column");
    TDataVerwaltenNew::Sort(sorted, 1);
    // Starts at 1 for the first value, which exists because an empty column was turned away above;
    // each rise in the sorted series adds one more. The count is needed before any column is
    // stored, to reserve the room.
    long count = 1;
    for (std::size_t i = 1; i < sorted.size(); ++i)
        count += sorted[i] > sorted[i - 1] ? 1 : 0;
    const std::size_t n = sorted.size();
    if (!run.Reserve(SheetGrowthPlan().Append(static_cast<long>(n), count)))
        return;
    double v = sorted.front();
    auto emit = [&](double value) {
        indicator.assign(n, 0.0);
        TDataVerwaltenNew::ReplaceWhere(values, indicator, 3, value, 1.0);
        // Works on the same indicator without clearing it, so these ones are added to those
        // already set for the value.
        if (cumulative >= 1)
            TDataVerwaltenNew::ReplaceWhere(values, indicator, 2, value, 1.0);
        char name[64];
        // The values are whole numbers, so no decimals are lost; a name too long for the buffer is
        // cut by snprintf.
        std::snprintf(name, sizeof name, "b_%.0f", value);
        run.StoreColumn(indicator, name, 0);
    };
    // A value is emitted when a larger one follows it, which leaves the largest for the call after
    // the loop.
    for (std::size_t i = 0; i < n; ++i)
        if (sorted[i] > v) {
            emit(v);
            v = sorted[i];
        }
    emit(v);
    indicator.assign(n, 0.0);
}

void IntervalSyntax(ScriptRun& run)
{
    const long column = run.Column(kLine);
    const long k = run.Integer(kLine, UpToLongestSeries(1));
    if (!run.ParametersValid())
        return;
    ReadColumn(run, column, 1);
    std::string& text = run.State().line;
    text = ColumnName(run, column);
    // The string goes in holding the column name and is written to the run text file afterwards.
    TDataVerwaltenNew::WriteIntervalSyntax(ScriptDataSet(1), static_cast<double>(k), text);
    run.Write("\r\n");
    run.Write(text);
}

// Numbers each value within its run of equal neighbours: 5, 5, 7, 7, 7, 5 gives 1, 2, 1, 2, 3, 1.
void Counting(ScriptRun& run)
{
    const long column = run.Column(kLine);
    if (!run.ParametersValid())
        return;
    const Series& values = ScriptDataSet(1);
    Series& counts = ScriptDataSet(2);
    ReadColumn(run, column, 1);
    counts.assign(1, 1.0);
    for (std::size_t i = 1; i < values.size(); ++i)
        counts.push_back(values[i] == values[i - 1] ? counts.back() + 1 : 1);
    run.StoreColumn(counts, "Count", 0);
}

// From this many rows on, DiffTime shows its progress with Stop, looking
// at it every kDiffTimeRowsPerPoll rows.
constexpr std::size_t kDiffTimeRowsWithProgress = 100000;
constexpr std::size_t kDiffTimeRowsPerPoll = 1024;

// Seconds of a local date and time (daylight saving decided by the
// system); false when it cannot be converted.
bool LocalInstant(const double field[6], std::time_t& instant)
{
    // The limit keeps the conversions to int below defined, including the subtraction of 1900.
    // Written as a negated "less than", the test also rejects NaN.
    for (int f = 0; f < 6; ++f)
        if (!(std::fabs(field[f]) < 1e9))
            return false;
    std::tm t{};
    // The fields come as day, month, year, hour, minute, second. std::tm counts months from 0 and
    // years from 1900, so 15, 3, 2020 becomes 15, 2, 120. mktime carries excess over: 32 January
    // is taken as 1 February.
    t.tm_mday = static_cast<int>(field[0]);
    t.tm_mon = static_cast<int>(field[1]) - 1;
    t.tm_year = static_cast<int>(field[2]) - 1900;
    t.tm_hour = static_cast<int>(field[3]);
    t.tm_min = static_cast<int>(field[4]);
    t.tm_sec = static_cast<int>(field[5]);
    t.tm_isdst = -1;
    // -1 is also the valid instant one second before the epoch, so the return value alone does not
    // show a failure. errno must be cleared first, or a leftover error would reject that instant.
    errno = 0;
    instant = std::mktime(&t);
    return !(instant == static_cast<std::time_t>(-1) && errno != 0);
}

// Twelve lines are read: the six reference fields, then six sheet columns in the same order. The
// result is in minutes, positive when the row is later than the reference: 90 seconds later gives
// 1.5.
void DiffTime(ScriptRun& run)
{
    double reference[6];
    for (double& r : reference)
        r = static_cast<double>(run.Integer(kLine, AnyInteger()));
    const IntRange columns = IntBetween(AnyInteger().lo, run.Store().GetNumColumns());
    long fields[6];
    for (long& f : fields)
        f = run.Integer(kLine, columns);
    if (!run.ParametersValid())
        return;
    ColumnStore& store = run.Store();
    Series& rows = ScriptDataSet(1);
    Series& result = ScriptDataSet(2);
    // The first field that names a column sets the number of rows; later columns are read only
    // that far.
    for (long f : fields)
        if (f >= 1) {
            store.GetColumn(rows, f, 1, 1, -1, 0);
            break;
        }
    std::time_t start = 0;
    const bool referenceValid = LocalInstant(reference, start);
    result.clear();
    // A conversion of a local time takes some microseconds: a long column
    // shows its progress with Stop and keeps the rows done.
    const long long total = static_cast<long long>(rows.size());
    RepetitionProgress progress(nullptr, "DiffTime...", total, rows.size() >= kDiffTimeRowsWithProgress);
    for (std::size_t r = 1; r <= rows.size(); ++r) {
        // r counts sheet rows from 1, so r - 1 rows are finished at this point. Leaving here keeps
        // result at exactly those rows, which is what the stop note reports.
        if (r % kDiffTimeRowsPerPoll == 0 && !progress.Continue(static_cast<long long>(r - 1)))
            break;
        double value[6];
        bool missing = false;
        for (int f = 0; f < 6; ++f) {
            value[f] = fields[f] >= 1 ? store.GetValue(static_cast<long>(r), fields[f]) : -static_cast<double>(fields[f]);
            missing = missing || IsMissing(value[f]);
        }
        std::time_t instant = 0;
        // A missing field or a time that cannot be converted has no difference.
        if (missing || !referenceValid || !LocalInstant(value, instant))
            result.push_back(kMissingValue);
        else
            result.push_back(std::difftime(instant, start) / 60.0);
    }
    run.StoreColumn(result, "DiffTime", 0);
    if (progress.Stopped() && run.Report())
        AppendStoppedRunNote(*run.Report(), static_cast<long long>(result.size()), total, "rows");
}

}  // namespace

// The keywords are what scripts contain, and several differ from the function names, such as
// "SetzeDatenAt" for BinCounts; renaming a function is harmless, changing a keyword breaks scripts
// that use it.
void RegisterColumnTransforms(ScriptKeywordTable& table)
{
    table.Set("DiffTime", DiffTime);
    table.Set("Counting", Counting);
    table.Set("ZeroMean", ZeroMean);
    table.Set("SetzeDatenAt", BinCounts);
    table.Set("Normiere", Normalize);
    table.Set("Saison", Seasonal);
    table.Set("Trend", Trend);
    table.Set("Polynom", Polynomial);
    table.Set("Smoothing", Smoothing);
    table.Set("IntervalleSyntax", IntervalSyntax);
    table.Set("Replace", ReplaceCells);
    table.Set("BOOLField", IndicatorColumns);
}
