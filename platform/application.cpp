#include "platform/application.h"

#include <QApplication>

#include "platform/command_failure.h"
#include "platform/detail/app_state.h"
#include "platform/detail/closed_window_keys.h"
#include "platform/detail/window_impl.h"
#include "platform/frame.h"

namespace platform {

namespace {
Application* gCurrent = nullptr;
}

Application::Application(const std::string& name) : name_(name)
{
    gCurrent = this;
    // Held from the start, so that the first command whose memory runs out
    // can still say so.
    HoldMemoryReserve();
    // A window that closed before this program's windows exist took no key
    // of theirs along.
    detail::ForgetClosedWindow();
}

Application::~Application()
{
    main_.reset();
    if (gCurrent == this)
        gCurrent = nullptr;
}

Application* Application::Current() { return gCurrent; }

void Application::InitMainWindow() {}

void Application::SetMainWindow(Frame* frame) { main_.reset(frame); }

bool Application::InitInstance()
{
    InitMainWindow();
    if (!main_ || !main_->Create())
        return false;
    main_->ShowWindow(cmdShow_);
    return true;
}

int Application::Run()
{
    if (!InitInstance())
        return 1;
    running_ = true;
    int code = 0;
    for (;;) {
        // Every event's failure is answered where it is delivered; one in
        // the loop's own work between events is said here, and the loop goes on.
        try {
            code = QApplication::exec();
            break;
        } catch (const std::exception& e) {
            detail::SayFailure(nullptr, &e);
        } catch (...) {
            detail::SayFailure(nullptr, nullptr);
        }
    }
    running_ = false;
    return code;
}

void Application::Quit(int exitCode)
{
    // Without a running main loop, a quit would end every later local loop at once.
    if (running_)
        QCoreApplication::exit(exitCode);
}

bool Application::CanClose() { return !main_ || main_->CanClose(); }

bool Application::ProcessAppMsg(AppMessage&) { return false; }

namespace detail {

bool PreProcessKey(QWidget* target, unsigned key, unsigned modifiers)
{
    Window* window = WindowFromWidget(target);
    AppMessage m{AppMessage::Kind::KeyDown, key, modifiers, 0, 0, window};
    if (Application* app = Application::Current(); app && app->ProcessAppMsg(m))
        return true;
    // The frame's accelerators act for the windows inside the frame.
    auto* frame = dynamic_cast<Frame*>(WindowFromWidget(target->window(), false));
    if (!frame || !key)
        return false;
    const int command = frame->FindAccelerator(key, modifiers);
    if (!command)
        return false;
    frame->RunUserCommand(command, kAcceleratorCode);
    return true;
}

}  // namespace detail

}  // namespace platform
