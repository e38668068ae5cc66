/*
 * Connects menu command numbers to the dialogs they open; sheet and report are fetched from the
 * window when a command runs, not at registration.
 */
#include "app/dimension_dialog_commands.h"

#include "app/TKq7Window.h"
#include "dimension/D2Komplett.h"
#include "dimension/Lyapunov.h"
#include "dimension/Predict.h"
#include "dimension/boxcount.h"
#include "dimension/crosslyapunov.h"
#include "platform/messages.h"

namespace {

template <class DialogClass>
void OpenModeless(TKq7Window& window)
{
    // On the heap, because the dialog stays open after this function has returned.
    auto* dialog = new DialogClass(&window, window.Sheet(), window.Report());
    if (dialog->Create())
        dialog->ShowWindow(platform::SW_SHOW);
}

}  // namespace

void RegisterDimensionDialogCommands(TKq7Window& window)
{
    // The handlers keep a reference to window, so it must outlive them.
    auto& t = window.Responses();
    t.Command(10842, [&window] { OpenModeless<D2Komplett>(window); }, platform::BusyPolicy::Refused);
    t.Command(11189, [&window] { OpenModeless<Lyapunov>(window); }, platform::BusyPolicy::Refused);
    t.Command(11237, [&window] { OpenModeless<Predict>(window); }, platform::BusyPolicy::Refused);
    t.Command(11417, [&window] { OpenModeless<crosslyapunov>(window); }, platform::BusyPolicy::Refused);
    // Box counting runs modally.
    t.Command(11144, [&window] { boxcount(&window).Execute(); }, platform::BusyPolicy::Refused);
}
