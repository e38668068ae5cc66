#include "app/dimension_dialog_commands.h"

#include "app/TKq7Window.h"
#include "dimension/D2Komplett.h"
#include "platform/messages.h"

void RegisterDimensionDialogCommands(TKq7Window& window)
{
    window.Responses().Command(
        10842,
        [&window] {
            auto* dialog = new D2Komplett(&window, window.Sheet(), window.Report());
            if (dialog->Create())
                dialog->ShowWindow(platform::SW_SHOW);
        },
        platform::BusyPolicy::Refused);
}
