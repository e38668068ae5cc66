#pragma once
// Dialog template of the multiple regression dialog (50022). Registering
// twice is harmless.

namespace resources {

void RegisterMultiRegressDialog();

}  // namespace resources
