#pragma once
// Dialog template of the polynomial-fit dialog "Fit Polynom" (50014).
// Registering twice is harmless.

namespace resources {

void RegisterPolynomialDialog();

}  // namespace resources
