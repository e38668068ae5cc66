// Script commands of dynamic complexity: the distribution measure D, the
// fluctuation measure F and their product DC, from one data set into
// another or from sheet columns into new columns.

#include <cmath>
#include <string>
#include <vector>

#include "numeric/TDataVerwaltenNew.h"
#include "script/ScriptRun.h"
#include "script/commands/command_families.h"
#include "script/commands/nonlinear_common.h"
#include "script/script_data_sets.h"
#include "script/script_keyword_table.h"
#include "sheet/column_store.h"

namespace {

constexpr auto kLine = ScriptBuffer::kLine;

// Both measures compare values within a window and F divides by w - 1.
IntRange Windows() { return IntBetween(2, 1000000000); }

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

// The kernels need a whole window; a shorter source leaves the target empty.
void Distribution(const Series& source, Series& target, long width, double range)
{
    target.clear();
    if (static_cast<long>(source.size()) >= width)
        TDataVerwaltenNew::DistributionD(source, target, static_cast<int>(width), range);
}

void Fluctuation(const Series& source, Series& target, long width, double range)
{
    target.clear();
    if (static_cast<long>(source.size()) >= width)
        TDataVerwaltenNew::FluctuationF(source, target, static_cast<int>(width), range);
}

void DistributionDataSets(ScriptRun& run)
{
    run.Write("Verteilungswert D\r\n");
    const DataSetForm f = ReadDataSetForm(run);
    if (run.ParametersValid() && IsDataSet(f.source) && IsDataSet(f.target) && f.source != f.target)
        Distribution(ScriptDataSet(static_cast<int>(f.source)), ScriptDataSet(static_cast<int>(f.target)), f.width,
                     f.range);
}

void FluctuationDataSets(ScriptRun& run)
{
    run.Write("Fluktuation F\r\n");
    const DataSetForm f = ReadDataSetForm(run);
    if (run.ParametersValid() && f.source >= 1 && f.source < f.target && f.target <= 5)
        Fluctuation(ScriptDataSet(static_cast<int>(f.source)), ScriptDataSet(static_cast<int>(f.target)), f.width,
                    f.range);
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
        Distribution(source, d, f.width, range);
        Fluctuation(source, fl, f.width, range);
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
    if (run.ParametersValid() && run.RoomForColumns(static_cast<long>(columns.size())))
        for (long c : columns) {
            const Series& values = ReadIntoDataSet(run, 1, c);
            Series& result = ScriptDataSet(3);
            result.clear();
            if (static_cast<long>(values.size()) < width)
                continue;
            if (distribution) {
                Distribution(values, result, width, scale);
                run.StoreColumn(result, "D" + std::to_string(c), 0);
                run.Writef("Verteilung D - Spalte %li\r\n", c);
            } else {
                Fluctuation(values, result, width, scale);
                run.StoreColumn(result, "F" + std::to_string(c), 0);
                run.Writef("Fluktuation F - Spalte %li\r\n", c);
            }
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
