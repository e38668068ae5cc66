#pragma once
// Conversion of dialog units to pixels: horizontal units are a quarter of
// the dialog font's average character width, vertical units an eighth of
// its character height.

#include <string>

#include "platform/geometry.h"
#include "platform/resource_registry.h"

namespace platform {

// a * b / c rounded to the nearest integer (halves away from zero).
int MulDiv(int a, int b, int c);

// Average character width (cx) and character height (cy) of the font.
Size DialogBaseUnits(const std::string& fontFace, int fontPoints);

// The rectangle in pixels for base units.
Rect MapDialogRect(const DialogRect& r, Size baseUnits);

}  // namespace platform
