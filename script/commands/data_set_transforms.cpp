// Script commands that transform data sets in place: sort, recode, combine,
// rescale and shuffle them, make a sine series or a spline resampling, and
// interleave sheet columns row by row into data set 1.

#include <algorithm>
#include <cfloat>
#include <cstdio>
#include <string>

#include "numeric/TDataVerwaltenNew.h"
#include "numeric/kernels_sorting.h"
#include "numeric/missing_value.h"
#include "numeric/repetition_progress.h"
#include "numeric/stopped_run_note.h"
#include "script/ScriptRun.h"
#include "script/commands/command_families.h"
#include "script/script_data_sets.h"
#include "script/script_keyword_table.h"
#include "sheet/column_store.h"

namespace {

// Runs the script commands that change data sets, each handler being bound to its keyword in
// RegisterDataSetTransforms at the end. A handler echoes its keyword, reads its parameters in a
// fixed order and then works on the series that ScriptDataSet hands out by number. These series
// are shared, so one command's result is the next one's input, and some commands also overwrite
// sets the script did not name. Single values are checked against the range given with each read,
// and ParametersValid is asked after the reads. Rules that tie several parameters together are
// tested afterwards and reported through NoteOutOfRange.
constexpr auto kLine = ScriptBuffer::kLine;

// The most values a generated series may hold.
constexpr long kMaxValues = 1000000;

// Returns a reference, so a kernel given Set(n) changes the shared series itself. The cast to int
// relies on callers passing only numbers already checked against a data set range.
Series& Set(long n) { return ScriptDataSet(static_cast<int>(n)); }

// Text of a number for a range note: %g keeps six significant digits, so 0.5 gives "0.5" and
// 1234567 gives "1.23457e+06".
std::string Number(double x)
{
    char text[64];
    std::snprintf(text, sizeof text, "%g", x);
    return text;
}

IntRange Sets5() { return IntBetween(1, 5); }
IntRange Sets10() { return IntBetween(1, kScriptDataSetCount); }

void Sort(ScriptRun& run)
{
    run.Write("Sortieren\r\n");
    const long set = run.Integer(kLine, Sets5());
    const long mode = run.Integer(kLine, IntBetween(1, 3));
    // Asked only after both reads, so the mode line is consumed even when the set number was
    // refused.
    if (run.ParametersValid())
        TDataVerwaltenNew::Sort(Set(set), static_cast<int>(mode));
}

void Dichotomize(ScriptRun& run)
{
    run.Write("Dichotomisieren\r\n");
    const long set = run.Integer(kLine, Sets5());
    const double threshold = run.Real(kLine, AnyReal());
    if (run.ParametersValid())
        TDataVerwaltenNew::Dichotomize(Set(set), threshold, 0, 0.0);
}

void LinearTransform(ScriptRun& run)
{
    run.Write("Lineartransformation\r\n");
    const long set = run.Integer(kLine, Sets5());
    // Each parameter goes into its own variable because every read takes the next line. Reads
    // placed directly in the call's argument list would run in an order C++ leaves open, and a and
    // b could be swapped.
    const double a = run.Real(kLine, AnyReal());
    const double b = run.Real(kLine, AnyReal());
    if (run.ParametersValid())
        TDataVerwaltenNew::LinearTransform(Set(set), a, b);
}

// "ABS - Absolutwert", "Natürlicher Logarithmus", "Dekadischer Logarithmus".
ScriptHandler OneSet(const char* echo, void (*kernel)(Series&))
{
    // An owned string that the lambda copies, so the handler kept in the table does not depend on
    // the echo pointer after this function returns.
    const std::string text = std::string(echo) + "\r\n";
    return [text, kernel](ScriptRun& run) {
        run.Write(text);
        const long set = run.Integer(kLine, Sets10());
        if (run.ParametersValid())
            kernel(Set(set));
    };
}

void ZTransformation(ScriptRun& run)
{
    if (!run.Quiet())
        run.Write("Z-Transformation\r\n");
    const long set = run.Integer(kLine, Sets10());
    const long skip = run.Integer(kLine, AnyInteger());
    const double skipValue = run.Real(kLine, AnyReal());
    // Any nonzero skip line counts as 1, so 5 and -1 both switch the flag on. The skip value is
    // read in either case, which keeps the line positions the same.
    if (run.ParametersValid())
        TDataVerwaltenNew::ZTransform(Set(set), -1, -1, skip != 0 ? 1 : 0, skipValue, 0);
}

// Group numbers of data set 1 by runs of k sorted values: the boundaries
// are values, so equal values share a group and a boundary met twice
// leaves a group number unused.
void GroupsOfSortedValues(long k)
{
    // Works in three fixed data sets: 1 is the input and finally the result, 2 keeps a copy of the
    // group numbers and 3 the sorted values. Whatever 2 and 3 held before is lost.
    Series& values = ScriptDataSet(1);
    Series& groups = ScriptDataSet(2);
    Series& sorted = ScriptDataSet(3);
    const std::size_t n = values.size();
    groups.assign(n, -1.0);
    sorted = values;
    TDataVerwaltenNew::Sort(sorted, 1);
    if (n == 0) {
        values.clear();
        return;
    }
    // upper[g - 1]: the value that ends group g.
    Series upper;
    // Starts at 1 because sorted[0] is already counted before the loop begins at p = 1. With k = 3
    // and six values, the boundaries taken are sorted[2] and sorted[5].
    long count = 1;
    for (std::size_t p = 1; p < n; ++p) {
        if (++count >= k) {
            upper.push_back(sorted[p]);
            count = 0;
        }
    }
    for (std::size_t i = 0; i < n; ++i)
        groups[i] = 1.0 + static_cast<double>(std::upper_bound(upper.begin(), upper.end(), values[i]) - upper.begin());
    values = groups;
}

void Intervals(ScriptRun& run)
{
    run.Write("Intervalle\r\n");
    // Read without a range because the limits depend on the mode, which comes two lines later:
    // mode 0 requires 1..5, the other modes accept any number.
    const long set = run.Integer(kLine, AnyInteger());
    // Remembered now, since two more lines are read before the set can be judged and the note must
    // point to this one.
    const int setLine = run.LineNumber();
    const long k = run.Integer(kLine, UpToLongestSeries(1));
    const long mode = run.Integer(kLine, AnyInteger());
    if (!run.ParametersValid())
        return;
    if (mode == 0) {
        if (set < 1 || set > 5) {
            run.NoteOutOfRange(std::to_string(set), Sets5().text, setLine);
            return;
        }
        TDataVerwaltenNew::CategorizeEqualWidth(Set(set), static_cast<double>(k));
        return;
    }
    // Grouping works on data set 1, so sets 2 to 5 are copied there first, replacing its content.
    // With 1, or a number outside 1..5, data set 1 is grouped as it stands.
    if (set >= 2 && set <= 5)
        ScriptDataSet(1) = Set(set);
    GroupsOfSortedValues(k);
}

void Multiply(ScriptRun& run)
{
    run.Write("Multiplizieren\r\n");
    const long a = run.Integer(kLine, IntBetween(1, 4));
    const long b = run.Integer(kLine, IntBetween(1, 5));
    const int bLine = run.LineNumber();
    const long c = run.Integer(kLine, Sets5());
    if (!run.ParametersValid())
        return;
    // The factors must come in ascending order, though they may be equal: 2 and 2 squares data set
    // 2, while 3 and 2 is refused with the range 3..5.
    if (b < a) {
        run.NoteOutOfRange(std::to_string(b), std::to_string(a) + "..5", bLine);
        return;
    }
    // The target must be a third data set, so that neither factor is overwritten by the product.
    if (c == a || c == b) {
        run.NoteOutOfRange(std::to_string(c), "1..5 other than the factors");
        return;
    }
    TDataVerwaltenNew::Multiply(Set(a), Set(b), Set(c));
}

void Replace(ScriptRun& run)
{
    run.Write("Ersetze\r\n");
    const long compare = run.Integer(kLine, Sets10());
    const long target = run.Integer(kLine, Sets10());
    const int targetLine = run.LineNumber();
    const long op = run.Integer(kLine, IntBetween(1, 3));
    const double value = run.Real(kLine, AnyReal());
    const double replacement = run.Real(kLine, AnyReal());
    if (!run.ParametersValid())
        return;
    // One data set compared with itself may be any of 1..10. Two different sets must both lie in
    // 1..4, so 7 with 7 is accepted but 7 with 2 is refused below.
    if (compare == target) {
        TDataVerwaltenNew::ReplaceIf(Set(target), static_cast<int>(op), value, replacement);
        return;
    }
    if (compare > 4 || target > 4) {
        run.NoteOutOfRange(std::to_string(compare) + " and " + std::to_string(target),
                           "two data sets of 1..4, or the same data set twice", targetLine);
        return;
    }
    TDataVerwaltenNew::ReplaceWhere(Set(compare), Set(target), static_cast<int>(op), value, replacement);
}

void Mix(ScriptRun& run)
{
    run.Write("Mix\r\n");
    const std::string line = run.NextLine(kLine);
    // A shuffle by Shell's method with drawn comparisons takes about a
    // second for a million values: a long mix shows its progress with Stop,
    // asked within each shuffle.
    const auto shuffle = [&run](Series& values, RepetitionProgress& progress, long done, long total) {
        // Turns the percentage within one shuffle into a share of the whole command: with 5 of 20
        // shuffles done and the sixth at 40 percent, (500 + 40) / 20 gives 27.
        const bool whole = SortingKernels::Sort(values, 3, [&](int percent) {
            const double share = (100.0 * static_cast<double>(done) + percent) / static_cast<double>(total);
            return progress.Poll(static_cast<int>(share));
        });
        if (!whole && run.Report())
            AppendStoppedRunNote(*run.Report(), done, total, "shuffles");
        return whole;
    };
    // The one parameter line selects the form. The search is case-sensitive and finds ALL anywhere
    // in the line; other text is read as a data set number.
    if (line.find("ALL") == std::string::npos) {
        const long set = run.IntegerOf(line, Sets10());
        if (!run.ParametersValid())
            return;
        constexpr long kShuffles = 20;
        // The last argument marks a run as long from 2,000,000 values of work, which twenty
        // shuffles reach at a set size of 100,000.
        RepetitionProgress progress(nullptr, "Mix...", kShuffles,
                                    static_cast<double>(Set(set).size()) * kShuffles >= 2e6);
        for (long k = 0; k < kShuffles; ++k)
            if (!shuffle(Set(set), progress, k, kShuffles))
                return;
        return;
    }
    ColumnStore& store = run.Store();
    // Counted once, before anything is stored, so the columns this command adds are not shuffled
    // in turn.
    const long columns = store.GetNumColumns();
    std::vector<long> all;
    for (long c = 1; c <= columns; ++c)
        all.push_back(c);
    // Asks for the room of all the results before the first one, so a sheet without enough space
    // is left as it was.
    if (!run.RoomForColumnsAsLongAs(all))
        return;
    // Serves as the work buffer for each column in turn, so the former content of data set 1 is
    // lost.
    Series& shuffled = ScriptDataSet(1);
    RepetitionProgress progress(nullptr, "Mix...", columns,
                                static_cast<double>(store.GetNumRows()) * static_cast<double>(columns) >= 2e6);
    for (long c = 1; c <= columns; ++c) {
        store.GetColumn(shuffled, c, 1, 1, -1, 0);
        // Stop leaves before the store: the interrupted column is not written, while the shuffled
        // columns stored earlier remain.
        if (!shuffle(shuffled, progress, c - 1, columns))
            return;
        run.StoreColumn(shuffled, "MIX", 0);
    }
}

void SineCurve(ScriptRun& run)
{
    run.Write("Sinuskurve erzeugen\r\n");
    const long set = run.Integer(kLine, Sets10());
    const double f = run.Real(kLine, AnyReal());
    const double amplitude = run.Real(kLine, AnyReal());
    // t runs from 1 to N / 100 in steps of 0.01: N - 99 values.
    const double largest = static_cast<double>(kMaxValues + 99);
    // The upper limit follows from the count above: 1000099 - 99 is exactly 1,000,000 values. A
    // smaller case is N = 200, where t runs from 1 to 2 and gives 101 values.
    const double n = run.Real(kLine, RealRange{-DBL_MAX, largest, "at most 1000099 (1,000,000 values)"});
    if (run.ParametersValid())
        TDataVerwaltenNew::SineSeries(f, amplitude, n, Set(set));
}

// The grid of the spline: min, min + h, ... up to the largest x of a valid pair.
double GridPoints(const Series& x, const Series& y, double h)
{
    // Values beyond the shorter series have no partner and are ignored, as are pairs with either
    // side missing.
    const std::size_t n = std::min(x.size(), y.size());
    double lo = DBL_MAX, hi = -DBL_MAX;
    for (std::size_t i = 0; i < n; ++i)
        if (!IsMissing(x[i]) && !IsMissing(y[i])) {
            lo = std::min(lo, x[i]);
            hi = std::max(hi, x[i]);
        }
    // Without a valid pair, hi stays below lo and the count is 0. The quotient is not rounded, as
    // it is only compared with a limit: x from 0 to 10 with h = 0.5 gives 21. The caller must rule
    // out h = 0 first.
    return hi < lo ? 0.0 : (hi - lo) / h + 1.0;
}

void Interpolation(ScriptRun& run)
{
    run.Write("Interpolation\r\n");
    // The text is not used, but the line must be consumed or the step would be read from it.
    run.NextLine(kLine);  // a note naming the data sets
    const double h = run.Real(kLine, AnyReal());
    const int hLine = run.LineNumber();
    const double slopeStart = run.Real(kLine, AnyReal());
    const double slopeEnd = run.Real(kLine, AnyReal());
    const long fill = run.Integer(kLine, AnyInteger());
    const double constant = run.Real(kLine, AnyReal());
    if (!run.ParametersValid())
        return;
    const Series& x = ScriptDataSet(1);
    const Series& y = ScriptDataSet(2);
    // The step is tested only in this mode, where it sets how many values are produced. The
    // positive test has to come first because GridPoints divides by h.
    if (fill == 0) {
        // A step of 0 or below would never reach the end of x.
        if (!(h > 0)) {
            run.NoteOutOfRange(Number(h), "above 0", hLine);
            return;
        }
        // Checked before the spline runs, so no oversized result is begun: x from 0 to 1000 with a
        // step of 0.001 would need 1,000,001 values and is refused.
        if (GridPoints(x, y, h) > static_cast<double>(kMaxValues)) {
            run.NoteOutOfRange(Number(h), "a step giving at most 1,000,000 values", hLine);
            return;
        }
    }
    TDataVerwaltenNew::SplineInterpolate(x, y, ScriptDataSet(3), h, slopeStart, slopeEnd, fill != 0 ? 1 : 0,
                                         constant);
}

void Resample(ScriptRun& run)
{
    run.Write("Resample\r\n");
    ColumnStore& store = run.Store();
    const IntRange columns = IntBetween(0, store.GetNumColumns());
    // Ten column numbers are read in every case; 0 marks a slot that is left out.
    long c[10];
    for (long& ck : c)
        ck = run.Integer(kLine, columns);
    if (!run.ParametersValid())
        return;
    Series* vectors[10];
    // Slots 0 to 8 use data sets 2 to 10, because data set 1 is kept for the output. The tenth
    // slot needs a series outside the data sets. Loading a chosen column replaces what its series
    // held.
    for (int k = 0; k < 9; ++k)
        vectors[k] = &ScriptDataSet(k + 2);
    vectors[9] = &gScriptScratchB;
    std::size_t longest = 0;
    for (int k = 0; k < 10; ++k) {
        if (c[k] != 0)
            store.GetColumn(*vectors[k], c[k], 1, 1, -1, 0);
        longest = std::max(longest, vectors[k]->size());
    }
    Series& out = ScriptDataSet(1);
    out.clear();
    // Goes row by row and, within a row, in slot order. A column that has ended adds
    // kMissingValue, so each row keeps the same number of values: columns holding 1, 2 and 7 make
    // the output begin 1, 7, 2, missing. With every slot 0 the output stays empty.
    for (std::size_t t = 0; t < longest; ++t)
        for (int k = 0; k < 10; ++k)
            if (c[k] != 0)
                out.push_back(t < vectors[k]->size() ? (*vectors[k])[t] : kMissingValue);
}

}  // namespace

// Each keyword is the same text its handler echoes, so a change to one belongs in both places. The
// three commands that take only a data set number share OneSet and differ just in text and kernel.
void RegisterDataSetTransforms(ScriptKeywordTable& table)
{
    table.Set("Sortieren", Sort);
    table.Set("Intervalle", Intervals);
    table.Set("Dichotomisieren", Dichotomize);
    table.Set("Multiplizieren", Multiply);
    table.Set("Lineartransformation", LinearTransform);
    table.Set("Sinuskurve erzeugen", SineCurve);
    table.Set("ABS - Absolutwert", OneSet("ABS - Absolutwert", &TDataVerwaltenNew::Abs));
    table.Set("Natürlicher Logarithmus", OneSet("Natürlicher Logarithmus", &TDataVerwaltenNew::Ln));
    table.Set("Dekadischer Logarithmus", OneSet("Dekadischer Logarithmus", &TDataVerwaltenNew::Log10));
    table.Set("Interpolation", Interpolation);
    table.Set("Z-Transformation", ZTransformation);
    table.Set("Ersetze", Replace);
    table.Set("Mix", Mix);
    table.Set("Resample", Resample);
}
