// The script command "AllModels": a fixed battery of measures over a range of
// columns, one group of tab-separated fields per column in one line of the
// run text file (D2 row and polynomial coefficients go to the report).
//
// The z-scored series stays in a work vector of the command: the sheet's
// column 1 is the user's data and is never overwritten.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "complexity/grammar_generieren.h"
#include "dimension/dimension_wrappers.h"
#include "numeric/checked_integer.h"
#include "numeric/TDataVerwaltenNew.h"
#include "numeric/TOutput.h"
#include "numeric/data_folders.h"
#include "numeric/mean_deviation.h"
#include "numeric/missing_value.h"
#include "numeric/repetition_progress.h"
#include "numeric/spectrum_periods.h"
#include "numeric/stopped_run_note.h"
#include "platform/messages.h"
#include "platform/questions.h"
#include "script/ScriptRun.h"
#include "script/commands/all_models.h"
#include "script/commands/command_families.h"
#include "script/commands/nonlinear_common.h"
#include "script/script_data_sets.h"
#include "script/script_keyword_table.h"
#include "sheet/SeriesTextWriter.h"
#include "sheet/column_store.h"

namespace {

std::string Fixed(double v)
{
    char text[64];
    std::snprintf(text, sizeof text, "\t%0.6f", v);
    return text;
}

std::string Repeat(const char* text, int times)
{
    std::string s;
    for (int i = 0; i < times; ++i)
        s += text;
    return s;
}

std::string StatisticsTriple(const Series& s)
{
    const StatRecord r = TDataVerwaltenNew::Describe(s, -1, -1, 0, 0.0);
    const double extreme = std::max(std::fabs(r.minX), std::fabs(r.maxX));
    return Fixed(r.meanX) + Fixed(r.sdX) + Fixed(DeviationFrom(extreme, MeanOfX(r)));
}

// H and H / Hmax of the series in 13 equal-width classes; a single class
// (Hmax 0) has no spread of information and gives 0.
std::string EntropyPair(Series& s)
{
    TDataVerwaltenNew::CategorizeEqualWidth(s, 13);
    const double h = TDataVerwaltenNew::ShannonEntropy(s, 0, 0, 0);
    const double hMax = TDataVerwaltenNew::ShannonEntropy(s, 0, 0, 1);
    return Fixed(h) + Fixed(hMax > 0 ? h / hMax : 0);
}

// The copy of the z-scored series for the user's own use; a failed write is
// said once per run.
void WriteZScores(ScriptRun& run, const Series& z)
{
    const std::string folder = GetDataFolder() + "Temp/";
    const bool written = EnsureFolder(folder) && WriteSeriesText(z, folder + "z1.tmp", 1, -1, 0, 0, nullptr) == 1;
    if (written || run.State().answers.count("AllModels z1.tmp"))
        return;
    run.State().answers["AllModels z1.tmp"] = false;
    platform::MessageBox(run.Owner(), "File could not be saved. Maybe the temp directory is missing. Sorry.", "Sorry",
                         platform::MB_OK | platform::MB_ICONWARNING);
}

}  // namespace

AllModelsDerived AllModelsEmbedding(double delay, double d2)
{
    AllModelsDerived e;
    // A failed D2 estimate (negative or not a number) keeps m 6 and tau 1.
    if (!(delay >= 0) || !(d2 >= 0))
        return e;
    // Estimates beyond every int stay beyond the limits below.
    e.tau = SaturatedTo<int>(delay);
    if (e.tau == 0 || e.tau > 4)
        e.tau = 1;
    e.m = d2 < 3 ? 2 * static_cast<int>(d2) + 1 : 6;
    if (e.m > 6)
        e.m = 6;
    return e;
}

std::string AllModelsColumn(ScriptRun& run, long column, grammar_generieren& engine, const LyapunovStep& lyapunov,
                            const ProgressPoll& poll)
{
    TOutput* report = run.Report();
    std::string fields;
    Series& data = ScriptDataSet(1);
    Series z;
    run.Store().GetColumn(z, column, 1, 1, -1, 0);
    const bool usable = TDataVerwaltenNew::ZTransform(z, -1, -1, 0, 0.0, 0) != 0 && !z.empty();
    if (!z.empty())
        WriteZScores(run, z);
    // A Stop in one step ends the column: the caller drops its fields.
    const auto stopped = [&poll] { return poll && poll(0); };
    // The D2 estimate clears the stop state as it starts: a Stop given while
    // the column was read is looked at before it.
    if (stopped())
        return fields;
    double pair[2] = {-1, -1};
    if (usable && report)
        D2Summary(z, *report, 2, 12, -1, pair);
    else
        fields += Repeat("\t", 9);
    const AllModelsDerived e = AllModelsEmbedding(pair[0], pair[1]);
    if (stopped())
        return fields;
    if (usable) {
        double r = 2;
        const double exponent = lyapunov(z, e.m, e.tau, r);
        if (stopped())
            return fields;
        fields += r > 1 ? std::string("\t\t") : Fixed(exponent) + Fixed(r);

        ReadIntoDataSet(run, 1, column);
        TDataVerwaltenNew::CategorizeEqualWidth(data, 7);
        GrammarSurrogateResult g;
        const ReportLineWriter quiet = [](const std::string&, bool) {};
        engine.SurrogateComplexity(data, quiet, 200, g, 1, 3, poll);
        if (stopped())
            return fields;
        double sorted = engine.SortedComplexity(data, quiet, 1, 3);
        if (sorted == 0)
            sorted = 1;
        fields += Fixed(g.complexity) + Fixed(g.mean) + Fixed(g.sd) + Fixed(g.z) + Fixed(sorted) +
                  Fixed(g.complexity / sorted);

        if (report) {
            Series x;
            TDataVerwaltenNew::PolynomialFitReport(x, z, *report, 1, 8, nullptr);
        }
    } else {
        if (report)
            SendCtrlEnd(*report);
        fields += "\t\t" + Repeat("\t", 6) + Repeat("\t", 9);
    }

    const Series& raw = ReadIntoDataSet(run, 1, column);
    const StatRecord s = TDataVerwaltenNew::Describe(raw, -1, -1, 0, 0.0);
    fields += s.n > 0 ? Fixed(s.meanX) + Fixed(s.sdX) + Fixed(s.minX) + Fixed(s.maxX) : std::string("\t\t\t\t");

    if (!usable)
        return fields + Repeat("\t", 5) + Repeat("\t0\t0\t0", 3) + Repeat("\t0\t0", 3) + Repeat("\t", 9) +
               Repeat("\t0", 9);

    Series& spectrum = ScriptDataSet(2);
    TDataVerwaltenNew::FourierSpectrum(raw, spectrum, 0);
    // A period that was not found is an empty field.
    for (double t : FiveStrongestPeriods(spectrum))
        fields += IsMissing(t) ? std::string("\t") : Fixed(t);

    Series& d = ScriptDataSet(6);
    Series& f = ScriptDataSet(7);
    d.clear();
    f.clear();
    data = z;
    const auto [low, high] = std::minmax_element(z.begin(), z.end());
    if (*low != *high) {
        TDataVerwaltenNew::DistributionD(data, d, 7, 6.0);
        TDataVerwaltenNew::FluctuationF(data, f, 7, 6.0);
        fields += StatisticsTriple(d) + StatisticsTriple(f);
        TDataVerwaltenNew::Multiply(d, f, data);
        fields += StatisticsTriple(data);
        fields += EntropyPair(d) + EntropyPair(f) + EntropyPair(data);
    } else {
        fields += Repeat("\t0\t0\t0", 3) + Repeat("\t0\t0", 3);
    }

    data = z;
    double m[9], radius = 0;
    TDataVerwaltenNew::RecurrenceQuantification(data, m[0], m[1], m[2], m[3], m[4], m[5], m[6], m[7], m[8], radius, 1,
                                                e.tau, e.m, 0.05, 1, 0, nullptr, poll);
    if (m[0] == -1 && m[1] == -1 && m[2] == -1) {
        fields += Repeat("\t", 9);
    } else {
        for (double v : m) {
            char text[32];
            std::snprintf(text, sizeof text, "\t%0.4g", v);
            fields += text;
        }
    }

    data = z;
    TDataVerwaltenNew::QuantizeDigits(data, 3, 0, 0);
    for (int order = 2; order <= 10; ++order)
        fields += Fixed(TDataVerwaltenNew::PermutationEntropy(data, order));
    return fields;
}

void RunAllModels(ScriptRun& run, const LyapunovStep& lyapunov)
{
    const long first = run.Integer(ScriptBuffer::kLine, IntBetween(1, kMaxDataColumns));
    const long last = run.Integer(ScriptBuffer::kLine, IntBetween(1, kMaxDataColumns));
    if (!run.ParametersValid())
        return;
    if (!run.State().grammar)
        run.State().grammar = std::make_shared<grammar_generieren>();
    // Each column runs the whole battery (a D2 estimate among it): a long
    // run shows its progress with Stop; the line keeps the columns done, a
    // column cut short is left out.
    const long columns = last >= first ? last - first + 1 : 0;
    const double rows = static_cast<double>(run.Store().GetNumRows());
    RepetitionProgress progress(nullptr, "All Models...", columns, static_cast<double>(columns) * rows * rows >= 1e6);
    std::string line;
    long done = 0;
    for (long c = first; c <= last && progress.Continue(done); ++c) {
        const int percent = static_cast<int>(100.0 * static_cast<double>(done) / static_cast<double>(columns));
        const std::string fields = AllModelsColumn(run, c, *run.State().grammar, lyapunov,
                                                   [&progress, percent](int) { return progress.Poll(percent); });
        if (progress.Stopped())
            break;
        line += fields;
        ++done;
    }
    run.Write(line + "\r\n");
    if (progress.Stopped() && run.Report())
        AppendStoppedRunNote(*run.Report(), done, columns, "columns");
}
