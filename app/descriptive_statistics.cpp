/*
 * Turns the marked columns into report tables of summary figures or value counts. Each table
 * writer loops over the columns: it reads one into the shared gMainInput, asks the ColumnsRun
 * whether to go on, computes inside run.Compute and writes the rows to the report afterwards. The
 * Cm entry points work with fixed settings and leave the marks alone, while the Run ones take
 * their settings from ctx.selection and clear the marks at the end. The writers fetch the marks
 * themselves, so that clearing has to come after the last of them.
 */
#include "app/descriptive_statistics.h"

#include <algorithm>
#include <cmath>

#include "app/columns_run.h"
#include "numeric/distributions.h"
#include "numeric/text_functions.h"
#include "platform/busy_guard.h"
#include "platform/wait_cursor.h"
#include "sheet/marked_columns.h"
#include "stats/report_text.h"
#include "stats/sample_summary.h"

// A single marked column is described directly, without a progress run; several go through
// WriteTable with a preset selection. A lone column without values is reported and still returns
// true, since false would make the caller open the dialog.
bool DescriptiveStatistics::CmDescriptiveStatistics(BuiltinContext& ctx)
{
    const std::vector<long> marked = ctx.MarkedColumns();
    Series& v = ctx.work.gMainInput;
    if (marked.size() == 1) {
        ctx.ReadColumn(v, marked[0]);
        // A refusal leaves the script as it was.
        if (v.empty()) {
            MarkedColumnsLeftOut leftOut;
            leftOut.Empty(ctx.ColumnName(marked[0]));
            leftOut.Say(ctx.owner);
            return true;
        }
    }
    // Stands before the check for an empty selection, so the command is echoed even when the
    // dialog opens next.
    ctx.Echo({"Statistic", "??  Dataset Number (input)", "-1  first data point", "-1  last data point"});
    if (marked.empty())
        return false;
    platform::WaitCursor wait;
    if (marked.size() == 1) {
        // Describe takes the range (-1, -1) before the missing-value pair (0, 0), Median takes
        // them the other way round; swapping them would still compile.
        const StatRecord s = ctx.workspace.Describe(v, -1, -1, 0, 0);
        const double median = ctx.workspace.Median(v, 0, 0, -1, -1);
        // The divisor of the valid percentage. It cannot be 0 here, because an empty column has
        // already returned.
        const double n = static_cast<double>(v.size());
        SendCtrlEnd(ctx.report);
        ctx.report.Heading("Descriptiv Statistics");
        ctx.report.TableRow("", kTableOpen);
        ctx.report.TableRow("Variable\tN\tvalide N\tvalide %\tAM\tSD\tMD\tmin\tmax\r\n", kTableHeader);
        std::string row = Printf("%s\t%i\t%.0lf\t%.3lf\t", ctx.ColumnName(marked[0]).c_str(),
                                 static_cast<int>(v.size()), s.n, s.n / n * 100.0);
        // The order has to match the header cells AM, SD, MD, min, max.
        for (double x : {s.meanX, s.sdX, median, s.minX, s.maxX})
            row += Number("%lf", x) + "\t";
        ctx.report.TableRow(row + "\r\n", kTableData);
        ctx.report.TableRow("", kTableClose);
    } else {
        AnalysisSelection& sel = ctx.selection;
        // WriteTable reads its columns from the selection, so the fixed set is written there. This
        // replaces whatever options and missing value were chosen before, and nothing here puts
        // them back.
        sel.Options.fill(0);
        sel.Options[kOptionMean] = sel.Options[kOptionSd] = sel.Options[kOptionMedian] = 1;
        sel.Options[kOptionMinimum] = sel.Options[kOptionMaximum] = 1;
        sel.MissingDefined = 0;
        sel.MissingCode = 0;
        platform::BusyGuard busy;  // the run pumps messages: no second computation meanwhile
        ColumnsRun run(ctx, "Descriptive Statistics...", static_cast<long long>(marked.size()),
                       TableTerms(ctx, marked), "Descriptiv Statistics");
        WriteTable(ctx, run);
        run.SayStopped(ctx.report, "columns");
    }
    v.clear();
    return true;
}

// Writes the table of the chosen options and, if asked for, the interval table, both under one
// ColumnsRun. A stop in the first table also skips the second.
void DescriptiveStatistics::RunDescriptiveStatistics(BuiltinContext& ctx)
{
    platform::BusyGuard busy;
    platform::WaitCursor wait;
    const std::vector<long> marked = ctx.MarkedColumns();
    const bool ci95 = ctx.selection.Options[kOptionCi95] != 0;
    // One bar over both tables: the second table's columns follow the first's.
    const int tables = ci95 ? 2 : 1;
    ColumnsRun run(ctx, "Descriptive Statistics...", static_cast<long long>(marked.size()),
                   TableTerms(ctx, marked) * tables, "Descriptiv Statistics", tables);
    WriteTable(ctx, run);
    if (ci95 && !run.Stopped())
        WriteCi95Table(ctx, run);
    run.SayStopped(ctx.report, "columns");
    // Only after both tables: each of them asks for the marked columns anew and would find none if
    // the marks were cleared earlier.
    ctx.store.ClearColumnMarks();
    ctx.work.gMainInput.clear();
}

// Three columns, the longest with 1000 values, give 8 * 3 * 1000 = 24000 terms. The factor 8 is
// the one the table writers pass to run.Next per value, so both have to change together or the
// progress no longer adds up. Shorter columns use less than estimated.
double DescriptiveStatistics::TableTerms(BuiltinContext& ctx, const std::vector<long>& columns)
{
    // A column's medians and quantiles sort or select its values: a handful
    // of terms per row.
    return 8 * static_cast<double>(columns.size()) * LongestColumn(ctx, columns);
}

// Reads options and missing value from ctx.selection, whichever entry point filled it. Columns
// without values get no row.
void DescriptiveStatistics::WriteTable(BuiltinContext& ctx, ColumnsRun& run)
{
    const AnalysisSelection& sel = ctx.selection;
    const auto on = [&sel](int option) { return sel.Options[option] != 0; };
    const int skip = sel.MissingDefined;
    const double code = sel.MissingCode;
    Series& v = ctx.work.gMainInput;
    bool opened = false;
    for (long column : ctx.MarkedColumns()) {
        ctx.ReadColumn(v, column);
        // The column is read before this question because its length is the amount of work
        // announced.
        if (!run.Next(8 * v.size()))
            break;
        // Comes before the check for values, so that an empty column is passed as done too.
        run.Done();
        if (v.empty())
            continue;
        // The table is opened by the first column that has values. If none has, the report stays
        // untouched, and the closing row below is skipped for the same reason.
        if (!opened) {
            SendCtrlEnd(ctx.report);
            ctx.report.Heading("Descriptiv Statistics");
            ctx.report.TableRow("", kTableOpen);
            std::string header = "Variable\tN\tvalide N\tvalide %";
            // The order here has to equal the order of the cell blocks below, or figures land
            // under the wrong heading. Quartiles is one option with three headings and therefore
            // needs three cells.
            const std::pair<int, const char*> headers[] = {
                {kOptionMean, "\tAM"},       {kOptionSd, "\tSD"},
                {kOptionVariance, "\tVAR"},  {kOptionMedian, "\tMD"},
                {kOptionQuartiles, "\tQ25\tQ50\tQ75"}, {kOptionMode, "\tModus"},
                {kOptionRange, "\tRange"},   {kOptionQuartileDifference, "\tQ25-Q75"},
                {kOptionMinimum, "\tmin"},   {kOptionMaximum, "\tmax"}};
            for (const auto& [option, text] : headers)
                if (on(option))
                    header += text;
            ctx.report.TableRow(header + "\r\n", kTableHeader);
            opened = true;
        }
        std::string row = ctx.ColumnName(column);
        // The column's numbers on a worker while the windows are served.
        run.Compute(v.size(), [&] {
            const StatRecord s = ctx.workspace.Describe(v, -1, -1, skip, code);
            const double n = static_cast<double>(v.size());
            row += Printf("\t%i\t%.0lf\t%.3lf", static_cast<int>(v.size()), s.n, s.n / n * 100.0);
            const auto cell = [&row](double x) { row.append("\t").append(Number("%lf", x)); };
            const auto percentile = [&](double p) { return ctx.workspace.PercentileInterpolated(v, p, skip, code); };
            if (on(kOptionMean))
                cell(s.meanX);
            if (on(kOptionSd))
                cell(s.sdX);
            // Derived from the SD that Describe already returned, not from a second pass over the
            // values.
            if (on(kOptionVariance))
                cell(VarianceOfSd(s.sdX));
            if (on(kOptionMedian))
                cell(ctx.workspace.Median(v, skip, code, -1, -1));
            if (on(kOptionQuartiles))
                for (double p : {25.0, 50.0, 75.0})
                    cell(percentile(p));
            if (on(kOptionMode))
                row += "\tni";
            if (on(kOptionRange))
                cell(s.maxX - s.minX);
            // One cell holds both quartiles and their distance: 2 and 5 appear as
            // 2.000000-5.000000 (3.000000). The quartiles are worked out again because the Q25 and
            // Q75 cells may be switched off.
            if (on(kOptionQuartileDifference)) {
                const double q25 = percentile(25), q75 = percentile(75);
                row += Printf("\t%lf-%lf (", q25, q75) + Number("%lf", std::fabs(q75 - q25)) + ")";
            }
            if (on(kOptionMinimum))
                cell(s.minX);
            if (on(kOptionMaximum))
                cell(s.maxX);
        });
        // The lambda fills row by reference, so this line depends on Compute returning only when
        // the work is finished.
        ctx.report.TableRow(row + "\r\n", kTableData);
    }
    if (opened)
        ctx.report.TableRow("", kTableClose);
}

// Gives each column with values a title row and six interval rows, three for each of the two p
// values. Uses the same ColumnsRun as WriteTable, whose total was doubled for it.
void DescriptiveStatistics::WriteCi95Table(BuiltinContext& ctx, ColumnsRun& run)
{
    const AnalysisSelection& sel = ctx.selection;
    Series& v = ctx.work.gMainInput;
    bool opened = false;
    std::string leftOut;  // the Kolmogorov test takes -1 as the missing code of questionnaire items
    for (long column : ctx.MarkedColumns()) {
        ctx.ReadColumn(v, column);
        if (!run.Next(8 * v.size()))
            break;
        run.Done();
        if (v.empty())
            continue;
        // Counts the exact value -1 whatever missing code the user has set, because the Kolmogorov
        // test has its own. The name is escaped since the warning is written as markup.
        if (const long ones = static_cast<long>(std::count(v.begin(), v.end(), -1.0)); ones > 0)
            leftOut += Printf("Warning: values of %s left out of P-Kolmogorov because they are -1: %li<br>",
                              HtmlEscape(ctx.ColumnName(column)).c_str(), ones);
        // The rows of the column, computed on a worker while the windows are served.
        std::vector<std::pair<std::string, int>> rows;
        // The worker only collects text in rows; the report is written after it, outside the
        // lambda.
        run.Compute(v.size(), [&] {
            const StatRecord s = ctx.workspace.Describe(v, -1, -1, sel.MissingDefined, sel.MissingCode);
            const double ks = ctx.workspace.KsNormalityTest(v);
            for (double p : {0.025, 0.05}) {
                // The interval of a sample of N values has N - 1 degrees of freedom.
                const double t = TQuantile(p, s.n - 1);
                // The exact comparison of doubles holds because p is copied from the same literal
                // in the loop list.
                const char* label =
                    p == 0.025 ? "T-Distribution intervall (2-tailed)" : "T-Distribution intervall (1-tailed)";
                // A bound beyond the doubles (an SD that is not computable) is said so.
                rows.emplace_back(Printf("%s\t", label) + Number("%f", s.meanX - t * s.sdX) + "\t" +
                                      Number("%f", s.meanX + t * s.sdX) + Printf("\t%f\r\n", ks),
                                  kTableData);
                // Preset, so that a bound the call does not fill in is the missing value and not
                // an undefined number.
                double lower = kMissingValue, correctedLower = kMissingValue, upper = kMissingValue,
                       correctedUpper = kMissingValue;
                ctx.workspace.PercentileInterval(v, lower, correctedLower, upper, correctedUpper, p, 0, 0);
                rows.emplace_back(Printf("Percentil intervall\t%f\t%f\t \r\n", lower, upper), kTableData);
                rows.emplace_back(
                    Printf("Bias corrected percentile interval\t%f\t%f\t \r\n", correctedLower, correctedUpper),
                    kTableData);
            }
        });
        if (!opened) {
            SendCtrlEnd(ctx.report);
            ctx.report.Heading("Descriptiv Statistics CI95 from Data");
            ctx.report.TableRow("", kTableOpen);
            ctx.report.TableRow("Variable\tCI95-low\tCI95-high\tP-Kolmogorov\r\n", kTableHeader);
            opened = true;
        }
        ctx.report.TableRow(Printf("%s\t \t \t \r\n", ctx.ColumnName(column).c_str()), kTableHeader);
        for (const auto& [text, kind] : rows)
            ctx.report.TableRow(text, kind);
    }
    if (opened)
        ctx.report.TableRow("", kTableClose);
    // Gathered over all columns and written last, since a warning in between would fall inside the
    // open table.
    if (!leftOut.empty())
        ctx.report.AppendStyled(leftOut, kReportWarning);
}

// Counts distinct values without a user missing value, and names the columns that gave no table in
// one message at the end.
bool DescriptiveStatistics::CmFrequencies(BuiltinContext& ctx)
{
    if (ctx.MarkedColumns().empty()) {
        // The caller opens the dialog next; -1 presets it to counting single values instead of
        // classes.
        ctx.selection.NumericOption = -1;
        return false;
    }
    MarkedColumnsLeftOut leftOut;
    {
        // The inner block ends the busy state and the wait cursor before the message below is
        // shown.
        platform::BusyGuard busy;  // the run pumps messages: no second computation meanwhile
        platform::WaitCursor wait;
        WriteFrequencies(ctx, 0, 0, -1, &leftOut);
    }
    leftOut.Say(ctx.owner);
    return true;
}

// Takes missing value and class mode from the dialog. An option of 0 is turned into -1, the mode
// of single values; other numbers are passed on. With no leftOut, columns without a table are
// passed over silently.
void DescriptiveStatistics::RunFrequencies(BuiltinContext& ctx)
{
    platform::BusyGuard busy;
    platform::WaitCursor wait;
    const AnalysisSelection& sel = ctx.selection;
    WriteFrequencies(ctx, sel.MissingDefined, sel.MissingCode, sel.NumericOption == 0 ? -1 : sel.NumericOption,
                     nullptr);
    ctx.store.ClearColumnMarks();
    ctx.work.gMainInput.clear();
    ctx.work.gMainResult.clear();
}

namespace {

// Work of writing one table row, in terms: asking every thousand rows or so.
constexpr std::size_t kTermsPerTableRow = 64;

}  // namespace

// Writes one table per column. The estimate is 64 + 8 = 72 terms per value: 8 asked for by
// run.Next, 64 by run.Continue for each table row. Two columns of at most 500 values make 72 * 2 *
// 500 = 72000, reached only if all values differ.
void DescriptiveStatistics::WriteFrequencies(BuiltinContext& ctx, int skipFlag, double skipValue, int classMode,
                                             MarkedColumnsLeftOut* leftOut)
{
    const std::vector<long> marked = ctx.MarkedColumns();
    // A column of distinct values writes a table row for each: the run is
    // sized for that.
    ColumnsRun run(ctx, "Frequencies...", static_cast<long long>(marked.size()),
                   static_cast<double>(kTermsPerTableRow + 8) * static_cast<double>(marked.size()) *
                       LongestColumn(ctx, marked),
                   "Frequency Table");
    Series& v = ctx.work.gMainInput;
    Series values, counts;
    for (long column : marked) {
        ctx.ReadColumn(v, column);
        if (!run.Next(8 * v.size()))
            break;
        // Both are reused from column to column. An empty column skips the computation, and the
        // cleared lists then lead it into the branch for columns without a table.
        values.clear();
        counts.clear();
        int taken = 0;
        if (!v.empty())
            run.Compute(v.size(), [&] {
                taken = ctx.workspace.FrequencyTable(v, values, counts, skipFlag, skipValue, classMode);
            });
        const double valid = taken;
        // Also keeps the percentages below from dividing by zero.
        if (values.empty() || taken <= 0) {
            run.Done();
            if (leftOut)
                leftOut->Empty(ctx.ColumnName(column));
            continue;
        }
        SendCtrlEnd(ctx.report);
        ctx.report.Heading("Frequency Table");
        ctx.report.TableRow("", kTableOpen);
        ctx.report.TableRow(Printf("%s\tFrequency\tPercent\tCumulative Percent\r\n", ctx.ColumnName(column).c_str()),
                            kTableHeader);
        // Stop within a long table ends it at the row in hand.
        double cumulative = 0;
        // With single values, values and counts run in parallel. With 8 valid values and counts of
        // 2 and 6, the rows show 25 and 75 percent, cumulated 25 and 100.
        if (classMode == -1) {
            for (std::size_t i = 0; i < values.size() && run.Continue(kTermsPerTableRow); ++i) {
                const double percent = counts[i] / valid * 100.0;
                cumulative += percent;
                ctx.report.TableRow(Printf("%.3lf\t%.0lf\t%.3lf\t%.3lf\r\n", values[i], counts[i], percent, cumulative),
                                    kTableData);
            }
        } else {
            // With classes, values holds pairs of lower and upper limit, and the count sits at the
            // index of the lower one. Limits 0, 10, 10, 20 give two rows, from i = 0 and i = 2.
            for (std::size_t i = 0; i + 1 < values.size() && run.Continue(kTermsPerTableRow); i += 2) {
                const double percent = counts[i] / valid * 100.0;
                cumulative += percent;
                // Only the last class includes its upper limit: with four limits, i = 2 satisfies
                // 2 + 2 >= 4 and gets <=, while i = 0 gets <.
                const char* format = i + 2 >= values.size() ? "%lg>= x <=%lg\t%.0lf\t%.3lf\t%.3lf\r\n"
                                                            : "%lg>= x <%lg\t%.0lf\t%.3lf\t%.3lf\r\n";
                ctx.report.TableRow(Printf(format, values[i], values[i + 1], counts[i], percent, cumulative), kTableData);
            }
        }
        // A stopped table is closed without its sum rows, which would claim 100 percent for an
        // incomplete list, and the column is not passed as done.
        if (run.Stopped()) {
            ctx.report.TableRow("", kTableClose);
            break;
        }
        run.Done();
        const double n = static_cast<double>(v.size());
        ctx.report.TableRow(Printf("Sum\t%.0lf\t100.000\t \r\n", valid), kTableData);
        // Missing relates to all values read, unlike the rows above, which relate to the valid
        // ones: 8 valid of 10 give 2 and 20.000. Total appears only when the two numbers differ.
        ctx.report.TableRow(Printf("Missing\t%.0lf\t%.3lf\t \r\n", n - valid, (n - valid) / n * 100.0), kTableData);
        if (n != valid)
            ctx.report.TableRow(Printf("Total\t%.0lf\t \t \r\n", n), kTableData);
        ctx.report.TableRow("", kTableClose);
    }
    run.SayStopped(ctx.report, "columns");
}
