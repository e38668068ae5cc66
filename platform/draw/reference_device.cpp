/*
 * Measures the primary screen in pixels and millimetres, with default figures for whatever Qt
 * cannot supply.
 */
#include "platform/draw/reference_device.h"

#include <QGuiApplication>
#include <QScreen>
#include <cmath>

namespace platform {

ReferenceDevice ScreenReferenceDevice()
{
    ReferenceDevice dev{Size{1024, 768}, Size{271, 203}};
    // The cast also gives null for a console application, which has no screens.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return dev;
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return dev;
    const QSize px = screen->size();
    const QSizeF mm = screen->physicalSize();
    if (px.width() > 0 && px.height() > 0) dev.pixels = Size{px.width(), px.height()};
    // One side below a millimetre discards both; 1920 pixels then give 1920 * 25.4 / 96 = 508.
    if (mm.width() >= 1 && mm.height() >= 1)
        dev.millimeters = Size{int(std::lround(mm.width())), int(std::lround(mm.height()))};
    else  // no physical size known: 96 dots per inch
        dev.millimeters = Size{int(std::lround(dev.pixels.cx * 25.4 / 96)), int(std::lround(dev.pixels.cy * 25.4 / 96))};
    return dev;
}

}  // namespace platform
