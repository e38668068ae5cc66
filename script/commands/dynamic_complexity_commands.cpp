// Script commands of dynamic complexity: the distribution measure D, the
// fluctuation measure F and their product DC, from one data set into
// another or from sheet columns into new columns. A long command shows its
// progress with Stop; a stopped one keeps the windows done.

#include <cmath>
#include <string>
#include <vector>

#include "numeric/TDataVerwaltenNew.h"
#include "numeric/TOutput.h"
#include "numeric/repetition_progress.h"
#include "numeric/stopped_run_note.h"
#include "script/ScriptRun.h"
#include "script/commands/command_families.h"
#include "script/commands/nonlinear_common.h"
#include "script/script_data_sets.h"
#include "script/script_keyword_table.h"
#include "sheet/column_store.h"

namespace {

constexpr auto kLine = ScriptBuffer::kLine;

// Both measures compare values within a window and F divides by w - 1.
IntRange Windows() { return UpToLongestSeries(2); }

bool IsDataSet(long n) { return n >= 1 && n <= 5; }

struct DataSetForm {
    long source = 0;
    long target = 0;
    long width = 0;
    double range = 0;
};

DataSetForm ReadDataSetForm(ScriptRun& run)
{
    DataSetForm f;
    f.source = run.Integer(kLine, AnyInteger());
    f.target = run.Integer(kLine, AnyInteger());
    f.width = run.Integer(kLine, Windows());
    f.range = run.Real(kLine, AnyReal());
    return f;
}

// Below this many terms of work in all (a D window costs the square of its
// width, an F window its width) a command ends too soon to need a progress
// dialog.
constexpr double kTermsWithProgress = 2e7;

double WindowCount(std::size_t length, long width)
{
    return static_cast<double>(length) >= static_cast<double>(width) ? static_cast<double>(length) - width + 1 : 0;
}

double DistributionTerms(std::size_t length, long width)
{
    return WindowCount(length, width) * 0.5 * static_cast<double>(width) * static_cast<double>(width);
}

double FluctuationTerms(std::size_t length, long width)
{
    return WindowCount(length, width) * static_cast<double>(width);
}

// The progress of one command, its share of the bar taken by each measure in
// turn; after Stop the command ends with the windows done and says so.
class MeasureProgress {
public:
    MeasureProgress(int measures, double terms)
        : progress_(nullptr, "Dynamic Complexity...", 100, terms >= kTermsWithProgress), measures_(measures)
    {
    }
    // The poll of the next measure.
    ProgressPoll Next()
    {
        const int at = started_++;
        return [this, at](int percent) { return progress_.Poll((100 * at + percent) / measures_); };
    }
    // True after Stop, having said how many windows of the measure were done.
    bool Stopped(ScriptRun& run, const Series& done, std::size_t length, long width, const std::string& measure)
    {
        if (!progress_.Stopped())
            return false;
        if (run.Report())
            AppendStoppedRunNote(*run.Report(), static_cast<long long>(done.size()),
                                 static_cast<long long>(WindowCount(length, width)), "windows of " + measure);
        return true;
    }

private:
    RepetitionProgress progress_;
    int measures_;
    int started_ = 0;
};

// The kernels need a whole window; a shorter source leaves the target empty.
void Distribution(const Series& source, Series& target, long width, double range, const ProgressPoll& poll)
{
    target.clear();
    if (static_cast<long>(source.size()) >= width)
        TDataVerwaltenNew::DistributionD(source, target, static_cast<int>(width), range, poll);
}

void Fluctuation(const Series& source, Series& target, long width, double range, const ProgressPoll& poll)
{
    target.clear();
    if (static_cast<long>(source.size()) >= width)
        TDataVerwaltenNew::FluctuationF(source, target, static_cast<int>(width), range, poll);
}

void DistributionDataSets(ScriptRun& run)
{
    run.Write("Verteilungswert D\r\n");
    const DataSetForm f = ReadDataSetForm(run);
    if (run.ParametersValid() && IsDataSet(f.source) && IsDataSet(f.target) && f.source != f.target) {
        const Series& source = ScriptDataSet(static_cast<int>(f.source));
        Series& target = ScriptDataSet(static_cast<int>(f.target));
        MeasureProgress progress(1, DistributionTerms(source.size(), f.width));
        Distribution(source, target, f.width, f.range, progress.Next());
        progress.Stopped(run, target, source.size(), f.width, "D");
    }
}

void FluctuationDataSets(ScriptRun& run)
{
    run.Write("Fluktuation F\r\n");
    const DataSetForm f = ReadDataSetForm(run);
    if (run.ParametersValid() && f.source >= 1 && f.source < f.target && f.target <= 5) {
        const Series& source = ScriptDataSet(static_cast<int>(f.source));
        Series& target = ScriptDataSet(static_cast<int>(f.target));
        MeasureProgress progress(1, FluctuationTerms(source.size(), f.width));
        Fluctuation(source, target, f.width, f.range, progress.Next());
        progress.Stopped(run, target, source.size(), f.width, "F");
    }
}

void DynamicComplexityDataSets(ScriptRun& run)
{
    run.Write("Dynamische Komplexität DC\r\n");
    const DataSetForm f = ReadDataSetForm(run);
    if (!run.ParametersValid())
        return;
    Series& d = ScriptDataSet(6);
    Series& fl = ScriptDataSet(7);
    d.clear();
    fl.clear();
    double range = f.range;
    if (IsDataSet(f.source)) {
        const Series& source = ScriptDataSet(static_cast<int>(f.source));
        if (range == -1) {
            const StatRecord r = TDataVerwaltenNew::Describe(source, -1, -1, 0, 0.0);
            range = r.maxX - r.minX;
        }
        MeasureProgress progress(2, DistributionTerms(source.size(), f.width) +
                                        FluctuationTerms(source.size(), f.width));
        Distribution(source, d, f.width, range, progress.Next());
        // A stopped run keeps the measures' windows done, but no product.
        if (progress.Stopped(run, d, source.size(), f.width, "D"))
            return;
        Fluctuation(source, fl, f.width, range, progress.Next());
        if (progress.Stopped(run, fl, source.size(), f.width, "F"))
            return;
    }
    if (IsDataSet(f.target)) {
        Series& target = ScriptDataSet(static_cast<int>(f.target));
        target.clear();
        TDataVerwaltenNew::Multiply(d, fl, target);
    }
}

void ColumnForm(ScriptRun& run, bool distribution)
{
    const std::vector<long> columns = NonlinearColumns(run, false);
    const long width = run.Integer(kLine, Windows());
    // The scale is taken as a whole number: 2.9 gives 2.
    const double scale = std::trunc(run.Real(kLine, AnyReal()));
    // A column of a value for every window of every column as long as one.
    if (!run.ParametersValid() || !run.Reserve(WindowColumns(run, columns, width)))
        return;
    // Sized by the longest column: a dialog at most for a run a little shorter.
    const std::size_t rows = static_cast<std::size_t>(run.Store().GetNumRows());
    const double terms = static_cast<double>(columns.size()) *
                         (distribution ? DistributionTerms(rows, width) : FluctuationTerms(rows, width));
    MeasureProgress progress(static_cast<int>(columns.size()), terms);
    for (long c : columns) {
        const Series& values = ReadIntoDataSet(run, 1, c);
        Series& result = ScriptDataSet(3);
        result.clear();
        if (static_cast<long>(values.size()) < width)
            continue;
        const std::string name = (distribution ? "D" : "F") + std::to_string(c);
        if (distribution)
            Distribution(values, result, width, scale, progress.Next());
        else
            Fluctuation(values, result, width, scale, progress.Next());
        run.StoreColumn(result, name, 0);
        if (distribution)
            run.Writef("Verteilung D - Spalte %li\r\n", c);
        else
            run.Writef("Fluktuation F - Spalte %li\r\n", c);
        if (progress.Stopped(run, result, values.size(), width, name))
            break;
    }
    for (int n = 1; n <= 3; ++n)
        ScriptDataSet(n).clear();
}

}  // namespace

void RegisterDynamicComplexityCommands(ScriptKeywordTable& table)
{
    table.Set("Verteilungswert D", DistributionDataSets);
    table.Set("Fluktuation F", FluctuationDataSets);
    table.Set("Dynamische Komplexität", DynamicComplexityDataSets);
    table.Set("Fluktuation-F", [](ScriptRun& run) { ColumnForm(run, false); });
    table.Set("Verteilung-D", [](ScriptRun& run) { ColumnForm(run, true); });
}
