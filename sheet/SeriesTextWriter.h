#pragma once
// Writers of series text files: one "%f" value per line, or values in rows
// separated by TABs; every line ends in CR LF. The series workspace's
// WriteSeries, SaveSeriesAs and SaveColumn hand their series to these.

#include <string>
#include <vector>

#include "sheet/sheet_questions.h"

// Positions count from 1 and are inclusive; first below 1 counts as 1, last
// below 0 or beyond the series as its length. With perRow 0 one value per
// line, otherwise rows of perRow values (a last incomplete row is not
// written). With askBeforeOverwrite an existing file is replaced only after
// "Overwriting existing file?". 1 when written.
int WriteSeriesText(const std::vector<double>& series, const std::string& path, long first, long last,
                    int askBeforeOverwrite, long perRow, const SheetQuestions* questions);

// Save dialog "Save Time Series", then one value per line of the range.
int SaveSeriesAsText(const std::vector<double>& series, long first, long last, const SheetQuestions& questions);

// Save dialog "Save Column", then every value followed by a TAB, or by CR LF
// when it ends a row of perRow values (a last incomplete row has no line end).
int SaveColumnText(const std::vector<double>& series, long perRow, const SheetQuestions& questions);
