/*
 * Runs the built-in statistics either at once on the marked columns or after a choice in a
 * modeless dialog. Run catches failures around Dispatch, which calls the analysis directly or
 * opens the dialog with an analysis code. The dialog later calls SelectionDone, which stores the
 * choice in the shared selection block and work vectors and passes the code to RunAnalysis. This
 * object must therefore outlive the dialogs it opens.
 */
#include "app/builtin_commands.h"

#include "app/column_transforms.h"
#include "app/correlation_family.h"
#include "app/descriptive_statistics.h"
#include "complexity/bds_test.h"
#include "numeric/message_pump.h"
#include "platform/busy_guard.h"
#include "platform/command_failure.h"
#include "platform/questions.h"
#include "platform/wait_cursor.h"
#include "sheet/marked_columns.h"
#include "sheet/THexdraVer6Window.h"

#include <exception>

namespace {

// The code links the menu to RunAnalysis, so a new row needs a case there too. It must not be 0,
// which SelectionCode returns for an unknown command.
struct SelectionCommand {
    int command, code;
};

// Commands that always go through the selection dialog, with their codes.
constexpr SelectionCommand kSelectionCommands[] = {
    {11271, 2}, {11431, 12}, {11402, 14}, {11427, 24}, {11273, 5}, {11362, 52}, {11344, 42}, {11310, 22}, {11312, 32},
};

enum : int {
    kDescriptiveStatistics = 11167,
    kFrequencies = 11168,
    kAutocorrelation = 11164,
    kTimeLag = 11191,
    kInterpolation1 = 11348,
    kInterpolation10 = 11193,
    kPeakSeries = 11368,
    kBds = 11388,
};

int SelectionCode(int command)
{
    for (const SelectionCommand& s : kSelectionCommands)
        if (s.command == command)
            return s.code;
    return 0;
}

}  // namespace

BuiltinCommands::BuiltinCommands(const BuiltinContext& context, THexdraVer6Window* sheet)
    : ctx_(context), sheet_(sheet)
{
}

// Must agree with Handles. Rows of the selection table and the column transforms follow by
// themselves, but a new single command has to be added both to this list and to the switch in
// Handles.
std::vector<int> BuiltinCommands::CommandIds()
{
    std::vector<int> ids = {kDescriptiveStatistics, kFrequencies, kAutocorrelation, kTimeLag,
                            kInterpolation1,        kInterpolation10, kPeakSeries, kBds};
    for (const SelectionCommand& s : kSelectionCommands)
        ids.push_back(s.command);
    for (int id : ColumnTransforms::CommandIds())
        ids.push_back(id);
    return ids;
}

bool BuiltinCommands::Handles(int command) const
{
    switch (command) {
    case kDescriptiveStatistics:
    case kFrequencies:
    case kAutocorrelation:
    case kTimeLag:
    case kInterpolation1:
    case kInterpolation10:
    case kPeakSeries:
    case kBds:
        return true;
    default:
        return SelectionCode(command) != 0 || ColumnTransforms::Handles(command);
    }
}

bool BuiltinCommands::Run(int command)
{
    // Nothing thrown by a kernel may leave the command handler.
    try {
        return Dispatch(command);
    } catch (const std::exception& e) {
        platform::MessageBox(ctx_.owner, platform::CommandFailureText(e), "Error", platform::MB_OK | platform::MB_ICONSTOP);
        return true;
    }
}

// Selection commands are looked up first; 11427, for instance, gives code 24 and opens the dialog.
// Codes 1 and 3 are not in the table: they are used when the direct form of the statistics or
// frequencies returns false.
bool BuiltinCommands::Dispatch(int command)
{
    if (const int code = SelectionCode(command)) {
        OpenSelectionDialog(code);
        return true;
    }
    switch (command) {
    case kDescriptiveStatistics:
        if (!DescriptiveStatistics::CmDescriptiveStatistics(ctx_))
            OpenSelectionDialog(1);
        return true;
    case kFrequencies:
        if (!DescriptiveStatistics::CmFrequencies(ctx_))
            OpenSelectionDialog(3);
        return true;
    case kAutocorrelation:
        CorrelationFamily::CmAutocorrelation(ctx_);
        return true;
    case kTimeLag:
        // The callback is set from outside and may be empty; calling an empty std::function would
        // throw.
        if (!CorrelationFamily::CmTimeLag(ctx_) && openTimeLagDialog)
            openTimeLagDialog();
        return true;
    case kInterpolation1:
    // Both ids share one function, which gets the command to tell them apart.
    case kInterpolation10:
        ColumnTransforms::CmInterpolate(ctx_, command);
        return true;
    case kPeakSeries:
        ColumnTransforms::CmPeakSeries(ctx_);
        return true;
    case kBds:
        CmBds();
        return true;
    default:
        return ColumnTransforms::Run(ctx_, command);
    }
}

void BuiltinCommands::CmBds()
{
    // The pair counts pump messages: no second computation meanwhile.
    if (NothingMarked(ctx_.store, ctx_.owner))
        return;
    platform::BusyGuard busy;
    platform::WaitCursor wait;
    gStopRequested = 0;
    // The list of columns is fixed before the loop starts, so marks that change while messages are
    // pumped do not alter which columns are tested.
    for (long column : ctx_.MarkedColumns()) {
        ctx_.ReadColumn(ctx_.work.gMainInput, column);
        BDSTestReport(ctx_.work.gMainInput, ctx_.report);
        if (StopRequested())  // Stop ends the command, not only this column
            break;
    }
}

// Returns as soon as the dialog is shown; the analysis starts later from SelectionDone. Earlier
// marks are cleared so that they do not mix with the new choice.
void BuiltinCommands::OpenSelectionDialog(int code)
{
    ctx_.selection.Table = ctx_.store.ColumnTable();
    ctx_.store.ClearColumnMarks();
    auto* dialog = new Auswahl(this, sheet_, ctx_.store, &ctx_.selection, code);
    if (!dialog->Create())
        return;
    dialog->ShowWindow(platform::SW_SHOW);
    if (selectionDialogShown)
        selectionDialogShown(*dialog);
}

// Codes 5, 14 and 24 work with two lists, laid one after the other in the same array, each closed
// by -1. The entries are 0-based and become 1-based column numbers: 0, 3, -1, 5, -1 gives 1 and 4
// in gMainListA and 6 in gMainListB. For other codes both lists stay empty.
void BuiltinCommands::SelectionDone(int code, int missingDefined, double missingCode, const int* lists,
                                    const ColumnRecord* table)
{
    AnalysisSelection& sel = ctx_.selection;
    sel.MissingDefined = missingDefined;
    sel.MissingCode = missingCode;
    sel.Table = table;
    MainWorkVectors& w = ctx_.work;
    w.gMainListA.clear();
    w.gMainListB.clear();
    if (code == 5 || code == 14 || code == 24) {
        std::size_t at = 0;
        const std::size_t capacity = sel.Lists.size();
        for (; at < capacity && lists[at] != -1; ++at)
            w.gMainListA.push_back(lists[at] + 1.0);
        // The first step skips the -1 that closed the first list. If that list filled the whole
        // array, the index is already past the capacity and the second list stays empty.
        for (++at; at < capacity && lists[at] != -1; ++at)
            w.gMainListB.push_back(lists[at] + 1.0);
    }
    // The dialog calls in here without passing through Run, so failures need their own catch. It
    // also makes sure that the marks are cleared and the grid is redrawn after a failed analysis.
    try {
        RunAnalysis(code);
    } catch (const std::exception& e) {
        platform::MessageBox(ctx_.owner, platform::CommandFailureText(e), "Error", platform::MB_OK | platform::MB_ICONSTOP);
    }
    ctx_.store.ClearColumnMarks();
    if (sheet_)
        sheet_->RefreshGrid();
}

// Some codes share a function and differ only in its flag: 2 and 12, 14 and 24, 22 and 32. An
// unknown code does nothing, and SelectionDone still clears the marks.
void BuiltinCommands::RunAnalysis(int code)
{
    switch (code) {
    case 1:
        DescriptiveStatistics::RunDescriptiveStatistics(ctx_);
        break;
    case 2:
        CorrelationFamily::RunCorrelationMatrix(ctx_, false);
        break;
    case 3:
        DescriptiveStatistics::RunFrequencies(ctx_);
        break;
    case 5:
        CorrelationFamily::RunCrossLinkedCorrelation(ctx_);
        break;
    case 12:
        CorrelationFamily::RunCorrelationMatrix(ctx_, true);
        break;
    case 14:
        CorrelationFamily::RunCorrelationWith(ctx_, false);
        break;
    case 24:
        CorrelationFamily::RunCorrelationWith(ctx_, true);
        break;
    case 22:
        CorrelationFamily::RunNmse(ctx_, true);
        break;
    case 32:
        CorrelationFamily::RunNmse(ctx_, false);
        break;
    case 42:
        CorrelationFamily::RunMutualInformation(ctx_);
        break;
    case 52:
        CorrelationFamily::RunCongruenceCoefficient(ctx_);
        break;
    default:
        break;
    }
}
