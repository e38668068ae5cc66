#include "platform/window_grab.h"

#include <QPixmap>
#include <QWidget>

#include "platform/detail/window_impl.h"

namespace platform {

bool GrabWindowToPng(Window& window, const std::string& path)
{
    QWidget* w = window.Impl() ? window.Impl()->widget.data() : nullptr;
    // A grab shows the kept pictures drawn whole.
    detail::FinishKeptPictures(w);
    return w && w->grab().save(detail::ToQString(path), "PNG");
}

}  // namespace platform
