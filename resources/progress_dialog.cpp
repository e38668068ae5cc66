// Dialog 50387: the progress dialog of long loops; 51413 the same with a
// Stop button, for loops that can be ended early.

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
    resources_registry::RegisterDialog(d);

    d.id = 51413;
    d.rect = {0, 0, 240, 60};
    d.controls.push_back({ControlKind::PushButton, 51414, "Stop", {95, 40, 50, 14}, kDefault | kTabStop});
    resources_registry::RegisterDialog(std::move(d));
}

}  // namespace resources
