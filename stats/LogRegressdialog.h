#pragma once
// The logistic regression dialog "Logistic Regression" (resource 50024):
// predictors from sheet columns, five transformations of further columns and
// the pairwise products of a set of columns, each described in the report
// and handed with the 0/1 criterion to the logistic engine: one joint model
// (full, stepwise, or stepwise with bootstrap) or one model per predictor.
// "OK" runs the analysis and the dialog stays open; "Cancel" closes it.

#include <string>
#include <vector>

#include "numeric/series.h"
#include "platform/dialog.h"

namespace platform {
class CheckBox;
class Edit;
}
class ColumnStore;
class THexdraVer6Window;
class TOutput;
class TVariableListBox;

class LogRegressdialog : public platform::Dialog {
public:
    static constexpr int kResourceId = 50024;
    enum : int {
        kCriterionList = 50032, kTransformList = 50102, kPredictorList = 50037, kInteractionList = 50152,
        kSquareRoot = 50113, kSquare = 50120, kCube = 50127, kLog = 50134, kReciprocal = 50139, kSave = 50372,
        kSamples = 50085, kSeparately = 50371, kStepwise = 50072, kBootstrap = 50077,
    };

    LogRegressdialog(THexdraVer6Window* sheet, TOutput* report);

    // OK runs one analysis; the dialog stays open.
    void CmOk() override;

private:
    // One series handed to the engine, with its report label.
    struct Predictor {
        Series values;
        std::string label;
    };

    ColumnStore& Store() const;
    std::string Name(long column) const;
    Series ReadColumn(long column) const;
    // The transformed series of box b (0 x^0.5 .. 4 1/x) and its label.
    Predictor Transform(long column, int box) const;
    void SaveTransformed(const Series& values, const std::string& name) const;
    // The description row; false (with the mark set) for no spread or missing values.
    void DescribeRow(int number, const Predictor& p, bool& zeroSd, bool& missing) const;
    void CriterionTable(const Series& criterion, long column) const;
    // False after the error lines: no fit.
    bool CheckMarks(bool zeroSd, bool missing) const;
    void Joint(long criterion, const std::vector<int>& predictors, const std::vector<int>& transforms,
               const std::vector<int>& interactions, const std::vector<int>& boxes);
    void Separately(long criterion, const std::vector<int>& predictors, const std::vector<int>& transforms,
                    const std::vector<int>& boxes);

    THexdraVer6Window* sheet_;
    TVariableListBox* predictors_;
    TVariableListBox* criterion_;
    TVariableListBox* transforms_;
    TVariableListBox* interactions_;
    TOutput* report_;
    platform::Edit* samples_;
    platform::CheckBox* stepwise_;
    platform::CheckBox* bootstrap_;
    platform::CheckBox* separately_;
    platform::CheckBox* save_;
    platform::CheckBox* boxes_[5];
    Series mask_;  // 1 where the criterion or a picked predictor is missing
};
