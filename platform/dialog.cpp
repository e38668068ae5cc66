#include "platform/dialog.h"

#include <QDialog>
#include <QEventLoop>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <algorithm>

#include "platform/busy_guard.h"
#include "platform/detail/app_state.h"
#include "platform/detail/keyboard_handover.h"
#include "platform/detail/native_controls.h"
#include "platform/detail/window_impl.h"
#include "platform/dialog_units.h"

namespace platform {

namespace {

Dialog::ShownObserver& Observer()
{
    static Dialog::ShownObserver observer;
    return observer;
}

// The native dialog: Esc and the close box ask the layer dialog to cancel.
class DialogWidget : public QDialog {
public:
    DialogWidget(Dialog* owner, QWidget* parent, Qt::WindowFlags flags) : QDialog(parent, flags), owner_(owner) {}

    void reject() override
    {
        Dialog* d = owner_;
        if (!detail::IsLive(d) || detail::WindowFromWidget(this, false) != d)
            return;
        if (BusyGuard::Active()) {
            // Closing waits until the running computation has returned.
            d->EvCloseDuringComputation();
            if (!detail::IsLive(d))
                return;
            BusyGuard::WhenIdle([d] {
                if (detail::IsLive(d) && d->IsCreated())
                    d->SendCommand(IDCANCEL);
            });
            return;
        }
        d->DispatchOwnCommand(IDCANCEL, 0);
    }
    void accept() override {}
    void done(int) override {}

private:
    Dialog* owner_;
};

// A dialog larger than its owner, or an owner near a screen edge, would put
// the centred dialog partly off the screen, with its buttons out of reach:
// the frame is moved inside the screen's available area (its top-left
// corner wins when the dialog is larger than the area). The frame's edges
// are taken to be those of the owner's frame.
QPoint KeptOnScreen(QPoint place, QSize client, const QWidget* owner)
{
    const QScreen* screen = owner ? owner->screen() : QGuiApplication::screenAt(place);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return place;
    QMargins frame;
    if (owner && owner->isWindow()) {
        const QRect outer = owner->frameGeometry(), inner = owner->geometry();
        frame = QMargins(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                         outer.bottom() - inner.bottom());
    }
    const QRect area = screen->availableGeometry();
    const int width = client.width() + frame.left() + frame.right();
    const int height = client.height() + frame.top() + frame.bottom();
    return QPoint(std::max(area.left(), std::min(place.x(), area.right() + 1 - width)),
                  std::max(area.top(), std::min(place.y(), area.bottom() + 1 - height)));
}

}  // namespace

Dialog::ShownObserver Dialog::SetShownObserver(ShownObserver observer)
{
    ShownObserver previous = std::move(Observer());
    Observer() = std::move(observer);
    return previous;
}

Dialog::Dialog(Window* parent, int resourceId) : Window(parent, std::string(), resourceId), resourceId_(resourceId)
{
    Responses().Command(IDOK, [this] { CmOk(); });
    Responses().Command(IDCANCEL, [this] { CmCancel(); });
}

Dialog::~Dialog()
{
    if (loop_)
        static_cast<QEventLoop*>(loop_)->exit(result_);
}

void Dialog::CreateNative(Window*)
{
    const DialogTemplate* t = resources_registry::FindDialog(resourceId_);
    if (!t)
        return;
    QWidget* ownerWidget = Parent() && Parent()->IsCreated() ? Parent()->Impl()->widget->window() : nullptr;
    Qt::WindowFlags flags = Qt::Dialog;
    if (t->style & kPopupNoCaption)
        flags |= Qt::FramelessWindowHint;
    auto* d = new DialogWidget(this, ownerWidget, flags);
    const QFont font = detail::DialogFont(t->fontFace, t->fontPoints);
    d->setFont(font);
    baseUnits_ = DialogBaseUnits(t->fontFace, t->fontPoints);
    for (const ControlTemplate& c : t->controls) {
        QWidget* w = detail::CreateNativeControl(c.kind, c.style, c.text, d);
        const Rect r = MapDialogRect(c.rect);
        w->setGeometry(r.left, r.top, r.Width(), r.Height());
        detail::WireNotifications(w, c.kind, c.id, this);
        if (c.style & kHidden) {
            w->hide();
            w->setProperty(detail::kTemplateHiddenProperty, true);
        }
        Impl()->templateControls[c.id] = w;
    }
    const Rect client = MapDialogRect(DialogRect{0, 0, t->rect.cx, t->rect.cy});
    d->resize(client.Width(), client.Height());
    const std::string caption = Window::GetWindowText();
    d->setWindowTitle(detail::ToQString(caption.empty() ? t->caption : caption));
    QPoint place;
    if (ownerWidget && !(t->style & kCenter) && (t->rect.x || t->rect.y)) {
        // The template's place, relative to the owner's client area.
        const Rect at = MapDialogRect(DialogRect{t->rect.x, t->rect.y, 0, 0});
        place = ownerWidget->mapToGlobal(QPoint(at.left, at.top));
    } else {
        // Centred on the owner, or on the screen without one.
        const QScreen* screen = QGuiApplication::primaryScreen();
        const QRect area = ownerWidget ? ownerWidget->frameGeometry()
                                       : (screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768));
        place = area.center() - QPoint(client.Width() / 2, client.Height() / 2);
    }
    d->move(KeptOnScreen(place, QSize(client.Width(), client.Height()), ownerWidget));
    Impl()->Attach(d);
}

Rect Dialog::MapDialogRect(const DialogRect& r) const { return platform::MapDialogRect(r, baseUnits_); }

bool Dialog::Create()
{
    if (IsCreated())
        return true;
    CreateNative(Parent());
    if (!IsCreated())
        return false;
    SetupWindow();
    if (IsCreated() && BusyGuard::Active())
        detail::HoldRefusedButtons(*this);
    return IsCreated();
}

int Dialog::Execute()
{
    if (!Create())
        return -1;
    QWidget* w = Impl()->widget;
    w->setWindowModality(Parent() ? Qt::ApplicationModal : Qt::NonModal);
    QEventLoop loop;
    loop_ = &loop;
    executing_ = true;
    result_ = IDCANCEL;
    detail::NoteKeyboardHeir(w);
    w->show();
    detail::Activate(w);
    NotifyShown();
    int result = result_;
    if (IsCreated()) {
        detail::LoopScope scope(detail::LoopKind::Modal);
        result = loop.exec();
    } else {
        result = result_;
    }
    loop_ = nullptr;
    executing_ = false;
    return result;
}

void Dialog::NotifyShown()
{
    if (!Observer())
        return;
    // Runs from the dialog's own loop, as a user would act on it.
    QTimer::singleShot(0, Impl()->widget, [this] {
        if (Observer() && IsCreated())
            Observer()(*this);
    });
}

void Dialog::Destroy(int result)
{
    if (!IsCreated())
        return;
    result_ = result;
    Window::Destroy(result);
    if (loop_) {
        static_cast<QEventLoop*>(loop_)->exit(result);
        return;
    }
    if (!executing_ && deleteOnClose_) {
        Dialog* self = this;
        QTimer::singleShot(0, [self] {
            if (detail::IsLive(self) && !self->IsCreated())
                delete self;
        });
    }
}

void Dialog::CmOk()
{
    if (CanClose())
        Destroy(IDOK);
}

void Dialog::CmCancel() { Destroy(IDCANCEL); }

void Dialog::SetDlgItemText(int id, const std::string& text)
{
    if (QWidget* c = detail::FindNativeControl(Impl()->widget, id))
        detail::SetNativeText(c, text);
}

std::string Dialog::GetDlgItemText(int id) const
{
    if (QWidget* c = detail::FindNativeControl(Impl()->widget, id))
        return detail::GetNativeText(c);
    return std::string();
}

}  // namespace platform
