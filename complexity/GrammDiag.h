#pragma once
// The modeless dialog "Grammar Complexity" (resource 50028): the grammar
// complexity of the picked series (optionally coarse-grained into
// categories or significant digits) with its sorted and surrogate
// comparisons as a report table, or in moving windows as new columns.

#include <functional>
#include <memory>
#include <string>

#include "numeric/TDataVerwaltenNew.h"
#include "numeric/series.h"
#include "platform/dialog.h"

class THexdraVer6Window;
class TOutput;
class TVariableListBox;
namespace platform {
class Edit;
class CheckBox;
}

class GrammDiag : public platform::Dialog {
public:
    static constexpr int kResourceId = 50028;
    static constexpr int kPicker = 50056;
    static constexpr int kCategories = 50156;
    static constexpr int kDigits = 50186;
    static constexpr int kSurrogates = 50176;
    static constexpr int kSave = 50239;
    static constexpr int kGrammar = 50083;
    static constexpr int kWindowWidth = 50031;
    static constexpr int kSteps = 50078;
    static constexpr int kPointwise = 50112;

    GrammDiag(platform::Window* parent, THexdraVer6Window* sheet, TOutput* report);
    ~GrammDiag() override;

    void SetupWindow() override;
    void CmGrammar();
    void CmCalculatePointwise();
    void EnableControls(int enable);
    // 1 when the series is loaded, checked and transformed and the report
    // section is open; 0 after saying why not. The pointwise run needs at
    // least windowWidth values. A transformed series is kept as a column
    // when asked; reserve, when given, books it (keep) together with all
    // that the run adds later for a series of n values, before it is
    // stored, and a refusal ends the run there.
    int PrepareData(long windowWidth = 0, const std::function<bool(long n, bool keep)>& reserve = {});

private:
    long ReadField(const platform::Edit* edit) const;
    void Grammar();
    void Pointwise();

    THexdraVer6Window* sheet_;
    TOutput* report_;
    std::unique_ptr<TDataVerwaltenNew> workspace_;
    TVariableListBox* picker_;
    platform::Edit* categories_;
    platform::Edit* digits_;
    platform::Edit* surrogates_;
    platform::Edit* windowWidth_;
    platform::Edit* steps_;
    platform::CheckBox* save_;
    // Each dialog its own work vectors.
    Series series_;
    Series window_;
};
