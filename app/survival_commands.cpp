/*
 * Registers handlers that each build a dialog on the window's sheet and report and pass it to
 * Show. The Cox and Kaplan-Meier handlers first send Ctrl+End to the report; the matching handler
 * does not.
 */
#include "app/survival_commands.h"

#include "app/TKq7Window.h"
#include "numeric/TOutput.h"
#include "platform/messages.h"
#include "stats/CoxRegressdialog.h"
#include "stats/KaplanDialog.h"
#include "stats/Matching.h"

namespace {

void Show(platform::Dialog* dialog)
{
    // A dialog whose Create fails is not shown.
    if (dialog->Create())
        dialog->ShowWindow(platform::SW_SHOW);
}

}  // namespace

void RegisterSurvivalCommands(TKq7Window& window)
{
    // The handlers keep a reference to the window and ask it for sheet and report only when a
    // command runs, so the window must outlive them.
    auto& t = window.Responses();
    t.Command(kCmCoxRegression, [&window] {
        SendCtrlEnd(*window.Report());
        Show(new CoxRegressdialog(window.Sheet(), window.Report()));
    }, platform::BusyPolicy::Refused);
    t.Command(kCmKaplanMeier, [&window] {
        SendCtrlEnd(*window.Report());
        Show(new KaplanDialog(window.Sheet(), window.Report()));
    }, platform::BusyPolicy::Refused);
    t.Command(kCmMatching, [&window] { Show(new Matching(&window, window.Sheet(), window.Report())); },
              platform::BusyPolicy::Refused);
}
