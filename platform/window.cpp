/*
 * Ties Window objects to Qt widgets that are made later and may go earlier. Create makes the
 * widget, Attach stores the Window's address on it and installs an event filter, and HandleEvent
 * turns the filtered events into calls of the window's response table. A handler can hand its
 * event back to Qt through DefaultProcessing, and commands climb from window to parent until a
 * table has an entry for them. Destroy cuts these ties before the widget is deleted. Controls held
 * back during a computation are kept in one list shared by all windows, and released together.
 */
#include "platform/window.h"
#include "platform/command_failure.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QTimerEvent>
#include <algorithm>
#include <set>

#include "platform/busy_guard.h"
#include "platform/detail/app_state.h"
#include "platform/detail/command_chain.h"
#include "platform/detail/keyboard_handover.h"
#include "platform/detail/memory_reserve.h"
#include "platform/detail/window_impl.h"
#include "platform/draw/paint_dc.h"
#include "platform/kept_picture.h"
#include "platform/questions.h"

namespace platform {

namespace detail {

namespace {

// The property holds the Window's address as an integer. WindowFromWidget reads it, and Detach
// clears it so that a widget waiting for deletion leads to no window.
constexpr const char* kWindowProperty = "zelvoxWindow";

// A plain window: paints its background and hands the rest to Paint.
class PaneWidget : public QWidget {
public:
    PaneWidget(Window* owner, QWidget* parent) : QWidget(parent), owner_(owner) { setFocusPolicy(Qt::ClickFocus); }

protected:
    void paintEvent(QPaintEvent* e) override
    {
        PaintGuarded(owner_, [&] { Paint(e); });
    }

    void resizeEvent(QResizeEvent* e) override
    {
        QWidget::resizeEvent(e);
        // The bars are plain children in no layout, so each resize has to place them anew.
        OnTheProgramsSide(this, [&] { PlaceScrollBars(); });
    }

private:
    void Paint(QPaintEvent* e)
    {
        // After Detach the widget names no window and nothing is painted. The comparison does not
        // dereference owner_, which may be gone by then.
        Window* w = WindowFromWidget(this, false);
        if (w != owner_)
            return;
        WindowImpl* impl = owner_->Impl();
        QPainter p(this);
        // The kept picture serves only a device pixel ratio of 1; at other ratios the window is
        // drawn directly each time.
        if (impl->keptPicture && devicePixelRatioF() == 1.0) {
            // Parts still to be drawn come with the next paint, after the
            // events waiting meanwhile.
            if (impl->keptPicture->PaintExposed(*this, p, e->rect(), ScrollOffset()))
                QTimer::singleShot(0, this, [this] { update(); });
            return;
        }
        if (impl->background)
            p.fillRect(e->rect(), ToQColor(*impl->background));
        // A scrolled window draws its whole area shifted by the scroll offset.
        const QPoint offset = ScrollOffset();
        p.translate(-offset);
        PaintDC dc(p);
        // The exposed area is given in widget coordinates and has to move with the painter:
        // scrolled down by 40, the strip from y 0 to 100 is passed on as 40 to 140.
        const QRect r = e->rect().translated(offset);
        // The edges are computed from width and height because QRect::right() and bottom() lie one
        // pixel short of left + width and top + height.
        PaintGuarded(owner_, [&] { owner_->Paint(dc, true, Rect{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}); });
    }

public:
    QPoint ScrollOffset() const
    {
        const WindowImpl* impl = owner_->Impl();
        if (!impl->scroller)
            return {};
        // The bars count in scroll units, not pixels: a value of 3 with a yUnit of 20 gives an
        // offset of 60.
        return QPoint(impl->hbar ? impl->hbar->value() * impl->scroller->xUnit : 0,
                      impl->vbar ? impl->vbar->value() * impl->scroller->yUnit : 0);
    }

    void PlaceScrollBars()
    {
        WindowImpl* impl = owner_->Impl();
        if (!impl->scroller || !impl->hbar || !impl->vbar)
            return;
        const int h = impl->hbar->sizeHint().height();
        const int w = impl->vbar->sizeHint().width();
        // Each bar stops short of the corner they would share. In a pane of 300 x 200 with bars 15
        // thick, the horizontal one is 285 wide at y 185 and the vertical one 185 high at x 285.
        impl->hbar->setGeometry(0, height() - h, std::max(0, width() - w), h);
        impl->vbar->setGeometry(width() - w, 0, w, std::max(0, height() - h));
        impl->hbar->raise();
        impl->vbar->raise();
    }

private:
    Window* owner_;
};

}  // namespace

bool FinishKeptPicture(Window& w)
{
    auto* pane = dynamic_cast<PaneWidget*>(w.Impl()->widget.data());
    if (!pane || !w.Impl()->keptPicture)
        return false;
    w.Impl()->keptPicture->Finish(*pane, pane->ScrollOffset());
    return true;
}

void FinishKeptPictures(QWidget* widget)
{
    if (!widget)
        return;
    // findChildren goes down through all levels but leaves out the widget itself, which is
    // therefore put in front.
    QList<QWidget*> all = widget->findChildren<QWidget*>();
    all.prepend(widget);
    for (QWidget* c : all)
        if (Window* w = WindowFromWidget(c, false); w && w->Impl()->widget == c)
            FinishKeptPicture(*w);
}

bool KeptPictureComplete(Window& w)
{
    auto* pane = dynamic_cast<PaneWidget*>(w.Impl()->widget.data());
    // A window that keeps no picture has nothing outstanding and counts as complete.
    return !pane || !w.Impl()->keptPicture || w.Impl()->keptPicture->Complete(*pane, pane->ScrollOffset());
}

QEvent::Type CommandEventType()
{
    // Registered once and then kept: each further registration would give a new number, and
    // HandleEvent would no longer recognise the events posted with the old one.
    static const int type = QEvent::registerEventType();
    return static_cast<QEvent::Type>(type);
}

// Finds the nearest window at or above w, or looks at w alone when searchAncestors is false. The
// climb goes through parentWidget, so it also leads from a dialog to the window it was opened
// over. A null w gives null.
Window* WindowFromWidget(const QWidget* w, bool searchAncestors)
{
    for (; w; w = w->parentWidget()) {
        const QVariant v = w->property(kWindowProperty);
        if (v.isValid())
            return reinterpret_cast<Window*>(v.value<quintptr>());
        if (!searchAncestors)
            break;
    }
    return nullptr;
}

QColor ToQColor(Color c) { return QColor(c.Red(), c.Green(), c.Blue()); }
QString ToQString(const std::string& s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }
std::string FromQString(const QString& s) { return s.toStdString(); }

// Digits and capital letters have the same codes on both sides and pass unchanged. Keys without a
// counterpart give 0, which the key handlers then receive as the key.
unsigned VirtualKeyFromQt(int k)
{
    if ((k >= Qt::Key_0 && k <= Qt::Key_9) || (k >= Qt::Key_A && k <= Qt::Key_Z))
        return unsigned(k);
    if (k >= Qt::Key_F1 && k <= Qt::Key_F12)
        return VK_F1 + unsigned(k - Qt::Key_F1);
    switch (k) {
    case Qt::Key_Backspace: return VK_BACK;
    case Qt::Key_Tab:
    // Qt reports Shift+Tab as a key of its own; here it is Tab again, and the shift is told by the
    // modifiers alone.
    case Qt::Key_Backtab: return VK_TAB;
    case Qt::Key_Return:
    case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Shift: return VK_SHIFT;
    case Qt::Key_Control: return VK_CONTROL;
    case Qt::Key_Alt: return VK_MENU;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_PageUp: return VK_PRIOR;
    case Qt::Key_PageDown: return VK_NEXT;
    case Qt::Key_End: return VK_END;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Insert: return VK_INSERT;
    case Qt::Key_Delete: return VK_DELETE;
    default: return 0;
    }
}

// Undoes VirtualKeyFromQt except where two Qt keys share one code: Backtab comes back as Tab, and
// Enter as Return.
int QtKeyFromVirtualKey(unsigned vk)
{
    if ((vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z'))
        return int(vk);
    if (vk >= VK_F1 && vk <= VK_F12)
        return Qt::Key_F1 + int(vk - VK_F1);
    switch (vk) {
    case VK_BACK: return Qt::Key_Backspace;
    case VK_TAB: return Qt::Key_Tab;
    case VK_RETURN: return Qt::Key_Return;
    case VK_SHIFT: return Qt::Key_Shift;
    case VK_CONTROL: return Qt::Key_Control;
    case VK_MENU: return Qt::Key_Alt;
    case VK_ESCAPE: return Qt::Key_Escape;
    case VK_SPACE: return Qt::Key_Space;
    case VK_PRIOR: return Qt::Key_PageUp;
    case VK_NEXT: return Qt::Key_PageDown;
    case VK_END: return Qt::Key_End;
    case VK_HOME: return Qt::Key_Home;
    case VK_LEFT: return Qt::Key_Left;
    case VK_UP: return Qt::Key_Up;
    case VK_RIGHT: return Qt::Key_Right;
    case VK_DOWN: return Qt::Key_Down;
    case VK_INSERT: return Qt::Key_Insert;
    case VK_DELETE: return Qt::Key_Delete;
    default: return 0;
    }
}

unsigned ModifiersFromQt(Qt::KeyboardModifiers m)
{
    // Other modifiers, such as the keypad bit, are dropped.
    return (m & Qt::ShiftModifier ? kShift : 0u) | (m & Qt::ControlModifier ? kControl : 0u) |
           (m & Qt::AltModifier ? kAlt : 0u);
}

Qt::KeyboardModifiers QtModifiersFrom(unsigned modifiers)
{
    Qt::KeyboardModifiers m;
    if (modifiers & kShift) m |= Qt::ShiftModifier;
    if (modifiers & kControl) m |= Qt::ControlModifier;
    if (modifiers & kAlt) m |= Qt::AltModifier;
    return m;
}

// Being noexcept, it can be called where another exception could not be dealt with. A null e
// stands for a failure without a text of its own and gets the general sentence.
void SayFailure(Window* owner, const std::exception* e) noexcept
{
    try {
        if (e && RanOutOfMemory(*e)) {
            // Counted, and the reserve given back; said once the command's
            // scope has taken it back and holds the reserve again.
            CommandFailureText(*e);
            if (!CommandUndoScope::SayOutOfMemoryAtTheEnd(owner))
                SayOutOfMemory(owner);
            return;
        }
        const std::string text = e ? CommandFailureText(*e) : "An unexpected error stopped this command. Sorry.";
        MessageBox(owner, text, "Warning", MB_OK | MB_ICONWARNING);
    } catch (...) {
        // Saying it failed as well: the command is ended and taken back all
        // the same, and the program goes on.
    }
}

void SayOutOfMemory(Window* owner) noexcept
{
    try {
        MemoryAtHand();
        // The owner may have been destroyed before the message is said, so it is looked up among
        // the live windows first; otherwise the box has no owner.
        MessageBox(IsLive(owner) ? owner : nullptr, kOutOfMemoryText, "Warning", MB_OK | MB_ICONWARNING);
    } catch (...) {
    }
}

void AnswerPaintFailure(Window* owner, const std::exception* e) noexcept
{
    // Lack of memory shows no box here; the application object is asked to paint later instead.
    // Other failures are said at once, in an undo scope of their own that keeps nothing.
    if (e && RanOutOfMemory(*e)) {
        if (auto* app = dynamic_cast<ZelvoxApplication*>(QCoreApplication::instance()))
            app->PaintWhenMemoryReturns();
        return;
    }
    const CommandUndoScope apart(CommandUndoScope::Keep::kNothing);
    SayFailure(owner, e);
}

void AnswerEventFailure(const QWidget* widget, const std::exception* e) noexcept
{
    // Answered apart: the command in whose pump the event came keeps its work.
    const CommandUndoScope apart(CommandUndoScope::Keep::kNothing);
    SayFailure(WindowFromWidget(widget), e);
}

bool WindowEventFilter::eventFilter(QObject* watched, QEvent* event)
{
    WindowImpl* impl = owner_->Impl();
    // SendToNative sets bypassFilter while it delivers an event. Without this test the event would
    // come straight back to the handler that passed it on, without end.
    if (!impl->widget || impl->bypassFilter)
        return false;
    // Starts as true, so an event whose handling is broken off before the assignment does not go
    // on to the widget as well.
    bool handled = true;
    OnTheProgramsSide(impl->widget, [&] { handled = impl->HandleEvent(watched, event); });
    return handled;
}

// Binds a new widget to its window and applies what was set before it existed: geometry, enabled
// state, colour, font, visibility and scroller. Setters called earlier only had to remember their
// values.
void WindowImpl::Attach(QWidget* w)
{
    widget = w;
    w->setProperty(kWindowProperty, QVariant::fromValue<quintptr>(reinterpret_cast<quintptr>(owner)));
    // An id of 0 leaves the property unset, so the code that walks the controls by id passes over
    // this widget.
    if (owner->GetId())
        w->setProperty(kControlIdProperty, owner->GetId());
    filter = new WindowEventFilter(owner);
    filter->setParent(w);
    w->installEventFilter(filter);
    // A scroll area receives its mouse and paint events at the viewport, which is a separate
    // widget and needs the filter too.
    if (auto* area = qobject_cast<QAbstractScrollArea*>(w))
        area->viewport()->installEventFilter(filter);
    if (geometry)
        w->setGeometry(*geometry);
    if (disabled)
        w->setEnabled(false);
    if (background) {
        QPalette pal = w->palette();
        pal.setColor(QPalette::Window, ToQColor(*background));
        w->setPalette(pal);
        // A pane fills its background in its own Paint; other widgets need Qt to do it from the
        // palette.
        w->setAutoFillBackground(!dynamic_cast<PaneWidget*>(w));
    }
    if (font)
        w->setFont(*font);
    if (hidden)
        w->hide();
    if (scroller)
        AttachScrollBars();
}

// Reached from Attach or from SetScroller, whichever comes when both the widget and the scroller
// data exist. Bars already made are kept and take the new range.
void WindowImpl::AttachScrollBars()
{
    auto* pane = dynamic_cast<PaneWidget*>(widget.data());
    if (!pane || !scroller)
        return;
    if (!hbar)
        hbar = new QScrollBar(Qt::Horizontal, pane);
    if (!vbar)
        vbar = new QScrollBar(Qt::Vertical, pane);
    for (QScrollBar* bar : {hbar.data(), vbar.data()}) {
        const bool horizontal = bar == hbar.data();
        bar->setRange(0, horizontal ? scroller->xRange : scroller->yRange);
        bar->setSingleStep(1);
        bar->setPageStep(10);
        // A click on a bar must not take the keyboard away from the window it scrolls.
        bar->setFocusPolicy(Qt::NoFocus);
        QObject::connect(bar, &QScrollBar::valueChanged, pane, [pane] { pane->update(); });
        bar->show();
    }
    pane->PlaceScrollBars();
}

// Cuts every tie between window and widget but leaves the widget alive. Clearing widget is what
// makes IsCreated false, so the window can be created again afterwards.
void WindowImpl::Detach()
{
    if (!widget)
        return;
    // The filter has to leave both the widget and its viewport before it is deleted.
    widget->removeEventFilter(filter);
    if (auto* area = qobject_cast<QAbstractScrollArea*>(widget.data()))
        area->viewport()->removeEventFilter(filter);
    widget->setProperty(kWindowProperty, QVariant());
    delete filter;
    filter = nullptr;
    widget = nullptr;
    page = nullptr;
    // Only the records go here. Destroy stops the native timers beforehand, while their ids are
    // still known.
    timerIds.clear();
    nativeTimers.clear();
}

void WindowImpl::SendToNative(QObject* target, QEvent* e)
{
    if (!target)
        return;
    // The old value is put back rather than false, so that a nested send does not switch the
    // filter on again for the outer one. Meanwhile events sent to this window go unfiltered,
    // including those the native handling sends in turn.
    const bool saved = bypassFilter;
    bypassFilter = true;
    QCoreApplication::sendEvent(target, e);
    bypassFilter = saved;
}

template <class F>
bool WindowImpl::RunHandler(QEvent* e, F&& f)
{
    // A handler may open a box or send events and so lead back here before it returns. The outer
    // event and its done flag are saved, so DefaultProcessing still acts on the right event once
    // the inner handler has ended.
    QEvent* savedEvent = currentEvent;
    const QPointer<QObject> savedTarget = currentTarget;
    const bool savedDone = defaultDone;
    currentEvent = e;
    defaultDone = false;
    RunGuardedApart(owner, f);
    const bool done = defaultDone;
    currentEvent = savedEvent;
    currentTarget = savedTarget;
    defaultDone = savedDone;
    // True when the handler called DefaultProcessing, that is, when the widget has already had the
    // event.
    return done;
}

namespace {

unsigned MouseKeys(const QMouseEvent* m)
{
    unsigned k = 0;
    // buttons() gives the state after the event, so a button just released is no longer among the
    // keys.
    if (m->buttons() & Qt::LeftButton) k |= MK_LBUTTON;
    if (m->buttons() & Qt::RightButton) k |= MK_RBUTTON;
    if (m->buttons() & Qt::MiddleButton) k |= MK_MBUTTON;
    if (m->modifiers() & Qt::ShiftModifier) k |= MK_SHIFT;
    if (m->modifiers() & Qt::ControlModifier) k |= MK_CONTROL;
    return k;
}

// Returns false for the middle button and for other event types; out means nothing to the caller
// then.
bool MouseMessageOf(const QMouseEvent* m, MouseMessage& out)
{
    const bool right = m->button() == Qt::RightButton;
    switch (m->type()) {
    case QEvent::MouseButtonPress: out = right ? MouseMessage::RButtonDown : MouseMessage::LButtonDown; return m->button() != Qt::MiddleButton;
    case QEvent::MouseButtonRelease: out = right ? MouseMessage::RButtonUp : MouseMessage::LButtonUp; return m->button() != Qt::MiddleButton;
    case QEvent::MouseButtonDblClick: out = right ? MouseMessage::RButtonDblClk : MouseMessage::LButtonDblClk; return m->button() != Qt::MiddleButton;
    case QEvent::MouseMove: out = MouseMessage::MouseMove; return true;
    default: return false;
    }
}

// Asks the parent's table for the colours of a control and applies them.
void ApplyControlColors(Window* control, QWidget* w)
{
    const int type = control->ControlColorType();
    Window* parent = control->Parent();
    // A negative type, a missing parent or a parent without a colour handler leaves the control as
    // it is.
    if (type < 0 || !parent || !parent->Responses().CtlColorHandler())
        return;
    ControlColors colors;
    // Stays false when the handler fails before it answers, and the palette is then left alone.
    bool set = false;
    RunGuarded(parent, [&] { set = parent->Responses().CtlColorHandler()(colors, control, type); });
    if (!set)
        return;
    QPalette pal = w->palette();
    if (colors.setText) {
        const QColor c = ToQColor(colors.text);
        for (auto role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText})
            pal.setColor(role, c);
    }
    if (colors.setBrush) {
        const QColor c = ToQColor(colors.brush);
        for (auto role : {QPalette::Base, QPalette::Window, QPalette::Button})
            pal.setColor(role, c);
    }
    // This runs before each paint of the control, and setting a palette asks for another paint.
    // Without the comparison the control would repaint for ever.
    if (pal != w->palette()) {
        w->setPalette(pal);
        if (colors.setBrush)
            w->setAutoFillBackground(true);
    }
}

}  // namespace

// Returns true when the event is used up and false when Qt is to treat it as usual. An event for
// which the table has no handler takes the second way, so a window without handlers behaves like
// the bare widget.
bool WindowImpl::HandleEvent(QObject* target, QEvent* e)
{
    currentTarget = target;
    const ResponseTable& table = owner->Responses();
    const QEvent::Type type = e->type();
    if (type == CommandEventType()) {
        auto* c = static_cast<CommandEvent*>(e);
        owner->SendCommand(c->id, c->code);
        return true;
    }
    switch (type) {
    case QEvent::Timer: {
        auto* t = static_cast<QTimerEvent*>(e);
        auto it = timerIds.find(t->timerId());
        // The widget may run timers of its own; those are not in the map and go on to it.
        if (it == timerIds.end())
            return false;
        const unsigned id = it->second;
        if (table.TimerHandler())
            RunHandler(e, [&] { table.TimerHandler()(id); });
        return true;
    }
    case QEvent::Resize: {
        if (!table.SizeHandler())
            return false;
        // The native size handling first, as the handlers expect.
        SendToNative(target, e);
        int sizeType = SIZE_RESTORED;
        // A window inside another is reported as SIZE_RESTORED throughout; only top-level windows
        // can be minimized or maximized here.
        if (widget->isWindow() && widget->isMinimized())
            sizeType = SIZE_MINIMIZED;
        else if (widget->isWindow() && widget->isMaximized())
            sizeType = SIZE_MAXIMIZED;
        const Size size{widget->width(), widget->height()};
        RunHandler(e, [&] { table.SizeHandler()(sizeType, size); });
        // The widget already had the event through SendToNative, so passing it on here would
        // deliver it twice.
        return true;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove: {
        auto* m = static_cast<QMouseEvent*>(e);
        MouseMessage msg;
        if (!MouseMessageOf(m, msg))
            return false;
        const ResponseTable::MouseFn* fn = table.MouseHandler(msg);
        if (!fn)
            return false;
        const unsigned keys = MouseKeys(m);
        const QPoint p = m->position().toPoint();
        RunHandler(e, [&] { (*fn)(keys, Point{p.x(), p.y()}); });
        return true;
    }
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        auto* k = static_cast<QKeyEvent*>(e);
        const bool down = type == QEvent::KeyPress;
        const ResponseTable::KeyFn& fn = down ? table.KeyDownHandler() : table.KeyUpHandler();
        if (!fn)
            return false;
        // A dialog's navigation keys work the dialog whatever control has
        // the focus; a control's own key handling never sees them.
        if (widget && !widget->isWindow() && IsDialogNavigationKey(target, k))
            return false;
        const unsigned vk = VirtualKeyFromQt(k->key());
        const unsigned mods = ModifiersFromQt(k->modifiers());
        const unsigned repeat = unsigned(std::max(1, k->count()));
        // Takes note of whether the handler passed the key on itself, in which case the character
        // must not be delivered again below. Typing x in an edit line runs the key handler, then
        // the character handler or, without one, the edit line. An arrow key has no text, so the
        // edit line gets it only through DefaultProcessing.
        const bool handledByNative = RunHandler(e, [&] { fn(vk, repeat, mods); });
        // A printable character still reaches the window, as a translated
        // character message would after the key-down.
        if (down && widget && !handledByNative && !k->text().isEmpty() && k->text().at(0).isPrint() &&
            !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            if (table.CharHandler())
                RunHandler(e, [&] { table.CharHandler()(unsigned(k->text().at(0).unicode()), repeat, mods); });
            else
                SendToNative(target, e);
        }
        return true;
    }
    case QEvent::Close:
        if (table.CloseHandler()) {
            // Qt closes the window when the close event comes back accepted, even if a filter has
            // used it up. Ignoring it leaves the closing to the handler.
            e->ignore();
            RunHandler(e, [&] { table.CloseHandler()(); });
            return true;
        }
        return false;
    case QEvent::Paint:
        // Asked before each paint, so colours that depend on the control's state follow it. The
        // paint itself still goes to Qt.
        ApplyControlColors(owner, widget);
        return false;
    default:
        return false;
    }
}

std::set<const Window*>& LiveWindows()
{
    static std::set<const Window*> live;
    return live;
}

// Tells whether a remembered pointer still names a window, without dereferencing it. Only the
// address is compared, so a later window made at the same address counts as live too.
bool IsLive(const Window* w) { return w && LiveWindows().count(w) > 0; }

namespace {

// Buttons the layer grayed because their command may not run while a
// computation pumps messages, and whether the program wants each enabled
// once the computation has ended.
constexpr const char* kHeldWhileBusyProperty = "zelvoxHeldWhileBusy";
constexpr const char* kEnabledAfterBusyProperty = "zelvoxEnabledAfterBusy";

std::vector<QPointer<QWidget>>& HeldButtons()
{
    // Guarded pointers, as a held control may be deleted before the computation ends.
    static std::vector<QPointer<QWidget>> held;
    return held;
}

// A control that had its window's keyboard focus when it was grayed, and
// the control the focus moved on to then; one per top-level window.
struct GrayedFocus {
    QPointer<QWidget> top;
    QPointer<QWidget> control;
    QPointer<QWidget> movedTo;
};

std::vector<GrayedFocus>& GrayedFocusList()
{
    static std::vector<GrayedFocus> list;
    return list;
}

// Grays or enables a native control. Graying the control that has the focus
// moves the focus on (or nowhere when no other control can take it); once
// that control is enabled again it gets the focus back, unless the user has
// put the focus elsewhere meanwhile. So the button that started a run, and
// is grayed while the run lasts, has the keyboard again after the run.
void SetNativeEnabled(QWidget* control, bool enable)
{
    QWidget* top = control->window();
    std::vector<GrayedFocus>& list = GrayedFocusList();
    // Entries whose window or control has been deleted are dropped first, so the pointers compared
    // below are not null.
    std::erase_if(list, [](const GrayedFocus& g) { return !g.top || !g.control; });
    auto entry = std::find_if(list.begin(), list.end(), [top](const GrayedFocus& g) { return g.top == top; });
    if (!enable) {
        const QWidget* focus = top->focusWidget();
        // Must be read before the control is disabled, because disabling moves the focus. Focus in
        // an inner widget, such as the edit field of a combo box, counts as the control's own.
        const bool hadFocus = control->isEnabled() && focus && (focus == control || control->isAncestorOf(focus));
        control->setEnabled(false);
        if (!hadFocus)
            return;
        // Say A was grayed and the focus went to B, and now B is grayed and it goes to C. The
        // entry keeps A as the control and takes C as movedTo, so A gets the focus back from C.
        if (entry != list.end() && entry->movedTo == control) {
            entry->movedTo = top->focusWidget();  // passed on from the control grayed first
            return;
        }
        if (entry != list.end())
            list.erase(entry);
        list.push_back(GrayedFocus{top, control, top->focusWidget()});
        return;
    }
    control->setEnabled(true);
    // A control inside a disabled parent stays disabled even after setEnabled(true) and cannot
    // take the focus; its entry is then kept for a later call.
    if (entry == list.end() || entry->control != control || !control->isEnabled())
        return;
    const QWidget* now = top->focusWidget();
    // The user has not chosen another place if the focus is nowhere, still where the graying put
    // it, or on a control that is itself disabled.
    const bool untouched = !now || now == entry->movedTo || !now->isEnabled();
    list.erase(entry);
    if (untouched && control->isVisible())
        control->setFocus(Qt::OtherFocusReason);
}

// Holds the refused push buttons among the children of one native window.
void HoldRefusedButtonsIn(QWidget* top)
{
    for (QPushButton* b : top->findChildren<QPushButton*>()) {
        const QVariant id = b->property(kControlIdProperty);
        // Buttons the program has grayed itself are passed over, since the release at the end
        // would enable them. Those already held are skipped too, so a second call adds no
        // duplicates.
        if (!id.isValid() || !b->isEnabled() || b->property(kHeldWhileBusyProperty).isValid())
            continue;
        const Window* target = WindowFromWidget(b->parentWidget());
        if (!IsLive(target))
            continue;
        const ResponseTable::CommandEntry* entry = target->Responses().FindCommand(id.toInt(), BN_CLICKED);
        if (!entry || entry->policy != BusyPolicy::Refused)
            continue;
        SetNativeEnabled(b, false);
        b->setProperty(kHeldWhileBusyProperty, true);
        // The starting wish is enabled, because only enabled buttons get this far;
        // SetControlEnabled may change it during the computation.
        b->setProperty(kEnabledAfterBusyProperty, true);
        HeldButtons().emplace_back(b);
    }    for (QWidget* e : top->findChildren<QWidget*>()) {
        // Marked text fields are made read-only instead of gray, so their text can still be
        // selected and scrolled.
        if (!e->property(kReadOnlyWhileBusyProperty).toBool() || e->property(kHeldWhileBusyProperty).isValid())
            continue;
        auto* line = qobject_cast<QLineEdit*>(e);
        auto* text = qobject_cast<QPlainTextEdit*>(e);
        // A field that was read-only before is not held, or the release would make it writable.
        if ((line && line->isReadOnly()) || (text && text->isReadOnly()) || (!line && !text))
            continue;
        if (line)
            line->setReadOnly(true);
        else
            text->setReadOnly(true);
        e->setProperty(kHeldWhileBusyProperty, true);
        HeldButtons().emplace_back(e);
    }
}

}  // namespace

void HoldRefusedButtons(const Window& w)
{
    if (w.Impl()->widget)
        HoldRefusedButtonsIn(w.Impl()->widget);
}

void HoldRefusedButtonsEverywhere()
{
    for (QWidget* top : QApplication::topLevelWidgets())
        HoldRefusedButtonsIn(top);
}

void ReleaseRefusedButtons()
{
    // The list is moved out before the loop. Enabling a control can move the focus and run other
    // code, and a new hold started there then fills a fresh list instead of the one being walked.
    std::vector<QPointer<QWidget>> held = std::move(HeldButtons());
    HeldButtons().clear();
    for (const QPointer<QWidget>& b : held) {
        if (!b)
            continue;
        // The mark goes first: while it is set, SetControlEnabled only notes a wish and changes
        // nothing.
        b->setProperty(kHeldWhileBusyProperty, QVariant());
        if (b->property(kReadOnlyWhileBusyProperty).toBool()) {
            if (auto* line = qobject_cast<QLineEdit*>(b.data()))
                line->setReadOnly(false);
            else if (auto* text = qobject_cast<QPlainTextEdit*>(b.data()))
                text->setReadOnly(false);
            continue;
        }
        // A button that the program disabled during the computation therefore stays gray now.
        const bool enable = b->property(kEnabledAfterBusyProperty).toBool();
        b->setProperty(kEnabledAfterBusyProperty, QVariant());
        SetNativeEnabled(b, enable);
    }
}

void SetControlEnabled(QWidget* control, bool enable)
{
    if (control->property(kHeldWhileBusyProperty).isValid())
        control->setProperty(kEnabledAfterBusyProperty, enable);  // applied when the computation ends
    else
        SetNativeEnabled(control, enable);
}

}  // namespace detail

using detail::ToQString;

// Only enters the window in the tree and among the live ones; the widget is made later, by Create.
Window::Window(Window* parent, const std::string& title, int id)
    : parent_(nullptr), title_(title), id_(id), impl_(std::make_unique<detail::WindowImpl>(this))
{
    detail::LiveWindows().insert(this);
    try {
        SetParent(parent);
    } catch (...) {
        // No destructor runs for a window that was never made: nothing may
        // still name it.
        detail::LiveWindows().erase(this);
        throw;
    }
}

Window::~Window()
{
    // Taken out first, so that anything asking IsLive while the window is being torn down gets no.
    detail::LiveWindows().erase(this);
    // A parent owns its children, so they have to be made with new. Each child's destructor
    // removes it from children_, which is what ends the loop.
    while (!children_.empty())
        delete children_.back();
    Window::Destroy();
    if (parent_)
        parent_->RemoveChild(this);
}

void Window::AddChild(Window* child) { children_.push_back(child); }

void Window::RemoveChild(Window* child)
{
    children_.erase(std::remove(children_.begin(), children_.end(), child), children_.end());
}

// Changes only the tree of Window objects; a widget already made keeps its native parent.
void Window::SetParent(Window* newParent)
{
    if (parent_ == newParent)
        return;
    // The new parent takes it first: where that fails, it stays where it was.
    if (newParent)
        newParent->AddChild(this);
    if (parent_)
        parent_->RemoveChild(this);
    parent_ = newParent;
}

// Looks at direct children only; where two share an id, the first one added is found.
Window* Window::ChildWithId(int id) const
{
    for (Window* c : children_)
        if (c->id_ == id)
            return c;
    return nullptr;
}

// A window counts as inside itself, and nothing is inside null.
bool Window::IsInside(const Window* w) const
{
    for (const Window* p = this; p; p = p->parent_)
        if (p == w)
            return true;
    return false;
}

bool Window::IsCreated() const { return impl_->widget != nullptr; }

void Window::CreateNative(Window* nativeParent)
{
    QWidget* parentWidget = nativeParent ? nativeParent->Impl()->ChildHost() : nullptr;
    auto* w = new detail::PaneWidget(this, parentWidget);
    impl_->Attach(w);
    // Only a window without a native parent has a title bar to show the text.
    if (!parentWidget)
        w->setWindowTitle(ToQString(title_));
}

// Calling it again on a created window does nothing and succeeds. A parent has to be created
// first, since the new widget is placed in the parent's.
bool Window::Create()
{
    if (IsCreated())
        return true;
    if (parent_ && !parent_->IsCreated())
        return false;
    detail::NeedMemoryAtHand();
    CreateNative(parent_);
    if (!IsCreated())
        return false;
    SetupWindow();
    // SetupWindow may have destroyed the window, hence the second test. Qt leaves a child added to
    // a visible parent hidden until it is shown; top-level windows wait for ShowWindow.
    if (IsCreated() && impl_->widget->parentWidget() && !impl_->widget->isWindow() && !impl_->hidden)
        impl_->widget->show();
    return IsCreated();
}

void Window::SetupWindow()
{
    // Walks a copy, because creating a child may add or remove children of this window.
    const std::vector<Window*> children = children_;
    for (Window* c : children)
        if (c->AutoCreate() && !c->IsCreated())
            c->Create();
}

bool Window::CanClose()
{
    // Dialogs are windows of their own: their close query (which may run an
    // analysis on OK) is not part of the parent's.
    for (Window* c : children_)
        if (c->AutoCreate() && c->IsCreated() && !c->CanClose())
            return false;
    return true;
}

void Window::CloseWindow(int result)
{
    if (CanClose())
        Destroy(result);
}

// Takes down the widget but not the Window object. Children go first, while the widget that holds
// theirs still exists.
void Window::Destroy(int)
{
    if (!IsCreated())
        return;
    for (Window* c : children_)
        c->Destroy();
    // Kept in a local, since Detach clears the member and the steps after it still need the
    // widget.
    QWidget* w = impl_->widget;
    detail::HandOnKeyboard(w);
    // Has to come before Detach, which empties the map these ids are read from.
    for (auto [nativeId, id] : impl_->timerIds)
        w->killTimer(nativeId);
    impl_->Detach();
    // The native window may outlive this call until the loop deletes it;
    // it must not call back into the layer meanwhile.
    w->hide();
    w->blockSignals(true);
    for (QObject* o : w->findChildren<QObject*>())
        o->blockSignals(true);
    // Destroy may be called from a handler of this very widget. Deleting it at once would take it
    // away from under the Qt code that is still delivering the event.
    w->deleteLater();
}

void Window::Paint(DC&, bool, const Rect&) {}

void Window::SetWindowText(const std::string& text)
{
    title_ = text;
    if (IsCreated() && impl_->widget->isWindow())
        impl_->widget->setWindowTitle(ToQString(text));
}

std::string Window::GetWindowText() const
{
    if (IsCreated() && impl_->widget->isWindow())
        return detail::FromQString(impl_->widget->windowTitle());
    return title_;
}

void Window::ShowWindow(int cmd)
{
    // Remembered even without a widget, so Attach and Create can act on it later.
    impl_->hidden = cmd == SW_HIDE;
    QWidget* w = impl_->widget;
    if (!w)
        return;
    switch (cmd) {
    case SW_HIDE: w->hide(); break;
    case SW_SHOWMAXIMIZED: w->showMaximized(); break;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE: w->showMinimized(); break;
    case SW_RESTORE:
    case SW_SHOWNORMAL: w->showNormal(); break;
    default: w->show(); break;
    }
    // Child windows and the commands that show without activating leave the keyboard where it is.
    if (w->isWindow() && cmd != SW_HIDE && cmd != SW_SHOWNOACTIVATE && cmd != SW_SHOWNA &&
        cmd != SW_SHOWMINNOACTIVE) {
        if (QGuiApplication::platformName() != QLatin1String("offscreen"))
            w->raise();
        detail::NoteKeyboardHeir(w);
        detail::Activate(w);
    }
}

bool Window::IsWindowVisible() const { return impl_->widget && impl_->widget->isVisible(); }

void Window::EnableWindow(bool enable)
{
    impl_->disabled = !enable;
    // Goes through SetControlEnabled rather than to the widget, so a button held during a
    // computation stays gray until it ends.
    if (impl_->widget)
        detail::SetControlEnabled(impl_->widget, enable);
}

bool Window::IsWindowEnabled() const
{
    // Tells the state on screen: a button held during a computation reads as disabled even if the
    // program has enabled it.
    return impl_->widget ? impl_->widget->isEnabled() : !impl_->disabled;
}

void Window::MoveWindow(int x, int y, int width, int height, bool repaint)
{
    // Negative sizes count as 0. The rectangle is also remembered for a widget made later.
    const QRect r(x, y, std::max(0, width), std::max(0, height));
    impl_->geometry = r;
    if (QWidget* w = impl_->widget) {
        // A dialog's template fixes its size; an explicit move sets a new one.
        if (w->isWindow() && w->minimumSize() == w->maximumSize())
            w->setFixedSize(r.size());
        w->setGeometry(r);
        if (repaint)
            w->update();
    }
}

Rect Window::GetWindowRect() const
{
    // The position is relative to the parent widget for a child and to the screen for a top-level
    // window. Right and bottom lie one past the last pixel, so right - left is the width.
    QRect r = impl_->widget ? impl_->widget->geometry() : impl_->geometry.value_or(QRect());
    return Rect{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

Rect Window::GetClientRect() const
{
    const QRect r = impl_->widget ? impl_->widget->rect() : QRect(QPoint(0, 0), impl_->geometry.value_or(QRect()).size());
    int width = r.width(), height = r.height();
    // The bars lie over the pane and do not shrink it, so their room is taken off here: 300 x 200
    // with bars 15 thick leaves 285 x 185.
    if (impl_->scroller && impl_->vbar && impl_->hbar) {
        width = std::max(0, width - impl_->vbar->sizeHint().width());
        height = std::max(0, height - impl_->hbar->sizeHint().height());
    }
    return Rect{0, 0, width, height};
}

void Window::SetScroller(int xUnit, int yUnit, int xRange, int yRange)
{
    // A unit of 0 would let the bars move without moving the picture, so units are at least 1; a
    // negative range becomes 0.
    impl_->scroller = detail::ScrollerData{std::max(1, xUnit), std::max(1, yUnit), std::max(0, xRange), std::max(0, yRange)};
    if (IsCreated())
        impl_->AttachScrollBars();
}

Point Window::GetScrollPosition() const
{
    if (!impl_->hbar || !impl_->vbar)
        return {};
    // Given in scroll units like the bars themselves, not in pixels. Without bars the position is
    // the origin.
    return Point{impl_->hbar->value(), impl_->vbar->value()};
}

void Window::ScrollTo(int x, int y)
{
    if (!impl_->hbar || !impl_->vbar)
        return;
    // The bars limit the values to their range, and a real change repaints the pane through the
    // connection made in AttachScrollBars.
    impl_->hbar->setValue(x);
    impl_->vbar->setValue(y);
}

void Window::SetBkgndColor(Color color)
{
    impl_->background = color;
    if (QWidget* w = impl_->widget) {
        QPalette pal = w->palette();
        pal.setColor(QPalette::Window, detail::ToQColor(color));
        w->setPalette(pal);
        w->update();
    }
}

void Window::SetFont(const std::string& face, int heightPixels, int weight, bool italic)
{
    QFont f(ToQString(face));
    // QFont does not accept a pixel size of 0 or less, hence the lower limit of 1.
    f.setPixelSize(std::max(1, heightPixels));
    f.setWeight(static_cast<QFont::Weight>(std::clamp(weight, 100, 900)));
    f.setItalic(italic);
    impl_->font = f;
    if (impl_->widget)
        impl_->widget->setFont(f);
}

void Window::Invalidate(bool)
{
    // The kept picture has to be told before the update, or the next paint would be answered from
    // what it holds.
    if (impl_->keptPicture)
        impl_->keptPicture->Forget();
    if (impl_->widget)
        impl_->widget->update();
}

void KeepPicture(Window& window)
{
    detail::WindowImpl* impl = window.Impl();
    // A second call keeps the picture already there, along with its progress and its watch.
    if (!impl->keptPicture)
        impl->keptPicture = std::make_unique<detail::KeptPicture>(&window);
}

bool PictureDrawn(Window& window) { return detail::KeptPictureComplete(window); }

void WatchPictureDrawing(Window& window, PictureDrawingWatch watch)
{
    // Without a kept picture the watch is dropped, so KeepPicture has to come first.
    if (detail::KeptPicture* kept = window.Impl()->keptPicture.get())
        kept->Watch(std::move(watch));
}

void StopPictureDrawing(Window& window)
{
    detail::WindowImpl* impl = window.Impl();
    if (!impl->keptPicture)
        return;
    impl->keptPicture->Stop();
    if (impl->widget)
        impl->widget->update();
}

void Window::UpdateWindow()
{
    // Paints at once instead of waiting for the event loop, as the update() in Invalidate does.
    if (impl_->widget)
        impl_->widget->repaint();
}

void Window::EnableChildren(bool enable, int exceptId)
{
    if (!impl_->widget)
        return;
    for (QWidget* c : impl_->widget->findChildren<QWidget*>()) {
        const QVariant id = c->property(detail::kControlIdProperty);
        // findChildren also returns the controls of windows nested in this one; only those whose
        // surrounding window is this one are switched. The control with exceptId keeps its state.
        if (id.isValid() && id.toInt() != exceptId && detail::WindowFromWidget(c->parentWidget()) == this)
            detail::SetControlEnabled(c, enable);
    }
    // Remembers the state for child windows that have no widget yet, so that Attach applies it
    // when they are created.
    for (Window* c : children_)
        if (c->id_ != exceptId)
            c->impl_->disabled = !enable;
}

void Window::SetFocus()
{
    QWidget* w = impl_->widget;
    if (!w)
        return;
    // The focus moves into an inactive window only when no other window of
    // the program has the keyboard: a sheet that shows a dialog's new result
    // column must not take the keys the user types at that dialog. The
    // window then gets the focus back here once it is activated again.
    QWidget* top = w->window();
    const QWidget* active = detail::KeyboardWindow();
    if (top && !top->isActiveWindow() && top->isVisible() && (!active || !active->isVisible()))
        detail::Activate(top);
    w->setFocus(Qt::OtherFocusReason);
}

bool Window::HasFocus() const
{
    QWidget* f = QApplication::focusWidget();
    // A compound control may leave the focus to an inner widget through a focus proxy, so both
    // directions are compared.
    return f && impl_->widget && (f == impl_->widget || f->focusProxy() == impl_->widget ||
                                  impl_->widget->focusProxy() == f);
}

Window* Window::GetFocusWindow()
{
    return detail::WindowFromWidget(QApplication::focusWidget());
}

bool Window::SetTimer(unsigned id, unsigned periodMs)
{
    QWidget* w = impl_->widget;
    if (!w)
        return false;
    // An id names one timer per window: setting it again replaces the running one, which would
    // otherwise go on firing beside the new one.
    KillTimer(id);
    const int nativeId = w->startTimer(int(periodMs));
    if (!nativeId)
        return false;
    // Two maps for two directions: HandleEvent turns Qt's id into the program's, KillTimer the
    // reverse. They have to change together.
    impl_->timerIds[nativeId] = id;
    impl_->nativeTimers[id] = nativeId;
    return true;
}

bool Window::KillTimer(unsigned id)
{
    auto it = impl_->nativeTimers.find(id);
    if (it == impl_->nativeTimers.end())
        return false;
    if (impl_->widget)
        impl_->widget->killTimer(it->second);
    impl_->timerIds.erase(it->second);
    impl_->nativeTimers.erase(it);
    return true;
}

// True means that this table has an entry, even when the command is refused. SendCommand then
// stops, so a refused command does not run a parent's handler instead.
bool Window::DispatchOwnCommand(int id, int code)
{
    const ResponseTable::CommandEntry* entry = table_.FindCommand(id, code);
    if (!entry)
        return false;
    if (entry->policy == BusyPolicy::Refused && BusyGuard::Active()) {
        BusyGuard::NoteRefused();  // reached its handler, which may not run now
        return true;
    }
    detail::RunCommandHandler(id, entry->policy, this, entry->fn);
    return true;
}

bool Window::SendCommand(int id, int code)
{
    for (Window* w = this; w; w = w->parent_)
        if (w->DispatchOwnCommand(id, code))
            return true;
    return false;
}

void Window::PostCommand(int id, int code)
{
    // Runs from the event loop, after the current handler has returned. If the window is destroyed
    // before that, the filter is gone and the command is lost.
    if (impl_->widget)
        QCoreApplication::postEvent(impl_->widget, new detail::CommandEvent(id, code));
}

// Called from within a handler, gives the widget the event being handled. Outside a handler it
// does nothing, and a second call for the same event is ignored.
void Window::DefaultProcessing()
{
    if (!impl_->currentEvent || impl_->defaultDone || !impl_->widget)
        return;
    impl_->defaultDone = true;
    // The target can be the viewport of a scroll area rather than the widget; if it has been
    // deleted meanwhile, the widget takes the event.
    impl_->SendToNative(impl_->currentTarget ? impl_->currentTarget.data() : impl_->widget.data(), impl_->currentEvent);
}

}  // namespace platform
