/*
 * Asks Qt for the primary screen's available size, giving 0 x 0 when there is no screen.
 */
#include "platform/screen_metrics.h"

#include <QGuiApplication>
#include <QScreen>

namespace platform {

Size FullScreenClientSize()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return Size{0, 0};
    const QRect r = screen->availableGeometry();
    return Size{r.width(), r.height()};
}

}  // namespace platform
