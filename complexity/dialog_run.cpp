/*
 * Wraps an analysis so that its failure is caught as text and shown only after the dialog's
 * controls are enabled again, and gives the dialogs their helpers for typed text.
 */
#include "complexity/dialog_run.h"

#include <cctype>
#include <cstdlib>
#include <exception>

#include "numeric/typed_number.h"
#include "platform/busy_guard.h"
#include "platform/command_failure.h"
#include "platform/messages.h"
#include "platform/questions.h"
#include "platform/wait_cursor.h"

long ReadTypedInteger(const std::string& text) { return TypedInteger(text); }

double ReadTypedNumber(const std::string& text) { return TypedNumber(text); }

bool IsBlankText(const std::string& text)
{
    // isspace needs a value in the unsigned char range, hence the cast. Empty text counts as
    // blank.
    for (char c : text)
        if (!std::isspace(static_cast<unsigned char>(c)))
            return false;
    return true;
}

void RunDialogAnalysis(platform::Window* owner, const std::function<void(bool)>& enable,
                       const std::function<void()>& body)
{
    platform::BusyGuard busy;
    std::string problem;
    enable(false);
    {
        // The inner block ends the wait cursor before the controls return and the message box
        // opens.
        platform::WaitCursor wait;
        try {
            body();
        } catch (const std::exception& e) {
            // MatrixException too: its text says what went wrong.
            problem = platform::CommandFailureText(e, "The analysis stopped: ");
        } catch (...) {
            problem = "The analysis stopped: unknown error";
        }
    }
    enable(true);
    if (!problem.empty())
        platform::MessageBox(owner, problem, "Warning", platform::MB_OK | platform::MB_ICONWARNING);
}
