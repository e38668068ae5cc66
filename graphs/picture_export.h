#pragma once
// Pictures of the graph windows: one drawing routine draws the same figure
// into an enhanced metafile and into a bitmap, both mapped from the graph's
// fixed page (window extent) onto the picture size (viewport extent), and
// both go to the clipboard together; or the metafile goes to a file.

#include <functional>
#include <string>

#include "platform/draw/device_context.h"
#include "platform/geometry.h"
#include "platform/safe_file_replacement.h"

using PictureDrawing = std::function<void(platform::DC&)>;

struct PictureExtents {
    platform::Size window{2000, 1290};   // the page the drawing routine draws on
    platform::Size viewport{600, 600};   // the picture's size in pixels
    platform::Size bitmap{0, 0};         // size of the clipboard bitmap; 0: the viewport
};

// Sets the anisotropic mapping of the extents on a context.
void ApplyPictureMapping(platform::DC& dc, const PictureExtents& extents);

// Draws the picture into a metafile and a bitmap and puts both on the
// clipboard. False with the reason when the clipboard stayed busy.
bool CopyPictureDrawing(const PictureDrawing& draw, const PictureExtents& extents, std::string* error = nullptr);

// Writes the drawing as an EMF file with its description; an existing file
// is replaced only when the new one is complete. False with the reason.
bool WritePictureFile(const std::string& path, const std::string& description, const PictureDrawing& draw,
                      const PictureExtents& extents, std::string* error = nullptr,
                      LinkAtName atLink = LinkAtName::WriteThrough);

// The message the graph windows show when the clipboard refused the picture.
inline constexpr const char* kClipboardRefusedMessage = "The picture could not be copied to the clipboard. Sorry.";
