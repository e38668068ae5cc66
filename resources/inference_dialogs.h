#pragma once
// Dialog templates of the statistical test dialog "Testing" (50021), the
// ROC dialog (50026) and the computed-variable dialog "Compute" (50019).
// Registering twice is harmless.

namespace resources {

void RegisterTestDialog();
void RegisterRocDialog();
void RegisterComputeDialog();

}  // namespace resources
