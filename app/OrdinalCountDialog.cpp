/*
 * Shows the progress of a count and passes on the wish to stop it.
 */
#include "app/OrdinalCountDialog.h"

#include "numeric/message_pump.h"
#include "platform/progress_bar.h"

OrdinalCountDialog::OrdinalCountDialog(platform::Window* parent)
    : platform::Dialog(parent, kResourceId), bar_(new platform::ProgressBar(this, 50388))
{
    Responses().Command(kStopId, this, &OrdinalCountDialog::CmStop);
    // Closing the dialog stops the count as well.
    Responses().Command(platform::IDCANCEL, this, &OrdinalCountDialog::CmStop);
}

void OrdinalCountDialog::SetupWindow()
{
    platform::Dialog::SetupWindow();
    bar_->SetRange(0, 100);
    // position_ starts at -1, so this first 0 differs and reaches the bar.
    SetPosition(0);
}

void OrdinalCountDialog::SetPosition(int percent)
{
    if (percent == position_)
        return;
    position_ = percent;
    bar_->SetValue(percent);
}

int OrdinalCountDialog::Position() const { return position_; }

// Only raises the shared flag; nothing here closes the dialog.
void OrdinalCountDialog::CmStop() { gStopRequested = 1; }
