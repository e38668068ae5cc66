/*
 * Runs a dialog's computation with its controls disabled and turns anything it throws into one
 * warning, shown once the controls work again.
 */
#include "stats/survival_dialog_run.h"

#include <exception>

#include "platform/busy_guard.h"
#include "platform/command_failure.h"
#include "platform/dialog.h"
#include "platform/messages.h"
#include "platform/questions.h"
#include "platform/wait_cursor.h"

void RunSurvivalAnalysis(platform::Dialog& dialog, const std::function<void()>& body)
{
    platform::BusyGuard busy;
    std::string problem;
    dialog.EnableChildren(false);
    {
        // Its scope ends before the controls return and the box opens, while busy lasts until the
        // function returns.
        platform::WaitCursor wait;
        try {
            body();
        } catch (const std::exception& e) {
            problem = platform::CommandFailureText(e, "The analysis stopped: ");
        } catch (...) {
            problem = "The analysis stopped: unknown error";
        }
    }
    // Reached after a throw too, because both handlers only store text.
    dialog.EnableChildren(true);
    if (!problem.empty())
        SaySurvivalWarning(dialog, problem);
}

void SaySurvivalWarning(platform::Dialog& dialog, const std::string& text)
{
    platform::MessageBox(&dialog, text, "Warning", platform::MB_OK | platform::MB_ICONWARNING);
}
