#pragma once
// The D2/KQ7 dialog (50003): correlation dimension D2 with K2 and the
// pointwise dimension KQ7 of the picked series, its test series on the
// "Testing" page, the one-button analysis and the script's automatic mode.
// Each run appends the whole report to "kq7_log.txt" in the data folder and
// writes the settings it used back into the edits.
//
// The series, the last curve, the K2 list of the surrogate tests and the
// graph scratch vectors belong to each dialog, so two open dialogs never
// work on each other's data.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dimension/d2_records.h"
#include "numeric/series.h"
#include "platform/dialog.h"

class TDataVerwaltenNew;
class TOutput;
class THexdraVer6Window;
class TVariableListBox;

namespace platform {
class Button;
class CheckBox;
class Edit;
class NoteTab;
class Static;
}  // namespace platform

class D2Komplett : public platform::Dialog {
public:
    static constexpr int kResourceId = 50003;

    D2Komplett(platform::Window* parent, THexdraVer6Window* sheet, TOutput* report, int resourceId = kResourceId,
               int flag = 1);
    ~D2Komplett() override;

    void SetupWindow() override;
    bool CanClose() override;
    void CmCancel() override;

    // Settings from the controls into s and the picked series into the
    // dialog's series; 1 when complete. quiet 1: fallbacks instead of messages.
    // A run that reads no KQ7 settings (a "D2" run) neither refuses nor
    // judges the fields of the KQ7 page: they take their fallbacks, or stay
    // as typed.
    int ReadSettings(D2Settings& s, int quiet, bool readsKq7Settings = true);
    void WriteSettings(const D2Settings& s);
    void EnableControls(int enable);
    void AppendReportToLog(const std::string& path);

    void CmD2();
    void CmPointwiseD2();
    void CmCalculateMutual();
    void CmAutomatic();
    void CmTestTimeLag();
    void CmTestAccuracy();
    void CmRandomSurrogate();
    void CmFftSurrogate();
    void CmStop();
    void CmLogCorrelationGraph();
    void CmSlope();
    void CmSecondOrderSlope();
    void ShowTabPage();

    // The script's run (method 1 D2, 2 D2 and KQ7, 3 KQ7, else the automatic sequence).
    void RunAutomatic(int column, int method, int embeddingStart, int embeddingEnd, int delay, int surrogate,
                      int spacing, int adjustSpacing, int mode, int flag, int focusPoints, double logLMin,
                      double logLMax, int smoothing);

    const D2SummaryRecord& Summary() const { return summary_; }
    const D2Curve& Curve() const { return curve_; }
    const Series& SeriesUnderAnalysis() const { return series_; }
    bool Idle() const { return idle_ != 0; }
    std::string LogPath() const { return dataFolder_ + "kq7_log.txt"; }
    // Missing-value fill, x-y plot of the graph buttons.
    TDataVerwaltenNew& Workspace() { return *workspace_; }

private:
    enum class TestKind { TimeLag, Accuracy };
    void RunTestSeries(TestKind kind);
    void RunSurrogates(int runType, const char* heading);
    void SettingsTable(const D2Settings& s);
    bool FillMissing();
    void NewRegionArrays(const D2Settings& s);
    D2Result RunD2(D2Settings& s, int runType);
    void RunPointwise(D2Settings& s);
    int ReadInt(int id) const;
    double ReadDouble(int id) const;
    void PutText(int id, const std::string& text);
    void ShowGraph(int which);
    void ShowPlot(const Series& vertical, const int* marks);
    // A warning box owned by the dialog.
    void Warn(const std::string& text);

    THexdraVer6Window* sheet_;
    TOutput* report_;
    TVariableListBox* variables_;
    platform::NoteTab* tabs_;
    platform::Static* status_;
    platform::Button* d2Button_;
    std::vector<platform::Edit*> edits_;
    std::vector<platform::CheckBox*> checks_;

    Series series_;
    D2Curve curve_;
    Series slopeCurve_;
    Series secondSlopeCurve_;
    Series k2List_;
    D2SummaryRecord summary_;
    std::vector<double> logLMinPerDim_;
    std::vector<double> logLMaxPerDim_;
    int perDimCount_ = 0;
    std::string dataFolder_;
    int idle_ = 1;
    int storedFlag_ = 1;
    // While the script's automatic sequence runs: its prepared series, used
    // in place of the column read again from the sheet.
    std::optional<Series> pinnedSeries_;
    std::string pinnedNames_;
    // Last, so that it goes first: its plot reads the vectors above.
    std::unique_ptr<TDataVerwaltenNew> workspace_;
};
