#pragma once
// Dialog 50017 "Options" of the time-series graph: axis ranges and
// decorations, the x-label rotation and separator, x-axis labels joined
// from sheet columns, and a mark variable. The caller's record, label
// vector and mark index change only when the user confirms with OK; a
// setting that would leave the graph without a drawable axis is refused
// and the dialog stays open.

#include <string>
#include <vector>

#include "graphs/graph_settings.h"
#include "platform/dialog.h"

namespace platform {
class CheckBox;
class Edit;
}
class THexdraVer6Window;
class TVariableListBox;

class Datenbereich : public platform::Dialog {
public:
    static constexpr int kMostLabelColumns = 900;

    Datenbereich(platform::Window* parent, GraphSettings& settings, THexdraVer6Window* sheet,
                 std::vector<std::string>& axisLabels, int& markIndex, int resourceId = 50017);

    void SetupWindow() override;
    bool CanClose() override;

    // The label of each row of the picked columns (list positions are sheet
    // columns - 1), joined with the separator.
    static std::vector<std::string> BuildAxisLabels(THexdraVer6Window& sheet, const std::vector<int>& picked,
                                                    const std::string& separator, bool leadingZero,
                                                    bool decimalComma);

private:
    struct EditField {
        int id;
        const char* label;
        platform::Edit* edit;
    };
    // Reads a number edit; false (with the message) when it is not finite.
    bool ReadNumber(const EditField& field, double& value);
    // "Invalid setting: <label>. Sorry." in a box owned by the dialog.
    void RefuseSetting(const char* label);

    GraphSettings& settings_;
    THexdraVer6Window* sheet_;
    std::vector<std::string>& axisLabels_;
    int& markIndex_;

    platform::Edit* xMin_;
    platform::Edit* xMax_;
    platform::Edit* xBefore_;
    platform::Edit* xAfter_;
    platform::Edit* yMin_;
    platform::Edit* yMax_;
    platform::Edit* extension_;
    platform::Edit* angle_;
    platform::Edit* separator_;
    platform::CheckBox* showXAxis_;
    platform::CheckBox* showFirstX_;
    platform::CheckBox* showLastX_;
    platform::CheckBox* showYAxis_;
    platform::CheckBox* showFirstY_;
    platform::CheckBox* showLastY_;
    platform::CheckBox* xStartsAtZero_;
    platform::CheckBox* leadingZero_;
    platform::CheckBox* centerSeries_;
    platform::CheckBox* germanNumbers_;
    TVariableListBox* labelColumns_;
    TVariableListBox* markColumn_;
};
