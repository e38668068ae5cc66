/*
 * Each export sets the page-to-picture mapping on a new context and then runs the caller's drawing
 * routine on it. The clipboard route runs that routine twice, metafile first and bitmap second, so
 * it must give the same figure on both runs.
 */
#include "graphs/picture_export.h"

#include "platform/draw/bitmap_dc.h"
#include "platform/draw/bmp_writer.h"
#include "platform/draw/clipboard_picture.h"
#include "platform/draw/metafile_dc.h"

void ApplyPictureMapping(platform::DC& dc, const PictureExtents& extents)
{
    dc.SetMapMode(platform::MapMode::Anisotropic);
    dc.SetWindowExt(extents.window);
    dc.SetViewportExt(extents.viewport);
}

bool CopyPictureDrawing(const PictureDrawing& draw, const PictureExtents& extents, std::string* error)
{
    platform::MetafileDC metafile("", "");
    ApplyPictureMapping(metafile, extents);
    draw(metafile);
    if (!metafile.Close(error))
        return false;
    // Only the width is tested: the default 0 x 0 bitmap takes the viewport's size.
    const platform::Size size = extents.bitmap.cx > 0 ? extents.bitmap : extents.viewport;
    platform::BitmapDC bitmap(size.cx, size.cy);
    ApplyPictureMapping(bitmap, extents);
    draw(bitmap);
    return platform::CopyPictureToClipboard(bitmap, metafile.Bytes(), error);
}

bool WritePictureFile(const std::string& path, const std::string& description, const PictureDrawing& draw,
                      const PictureExtents& extents, std::string* error, LinkAtName atLink)
{
    platform::MetafileDC metafile("", description);
    if (!metafile.IsValid()) {
        if (error)
            *error = "The picture file could not be started: " + path;
        return false;
    }
    ApplyPictureMapping(metafile, extents);
    draw(metafile);
    // The && keeps a failed Close from reaching the write, so the file at path stays as it was.
    return metafile.Close(error) && platform::WriteFileAtomically(path, metafile.Bytes(), error, atLink);
}
