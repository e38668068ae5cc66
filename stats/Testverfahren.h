#pragma once
// The test dialog "Testing" (resource 50021): ten inference tests and the
// case selection, one dialog class whose mode decides the caption, the
// labels, which controls are enabled and what "Calculate" runs. It reads
// its columns through the sheet's getters, so under an active case
// selection every test sees the selected rows only.

#include <optional>
#include <string>

#include "numeric/series.h"
#include "platform/dialog.h"

namespace platform {
class CheckBox;
class Edit;
class RadioButton;
class Static;
}
class ColumnStore;
class THexdraVer6Window;
class TOutput;
class TVariableListBox;

class Testverfahren : public platform::Dialog {
public:
    static constexpr int kResourceId = 50021;
    enum Mode : int {
        kTTest = 0, kFTest = 2, kKsNormality = 3, kFisher = 4, kKsFrequencies = 5, kChiSquare = 6,
        kAnova = 7, kFourFields = 8, kPairedT = 9, kUTest = 10, kSelectCases = 11,
    };
    enum : int {
        kTwoVariables = 50187, kGroupingVariable = 50191,
        kGroup1Less = 50199, kGroup1Greater = 50208, kGroup1Equal = 50202, kGroup1Value = 50044,
        kGroup2Less = 50220, kGroup2Greater = 50230, kGroup2Equal = 50225, kGroup2Value = 50213,
        kList1Caption = 50057, kList1 = 50032, kList2Caption = 50063, kList2 = 50037,
        kMissing1 = 50077, kMissing1Code = 50067, kMissing2 = 50084, kMissing2Code = 50073,
        kPercent1Label = 50124, kPercent1Less = 50093, kPercent1Greater = 50103, kPercent1Equal = 50109,
        kPercent1Value = 50115,
        kPercent2Label = 50153, kPercent2Less = 50129, kPercent2Greater = 50136, kPercent2Equal = 50141,
        kPercent2Value = 50146,
        kCalculate = 50412,
    };

    Testverfahren(platform::Window* parent, THexdraVer6Window* sheet, TOutput* report, int mode);

    void SetupWindow() override;
    bool CanClose() override;
    void CmUseTwoVariables();
    void CmUseGroupingVariable();
    void CmCalculate();

    int TestverfahrenMode() const { return mode_; }

private:
    // One radio group "<", ">", "=" with the edit of its value.
    struct Condition {
        platform::RadioButton* less;
        platform::RadioButton* greater;
        platform::RadioButton* equal;
        platform::Edit* value;
        // 1 "<", 2 ">", 3 "=", 0 none.
        int Checked() const;
        void Enable(bool enable) const;
    };
    struct Groups;

    ColumnStore& Store() const;
    std::string ColumnName(long column) const;
    // The column (1-based) picked in a list, or 0.
    long Picked(TVariableListBox* list) const;
    void ReadColumn(Series& values, long column) const;
    // Reads the columns picked in both lists; false when either list has no pick.
    // The picked column of the list, or 0 after saying that nothing is
    // picked there (named as the list's caption names it).
    long PickedOrSay(TVariableListBox* list, const std::string& name);
    bool ReadPickedPair(long& c1, long& c2, Series& first, Series& second);
    std::optional<double> UserMissing(int which) const;
    void EnablePercent(int which, bool enable) const;

    bool ReadGroups(Groups& groups, bool fisherLabels);
    bool ReadPairedRows(Series& first, Series& second, std::string& name1, std::string& name2);

    void RunTTest();
    void RunFTest();
    void RunUTest();
    void RunKsNormality();
    void RunFisher();
    void RunKsFrequencies();
    void RunChiSquare();
    void RunFourFields();
    void RunPairedT();
    void RunAnova();
    void RunSelectCases();

    int mode_;
    THexdraVer6Window* sheet_;
    TOutput* report_;
    TVariableListBox* list1_;
    TVariableListBox* list2_;
    platform::RadioButton* twoVariables_;
    platform::RadioButton* groupingVariable_;
    Condition group1_{}, group2_{};
    platform::Static* list1Caption_;
    platform::CheckBox* missing1_;
    platform::CheckBox* missing2_;
    platform::Edit* missing1Code_;
    platform::Edit* missing2Code_;
    platform::Static* list2Caption_;
    platform::Static* percent1Label_;
    platform::Static* percent2Label_;
    Condition percent1_{}, percent2_{};
};
