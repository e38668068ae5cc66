// The QLT commands that write one report-table row per sheet: "QLTTest"
// (time axis and data quality), "QLTTest_Missing" (factor columns as
// complete as the flag column) and "QLTTherapieerfolg" (the course of the
// five factor scores from seven-value moving means).

#include <charconv>
#include <cstdarg>
#include <cstdio>
#include <string>

#include "numeric/TDataVerwaltenNew.h"
#include "numeric/missing_value.h"
#include "numeric/text_functions.h"
#include "script/ScriptRun.h"
#include "script/commands/command_families.h"
#include "script/commands/qlt_common.h"
#include "script/script_data_sets.h"
#include "script/script_keyword_table.h"
#include "sheet/column_store.h"

namespace {

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...)
{
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return text;
}

// A tab and the number as "\t%li" writes it.
void AppendField(std::string& row, long value)
{
    char text[24];
    row += '\t';
    row.append(text, std::to_chars(text, text + sizeof text, value).ptr);
}

// A tab and the number as "\t%f" writes it (the widest double fits).
void AppendFixed(std::string& row, double value)
{
    char text[352];
    row += '\t';
    row.append(text, std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 6).ptr);
}

void QltTest(ScriptRun& run)
{
    QltOptionalLine(run);
    const QltCheck check = ComputeQltCheck(run);
    std::string row = run.FileLabel();
    // Without a valid flag or date the fields stay empty.
    if (check.hasFlags) {
        AppendFixed(row, check.share);
        AppendField(row, check.count);
    } else {
        row += "\t\t";
    }
    const bool dates = check.first.valid && check.last.valid;
    row += '\t';
    AppendDate(row, check.first);
    row += '\t';
    AppendDate(row, check.last);
    if (dates)
        AppendField(row, check.span);
    else
        row += '\t';
    if (check.hasFlags)
        AppendField(row, check.count);
    else
        row += '\t';
    for (int longest : check.runs)
        AppendField(row, longest);
    AppendField(row, check.runOfSum);
    row += "\r\n";
    QltTableRow(run,
                "File\t%Missing\tN\tdatum1\tdatum2\ttage\ttage\tlkettefac1\tlkettefac2\tlkettefac3\tlkettefac4\t"
                "lkettefac5\tlketteges\r\n",
                row);
}

void QltTestMissing(ScriptRun& run)
{
    ColumnStore& store = run.Store();
    std::string row = run.FileLabel();
    for (int k = 1; k <= 5; ++k) {
        store.GetColumn(ScriptDataSet(2), 1, 1, 1, -1, 0);
        store.GetColumn(ScriptDataSet(1), 6 + k, 1, 1, -1, 0);
        const double flags = TDataVerwaltenNew::Describe(ScriptDataSet(2), -1, -1, 0, 0.0).n;
        const double values = TDataVerwaltenNew::Describe(ScriptDataSet(1), -1, -1, 0, 0.0).n;
        std::string cell = Format("\t%1.0lf", flags == values ? 0.0 : -1.0);
        row += ToDecimalComma(cell);
    }
    row += "\r\n";
    QltTableRow(run, "File\tOK(1)=0\tOK(2)=0\tOK(3)=0\tOK(4)=0\tOK(5)=0\r\n", row);
}

void QltOutcome(ScriptRun& run)
{
    ColumnStore& store = run.Store();
    Series& values = ScriptDataSet(1);
    Series& means = ScriptDataSet(2);
    std::string row = run.FileLabel();
    for (long c = 7; c <= 11; ++c) {
        store.GetColumn(values, c, 1, 1, -1, 0);
        means.clear();
        TDataVerwaltenNew::SectionStatistic(values, means, 7, 1, 1, 0, 0, 0.0, 0, 1);
        // Under seven values there is no moving mean: seven empty cells.
        if (means.empty()) {
            row += "\t\t\t\t\t\t\t";
            continue;
        }
        const StatRecord s = TDataVerwaltenNew::Describe(means, -1, -1, 0, 0.0);
        const double first = means.front(), last = means.back();
        std::string group = Format("\t%0.6lf\t%0.6lf\t%0.6lf\t%0.6lf\t%0.6lf\t%0.6lf\t%0.6lf", first, last, first - last,
                                   s.maxX, s.minX, s.maxX - s.minX, first - s.minX);
        row += ToDecimalComma(group);
    }
    row += "\r\n";
    std::string header = "File";
    for (int k = 0; k < 5; ++k)
        header += "\tfirst\tlast\tfirst-last\tmax\tmin\tmax-min\tfirst-min";
    QltTableRow(run, header + "\r\n", row);
}

}  // namespace

void RegisterQltCheckCommands(ScriptKeywordTable& table)
{
    table.Set("QLTTest", QltTest);
    table.Set("QLTTest_Missing", QltTestMissing);
    table.Set("QLTTherapieerfolg", QltOutcome);
}
