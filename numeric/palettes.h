#pragma once
// Class colours for point plots: ColorBrewer's sequential YlOrRd scheme for
// palette sizes 3 to 9, its qualitative Set1 scheme (reversed) for -2 to -9.

#include "platform/geometry.h"

// Colour of class x (1 .. |n|, compared exactly) of palette n. False when the
// palette or the class has no colour; `color` is then left alone.
bool PaletteColor(double x, int n, platform::Color& color);
