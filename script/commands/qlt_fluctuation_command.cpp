// The script command "QLTFD": fluctuation F, distribution D and their
// product in windows of seven values of one QLT column, each series
// characterised by its standardised peak and its entropy over 13 classes;
// one summary line per sheet or the series row by row. A long column shows
// its progress with Stop; a stopped run keeps the windows or lines done.

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "numeric/TDataVerwaltenNew.h"
#include "numeric/TOutput.h"
#include "numeric/mean_deviation.h"
#include "numeric/missing_value.h"
#include "numeric/pumped_step.h"
#include "numeric/repetition_progress.h"
#include "numeric/stopped_run_note.h"
#include "script/ScriptRun.h"
#include "script/commands/command_families.h"
#include "script/commands/statistics_common.h"
#include "script/script_data_sets.h"
#include "script/script_keyword_table.h"
#include "sheet/column_store.h"

namespace {

constexpr int kWindow = 7;

// From this many values on, a column shows its progress with Stop (the
// measures, the profiles' sorts and a line per row take about ten
// microseconds a value).
constexpr std::size_t kValuesWithProgress = 20000;
// Lines written between two looks at Stop.
constexpr std::size_t kLinesPerPoll = 4096;

// The bar's share of each stage: D, F, the profiles, the lines.
constexpr int kDoneAfterD = 20, kDoneAfterF = 35, kDoneAfterProfiles = 50;

// The poll of a stage that moves the bar from `from` to `to` percent.
ProgressPoll StagePoll(RepetitionProgress& progress, int from, int to)
{
    return [&progress, from, to](int percent) { return progress.Poll(from + (to - from) * percent / 100); };
}

void SayStopped(ScriptRun& run, long long done, long long total, const std::string& items)
{
    if (run.Report())
        AppendStoppedRunNote(*run.Report(), done, total, items);
}

struct Profile {
    double peak = 0;   // max(|min|, |max|) - mean; missing without a value
    double z = 0;      // peak / SD (the peak itself when the SD is 0)
    double h = 0;      // entropy over 13 classes, bits
    double hn = 0;     // h / log2(classes used); 0 with one class
};

Profile Describe(const Series& s)
{
    Profile p;
    const StatRecord r = TDataVerwaltenNew::Describe(s, -1, -1, 0, 0.0);
    if (r.n > 0) {
        p.peak = DeviationFrom(std::max(std::fabs(r.minX), std::fabs(r.maxX)), MeanOfX(r));
        p.z = r.sdX != 0 ? p.peak / r.sdX : p.peak;
    } else {
        // A column shorter than a window has no series: its extremes would
        // be the empty record's start values, not a result.
        p.peak = p.z = kMissingValue;
    }
    Series& classes = ScriptDataSet(5);
    classes = s;
    TDataVerwaltenNew::CategorizeEqualWidth(classes, 13);
    p.h = TDataVerwaltenNew::ShannonEntropy(classes, 0, 0.0, 0);
    const double largest = TDataVerwaltenNew::ShannonEntropy(classes, 0, 0.0, 1);
    p.hn = largest > 0 ? p.h / largest : 0;
    return p;
}

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...)
{
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return text;
}

void FluctuationAndDistribution(ScriptRun& run)
{
    const std::string label = run.FileLabel();
    const long c = run.Integer(ScriptBuffer::kLine, AnyInteger());
    const int columnLine = run.LineNumber();
    const long kind = run.Integer(ScriptBuffer::kLine, AnyInteger());
    if (!run.ParametersValid() || c == 0)
        return;
    const bool summary = c < 0;
    const long column = std::labs(c);
    if (!CheckValue(run, column, IntBetween(1, run.Store().GetNumColumns()), columnLine))
        return;
    Series& values = ScriptDataSet(1);
    Series& d = ScriptDataSet(2);
    Series& f = ScriptDataSet(3);
    run.Store().GetColumn(values, column, 1, 1, -1, 0);
    const StatRecord r = TDataVerwaltenNew::Describe(values, -1, -1, 0, 0.0);
    if (r.maxX == r.minX) {
        run.Writef("%s\n", label.c_str());
        return;
    }
    const double range = kind == 1 ? r.maxX - r.minX : 6;
    d.clear();
    f.clear();
    const long long windows = values.size() >= kWindow ? static_cast<long long>(values.size()) - kWindow + 1 : 0;
    RepetitionProgress progress(nullptr, "QLTFD...", 100, values.size() >= kValuesWithProgress);
    TDataVerwaltenNew::DistributionD(values, d, kWindow, range, StagePoll(progress, 0, kDoneAfterD));
    if (progress.Stopped())
        return SayStopped(run, static_cast<long long>(d.size()), windows, "windows of D");
    TDataVerwaltenNew::FluctuationF(values, f, kWindow, range, StagePoll(progress, kDoneAfterD, kDoneAfterF));
    if (progress.Stopped())
        return SayStopped(run, static_cast<long long>(f.size()), windows, "windows of F");
    // Each profile sorts its series twice: the sorts run while messages are served.
    Profile pd, pf, pdf;
    RunPumpedStep(d.size(), [&] {
        Series product;
        TDataVerwaltenNew::Multiply(d, f, product);
        values = product;
        pd = Describe(d);
    });
    RunPumpedStep(f.size(), [&] { pf = Describe(f); });
    RunPumpedStep(values.size(), [&] { pdf = Describe(values); });
    if (summary) {
        run.Writef("%s\t%0.6lf\t%0.6lf\t%0.6lf\t%0.6lf\t%0.6lf\t%0.6lf\t%0.6lf\t%0.6lf\t%0.6lf\n", label.c_str(), pd.z,
                   pf.z, pdf.z, pd.peak, pf.peak, pdf.peak, pd.hn, pf.hn, pdf.hn);
        return;
    }
    const auto at = [](const Series& s, std::size_t i) { return i < s.size() ? s[i] : kMissingValue; };
    for (std::size_t i = 0; i < d.size(); ++i) {
        if (i % kLinesPerPoll == 0 &&
            !progress.Continue(kDoneAfterProfiles + static_cast<long long>((100 - kDoneAfterProfiles) * i / d.size())))
            return SayStopped(run, static_cast<long long>(i), static_cast<long long>(d.size()), "rows");
        const std::string cells =
            Format("\t%0.6lf\t%0.6lf\t%0.6lf\t%0.6lf\t%0.6lf\t%0.6lf\t%0.6lf\t%0.6lf\t%0.6lf\t%0.6lf\t%0.6lf\t%0.6lf\t",
                   d[i], at(f, i), at(values, i), pd.z, pf.z, pdf.z, pd.h, pf.h, pdf.h, pd.hn, pf.hn, pdf.hn);
        run.Write(i == 0 ? cells : label + cells);
        run.Write("\r");
    }
}

}  // namespace

void RegisterQltFluctuationCommand(ScriptKeywordTable& table)
{
    table.Set("QLTFD", FluctuationAndDistribution);
}
