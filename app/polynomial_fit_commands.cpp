// The two polynomial fits of the main window: least squares of a chosen
// order (11255) and the simplex search of the eight-term curve (11253), both
// on the columns picked in "Fit Polynom".

#include "app/main_window_analyses.h"

#include <cmath>

#include "numeric/checked_integer.h"
#include "numeric/magnitude_scale.h"
#include "numeric/missing_value.h"
#include "numeric/stat_record.h"
#include "numeric/text_functions.h"
#include "numeric/setting_refusal.h"
#include "platform/messages.h"
#include "platform/wait_cursor.h"
#include "sheet/THexdraVer6Window.h"
#include "stats/PolyDialog.h"
#include "stats/report_text.h"

namespace {

constexpr double kLeastSquaresOrder = 8;
constexpr double kSimplexOrder = 0;
// The simplex search's work areas hold fewer points than this.
constexpr std::size_t kSimplexLimit = 900;
// The caption of the dialog's y list.
constexpr const char* kYWithoutValues = "Y without values";
// Points this close to x = 0 cannot take the terms 1/x and 1/x^2.
constexpr double kSmallestX = 1e-150;

struct PolyPicks {
    bool ok = false;
    PolyCoefficients coefficients{};
    int xColumn = 0;
    int yColumn = 0;
};

PolyPicks RunPolyDialog(BuiltinContext& ctx, THexdraVer6Window* sheet, double order)
{
    PolyPicks picks;
    picks.coefficients.fill(1.0);
    picks.coefficients[PolyDialog::kOrderIndex] = order;
    platform::Window* parent = ctx.owner ? ctx.owner : sheet;
    PolyDialog dialog(parent, &picks.coefficients, sheet, &picks.xColumn, &picks.yColumn,
                      ctx.store.GetNumColumns());
    picks.ok = dialog.Execute() == platform::IDOK && picks.yColumn > 0;
    return picks;
}

// x from the picked column, or 1 .. n when none was picked or it is empty.
void ReadX(BuiltinContext& ctx, int xColumn, std::size_t n, Series& x)
{
    x.clear();
    if (xColumn > 0)
        ctx.ReadColumn(x, xColumn);
    if (!x.empty())
        return;
    x.resize(n);
    for (std::size_t i = 0; i < n; ++i)
        x[i] = static_cast<double>(i + 1);
}

void PolynomFor(BuiltinContext& ctx, int xColumn, int yColumn)
{
    if (xColumn > 0)
        ctx.report.AppendText("Polynom for:\r\n\r\nx(" + HtmlEscape(ctx.ColumnName(xColumn)) + ")\r\n");
    else
        ctx.report.AppendText("Polynom for:\r\n\r\nx is numbered from 1, 2, ... n\r\n");
    ctx.report.AppendText("y(" + HtmlEscape(ctx.ColumnName(yColumn)) + ")\r\n\r\n");
}

}  // namespace

void MainWindowAnalyses::CmPolynomFitting()
{
    MainWorkVectors& w = ctx_.work;
    w.gMainInput.clear();
    w.gMainResult.clear();
    w.gMainListA.clear();
    const PolyPicks picks = RunPolyDialog(ctx_, sheet_, kLeastSquaresOrder);
    if (!picks.ok)
        return;
    Series& y = w.gMainInput;
    ctx_.ReadColumn(y, picks.yColumn);
    if (y.empty())
        return SayInvalidSetting(ctx_.owner, kYWithoutValues);
    platform::WaitCursor wait;
    Series& x = w.gMainListA;
    ReadX(ctx_, picks.xColumn, y.size(), x);
    // An order beyond int stays beyond the largest order, which the fit refuses.
    const int k = SaturatedTo<int>(picks.coefficients[PolyDialog::kOrderIndex]);
    Series& result = w.gMainResult;
    result.clear();
    ctx_.workspace.FitPolynomial(x, y, result, k);
    const std::size_t h = result.size();
    if (k < 1 || static_cast<std::size_t>(k) >= h) {
        w.gMainInput.clear();
        w.gMainResult.clear();
        w.gMainListA.clear();
        return;
    }
    const std::size_t fittedCount = h - static_cast<std::size_t>(k) - 1;
    const Series fitted(result.begin(), result.begin() + static_cast<long>(fittedCount));
    AddColumn(fitted, "y*");

    SendCtrlEnd(ctx_.report);
    ctx_.report.Heading("Polynom (Least-Square-Method)");
    PolynomFor(ctx_, picks.xColumn, picks.yColumn);
    ctx_.report.TableRow("", kTableOpen);
    ctx_.report.TableRow(" \tValue\r\n", kTableHeader);
    // A coefficient beyond the doubles, and an r the fitted values do not
    // give (no spread), are not computable.
    for (int i = 0; i < k; ++i)
        ctx_.report.TableRow(Printf("x^%i\t", i) +
                                 Number("%20.16lg", result[fittedCount + 1 + static_cast<std::size_t>(i)]) + "\r\n",
                             kTableData);
    const double r = result[fittedCount];
    ctx_.report.TableRow(
        "Correlation of y with y*\t" + Number("%f", r == kNotComputedCorrelation ? kNotComputable : r) + "\r\n",
        kTableData);
    ctx_.report.TableRow("", kTableClose);
    w.gMainInput.clear();
    w.gMainResult.clear();
    w.gMainListA.clear();
}

void MainWindowAnalyses::CmPolynomSimplexFit()
{
    MainWorkVectors& w = ctx_.work;
    w.gMainInput.clear();
    w.gMainResult.clear();
    w.gMainListA.clear();
    const PolyPicks picks = RunPolyDialog(ctx_, sheet_, kSimplexOrder);
    if (!picks.ok)
        return;
    Series& y = w.gMainInput;
    ctx_.ReadColumn(y, picks.yColumn);
    if (y.empty())
        return SayInvalidSetting(ctx_.owner, kYWithoutValues);
    if (y.size() >= kSimplexLimit) {
        SendCtrlEnd(ctx_.report);
        ctx_.report.Heading("Polynom (Simplex-Method)");
        ctx_.report.AppendText("Error: y-data is limited to N=900. \r\n\r\n");
        y.clear();
        return;
    }
    platform::WaitCursor wait;
    Series& x = w.gMainListA;
    ReadX(ctx_, picks.xColumn, y.size(), x);
    Series& result = w.gMainResult;
    result.clear();
    ctx_.workspace.RunPolysimFit(x, y, result, picks.coefficients.data(), ctx_.owner);
    if (result.size() < 9)
        return;

    // The search returns one fitted value per point it used; each goes back
    // to its own row so the column stays aligned with the sheet.
    const std::size_t rows = std::min(x.size(), y.size());
    Series fitted(rows, kMissingValue);
    std::size_t next = 9;
    for (std::size_t i = 0; i < rows && next < result.size(); ++i) {
        if (std::fabs(x[i]) > kSmallestX && !IsMissing(x[i]) && !IsMissing(y[i]))
            fitted[i] = result[next++];
    }
    ctx_.store.AddColumn(fitted, nullptr, 0);

    SendCtrlEnd(ctx_.report);
    ctx_.report.Heading("Polynom (Simplex-Method)");
    PolynomFor(ctx_, picks.xColumn, picks.yColumn);
    ctx_.report.TableRow("", kTableOpen);
    ctx_.report.TableRow(" \tValue\r\n", kTableHeader);
    static const char* const kRows[] = {"x^5", "x^4", "x^3", "x^2", "x", "Constant", "x^-1", "x^-2", "Mean Deviation"};
    for (std::size_t i = 0; i < 9; ++i)
        ctx_.report.TableRow(Printf("%s\t%f\r\n", kRows[i], result[i]), kTableData);
    ctx_.report.TableRow("", kTableClose);
    w.gMainInput.clear();
    w.gMainResult.clear();
    w.gMainListA.clear();
}
