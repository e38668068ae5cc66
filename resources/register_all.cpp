#include "resources/register_all.h"

namespace resources {

void RegisterAll()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    RegisterProgressDialog();
    RegisterSheetResources();
    RegisterSelectionDialog();
}

}  // namespace resources
