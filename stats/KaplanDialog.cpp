/*
 * Computes product-limit tables from an event, a time and a factor column and writes them to the
 * sheet and the report. Run reads the three columns through a common missing-value mask, has the
 * rows sorted and tabulated under a first progress, then adds the columns of each factor level
 * under a second one and compares the levels in pairs. The checks on selection, values and column
 * count come before the first new sheet column. A Stop keeps what is already written; the
 * comparisons start only when every level is done, because they name the levels by their new
 * columns.
 */
#include "stats/KaplanDialog.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "numeric/TOutput.h"
#include "numeric/repetition_progress.h"
#include "numeric/typed_number.h"
#include "numeric/stopped_run_note.h"
#include "numeric/work_poll.h"
#include "platform/edit.h"
#include "resources/survival_dialogs.h"
#include "sheet/THexdraVer6Window.h"
#include "sheet/TVariableListBox.h"
#include "sheet/column_store.h"
#include "stats/kaplan_meier.h"
#include "stats/report_text.h"
#include "stats/survival_dialog_run.h"

namespace {

constexpr long kLastColumn = 9999;

// Below this many terms (rows passed or written) a run ends too soon to
// need a progress dialog.
constexpr double kTermsWithProgress = 2e7;

}  // namespace

KaplanDialog::KaplanDialog(THexdraVer6Window* sheet, TOutput* report)
    : platform::Dialog((resources::RegisterKaplanDialog(), sheet), kResourceId), sheet_(sheet), report_(report)
{
    factor_ = new TVariableListBox(this, kFactorList, sheet);
    event_ = new TVariableListBox(this, kEventList, sheet);
    time_ = new TVariableListBox(this, kTimeList, sheet);
    lastTime_ = new platform::Edit(this, kLastTime, 4);
    Responses().Command(kStart, this, &KaplanDialog::CmStart, platform::BusyPolicy::Refused);
}

void KaplanDialog::CmStart()
{
    RunSurvivalAnalysis(*this, [this] { Run(); });
}

void KaplanDialog::Run()
{
    const int f = factor_->GetSelIndex(), e = event_->GetSelIndex(), t = time_->GetSelIndex();
    if (e < 0 || t < 0 || f < 0) {
        // One warning at a time, event before time before factor.
        SaySurvivalWarning(*this, std::string("Missing setting: ") +
                                      (e < 0 ? "event" : t < 0 ? "time" : "factor") + " column. Sorry.");
        return;
    }
    const std::string lastText = lastTime_->GetText();
    // An empty box is passed on as -1 without being parsed.
    const double lastTime = lastText.empty() ? -1 : TypedNumber(lastText);

    ColumnStore& store = sheet_->Store();
    // The 0 keeps a negative length out of the size conversion below.
    const long length =
        std::max({store.GetColumnLength(e + 1), store.GetColumnLength(t + 1), store.GetColumnLength(f + 1), 0L});
    Series mask(static_cast<std::size_t>(length), 0.0), time, factor, event;
    // All three columns are flagged before the first read, so the same rows drop out of each and
    // index i stays one case.
    store.FlagMissingRows(mask, f + 1);
    store.FlagMissingRows(mask, e + 1);
    store.FlagMissingRows(mask, t + 1);
    store.GetColumnWhere(time, t + 1, mask, 0);
    store.GetColumnWhere(factor, f + 1, mask, 0);
    store.GetColumnWhere(event, e + 1, mask, 0);
    const std::size_t n = std::min({time.size(), factor.size(), event.size()});
    time.resize(n);
    factor.resize(n);
    event.resize(n);
    // An empty event column passes this test and is caught by the next one.
    if (std::any_of(event.begin(), event.end(), [](double v) { return v != 0 && v != 1; })) {
        SaySurvivalWarning(*this, "Invalid setting: event column must hold 0 and 1. Sorry.");
        return;
    }
    if (n == 0) {
        SaySurvivalWarning(*this, "Missing setting: cases without missing values. Sorry.");
        return;
    }
    // Sorting a million rows and filling their tables takes a second: Stop
    // is offered from the start.
    KaplanMeierTables tables;
    {
        // The inner scope ends this progress before the second one is created.
        RepetitionProgress sorting(this, "Kaplan-Meier...", 100, false);
        tables = KaplanMeierRows(time, event, factor, lastTime, sorting.AsPoll());
        // After a Stop the report gets a heading and the note, and the tables are dropped unread.
        if (sorting.Stopped() || sorting.FinallyStopped()) {
            TOutput& out = *report_;
            SendCtrlEnd(out);
            out.Heading("Kaplan-Meier");
            AppendStoppedRunNote(out, 0, 0, "tables");
            return;
        }
    }
    const int levels = static_cast<int>(tables.levelValues.size());
    // Four overall columns and three per level: 5 levels need 19, which fits a sheet of 9980
    // columns and not one of 9981.
    const long needed = 4 + 3 * static_cast<long>(levels);
    if (store.GetNumColumns() + needed > kLastColumn) {
        SaySurvivalWarning(*this, "Too many columns. Sorry.");
        return;
    }

    // Each level's table is a pass over the rows and three new columns, each
    // comparison a pass over the two levels' rows: the run asks before each
    // of them and keeps the levels and comparisons done.
    const long long pairs = static_cast<long long>(levels) * (levels - 1) / 2;
    const double rows = static_cast<double>(n);
    // The estimate is five terms per row and level: a million rows with 4 levels make 2e7 and just
    // reach the bound.
    RepetitionProgress progress(this, "Kaplan-Meier...", levels + pairs,
                                rows * (4.0 * levels + static_cast<double>(levels)) >= kTermsWithProgress);
    const ProgressPoll poll = progress.AsPoll();
    WorkPoll asking(poll, levels + pairs);

    TOutput& out = *report_;
    SendCtrlEnd(out);
    out.Heading("Kaplan-Meier");
    out.TableRow("", kTableOpen);
    out.TableRow(" \tN\tEvents\tCensored\r\n", kTableHeader);
    // The four tables and three columns for every level, none longer than
    // the time table: room for all of them before the first.
    ColumnStore::Reservation room(store);
    if (!room.Ask(SheetGrowthPlan()
                      .AppendEach({static_cast<long>(tables.time.size()), static_cast<long>(tables.event.size()), static_cast<long>(tables.atRisk.size()), static_cast<long>(tables.survival.size())})
                      .Append(static_cast<long>(tables.time.size()), 3 * static_cast<long>(levels))))
        return;
    store.AddColumn(tables.time, "time", 0);
    store.AddColumn(tables.event, "event", 0);
    store.AddColumn(tables.atRisk, "at risc", 0);
    store.AddColumn(tables.survival, "survival", 0);
    // One entry per finished level: its size is the count for the stop note, and the comparisons
    // take their row labels from it.
    std::vector<long> eventColumns;
    for (int l = 0; l < levels; ++l) {
        // Steps 0 to levels - 1 belong to the levels; the comparisons continue the count from
        // levels.
        if (asking.Ask(4 * static_cast<std::int64_t>(n), l))
            break;
        const KaplanMeierLevel level = KaplanMeierLevelTable(tables, tables.levelValues[static_cast<std::size_t>(l)]);
        out.TableRow(Format("%.1f\t%i\t%i\t%i\r\n", level.value, level.n, level.events, level.n - level.events),
                     kTableData);
        eventColumns.push_back(store.AddColumn(level.events01, Format("Events(%.1f)", level.value).c_str(), 0));
        store.AddColumn(level.atRisk, Format("at risc(%.1f)", level.value).c_str(), 0);
        store.AddColumn(level.survival, Format("Sur(%.1f)", level.value).c_str(), 0);
    }
    out.TableRow("", kTableClose);
    if (progress.Stopped()) {
        AppendStoppedRunNote(out, static_cast<long long>(eventColumns.size()), levels, "levels");
        return;
    }
    const LogRankTests tests(tables);
    out.TableRow("", kTableOpen);
    out.TableRow("Comparison (Log-Rank-Test)\t(O-E)\tSD\tChi-Square\tp\r\n", kTableHeader);
    auto name = [&store](long column) {
        // A column number that is not positive gives an empty name instead of a lookup.
        const char* text = column > 0 ? store.GetColumnName(column) : nullptr;
        return std::string(text ? text : "");
    };
    long long compared = 0;
    // The break below leaves just the inner loop, so the outer one asks for the stop state itself.
    for (int a = 0; a < levels && !progress.Stopped(); ++a) {
        // Starting at a + 1 takes each pair once: three levels give 0-1, 0-2 and 1-2.
        for (int b = a + 1; b < levels; ++b) {
            if (asking.Ask(static_cast<std::int64_t>(tests.Work(a, b)) + 1, levels + compared))
                break;
            const LogRankPair p = tests.Compare(a, b);
            ++compared;
            std::string row = name(eventColumns[p.a]) + " vs. " + name(eventColumns[p.b]) +
                              Format("\t%f\t%f\t", p.observedMinusExpected, std::sqrt(p.variance));
            // Without a computable statistic the row keeps its first columns and says so in the
            // last two.
            row += p.computable ? Format("%f\t%f\r\n", p.chiSquare, p.p)
                                : std::string("not computable\tnot computable\r\n");
            out.TableRow(row, kTableData);
        }
    }
    out.TableRow("", kTableClose);
    if (progress.Stopped())
        AppendStoppedRunNote(out, compared, pairs, "log-rank comparisons");
}
