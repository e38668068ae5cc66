/*
 * Gives the primary screen's available area from Qt as a rectangle or a size.
 */
#include "platform/screen.h"

#include <QGuiApplication>
#include <QScreen>

namespace platform {

Rect AvailableScreenArea()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return Rect{0, 0, 1024, 768};
    const QRect r = screen->availableGeometry();
    // QRect::right() is left + width - 1, so the edges are computed from the width and height.
    return Rect{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

Size FullScreenClientSize()
{
    const Rect r = AvailableScreenArea();
    return Size{r.Width(), r.Height()};
}

}  // namespace platform
