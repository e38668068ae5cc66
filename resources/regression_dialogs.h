#pragma once
// Dialog templates of the multiple regression dialog (50022) and the
// logistic regression dialog (50024). Registering twice is harmless.

namespace resources {

void RegisterMultiRegressDialog();
void RegisterLogRegressDialog();

}  // namespace resources
