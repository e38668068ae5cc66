/*
 * Turns a list of gadgets into a Qt toolbar and keeps its buttons in step with the command
 * enablers. Gadgets must be inserted before the bar is created, because buttons, separators and
 * labels are made only then; control gadgets follow in SetupWindow. A press travels up the parents
 * to the nearest frame, and a timer takes the same path to ask for each button's state. Queries
 * about buttons read the Qt actions, not the gadgets.
 */
#include "platform/control_bar.h"

#include <QAction>
#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QTimer>
#include <QToolBar>
#include <map>

#include "platform/detail/command_chain.h"
#include "platform/detail/native_controls.h"
#include "platform/detail/window_impl.h"
#include "platform/command_failure.h"
#include "platform/control.h"
#include "platform/frame.h"

namespace platform {

// The toolbar owns these actions and labels; the maps only find them by id. Both are empty until
// CreateNative has run.
struct ControlBar::Native {
    std::map<int, QAction*> buttons;  // command -> action
    std::map<int, QLabel*> texts;     // id -> label
};

ControlBar::ControlBar(Window* parent, bool horizontal)
    : Window(parent), horizontal_(horizontal), native_(std::make_unique<Native>())
{
}

ControlBar::~ControlBar() = default;

void ControlBar::Insert(Gadget* gadget)
{
    gadgets_.emplace_back(gadget);
    if (gadget->GetKind() == Gadget::Kind::Control)
        static_cast<ControlGadget*>(gadget)->control->SetParent(this);
}

Gadget* ControlBar::GadgetWithId(int id) const
{
    // Separators all carry id 0, so they are passed over lest a search for 0 return one.
    for (const auto& g : gadgets_)
        if (g->GetId() == id && g->GetKind() != Gadget::Kind::Separator)
            return g.get();
    return nullptr;
}

void ControlBar::CreateNative(Window* nativeParent)
{
    QWidget* parentWidget = nativeParent ? nativeParent->Impl()->ChildHost() : nullptr;
    auto* bar = new QToolBar(parentWidget);
    bar->setOrientation(horizontal_ ? Qt::Horizontal : Qt::Vertical);
    bar->setMovable(false);
    bar->setFloatable(false);
    Impl()->Attach(bar);
    for (const auto& g : gadgets_) {
        switch (g->GetKind()) {
        case Gadget::Kind::Button: {
            auto* b = static_cast<ButtonGadget*>(g.get());
            QAction* a = bar->addAction(QString::number(b->GetId()));
            // Without a bitmap the action has no icon, and the toolbar shows its text instead:
            // command 101 appears as "101".
            if (const ImageResource* img = resources_registry::FindBitmap(b->bitmapId)) {
                QPixmap pm;
                pm.loadFromData(img->bytes.data(), uint(img->bytes.size()));
                a->setIcon(QIcon(pm));
            }
            a->setEnabled(b->enabled);
            // Exclusive and non-exclusive buttons are both just checkable here. No action group
            // links them, so which one is down follows from the enablers at the next idle action.
            a->setCheckable(b->type != Gadget::ButtonType::Command);
            const int command = b->GetId();
            // With the bar as context object the connection ends when the bar is destroyed.
            QObject::connect(a, &QAction::triggered, bar, [this, bar, command] {
                detail::OnTheProgramsSide(bar, [&] { SendButtonCommand(command); });
            });
            native_->buttons[command] = a;
            break;
        }
        case Gadget::Kind::Separator:
            bar->addSeparator();
            break;
        case Gadget::Kind::Text: {
            auto* t = static_cast<TextGadget*>(g.get());
            auto* label = new QLabel(detail::ToQString(t->text), bar);
            // Room for numChars average characters: 10 characters at 7 pixels reserve 70. Longer
            // text can still widen the label.
            label->setMinimumWidth(label->fontMetrics().averageCharWidth() * t->numChars);
            bar->addWidget(label);
            native_->texts[t->GetId()] = label;
            break;
        }
        case Gadget::Kind::Control:
            break;  // made in SetupWindow, once the bar exists
        }
    }
    // The idle bar asks the enablers for its buttons' states.
    auto* idle = new QTimer(bar);
    QObject::connect(idle, &QTimer::timeout, bar, [this, bar] {
        // Memory that runs out as the buttons are asked fails nothing the
        // user gave (a command under way keeps its result): it is not said,
        // and the next tick asks again.
        detail::OnTheProgramsSide(bar, [this] {
            try {
                IdleAction();
            } catch (const std::exception& e) {
                if (!RanOutOfMemory(e))
                    throw;
            }
        });
    });
    // Five times a second, so a gadget's own enabled flag only holds until the first tick.
    idle->start(200);
}

void ControlBar::SetupWindow()
{
    Window::SetupWindow();
    auto* bar = static_cast<QToolBar*>(Impl()->widget.data());
    for (const auto& g : gadgets_) {
        if (g->GetKind() != Gadget::Kind::Control)
            continue;
        Window* control = static_cast<ControlGadget*>(g.get())->control;
        // A control that cannot be created is left out, and the rest of the bar is still built.
        if (!control->IsCreated() && !control->Create())
            continue;
        bar->addWidget(control->Impl()->widget);
        // Notifications of a bar's control reach the window that holds the bar.
        if (Parent())
            if (auto* c = dynamic_cast<Control*>(control))
                detail::WireNotifications(control->Impl()->widget, c->Kind(), c->GetId(), Parent());
    }
}

void ControlBar::SendButtonCommand(int commandId)
{
    // The nearest frame gets the command as if it came from a menu, and the return keeps it from
    // being sent twice. Only without any frame does the direct parent receive it.
    for (Window* w = Parent(); w; w = w->Parent())
        if (auto* frame = dynamic_cast<Frame*>(w)) {
            frame->RunUserCommand(commandId, kMenuCode);
            return;
        }
    if (Parent())
        Parent()->SendCommand(commandId, kMenuCode);
}

void ControlBar::IdleAction()
{
    Frame* frame = nullptr;
    for (Window* w = Parent(); w && !frame; w = w->Parent())
        frame = dynamic_cast<Frame*>(w);
    for (auto& [command, action] : native_->buttons) {
        const CommandEnabler ce =
            frame ? frame->EnableCommand(command) : detail::EvaluateEnabler(detail::ChainFrom(Parent()), command, true);
        action->setEnabled(ce.Enabled());
        // setChecked emits toggled but not triggered, so updating the state here sends no command.
        // Any non-zero check value shows as checked.
        if (action->isCheckable())
            action->setChecked(ce.Checked() != 0);
    }
}

bool ControlBar::IsButtonEnabled(int commandId) const
{
    // An unknown command, or a bar not yet created, gives false.
    auto it = native_->buttons.find(commandId);
    return it != native_->buttons.end() && it->second->isEnabled();
}

bool ControlBar::IsButtonChecked(int commandId) const
{
    auto it = native_->buttons.find(commandId);
    return it != native_->buttons.end() && it->second->isChecked();
}

bool ControlBar::PressButton(int commandId)
{
    auto it = native_->buttons.find(commandId);
    if (it == native_->buttons.end() || !it->second->isEnabled())
        return false;
    // trigger emits the same signal as a click, so the command runs before this returns. True
    // means the button was pressed, not that the command succeeded.
    it->second->trigger();
    return true;
}

void ControlBar::SetGadgetText(int id, const std::string& text)
{
    // The gadget keeps the text as well as the label: GetGadgetText reads it from there, and a
    // text set before creation is used when the label is made. An id that belongs to no text
    // gadget changes nothing.
    if (auto* g = dynamic_cast<TextGadget*>(GadgetWithId(id)))
        g->text = text;
    if (auto it = native_->texts.find(id); it != native_->texts.end())
        it->second->setText(detail::ToQString(text));
}

std::string ControlBar::GetGadgetText(int id) const
{
    if (auto* g = dynamic_cast<TextGadget*>(GadgetWithId(id)))
        return g->text;
    return std::string();
}

}  // namespace platform
