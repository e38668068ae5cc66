#pragma once
// The Lyapunov dialog (50005): the largest Lyapunov exponent of the picked
// series by one of three methods chosen on the note tab ("Wolf" fixed
// evolution, "Rosenstein" nearest-neighbour divergence, "Kantz"
// neighbourhood divergence), once over the whole series or in moving
// windows that become the sheet columns "LLE(e)" and "LLE(2)".
//
// The series, the divergence curve and the pointwise values belong to each
// dialog, so closing one dialog never empties another's.

#include <memory>
#include <string>

#include "numeric/series.h"
#include "platform/dialog.h"

class TDataVerwaltenNew;
class TOutput;
class THexdraVer6Window;
class TVariableListBox;

namespace platform {
class NoteTab;
class Static;
}  // namespace platform

struct LyapunovSettings {
    int dimension = 0;
    int delay = 0;
    int theilerWindow = 0;
    int evolution = 0;
    double minimumSeparation = 0;
    double maximumSeparation = 0;
    double maximumOrientation = 0;
    int spacing = 0;
    int minimumScaling = 0;
    int maximumScaling = 0;
    double minimumCorrelation = 0;
    double stopAbove = 0;
    double stopBelow = 0;
    int suppressFirstSection = 0;
    int oneSectionOnly = 0;
    int resolution = 0;
    double timePerIteration = 1;
    int windowWidth = 0;
    int windowStep = 0;
    int n = 0;
};

class Lyapunov : public platform::Dialog {
public:
    static constexpr int kResourceId = 50005;
    enum Method { kWolf = 0, kRosenstein = 1, kKantz = 2 };

    Lyapunov(platform::Window* parent, THexdraVer6Window* sheet, TOutput* report);
    ~Lyapunov() override;

    void SetupWindow() override;
    bool CanClose() override;
    void CmCancel() override;

    // Settings from the edits and the picked series; 1 on success, 0 at the
    // first failing field, said in a message. Only the fields the chosen
    // method reads (in moving windows when pointwise) are judged.
    int ReadSettings(LyapunovSettings& s, bool pointwise = false);
    // Whether the chosen method reads the field with this id: what its tab
    // shows, except the Theiler window of Kantz's moving windows.
    bool MethodReads(int id, bool pointwise) const;
    void ShowLleTable(double value, double timePerIteration);

    void CmCalculateLle();
    void CmCalculatePointwise();
    void CmCalculateMutual();
    void CmAutomaticSettings();
    void CmShowSlope();
    void CmShowPointwise();
    void CmStop();
    void ShowTabPage();

    Method ChosenMethod() const { return method_; }
    bool Running() const { return running_; }
    const Series& SlopeCurve() const { return slopeCurve_; }
    const Series& Pointwise() const { return pointwise_; }

private:
    void EnableControls(bool enable);
    bool StartCalculation(LyapunovSettings& s, bool pointwise);
    bool LoadPicked();
    bool FillMissing();
    void SettingsTable(const LyapunovSettings& s);
    double RunMethod(const LyapunovSettings& s, Series& series, double& correlation, bool single);

    THexdraVer6Window* sheet_;
    TOutput* report_;
    TVariableListBox* variables_;
    platform::NoteTab* tabs_;
    platform::Static* position_;
    platform::Static* statistics_;
    platform::Static* factor_;
    Method method_ = kWolf;
    bool pointwiseRunning_ = false;
    bool running_ = false;

    Series input_;
    Series slopeCurve_;
    Series pointwise_;
    Series pointwiseSource_;
    Series pointwiseShown_;
    // Last, so that it goes first: its graph shows the vectors above.
    std::unique_ptr<TDataVerwaltenNew> workspace_;
};
