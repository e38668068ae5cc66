#pragma once
// Looks of controls that their templates' styles do not carry.

namespace platform {

class Edit;
class Static;

// Centres a static's text vertically (keeping its horizontal alignment)
// and keeps it on one line.
void CentreTextVertically(Static& label);

// A single-line edit without its frame.
void RemoveFrame(Edit& edit);

}  // namespace platform
