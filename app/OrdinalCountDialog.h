#pragma once
// The progress dialog of the ordinal-pattern count (51411): a message
// line, a bar from 0 to 100 and a Stop button that sets the shared stop
// flag.

#include "platform/dialog.h"

namespace platform {
class ProgressBar;
class Static;
}

class OrdinalCountDialog : public platform::Dialog {
public:
    static constexpr int kResourceId = 51411;
    static constexpr int kStopId = 51412;

    explicit OrdinalCountDialog(platform::Window* parent);

    void SetupWindow() override;
    void SetPosition(int percent);
    int Position() const;

private:
    void CmStop();

    platform::ProgressBar* bar_;
    int position_ = -1;
};
