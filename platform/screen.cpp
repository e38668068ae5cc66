#include "platform/screen.h"

#include <QGuiApplication>
#include <QScreen>

namespace platform {

Size FullScreenClientSize()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return Size{1024, 768};
    const QRect r = screen->availableGeometry();
    return Size{r.width(), r.height()};
}

}  // namespace platform
