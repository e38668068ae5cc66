#pragma once
// Dialog template 50015, "Talmos CHAID". Registering twice is harmless.

namespace resources {

void RegisterChaidDialog();

}  // namespace resources
