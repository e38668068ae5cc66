#pragma once
// The ROC dialog (resource 50026): the user picks the event column and two
// predictor columns of a receiver-operating-characteristic comparison. It
// computes nothing; OK writes the picked columns into the caller's record
// and is refused until all three are picked.

#include "platform/dialog.h"

class THexdraVer6Window;
class TVariableListBox;

// The caller's record: 1-based column numbers, 0 for none.
struct ROCSelection {
    int event = 0;
    int firstPredictor = 0;
    int secondPredictor = 0;
};

class ROCDialog : public platform::Dialog {
public:
    static constexpr int kResourceId = 50026;
    enum : int { kEventList = 50032, kFirstPredictorList = 50037, kSecondPredictorList = 50108 };

    // The sheet window is also the dialog's parent; run it with Execute.
    ROCDialog(THexdraVer6Window* sheet, ROCSelection* selection);

    bool CanClose() override;

private:
    TVariableListBox* firstPredictor_;
    TVariableListBox* secondPredictor_;
    TVariableListBox* event_;
    ROCSelection* selection_;
};
