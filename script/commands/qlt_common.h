#pragma once
// What the QLT commands share: the fixed layout of an imported QLT sheet
// (column 1 the interpolation flag, 2-4 day, month, year, 5-6 hour and
// minute, items from column 7), the check values, the two "Fehler"
// warnings, the report-table protocol and the optional parameter line.

#include <string>

#include "numeric/series.h"

class ScriptRun;

// A date of the sheet; not valid when a part is missing or absent.
struct QltDate {
    bool valid = false;
    int day = 0, month = 0, year = 0;
};

// The check values of a sheet, computed in their order with the warnings.
struct QltCheck {
    bool hasFlags = false;  // column 1 holds a valid value
    double share = 0;       // mean of the valid flags
    int count = 0;          // number of valid flags
    QltDate first, last;
    long span = 0;          // days from the first to the last date, both counted
    int runs[5] = {};       // longest runs of columns 7..11
    int runOfSum = 0;       // longest run of their element-wise sum
};

// The "Fehler" box shows a text once per run; every occurrence writes
// "Fehler: <text>: <file label>" to the run text.
void QltWarning(ScriptRun& run, const std::string& text);
// "Missings in den Daten": column 1 has a gap; "Interpolation am Anfang
// oder am Ende": its first or last value is 1.
void QltFlagWarnings(ScriptRun& run, const Series& flags, bool gaps);

QltDate FirstDate(ScriptRun& run);
QltDate LastDate(ScriptRun& run);
// "dd.mm.yyyy", or an empty field.
std::string DateText(const QltDate& date);
// Appends DateText(date).
void AppendDate(std::string& text, const QltDate& date);

QltCheck ComputeQltCheck(ScriptRun& run);

// Opens the table with its header when none is open, writes the row and,
// outside a file loop, closes the table again.
void QltTableRow(ScriptRun& run, const std::string& header, const std::string& row);

// The optional line after the keyword: consumed only when its value is
// not 0; either way it becomes the line under test.
long QltOptionalLine(ScriptRun& run);
