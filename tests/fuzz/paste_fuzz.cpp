// Clipboard text: the pasted table fits the paste limits and holds only
// storable cells.

#include <cmath>
#include <string_view>

#include "fuzz_support.h"
#include "sheet/SheetClipboard.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const PastedTable t = ReadPastedTable(std::string_view(reinterpret_cast<const char*>(data), size), nullptr);
    fuzz::Require(t.columns.size() <= static_cast<std::size_t>(kPasteColumns), "columns fit the sheet");
    for (const auto& column : t.columns) {
        fuzz::Require(column.size() <= static_cast<std::size_t>(kPasteRows), "rows fit the sheet");
        for (double v : column)
            fuzz::Require(std::isfinite(v), "every cell is a number or missing");
    }
    return 0;
}
