#pragma once
// Reader of the semicolon-separated sheet exports of the QLT monitoring
// system: a header block ending in "DATE:;", a row of item names, then one
// row per answered questionnaire with its time stamp.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "sheet/ImportedSheet.h"

struct QltImportResult {
    bool ok = false;
    std::vector<std::string> messages;  // "Too many columns. Sorry." and/or "Too many rows. Sorry."
    ImportedSheet sheet;                // interpolation mark, day, month, year, hour, minute, items
    std::string userName;
    std::string questionnaire;
    // Work-sheet file beside the export, named after questionnaire and user.
    // The name came from the file, so the sheet's first Save must ask before
    // it writes over a file of that name.
    std::string outputPath;
    bool askBeforeFirstSave = true;
};

// Reads and cleans up the export (rows without time stamp removed,
// interpolated rows at both ends removed). progress gets 0 to 100 whenever
// the percentage changes; it may be empty. cellsHeld are the cells the
// sheet holds meanwhile (see memory_budget.h).
QltImportResult ReadQltFile(const std::string& path, const std::function<void(int)>& progress = {},
                            std::uint64_t cellsHeld = 0);

// Time-stamp rule for one field: true when it holds a time stamp (three or
// more separators), with the mark, day, month, year, hour and minute in parts.
bool ParseQltTimeStamp(const std::string& field, double parts[6]);
