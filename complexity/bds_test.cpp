/*
 * Runs the BDS test on one series, either as a grid of radii and embedding dimensions or for a
 * single pair of them. Both paths go through Prepare, which yields a gap-free copy and its sigma,
 * then through BdsCountPairs, whose integer counts Statistics turns into w values. BDSTestReport
 * prints the grid that BdsTestTable returns. Table cells start as kMissingValue, so whatever is
 * not computed stays missing.
 */
#include "complexity/bds_test.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "complexity/bds_core.h"
#include "numeric/TDataVerwaltenNew.h"
#include "numeric/TOutput.h"
#include "numeric/missing_data_warning.h"
#include "numeric/repetition_progress.h"
#include "numeric/stopped_run_note.h"

namespace {

// Shorter series are counted in about a quarter of a second or less.

struct PreparedSeries {
    Series values;
    double sigma = 0;
    bool gapsFilled = false;
    bool usable = false;  // at least one valid value
};

// Gaps are coded first, then filled, and sigma is taken last, so it describes the same values
// whose distances are compared. A series with no valid value returns early with usable false,
// since there is nothing to fill from.
PreparedSeries Prepare(const Series& series)
{
    PreparedSeries p;
    p.values.reserve(series.size());
    bool anyValid = false;
    for (double x : series) {
        const double v = StorableValue(x);
        anyValid = anyValid || !IsMissing(v);
        p.values.push_back(v);
    }
    p.usable = anyValid;
    if (!anyValid)
        return p;
    p.gapsFilled = TDataVerwaltenNew::FillMissingWithLast(p.values) != 0;
    p.sigma = TDataVerwaltenNew::Describe(p.values, -1, -1, 0, 0).sdX;
    return p;
}

// w for dimensions 2..maxdim of one radius's counts into out[m - 2].
void Statistics(const BdsPairCounts& counts, int n, int maxdim, double* out)
{
    const BdsIntegrals r = BdsIntegralsFromCounts(counts, n, maxdim, 0);
    for (int m = 2; m <= maxdim; ++m) {
        double w = 0;
        out[m - 2] = BdsStatisticComputable(r.C1m[m], r.Cm[m], r.K, r.C, m, n - m + 1, w) ? w : kMissingValue;
    }
}

}  // namespace

BdsTable BdsTestTable(const Series& series, bool parallel, const ProgressPoll& poll)
{
    BdsTable table;
    table.w.fill(kMissingValue);
    const PreparedSeries p = Prepare(series);
    table.gapsFilled = p.gapsFilled;
    const int n = static_cast<int>(p.values.size());
    // Dimension m needs at least m + 1 points, so n = 10 gives maxdim 9 and leaves dimensions 10
    // to 15 missing in the table.
    const int maxdim = std::min(kBdsMaxDimension, n - 1);
    if (!p.usable || maxdim < 2)
        return table;
    std::vector<double> eps;
    for (double f : kBdsFactors)
        eps.push_back(p.sigma * f);
    std::vector<BdsPairCounts> counts;
    if (!BdsCountPairs(p.values.data(), n, eps, maxdim, 0, counts, parallel, poll)) {
        // A false count can also mean refused settings. The poll is asked once more, and only its
        // true answer marks the table as stopped.
        table.stopped = poll && poll(100);
        return table;
    }
    // Each radius owns 14 cells even when maxdim is smaller: f = 2 and m = 5 land at 14 * 2 + 3 =
    // 31.
    for (int f = 0; f < kBdsFactorCount; ++f)
        Statistics(counts[f], n, maxdim, table.w.data() + kBdsTableDimensions * f);
    return table;
}

const char* BdsMark(double w)
{
    if (IsMissing(w))
        return "";
    if (w > 2.58)
        return "**";
    if (w > 1.96)
        return "*";
    return "";
}

void BDSTestReport(const Series& series, TOutput& report)
{
    RepetitionProgress progress(nullptr, "BDS-Test...", 100, series.size() >= kBdsValuesWithProgress);
    const BdsTable table = BdsTestTable(series, true, progress.AsPoll());
    SendCtrlEnd(report);
    report.Heading("BDS-Test");
    if (table.gapsFilled)
        report.AppendStyled(kMissingDataWarning, kReportWarning);
    if (table.stopped) {
        AppendStoppedRunNote(report, 0, kBdsFactorCount, "radii");
        return;
    }
    report.TableRow("", kTableOpen);
    std::string header = "Dim\t";
    char cell[64];
    for (double f : kBdsFactors) {
        std::snprintf(cell, sizeof cell, "%.3lf\tsig\t", f);
        header += cell;
    }
    report.TableRow(header + "\r\n", kTableHeader);
    for (int m = 2; m <= kBdsMaxDimension; ++m) {
        std::string row = std::to_string(m) + "\t";
        for (int f = 0; f < kBdsFactorCount; ++f) {
            const double w = table.w[kBdsTableDimensions * f + m - 2];
            // The text fills the value cell and leaves the sig cell empty, so the columns stay
            // aligned.
            if (IsMissing(w))
                row += "not computable\t\t";
            else {
                std::snprintf(cell, sizeof cell, "%.3lf\t%s\t", w, BdsMark(w));
                row += cell;
            }
        }
        report.TableRow(row + "\r\n", kTableData);
    }
    report.TableRow("", kTableClose);
}

double BDSValue(const Series& series, double factor, int m, const ProgressPoll& poll)
{
    // Clamping comes before the length check: m = 20 with 16 values becomes 15 and is still
    // counted.
    m = std::min(m, kBdsMaxDimension);
    const PreparedSeries p = Prepare(series);
    const int n = static_cast<int>(p.values.size());
    if (!p.usable || m < 2 || n < m + 1)
        return kMissingValue;
    std::vector<BdsPairCounts> counts;
    if (!BdsCountPairs(p.values.data(), n, {factor * p.sigma}, m, 0, counts, true, poll))
        return kMissingValue;
    double w[kBdsMaxDimension] = {};
    Statistics(counts[0], n, m, w);
    return w[m - 2];
}
