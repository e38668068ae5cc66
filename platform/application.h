#pragma once
// The application object: owns the main window (a frame), runs the main
// loop, answers the last commands of the routing chain with its own table,
// sees key presses of the main loop first (ProcessAppMsg) and holds the
// program's close query.

#include <memory>
#include <string>

#include "platform/messages.h"
#include "platform/response_table.h"

namespace platform {

class Frame;
class Window;

// A message the main loop shows the application before the windows get it.
struct AppMessage {
    enum class Kind { KeyDown, Command };
    Kind kind = Kind::KeyDown;
    unsigned key = 0;        // KeyDown: virtual key
    unsigned modifiers = 0;  // KeyDown: kShift, kControl, kAlt
    int id = 0;              // Command: command id
    int code = 0;            // Command: notification code
    Window* target = nullptr;
};

class Application {
public:
    explicit Application(const std::string& name);
    virtual ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    static Application* Current();
    const std::string& GetName() const { return name_; }

    // Builds the main window; the program's application overrides it.
    virtual void InitMainWindow();
    // Makes frame the main window; the application owns it.
    void SetMainWindow(Frame* frame);
    Frame* GetMainWindow() const { return main_.get(); }

    // Initialises (InitMainWindow, creating and showing the main window)
    // without running the loop; Run does this and then runs the loop until
    // the main window closes. Returns the exit code.
    bool InitInstance();
    int Run();
    // Ends the main loop.
    void Quit(int exitCode = 0);

    // The close query of the whole program; the base asks the main window.
    virtual bool CanClose();
    // Sees key presses of the main loop and routed commands first; true
    // when the message was consumed.
    virtual bool ProcessAppMsg(AppMessage& message);

    ResponseTable& Responses() { return table_; }
    int GetCmdShow() const { return cmdShow_; }
    void SetCmdShow(int cmdShow) { cmdShow_ = cmdShow; }

private:
    std::string name_;
    std::unique_ptr<Frame> main_;
    ResponseTable table_;
    int cmdShow_ = SW_SHOWNORMAL;
    bool running_ = false;
};

}  // namespace platform
