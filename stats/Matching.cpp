/*
 * Turns the typed dialog fields into a MatchingTable, passes it to MatchGroups or MatchAll and
 * writes the returned matches to the report. Both commands run inside RunSurvivalAnalysis and
 * share Field, which parses one edit, and Read, which copies the label, the optional group and the
 * used variable columns out of the sheet. The pairing itself works on that copy, so the store is
 * read only before it starts. A progress object built from the estimated work supplies the poll
 * through which Stop reaches the pairing.
 */
#include "stats/Matching.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "numeric/checked_integer.h"
#include "numeric/TOutput.h"
#include "numeric/help_notice.h"
#include "numeric/setting_refusal.h"
#include "numeric/missing_value.h"
#include "numeric/repetition_progress.h"
#include "numeric/typed_number.h"
#include "numeric/stopped_run_note.h"
#include "platform/edit.h"
#include "resources/survival_dialogs.h"
#include "sheet/THexdraVer6Window.h"
#include "sheet/column_store.h"
#include "stats/case_matching.h"
#include "stats/report_text.h"
#include "stats/survival_dialog_run.h"

namespace {

constexpr int kFieldLimit = 15;
// Field parses at most this many characters; whatever follows them in an edit has no effect.
constexpr std::size_t kReadLength = 14;

// Below this many comparison terms (pairs of cases times variables) a
// pairing ends too soon to need a progress dialog.
constexpr double kTermsWithProgress = 2e7;

// The factors are multiplied as doubles, so large sheets can't overflow an integer, and the added
// 1 keeps the estimate above zero when no variable is used. With 1000 key cases, 5000 rows and 3
// variables it is 1000 * 5000 * 4 = 2e7, which just reaches the limit.
bool NeedsProgress(double cases, double candidates, std::size_t variables)
{
    return cases * candidates * static_cast<double>(variables + 1) >= kTermsWithProgress;
}

}  // namespace

// The comma expression registers the dialog resource before the base class is constructed with its
// id; the order matters because the base initializer comes ahead of the constructor body.
Matching::Matching(platform::Window* parent, THexdraVer6Window* sheet, TOutput* report)
    : platform::Dialog((resources::RegisterMatchingDialog(), parent), kResourceId), sheet_(sheet), report_(report)
{
    label_ = new platform::Edit(this, kLabelColumn, kFieldLimit);
    group_ = new platform::Edit(this, kGroupColumn, kFieldLimit);
    key_ = new platform::Edit(this, kKeyValue, kFieldLimit);
    match_ = new platform::Edit(this, kMatchValue, kFieldLimit);
    for (int i = 0; i < 15; ++i) {
        variables_[i] = new platform::Edit(this, kVariableIds[i], kFieldLimit);
        weights_[i] = new platform::Edit(this, kWeightIds[i], kFieldLimit);
    }
    // Refused while busy: reading the columns pumps window messages, so a second click could
    // otherwise start a run inside the first.
    Responses().Command(kTotalComparison, this, &Matching::CmTotalComparison, platform::BusyPolicy::Refused);
    // OK is the matching's Start: it runs the group matching, then closes.
    Responses().Command(platform::IDOK, [this] { CmOk(); }, platform::BusyPolicy::Refused);
    Responses().Command(kHelp, [this] { ShowHelpNotice(this); });
}

void Matching::SetupWindow()
{
    platform::Dialog::SetupWindow();
    for (platform::Edit* e : {label_, group_, key_, match_})
        e->SetText("");
    for (int i = 0; i < 15; ++i) {
        variables_[i]->SetText("");
        weights_[i]->SetText("");
    }
}

double Matching::Field(platform::Edit* edit) const
{
    return TypedNumber(edit->GetText().substr(0, kReadLength));
}

// Builds columns, weights and variables in step, so that index v means the same variable in each
// of them. A field whose truncated number lies outside 1..9999 is skipped together with its
// weight: if only fields 1 and 3 are filled, the table has two variables and the second carries
// the third weight.
MatchingTable Matching::Read(long labelColumn, long groupColumn, long rows) const
{
    const ColumnStore& store = sheet_->Store();
    MatchingTable t;
    for (int i = 0; i < 15; ++i) {
        const double column = std::trunc(Field(variables_[i]));
        if (column < 1 || column > 9999)
            continue;
        t.columns.push_back(static_cast<int>(column));
        t.weights.push_back(Field(weights_[i]));
        t.variables.emplace_back();
    }
    // Column by column into space taken once, serving the windows as it
    // goes: a million rows of fifteen variables are seconds of reading.
    const auto readColumn = [&](Series& into, long column) {
        // A negative row count would turn into a huge size in the cast, hence the floor of 0.
        into.reserve(static_cast<std::size_t>(std::max(rows, 0L)));
        for (long row = 1; row <= rows; ++row) {
            PumpEvery(row);
            into.push_back(store.GetValue(row, column));
        }
    };
    readColumn(t.label, labelColumn);
    // Without a group column the group series stays empty, so counting in it gives 0.
    if (groupColumn > 0)
        readColumn(t.group, groupColumn);
    for (std::size_t v = 0; v < t.columns.size(); ++v)
        readColumn(t.variables[v], t.columns[v]);
    return t;
}

void Matching::CmOk()
{
    RunSurvivalAnalysis(*this, [this] { GroupMatching(); });
    platform::Dialog::CmOk();
}

void Matching::GroupMatching()
{
    ColumnStore& store = sheet_->Store();
    // A typed column no long holds names no column.
    const long labelColumn = TruncatedTo<long>(Field(label_)).value_or(0);
    const long groupColumn = TruncatedTo<long>(Field(group_)).value_or(0);
    const double key = Field(key_), match = Field(match_);
    TOutput& out = *report_;
    SendCtrlEnd(out);
    out.Heading("Matching");
    out.AppendText("\r\n\r\n***************Matching****************\r\n\r\n");
    out.AppendText(Format("Lable in column: %li\r\nGrouping in column: %li\r\nKey = %f\r\nMatch = %f\r\n\r\n",
                          labelColumn, groupColumn, key, match));
    // The longer of the two columns sets the row count: 80 labels and 100 group values give 100
    // rows. A column number below 1 adds no rows.
    const long rows = std::max(labelColumn > 0 ? store.GetColumnLength(labelColumn) : 0L,
                               groupColumn > 0 ? store.GetColumnLength(groupColumn) : 0L);
    const MatchingTable table = Read(labelColumn, groupColumn, rows);
    // Group values are compared exactly with the typed numbers. Of 100 rows with 20 keys and 50
    // matches, 30 are reported as "no match".
    const long keys = static_cast<long>(std::count(table.group.begin(), table.group.end(), key));
    const long matches = static_cast<long>(std::count(table.group.begin(), table.group.end(), match));
    out.AppendText(Format("\r\nn = %li - n(key) = %li - n(match) = %li - no match = %li\r\n\r\n", rows, keys, matches,
                          rows - matches - keys));
    const bool lengthy = NeedsProgress(static_cast<double>(keys), static_cast<double>(rows), table.columns.size());
    RepetitionProgress progress(this, "Matching...", 100, lengthy);
    const std::vector<GroupMatch> found = MatchGroups(table, key, match, progress.AsPoll());
    for (const GroupMatch& m : found)
        out.AppendText(GroupMatchText(m));
    // The lines of the finished key cases are already written here, so the note follows them and
    // its count agrees with them.
    if (progress.Stopped())
        AppendStoppedRunNote(out, static_cast<long long>(found.size()), keys, "key cases");
}

void Matching::CmTotalComparison()
{
    RunSurvivalAnalysis(*this, [this] {
        ColumnStore& store = sheet_->Store();
        const long labelColumn = TruncatedTo<long>(Field(label_)).value_or(0);
        // Both refusals return before the heading is written, so a refused run leaves no trace in
        // the report.
        if (labelColumn < 1)
            return SayMissingSetting(this, "label column");
        // Comparing needs two rows.
        const long rows = store.GetColumnLength(labelColumn);
        if (rows <= 1)
            return SayInvalidSetting(this, "label column (at least two rows)");
        TOutput& out = *report_;
        SendCtrlEnd(out);
        out.Heading("Matching Total Comparison");
        out.AppendText("\r\n\r\n***************Matching Total Comparison****************\r\n\r\n");
        // Group column 0 tells Read to leave the group out; here each row may be compared with the
        // others, which is why the estimate below uses the row count twice.
        const MatchingTable table = Read(labelColumn, 0, rows);
        const double cases = static_cast<double>(rows);
        RepetitionProgress progress(this, "Matching...", 100, NeedsProgress(cases, cases, table.columns.size()));
        const std::vector<TotalMatch> found = MatchAll(table, progress.AsPoll());
        for (const TotalMatch& m : found)
            out.AppendText(TotalMatchText(m));
        if (progress.Stopped())
            AppendStoppedRunNote(out, static_cast<long long>(found.size()), rows, "cases");
    });
}
