#pragma once
// Native side of a layer window (internal to platform/: holds Qt types).

#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QScrollBar>
#include <QWidget>
#include <exception>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <functional>
#include <string>

#include "platform/command_failure.h"
#include "platform/detail/kept_picture.h"
#include "platform/window.h"

namespace platform::detail {

// Event type of commands queued with PostCommand.
QEvent::Type CommandEventType();

class CommandEvent : public QEvent {
public:
    CommandEvent(int id, int code) : QEvent(CommandEventType()), id(id), code(code) {}
    QEvent* clone() const override { return new CommandEvent(*this); }
    int id;
    int code;
};

// Routes the native window's events into the layer window's table.
class WindowEventFilter : public QObject {
public:
    explicit WindowEventFilter(Window* owner) : owner_(owner) {}
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Window* owner_;
};

// Scroll steps of a window with a scroller: unit pixels per step, range steps.
struct ScrollerData {
    int xUnit = 20;
    int yUnit = 20;
    int xRange = 100;
    int yRange = 100;
};

struct WindowImpl {
    explicit WindowImpl(Window* owner) : owner(owner) {}

    Window* owner;
    QPointer<QWidget> widget;
    WindowEventFilter* filter = nullptr;  // a child of widget

    // Attributes kept while no native window exists, applied on attach.
    std::optional<QRect> geometry;
    bool hidden = false;
    bool disabled = false;
    std::optional<Color> background;
    std::optional<QFont> font;

    // The picture kept between paints, for a window that keeps it.
    std::unique_ptr<KeptPicture> keptPicture;

    std::optional<ScrollerData> scroller;
    QPointer<QScrollBar> hbar, vbar;
    // Makes the scroller's bars on the native window (after it exists).
    void AttachScrollBars();

    std::map<int, unsigned> timerIds;   // native id -> layer id
    std::map<unsigned, int> nativeTimers;

    QEvent* currentEvent = nullptr;     // the message a handler is handling
    QPointer<QObject> currentTarget;    // the native object it was sent to
    bool bypassFilter = false;          // while the native object handles it
    bool defaultDone = false;
    // Native controls a dialog built from its template, by id.
    std::map<int, QPointer<QWidget>> templateControls;
    // The page inside a scroll area that holds the controls of a dialog
    // larger than the screen (none: they lie on the widget itself).
    QPointer<QWidget> page;
    // Where the native children of the window go: the page, or the widget.
    QWidget* ChildHost() const { return page ? page.data() : widget.data(); }

    // Connects a native widget to the window and applies the stored attributes.
    void Attach(QWidget* w);
    // Forgets the native widget (after it was scheduled for deletion).
    void Detach();
    // Handles one event of the native widget; true when it was consumed.
    bool HandleEvent(QObject* target, QEvent* e);
    // Lets the native object handle e as if no filter were installed.
    void SendToNative(QObject* target, QEvent* e);
    // Runs a table handler for event e: the handler may call DefaultProcessing.
    template <class F>
    bool RunHandler(QEvent* e, F&& f);
};

// Property that carries the resource id of a native control.
inline constexpr const char* kControlIdProperty = "zelvoxControlId";
// Set on a template control whose template hides it.
inline constexpr const char* kTemplateHiddenProperty = "zelvoxTemplateHidden";

// Scrolls the page of a dialog larger than the screen (WindowImpl::page) so
// that the area of it (in its coordinates) is in view, as far as it fits.
void BringPageAreaIntoView(QWidget* page, const QRect& area);

// Whether a layer window object still exists.
bool IsLive(const Window* w);
// Every layer window object that exists now.
std::set<const Window*>& LiveWindows();

// The layer window a native widget belongs to (or its nearest ancestor's).
Window* WindowFromWidget(const QWidget* w, bool searchAncestors = true);

// Translations between native and layer key codes and modifiers.
unsigned VirtualKeyFromQt(int qtKey);
int QtKeyFromVirtualKey(unsigned vk);
unsigned ModifiersFromQt(Qt::KeyboardModifiers m);
Qt::KeyboardModifiers QtModifiersFrom(unsigned modifiers);

QColor ToQColor(Color c);
QString ToQString(const std::string& s);
std::string FromQString(const QString& s);

// While a computation pumps messages, the push buttons whose command may
// not run then are grayed (like the menu commands), so that a click on one
// does not silently do nothing; when it ends they take the state the
// program last asked for. SetControlEnabled is how the layer enables a
// control: a held button only records the wish.
// Marks an edit that takes no typing while a computation runs.
inline constexpr const char* kReadOnlyWhileBusyProperty = "zelvoxReadOnlyWhileBusy";

void HoldRefusedButtons(const Window& w);
void HoldRefusedButtonsEverywhere();
void ReleaseRefusedButtons();
void SetControlEnabled(QWidget* control, bool enable);

// Says what ended a handler (e; null: something that is no exception) in a
// message box; never throws, even when the box cannot be had.
void SayFailure(Window* owner, const std::exception* e) noexcept;
// Runs a handler so that no exception escapes an event handler: the user
// is told what went wrong in a message box. The handler is called as it
// is given, never wrapped first: a wrapping that needs memory would fail
// outside the guard.
template <class Fn>
void RunGuarded(Window* owner, Fn&& fn) noexcept
{
    try {
        fn();
    } catch (const std::exception& e) {
        SayFailure(owner, &e);
    } catch (...) {
        SayFailure(owner, nullptr);
    }
}
// RunGuarded for a handler that is not a command's (a paint, an event): a
// failure it says never takes back the command whose pump it ran in.
template <class Fn>
void RunGuardedApart(Window* owner, Fn&& fn) noexcept
{
    const CommandUndoScope apart(CommandUndoScope::Keep::kNothing);
    RunGuarded(owner, fn);
}

// Runs the program's code of a widget's own event handler (an override the
// toolkit calls) so that nothing it throws crosses the toolkit, which
// cannot pass an exception on: what it had under way would be left half
// done and its memory lost. A failure is said as an event handler's is
// (RunGuardedApart), to the window of widget. Takes no std::function, so
// that the wrapping itself needs no memory.
void AnswerEventFailure(const QWidget* widget, const std::exception* e) noexcept;
template <class Handler>
void OnTheProgramsSide(const QWidget* widget, Handler&& handler) noexcept
{
    try {
        handler();
    } catch (const std::exception& e) {
        AnswerEventFailure(widget, &e);
    } catch (...) {
        AnswerEventFailure(widget, nullptr);
    }
}

// Draws what remains of the window's kept picture at once (before a grab
// reads it); true when the window keeps its picture.
bool FinishKeptPicture(Window& w);
// The same for the windows of widget and of every widget below it.
void FinishKeptPictures(QWidget* widget);
// False while the window's kept picture is missing or still being drawn.
bool KeptPictureComplete(Window& w);

}  // namespace platform::detail
