#include "app/complexity_dialog_commands.h"

#include "app/TKq7Window.h"
#include "app/builtin_commands.h"
#include "complexity/MutualInformation.h"
#include "complexity/Symbolic.h"
#include "complexity/dynamiccomplexity.h"
#include "platform/messages.h"

namespace {

template <class DialogClass>
void OpenModeless(TKq7Window& window)
{
    auto* dialog = new DialogClass(&window, window.Sheet(), window.Report());
    if (!dialog->Create())
        return;
    dialog->ShowWindow(platform::SW_SHOW);
}

}  // namespace

void RegisterComplexityDialogCommands(TKq7Window& window)
{
    auto& t = window.Responses();
    t.Command(11418, [&window] { OpenModeless<dynamiccomplexity>(window); }, platform::BusyPolicy::Refused);
    t.Command(11367, [&window] { OpenModeless<Symbolic>(window); }, platform::BusyPolicy::Refused);
    window.Builtin().openTimeLagDialog = [&window] { OpenModeless<MutualInformation>(window); };
}
