#pragma once
// Class colours for point plots: ColorBrewer's sequential YlOrRd scheme for
// palette sizes 3 to 9, its qualitative Set1 scheme (reversed) for -2 to -9.

#include "platform/geometry.h"

// Colour of class x (1 .. |n|, compared exactly) of palette n. False when the
// palette or the class has no colour; `color` is then left alone.
bool PaletteColor(double x, int n, platform::Color& color);

#include <memory>

#include "platform/draw/draw_objects.h"
#include "platform/draw/reference_device.h"

// Replaces the caller's brush by a solid brush of class x of palette n, or
// leaves the caller without a brush when that class has no colour.
void SetPaletteBrush(std::unique_ptr<platform::Brush>& brush, double x, int n);

// The reference device of recorded metafiles: the screen (there is no
// printer to ask on this platform).
platform::ReferenceDevice GetPrinterDC();
