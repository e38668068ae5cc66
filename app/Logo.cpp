/*
 * Shows a splash for a set time: SetupWindow starts a timer and EvTimer ends the dialog.
 */
#include "app/Logo.h"

#include "numeric/message_pump.h"

namespace {
// Read when the splash sets its timer, so a change made later waits for the next one.
unsigned gDisplayMs = Logo::kDefaultDisplayMs;
}

Logo::Logo(platform::Window* parent) : platform::Dialog(parent, kResourceId)
{
    Responses().OnTimer([this](unsigned id) { EvTimer(id); });
}

void Logo::SetupWindow()
{
    platform::Dialog::SetupWindow();
    PumpMessages();
    SetTimer(kTimerId, gDisplayMs);
    PumpMessages();
}

void Logo::EvTimer(unsigned timerId)
{
    PumpMessages();
    KillTimer(timerId);
    Destroy(platform::IDCANCEL);
}

void Logo::SetDisplayMs(unsigned ms) { gDisplayMs = ms; }
unsigned Logo::DisplayMs() { return gDisplayMs; }
