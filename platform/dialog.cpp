#include "platform/dialog.h"

#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <algorithm>

#include "platform/busy_guard.h"
#include "platform/detail/app_state.h"
#include "platform/detail/keyboard_handover.h"
#include "platform/detail/memory_reserve.h"
#include "platform/detail/native_controls.h"
#include "platform/detail/window_impl.h"
#include "platform/detail/command_chain.h"
#include "platform/dialog_units.h"
#include "platform/stop_state.h"

namespace platform {

namespace {

// Room kept around a control that is scrolled into view.
constexpr int kInViewMargin = 4;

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
        detail::OnTheProgramsSide(this, [&] { Cancel(); });
    }
    void accept() override {}
    void done(int) override {}

protected:
    void resizeEvent(QResizeEvent* e) override
    {
        QDialog::resizeEvent(e);
        // The scroll area of a dialog larger than the screen fills it.
        if (auto* area = findChild<QScrollArea*>(QString(), Qt::FindDirectChildrenOnly))
            area->setGeometry(rect());
    }

private:
    void Cancel()
    {
        Dialog* d = owner_;
        if (!detail::IsLive(d) || detail::WindowFromWidget(this, false) != d)
            return;
        if (d->CloseWaitsForTheRun())
            return;
        d->DispatchOwnCommand(IDCANCEL, 0);
    }

    Dialog* owner_;
};

// The screen a dialog goes on: its available area, and the edges the
// window system adds around a dialog's client area, taken to be those of
// the owner's frame.
struct ScreenRoom {
    QRect area;
    QMargins frame;
    bool known = false;
};

ScreenRoom RoomFor(const QWidget* owner)
{
    ScreenRoom room;
    const QScreen* screen = owner ? owner->screen() : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return room;
    room.known = true;
    room.area = screen->availableGeometry();
    if (owner && owner->isWindow()) {
        const QRect outer = owner->frameGeometry(), inner = owner->geometry();
        room.frame = QMargins(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                              outer.bottom() - inner.bottom());
    }
    return room;
}

// A dialog larger than its owner, or an owner near a screen edge, would put
// the centred dialog partly off the screen, with its buttons out of reach:
// the frame is moved inside the screen's available area (its top-left
// corner wins when the dialog is larger than the area).
QPoint KeptOnScreen(QPoint place, QSize client, const ScreenRoom& room)
{
    if (!room.known)
        return place;
    const QRect& area = room.area;
    const int width = client.width() + room.frame.left() + room.frame.right();
    const int height = client.height() + room.frame.top() + room.frame.bottom();
    return QPoint(std::max(area.left(), std::min(place.x(), area.right() + 1 - width)),
                  std::max(area.top(), std::min(place.y(), area.bottom() + 1 - height)));
}

// The client size of a dialog whose template needs `need` on a screen that
// leaves it `room`: the template's size when it fits; else as much of it as
// fits, with a scroll bar (of the given extent) along each side that is cut.
QSize FittedClient(QSize need, QSize room, int bar, bool& scrolls)
{
    bool across = need.width() > room.width();
    bool down = need.height() + (across ? bar : 0) > room.height();
    if (!across && need.width() + (down ? bar : 0) > room.width())
        across = true;
    if (!down && need.height() + (across ? bar : 0) > room.height())
        down = true;
    scrolls = across || down;
    return QSize(std::min(need.width() + (down ? bar : 0), room.width()),
                 std::min(need.height() + (across ? bar : 0), room.height()));
}

// The page of a dialog larger than the screen: the controls keep their
// template places on it, the dialog shows it through a scroll area that
// fills the dialog, and a control that takes the keyboard is scrolled into
// view.
QWidget* MakeScrollPage(QDialog* d, QSize templateSize)
{
    auto* area = new QScrollArea(d);
    area->setFrameShape(QFrame::NoFrame);
    area->setFocusPolicy(Qt::NoFocus);
    area->setWidgetResizable(false);
    auto* page = new QWidget;
    page->resize(templateSize);
    area->setWidget(page);
    // Behind the controls the page shows the dialog's own background.
    page->setAutoFillBackground(false);
    area->viewport()->setAutoFillBackground(false);
    // The whole control, not only its text cursor as the scroll area would.
    QObject::connect(qApp, &QApplication::focusChanged, area, [page](QWidget*, QWidget* now) {
        if (now && page->isAncestorOf(now))
            detail::BringPageAreaIntoView(page, QRect(now->mapTo(page, QPoint(0, 0)), now->size()));
    });
    return page;
}

}  // namespace

namespace {

// The scroll position along one side that shows the stretch from..to of
// the page in a view of the given size, moving as little as it can: with a
// margin where that fits, else centred, and from its start where even the
// stretch alone is larger than the view.
int ScrolledToShow(int value, int from, int to, int view)
{
    if (to - from + 2 * kInViewMargin <= view) {
        if (from - kInViewMargin < value)
            return from - kInViewMargin;
        if (to + kInViewMargin > value + view)
            return to + kInViewMargin - view;
        return value;
    }
    return to - from <= view ? from - (view - (to - from)) / 2 : from;
}

}  // namespace

void detail::BringPageAreaIntoView(QWidget* page, const QRect& area)
{
    for (QWidget* a = page ? page->parentWidget() : nullptr; a; a = a->parentWidget())
        if (auto* scroll = qobject_cast<QScrollArea*>(a)) {
            const QSize view = scroll->viewport()->size();
            QScrollBar* across = scroll->horizontalScrollBar();
            QScrollBar* down = scroll->verticalScrollBar();
            across->setValue(ScrolledToShow(across->value(), area.left(), area.left() + area.width(), view.width()));
            down->setValue(ScrolledToShow(down->value(), area.top(), area.top() + area.height(), view.height()));
            return;
        }
}

Dialog::ShownObserver Dialog::SetShownObserver(ShownObserver observer)
{
    ShownObserver previous = std::move(Observer());
    Observer() = std::move(observer);
    return previous;
}

Dialog::Dialog(Window* parent, int resourceId) : Window(parent, std::string(), resourceId), resourceId_(resourceId)
{
    Responses().Command(IDOK, [this] {
        // OK of the dialog whose run is going would close it under that
        // run: it is refused, as the dialog's other buttons are.
        if (BusyGuard::Active() && OwnsRunningComputation() && !WaitedForByTheComputation())
            BusyGuard::NoteRefused();
        else
            CmOk();
    });
    Responses().Command(IDCANCEL, [this] {
        if (!CloseWaitsForTheRun())
            CmCancel();
    });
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
    try {
        const QFont font = detail::DialogFont(t->fontFace, t->fontPoints);
        d->setFont(font);
        baseUnits_ = DialogBaseUnits(t->fontFace, t->fontPoints);
        const Rect client = MapDialogRect(DialogRect{0, 0, t->rect.cx, t->rect.cy});
        const QSize templateSize(client.Width(), client.Height());
        const ScreenRoom room = RoomFor(ownerWidget);
        QSize shown = templateSize;
        QWidget* host = d;
        if (room.known) {
            const QSize fits = room.area.marginsRemoved(room.frame).size();
            bool scrolls = false;
            shown = FittedClient(templateSize, fits, d->style()->pixelMetric(QStyle::PM_ScrollBarExtent), scrolls);
            if (scrolls)
                host = MakeScrollPage(d, templateSize);
        }
        for (const ControlTemplate& c : t->controls) {
            QWidget* w = detail::CreateNativeControl(c.kind, c.style, c.text, host);
            const Rect r = MapDialogRect(c.rect);
            w->setGeometry(r.left, r.top, r.Width(), r.Height());
            detail::WireNotifications(w, c.kind, c.id, this);
            if (c.style & kHidden) {
                w->hide();
                w->setProperty(detail::kTemplateHiddenProperty, true);
            }
            Impl()->templateControls[c.id] = w;
        }
        d->resize(shown);
        const std::string caption = Window::GetWindowText();
        d->setWindowTitle(detail::ToQString(caption.empty() ? t->caption : caption));
        QPoint place;
        if (ownerWidget && !(t->style & kCenter) && (t->rect.x || t->rect.y)) {
            // The template's place, relative to the owner's client area.
            const Rect at = MapDialogRect(DialogRect{t->rect.x, t->rect.y, 0, 0});
            place = ownerWidget->mapToGlobal(QPoint(at.left, at.top));
        } else {
            // Centred on the owner, or on the screen without one.
            const QRect area = ownerWidget ? ownerWidget->frameGeometry()
                                           : (room.known ? room.area : QRect(0, 0, 1024, 768));
            place = area.center() - QPoint(shown.width() / 2, shown.height() / 2);
        }
        d->move(KeptOnScreen(place, shown, room));
        Impl()->Attach(d);
        if (host != d)
            Impl()->page = host;
    } catch (...) {
        // A native dialog made part way is not kept: the dialog counts
        // as created only once it is whole, and is made afresh next time.
        if (Impl()->widget == d)
            Impl()->Detach();
        delete d;
        throw;
    }
}

Rect Dialog::MapDialogRect(const DialogRect& r) const { return platform::MapDialogRect(r, baseUnits_); }

bool Dialog::OwnsRunningComputation() const { return detail::IsWindowOfTheComputation(this, createdInRun_); }

bool Dialog::WaitedForByTheComputation() const
{
    return loop_ && BusyGuard::Active() && createdInRun_ == detail::RunOfANewWindow();
}

bool Dialog::CloseWaitsForTheRun()
{
    if (!BusyGuard::Active() || WaitedForByTheComputation() || StandsBesideRuns())
        return false;
    // Closing waits until the running computation has returned; a window
    // of it asks it to end first.
    if (OwnsRunningComputation())
        RequestStop();
    Dialog* d = this;
    BusyGuard::WhenIdle([d] {
        if (detail::IsLive(d) && d->IsCreated())
            d->SendCommand(IDCANCEL);
    });
    return true;
}

bool Dialog::Create()
{
    if (IsCreated())
        return true;
    detail::NeedMemoryAtHand();
    createdInRun_ = besideRuns_ ? 0 : detail::RunOfANewWindow();
    CreateNative(Parent());
    if (!IsCreated())
        return false;
    try {
        SetupWindow();
        if (IsCreated() && BusyGuard::Active())
            detail::HoldRefusedButtons(*this);
    } catch (...) {
        // A dialog set up part way is not shown later as if whole: it is
        // made afresh the next time. Its object belongs to the caller still.
        DropNative();
        throw;
    }
    return IsCreated();
}

void Dialog::DropNative() noexcept
{
    try {
        Window::Destroy(IDCANCEL);
    } catch (...) {
        // What is left of the native window goes with its owner.
    }
}

int Dialog::Execute()
{
    // Its loop pumps, paints and lays out.
    detail::NeedMemoryAtHand();
    if (!Create())
        return -1;
    QWidget* w = Impl()->widget;
    w->setWindowModality(Parent() ? Qt::ApplicationModal : Qt::NonModal);
    QEventLoop loop;
    loop_ = &loop;
    executing_ = true;
    result_ = IDCANCEL;
    try {
        detail::NoteKeyboardHeir(w);
        w->show();
        detail::Activate(w);
        NotifyShown();
    } catch (...) {
        // Its loop never runs: the dialog closes, and nothing takes it for
        // modal or names the loop that goes with this call.
        loop_ = nullptr;
        DropNative();
        executing_ = false;
        throw;
    }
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
