/*
 * Runs the D2 analyses on a caller's settings: through a temporary dialog, as one summary line, or
 * window by window along a series. The last two share a path: a delay of -1 is replaced by an
 * estimate, then a quiet calculation fills a summary record whose entry 0 is the delay and entry 3
 * is D2. A stop request ends the moving windows early and keeps the values finished so far.
 */
#include "dimension/dimension_wrappers.h"

#include <algorithm>

#include "complexity/Mutualshort.h"
#include "dimension/D2Komplett.h"
#include "dimension/D2short.h"
#include "dimension/d2_text.h"
#include "numeric/TOutput.h"
#include "numeric/kernel_progress.h"
#include "numeric/repetition_progress.h"
#include "numeric/kernels_transforms.h"
#include "numeric/message_pump.h"
#include "numeric/missing_value.h"
#include "platform/messages.h"

namespace {

// Delay of the first mutual-information minimum over lags up to 50; a lag
// above 20 is not trusted, and no minimum at all (0) is no delay either.
int EstimatedDelay(const Series& series)
{
    Mutualshort mutual;
    const int lag = mutual.Estimate(series, 50, nullptr, nullptr, 0);
    // A lag of 20 is kept, while 21 becomes 1.
    return lag > 20 || lag < 1 ? 1 : lag;
}

D2SummaryRecord QuietRecord(const Series& series, int start, int end, int delay)
{
    D2short calculator;
    D2SummaryRecord record;
    calculator.Reset();
    calculator.CalculateWindow(series, start, end, delay, 1, 15, -2.0, -2.0);
    calculator.GetSummary(record);
    // A D2 of 0 at another delay is tried once more with delay 1. The test of entry 0 keeps a run
    // at delay 1 from being repeated, and a stopped run starts no second one.
    if (record[0] != 1 && record[3] == 0 && !StopRequested()) {
        calculator.Reset();
        calculator.CalculateWindow(series, start, end, 1, 1, 15, -2.0, -2.0);
        calculator.GetSummary(record);
    }
    return record;
}

}  // namespace

void RunD2Komplett(platform::Window* parent, int column, int method, THexdraVer6Window* sheet, TOutput* report,
                   int embeddingStart, int embeddingEnd, int delay, int surrogate, int spacing, int adjustSpacing,
                   int mode, int focusPoints, double logLMin, double logLMax, int smoothing)
{
    auto* dialog = new D2Komplett(parent, sheet, report, D2Komplett::kResourceId, 1);
    // The object is deleted at the end of this function, so closing it through CmCancel must not
    // delete it as well.
    dialog->SetDeleteOnClose(false);
    if (dialog->Create()) {
        dialog->ShowWindow(platform::SW_SHOW);
        dialog->RunAutomatic(column, method, embeddingStart, embeddingEnd, delay, surrogate, spacing, adjustSpacing,
                             mode, 1, focusPoints, logLMin, logLMax, smoothing);
        dialog->CmCancel();
    }
    delete dialog;
}

void D2Summary(const Series& series, TOutput& report, int embeddingStart, int embeddingEnd, int delay,
               double* pair)
{
    const int used = delay == -1 ? EstimatedDelay(series) : delay;
    const D2SummaryRecord record = QuietRecord(series, embeddingStart, embeddingEnd, used);
    if (pair) {
        // The caller's array needs room for two values. After a retry the delay stored here is 1,
        // not the one asked for.
        pair[0] = record[0];
        pair[1] = record[3];
    }
    std::string line;
    for (int i = 0; i < 9; ++i)
        line += Printf("\t%0.4lf", record[i]);
    report.AppendText(line);
}

long D2MovingWindow(const Series& series, Series& result, int embeddingStart, int embeddingEnd, int width,
                    int delay, platform::Window* parent)
{
    result.clear();
    const long n = static_cast<long>(series.size());
    if (width < 1 || width > n)
        return 0;
    const long steps = n - width;
    RepetitionProgress progress(parent, "D2 - Moving Window...", steps + 1);
    Series window;
    for (long i = 0; i <= steps && progress.Continue(i); ++i) {
        // Passes 0 and 1 both start at the first value. With 10 values and width 4 the windows are
        // [0,4), [0,5), [1,6) and so on to [5,10).
        const long from = std::max(i, 1L) - 1;
        long to = width + i;
        // Only pass 0 with width 1 gets here, and its window becomes the whole series.
        if (to <= std::max(i, 1L))
            to = n;
        window.assign(series.begin() + from, series.begin() + std::min(to, n));
        for (double& v : window)
            v = StorableValue(v);
        ColumnTransformKernels::ZTransform(window, -1, -1, 0, 0.0, 0);
        const int used = delay == -1 ? EstimatedDelay(window) : delay;
        const D2SummaryRecord record = QuietRecord(window, embeddingStart, embeddingEnd, used);
        if (!progress.Continue(i))  // the window's run was cut short
            break;
        result.push_back(StorableValue(record[3]));
    }
    return steps + 1;
}
