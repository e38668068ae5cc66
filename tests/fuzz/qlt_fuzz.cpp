// QLT exports: a file is read or refused with a message; what is read fits
// the sheet and holds only storable cells.

#include <cmath>

#include "fuzz_support.h"
#include "sheet/QltImport.h"
#include "sheet/sheet_limits.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QltImportResult r = ReadQltFile(fuzz::WriteScratchFile("input.csv", data, size));
    if (!r.ok) {
        fuzz::Require(!r.messages.empty(), "a refused file says why");
        return 0;
    }
    fuzz::Require(r.sheet.columns.size() <= static_cast<std::size_t>(kMaxDataColumns), "columns fit the sheet");
    for (const auto& column : r.sheet.columns)
        for (double v : column.values)
            fuzz::Require(std::isfinite(v), "every cell is a number or missing");
    return 0;
}
