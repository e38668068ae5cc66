#pragma once
// The Kaplan-Meier dialog "Kaplan-Meier" (resource 50345): an event, a time
// and a factor column; "Start" writes the overall product-limit table and one
// table per factor level as new sheet columns, reports cases, events and
// censored cases per level and compares every pair of levels with the
// log-rank test. "Last Time" cuts the follow-up. A long run shows its
// progress with Stop, which keeps the levels and comparisons written.

#include "platform/dialog.h"

namespace platform {
class Edit;
}
class THexdraVer6Window;
class TOutput;
class TVariableListBox;

class KaplanDialog : public platform::Dialog {
public:
    static constexpr int kResourceId = 50345;
    enum : int { kEventList = 50032, kTimeList = 50074, kFactorList = 50037, kLastTime = 50420, kStart = 50133 };

    KaplanDialog(THexdraVer6Window* sheet, TOutput* report);

    void CmStart();

private:
    void Run();

    THexdraVer6Window* sheet_;
    TVariableListBox* factor_;
    TVariableListBox* event_;
    TVariableListBox* time_;
    platform::Edit* lastTime_;
    TOutput* report_;
};
