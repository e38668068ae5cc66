// SPSS system files: a file is read or refused with a message; what is
// read fits the sheet and holds only storable cells. A file that changes
// while it is read is read as it now is or refused, never taken in part; a
// FIFO, socket or device is refused at once.

#include <cmath>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "sheet/SpssReader.h"
#include "sheet/sheet_limits.h"

namespace {

std::string Outcome(const SpssImportResult& r)
{
    std::string text = (r.ok ? "read|" : "refused|") + r.message + "|" + r.reportText;
    for (const auto& column : r.sheet.columns)
        text += "|" + column.name + ":" + fuzz::ValuesText(column.values);
    return text;
}

std::string Refusal(const char* message)
{
    SpssImportResult r;
    r.message = message;
    return Outcome(r);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::vector<fuzz::Check> checks =
        fuzz::ChangingFileChecks("input.sav", data, size,
                                 {[](const std::string& path) { return Outcome(ReadSpssFile(path)); },
                                  [](const std::string&) { return Refusal("File could not be opened. Sorry."); },
                                  Refusal("File changed while it was read. Sorry."),
                                  {}});
    checks.push_back([=] {
        const SpssImportResult r = ReadSpssFile(fuzz::WriteScratchFile("input.sav", data, size));
        if (!r.ok) {
            fuzz::Require(!r.message.empty(), "a refused file says why");
            return;
        }
        fuzz::Require(r.sheet.columns.size() <= static_cast<std::size_t>(kMaxDataColumns), "columns fit the sheet");
        for (const auto& column : r.sheet.columns) {
            fuzz::Require(column.values.size() <= static_cast<std::size_t>(kMaxRows), "rows fit the sheet");
            fuzz::Require(column.name.size() <= 4 * static_cast<std::size_t>(kMaxColumnNameLength), "names are cut");
            for (double v : column.values)
                fuzz::Require(std::isfinite(v), "every cell is a number or missing");
        }
    });
    fuzz::RunOneCheck(data, size, checks);
    return 0;
}
