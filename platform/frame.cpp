/*
 * Wraps a Qt main window and turns menu choices into commands that climb from the focused window
 * through its parents to the frame and then to the shared routing. Menu and icon numbers given
 * before the widget exists are remembered and applied by CreateNative. Menu templates become
 * QActions indexed by command in menu_, which lets QueryMenuItem and ChooseMenuItem work without
 * opening a menu. Enablers are evaluated along the same chain of windows that commands take.
 */
#include "platform/frame.h"

#include <QApplication>
#include <QCloseEvent>
#include <QIcon>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QPointer>
#include <QToolBar>
#include <algorithm>
#include <map>

#include "platform/application.h"
#include "platform/busy_guard.h"
#include "platform/control_bar.h"
#include "platform/detail/app_state.h"
#include "platform/detail/command_chain.h"
#include "platform/detail/window_impl.h"
#include "platform/resource_registry.h"
#include "platform/screen.h"
#include "platform/stop_state.h"

namespace platform {

namespace {

using detail::ToQString;

class FrameWidget : public QMainWindow {
public:
    explicit FrameWidget(Frame* owner) : owner_(owner) {}

protected:
    void closeEvent(QCloseEvent* e) override
    {
        // Ignored first, so that Qt does not close the widget by itself: only Close decides, and
        // Destroy takes the window down.
        e->ignore();
        detail::OnTheProgramsSide(this, [&] { Close(); });
    }

private:
    void Close()
    {
        Frame* f = owner_;
        // The widget can outlive its Frame or no longer be the one attached to it; owner_ must not
        // be used then.
        if (!detail::IsLive(f) || detail::WindowFromWidget(this, false) != f)
            return;
        Application* app = Application::Current();
        const bool isMain = app && app->GetMainWindow() == f;
        if (BusyGuard::Active()) {
            // Closing waits until the running computation has returned; the
            // main window asks it to stop first, then asks as it always does.
            if (isMain)
                RequestStopOfRun();
            // The frame may be destroyed before the run ends, so liveness is tested again. The
            // repeated close() comes back through closeEvent, and CanClose is asked only then.
            BusyGuard::WhenIdle([f] {
                if (detail::IsLive(f) && f->Impl()->widget)
                    f->Impl()->widget->close();
            });
            return;
        }
        if (!(isMain ? app->CanClose() : f->CanClose()))
            return;
        // From here on only the locals app and isMain are used, since the frame has been taken
        // down.
        f->Destroy(0);
        if (isMain)
            app->Quit(0);
    }

    Frame* owner_;
};

// The widget that had the keyboard focus before the menu bar or one of its
// menus took it. While the user visits the menus (with the mouse or the
// arrow keys, and after Escape has closed a menu but left the bar active)
// commands and their enablers still belong to that widget.
QPointer<QWidget> gFocusBeforeMenus;

bool IsMenuWidget(const QWidget* w)
{
    return qobject_cast<const QMenu*>(w) || qobject_cast<const QMenuBar*>(w);
}

void TrackFocusBeforeMenus()
{
    // One connection serves all frames, however many are created.
    static bool connected = false;
    if (connected || !qApp)
        return;
    connected = true;
    // Focus gained before the connection existed raises no signal, so the present holder is
    // recorded here.
    gFocusBeforeMenus = QApplication::focusWidget();
    QObject::connect(qApp, &QApplication::focusChanged, qApp, [](QWidget*, QWidget* now) {
        // Losing focus altogether (now is null) keeps the last widget remembered, as does a move
        // into a menu.
        if (now && !IsMenuWidget(now))
            gFocusBeforeMenus = now;
    });
}

// The widget whose window starts the command chain.
QWidget* CommandFocusWidget()
{
    QWidget* focus = QApplication::focusWidget();
    // An open popup counts as well, because the focus widget can still be the old one while a menu
    // is open. A remembered widget that has been deleted reads as null, and CommandStart then
    // falls back to the client.
    const bool inMenus = IsMenuWidget(focus) || IsMenuWidget(QApplication::activePopupWidget());
    return inMenus ? gFocusBeforeMenus.data() : focus;
}

}  // namespace

struct Frame::MenuData {
    // The menu is null for an item that sits directly on the menu bar. The pointers are borrowed:
    // Qt's widgets own the actions and menus.
    std::map<int, std::pair<QAction*, QMenu*>> items;  // command -> action and its menu
};

Frame::Frame(Window* parent, const std::string& title, Window* client)
    : Window(parent, title), client_(client)
{
    if (client_)
        client_->SetParent(this);
}

Frame::~Frame() { delete menu_; }

void Frame::CreateNative(Window*)
{
    TrackFocusBeforeMenus();
    auto* w = new FrameWidget(this);
    w->setWindowTitle(ToQString(Window::GetWindowText()));
    Impl()->Attach(w);
    // 1024 x 768, but never larger than the screen's free area and inside
    // it: without a window manager nothing maximises the frame or moves it.
    const Rect area = AvailableScreenArea();
    w->resize(std::min(1024, area.Width()), std::min(768, area.Height()));
    if (area.left != 0 || area.top != 0)
        w->move(area.left, area.top);
    // Must follow Attach, because AssignMenu and SetIcon work on the attached widget.
    if (menuId_)
        AssignMenu(menuId_);
    if (iconId_)
        SetIcon(iconId_);
}

void Frame::SetupWindow()
{
    // The base setup comes first; the client and the bars are placed below only if they have
    // widgets by then.
    Window::SetupWindow();
    auto* main = static_cast<QMainWindow*>(Impl()->widget.data());
    if (client_ && client_->IsCreated())
        main->setCentralWidget(client_->Impl()->widget);
    for (ControlBar* bar : bars_)
        if (bar->IsCreated())
            if (auto* tb = qobject_cast<QToolBar*>(bar->Impl()->widget.data()))
                main->addToolBar(Qt::TopToolBarArea, tb);
}

void Frame::Insert(ControlBar& bar)
{
    bar.SetParent(this);
    // Only the address is kept, so the bar must still exist when SetupWindow walks the list. A bar
    // inserted before the frame is created is docked there, a later one right here.
    bars_.push_back(&bar);
    if (IsCreated() && !bar.IsCreated() && bar.Create())
        if (auto* tb = qobject_cast<QToolBar*>(bar.Impl()->widget.data()))
            static_cast<QMainWindow*>(Impl()->widget.data())->addToolBar(Qt::TopToolBarArea, tb);
}

namespace {

// Fills menu from the template, calling itself for each submenu, and enters every command in
// index, which is shared by all levels.
void BuildMenu(Frame* frame, QMenu* menu, const std::vector<MenuItemTemplate>& items,
               std::map<int, std::pair<QAction*, QMenu*>>& index)
{
    for (const MenuItemTemplate& item : items) {
        if (item.flags & kMenuSeparator) {
            menu->addSeparator();
            continue;
        }
        if (!item.popup.empty()) {
            QMenu* sub = menu->addMenu(ToQString(item.text));
            BuildMenu(frame, sub, item.popup, index);
            continue;
        }
        QAction* a = menu->addAction(ToQString(item.text));
        const int id = item.command;
        a->setData(id);
        a->setEnabled(!(item.flags & kMenuGrayed));
        QObject::connect(a, &QAction::triggered, a, [frame, id] {
            if (detail::IsLive(frame))
                detail::OnTheProgramsSide(frame->Impl()->widget, [&] { frame->RunUserCommand(id, kMenuCode); });
        });
        // A command that occurs twice is indexed at its last place only.
        index[id] = {a, menu};
    }
    // The enablers decide the items' states each time the menu opens.
    QObject::connect(menu, &QMenu::aboutToShow, menu, [frame, menu] {
        if (!detail::IsLive(frame))
            return;
        detail::OnTheProgramsSide(menu, [&] {
            for (QAction* a : menu->actions()) {
                if (a->isSeparator() || a->menu() || !a->data().isValid())
                    continue;
                const CommandEnabler ce = frame->EnableCommand(a->data().toInt());
                a->setEnabled(ce.Enabled());
                // An item is checkable only while it is checked. Qt toggles a checkable action
                // when it is chosen; the next opening sets the state from the enabler again.
                a->setCheckable(ce.Checked() != 0);
                a->setChecked(ce.Checked() != 0);
            }
        });
    });
}

}  // namespace

// False means there is no such template; the menu bar shown so far then stays. Before creation the
// number is only stored, and CreateNative calls this again.
bool Frame::AssignMenu(int menuId)
{
    menuId_ = menuId;
    const MenuTemplate* t = resources_registry::FindMenu(menuId);
    if (!t)
        return false;
    if (!IsCreated())
        return true;
    auto* main = static_cast<QMainWindow*>(Impl()->widget.data());
    auto* bar = new QMenuBar(main);
    // The old index points at actions of the bar that setMenuBar replaces below, so it goes
    // together with them.
    delete menu_;
    menu_ = new MenuData;
    for (const MenuItemTemplate& item : t->items) {
        if (!item.popup.empty()) {
            QMenu* m = bar->addMenu(ToQString(item.text));
            BuildMenu(this, m, item.popup, menu_->items);
        } else if (!(item.flags & kMenuSeparator)) {
            QAction* a = bar->addAction(ToQString(item.text));
            const int id = item.command;
            a->setData(id);
            QObject::connect(a, &QAction::triggered, a, [this, id] {
                detail::OnTheProgramsSide(Impl()->widget, [&] { RunUserCommand(id, kMenuCode); });
            });
            menu_->items[id] = {a, nullptr};
        }
    }
    main->setMenuBar(bar);
    return true;
}

bool Frame::SetIcon(int iconId)
{
    iconId_ = iconId;
    const ImageResource* img = resources_registry::FindIcon(iconId);
    if (!img || !IsCreated())
        return img != nullptr;
    QPixmap pm;
    pm.loadFromData(img->bytes.data(), uint(img->bytes.size()));
    Impl()->widget->setWindowIcon(QIcon(pm));
    return true;
}

bool Frame::SetAccelerators(int tableId)
{
    acceleratorId_ = tableId;
    return resources_registry::FindAccelerators(tableId) != nullptr;
}

// The first entry whose key and modifiers both match exactly wins; a key with an extra modifier
// held is no match.
int Frame::FindAccelerator(unsigned key, unsigned modifiers) const
{
    const AcceleratorTable* t = acceleratorId_ ? resources_registry::FindAccelerators(acceleratorId_) : nullptr;
    if (!t)
        return 0;
    for (const Accelerator& a : t->keys)
        if (a.key == key && a.modifiers == modifiers)
            return a.command;
    return 0;
}

Window* Frame::CommandStart() const
{
    // A window inside the client, and on the frame itself: the windows of a
    // dialog (a separate top-level window) do not count.
    Window* focus = detail::WindowFromWidget(CommandFocusWidget());
    // The client itself is the start when the focus is elsewhere. Without a client the result is
    // null, and the frame alone handles the command.
    const bool inClient = client_ && focus && focus->IsInside(client_) && focus->IsCreated() &&
                          focus->Impl()->widget->window() == Impl()->widget;
    return inClient ? focus : client_;
}

// With the focus in an edit placed directly in the client, the chain is edit, client, frame.
std::vector<Window*> Frame::CommandChain() const
{
    std::vector<Window*> chain;
    for (Window* w = CommandStart(); w && w != this; w = w->Parent())
        chain.push_back(w);
    chain.push_back(const_cast<Frame*>(this));
    return chain;
}

bool Frame::SendCommand(int id, int code)
{
    // Walked, not listed first: a command is routed to its guard without
    // taking memory, so that one given when memory has run out is said.
    for (Window* w = CommandStart(); w && w != this; w = w->Parent())
        if (w->DispatchOwnCommand(id, code))
            return true;
    if (DispatchOwnCommand(id, code))
        return true;
    // The windows have had their turn above, so none are listed here.
    return detail::RouteCommand({}, id, code, true);
}

void Frame::RunUserCommand(int id, int code)
{
    AppMessage m{AppMessage::Kind::Command, 0, 0, id, code, this};
    // A message the application takes is not routed any further.
    if (Application* app = Application::Current(); app && app->ProcessAppMsg(m))
        return;
    SendCommand(id, code);
}

CommandEnabler Frame::EnableCommand(int id) const
{
    return detail::EvaluateEnabler(CommandChain(), id, true);
}

MenuItemState Frame::QueryMenuItem(int id)
{
    MenuItemState s;
    if (!menu_)
        return s;
    auto it = menu_->items.find(id);
    if (it == menu_->items.end())
        return s;
    auto [action, menu] = it->second;
    // Emitting the signal runs the enablers connected in BuildMenu before the state is read below.
    // An item directly on the bar has no menu, so its state is read as it stands.
    if (menu)
        emit menu->aboutToShow();
    s.exists = true;
    s.enabled = action->isEnabled();
    s.checked = action->isChecked();
    s.text = detail::FromQString(action->text());
    return s;
}

bool Frame::ChooseMenuItem(int id)
{
    const MenuItemState s = QueryMenuItem(id);
    if (!s.exists || !s.enabled)
        return false;
    // Fires the same handler as a click, so the command takes the path through RunUserCommand.
    menu_->items[id].first->trigger();
    return true;
}

}  // namespace platform
