#pragma once
// Reader of bytecode-compressed SPSS system files (*.sav). It reads the
// whole file into an ImportedSheet; the sheet is touched only by the
// caller, and only when the read succeeded.

#include <cstdint>
#include <string>
#include <vector>

#include "sheet/ImportedSheet.h"

struct SpssElement {
    std::int32_t typeCode = 0;  // 0 numeric, 1 to 255 string width, -1 string continuation
    int printType = 0;
};

struct SpssImportResult {
    bool ok = false;
    std::string message;                // why the file was refused
    ImportedSheet sheet;                // numeric variables; a date variable gives day, month, year
    std::string reportText;             // product name, creation date and time, variable labels
    std::vector<SpssElement> elements;  // one per 8-byte element of a case, in file order
};

// Reads the file; on failure ok is false and message says why. cellsHeld
// are the cells the sheet holds meanwhile (see memory_budget.h).
SpssImportResult ReadSpssFile(const std::string& path, std::uint64_t cellsHeld = 0);

// True for the print formats whose values are dates (seconds since 14 October 1582).
inline bool IsSpssDateFormat(int printType) { return printType >= 20 && printType <= 22; }

// Day, month and year of an SPSS date value.
void SpssDateToDayMonthYear(double seconds, double& day, double& month, double& year);
