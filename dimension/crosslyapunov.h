#pragma once
// The cross Lyapunov dialog (50343, "Cross LLE"): focus points of some rows
// take their nearest delay vector among reference rows of other cases; the
// log mean distance per step becomes the column "distance(<names>)" and its
// slope the report line. Random or phase-randomised surrogates of the
// series, or bootstrap draws of the neighbour pairs, repeat the estimate
// and add the columns "Surro"/"Surro_R" or "boot".
// The vectors belong to each dialog.

#include <memory>
#include <string>

#include "dimension/cross_divergence.h"
#include "numeric/series.h"
#include "platform/dialog.h"

class TDataVerwaltenNew;
class TOutput;
class THexdraVer6Window;
class TVariableListBox;

struct CrossLleSettings {
    CrossDivergenceSettings divergence;
    int minimumScaling = 0;
    int n = 0;
    int samples = 0;
    int timeColumn = 1;
    int caseColumn = 2;
    bool randomSurrogates = false;
    bool fftSurrogates = false;
    bool withinCases = false;
    std::string names;
    bool separationGiven = false;  // the edit held a number above 0
};

class crosslyapunov : public platform::Dialog {
public:
    static constexpr int kResourceId = 50343;

    crosslyapunov(platform::Window* parent, THexdraVer6Window* sheet, TOutput* report);
    ~crosslyapunov() override;

    void SetupWindow() override;
    bool CanClose() override;

    // 1 with the settings and the picked series loaded; 0 at the first
    // failing field (a missing one silently, an impossible one said).
    int ReadSettings(CrossLleSettings& s);

    void CmCalculateClle();
    void CmCalculateMutual();
    void CmStop();

    bool Running() const { return running_; }

private:
    void EnableControls(bool enable);
    void Calculate(CrossLleSettings& s);
    void RunPlain(CrossLleSettings& s);
    void RunSurrogates(CrossLleSettings& s);
    void RunBootstrap(CrossLleSettings& s);
    bool MakeSurrogate(const CrossLleSettings& s);
    CrossSlope Fit(const Series& curve, int from) const;
    void AddColumn(const Series& values, const std::string& name);

    THexdraVer6Window* sheet_;
    TOutput* report_;
    TVariableListBox* variables_;
    bool running_ = false;
    Series series_;
    Series times_;
    Series cases_;
    std::unique_ptr<TDataVerwaltenNew> workspace_;
};
