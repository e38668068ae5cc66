// Script commands that describe and correlate the numbered data sets:
// "Statistik", "Korrelieren_", "Berechnungen Abschnittsweise",
// "Korrelieren Abschnittsweise", "Autokorrelation" and "Time Lag". Results go
// to the run text file or into a target data set; no sheet column.

#include <algorithm>
#include <string>

#include "numeric/TDataVerwaltenNew.h"
#include "numeric/TOutput.h"
#include "numeric/distributions.h"
#include "numeric/message_pump.h"
#include "numeric/missing_value.h"
#include "numeric/repetition_progress.h"
#include "numeric/stopped_run_note.h"
#include "numeric/stat_record.h"
#include "script/ScriptRun.h"
#include "script/commands/command_families.h"
#include "script/commands/statistics_common.h"
#include "script/script_data_sets.h"
#include "script/script_keyword_table.h"
#include "stats/report_text.h"

namespace {

constexpr auto kLine = ScriptBuffer::kLine;

// Signed, so that it can be compared with script parameters, which may be negative.
long Length(int dataSet) { return static_cast<long>(ScriptDataSet(dataSet).size()); }

// The five lines of one variable; an empty record has no mean, SD or extremes.
void WriteDescription(ScriptRun& run, double n, double mean, double sd, double min, double max)
{
    if (n == 0) {
        run.Write("AM = not computable\r\nSD = not computable\r\n");
        run.Writef("n = %lf\r\n", n);
        run.Write("Min = not computable\r\nMax = not computable\r\n");
        return;
    }
    run.Writef("AM = %lf\r\n", mean);
    run.Writef("SD = %lf\r\n", sd);
    run.Writef("n = %lf\r\n", n);
    run.Writef("Min = %lf\r\n", min);
    run.Writef("Max = %lf\r\n", max);
}

// The second parameter is read and range-checked although its value is dropped: the line has to be
// consumed, or the first and last positions would be taken from the wrong lines.
void Statistik(ScriptRun& run)
{
    run.Write("Statistik\r\n");
    const long set = run.Integer(kLine, IntBetween(1, 5));
    run.Integer(kLine, IntBetween(0, 1));  // the switch changes nothing
    const long from = run.Integer(kLine, AnyInteger());
    const long to = run.Integer(kLine, AnyInteger());
    if (!run.ParametersValid())
        return;
    const StatRecord s = TDataVerwaltenNew::Describe(ScriptDataSet(static_cast<int>(set)), static_cast<int>(from),
                                                     static_cast<int>(to), 0, 0.0);
    WriteDescription(run, s.n, s.meanX, s.sdX, s.minX, s.maxX);
}

void Correlate(ScriptRun& run)
{
    const long xSet = run.Integer(kLine, IntBetween(1, 4));
    const long ySet = run.Integer(kLine, IntBetween(1, 5));
    // Kept for the message about equal sets, which can be given only after seven more lines have
    // been read.
    const int yLine = run.LineNumber();
    const long from = run.Integer(kLine, AnyInteger());
    const long to = run.Integer(kLine, AnyInteger());
    const long lagX = run.Integer(kLine, UpToLongestSeries(0));
    const long lagY = run.Integer(kLine, UpToLongestSeries(0));
    const long skip = run.Integer(kLine, AnyInteger());
    const long skipValue = run.Integer(kLine, AnyInteger());
    const long full = run.Integer(kLine, AnyInteger());
    // Equality is tested only when all values were accepted, so a line already refused does not
    // get a second message.
    if (run.ParametersValid() && ySet == xSet)
        run.NoteOutOfRange(std::to_string(ySet), "a data set other than X", yLine);
    if (!run.ParametersValid())
        return;
    // X is the first argument and Y the second, which fixes the direction of the regression. Only
    // a skip value of exactly 1 switches skipping on.
    const StatRecord s = TDataVerwaltenNew::Regress(ScriptDataSet(static_cast<int>(xSet)),
                                                    ScriptDataSet(static_cast<int>(ySet)), static_cast<int>(from),
                                                    static_cast<int>(to), skip == 1 ? 1 : 0,
                                                    static_cast<double>(skipValue), static_cast<int>(lagX),
                                                    static_cast<int>(lagY));
    // The marker stands for "no correlation" and is not a real r, so it must be caught before a p
    // value is worked out or r is squared.
    const bool hasR = s.r != kNotComputedCorrelation;
    const double p = hasR ? CorrelationPValue(s.r, s.n) : 0;
    // 0 selects the short form: r, p and n on one tab-separated line, still three fields when r
    // cannot be computed. Any other value gives the full report.
    if (full == 0) {
        if (hasR)
            run.Writef("%lf\t%.5lf\t%.0lf\r\n", s.r, p, s.n);
        else
            run.Writef("not computable\tnot computable\t%.0lf\r\n", s.n);
        return;
    }
    run.Write("\r\nKorrelieren\r\nX:\r\n");
    WriteDescription(run, s.n, s.meanX, s.sdX, s.minX, s.maxX);
    run.Write("\r\nY:\r\n");
    WriteDescription(run, s.n, s.meanY, s.sdY, s.minY, s.maxY);
    run.Write("\r\nKorrelation:\r\n");
    if (!hasR) {
        run.Write("r = not computable (p = not computable)\r\nr^2 = not computable\r\na = not computable\r\n"
                  "b = not computable\r\n");
        return;
    }
    run.Writef("r = %lf (p = %.5lf)\r\n", s.r, p);
    run.Writef("r^2 = %lf\r\n", s.r * s.r);
    // Here a is the slope and b the intercept: points on y = 2x + 3 are reported as a = 2 and b =
    // 3.
    run.Write("a = " + Number("%lf", s.slope) + "\r\n");
    run.Write("b = " + Number("%lf", s.intercept) + "\r\n");
}

// Checks run in two stages: each line against fixed limits, then the values against one another
// and against the source's length.
void SectionStatistics(ScriptRun& run)
{
    run.Write("Berechnungen Abschnittsweise\r\n");
    const long source = run.Integer(kLine, IntBetween(1, 4));
    const long target = run.Integer(kLine, IntBetween(2, 5));
    const int targetLine = run.LineNumber();
    const long width = run.Integer(kLine, AnyInteger());
    const int widthLine = run.LineNumber();
    const long statistic = run.Integer(kLine, AnyInteger());
    const long overlap = run.Integer(kLine, AnyInteger());
    const long skip = run.Integer(kLine, AnyInteger());
    const double skipValue = run.Real(kLine, AnyReal());
    const long repeat = run.Integer(kLine, AnyInteger());
    const long shift = run.Integer(kLine, AnyInteger());
    const int shiftLine = run.LineNumber();
    if (!run.ParametersValid())
        return;
    // The target must have a higher number than the source, so the source is never overwritten.
    // Source 4 leaves only 5.
    if (target <= source)
        run.NoteOutOfRange(std::to_string(target), IntBetween(source + 1, 5).text, targetLine);
    else
        CheckValue(run, width, IntBetween(1, Length(static_cast<int>(source))), widthLine);
    // The shift is used only with overlap, so without it a meaningless value there is accepted.
    if (overlap != 0)
        CheckValue(run, shift, UpToLongestSeries(1), shiftLine);
    if (!run.ParametersValid())
        return;
    // Without overlap the sections follow each other, and a repeated value
    // covers its section's w positions.
    const int step = static_cast<int>(overlap != 0 ? shift : width);
    TDataVerwaltenNew::SectionStatistic(ScriptDataSet(static_cast<int>(source)),
                                        ScriptDataSet(static_cast<int>(target)), static_cast<int>(width),
                                        static_cast<int>(statistic), overlap != 0 ? 1 : 0, 0, skip == 1 ? 1 : 0,
                                        skipValue, repeat == 1 ? 1 : 0, step);
}

// The two series are fixed as data sets 1 and 2, which is why the target starts at 3.
void MovingCorrelation(ScriptRun& run)
{
    run.Write("Korrelieren Abschnittsweise\r\n");
    const long target = run.Integer(kLine, IntBetween(3, 5));
    const long lag = run.Integer(kLine, UpToLongestSeries(0));
    const long width = run.Integer(kLine, UpToLongestSeries(2));
    const int widthLine = run.LineNumber();
    if (!run.ParametersValid())
        return;
    // The shorter series sets the limit, since every window needs values from both. With lengths
    // 100 and 120, a lag of 5 allows a width of at most 95.
    const long shorter = std::min(Length(1), Length(2));
    if (lag + width > shorter) {
        run.NoteOutOfRange(std::to_string(width), "lag + width at most " + std::to_string(shorter), widthLine);
        return;
    }
    // Each window costs its width: long runs show progress with Stop, and a
    // stopped run keeps the windows done in the target.
    const long windows = shorter - width - lag;
    // Progress appears from ten million steps, for example 100,000 windows of width 100. The
    // product is formed in double because it could overflow a long.
    RepetitionProgress progress(nullptr, "Moving Correlation...", 100,
                                static_cast<double>(windows) * static_cast<double>(width) >= 1e7);
    Series& result = ScriptDataSet(static_cast<int>(target));
    // False means the run was stopped. The result's size then tells how many windows were
    // finished, and the note is written only if there is a report.
    if (!TDataVerwaltenNew::MovingCorrelation(ScriptDataSet(1), ScriptDataSet(2), result, static_cast<int>(lag),
                                              static_cast<int>(width), progress.AsPoll()) &&
        run.Report())
        AppendStoppedRunNote(*run.Report(), static_cast<long long>(result.size()), windows, "windows");
}

// Correlates one data set with itself, or with a higher-numbered one, at lags from 0 to the
// largest asked for.
void AutoCorrelation(ScriptRun& run)
{
    run.Write("Autokorrelation\r\n");
    const long a = run.Integer(kLine, IntBetween(1, 4));
    const long b = run.Integer(kLine, IntBetween(1, 5));
    const int bLine = run.LineNumber();
    const long t = run.Integer(kLine, IntBetween(1, 5));
    const int tLine = run.LineNumber();
    const long largest = run.Integer(kLine, AnyInteger());
    const int largestLine = run.LineNumber();
    if (!run.ParametersValid())
        return;
    // A chain, so only the first conflict is reported. The largest lag is checked last because its
    // limit is the length of the shorter series.
    if (b < a)
        run.NoteOutOfRange(std::to_string(b), IntBetween(a, 5).text, bLine);
    else if (t == a || t == b)
        run.NoteOutOfRange(std::to_string(t), "a data set other than the two series", tLine);
    else
        CheckValue(run, largest, IntBetween(0, std::min(Length(static_cast<int>(a)), Length(static_cast<int>(b)))),
                   largestLine);
    // Needed a second time, since the checks just above can refuse values that passed on their
    // own.
    if (!run.ParametersValid())
        return;
    Series& result = ScriptDataSet(static_cast<int>(t));
    // Cleared before the computation; a request left from an earlier command would otherwise make
    // this one look stopped.
    gStopRequested = 0;
    TDataVerwaltenNew::AutoCorrelation(ScriptDataSet(static_cast<int>(a)), ScriptDataSet(static_cast<int>(b)), result,
                                       static_cast<unsigned>(largest), run.Owner());
    // The correlations by lag come from one transform: Stop leaves none.
    if (StopRequested()) {
        // The lags include 0, so a largest lag of 20 counts as 21. Adding 1LL widens the sum
        // before it could overflow.
        if (run.Report())
            AppendStoppedRunNote(*run.Report(), 0, largest + 1LL, "lags");
        return;
    }
    // A lag without a correlation holds no r.
    for (double& r : result)
        if (r == kNotComputedCorrelation)
            r = kMissingValue;
}

// The label is written before the parameters are read, and the number then completes the same
// line.
void TimeLag(ScriptRun& run)
{
    run.Write("Time Lag = ");
    const long set = run.Integer(kLine, AnyInteger());
    run.Integer(kLine, AnyInteger());  // the output switch changes nothing
    // A set number outside 1 to 5 is not refused but gives a lag of 0, so a set of 7 prints "Time
    // Lag = 0".
    const int lag = set >= 1 && set <= 5 ? TDataVerwaltenNew::ChooseTimeLag(ScriptDataSet(static_cast<int>(set))) : 0;
    run.Writef("%i\r\n", lag);
}

}  // namespace

void RegisterDataSetStatisticsCommands(ScriptKeywordTable& table)
{
    table.Set("Statistik", Statistik);
    // The trailing underscore belongs to the keyword, and scripts have to write it.
    table.Set("Korrelieren_", Correlate);
    table.Set("Berechnungen Abschnittsweise", SectionStatistics);
    table.Set("Korrelieren Abschnittsweise", MovingCorrelation);
    table.Set("Autokorrelation", AutoCorrelation);
    table.Set("Time Lag", TimeLag);
}
