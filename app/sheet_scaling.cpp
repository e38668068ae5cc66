#include "app/sheet_scaling.h"

#include <cstdio>
#include <cstring>

#include "numeric/TOutput.h"
#include "numeric/message_pump.h"
#include "numeric/problem_notice.h"
#include "app/builtin_context.h"
#include "numeric/text_functions.h"
#include "scaling/alscal/alscal_with_progress.h"
#include "sheet/BufferedFileReader.h"
#include "sheet/column_store.h"

bool SheetScaling::Pack(ColumnStore& store, ScalingInput& input)
{
    const long n = store.GetNumColumns();
    if (n < kFewestColumns)
        return false;
    input.columns = static_cast<int>(n);
    input.data.assign(static_cast<std::size_t>(n * n + 1), 0.0f);
    input.highestPosition = 0;
    Series column;
    for (long j = 1; j <= n; ++j) {
        store.GetColumn(column, j, 1, 1, -1, 0);
        if (static_cast<long>(column.size()) != n)
            return false;
        for (long row = j + 1; row <= n; ++row) {
            const long position = j * (n + 1) + (row - j);
            input.data[static_cast<std::size_t>(position)] = static_cast<float>(column[row - 1]);
            input.highestPosition = static_cast<int>(position);
        }
    }
    return true;
}

std::string SheetScaling::TestLine(const ScalingInput& input)
{
    return Printf("test=%i nn=%i\r\n", input.highestPosition, input.columns * input.columns + 1);
}

bool SheetScaling::CopyReport(const std::string& path, TOutput& report)
{
    // Only a regular file is read, buffer by buffer and as far as it was
    // long when it was opened; each line is escaped as it is met. The
    // engine's report of the sheet's scaling (its input not printed) is a
    // few MB; the report takes no more than this of it.
    constexpr std::uint64_t kLargestScalingReportBytes = 256u << 20;
    BufferedFileReader in;
    std::string text;
    const FileReadStatus status = ReadUnchanged(path, in, [&] {
        text.clear();
        if (in.Size() > kLargestScalingReportBytes)
            return FileReadStatus::TooLarge;
        std::string line;
        bool afterCr = false;
        const char *p, *end;
        while (in.TakeBuffered(p, end)) {
            for (; p != end; ++p) {
                const char c = *p;
                const bool lfOfCrLf = c == '\n' && afterCr;
                afterCr = c == '\r';
                if (lfOfCrLf)
                    continue;
                if (c != '\r' && c != '\n') {
                    line += c;
                    continue;
                }
                text += HtmlEscape(line);
                text += "\r\n";
                line.clear();
                PumpMessages();
            }
        }
        text += HtmlEscape(line);
        return FileReadStatus::Ok;
    });
    if (status == FileReadStatus::TooLarge)
        SayProblem(FileTooLargeMessage(path, kLargestScalingReportBytes), "Warning");
    if (status != FileReadStatus::Ok)
        return false;
    report.MoveCaretToEnd();
    report.AppendText(text);
    std::remove(path.c_str());
    return true;
}

void SheetScaling::Run(ColumnStore& store, TOutput& report)
{
    ScalingInput input;
    if (!Pack(store, input))
        return;
    report.MoveCaretToEnd();
    report.AppendText(TestLine(input));
    AlscalParams p{};
    p.NROW = input.columns;
    p.NDTYP = 1;
    p.NSIM = 0;
    p.NPS = 1;
    p.NWC = 1;
    p.polynomialConstant = 1;
    p.NWE = 0;
    p.NDIM = 3;
    p.NDMN = 3;
    p.NNC = 1;
    p.MAXIT = 500;
    p.INDATA = 1;
    p.INITX = 1;
    p.EPSI = 0.001f;
    p.STMIN = 0.005f;
    std::memcpy(p.title, "ALSCAL", 6);
    // The report lives in the engine's private folder: nothing of an earlier
    // run is copied, and it is deleted after the copy.
    const std::string path = AlscalReportPath();
    std::remove(path.c_str());
    AlscalWithProgress(input.data.data(), input.data.size(), &p, nullptr, &report);
    CopyReport(path, report);
}
