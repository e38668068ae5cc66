#pragma once
// Dialog 50004: merges up to ten series files into a table, or the first
// three into a 3-D model with its viewer page. The main window runs it
// modally (command 11396).

#include <array>
#include <functional>
#include <vector>

#include "platform/dialog.h"
#include "platform/questions.h"
#include "sheet/FileMerger.h"
#include "sheet/sheet_questions.h"

namespace platform {
class CheckBox;
class Edit;
}

class DateienZusammen : public platform::Dialog {
public:
    // randomOrder puts a series into random order once: the series
    // workspace's random-order sort, which the surrogate option runs 51 times.
    // report, when given, hears of a shuffle that Stop ended.
    DateienZusammen(platform::Window* parent, ShuffleOnce randomOrder, TOutput* report = nullptr);

    // "Datei" of a row: the chosen path replaces that row's edit text.
    void CmBrowseFile(std::size_t row);
    // "Starten": one merge run.
    void CmStart();

private:
    platform::FileDialogData fileData_;  // shared by the browse buttons and the save dialog
    SheetQuestions questions_;
    ShuffleOnce randomOrder_;
    TOutput* report_;
    std::array<platform::CheckBox*, kMergeRows> use_{};
    std::array<platform::Edit*, kMergeRows> paths_{};
    platform::CheckBox* surrogate_;
    platform::CheckBox* model_;
};
