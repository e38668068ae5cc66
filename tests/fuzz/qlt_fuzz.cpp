// QLT exports: a file is read or refused with a message; what is read fits
// the sheet and holds only storable cells. A file that changes while it is
// read is read as it now is or refused, never taken in part; a FIFO,
// socket or device is refused at once.

#include <cmath>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "sheet/QltImport.h"
#include "sheet/sheet_limits.h"

namespace {

std::string Outcome(const QltImportResult& r)
{
    std::string text = r.ok ? "read" : "refused";
    for (const std::string& m : r.messages)
        text += "|" + m;
    for (const auto& column : r.sheet.columns)
        text += "|" + column.name + ":" + fuzz::ValuesText(column.values);
    return text;
}

std::string Refusal(const char* message)
{
    QltImportResult r;
    r.messages = {message};
    return Outcome(r);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::vector<fuzz::Check> checks =
        fuzz::ChangingFileChecks("input.csv", data, size,
                                 {[](const std::string& path) { return Outcome(ReadQltFile(path)); },
                                  [](const std::string&) { return Refusal("File could not be opened. Sorry."); },
                                  Refusal("File changed while it was read. Sorry."),
                                  {}});
    checks.push_back([=] {
        const QltImportResult r = ReadQltFile(fuzz::WriteScratchFile("input.csv", data, size));
        if (!r.ok) {
            fuzz::Require(!r.messages.empty(), "a refused file says why");
            return;
        }
        fuzz::Require(r.sheet.columns.size() <= static_cast<std::size_t>(kMaxDataColumns), "columns fit the sheet");
        for (const auto& column : r.sheet.columns)
            for (double v : column.values)
                fuzz::Require(std::isfinite(v), "every cell is a number or missing");
    });
    fuzz::RunOneCheck(data, size, checks);
    return 0;
}
