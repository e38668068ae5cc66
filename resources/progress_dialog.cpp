// Dialog 50387: the progress dialog of long loops.

#include "platform/resource_registry.h"
#include "resources/register_all.h"

namespace resources {

void RegisterProgressDialog()
{
    using namespace platform;
    DialogTemplate d;
    d.id = 50387;
    d.caption = "Progress";
    d.rect = {0, 0, 240, 41};
    d.controls = {
        {ControlKind::Static, 50389, "Loading File ...", {7, 6, 226, 10}},
        {ControlKind::ProgressBar, 50388, "", {7, 21, 226, 12}},
    };
    resources_registry::RegisterDialog(std::move(d));
}

}  // namespace resources
