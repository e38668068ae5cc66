/*
 * Reads the fixed columns of a QLT sheet into check values, warns about gaps and interpolated
 * ends, and writes result rows to a report table. The check runs through the shared data sets 1 to
 * 3 and overwrites them, while the dates go through a buffer of their own. The run state carries
 * what must outlast one call: the warnings already shown, whether a table is open and the position
 * in the script.
 */
#include "script/commands/qlt_common.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "numeric/TDataVerwaltenNew.h"
#include "numeric/TOutput.h"
#include "numeric/missing_value.h"
#include "platform/questions.h"
#include "platform/messages.h"
#include "script/ScriptRun.h"
#include "script/script_data_sets.h"
#include "script/script_parameters.h"
#include "sheet/CalendarDate.h"
#include "sheet/column_store.h"

void QltWarning(ScriptRun& run, const std::string& text)
{
    run.Writef("Fehler: %s: %s\r\n", text.c_str(), run.FileLabel().c_str());
    // The insert reports true just for a text not yet in the set, so a loop over many files opens
    // one box per text while the line above is still written for each file.
    if (run.State().warningsShown.insert(text).second)
        platform::MessageBox(run.Owner(), text, "Fehler", platform::MB_OK | platform::MB_ICONWARNING);
}

void QltFlagWarnings(ScriptRun& run, const Series& flags, bool gaps)
{
    if (gaps) {
        long valid = 0;
        for (double v : flags)
            valid += IsMissing(v) ? 0 : 1;
        if (valid < static_cast<long>(flags.size()))
            QltWarning(run, "Missings in den Daten");
    }
    if (!flags.empty() && (flags.front() == 1 || flags.back() == 1))
        QltWarning(run, "Interpolation am Anfang oder am Ende");
}

namespace {

// One part of a date: a whole number of the cell, when it holds one.
bool DatePart(double v, int& part)
{
    // The bound keeps the cast to int within range, and the negated comparison turns away a NaN as
    // well. A cell of 12.9 gives 12.
    if (IsMissing(v) || !(std::fabs(v) < 1e9))
        return false;
    part = static_cast<int>(v);  // the conversion cuts toward zero, as trunc does
    return true;
}

QltDate DateOf(bool valid, const int parts[3])
{
    QltDate date;
    if (!valid)
        return date;
    date.valid = true;
    date.day = parts[0];
    date.month = parts[1];
    date.year = parts[2];
    return date;
}

// Overwrites data set 1, so a caller must be done with its contents. The three parts come from the
// ends of separately read columns; one unusable part makes the whole date invalid.
QltDate DateAt(ScriptRun& run, bool last)
{
    int parts[3] = {};
    Series& column = ScriptDataSet(1);
    for (int i = 0; i < 3; ++i) {
        run.Store().GetColumn(column, 2 + i, 1, 1, -1, 0);
        if (column.empty() || !DatePart(last ? column.back() : column.front(), parts[i]))
            return QltDate();
    }
    return DateOf(true, parts);
}

// The first and the last date from one read of each date column (the
// caller's data sets are not used).
void FirstAndLastDate(ColumnStore& store, QltDate& first, QltDate& last)
{
    static thread_local Series column;
    int firstParts[3] = {}, lastParts[3] = {};
    bool firstValid = true, lastValid = true;
    // Each date fails on its own: a missing month in the first row spoils the first date but not
    // the last. Reading stops once both have failed, and an empty column returns with the caller's
    // dates untouched.
    for (int i = 0; i < 3 && (firstValid || lastValid); ++i) {
        store.GetColumn(column, 2 + i, 1, 1, -1, 0);
        if (column.empty())
            return;
        firstValid = firstValid && DatePart(column.front(), firstParts[i]);
        lastValid = lastValid && DatePart(column.back(), lastParts[i]);
    }
    first = DateOf(firstValid, firstParts);
    last = DateOf(lastValid, lastParts);
}

// What the element-wise sum kernel gives, worked out in place: the sums
// over the common length, missing where either value is.
void AddInPlace(Series& sum, const Series& values)
{
    // The sum shrinks to the shorter series: lengths 10 and 8 leave 8, and later additions cannot
    // lengthen it again.
    const std::size_t n = std::min(sum.size(), values.size());
    sum.resize(n);
    for (std::size_t i = 0; i < n; ++i)
        sum[i] = IsMissing(sum[i]) || IsMissing(values[i]) ? kMissingValue : StorableValue(sum[i] + values[i]);
}

}  // namespace

QltDate FirstDate(ScriptRun& run) { return DateAt(run, false); }
QltDate LastDate(ScriptRun& run) { return DateAt(run, true); }

std::string DateText(const QltDate& date)
{
    std::string text;
    AppendDate(text, date);
    return text;
}

namespace {

// A number as "%02i" writes it: at least two characters, zeros in front.
void AppendTwoDigits(std::string& text, int value)
{
    // A negative value gets no zero, since -5 already fills two characters.
    if (value >= 0 && value < 10)
        text += '0';
    char digits[16];
    text.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
}

}  // namespace

void AppendDate(std::string& text, const QltDate& date)
{
    if (!date.valid)
        return;
    AppendTwoDigits(text, date.day);
    text += '.';
    AppendTwoDigits(text, date.month);
    text += '.';
    char digits[16];
    text.append(digits, std::to_chars(digits, digits + sizeof digits, date.year).ptr);
}

QltCheck ComputeQltCheck(ScriptRun& run)
{
    QltCheck check;
    ColumnStore& store = run.Store();
    Series& flags = ScriptDataSet(1);
    store.GetColumn(flags, 1, 1, 1, -1, 0);
    // Share and count as the descriptive statistics give them (the same sum
    // in the same order), without the moments they would also work out.
    double flagSum = 0;
    long valid = 0;
    for (double v : flags)
        if (!IsMissing(v)) {
            flagSum += v;
            ++valid;
        }
    check.hasFlags = valid > 0;
    check.share = valid > 0 ? flagSum / static_cast<double>(valid) : 0.0;
    check.count = static_cast<int>(valid);
    QltFlagWarnings(run, flags, true);
    FirstAndLastDate(run.Store(), check.first, check.last);
    // Both end days count, so the 1st to the 3rd of a month gives 2 + 1 = 3. The absolute value
    // gives the same span when the rows run backwards in time.
    if (check.first.valid && check.last.valid)
        check.span = std::labs(DayDifference(check.last.day, check.last.month, check.last.year, check.first.day,
                                             check.first.month, check.first.year)) +
                     1;
    // This is the same data set as flags above, so the share, the count and the flag warnings must
    // be finished before the first item column is read into it.
    Series& column = ScriptDataSet(1);
    Series& sum = ScriptDataSet(2);
    Series& work = ScriptDataSet(3);
    sum.clear();
    for (int k = 1; k <= 5; ++k) {
        store.GetColumn(column, 6 + k, 1, 1, -1, 0);
        check.runs[k - 1] = TDataVerwaltenNew::MaxRunLength(column);
        // The first column is copied because adding to the empty sum would cut it to length 0.
        if (k == 1)
            sum = column;
        else
            AddInPlace(sum, column);
    }
    work = sum;  // the data sets end as the element-wise sum leaves them
    check.runOfSum = TDataVerwaltenNew::MaxRunLength(sum);
    return check;
}

void QltTableRow(ScriptRun& run, const std::string& header, const std::string& row)
{
    TOutput* report = run.Report();
    if (!report)
        return;
    ScriptRunState& state = run.State();
    // In a file loop the table stays open between calls, so the header of the first sheet serves
    // the rows that follow.
    if (!state.openTable) {
        report->TableRow("", kTableOpen);
        report->TableRow(header, kTableHeader);
        state.openTable = true;
    }
    report->TableRow(row, kTableData);
    if (!run.FileLoop()) {
        report->TableRow("", kTableClose);
        state.openTable = false;
    }
}

long QltOptionalLine(ScriptRun& run)
{
    ScriptRunState& state = run.State();
    // Looks ahead without moving the script position; past the last line the text is empty.
    const int next = state.lineIndex + 1;
    const std::string line = next < state.lineCount
                                 ? CutScriptLine(state.lines[static_cast<std::size_t>(next)], kScriptLineLimit)
                                 : std::string();
    state.line = line;
    const ScriptNumber n = ReadScriptInteger(line);
    // Text that is not a whole number counts as 0 and, like a literal 0, stays in place for the
    // next reader.
    const long value = n.status == ScriptNumberStatus::kNumber ? n.integer : 0;
    if (value != 0)
        state.lineIndex = next;
    return value;
}
