#pragma once
// The multiple regression dialog "Multiple Regression" (resource 50022):
// least squares of a criterion column on picked predictor columns, as the
// model with all predictors, a stepwise backward and a stepwise forward
// selection, or a bootstrap of the forward selection summarising R squared.
// "OK" runs the analysis; the dialog stays open for further runs. A long run
// shows its progress with Stop, which keeps the models written.

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "numeric/progress_poll.h"
#include "numeric/series.h"
#include "platform/dialog.h"
#include "stats/linear_regression.h"

namespace platform {
class CheckBox;
class Edit;
}
class THexdraVer6Window;
class TOutput;
class TVariableListBox;

class MultiRegressDialog : public platform::Dialog {
public:
    static constexpr int kResourceId = 50022;
    enum : int {
        kRun = 50376, kCriterionList = 50032, kPredictorList = 50037, kBackward = 50272, kForward = 50099,
        kBootstrap = 50066, kSamples = 50073, kSavePredicted = 50084, kSaveResiduals = 50091,
    };

    // The sheet window is the dialog's parent; largestPredictors bounds how
    // many picked predictors a run reads.
    MultiRegressDialog(THexdraVer6Window* sheet, TOutput* report, int largestPredictors);

    void CmRun();

private:
    // The columns of one run, each read once, indexed by the getter's rows.
    struct RunData {
        Series criterion;
        std::string criterionName;
        std::vector<Series> predictors;
        std::vector<std::string> names;
        Series mask;                 // 1 where a used column is missing
        std::vector<long> validRows; // rows whose mask is 0
    };

    // The fit of the model (as a pumped step where the rows are many); none
    // when stop said yes while it ran.
    std::optional<LinearModel> Fit(const RunData& data, const std::vector<int>& model, const std::vector<long>& rows,
                                   const std::function<bool()>& stop = {}) const;
    // Coefficient rows; removable predictors get the "R->" prefix.
    void WriteCoefficients(const RunData& data, const std::vector<int>& model, const LinearModel& fit,
                           const std::vector<bool>& removable) const;
    void WriteSummary(const RunData& data, const LinearModel& fit) const;
    // "Y*" and "Res" as their boxes say, one value per row of the mask,
    // kept until the run ends: StoreSavedColumns stores the columns of all
    // its models together, or none.
    void SaveColumns(const RunData& data, const LinearModel& fit);
    void StoreSavedColumns();

    // False when stop said yes during the fit (the report says so).
    bool FullModel(const RunData& data, const std::function<bool()>& stop);
    // Asks poll before each step; false when it asked to stop (the report
    // then says how many steps were done).
    bool Backward(const RunData& data, const ProgressPoll& poll);
    // The R squared of the selected model; kNotComputable when the rows
    // give no model (no case, constant criterion) or when poll asked to
    // stop (stopped is set; without bootstrap the report says so).
    double Forward(const RunData& data, bool bootstrap, const ProgressPoll& poll, bool& stopped);

    THexdraVer6Window* sheet_;
    int largestPredictors_;
    TVariableListBox* predictors_;
    TVariableListBox* criterion_;
    platform::CheckBox* forward_;
    platform::CheckBox* backward_;
    platform::CheckBox* bootstrap_;
    platform::CheckBox* savePredicted_;
    platform::CheckBox* saveResiduals_;
    platform::Edit* samples_;
    TOutput* report_;
    std::vector<std::pair<Series, std::string>> saved_;
};
