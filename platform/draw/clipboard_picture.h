#pragma once
// Pictures on the system clipboard: a bitmap image and, beside it, the EMF
// bytes of the same picture under the MIME type kEmfMimeType.

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

class BitmapDC;

inline constexpr const char* kEmfMimeType = "image/emf";

// Puts the bitmap (and the EMF bytes when not empty) on the clipboard,
// replacing what it held. A busy clipboard is retried a bounded number of
// times; false with a reason when it stays busy.
bool CopyPictureToClipboard(const BitmapDC& bitmap, const std::vector<std::uint8_t>& emfBytes,
                            std::string* error = nullptr);

}  // namespace platform
