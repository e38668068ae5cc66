/*
 * Adds three handlers to the window's response table, each fetching the sheet and report when its
 * command runs, not at registration.
 */
#include "app/chaid_commands.h"

#include "app/TKq7Window.h"
#include "platform/messages.h"
#include "stats/ChaidDialog.h"
#include "stats/chaid_runs.h"

void RegisterChaidCommands(TKq7Window& window)
{
    auto& t = window.Responses();
    // Each handler captures the window by reference, so the window must outlive these entries.
    t.Command(kCmChaidDialog, [&window] {
        auto* dialog = new ChaidDialog(window.Sheet(), window.Report());
        if (dialog->Create())
            dialog->ShowWindow(platform::SW_SHOW);
    }, platform::BusyPolicy::Refused);
    // The report goes first here, the reverse of the dialog constructor's order.
    t.Command(kCmChaidOnePredictor, [&window] { ChaidOnePredictor(window.Report(), window.Sheet()); },
              platform::BusyPolicy::Refused);
    t.Command(kCmChaidTwoPredictors, [&window] { ChaidTwoPredictors(window.Report(), window.Sheet()); },
              platform::BusyPolicy::Refused);
}
