/*
 * Carries values between a dialog's edit controls and the analyses, and words the complaints about
 * entries that cannot be used. Reading follows one path: the control's text is cut to its first
 * line and a length limit, then parsed as an integer or a floating-point number. The delay
 * estimate runs the other way, from a series into a field, and writes there only after a run that
 * was not stopped.
 */
#include "dimension/dialog_settings.h"

#include <cstdlib>

#include "complexity/Mutualshort.h"
#include "numeric/TOutput.h"
#include "numeric/message_pump.h"
#include "numeric/send_ctrl_end.h"
#include "numeric/setting_refusal.h"
#include "numeric/stopped_run_note.h"
#include "numeric/typed_number.h"
#include "dimension/d2_text.h"
#include "platform/edit.h"
#include "platform/window.h"

std::string ReadEditLine(const platform::Window& dialog, int id, std::size_t length)
{
    const platform::Window* w = dialog.ChildWithId(id);
    // An absent control reads like an empty field, so the number readers see 0 for it.
    if (!w)
        return std::string();
    std::string text = w->GetWindowText();
    const std::size_t end = text.find_first_of("\r\n");
    if (end != std::string::npos)
        text.resize(end);
    return text.substr(0, length);
}

int ReadEditInteger(const platform::Window& dialog, int id, std::size_t length)
{
    return TypedInteger(ReadEditLine(dialog, id, length));
}

double ReadEditNumber(const platform::Window& dialog, int id, std::size_t length)
{
    return TypedNumber(ReadEditLine(dialog, id, length));
}

void PutEditText(platform::Window& dialog, int id, const std::string& text)
{
    if (platform::Window* w = dialog.ChildWithId(id))
        w->SetWindowText(text);
}

void RefuseSetting(platform::Window& dialog, const std::string& what) { SayInvalidSetting(&dialog, what); }

bool CheckCount(platform::Window& dialog, int value, const std::string& name)
{
    if (value < 0)
        SayInvalidSetting(&dialog, name + " (at least 1)");
    else if (value == 0)
        SayMissingSetting(&dialog, name);
    return value > 0;
}

void PutDelayByMutualInformation(platform::Window& dialog, const Series& series, TOutput& report)
{
    constexpr int kLargestDelay = 250;
    Mutualshort mutual;
    Series curve;
    int delay = mutual.Estimate(series, kLargestDelay, &curve, nullptr, 0);
    if (StopRequested()) {
        SendCtrlEnd(report);
        // The total is 251 because delay 0 is counted beside 1 to 250.
        AppendStoppedRunNote(report, static_cast<long long>(curve.size()), kLargestDelay + 1, "delays");
        return;
    }
    // No minimum of the mutual information is no delay.
    if (delay < 1)
        delay = 1;
    PutEditText(dialog, 50044, Printf("%i", delay));
}
