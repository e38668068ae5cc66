#include "app/TKq7Window.h"

#include <string>

#include "app/OrdinalCountDialog.h"
#include "app/companion_program.h"
#include "app/main_command_table.h"
#include "app/ordinal_pattern_count.h"
#include "numeric/THtmlWindow.h"
#include "numeric/TOutput.h"
#include "numeric/message_pump.h"
#include "platform/busy_guard.h"
#include "platform/messages.h"
#include "platform/questions.h"
#include "platform/scroll_bar.h"
#include "script/Syntax.h"
#include "sheet/column_store.h"
#include "sheet/worksheet_files.h"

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

// Binds the store's questions to the toolkit's message boxes and file
// dialogs.
SheetQuestions& StoreQuestions()
{
    static SheetQuestions questions = [] {
        SheetQuestions q;
        q.warn = [](const std::string& text, const std::string& caption) {
            platform::MessageBox(nullptr, text, caption, platform::MB_OK | platform::MB_ICONWARNING);
        };
        q.askYesNo = [](const std::string& text, const std::string& caption) {
            return platform::MessageBox(nullptr, text, caption, platform::MB_YESNO | platform::MB_ICONQUESTION) ==
                   platform::IDYES;
        };
        q.chooseFile = [](const SheetFileDialog& d) -> std::optional<std::string> {
            platform::FileDialogData data;
            data.title = d.title;
            data.filter = d.filter;
            data.defaultExtension = d.defaultExtension;
            data.fileName = d.initialFile;
            const bool chosen =
                d.save ? platform::GetSaveFileName(nullptr, data) : platform::GetOpenFileName(nullptr, data);
            if (!chosen)
                return std::nullopt;
            return data.fileName;
        };
        return q;
    }();
    return questions;
}

}  // namespace

TKq7Window::TKq7Window(platform::Window* parent, const std::string& argument, const std::string& title)
    : platform::Window(parent, title),
      workspace_(std::make_unique<TDataVerwaltenNew>(nullptr, nullptr)),
      selectionWorkspace_(std::make_unique<TDataVerwaltenNew>(nullptr, nullptr)),
      argument_(argument)
{
    SetBkgndColor(platform::Color(212, 208, 200));

    sheet_ = new platform::Window(this, "PLAN");
    reportView_ = new THtmlWindow(this);
    report_ = new TOutput(reportView_, this, TOutput::kControlId);
    report_->MoveWindow(505, 517, 504, 20, false);
    scriptEditor_ = new Syntax(report_, nullptr, this, Syntax::kControlId, "", 5, 517, 505, 175, 0, true);
    scrollBar_ = new platform::ScrollBar(this, kScrollBarId, 2657, 51, kScrollBarWidth, 390, false);

    auto& t = Responses();
    t.OnSize([this](int type, platform::Size size) { EvSize(type, size); });
    t.OnVScroll([this](int code, int pos, platform::Window* bar) { EvVScroll(code, pos, bar); });

    using platform::BusyPolicy;
    t.Command(kCmScrollToNewColumn, this, &TKq7Window::CmScrollToNewColumn);
    t.Command(kCmNeverInsertIntoSame, this, &TKq7Window::CmNeverInsertIntoSame);
    t.Command(kCmEchoAsScript, this, &TKq7Window::CmEchoAsScript);
    t.Command(kCmGermanDecimal, this, &TKq7Window::CmGermanDecimal);
    for (int id : {kCmScrollToNewColumn, kCmNeverInsertIntoSame, kCmEchoAsScript, kCmGermanDecimal})
        t.Enabler(id, this, &TKq7Window::CeOptions);

    t.Command(40001, this, &TKq7Window::CmNewReport, BusyPolicy::Refused);
    t.Command(23510, this, &TKq7Window::CmClearWorkVectors);
    t.Command(11473, this, &TKq7Window::CmClearSelection, BusyPolicy::Refused);
    t.Command(11249, this, &TKq7Window::CmStartVornix);
    t.Command(11411, this, &TKq7Window::CmOrdinalPatternCount, BusyPolicy::Refused);
    t.Command(40020, this, &TKq7Window::CmIgnore);

    for (const WaitingCommand& c : WaitingMainCommands())
        t.Enabler(c.id, this, &TKq7Window::CeWaiting);

    ColumnStore& store = SheetColumnStore();
    if (!store.Questions())
        store.SetQuestions(&StoreQuestions());
    // The frame's title carries the sheet's state.
    storeToken_ = store.Subscribe([this](const SheetChange& change) {
        if (change.kind == SheetChangeKind::Title && Parent())
            Parent()->SetWindowText(change.text);
    });
}

TKq7Window::~TKq7Window()
{
    SheetColumnStore().Unsubscribe(storeToken_);
    if (SheetColumnStore().Questions() == &StoreQuestions())
        SheetColumnStore().SetQuestions(nullptr);
    Destroy();
}

void TKq7Window::SetupWindow()
{
    platform::Window::SetupWindow();
    scrollBar_->SetRange(1, 100, true);
    const platform::Rect client = GetClientRect();
    sheet_->ShowWindow(platform::SW_SHOWDEFAULT);
    sheet_->MoveWindow(5, 0, client.right, 517, false);
    FocusSheet();
    scriptEditor_->SetFont("Arial", 13, 400, true);
    LoadArgument();
    CmScrollToNewColumn();
    CmNeverInsertIntoSame();
    CmEchoAsScript();
    CmGermanDecimal();
}

void TKq7Window::Paint(platform::DC&, bool, const platform::Rect&) {}

void TKq7Window::LoadArgument()
{
    // "-" stands for no argument; two characters are never a file.
    if (argument_.size() < 3)
        return;
    WorkSheetFiles files(SheetColumnStore());
    files.LoadWorkSheet(argument_, 0, 0);
}

void TKq7Window::FocusSheet() { sheet_->SetFocus(); }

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
    report_->MoveWindow(half + 5, kSheetBandHeight, half, 0, false);
    reportView_->MoveWindow(half + 5, kSheetBandHeight, half, lower, true);
    if (lastSheetWidth_ != w || lastSheetHeight_ != kSheetBandHeight) {
        sheet_->MoveWindow(2, 0, w - 24, kSheetBandHeight);
        FocusSheet();
        lastSheetWidth_ = w;
        lastSheetHeight_ = kSheetBandHeight;
    }
}

void TKq7Window::EvVScroll(int, int, platform::Window*) { scrollBar_->Invalidate(true); }

void TKq7Window::PassSheetFlags() { SheetColumnStore().SetNewColumnMode(scrollToNewColumn_, neverInsertIntoSame_); }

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
    SheetColumnStore().SetSelectionActive(0);
    SendCtrlEnd(*report_);
    report_->Heading("All data in use. Selection is cancelled now!");
}

void TKq7Window::CmStartVornix()
{
    const std::string message = CompanionStartMessage(StartCompanionProgram("Vornix"));
    if (!message.empty())
        platform::MessageBox(this, message, "OWLCMD", platform::MB_OK);
}

void TKq7Window::CmOrdinalPatternCount()
{
    platform::BusyGuard busy;
    gStopRequested = 0;
    auto* progress = new OrdinalCountDialog(this);
    progress->SetDeleteOnClose(false);
    progress->Create();
    progress->ShowWindow(platform::SW_SHOW);

    SendCtrlEnd(*report_);
    const OrdinalCountResult result = OrdinalPatternCounter().Run(
        [this](int) { report_->AppendText("Starten ...\r\n"); },
        [progress](double share) {
            progress->SetPosition(static_cast<int>(share * 100));
            PumpMessages();
            return StopRequested();
        });
    progress->Destroy();
    delete progress;

    if (result.stopped) {
        report_->AppendText("\r\nCount stopped before its end; no result.\r\n");
        return;
    }
    char text[128];
    std::snprintf(text, sizeof text, "\r\nResult: %.15g\r\n%i\r\n", result.distinctCodes, result.endedEarly);
    report_->AppendText(text);
}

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
