#pragma once
// Dialogs 50025 (Cox regression), 50345 (Kaplan-Meier) and 50020 (case matching).

namespace resources {

void RegisterCoxRegressDialog();
void RegisterKaplanDialog();
void RegisterMatchingDialog();

}  // namespace resources
