#pragma once
// The selection dialog "Statistics" (resource 50011) of the built-in
// statistics: two column lists, a user missing value, a number (class
// count or maximum lag) and sixteen options. "Start" writes the choice
// into the owner's AnalysisSelection, marks the right list's columns in
// the sheet and calls the owner back; the dialog stays open for more runs.

#include <array>

#include "app/builtin_context.h"
#include "platform/dialog.h"

namespace platform {
class Button;
class CheckBox;
class Edit;
}
class THexdraVer6Window;
class TVariableListBox;

// What "Start" calls back.
class SelectionOwner {
public:
    virtual ~SelectionOwner() = default;
    virtual void SelectionDone(int code, int missingDefined, double missingCode, const int* lists,
                               const ColumnRecord* table) = 0;
};

class Auswahl : public platform::Dialog {
public:
    static constexpr int kResourceId = 50011;
    enum : int {
        kLeftList = 50177, kRightList = 50032, kMissingBox = 50048, kMissingEdit = 50044,
        kCategorizeBox = 50054, kCategorizeEdit = 50036, kStart = 50133, kStandard = 50155, kReset = 50158,
    };
    static constexpr std::array<int, AnalysisSelection::kOptionCount> kOptionIds = {
        50059, 50066, 50077, 50072, 50084, 50090, 50353, 50098,
        50106, 50145, 50150, 50127, 50134, 50139, 50113, 50120};

    // parent is the sheet window; selection is the owner's block.
    Auswahl(SelectionOwner* owner, THexdraVer6Window* sheet, ColumnStore& store, AnalysisSelection* selection,
            int code);

    void SetupWindow() override;
    void CmStart();
    void CmStandard();
    void CmReset();

    int Code() const { return code_; }

private:
    SelectionOwner* owner_;
    ColumnStore& store_;
    AnalysisSelection* selection_;
    int code_;
    TVariableListBox* leftList_;
    TVariableListBox* rightList_;
    platform::CheckBox* missingBox_;
    platform::Edit* missingEdit_;
    platform::CheckBox* categorizeBox_;
    platform::Edit* categorizeEdit_;
    std::array<platform::CheckBox*, AnalysisSelection::kOptionCount> options_{};
    platform::Button* standard_;
    platform::Button* reset_;
};
