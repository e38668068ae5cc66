#pragma once
// The main window: the client of the frame. It holds the work sheet in a
// band across the top, the script editor in the lower left half, the
// report view in the lower right half, an extra scroll bar at the right
// edge of the sheet band and the invisible report buffer; it answers the
// main menu's command table and keeps the program's four options.

#include <memory>
#include <string>

#include "numeric/TDataVerwaltenNew.h"
#include "numeric/series.h"
#include "platform/window.h"
#include "sheet/SeriesFileHelper.h"
#include "sheet/sheet_host.h"

namespace platform {
class ScrollBar;
class CommandEnabler;
}
class THtmlWindow;
class TOutput;
class Syntax;
class THexdraVer6Window;
class BuiltinCommands;
struct AnalysisSelection;
struct MainWorkVectors;

// Work vectors shared by the main window's handlers for the whole run.
extern Series gMainInput;
extern Series gMainResult;
extern Series gMainListA;
extern Series gMainListB;
extern Series gMainCriterion;

class TKq7Window : public platform::Window, public SheetHost {
public:
    static constexpr int kSheetBandHeight = 490;
    static constexpr int kScrollBarId = 112;
    static constexpr int kScrollBarWidth = 23;
    // The status line's word for a command refused while an analysis runs.
    static constexpr const char* kBusyRefusalText = "  An analysis is running. Press Stop or wait until it has ended.";

    TKq7Window(platform::Window* parent, const std::string& argument, const std::string& title);
    ~TKq7Window() override;

    void SetupWindow() override;

    // What the sheet asks of the window that holds it.
    platform::ScrollBar* SheetVerticalScrollBar() override;
    void SetFrameTitle(const std::string& title) override;
    TOutput* SheetReport() override;
    void Paint(platform::DC& dc, bool erase, const platform::Rect& rect) override;

    void EvSize(int sizeType, platform::Size size);
    void EvVScroll(int scrollCode, int thumbPos, platform::Window* bar);

    // Options.
    void CmScrollToNewColumn();
    void CmNeverInsertIntoSame();
    void CmEchoAsScript();
    void CmGermanDecimal();
    void CeOptions(platform::CommandEnabler& ce);
    // Commands waiting for the windows and analyses that do their work.
    void CeWaiting(platform::CommandEnabler& ce);

    // The main window's own commands.
    void CmNewReport();
    void CmClearWorkVectors();
    void CmClearSelection();
    void CmStartVornix();
    void CmOrdinalPatternCount();
    void CmOpenTimeSeries();
    void CmSaveTimeSeries();
    void CmSaveColumn();
    void CmIgnore() {}

    // The n-th marked column (1-based) in column order, or 0 when fewer
    // columns are marked; walks only the columns the store holds.
    long GetMarkedColumnByNumber(long n) const;

    Syntax* ScriptEditor() const { return scriptEditor_; }
    TOutput* Report() const { return report_; }
    THtmlWindow* ReportView() const { return reportView_; }
    THexdraVer6Window* Sheet() const { return sheet_; }
    platform::ScrollBar* ScrollBar() const { return scrollBar_; }
    TDataVerwaltenNew& Workspace() { return *workspace_; }
    // The built-in statistics and column transforms and their selection block.
    BuiltinCommands& Builtin() { return *builtin_; }
    AnalysisSelection& Selection() { return *selection_; }
    const std::string& Argument() const { return argument_; }

    int ScrollToNewColumn() const { return scrollToNewColumn_; }
    int NeverInsertIntoSame() const { return neverInsertIntoSame_; }
    int EchoAsScript() const { return echoAsScript_; }
    int GermanDecimal() const { return germanDecimal_; }

private:
    void PassSheetFlags();
    void FocusSheet();
    // The single marked column into gMainInput; false (after a warning)
    // when two or more columns are marked, none is, or it holds no value.
    bool LoadSingleMarkedColumn();

    std::unique_ptr<TDataVerwaltenNew> workspace_;
    std::unique_ptr<TDataVerwaltenNew> selectionWorkspace_;
    std::unique_ptr<AnalysisSelection> selection_;
    std::unique_ptr<MainWorkVectors> workVectors_;
    std::unique_ptr<BuiltinCommands> builtin_;
    // Child windows; the window tree deletes them with this window.
    THexdraVer6Window* sheet_;
    THtmlWindow* reportView_;
    TOutput* report_;
    Syntax* scriptEditor_;
    platform::ScrollBar* scrollBar_;

    std::string argument_;
    int lastSheetWidth_ = 0;
    int lastSheetHeight_ = 0;
    int scrollToNewColumn_ = 1;
    int neverInsertIntoSame_ = 0;
    int echoAsScript_ = 1;
    int germanDecimal_ = 0;

    // The boxes and dialogs of the series files, owned by this window.
    SheetQuestions seriesQuestions_;
    SheetProgress seriesProgress_;
    std::unique_ptr<SeriesFileHelper> seriesFiles_;
};
