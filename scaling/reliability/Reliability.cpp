/*
 * Drives the reliability dialog: it builds the controls, reads the settings and sends the chosen
 * analyses to the result box. Start, SaveScale, SpssSyntax and ItemList go through Run, which
 * blocks other input and turns exceptions into a message. Start then branches to
 * StepwiseElimination or CheckedAnalyses; both install a PollScope, so that an analysis can ask
 * StopHeard and the loop can test stopHeard_ afterwards. Item state sits in parallel arrays with
 * zero-based indexes, while sheet columns count from one, so item i is column i + 1.
 */
#include "scaling/reliability/Reliability.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "numeric/message_pump.h"
#include "numeric/repetition_progress.h"
#include "numeric/stopped_run_note.h"
#include "numeric/send_ctrl_end.h"
#include "numeric/setting_refusal.h"
#include "numeric/work_poll.h"
#include "platform/busy_guard.h"
#include "platform/command_failure.h"
#include "platform/button.h"
#include "platform/edit.h"
#include "platform/frame.h"
#include "platform/messages.h"
#include "platform/questions.h"
#include "platform/wait_cursor.h"
#include "scaling/reliability/ReliaWindow.h"
#include "scaling/reliability/reliability_text.h"
#include "sheet/THexdraVer6Window.h"
#include "sheet/TVariableListBox.h"

using namespace reliability;

namespace {

// The constructor makes a CheckBox object for each id listed here. Checked finds a box by casting
// to that type and takes a failed cast as unchecked, so a new box has to be added to this list as
// well.
const int kCheckBoxes[] = {
    Reliability::kAlpha,          Reliability::kDiscrimination,   Reliability::kIntercorrelation,
    Reliability::kWithCriterion,  Reliability::kWithOtherScales,  Reliability::kOptimizeValidity,
    Reliability::kItemAnalysis,   Reliability::kInclude,          Reliability::kUseInclusionList,
    Reliability::kBestScale,      Reliability::kStepwise,
};

}  // namespace

// The item vectors get their full size of kMaxItems here and are indexed without further checks,
// which is why loops over the items clamp their count to kMaxItems.
Reliability::Reliability(THexdraVer6Window* sheet, platform::Window* parent)
    : platform::Dialog(parent, kResourceId),
      sheet_(sheet),
      workspace_(std::make_unique<TDataVerwaltenNew>(this, nullptr)),
      itemActive_(kMaxItems, 1),
      itemIncluded_(kMaxItems, 0),
      itemRecoded_(kMaxItems, 0),
      itemCriterionR_(kMaxItems, 0.0),
      itemStats_(kMaxItems)
{
    gStopRequested = 0;
    criterionList_ = new TVariableListBox(this, kCriterionList, sheet);
    otherScalesList_ = new TVariableListBox(this, kOtherScalesList, sheet);
    inclusionList_ = new TVariableListBox(this, kInclusionList, sheet);
    recodeList_ = new TVariableListBox(this, kRecodeList, sheet);
    presetList_ = new TVariableListBox(this, kPresetList, sheet);
    presetRecodeList_ = new TVariableListBox(this, kPresetRecodeList, sheet);
    for (int id : kCheckBoxes)
        new platform::CheckBox(this, id);
    // Limits count the terminator: Steps takes 3 characters, the code 1,
    // factor and count 9, the names 59.
    new platform::Edit(this, kSteps, 4);
    new platform::Edit(this, kCriterionCode, 2);
    new platform::Edit(this, kRecodeFactor, 10);
    new platform::Edit(this, kItemNumber, 10);
    new platform::Edit(this, kScaleName, 60);
    new platform::Edit(this, kItemName, 60);
    new platform::Edit(this, kItemFilePath, 500);
    new platform::Edit(this, kScaleFilePath, 500);
    new platform::Edit(this, kSpareEdit, 500);
    result_ = new platform::Edit(this, kResult);

    using platform::BusyPolicy;
    auto& t = Responses();
    t.Command(kSaveScale, [this] { Run(&Reliability::SaveScale); }, BusyPolicy::Refused);
    t.Command(kBrowseItemFile, this, &Reliability::CmBrowseItemFile, BusyPolicy::Refused);
    t.Command(kBrowseScaleFile, this, &Reliability::CmBrowseScaleFile, BusyPolicy::Refused);
    t.Command(kStart, this, &Reliability::CmStart, BusyPolicy::Refused);
    t.Command(kSelectAllItems, this, &Reliability::CmSelectAllItems, BusyPolicy::Refused);
    t.Command(kUsePattern, this, &Reliability::CmUsePattern, BusyPolicy::Refused);
    t.Command(kSelectAllPreset, this, &Reliability::CmSelectAllPreset, BusyPolicy::Refused);
    t.Command(kClearItems, this, &Reliability::CmClearItems, BusyPolicy::Refused);
    t.Command(kClearPreset, this, &Reliability::CmClearPreset, BusyPolicy::Refused);
    t.Command(kItemList, this, &Reliability::CmItemList, BusyPolicy::Refused);
    t.Command(kSpssSyntax, this, &Reliability::CmSpssSyntax, BusyPolicy::Refused);
    t.Command(kFigure, this, &Reliability::CmFigure, BusyPolicy::Refused);
    // Registered without BusyPolicy::Refused, unlike the other commands: its one effect is to set
    // the flag that a running loop reads, so it has to get through while a run is busy.
    t.Command(kStop, this, &Reliability::CmStop);
}

// The chart's frame is a child window of the dialog and goes with it.
Reliability::~Reliability() = default;

// The base class setup comes before SetChecked and ShowItemCount because both act on child
// controls.
void Reliability::SetupWindow()
{
    gStopRequested = 0;
    platform::Dialog::SetupWindow();
    SetChecked(kUseInclusionList, true);
    ShowItemCount();
}

// --- small helpers ------------------------------------------------------------

void Reliability::Run(void (Reliability::*handler)())
{
    // The guard lives until the function returns, so commands registered as Refused stay blocked
    // while the warning at the end is open.
    platform::BusyGuard busy;
    std::string problem;
    EnableChildren(false, kStop);
    {
        // The inner block ends the wait cursor before a warning is shown.
        platform::WaitCursor wait;
        try {
            (this->*handler)();
        } catch (const std::exception& e) {
            // The text is kept rather than shown here, so that the controls are enabled again
            // before the message box opens, whether the handler failed or not.
            problem = platform::CommandFailureText(e, "The analysis stopped: ");
        } catch (...) {
            problem = "The analysis stopped: unknown error";
        }
    }
    EnableChildren(true);
    // The item number is a display field, and enabling all children has just opened it for typing,
    // so it is disabled again.
    if (auto* count = ChildWithId(kItemNumber))
        count->EnableWindow(false);
    if (!problem.empty())
        platform::MessageBox(this, problem, "Warning", platform::MB_OK | platform::MB_ICONWARNING);
}

void Reliability::Append(const std::string& text) { result_->Insert(text); }

void Reliability::MoveCaretToEnd() { SendCtrlEnd(*result_); }

void Reliability::ClearResult() { result_->Clear(); }

// Reads just the first line of the field; a control that is absent or is no Edit counts as 0.
int Reliability::ReadInteger(int editId) const
{
    auto* edit = dynamic_cast<platform::Edit*>(ChildWithId(editId));
    return edit ? ReadLeadingInteger(edit->GetLine(0)) : 0;
}

std::string Reliability::FirstLine(int editId, std::size_t maxChars) const
{
    auto* edit = dynamic_cast<platform::Edit*>(ChildWithId(editId));
    if (!edit)
        return std::string();
    std::string line = edit->GetLine(0);
    if (line.size() > maxChars)
        line.resize(maxChars);
    return line;
}

// True means the caller has to give up: the field is empty or absent and the user has been told.
// Any text passes, blanks included, as the content is not parsed here.
bool Reliability::RecodeFactorMissing()
{
    auto* edit = dynamic_cast<platform::Edit*>(ChildWithId(kRecodeFactor));
    if (edit && !edit->GetText().empty())
        return false;
    platform::MessageBox(this, "Recode is missing!", "Recode is missing!", platform::MB_OK);
    return true;
}

void Reliability::ShowItemCount()
{
    auto* edit = dynamic_cast<platform::Edit*>(ChildWithId(kItemNumber));
    // Columns beyond kMaxItems have no slot in the item arrays, so they are left out of the number
    // shown.
    const long columns = std::min<long>(sheet_->Store().GetNumColumns(), kMaxItems);
    edit->Clear();
    edit->SetText(Format("%i", static_cast<int>(columns)));
}

bool Reliability::Checked(int id) const
{
    auto* box = dynamic_cast<platform::CheckBox*>(ChildWithId(id));
    return box && box->GetCheck() == platform::BF_CHECKED;
}

void Reliability::SetChecked(int id, bool on)
{
    if (auto* box = dynamic_cast<platform::CheckBox*>(ChildWithId(id)))
        box->SetCheck(on ? platform::BF_CHECKED : platform::BF_UNCHECKED);
}

std::string Reliability::ColumnName(int column) const
{
    const char* name = sheet_->Store().GetColumnName(column);
    return name ? name : "";
}

// The range starts inverted so that the first WidenChartRange sets both ends: with 1 and 5,
// min(999, 1) gives 1 and max(-999, 5) gives 5. If nothing widens it, the width stays negative and
// the chart treats it as having no scale.
void Reliability::ResetChart()
{
    chartMin_ = 999;
    chartMax_ = -999;
    chartPoints_.clear();
}

void Reliability::WidenChartRange(double low, double high)
{
    chartMin_ = std::min(chartMin_, low);
    chartMax_ = std::max(chartMax_, high);
}

// Rebuilds both lists from the sheet in column order, so list entry k stands for column k + 1.
// Emptying a list also drops the selection the user made in it.
void Reliability::RefillScaleLists()
{
    ColumnStore& store = sheet_->Store();
    const long columns = store.GetNumColumns();
    for (TVariableListBox* list : {criterionList_, otherScalesList_}) {
        list->ClearList();
        for (long c = 1; c <= columns; ++c)
            list->AddString(store.GetColumnName(c));
    }
}

// Returns the number that the store gave the new column. The dialog's own lists are not touched
// here; RefillScaleLists rebuilds the criterion and other-scales lists.
long Reliability::AddSheetColumn(const Series& values, const std::string& name)
{
    ColumnStore& store = sheet_->Store();
    const long column = store.AddColumn(values, name.c_str(), 0);
    sheet_->RefreshGrid();
    return column;
}

// --- item arrays --------------------------------------------------------------

void Reliability::InitItemArrays()
{
    // With the inclusion list switched off, every slot counts as included and none as recoded,
    // even slots beyond the last column. Loops over the items therefore have to be bounded by
    // ItemCount as well as by kMaxItems.
    const bool useList = Checked(kUseInclusionList);
    const int included = inclusionList_->GetCount();
    const int recoded = recodeList_->GetCount();
    for (int i = 0; i < kMaxItems; ++i) {
        itemStats_[i] = ReliabilityItemStats();
        itemStats_[i].otherScales = kNoOtherScale;
        itemActive_[i] = 1;
        itemRecoded_[i] = 0;
        itemCriterionR_[i] = 0;
        if (useList) {
            // The index test comes first so that GetSel is not asked about entries the list does
            // not have; such slots become not included.
            itemIncluded_[i] = i < included && inclusionList_->GetSel(i) ? 1 : 0;
            itemRecoded_[i] = i < recoded && recodeList_->GetSel(i) ? 1 : 0;
        } else {
            itemIncluded_[i] = 1;
        }
    }
    // Values kept from an earlier call go together with the item state, so that none of them is
    // read against a changed selection.
    validRowSets_.clear();
    itemSds_.clear();
    itemCentres_.clear();
    criterion_.clear();
    firstItem_.clear();
    secondItem_.clear();
    scaleScores_.clear();
    scaleSpread_.clear();
}

int Reliability::CountScaleItems() const
{
    const int n = std::min(ItemCount(), kMaxItems);
    int k = 0;
    for (int i = 0; i < n; ++i)
        if (IsScaleItem(i))
            ++k;
    return k;
}

// --- buttons ------------------------------------------------------------------

void Reliability::CmStart() { Run(&Reliability::Start); }
// Sets a flag and ends nothing itself: the loops notice it at their next check, and their stopped
// handlers clear it again.
void Reliability::CmStop() { gStopRequested = 1; }
void Reliability::CmSaveScale() { Run(&Reliability::SaveScale); }
void Reliability::CmSpssSyntax() { Run(&Reliability::SpssSyntax); }
void Reliability::CmItemList() { Run(&Reliability::ItemList); }

void Reliability::CmSelectAllItems()
{
    const int n = std::min(ItemCount(), inclusionList_->GetCount());
    for (int i = 0; i < n; ++i)
        inclusionList_->SetSel(i, true);
}

void Reliability::CmSelectAllPreset()
{
    const int n = std::min(ItemCount(), presetList_->GetCount());
    for (int i = 0; i < n; ++i)
        presetList_->SetSel(i, true);
}

void Reliability::CmClearItems()
{
    // As in the Windows list box message, index -1 addresses all entries at once.
    inclusionList_->SetSel(-1, false);
    recodeList_->SetSel(-1, false);
}

void Reliability::CmClearPreset()
{
    presetList_->SetSel(-1, false);
    presetRecodeList_->SetSel(-1, false);
}

// Takes the first two selected items as a and b and selects on from b in steps of b - a. With
// indexes 1 and 4 selected in a list of 12, the step is 3 and 4, 7 and 10 are set. Since b is
// found after a, the step is at least 1 and the loop ends. Selections already made further down
// stay as they are.
void Reliability::CmUsePattern()
{
    const int n = std::min(ItemCount(), inclusionList_->GetCount());
    int a = -1, b = -1;
    for (int i = 0; i < n && b < 0; ++i)
        if (inclusionList_->GetSel(i)) {
            if (a < 0)
                a = i;
            else
                b = i;
        }
    if (b < 0)
        return SayInvalidSetting(this, "pattern (pick two items of the list)");
    for (int i = b; i < n; i += b - a)
        inclusionList_->SetSel(i, true);
}

void Reliability::ItemList()
{
    MoveCaretToEnd();
    // The arrays are refilled first, so the listing follows the current list selection and not
    // that of the last analysis.
    InitItemArrays();
    const int n = ItemCount();
    for (int i = 0; i < n && i < kMaxItems; ++i) {
        PumpMessages();
        if (IsScaleItem(i))
            Append(Format("%s %s\r\n", ColumnName(i + 1).c_str(), itemRecoded_[i] ? " (R) " : ""));
    }
    Append("\r\n");
}

void Reliability::CmBrowseItemFile()
{
    platform::FileDialogData data;
    data.filter = "All Data (*.*)|*.*";
    // A false return, as after Cancel, leaves the path in the field unchanged.
    if (!platform::GetOpenFileName(this, data))
        return;
    auto* edit = dynamic_cast<platform::Edit*>(ChildWithId(kItemFilePath));
    edit->Clear();
    edit->Insert(data.fileName);
}

void Reliability::CmBrowseScaleFile()
{
    platform::FileDialogData data;
    data.filter = "All Data (*.*)|*.*";
    if (!platform::GetOpenFileName(this, data))
        return;
    auto* edit = dynamic_cast<platform::Edit*>(ChildWithId(kScaleFilePath));
    edit->Clear();
    edit->Insert(data.fileName);
}

void Reliability::CmFigure()
{
    // A frame the user closed is gone as a window; the next Figure makes a new one.
    if (chartFrame_ && !chartFrame_->IsCreated()) {
        // chart_ is the client of this frame, so both pointers are dropped together and the block
        // below builds a new pair.
        delete chartFrame_;
        chartFrame_ = nullptr;
        chart_ = nullptr;
    }
    if (!chartFrame_) {
        chart_ = new ReliaWindow();
        chartFrame_ = new platform::Frame(this, "Relia", chart_);
        chartFrame_->Create();
        // The client area shows the left part of the chart; enlarging the
        // frame shows the rest.
        chartFrame_->MoveWindow(40, 40, ReliaWindow::kClientWidth + 10, ReliaWindow::kClientHeight + 10);
    }
    chartFrame_->ShowWindow(platform::SW_SHOW);
    // The data is handed over on every call, so a chart that is already open also changes to the
    // latest points and range.
    chart_->SetData(chartPoints_, chartMin_, chartMax_);
}

// --- Start --------------------------------------------------------------------

void Reliability::Start()
{
    MoveCaretToEnd();
    ShowItemCount();
    // The factor is required before any analysis, even if no item is marked as recoded.
    if (RecodeFactorMissing())
        return;
    const int steps = ReadInteger(kSteps);
    const int criterion = ReadInteger(kCriterionCode);
    // Stepwise excludes the other analyses: with it checked, the remaining analysis boxes are not
    // looked at.
    if (Checked(kStepwise)) {
        StepwiseElimination(steps, criterion);
        return;
    }
    CheckedAnalyses();
}

void Reliability::CheckedAnalyses()
{
    using Analysis = void (Reliability::*)();
    // The order of this table is the order in which the analyses run and write their results. The
    // boxes not listed start no analysis of their own here.
    const std::pair<int, Analysis> kinds[] = {
        {kAlpha, &Reliability::AlphaReport},         {kOptimizeValidity, &Reliability::OptimizeValidity},
        {kItemAnalysis, &Reliability::CompleteItemAnalysis}, {kWithCriterion, &Reliability::CorrelateCriterion},
        {kWithOtherScales, &Reliability::CorrelateOtherScales}, {kBestScale, &Reliability::BestScalePerItem}};
    std::vector<Analysis> chosen;
    for (const auto& [box, analysis] : kinds)
        if (Checked(box))
            chosen.push_back(analysis);
    const long long count = static_cast<long long>(chosen.size());
    // An analysis of a long scale passes over every item's rows for each
    // item: such a run shows its progress with Stop, and Stop there or on
    // the dialog ends it inside the analysis under way.
    const double items = static_cast<double>(sheet_->Store().GetNumColumns());
    // Estimated in double, so large sheets cannot overflow an integer. Two analyses of 100 columns
    // over 1000 rows give 2 * 100 * 100 * 1000 = 2e7, which just reaches the limit for showing
    // progress.
    const double work = static_cast<double>(count) * items * items * sheet_->Store().GetNumRows();
    RepetitionProgress progress(this, "Reliability...", count, work >= 2e7);
    const ProgressPoll poll = progress.AsPoll();
    const int analysed = std::max(std::min(ItemCount(), kMaxItems), 1);
    WorkPoll asking(poll, count * analysed);
    // Declared after asking and therefore destroyed before it, so the dialog does not keep a
    // pointer to a poll that is gone.
    PollScope scope(*this, asking);
    const auto stopped = [this, count](long long done) {
        // Clearing the request here keeps this Stop from ending the next run as well.
        gStopRequested = 0;
        Append(StoppedRunText(done, count, "analyses") + "\r\n");
    };
    for (long long k = 0; k < count; ++k) {
        PumpMessages();
        if (StopRequested() || !progress.Continue(k))
            return stopped(k);
        // Sets the base from which StopHeard reports progress: with three analyses of 40 items the
        // total is 120 and the third starts at 80.
        itemsAnalysed_ = k * analysed;
        (this->*chosen[static_cast<std::size_t>(k)])();
        // An analysis that heard Stop has returned early, so it is not counted: k is the number
        // completed before it.
        if (stopHeard_)
            return stopped(k);
    }
}

Reliability::PollScope::PollScope(Reliability& dialog, WorkPoll& asking) : dialog_(dialog)
{
    dialog_.stepAsking_ = &asking;
    dialog_.stopHeard_ = false;
}

// Analyses after the run go without its poll, and a Stop it heard does not
// reach them.
Reliability::PollScope::~PollScope()
{
    dialog_.stepAsking_ = nullptr;
    dialog_.stopHeard_ = false;
}

// Once a stop is heard the answer stays true without asking again, so nested loops can all leave
// on it. Outside a PollScope there is no poll and the answer is false. The poll receives the terms
// of the current step and the items finished before it.
bool Reliability::StopHeard(std::int64_t terms)
{
    if (!stopHeard_ && stepAsking_ && stepAsking_->Ask(terms, itemsAnalysed_))
        stopHeard_ = true;
    return stopHeard_;
}

void Reliability::StepwiseElimination(int steps, int criterion)
{
    // A negative count runs no step.
    int s = std::max(steps, 0);
    // s shrinks when the user ends the elimination early; total keeps the planned number for the
    // stop message and the progress base.
    const int total = s;
    std::vector<int> deleted(s, -1);
    std::vector<double> alphas(s, 0.0);
    ignoreSuggestions_ = 0;
    const long m = sheet_->Store().GetNumColumns();
    bool worseQuestionDeclined = false;
    auto* stepsEdit = dynamic_cast<platform::Edit*>(ChildWithId(kSteps));
    // Each step analyses every pair of items over every row: a long
    // elimination shows its progress with Stop. Stop there or on the dialog
    // ends it without the summary, saying how many steps were done. The
    // analysis after the steps counts as one step more.
    const double items = static_cast<double>(m);
    const double work = static_cast<double>(s) * items * items * sheet_->Store().GetNumRows();
    RepetitionProgress progress(this, "Stepwise Elimination...", s + 1, work >= 2e7);
    const ProgressPoll poll = progress.AsPoll();
    const int analysed = std::max(std::min(ItemCount(), kMaxItems), 1);  // items of one analysis
    WorkPoll asking(poll, static_cast<std::int64_t>(s + 1) * analysed);
    PollScope scope(*this, asking);
    const auto stopped = [this](long long done, long long of) {
        gStopRequested = 0;
        Append(StoppedRunText(done, of, "steps") + "\r\n");
    };
    for (int i = 0; i < s; ++i) {
        PumpMessages();
        if (StopRequested() || !progress.Continue(i))
            return stopped(i, total);
        itemsAnalysed_ = static_cast<long long>(i) * analysed;
        // Steps print once fewer than 100 columns would be left. With 102 columns, steps 0 to 2
        // are silent (102, 101, 100) and step 3 is the first to print (99). The step number is
        // subtracted even if a step removed nothing.
        const bool print = m - i < 100;
        const int g = ItemAnalysis(criterion, print ? 1 : 0);
        if (stopHeard_)
            return stopped(i, total);
        // g is the zero-based item to remove, and -1 means that there is none; deleted[i] then
        // keeps its -1.
        if (g != -1 && g <= m) {
            // Deselecting the entry is what carries the removal into later steps, since
            // InitItemArrays takes the included items from this list while the list is in use.
            inclusionList_->SetSel(g, false);
            deleted[i] = g;
        }
        // Alpha is computed and compared for criterion 1 alone; under the others alphas keeps its
        // zeros, and the summary prints 0 beside the names.
        if (criterion == 1) {
            const double a = CronbachAlpha(0, 2);
            if (stopHeard_)
                return stopped(i, total);
            alphas[i] = a;
            // A gain of up to 0.0001 counts as no improvement: after 0.8200, a value of 0.8201 or
            // less is open to the question, while 0.8202 is not. Silent steps do not ask, and step
            // 0 has nothing to compare with.
            if (print && i > 0 && a <= alphas[i - 1] + 0.0001 &&
                platform::MessageBox(this, "Stop? No improvement.", "Question?",
                                     platform::MB_YESNO | platform::MB_ICONQUESTION) == platform::IDYES)
                s = i;
            // This question is also asked in silent steps. One No holds for the rest of the run,
            // whereas the question above can return at each step.
            if (i > 0 && !worseQuestionDeclined && a < alphas[i - 1]) {
                if (platform::MessageBox(this, "Stop? Alpha becomes worse.", "Question?",
                                         platform::MB_YESNO | platform::MB_ICONQUESTION) == platform::IDYES)
                    s = i;
                else
                    worseQuestionDeclined = true;
            }
        }
        // The field counts down the steps left. The loop is not affected, because Start read the
        // number before the run began.
        stepsEdit->SetText(Format("%i", s - i));
    }
    // Leaves the final step count in the field, so pressing Start again would plan that many
    // steps.
    stepsEdit->SetText(Format("%i", s));
    // Uses total rather than s, so the closing analysis takes the last share of the progress even
    // after an early end: with 3 planned steps of 40 items it starts at 120 of 160.
    itemsAnalysed_ = static_cast<long long>(total) * analysed;
    // The returned suggestion is ignored, so this closing analysis removes no further item.
    ItemAnalysis(0, 1);
    if (stopHeard_)
        return stopped(s, s);
    static const char* const kHeadings[] = {
        "\r\nDelted for optimizing Alpha\r\n", "\r\nDelted for optimizing KS\r\n",
        "\r\nDelted for optimizing Validity\r\n", "\r\nDelted for optimizing Intercorrelation\r\n"};
    // Codes 1 to 4 map to entries 0 to 3; any other code gets no heading, and the list of steps
    // follows all the same.
    if (criterion >= 1 && criterion <= 4)
        Append(kHeadings[criterion - 1]);
    for (int i = 0; i < s; ++i) {
        // A step that deleted nothing lists "-".
        const std::string name = deleted[i] >= 0 ? ColumnName(deleted[i] + 1) : "-";
        Append(Format("%s\t%g\r\n", name.c_str(), alphas[i]));
    }
    Append("\r\n");
    CronbachAlpha(1, 2);
    // The summary has already been written here, so a stop during the last alpha just adds its
    // note with all steps counted as done.
    if (stopHeard_)
        stopped(s, s);
}
