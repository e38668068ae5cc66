#include "numeric/TFort.h"

#include "numeric/message_pump.h"
#include "platform/busy_guard.h"
#include "platform/event_pump.h"
#include "platform/progress_bar.h"
#include "platform/static_control.h"

#include <algorithm>

TFort::TFort(const std::string& message, platform::Window* parent, int resourceId)
    : platform::Dialog(parent, resourceId),
      bar_(new platform::ProgressBar(this, kBarId)),
      messageLine_(new platform::Static(this, kMessageId)),
      message_(message.empty() ? "Open Data ..." : message)
{
    bar_->SetStep(8);
    // The caller owns the dialog and deletes it after its loop, even when
    // the user closed it meanwhile.
    SetDeleteOnClose(false);
}

TFort::~TFort()
{
    // A key typed at the dialog (Space on Stop as the run ends) ends with
    // it: one the program has not taken yet, and one typed before the window
    // system has taken the dialog off the screen or a moment after. Past the
    // close it would reach the sheet's cell editor, whose text is all
    // selected after a run.
    if ((platform::BusyGuard::Active() || endKeysWithIt_) && IsWindowVisible())
        DropKeysMeantForIt();
    Destroy(platform::IDCANCEL);
}

void TFort::DropKeysMeantForIt()
{
    platform::DiscardWaitingKeys();
    platform::DiscardKeysTypedWithin(*this, kKeysMeantForItMs);
}

void TFort::SetupWindow()
{
    platform::Dialog::SetupWindow();
    bar_->SetRange(0, 100);
    messageLine_->SetText(message_);
}

void TFort::SetText(const std::string& text)
{
    if (!text.empty())
        message_ = text;
    messageLine_->SetText(message_);
}

void TFort::SetPosition(int position)
{
    PumpMessages();
    ShowPosition(position);
}

void TFort::ShowPosition(int position)
{
    const int clamped = std::clamp(position, 0, 100);
    if (clamped != bar_->GetValue())
        bar_->SetValue(clamped);
}

int TFort::Position() const
{
    return bar_->GetValue();
}
