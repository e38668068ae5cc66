// SPSS system files: a file is read or refused with a message; what is
// read fits the sheet and holds only storable cells.

#include <cmath>

#include "fuzz_support.h"
#include "sheet/SpssReader.h"
#include "sheet/sheet_limits.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const SpssImportResult r = ReadSpssFile(fuzz::WriteScratchFile("input.sav", data, size));
    if (!r.ok) {
        fuzz::Require(!r.message.empty(), "a refused file says why");
        return 0;
    }
    fuzz::Require(r.sheet.columns.size() <= static_cast<std::size_t>(kMaxDataColumns), "columns fit the sheet");
    for (const auto& column : r.sheet.columns) {
        fuzz::Require(column.values.size() <= static_cast<std::size_t>(kMaxRows), "rows fit the sheet");
        fuzz::Require(column.name.size() <= 4 * static_cast<std::size_t>(kMaxColumnNameLength), "names are cut");
        for (double v : column.values)
            fuzz::Require(std::isfinite(v), "every cell is a number or missing");
    }
    return 0;
}
