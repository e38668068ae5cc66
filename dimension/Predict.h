#pragma once
// The prediction dialog (50012): fills missing values of the picked series
// from nearest neighbours in the delay embedding and, with a prediction
// lag, first forecasts every reference's vector that many steps ahead.
// Results become sheet columns ("error", "prediction" or "predict(%i)",
// "reconstruction" or "<name>_r"), report lines and two status lines.
// The series and result vectors belong to each dialog.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "dimension/missing_value_prediction.h"
#include "numeric/series.h"
#include "platform/dialog.h"

class TDataVerwaltenNew;
class TOutput;
class THexdraVer6Window;
class TVariableListBox;

namespace platform {
class Static;
}

class Predict : public platform::Dialog {
public:
    static constexpr int kResourceId = 50012;

    Predict(platform::Window* parent, THexdraVer6Window* sheet, TOutput* report);
    ~Predict() override;

    void SetupWindow() override;
    bool CanClose() override;
    void CmCancel() override;

    void CmStartPrediction();
    void CmStop();
    void CmRefresh();

    bool Running() const { return running_; }

private:
    // One pass; false when a setting was refused (said in a message) or
    // Stop ended the pass. The first pass of a Start writes the heading.
    bool RunPass(bool forecast, bool first);
    void ReportErrors(const PredictionPass& pass);
    bool ReadSettings(PredictionSettings& s, bool forecast);
    // The pass's columns, kept until the command ends: StoreKeptColumns
    // stores those of both passes together, or none.
    void KeepColumns(const PredictionPass& pass, bool forecast);
    void StoreKeptColumns();
    void EnableControls(bool enable);

    THexdraVer6Window* sheet_;
    TOutput* report_;
    TVariableListBox* variables_;
    platform::Static* first_;
    platform::Static* second_;
    bool running_ = false;
    Series series_;
    int picked_ = 0;
    std::vector<std::pair<Series, std::string>> kept_;
    std::unique_ptr<TDataVerwaltenNew> workspace_;
};
