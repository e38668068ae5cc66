// The script command "MDS": the sheet's n columns of n values are a matrix of
// proximities; the scaling engine analyses the cells below the diagonal
// with the options of sixteen parameter lines, and its report is copied
// into the run text file with "#" as TAB, so that coordinate rows arrive as
// columns.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "numeric/TOutput.h"
#include "numeric/message_pump.h"
#include "numeric/missing_value.h"
#include "numeric/send_ctrl_end.h"
#include "scaling/alscal/alscal_with_progress.h"
#include "script/ScriptRun.h"
#include "script/commands/command_families.h"
#include "script/commands/scaling_report_copy.h"
#include "script/script_data_sets.h"
#include "script/script_keyword_table.h"
#include "sheet/column_store.h"

namespace {

constexpr auto kLine = ScriptBuffer::kLine;
constexpr long kSmallestMatrix = 4;
// Columns of the matrix copied between two services of the windows.
constexpr long kColumnsBetweenPumps = 64;

struct FreeCells {
    void operator()(float* cells) const { std::free(cells); }
};

void Mds(ScriptRun& run)
{
    if (!run.Quiet())
        run.Write("MDS------------\r\n");
    AlscalParams p;
    // Only the symmetric forms: the matrix holds the cells below the
    // diagonal alone, and the other forms would read zeros for the rest.
    p.NDTYP = static_cast<int32_t>(run.Integer(kLine, IntBetween(1, 4)));
    p.NSIM = static_cast<int32_t>(run.Integer(kLine, IntBetween(0, 1)));
    p.NPS = static_cast<int32_t>(run.Integer(kLine, IntBetween(1, 2)));
    p.NWC = static_cast<int32_t>(run.Integer(kLine, IntBetween(1, 3)));
    p.polynomialConstant = 1;
    p.NWE = static_cast<int32_t>(run.Integer(kLine, IntBetween(0, 4)));
    p.NDIM = static_cast<int32_t>(run.Integer(kLine, AnyInteger()));
    p.NDMN = static_cast<int32_t>(run.Integer(kLine, AnyInteger()));
    p.NNC = static_cast<int32_t>(run.Integer(kLine, AnyInteger()));
    // The engine's listing counts iterations in five digits.
    IntRange iterations = AnyInteger();
    iterations.hi = 99999;
    iterations.text = "at most 99999";
    p.MAXIT = static_cast<int32_t>(run.Integer(kLine, iterations));
    p.NDIR = static_cast<int32_t>(run.Integer(kLine, AnyInteger()));
    p.NDT = static_cast<int32_t>(run.Integer(kLine, AnyInteger()));
    p.NPT = static_cast<int32_t>(run.Integer(kLine, IntBetween(0, 2)));
    p.NPH = static_cast<int32_t>(run.Integer(kLine, IntBetween(0, 2)));
    p.INDATA = 1;
    p.INITX = static_cast<int32_t>(run.Integer(kLine, AnyInteger()));
    p.EPSI = static_cast<float>(run.Real(kLine, AnyReal()));
    p.STMIN = static_cast<float>(run.Real(kLine, AnyReal()));
    const char title[] = "ALSCAL (script MDS)";
    std::memcpy(p.title, title, sizeof title - 1);
    if (!run.ParametersValid())
        return;

    ColumnStore& store = run.Store();
    const long n = store.GetNumColumns();
    const int line = run.LineNumber();
    if (n < kSmallestMatrix) {
        run.Writef("Line %i: %s: the sheet holds %ld columns; a matrix of at least 4 x 4 is needed\r\n", line,
                   run.Keyword(), n);
        return;
    }
    p.NROW = static_cast<int32_t>(n);
    const std::size_t size = static_cast<std::size_t>(n);
    // Zeroed as its pages are first written, column by column below, where
    // the windows are served: filled at once, the largest matrix (80 MB)
    // kept them waiting half a second.
    const std::size_t cells = size * size + 1;
    const std::unique_ptr<float[], FreeCells> matrix(static_cast<float*>(std::calloc(cells, sizeof(float))));
    if (!matrix)
        throw std::bad_alloc();
    Series& column = ScriptDataSet(1);
    for (long j = 1; j <= n; ++j) {
        // The whole matrix is copied in about half a second at its largest:
        // the windows are served as the columns go by.
        if (j % kColumnsBetweenPumps == 0)
            PumpMessages();
        store.GetColumn(column, j, 1, 1, -1, 0);
        if (static_cast<long>(column.size()) != n) {
            run.Writef("Line %i: %s: column %ld holds %zu values; %ld columns need %ld values each\r\n", line,
                       run.Keyword(), j, column.size(), n, n);
            return;
        }
        for (long k = j; k < n; ++k)
            matrix[static_cast<std::size_t>(j * n + k + 1)] = static_cast<float>(column[static_cast<std::size_t>(k)]);
    }

    const std::string report = AlscalReportPath();
    std::remove(report.c_str());
    if (TOutput* output = run.Report())
        SendCtrlEnd(*output);
    AlscalWithProgress(matrix.get(), cells, &p, nullptr, run.Report());
    std::string refusal;
    if (!CopyScalingReport(report, [&run](std::string_view bytes) { run.WriteBytes(bytes); }, &refusal))
        run.Writef("Line %i: %s: %s\r\n", line, run.Keyword(),
                   refusal.empty() ? "the scaling report could not be read" : refusal.c_str());
    std::remove(report.c_str());
}

}  // namespace

void RegisterMdsCommand(ScriptKeywordTable& table) { table.Set("MDS", Mds); }
