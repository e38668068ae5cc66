/*
 * Collects three column picks and hands them to the caller only when all are present. The
 * constructor binds the lists to the same sheet, and CanClose checks them before it writes, so a
 * refused OK leaves the caller's record as it was.
 */
#include "stats/ROCDialog.h"

#include "platform/messages.h"
#include "platform/questions.h"
#include "resources/inference_dialogs.h"
#include "sheet/THexdraVer6Window.h"
#include "sheet/TVariableListBox.h"

ROCDialog::ROCDialog(THexdraVer6Window* sheet, ROCSelection* selection)
    : platform::Dialog((resources::RegisterRocDialog(), sheet), kResourceId), selection_(selection)
{
    firstPredictor_ = new TVariableListBox(this, kFirstPredictorList, sheet);
    secondPredictor_ = new TVariableListBox(this, kSecondPredictorList, sheet);
    event_ = new TVariableListBox(this, kEventList, sheet);
}

bool ROCDialog::CanClose()
{
    if (!platform::Dialog::CanClose())
        return false;
    // The comparison needs all three columns; say which one is missing
    // instead of handing the caller a 0.
    const struct {
        TVariableListBox* list;
        const char* name;
    } lists[] = {{event_, "event"}, {firstPredictor_, "1st predictor"}, {secondPredictor_, "2nd predictor"}};
    // The first list without a pick ends the check, so one message appears per attempt, the event
    // column first.
    for (const auto& l : lists) {
        if (l.list->GetSelIndex() < 0) {
            platform::MessageBox(this, std::string("Missing setting: ") + l.name + ". Sorry.", "Warning",
                                 platform::MB_OK | platform::MB_ICONWARNING);
            return false;
        }
    }
    // List indexes start at 0 and columns at 1, so index 2 is stored as 3.
    selection_->event = event_->GetSelIndex() + 1;
    selection_->firstPredictor = firstPredictor_->GetSelIndex() + 1;
    selection_->secondPredictor = secondPredictor_->GetSelIndex() + 1;
    return true;
}
