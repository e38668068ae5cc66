/*
 * Puts together the program's working area and turns menu commands into work on the sheet and the
 * report. The constructor creates the child windows, then the context that lends the built-in
 * statistics their data, and only then registers those commands and the other command families.
 * SetupWindow shows the sheet and settles the options; EvSize lays the children out afterwards.
 * The time-series and save handlers pass columns between the sheet's store and files through the
 * shared gMainInput. Long runs hold a BusyGuard, and commands registered as Refused do not start
 * while one is held.
 */
#include "app/TKq7Window.h"

#include <cstdio>
#include <string>

#include "app/OrdinalCountDialog.h"
#include "app/builtin_commands.h"
#include "app/chaid_commands.h"
#include "app/inference_commands.h"
#include "app/survival_commands.h"
#include "app/companion_program.h"
#include "app/complexity_dialog_commands.h"
#include "app/dimension_dialog_commands.h"
#include "app/graph_commands.h"
#include "app/main_command_table.h"
#include "app/main_window_analyses.h"
#include "app/logistic_power_simulation.h"
#include "app/sheet_scaling.h"
#include "app/ordinal_pattern_count.h"
#include "generators/CreateTimeSeries.h"
#include "numeric/THtmlWindow.h"
#include "numeric/TOutput.h"
#include "numeric/message_pump.h"
#include "numeric/stopped_run_note.h"
#include "platform/busy_guard.h"
#include "platform/messages.h"
#include "platform/questions.h"
#include "platform/scroll_bar.h"
#include "platform/wait_cursor.h"
#include "scaling/reliability/Reliability.h"
#include "script/Syntax.h"
#include "sheet/DateienZusammen.h"
#include "sheet/SeriesTextWriter.h"
#include "sheet/THexdraVer6Window.h"
#include "sheet/TTalmoStatic.h"
#include "sheet/ZerlegeText.h"
#include "sheet/column_store.h"
#include "sheet/marked_columns.h"
#include "sheet/sheet_toolkit_binding.h"

// The first four vectors are also lent by reference to the built-in commands through
// MainWorkVectors. A built-in command may therefore overwrite what a file command left here, so
// each handler must fill a vector before it reads it. gMainCriterion is not part of that block.
Series gMainInput;
Series gMainResult;
Series gMainListA;
Series gMainListB;
Series gMainCriterion;

namespace {

constexpr int kCmScrollToNewColumn = 11365;
constexpr int kCmNeverInsertIntoSame = 11364;
constexpr int kCmEchoAsScript = 11366;
constexpr int kCmGermanDecimal = 40003;
constexpr int kCmOpenTimeSeries = 11163;
constexpr int kCmSaveTimeSeries = 11401;
constexpr int kCmSaveColumn = 11268;
constexpr long kSaveColumnValuesPerRow = 3;

}  // namespace

// seriesFiles_ receives the addresses of seriesQuestions_ and seriesProgress_. Members are built
// in the order of their declaration in the class, so these two must stay declared before it; they
// are then also destroyed after it.
TKq7Window::TKq7Window(platform::Window* parent, const std::string& argument, const std::string& title)
    : platform::Window(parent, title),
      workspace_(std::make_unique<TDataVerwaltenNew>(this, nullptr)),
      selectionWorkspace_(std::make_unique<TDataVerwaltenNew>(nullptr, nullptr)),
      argument_(argument),
      seriesQuestions_(ToolkitSheetQuestions(this)),
      seriesProgress_(ProgressDialogFor(this)),
      seriesFiles_(std::make_unique<SeriesFileHelper>(&seriesQuestions_, &seriesProgress_))
{
    SetBkgndColor(platform::Color(212, 208, 200));

    // The order counts: the report buffer is given its view, and the script editor is given both
    // the report and the sheet, so each must exist before the object that takes it.
    sheet_ = new THexdraVer6Window(this, this);
    reportView_ = new THtmlWindow(this);
    report_ = new TOutput(reportView_, this, TOutput::kControlId);
    report_->MoveWindow(505, 517, 504, 20, false);
    scriptEditor_ = new Syntax(report_, sheet_, this, Syntax::kControlId, "", 5, 517, 505, 175, 0, true);
    // Only a starting position; EvSize moves the bar to the right edge of the client area.
    scrollBar_ = new platform::ScrollBar(this, kScrollBarId, 2657, 51, kScrollBarWidth, 390, false);

    auto& t = Responses();
    t.OnSize([this](int type, platform::Size size) { EvSize(type, size); });
    t.OnVScroll([this](int code, int pos, platform::Window* bar) { EvVScroll(code, pos, bar); });

    using platform::BusyPolicy;
    // The option handlers only flip a flag and pass it on, so they are registered without
    // BusyPolicy::Refused, unlike the commands that start an analysis.
    t.Command(kCmScrollToNewColumn, this, &TKq7Window::CmScrollToNewColumn);
    t.Command(kCmNeverInsertIntoSame, this, &TKq7Window::CmNeverInsertIntoSame);
    t.Command(kCmEchoAsScript, this, &TKq7Window::CmEchoAsScript);
    t.Command(kCmGermanDecimal, this, &TKq7Window::CmGermanDecimal);
    for (int id : {kCmScrollToNewColumn, kCmNeverInsertIntoSame, kCmEchoAsScript, kCmGermanDecimal})
        t.Enabler(id, this, &TKq7Window::CeOptions);

    t.Command(40001, this, &TKq7Window::CmNewReport, BusyPolicy::Refused);
    t.Command(23510, this, &TKq7Window::CmClearWorkVectors);
    t.Command(11473, this, &TKq7Window::CmClearSelection, BusyPolicy::Refused);
    // Says so in a message box when the companion program is not found.
    t.Command(11249, this, &TKq7Window::CmStartVornix, BusyPolicy::Refused);
    t.Command(11411, this, &TKq7Window::CmOrdinalPatternCount, BusyPolicy::Refused);
    t.Command(40020, this, &TKq7Window::CmIgnore);
    t.Command(kCmOpenTimeSeries, this, &TKq7Window::CmOpenTimeSeries, BusyPolicy::Refused);
    t.Command(kCmSaveTimeSeries, this, &TKq7Window::CmSaveTimeSeries, BusyPolicy::Refused);
    t.Command(kCmSaveColumn, this, &TKq7Window::CmSaveColumn, BusyPolicy::Refused);
    // F3 with the focus outside the sheet: the sheet goes on with its last search.
    t.Command(THexdraVer6Window::CmSearchNextId, [this] { sheet_->CmSearchNext(); }, BusyPolicy::Refused);
    t.Command(11205, [this] { ZerlegeText(this).Execute(); }, BusyPolicy::Refused);
    t.Command(11396, [this] {
        DateienZusammen(
            this, [](Series& s, const ProgressPoll& poll) { return SortingKernels::Sort(s, 3, poll); }, report_)
            .Execute();
    }, BusyPolicy::Refused);

    // Guard and wait cursor are locals of the handler, so both end when it returns, and also when
    // the run throws.
    t.Command(11347, [this] {
        platform::BusyGuard busy;
        platform::WaitCursor wait;
        LogisticPowerSimulation::RunAll(*report_);
    }, BusyPolicy::Refused);
    t.Command(11349, [this] {
        platform::BusyGuard busy;
        platform::WaitCursor wait;
        SheetScaling::Run(sheet_->Store(), *report_);
    }, BusyPolicy::Refused);
    t.Command(11259, [this] {
        auto* generator = new CreateTimeSeries(this, sheet_, report_);
        generator->Create();
        generator->ShowWindow(platform::SW_SHOW);
    }, BusyPolicy::Refused);
    // A new reliability dialog each time; several may be open at once.
    t.Command(11197, [this] {
        auto* dialog = new Reliability(sheet_, this);
        if (dialog->Create())
            dialog->ShowWindow(platform::SW_SHOW);
    }, BusyPolicy::Refused);

    for (const WaitingCommand& c : WaitingMainCommands())
        t.Enabler(c.id, this, &TKq7Window::CeWaiting);

    // Built-in statistics and column transforms.
    selection_ = std::make_unique<AnalysisSelection>();
    // MainWorkVectors holds references, so the built-in commands work on the global vectors
    // themselves and not on copies. The context below refers to the objects behind selection_ and
    // workVectors_, so both must be created before it. Its echo callback reads echoAsScript_ at
    // the time of the call, so a change of the option counts from the next command on, without
    // rebuilding the context.
    workVectors_ = std::make_unique<MainWorkVectors>(MainWorkVectors{gMainInput, gMainResult, gMainListA, gMainListB});
    BuiltinContext context{sheet_->Store(), *report_, *workspace_, *selection_, *workVectors_, this,
                           [this] { return echoAsScript_ != 0; },
                           [this](const std::string& text) { scriptEditor_->AppendAtEnd(text); }};
    builtin_ = std::make_unique<BuiltinCommands>(context, sheet_);
    // The id is captured by value; a reference to the loop variable would be dead by the time the
    // command arrives.
    for (int id : BuiltinCommands::CommandIds())
        t.Command(id, [this, id] { builtin_->Run(id); }, BusyPolicy::Refused);
    RegisterInferenceCommands(*this);
    RegisterSurvivalCommands(*this);
    RegisterChaidCommands(*this);
    RegisterComplexityDialogCommands(*this);
    RegisterDimensionDialogCommands(*this);
    RegisterGraphCommands(*this);
    RegisterMainWindowAnalyses(*this);

    // A command that arrives while an analysis runs is refused; the sheet's
    // status line says why.
    platform::BusyGuard::SetRefusalNotice([this] { sheet_->TopLabel().SetText(kBusyRefusalText); });
}

// The refusal notice captures this window and uses sheet_, so it is withdrawn before anything else
// goes. The unique_ptr members are released only after this body has run, in reverse order of
// declaration: builtin_ goes before the selection block and the work vectors it refers to.
TKq7Window::~TKq7Window()
{
    // The children go while this window (the sheet's host, the report's
    // parent) is still whole: the buffer before its view, the sheet before
    // the scroll bar it drives.
    platform::BusyGuard::SetRefusalNotice(nullptr);
    Destroy();
    delete report_;
    delete scriptEditor_;
    delete sheet_;
    delete reportView_;
    delete scrollBar_;
}

void TKq7Window::SetupWindow()
{
    platform::Window::SetupWindow();
    scrollBar_->SetRange(1, 100, true);
    const platform::Rect client = GetClientRect();
    sheet_->ShowWindow(platform::SW_SHOWDEFAULT);
    // The height of 517 holds only until the first EvSize for a restored window, which sets the
    // band to kSheetBandHeight.
    sheet_->MoveWindow(5, 0, client.right, 517, false);
    FocusSheet();
    scriptEditor_->SetFont("Arial", 13, 400, true);
    // "-" stands for no argument; two characters are never a file.
    if (argument_.size() >= 3)
        sheet_->LoadWorkSheet(argument_, 0, 0);
    // These calls flip the options, so the initial values in the class are the opposite of what
    // the user starts with. Scroll to new column goes from 1 to 0, never insert into same from 0
    // to 1, echo as script from 1 to 0 and German decimal from 0 to 1. The calls also hand the
    // resulting state to the sheet and the report. Whoever changes a default must change the
    // initial value the opposite way.
    CmScrollToNewColumn();
    CmNeverInsertIntoSame();
    CmEchoAsScript();
    CmGermanDecimal();
}

void TKq7Window::Paint(platform::DC&, bool, const platform::Rect&) {}

void TKq7Window::FocusSheet() { sheet_->FocusEditor(); }

platform::ScrollBar* TKq7Window::SheetVerticalScrollBar() { return scrollBar_; }

// The title belongs to the parent. TSDIDecFrame creates this window with a null parent, so without
// the test an early call would go through a null pointer.
void TKq7Window::SetFrameTitle(const std::string& title)
{
    if (Parent())
        Parent()->SetWindowText(title);
}

TOutput* TKq7Window::SheetReport() { return report_; }

// Other size types leave the layout as it is. With a client area of 1005 by 700, half is (1005 -
// 5) / 2 = 500 and lower is 700 - 490 = 210: the editor covers x 5 to 505, the report view 505 to
// 1005, both 210 high, and the scroll bar starts at 1005 - 23 = 982.
void TKq7Window::EvSize(int sizeType, platform::Size)
{
    if (sizeType != platform::SIZE_RESTORED)
        return;
    const platform::Rect client = GetClientRect();
    const int w = client.Width();
    const int h = client.Height();
    scrollBar_->MoveWindow(w - kScrollBarWidth, 51, kScrollBarWidth, 390);
    scrollBar_->Invalidate(true);
    const int half = (w - 5) / 2;
    const int lower = h - kSheetBandHeight;
    scriptEditor_->MoveWindow(5, kSheetBandHeight, half, lower);
    // The buffer gets height 0, so it stays out of sight at the place where its view is shown.
    report_->MoveWindow(half + 5, kSheetBandHeight, half, 0, false);
    reportView_->MoveWindow(half + 5, kSheetBandHeight, half, lower, true);
    // The band height is constant, so after the first pass only a new width gets in here. A change
    // of height alone thus neither moves the sheet nor takes the focus away from the editor. The
    // remembered sizes start at 0, which makes the first pass certain.
    if (lastSheetWidth_ != w || lastSheetHeight_ != kSheetBandHeight) {
        sheet_->MoveWindow(2, 0, w - 24, kSheetBandHeight);
        FocusSheet();
        lastSheetWidth_ = w;
        lastSheetHeight_ = kSheetBandHeight;
    }
}

// The bar is a child of this window and not of the sheet, so its messages arrive here and are
// handed on to the sheet.
void TKq7Window::EvVScroll(int scrollCode, int thumbPos, platform::Window*)
{
    sheet_->EvVScroll(scrollCode, thumbPos);
    scrollBar_->Invalidate(true);
}

// Sends both flags together, so the sheet gets the complete state whichever option was flipped.
// The echo option is not among them; it is read here and through the built-in context.
void TKq7Window::PassSheetFlags() { sheet_->SetNewColumnMode(scrollToNewColumn_, neverInsertIntoSame_); }

void TKq7Window::CmScrollToNewColumn()
{
    scrollToNewColumn_ = !scrollToNewColumn_;
    PassSheetFlags();
}

void TKq7Window::CmNeverInsertIntoSame()
{
    neverInsertIntoSame_ = !neverInsertIntoSame_;
    PassSheetFlags();
}

void TKq7Window::CmEchoAsScript()
{
    echoAsScript_ = !echoAsScript_;
    PassSheetFlags();
}

void TKq7Window::CmGermanDecimal()
{
    germanDecimal_ = !germanDecimal_;
    report_->SetDecimalComma(germanDecimal_ != 0);
}

// One enabler serves all the option ids and picks the flag by id. Any other id returns before its
// menu item is enabled or checked.
void TKq7Window::CeOptions(platform::CommandEnabler& ce)
{
    int value = 0;
    switch (ce.GetId()) {
    case kCmScrollToNewColumn: value = scrollToNewColumn_; break;
    case kCmNeverInsertIntoSame: value = neverInsertIntoSame_; break;
    case kCmEchoAsScript: value = echoAsScript_; break;
    case kCmGermanDecimal: value = germanDecimal_; break;
    default: return;
    }
    ce.Enable(true);
    ce.SetCheck(value ? platform::BF_CHECKED : platform::BF_UNCHECKED);
}

void TKq7Window::CeWaiting(platform::CommandEnabler& ce) { ce.Enable(false); }

void TKq7Window::CmNewReport()
{
    report_->NewReport();
}

void TKq7Window::CmClearWorkVectors()
{
    gMainInput.clear();
    gMainResult.clear();
    gMainListA.clear();
}

void TKq7Window::CmClearSelection()
{
    sheet_->SetSelectionActive(0);
    SendCtrlEnd(*report_);
    report_->Heading("All data in use. Selection is cancelled now!");
}

// An empty message means there is nothing to tell the user, so no box appears.
void TKq7Window::CmStartVornix()
{
    const std::string message = CompanionStartMessage(StartCompanionProgram("Vornix"));
    if (!message.empty())
        platform::MessageBox(this, message, "OWLCMD", platform::MB_OK);
}

// The count runs inside this call and stays responsive by pumping messages from its progress
// callback. The guard keeps a second Refused command from starting meanwhile, and the stop flag is
// reset first so that an earlier Stop does not end this run at once.
void TKq7Window::CmOrdinalPatternCount()
{
    platform::BusyGuard busy;
    gStopRequested = 0;
    auto* progress = new OrdinalCountDialog(this);
    // The user may close the window while messages are pumped. The object must survive that,
    // because the callback still uses it; it is deleted by hand after the run.
    progress->SetDeleteOnClose(false);
    progress->Create();
    progress->ShowWindow(platform::SW_SHOW);

    SendCtrlEnd(*report_);
    // The count writes no heading; its note on a stop gets the progress window's.
    const StoppedRunHeading heading(report_, progress->GetCaption());
    const OrdinalCountResult result = OrdinalPatternCounter().Run(
        [this](int) { report_->AppendText("Starten ...\r\n"); },
        [progress](double share) {
            // The share runs as a fraction and is cut to whole percent, so 0.257 gives 25. Pumping
            // before the query lets a click on Stop take effect in this same step; returning true
            // asks the count to end.
            progress->SetPosition(static_cast<int>(share * 100));
            PumpMessages();
            return StopRequested();
        });
    progress->Destroy();
    delete progress;

    if (result.stopped) {
        report_->OpenStoppedRunSection();
        report_->AppendText("\r\nCount stopped before its end; no result.\r\n");
        return;
    }
    char text[128];
    std::snprintf(text, sizeof text, "\r\nResult: %.15g\r\n%i\r\n", result.distinctCodes, result.endedEarly);
    report_->AppendText(text);
}

// The vector is emptied first so that no values of an earlier command remain. A file that was read
// but holds no values gives a warning and adds no column.
void TKq7Window::CmOpenTimeSeries()
{
    gMainInput.clear();
    if (!seriesFiles_->OpenTimeSeriesFile(gMainInput))
        return;  // cancelled, or the reader said why
    if (gMainInput.empty())
        seriesQuestions_.Warn("File is empty. Sorry.");
    else
        sheet_->Store().AddColumn(gMainInput, nullptr, 0);
}

// The checks build on each other: after the first two, exactly one column is marked, so
// GetMarkedColumns reads that column alone and marked[0] below is valid. On true, gMainInput holds
// at least one value.
bool TKq7Window::LoadSingleMarkedColumn()
{
    ColumnStore& store = sheet_->Store();
    const std::vector<long> marked = MarkedColumns(store);
    if (marked.size() >= 2) {
        platform::MessageBox(this, "Too many columns selected!", "Warning", platform::MB_OK | platform::MB_ICONWARNING);
        return false;
    }
    if (NothingMarked(static_cast<long>(marked.size()), this))
        return false;
    store.GetMarkedColumns(gMainInput);
    if (!gMainInput.empty())
        return true;
    MarkedColumnsLeftOut leftOut;
    leftOut.Empty(store.GetColumnName(marked[0]));
    leftOut.Say(this);
    return false;
}

void TKq7Window::CmSaveTimeSeries()
{
    if (!LoadSingleMarkedColumn())
        return;
    // The script lines are written before the save, so they appear even if the user then gives up
    // in the file dialog. The two -1 for the data points match the arguments of the call below.
    if (echoAsScript_)
        scriptEditor_->AppendAtEnd("Saving\r\n"
                                   "??  Dataset Number (saving)\r\n"
                                   "??  File Name (-1 = Dialog)\r\n"
                                   "-1  first data point\r\n"
                                   "-1  last data point\r\n");
    SaveSeriesAsText(gMainInput, -1, -1, seriesQuestions_);
}

void TKq7Window::CmSaveColumn()
{
    if (LoadSingleMarkedColumn())
        SaveColumnText(gMainInput, kSaveColumnValuesPerRow, seriesQuestions_);
}

// The count goes up only at marked columns, and the table is 0-based while column numbers start at
// 1. With columns 2, 5 and 6 marked, n = 2 passes column 2 as the first and returns 5; n = 4
// returns 0. An n of 0 or less also gives 0, because the count is at least 1 when it is compared.
long TKq7Window::GetMarkedColumnByNumber(long n) const
{
    ColumnStore& store = SheetColumnStore();
    const long columns = store.GetNumColumns();
    const ColumnRecord* records = store.ColumnTable();
    long found = 0;
    for (long c = 1; c <= columns; ++c)
        if (records[c - 1].Marked && ++found == n)
            return c;
    return 0;
}
