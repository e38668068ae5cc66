/*
 * Finds the native widget behind a window or control id, then drives it with synthetic Qt events
 * or the widget's own calls and reads its state back. Sent events are handled before the call
 * returns, while posted ones wait until the event loop runs. A control that is missing or of the
 * wrong kind makes an action return false. The question and dialog scripts swap themselves in for
 * the current hook and put the old one back, so nested scripts must end in reverse order. The page
 * helpers hold the shown page, made of several documents, against one browser that loads the same
 * file.
 */
#include "platform/test_harness.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QTextCursor>
#include <QTextDocument>
#include <QComboBox>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPixmap>
#include <QAbstractTextDocumentLayout>
#include <QImage>
#include <QScrollBar>
#include <QTabBar>
#include <QTextBlock>
#include <QTextBrowser>
#include <QThread>
#include <QThreadPool>
#include <algorithm>
#include <memory>

#include "platform/dialog.h"
#include "platform/event_pump.h"
#include "platform/frame.h"
#include "platform/harness_typed_keys.h"
#include "platform/html_view.h"
#include "platform/detail/app_state.h"
#include "platform/detail/closed_window_keys.h"
#include "platform/detail/html_layout_dump.h"
#include "platform/detail/html_page_source.h"
#include "platform/detail/html_page_widget.h"
#include "platform/detail/native_controls.h"
#include "platform/detail/window_impl.h"
#include "platform/messages.h"
#include "platform/window.h"

namespace platform::harness {

namespace {

QWidget* NativeOf(Window& w) { return w.Impl()->widget; }

// A created child window with this id comes before a native control. The callers test the result
// for null, which stands for a missing control.
QWidget* ControlOf(Window& window, int id)
{
    if (Window* child = window.ChildWithId(id); child && child->IsCreated())
        return child->Impl()->widget;
    return detail::FindNativeControl(NativeOf(window), id);
}

// sendEvent handles the event before it returns and does not take ownership, so the event can live
// on the stack.
void SendKey(QWidget* target, QEvent::Type type, int qtKey, Qt::KeyboardModifiers mods, const QString& text)
{
    QKeyEvent e(type, qtKey, mods, text);
    QApplication::sendEvent(target, &e);
}

// The text a key press carries besides its key code. 'A' alone gives "a" ('A' - 'A' + 'a'), with
// Shift "A"; digits ignore Shift. With Ctrl or Alt there is no text, so a shortcut is not also
// typed as a letter. Keys such as Delete have none either.
QString TextOfKey(unsigned vk, unsigned modifiers)
{
    if (modifiers & (kControl | kAlt))
        return QString();
    if (vk >= 'A' && vk <= 'Z')
        return QString(QChar(modifiers & kShift ? char(vk) : char(vk - 'A' + 'a')));
    if ((vk >= '0' && vk <= '9') || vk == VK_SPACE)
        return QString(QChar(char(vk)));
    if (vk == VK_RETURN)
        return QStringLiteral("\r");
    return QString();
}

void SendMouse(QWidget* target, QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::KeyboardModifiers mods)
{
    // Qt's buttons are those still held after the event: none after a release, the pressed one
    // after a press or a double click.
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent e(type, QPointF(p), QPointF(target->mapToGlobal(p)), button, buttons, mods);
    QApplication::sendEvent(target, &e);
}

void ClickAt(QWidget* target, QPoint p, Qt::MouseButton button, Qt::KeyboardModifiers mods, bool doubleClick)
{
    SendMouse(target, QEvent::MouseButtonPress, p, button, mods);
    SendMouse(target, QEvent::MouseButtonRelease, p, button, mods);
    // A double click reaches a widget as press, release, double click, release, so the widget has
    // handled a whole single click before the double click comes.
    if (doubleClick) {
        SendMouse(target, QEvent::MouseButtonDblClick, p, button, mods);
        SendMouse(target, QEvent::MouseButtonRelease, p, button, mods);
    }
}

}  // namespace

ScriptedAsker::ScriptedAsker() : previous_(SetQuestionAsker(this)) {}

ScriptedAsker::~ScriptedAsker() { SetQuestionAsker(previous_); }

void ScriptedAsker::AnswerButton(int button)
{
    Answer a;
    a.button = button;
    answers_.push_back(a);
}

void ScriptedAsker::AnswerFile(const std::string& path)
{
    Answer a;
    a.accepted = true;
    a.path = path;
    answers_.push_back(a);
}

// Relies on a default Answer being one that is not accepted; AnswerFile sets accepted itself.
void ScriptedAsker::CancelFile() { answers_.push_back(Answer{}); }

void ScriptedAsker::ChooseCommand(int command)
{
    Answer a;
    a.command = command;
    answers_.push_back(a);
}

// Every question is recorded before it is answered, so Asked and Owners stay in step even when the
// queue is empty. Answers are taken strictly in order and not matched to the kind of question: one
// queued for a file goes to whatever question comes next.
Answer ScriptedAsker::Ask(Window* owner, const Question& question)
{
    asked_.push_back(question);
    owners_.push_back(owner);
    if (answers_.empty()) {
        ++unanswered_;
        Answer a;
        // The mask leaves only the button set, without icon or default-button flags. A box with OK
        // alone can only be answered IDOK, and MB_YESNO has no Cancel button, so IDNO takes its
        // place.
        a.button = (question.flags & MB_BUTTONMASK) == MB_OK ? IDOK
                   : (question.flags & MB_BUTTONMASK) == MB_YESNO ? IDNO : IDCANCEL;
        return a;
    }
    Answer a = answers_.front();
    answers_.pop_front();
    return a;
}

// SetShownObserver hands back the observer it replaces, which is kept here for the destructor to
// reinstall.
DialogScript::DialogScript(std::function<void(Dialog&)> action)
    : previous_(Dialog::SetShownObserver(std::move(action)))
{
}

DialogScript::~DialogScript() { Dialog::SetShownObserver(std::move(previous_)); }

std::vector<Window*> OpenWindows()
{
    std::vector<Window*> open;
    // Live windows include those without a native window, which are left out. The pointers are a
    // snapshot and do not keep the windows alive.
    for (const Window* w : detail::LiveWindows())
        if (w->IsCreated())
            open.push_back(const_cast<Window*>(w));
    return open;
}

void CloseWindow(Window& topLevel)
{
    // close() sends a close event, which the window may refuse, so the window can still be open
    // afterwards.
    if (QWidget* w = NativeOf(topLevel))
        w->window()->close();
    QCoreApplication::processEvents();
}

void EndPooledThreads()
{
    // Waits for the pool's tasks and ends its threads; later tasks start new ones.
    QThreadPool::globalInstance()->waitForDone();
}

void LimitPooledThreads(int threads) { QThreadPool::globalInstance()->setMaxThreadCount(threads); }

void ProcessEvents(int ms)
{
    QCoreApplication::processEvents();
    // Native windows of destroyed layer windows go now, as the main loop would delete them.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // With 0 the queued events and the deferred deletions above have already been handled.
    if (ms <= 0)
        return;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) {
        // Each round handles events for at most about 5 ms and then sleeps 1 ms, which lets timers
        // fall due and other threads run without a busy loop.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
}

bool WaitFor(const std::function<bool()>& condition, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    // The condition is tested before any event is handled, so one that already holds returns at
    // once.
    while (!condition() && clock.elapsed() < timeoutMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    // Tested once more, so a condition met in the last round still counts. It is called many times
    // and must bear that.
    return condition();
}

void Activate(Window& topLevel)
{
    QWidget* w = NativeOf(topLevel);
    if (!w)
        return;
    w = w->window();
    w->show();
    // activateWindow only asks the window system. setActiveWindow makes Qt treat the window as
    // active at once, so a focus set next takes effect.
    w->activateWindow();
    QApplication::setActiveWindow(w);
    QCoreApplication::processEvents();
}

bool IsActive(Window& topLevel)
{
    QWidget* w = NativeOf(topLevel);
    return w && QApplication::activeWindow() == w->window();
}

bool ClickControl(Window& window, int id)
{
    auto* b = qobject_cast<QAbstractButton*>(ControlOf(window, id));
    // isVisibleTo asks whether the button would be seen if its top-level window were shown, so a
    // button in a window not yet shown can be clicked.
    if (!b || !b->isEnabled() || !b->isVisibleTo(b->window()))
        return false;
    b->click();
    return true;
}

bool TypeText(Window& window, int id, const std::string& text)
{
    QWidget* c = ControlOf(window, id);
    // An editable combo box keeps its text in an inner line edit, which has to get the keys. A
    // combo box without one gets them itself.
    if (auto* combo = qobject_cast<QComboBox*>(c); combo && combo->lineEdit())
        c = combo->lineEdit();
    if (!c || !c->isEnabled())
        return false;
    c->setFocus();
    for (const QChar ch : QString::fromStdString(text)) {
        int key = 0;
        // Qt's key codes for letters are the upper-case ASCII codes: "a" is sent as key 65 with
        // the text "a". A character beyond ASCII has key 0 and is carried by its text alone.
        if (ch == '\n')
            key = Qt::Key_Return;
        else if (ch.unicode() < 128)
            key = ch.toUpper().unicode();
        const QString t = ch == '\n' ? QStringLiteral("\r") : QString(ch);
        SendKey(c, QEvent::KeyPress, key, Qt::NoModifier, t);
        SendKey(c, QEvent::KeyRelease, key, Qt::NoModifier, t);
    }
    return true;
}

bool ReplaceText(Window& dialog, int id, const std::string& text)
{
    Activate(dialog);
    if (!FocusControl(dialog, id))
        return false;
    // PressKey sends to an open popup or the focused widget, not to an id, which is why the focus
    // must be on the edit first. What is typed then replaces the selection.
    PressKey('A', kControl);
    if (!text.empty())
        return TypeText(dialog, id, text);
    // Typing an empty text would send no key and leave the selected text standing.
    PressKey(VK_DELETE);
    return true;
}

bool PickListItem(Window& window, int id, int index, unsigned modifiers, bool doubleClick)
{
    auto* l = qobject_cast<QListWidget*>(ControlOf(window, id));
    if (!l || !l->isEnabled() || index < 0 || index >= l->count())
        return false;
    // Scrolled into view first, because the item's rectangle is in viewport coordinates and a
    // click must land inside the viewport. The viewport, not the list itself, receives a list's
    // mouse events.
    l->scrollToItem(l->item(index));
    const QPoint p = l->visualItemRect(l->item(index)).center();
    ClickAt(l->viewport(), p, Qt::LeftButton, detail::QtModifiersFrom(modifiers), doubleClick);
    return true;
}

bool ScrollControl(Window& window, int id, int scrollCode, int position)
{
    auto* s = qobject_cast<QAbstractSlider*>(ControlOf(window, id));
    if (!s || !s->isEnabled())
        return false;
    // triggerAction takes the path of a user's step and emits actionTriggered, which setting the
    // value directly would not do.
    switch (scrollCode) {
    case SB_LINEUP: s->triggerAction(QAbstractSlider::SliderSingleStepSub); break;
    case SB_LINEDOWN: s->triggerAction(QAbstractSlider::SliderSingleStepAdd); break;
    case SB_PAGEUP: s->triggerAction(QAbstractSlider::SliderPageStepSub); break;
    case SB_PAGEDOWN: s->triggerAction(QAbstractSlider::SliderPageStepAdd); break;
    case SB_TOP: s->triggerAction(QAbstractSlider::SliderToMinimum); break;
    case SB_BOTTOM: s->triggerAction(QAbstractSlider::SliderToMaximum); break;
    case SB_THUMBTRACK:
        // While the slider counts as down, a new position emits sliderMoved as a drag does.
        // Letting go emits sliderReleased and, with tracking off, only then changes the value.
        // Positions outside the range are clamped.
        s->setSliderDown(true);
        s->setSliderPosition(position);
        s->setSliderDown(false);
        break;
    default: return false;
    }
    return true;
}

bool PickComboItem(Window& window, int id, int index)
{
    auto* c = qobject_cast<QComboBox*>(ControlOf(window, id));
    if (!c || !c->isEnabled() || index < 0 || index >= c->count())
        return false;
    c->setCurrentIndex(index);
    // setCurrentIndex never emits activated, which Qt keeps for a user's choice, so it is emitted
    // here. It comes even when the item was already current, as when a user picks it again.
    emit c->activated(index);
    return true;
}

bool PickTab(Window& window, int id, int index)
{
    auto* t = qobject_cast<QTabBar*>(ControlOf(window, id));
    if (!t || !t->isEnabled() || index < 0 || index >= t->count())
        return false;
    // The bar signals a change only when another tab becomes current; picking the current one
    // again is silent but still returns true.
    t->setCurrentIndex(index);
    return true;
}

std::string ControlText(Window& window, int id)
{
    QWidget* c = ControlOf(window, id);
    // A missing control and an empty one both give an empty text.
    return c ? detail::GetNativeText(c) : std::string();
}

bool FocusControl(Window& window, int id)
{
    QWidget* c = ControlOf(window, id);
    if (!c)
        return false;
    c->setFocus(Qt::OtherFocusReason);
    QCoreApplication::processEvents();
    // Reports the outcome, not the request: a disabled control or one in an inactive window does
    // not get the focus.
    return c->hasFocus();
}

int FocusedControl(Window& window)
{
    QWidget* top = NativeOf(window) ? NativeOf(window)->window() : nullptr;
    QWidget* f = QApplication::focusWidget();
    if (!top || !f || f->window() != top)
        return -1;
    // The focus may rest on an inner widget without an id, such as a combo box's line edit, so the
    // walk goes up through the parents and the nearest id wins. It stops at the top-level window,
    // whose own id is not looked at.
    for (; f && f != top; f = f->parentWidget())
        if (const QVariant id = f->property(detail::kControlIdProperty); id.isValid())
            return id.toInt();
    return 0;
}

Rect ControlRect(Window& window, int id)
{
    QWidget* c = ControlOf(window, id);
    if (!c)
        return Rect{};
    const QRect r = c->geometry();
    // QRect::right() is left + width - 1, while this Rect gets the edge one past the last pixel:
    // left 10 and width 50 give right 60, not 59.
    return Rect{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

namespace {
Color PaletteColor(Window& window, int id, QPalette::ColorRole role)
{
    QWidget* c = ControlOf(window, id);
    if (!c)
        return Color{};
    c->grab();  // paints it, which asks the parent for the colours
    const QColor q = c->palette().color(role);
    return Color(std::uint8_t(q.red()), std::uint8_t(q.green()), std::uint8_t(q.blue()));
}
}  // namespace

Color WindowPixel(Window& window, Point point)
{
    QWidget* w = NativeOf(window);
    if (!w)
        return Color{};
    detail::FinishKeptPictures(w);
    // The point counts pixels of the grabbed picture, which match the widget's coordinates at a
    // device pixel ratio of 1.
    const QColor q = w->grab().toImage().pixelColor(point.x, point.y);
    return Color(std::uint8_t(q.red()), std::uint8_t(q.green()), std::uint8_t(q.blue()));
}

Color ControlTextColor(Window& window, int id) { return PaletteColor(window, id, QPalette::Text); }
Color ControlBackgroundColor(Window& window, int id) { return PaletteColor(window, id, QPalette::Base); }

bool ModalDialogActive() { return QApplication::activeModalWidget() != nullptr; }

long FailuresPastTheHandlers() { return detail::State().failuresPastTheHandlers; }

bool IsControlEnabled(Window& window, int id)
{
    QWidget* c = ControlOf(window, id);
    // Also false when the control itself is enabled but a parent is disabled, as Qt passes that
    // state down.
    return c && c->isEnabled();
}

bool IsControlVisible(Window& window, int id)
{
    QWidget* c = ControlOf(window, id);
    return c && c->isVisibleTo(c->window());
}

namespace {

QMenuBar* MenuBarOf(Frame& frame)
{
    auto* main = qobject_cast<QMainWindow*>(frame.IsCreated() ? NativeOf(frame) : nullptr);
    // Searched for as a child because QMainWindow::menuBar() would create an empty bar where there
    // is none, changing the frame under test.
    return main ? main->findChild<QMenuBar*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

// Centre of the title of top menu index on the menu bar.
bool MenuTitleCentre(Frame& frame, int index, QMenuBar*& bar, QPoint& centre)
{
    bar = MenuBarOf(frame);
    if (!bar || index < 0 || index >= bar->actions().size())
        return false;
    // The index counts all of the bar's actions, hidden ones too. One without a place on the bar
    // has an empty rectangle and is treated as missing.
    const QRect r = bar->actionGeometry(bar->actions().at(index));
    if (r.isEmpty())
        return false;
    centre = r.center();
    return true;
}

}  // namespace

bool ClickMenuTitle(Frame& frame, int index)
{
    QMenuBar* bar = nullptr;
    QPoint p;
    if (!MenuTitleCentre(frame, index, bar, p))
        return false;
    SendMouse(bar, QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::NoModifier);
    SendMouse(bar, QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoModifier);
    ProcessEvents();
    return true;
}

bool HoverMenuTitle(Frame& frame, int index)
{
    QMenuBar* bar = nullptr;
    QPoint p;
    if (!MenuTitleCentre(frame, index, bar, p))
        return false;
    // An open menu grabs the mouse and passes moves over the bar on to it.
    QWidget* target = QApplication::activePopupWidget();
    // The local position must be in the receiver's coordinates, the global one stays the same.
    // With the title's centre at global (60, 10) and a menu whose corner is at global (0, 20), the
    // menu gets local (60, -10), a point above itself, over the bar.
    QMouseEvent e(QEvent::MouseMove, QPointF(target ? target->mapFromGlobal(bar->mapToGlobal(p)) : p),
                  QPointF(bar->mapToGlobal(p)), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(target ? target : bar, &e);
    ProcessEvents();
    return true;
}

std::vector<MenuItemState> OpenMenuItems()
{
    std::vector<MenuItemState> items;
    // This is the popup opened last, so with a submenu open its items are the ones listed. A popup
    // that is not a menu, such as a combo box's list, gives an empty result.
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu)
        return items;
    for (QAction* a : menu->actions()) {
        // Separators are dropped, so a position in the result can be lower than the action's
        // position in the menu.
        if (a->isSeparator())
            continue;
        MenuItemState s;
        s.exists = true;
        s.enabled = a->isEnabled();
        s.checked = a->isChecked();
        s.text = a->text().toStdString();
        items.push_back(s);
    }
    return items;
}

void PressKey(unsigned vk, unsigned modifiers, Window* target)
{
    // An open popup comes before the focused widget, as Qt gives it the keys while it is open. The
    // active window is the last resort, and with none of them the key is dropped.
    QWidget* w = target ? NativeOf(*target) : QApplication::activePopupWidget();
    if (!w)
        w = QApplication::focusWidget();
    if (!w)
        w = QApplication::activeWindow();
    if (!w)
        return;
    const int key = detail::QtKeyFromVirtualKey(vk);
    const QString text = TextOfKey(vk, modifiers);
    const Qt::KeyboardModifiers mods = detail::QtModifiersFrom(modifiers);
    // The press may close and delete its own receiver, as Return or Escape can in a dialog. The
    // guard then turns null and the release is not sent.
    QPointer<QWidget> guard(w);
    SendKey(w, QEvent::KeyPress, key, mods, text);
    if (guard)
        SendKey(w, QEvent::KeyRelease, key, mods, text);
}

void PostKey(Window& target, unsigned vk, unsigned modifiers)
{
    QWidget* w = NativeOf(target);
    if (!w)
        return;
    const int key = detail::QtKeyFromVirtualKey(vk);
    const QString text = TextOfKey(vk, modifiers);
    const Qt::KeyboardModifiers mods = detail::QtModifiersFrom(modifiers);
    // The event queue owns posted events, and Qt discards them if the widget is destroyed first.
    // Both go to this widget wherever the focus is at delivery.
    QCoreApplication::postEvent(w, new QKeyEvent(QEvent::KeyPress, key, mods, text));
    QCoreApplication::postEvent(w, new QKeyEvent(QEvent::KeyRelease, key, mods, text));
}

namespace {

// The window system's queue for one typed key: taken from the program's
// queue, it goes to the focus of the active window; while the keyboard is
// on its way between windows (no visible window is active) it waits.
class TypedKey : public QObject {
public:
    // Owned by the application until delivered: a key the program drops on
    // its way is never delivered and goes with the application.
    TypedKey(int key, Qt::KeyboardModifiers mods, QString text, std::optional<std::uint32_t> stamp)
        : QObject(QCoreApplication::instance()), key_(key), mods_(mods), text_(std::move(text)), stamp_(stamp)
    {
    }
    // Posts the press to this object and not to a widget, so the receiver is chosen at delivery.
    // Only this queued event bears the stamp; the events passed on to the widget are new ones
    // without it.
    void Queue()
    {
        auto* press = new QKeyEvent(QEvent::KeyPress, key_, mods_, text_);
        if (stamp_)
            press->setTimestamp(*stamp_);
        QCoreApplication::postEvent(this, press);
    }

protected:
    // Takes back the press that Queue posted. It is either queued again to wait for an active
    // window, or turned into a press and a release for the widget that has the focus by then.
    bool event(QEvent* e) override
    {
        if (e->type() != QEvent::KeyPress)
            return QObject::event(e);
        QWidget* top = QApplication::activeWindow();
        // Bounds the wait: the key is queued again up to 9,999 times, and the 10,000th try goes on
        // regardless. It is then dropped if no window is active, or sent to an active window that
        // is still hidden.
        if ((!top || !top->isVisible()) && ++waits_ < 10000) {
            Queue();
            return true;
        }
        // Scheduled before the early return, so a dropped key goes too. The deletion is deferred,
        // so the members stay valid while the key is sent below.
        deleteLater();
        if (!top)
            return true;
        // An active window without a focused child takes the key itself. The press can destroy the
        // target, which is tested again before the release.
        QPointer<QWidget> target(top->focusWidget() ? top->focusWidget() : top);
        SendKey(target, QEvent::KeyPress, key_, mods_, text_);
        if (target)
            SendKey(target, QEvent::KeyRelease, key_, mods_, text_);
        return true;
    }

private:
    int key_;
    Qt::KeyboardModifiers mods_;
    QString text_;
    // Empty leaves the queued press with Qt's default timestamp.
    std::optional<std::uint32_t> stamp_;
    int waits_ = 0;
};

// How far the window system's clock runs from the program's tick clock.
// Offscreen, far apart, as another machine's would. A local X server's own
// events stamp the same clock as the program's ticks, and the keys queued
// here stamp it too.
std::uint32_t WindowSystemClockAhead()
{
    return QGuiApplication::platformName() == QLatin1String("xcb") ? 0 : 0x9e3779b9u;
}

void QueueKey(unsigned vk, unsigned modifiers, std::optional<std::uint32_t> typedAtTick)
{
    std::optional<std::uint32_t> stamp;
    if (typedAtTick)
        stamp = *typedAtTick + WindowSystemClockAhead();
    auto* key = new TypedKey(detail::QtKeyFromVirtualKey(vk), detail::QtModifiersFrom(modifiers),
                             TextOfKey(vk, modifiers), stamp);
    key->Queue();
}

}  // namespace

void QueueTypedKey(unsigned vk, unsigned modifiers) { QueueKey(vk, modifiers, TickCountMs()); }

// The caller chooses the stamp, so a key can be made older than the moment it is queued, or given
// no stamp at all.
void QueueKeyTypedAt(std::optional<std::uint32_t> typedAtTick, unsigned vk) { QueueKey(vk, 0, typedAtTick); }

std::optional<std::uint32_t> ClosedWindowGoneAt() { return detail::ClosedWindowGoneAt(); }

bool PostClick(Window& window, int id)
{
    QWidget* c = ControlOf(window, id);
    // Only a missing control is refused, a disabled one is not: true means that the click is
    // queued, not that it has any effect.
    if (!c)
        return false;
    // The positions are worked out now, so a control that moves or changes its size before
    // delivery still gets the old ones.
    const QPointF p = QPointF(c->rect().center());
    const QPointF g = QPointF(c->mapToGlobal(c->rect().center()));
    QCoreApplication::postEvent(c, new QMouseEvent(QEvent::MouseButtonPress, p, g, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
    QCoreApplication::postEvent(c, new QMouseEvent(QEvent::MouseButtonRelease, p, g, Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
    return true;
}

void Click(Window& window, Point point, bool rightButton, unsigned modifiers, bool doubleClick)
{
    QWidget* w = NativeOf(window);
    if (!w)
        return;
    // The events go to the window's own widget even where a child covers the point, because
    // sendEvent does not look for the widget under the mouse.
    ClickAt(w, QPoint(point.x, point.y), rightButton ? Qt::RightButton : Qt::LeftButton,
            detail::QtModifiersFrom(modifiers), doubleClick);
}

namespace {

// A page file read whole into one text browser, as the HTML view showed
// pages before it read a growing page in sections.
class WholePageBrowser : public QTextBrowser {
public:
    // Takes the font and size of the widget it is compared with, since line breaks depend on both.
    // The style sheet is set before any page is loaded, as it applies only to HTML set afterwards.
    // show() is needed for a real layout, and the attribute keeps the window off the screen.
    explicit WholePageBrowser(const QWidget& like)
    {
        setAttribute(Qt::WA_DontShowOnScreen);
        setOpenExternalLinks(true);
        document()->setDefaultStyleSheet(QStringLiteral("td, th { white-space: nowrap; }"));
        setFont(like.font());
        resize(like.size());
        show();
    }

    QVariant loadResource(int type, const QUrl& name) override
    {
        // Only the local page itself is read through PageSource; images and other resources take
        // the browser's usual way.
        if (type != QTextDocument::HtmlResource || !name.isLocalFile())
            return QTextBrowser::loadResource(type, name);
        // The tests' reports, read whole as the reference the view is held
        // against: far below this.
        constexpr qint64 kLargestReferencePageBytes = qint64{1} << 30;
        const QString page = detail::PageSource(name, kLargestReferencePageBytes);
        // A null string becomes an invalid QVariant, Qt's sign for a resource that could not be
        // loaded; an empty page stays a valid one.
        return page.isNull() ? QVariant() : QVariant(page);
    }
};

// Null when the view has no native side, its widget is gone or the widget is of another class. The
// page helpers below test for that first.
detail::HtmlPageWidget* PageWidgetOf(HtmlView& view)
{
    return view.Impl() ? dynamic_cast<detail::HtmlPageWidget*>(view.Impl()->widget.data()) : nullptr;
}

std::unique_ptr<WholePageBrowser> WholeLoadOf(detail::HtmlPageWidget& shown)
{
    auto browser = std::make_unique<WholePageBrowser>(shown);
    browser->setSource(shown.Source(), QTextDocument::HtmlResource);
    browser->document()->documentLayout()->documentSize();  // lays out all of it
    QCoreApplication::processEvents();
    // Scrolled only after the full layout, because a scroll bar clamps its value to its range: set
    // earlier, a place far down would end at the bottom of a still short page.
    browser->horizontalScrollBar()->setValue(shown.horizontalScrollBar()->value());
    browser->verticalScrollBar()->setValue(shown.verticalScrollBar()->value());
    return browser;
}

}  // namespace

std::string ShownPageLayout(HtmlView& view)
{
    detail::HtmlPageWidget* shown = PageWidgetOf(view);
    if (!shown)
        return std::string();
    shown->FinishLayout();
    detail::HtmlPage& page = shown->Page();
    std::vector<std::pair<const QTextDocument*, qreal>> documents;
    for (int i = 0; i < page.PartCount(); ++i) {
        page.LayoutPart(i);  // read again where it was let go
        // Each document counts from its own zero, so its top on the page goes along with it. The
        // pointers gathered here must stay valid until the dump, also while later parts are laid
        // out.
        documents.emplace_back(&page.Document(i), page.PartTop(i));
    }
    return detail::LayoutDump(documents, page.Size()).toStdString();
}

std::string WholeLoadLayout(HtmlView& view)
{
    detail::HtmlPageWidget* shown = PageWidgetOf(view);
    if (!shown)
        return std::string();
    const auto browser = WholeLoadOf(*shown);
    const QTextDocument* doc = browser->document();
    // The single document goes in as a list of one with its top at 0, the same form as the shown
    // page's parts, so the two dumps can be compared as text.
    return detail::LayoutDump({{doc, 0.0}}, doc->documentLayout()->documentSize()).toStdString();
}

bool HtmlViewLayoutWaits(HtmlView& view)
{
    detail::HtmlPageWidget* shown = PageWidgetOf(view);
    return shown && shown->LayoutWaiting();
}

bool HtmlViewCopying(HtmlView& view)
{
    detail::HtmlPageWidget* shown = PageWidgetOf(view);
    return shown && shown->Copying();
}

bool SelectHtmlViewText(HtmlView& view, const std::string& from, const std::string& to)
{
    detail::HtmlPageWidget* shown = PageWidgetOf(view);
    if (!shown)
        return false;
    detail::HtmlPage& page = shown->Page();
    // Comes before the search, which runs up to PartCount.
    page.FinishPlanning();
    // Where text is first found at or after a place, in a part's own text.
    auto find = [&page](const std::string& text, int part, int pos, bool end, int& foundPart, int& foundPos) {
        for (int i = part; i < page.PartCount(); ++i) {
            bool found = false;
            page.Read(i, [&](QTextDocument& doc) {
                // The first part is searched from the given position, later ones from the start of
                // their own text. A text that runs across two parts is not found, as each part is
                // searched alone.
                const QTextCursor at = doc.find(QString::fromStdString(text), i == part ? pos : page.OwnStart(i));
                // A part's document can hold text outside the part's own range, and a hit there
                // does not count.
                if (!at.isNull() && at.selectionStart() >= page.OwnStart(i) && at.selectionEnd() <= page.OwnEnd(i)) {
                    found = true;
                    foundPart = i;
                    foundPos = end ? at.selectionEnd() : at.selectionStart();
                }
            });
            if (found)
                return true;
        }
        return false;
    };
    int fromPart = 0;
    int fromPos = 0;
    int toPart = 0;
    int toPos = 0;
    // The second search begins at the start of the first hit, not behind it, so equal texts select
    // one occurrence: "Total" found at 120 is selected from 120 to 125.
    if (!find(from, 0, 0, false, fromPart, fromPos) || !find(to, fromPart, fromPos, true, toPart, toPos))
        return false;
    shown->Select(fromPart, fromPos, toPart, toPos);
    return true;
}

std::string ClipboardHtml()
{
    const QMimeData* data = QApplication::clipboard()->mimeData();
    return data && data->hasHtml() ? data->html().toStdString() : std::string();
}

int ShownPageLoadedDocuments(HtmlView& view)
{
    detail::HtmlPageWidget* shown = PageWidgetOf(view);
    return shown ? shown->Page().LoadedCount() : 0;
}

int ShownPageLaidOutDocuments(HtmlView& view)
{
    detail::HtmlPageWidget* shown = PageWidgetOf(view);
    return shown ? shown->Page().LaidOutCount() : 0;
}

void DragHtmlViewThumb(HtmlView& view, double fraction)
{
    detail::HtmlPageWidget* shown = PageWidgetOf(view);
    if (!shown)
        return;
    QScrollBar* bar = shown->verticalScrollBar();
    // Holding the slider down makes the move a drag for the view, with sliderMoved and
    // sliderReleased, as in ScrollControl.
    bar->setSliderDown(true);
    // The nearest whole position: a fraction of 0.25 with a maximum of 4000 gives 1000.
    bar->setSliderPosition(qRound(bar->maximum() * fraction));
    bar->setSliderDown(false);
}

std::string HtmlViewPicture(HtmlView& view, const std::string& png)
{
    detail::HtmlPageWidget* shown = PageWidgetOf(view);
    if (!shown)
        return std::string();
    // This format takes four bytes for each pixel and needs no padding at the ends of rows, so 200
    // by 100 pixels give 80,000 bytes and two pictures can be compared as strings. The picture's
    // width and height are not part of the result.
    const QImage picture = shown->viewport()->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    if (!png.empty())
        picture.save(QString::fromStdString(png));
    return std::string(reinterpret_cast<const char*>(picture.constBits()), static_cast<std::size_t>(picture.sizeInBytes()));
}

std::string ShownPageCutsAgainstOneRead(HtmlView& view)
{
    detail::HtmlPageWidget* shown = PageWidgetOf(view);
    if (!shown)
        return "no view";
    detail::HtmlPage& page = shown->Page();
    page.FinishPlanning();
    detail::HtmlPage once(page.Url(), shown->viewport(), shown->font());
    // Given the shown page's own section starts, so both pages are read in the same sections.
    once.LoadSections(page.SectionStarts(), false);
    once.FinishPlanning();
    const QStringList mine = page.PartRanges().split(QLatin1Char('\n'));
    const QStringList theirs = once.PartRanges().split(QLatin1Char('\n'));
    // Runs to the end of the longer list. If the shown page has three ranges and the other has the
    // same three and one more, the result names part 3, counted from 0, with "(none)" for the
    // shown page.
    for (qsizetype i = 0; i < std::max(mine.size(), theirs.size()); ++i) {
        const QString a = i < mine.size() ? mine[i] : QStringLiteral("(none)");
        const QString b = i < theirs.size() ? theirs[i] : QStringLiteral("(none)");
        if (a != b)
            return QStringLiteral("part %1: shown %2, read at once %3").arg(i).arg(a, b).toStdString();
    }
    return std::string();
}

std::string VisibleText(HtmlView& view)
{
    detail::HtmlPageWidget* shown = PageWidgetOf(view);
    if (!shown)
        return std::string();
    detail::HtmlPage& page = shown->Page();
    // The scroll values are the page position of the viewport's corner: scrolled to 500 with a
    // height of 300, the view sees 500 to 800.
    const QRectF seen(QPointF(shown->horizontalScrollBar()->value(), shown->verticalScrollBar()->value()),
                      QSizeF(shown->viewport()->size()));
    QString text;
    for (int i = page.PartAt(seen.top()); i < page.PartCount() && page.ShownTop(i) <= seen.bottom(); ++i) {
        // Skipped and not loaded, so that reading the text does not change what the view holds.
        if (!page.Loaded(i))
            continue;
        // Limited to the stretch the part shows, since its document can hold blocks outside it.
        const qreal top = std::max(seen.top(), page.ShownTop(i));
        const qreal bottom = std::min(seen.bottom(), page.ShownBottom(i));
        const QTextDocument& doc = page.Document(i);
        // Where painting places the blocks: a table's rows that the text
        // engine has not placed yet are placed as it is asked for its size.
        doc.documentLayout()->documentSize();
        for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
            // Moves the block from its document's coordinates to the page's: 40 to 60 in a part
            // whose top is 450 becomes 490 to 510, which a view starting at 500 shows in part. A
            // block that only touches the edge is left out.
            const QRectF r = doc.documentLayout()->blockBoundingRect(block).translated(0, page.PartTop(i));
            if (r.bottom() > top && r.top() < bottom)
                text += block.text() + QLatin1Char('\n');
        }
    }
    return text.toStdString();
}

int ShownPageDocuments(HtmlView& view)
{
    detail::HtmlPageWidget* shown = PageWidgetOf(view);
    return shown ? shown->Page().PartCount() : 0;
}

std::string WholeLoadText(HtmlView& view)
{
    detail::HtmlPageWidget* shown = PageWidgetOf(view);
    // The browser is a temporary that lives to the end of the whole expression, so its document is
    // still there while the text is taken.
    return shown ? detail::DocumentText(*WholeLoadOf(*shown)->document()).toStdString() : std::string();
}

int PixelsDifferingFromWholeLoad(HtmlView& view, const std::string& pngPrefix)
{
    detail::HtmlPageWidget* shown = PageWidgetOf(view);
    if (!shown)
        return -1;
    // Finished before the browser is made, because WholeLoadOf copies the scroll position, which
    // late layout could still move.
    shown->FinishLayout();
    QCoreApplication::processEvents();
    const auto browser = WholeLoadOf(*shown);
    const QImage mine = shown->viewport()->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    const QImage whole = browser->viewport()->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    if (!pngPrefix.empty()) {
        mine.save(QString::fromStdString(pngPrefix + "shown.png"));
        whole.save(QString::fromStdString(pngPrefix + "whole.png"));
    }
    // Pictures of different size are not compared; all pixels of the larger one count as
    // differing, 24,000 for 200 by 120 against 200 by 100.
    if (mine.size() != whole.size())
        return std::max(mine.width() * mine.height(), whole.width() * whole.height());
    int differing = 0;
    for (int y = 0; y < mine.height(); ++y) {
        const QRgb* a = reinterpret_cast<const QRgb*>(mine.constScanLine(y));
        const QRgb* b = reinterpret_cast<const QRgb*>(whole.constScanLine(y));
        for (int x = 0; x < mine.width(); ++x)
            differing += a[x] != b[x];
    }
    return differing;
}

}  // namespace platform::harness
