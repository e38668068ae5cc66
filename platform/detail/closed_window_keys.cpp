#include "platform/detail/closed_window_keys.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QInputEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>
#include <cstring>

#include "platform/detail/keys_after_a_close.h"
#include "platform/event_pump.h"

namespace platform::detail {

namespace {

struct ClosedWindow {
    KeysAfterAClose keys;
    QPointer<QWindow> window;
    std::uint32_t x11Id = 0;  // its X window, whose notices outlive the Qt window
};

ClosedWindow& Watched()
{
    static ClosedWindow watched;
    return watched;
}

// X events as the protocol lays them out: the code in the first byte (its
// high bit set when a client sent the event), then 32-bit fields.
constexpr unsigned kXDestroyNotify = 17;
constexpr unsigned kXUnmapNotify = 18;
constexpr unsigned kXReparentNotify = 21;
constexpr unsigned kXPropertyNotify = 28;

std::uint32_t XField(const unsigned char* event, int offset)
{
    std::uint32_t value = 0;
    std::memcpy(&value, event + offset, sizeof value);
    return value;
}

// On X the window's unmapping and its window manager's frame giving it
// back are the server's notices that it is gone, and its end is where one
// must have come; they come for its X window even after the program
// deleted the Qt window, as it does before it hears them. Property changes carry the server's time and teach
// its clock.
// Whether the server itself tells of the watched window.
bool Concerns(const unsigned char* event, const ClosedWindow& w)
{
    return w.x11Id != 0 && !(event[0] & 0x80) && XField(event, 8) == w.x11Id;
}

class XNotices : public QAbstractNativeEventFilter {
public:
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const unsigned char*>(message);
        ClosedWindow& w = Watched();
        switch (event[0] & 0x7f) {
        case kXPropertyNotify:
            w.keys.HeardStamp(XField(event, 12), TickCountMs());
            break;
        case kXUnmapNotify:
        case kXReparentNotify:
            if (Concerns(event, w))
                w.keys.Gone(TickCountMs());
            break;
        case kXDestroyNotify:
            if (Concerns(event, w))
                w.keys.Ended(TickCountMs());
            break;
        default:
            break;
        }
        return false;
    }
};

bool OnX11()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

void HearXNotices()
{
    static XNotices notices;
    static QPointer<QCoreApplication> installedOn;
    QCoreApplication* app = QCoreApplication::instance();
    if (app && installedOn != app) {
        app->installNativeEventFilter(&notices);
        installedOn = app;
    }
}

std::optional<std::uint32_t> StampOf(const QEvent* event)
{
    const auto* input = dynamic_cast<const QInputEvent*>(event);
    if (!input || input->timestamp() == 0)
        return std::nullopt;
    return static_cast<std::uint32_t>(input->timestamp());
}

bool IsKey(QEvent::Type t)
{
    return t == QEvent::KeyPress || t == QEvent::KeyRelease || t == QEvent::ShortcutOverride || t == QEvent::Shortcut;
}

bool IsButton(QEvent::Type t)
{
    return t == QEvent::MouseButtonPress || t == QEvent::MouseButtonRelease || t == QEvent::MouseButtonDblClick;
}

}  // namespace

void WatchKeysAfterClose(QWidget* closing, std::uint32_t ms)
{
    ClosedWindow& w = Watched();
    w.window = closing ? closing->windowHandle() : nullptr;
    w.x11Id = 0;
    bool awaitNotice = false;
    if (w.window && w.window->handle()) {
        if (OnX11()) {
            HearXNotices();
            w.x11Id = static_cast<std::uint32_t>(w.window->winId());
        }
        awaitNotice = true;
    }
    w.keys.Closed(TickCountMs(), ms, awaitNotice);
}

void ForgetClosedWindow()
{
    ClosedWindow& w = Watched();
    w.window = nullptr;
    w.x11Id = 0;
    w.keys.Forget();
}

bool DropsKeyAfterClose(QObject* receiver, QEvent* event, bool fromWindowSystem)
{
    ClosedWindow& w = Watched();
    const QEvent::Type type = event->type();
    if (IsKey(type))
        return fromWindowSystem && w.keys.Drops(StampOf(event), TickCountMs());
    if (IsButton(type)) {
        if (fromWindowSystem)
            if (const std::optional<std::uint32_t> stamp = StampOf(event))
                w.keys.HeardStamp(*stamp, TickCountMs());
        return false;
    }
    if (receiver != w.window.data() || !w.keys.Watching())
        return false;
    // The window system's notice; without an X window none comes after the
    // window's surface ended.
    if (type == QEvent::Expose && event->spontaneous() && !w.window->isExposed())
        w.keys.Gone(TickCountMs());
    else if (type == QEvent::PlatformSurface && w.x11Id == 0 &&
             static_cast<QPlatformSurfaceEvent*>(event)->surfaceEventType() ==
                 QPlatformSurfaceEvent::SurfaceAboutToBeDestroyed)
        w.keys.Ended(TickCountMs());
    return false;
}

std::optional<std::uint32_t> ClosedWindowGoneAt()
{
    return Watched().keys.GoneAt();
}

}  // namespace platform::detail
