// Script commands of the correlation dimension: the D2 dialog's automatic
// mode on columns, D2 in moving windows as a new column, and the full D2
// calculation with its settings table in the report.

#include <cmath>
#include <string>
#include <vector>

#include "complexity/Mutualshort.h"
#include "dimension/correlation_dimension.h"
#include "dimension/dimension_wrappers.h"
#include "numeric/TDataVerwaltenNew.h"
#include "numeric/TOutput.h"
#include "numeric/stopped_run_note.h"
#include "numeric/message_pump.h"
#include "dimension/d2_text.h"
#include "numeric/text_functions.h"
#include "script/ScriptRun.h"
#include "script/commands/command_families.h"
#include "script/commands/nonlinear_common.h"
#include "script/script_data_sets.h"
#include "script/script_keyword_table.h"
#include "sheet/column_store.h"

namespace {

constexpr auto kLine = ScriptBuffer::kLine;
constexpr auto kParameter = ScriptBuffer::kParameter;

// delays, or -1 for a delay chosen by mutual information.
IntRange OrByMutualInformation(IntRange delays)
{
    delays.hasExtra = true;
    delays.extra = -1;
    delays.text.insert(0, "-1 or ");
    return delays;
}

// Reads the first and last embedding dimension: 1..10^6 and in order. The
// order is judged only between dimensions in range, so a line is refused
// once.
void ReadDimensions(ScriptRun& run, ScriptBuffer into, long& first, long& last)
{
    const IntRange dimensions = UpToLongestSeries(1);
    first = run.Integer(into, dimensions);
    last = run.Integer(into, dimensions);
    if (dimensions.Accepts(first) && dimensions.Accepts(last) && last < first)
        run.NoteOutOfRange(std::to_string(last), "at least the first dimension " + std::to_string(first));
}

void AutomaticD2(ScriptRun& run)
{
    const std::vector<long> columns = NonlinearColumns(run, false);
    long first = 0, last = 0;
    ReadDimensions(run, kParameter, first, last);
    // 0: by mutual information; otherwise the last dimension must embed.
    const long delay = run.Integer(kParameter, DelaysFor(last, 0));
    const long spacing = run.Integer(kParameter, UpToLongestSeries(1));
    const long adjust = run.Integer(kParameter, IntBetween(0, 1));
    const long focus = run.Integer(kParameter, UpToLongestSeries(1));
    const double low = run.Real(kParameter, AnyReal());
    const double high = run.Real(kParameter, AnyReal());
    // The method line is a real line whose whole part counts; it is tested
    // as the real it is, so a note shows the line's own number.
    const double methodValue = run.Real(kParameter, RealRange{1.0, std::nextafter(4.0, 0.0), "1..3"});
    const long method = static_cast<long>(methodValue);
    const long smoothing = run.Integer(kParameter, UpToLongestSeries(0));
    if (!run.ParametersValid())
        return;
    for (long c : columns) {
        run.Write("\r\nD2/KQ7\r\n");
        RunD2Komplett(run.Owner(), static_cast<int>(c), static_cast<int>(method), run.Sheet(), run.Report(),
                      static_cast<int>(first), static_cast<int>(last), static_cast<int>(delay), 2,
                      static_cast<int>(spacing), static_cast<int>(adjust), 4, static_cast<int>(focus), low, high,
                      static_cast<int>(smoothing));
        // No later test of the pass may match the command's lines.
        run.State().line.clear();
        run.State().parameter.clear();
        if (StopRequested())  // Stop ends the command, not only this column
            break;
    }
}

void MovingWindowD2(ScriptRun& run)
{
    const std::vector<long> columns = NonlinearColumns(run, false);
    long first = 0, last = 0;
    ReadDimensions(run, kLine, first, last);
    const long width = run.Integer(kLine, UpToLongestSeries(2));
    // -1 chooses the delay by mutual information in every window.
    const long delay = run.Integer(kLine, OrByMutualInformation(DelaysFor(last)));
    // A column of a value for every window of every column as long as one.
    if (!run.ParametersValid() || !run.Reserve(WindowColumns(run, columns, width)))
        return;
    for (long c : columns) {
        const Series& values = ReadIntoDataSet(run, 1, c);
        Series& result = ScriptDataSet(3);
        result.clear();
        long windows = 0;
        if (static_cast<long>(values.size()) >= width)
            windows = D2MovingWindow(values, result, static_cast<int>(first), static_cast<int>(last),
                                     static_cast<int>(width), static_cast<int>(delay), run.Owner());
        if (!result.empty())
            run.StoreColumn(result, "D2_" + std::to_string(c), 0);
        if (static_cast<long>(result.size()) < windows) {  // stopped: no further column
            if (run.Report())
                AppendStoppedRunNote(*run.Report(), static_cast<long long>(result.size()), windows, "windows");
            break;
        }
    }
    for (int n = 1; n <= 3; ++n)
        ScriptDataSet(n).clear();
}

void SettingsTable(TOutput& report, const std::string& name, const Series& values, const D2Settings& s)
{
    report.Heading("D2");
    report.TableRow("", kTableOpen);
    report.TableRow("Settings\t \r\n", kTableHeader);
    report.TableRow(Printf("Series\t%s\r\n", HtmlEscape(name).c_str()), kTableData);
    report.TableRow(Printf("N\t%i\r\n", static_cast<int>(values.size())), kTableData);
    report.TableRow(Printf("Tau\t%i\r\n", s.tau), kTableData);
    report.TableRow(Printf("Vector Spacing\t%i\r\n", s.vectorSpacing), kTableData);
    report.TableRow(Printf("Theiler-Window\t%i\r\n", s.theilerWindow), kTableData);
    report.TableRow(Printf("Accuracy\t%i\r\n", s.accuracy), kTableData);
    report.TableRow(Printf("Adjust Vector Spacing\t%i\r\n", s.adjustVectorSpacing), kTableData);
    report.TableRow(Printf("Embedding Start\t%i\r\n", s.embeddingStart), kTableData);
    report.TableRow(Printf("Embedding End\t%i\r\n", s.embeddingEnd), kTableData);
    report.TableRow(Printf("Exact D2\t%i\r\n", s.exactD2), kTableData);
    report.TableRow(Printf("D2 Fixed Scaling Region\t%i\r\n", s.fixedScalingRegion), kTableData);
    report.TableRow(Printf("log(l) Minimum\t%f\r\n", s.logLMin), kTableData);
    report.TableRow(Printf("log(l) Maximum\t%f\r\n", s.logLMax), kTableData);
    report.TableRow("", kTableClose);
}

void CorrelationIntegral(ScriptRun& run)
{
    const std::vector<long> columns = NonlinearColumns(run, false);
    // A delay above 20 is taken as 1 (below), so the dimensions alone
    // bound the embedding.
    const long delayLine = run.Integer(kLine, OrByMutualInformation(UpToLongestSeries(1)));
    const long theiler = run.Integer(kLine, UpToLongestSeries(0));
    long first = 0, last = 0;
    ReadDimensions(run, kLine, first, last);
    const long refit = run.Integer(kLine, AnyInteger());
    TOutput* report = run.Report();
    if (!run.ParametersValid() || !report)
        return;
    D2Settings s;
    s.seriesCount = 1;
    s.vectorSpacing = 1;
    s.accuracy = 120;
    s.embeddingStart = static_cast<int>(first);
    s.embeddingEnd = static_cast<int>(last);
    // The settings the D2 dialog's automatic mode uses for what the table leaves open.
    s.noRegionTest = 1;
    s.slopeRangeStart = 2;
    s.slopeRangeEnd = 20;
    s.gradient1 = 0.23;
    s.gradient2 = 0.13;
    s.gradient3 = 0.23;
    s.pValidPoints = 0.6;
    s.minCorrInScaling = 0.8;
    Mutualshort estimator;
    for (long c : columns) {
        Series& values = ReadIntoDataSet(run, 1, c);
        ScriptDataSet(3).clear();
        long delay = delayLine;
        s.theilerWindow = static_cast<int>(theiler);
        if (delayLine == -1) {
            delay = estimator.Estimate(values, 30, nullptr, nullptr, 0);
            // No minimum of the mutual information is no delay.
            if (delay < 1)
                delay = 1;
        }
        if (delay > 20)
            delay = 1;
        if (delayLine == -1)
            s.theilerWindow = static_cast<int>(3 * delay);
        s.tau = static_cast<int>(delay);
        s.fixedScalingRegion = 0;
        s.logLMin = 0.0;
        s.logLMax = 0.0;
        s.logLForK2 = 0.0;
        gStopRequested = 0;
        SendCtrlEnd(*report);
        std::string name;
        run.Store().CopyColumnName(c, name);
        s.seriesNames = name;
        SettingsTable(*report, name, values, s);
        if (TDataVerwaltenNew::FillMissingWithLast(values))
            report->AppendStyled("Warning: Missing data within a time series may cause serious problems. The series "
                                 "you have selected contains missing data. Missing data was recoded with last valid "
                                 "data point.<br>",
                                 kReportWarning);
        std::vector<double> d2(last + 1, 0.0), r(last + 1, 0.0);
        D2SummaryRecord summary;
        CalculateD2(values, s, d2, r, summary, kD2SeriesItself, report, nullptr, 1, 1);
        // Each run clears the stop flag: Stop in one run ends the command.
        if (StopRequested())
            break;
        if (refit != 0 && s.logLMax > s.logLMin && s.logLMin < 99 && s.logLMax < 99) {
            s.fixedScalingRegion = 1;
            CalculateD2(values, s, d2, r, summary, kD2SeriesItself, report, nullptr, 1, 1);
            s.fixedScalingRegion = 0;
            if (StopRequested())
                break;
        }
    }
}

}  // namespace

void RegisterDimensionCommands(ScriptKeywordTable& table)
{
    table.Set("D2/KQ7", AutomaticD2);
    table.Set("D2MovingWindow", MovingWindowD2);
    table.Set("CorrelationIntegral", CorrelationIntegral);
}
