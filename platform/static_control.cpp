/*
 * Passes text to the control's window, cut to the limit, and decodes registered bitmaps into a Qt
 * label.
 */
#include "platform/static_control.h"

#include <QLabel>
#include <QPixmap>

#include "platform/detail/window_impl.h"

namespace platform {

Static::Static(Window* parent, int resourceId, int textLimit)
    : Control(parent, resourceId, ControlKind::Static), textLimit_(textLimit)
{
}

Static::Static(Window* parent, int id, const std::string& text, int x, int y, int width, int height,
               std::uint32_t style, int textLimit)
    : Control(parent, id, ControlKind::Static, text, x, y, width, height, style), textLimit_(textLimit)
{
}

void Static::SetText(const std::string& text)
{
    // The limit counts bytes: with 5, "abcde" becomes "abcd" while "abcd" stays whole. Zero or
    // less means no limit.
    if (textLimit_ > 0 && int(text.size()) >= textLimit_)
        SetWindowText(text.substr(0, size_t(textLimit_ - 1)));
    else
        SetWindowText(text);
}

bool BitmapStatic::SetBitmap(int bitmapId)
{
    const ImageResource* img = resources_registry::FindBitmap(bitmapId);
    auto* label = qobject_cast<QLabel*>(Impl()->widget.data());
    if (!img || !label)
        return false;
    QPixmap pm;
    // Decoding into a separate pixmap leaves the label's present picture in place when the data
    // cannot be read.
    if (!pm.loadFromData(img->bytes.data(), uint(img->bytes.size())))
        return false;
    label->setPixmap(pm);
    return true;
}

}  // namespace platform
