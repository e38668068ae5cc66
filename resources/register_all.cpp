#include "resources/register_all.h"

namespace resources {

void RegisterAll()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    RegisterProgressDialog();
    RegisterMainMenu();
    RegisterShellImages();
    RegisterShellDialogs();
    RegisterShellStrings();
    RegisterSheetResources();
    RegisterSelectionDialog();
}

}  // namespace resources
