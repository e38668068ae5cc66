// Entry of the program: the application object opens the decorated frame
// "Zelvox" around the main window.

#include <memory>
#include <string>

#include "platform/application.h"
#include "platform/application_host.h"
#include "platform/frame.h"
#include "platform/messages.h"
#include "platform/window.h"
#include "resources/register_all.h"

namespace {

class ZelvoxApp : public platform::Application {
public:
    explicit ZelvoxApp(std::string argument) : Application("Zelvox"), argument_(std::move(argument)) {}

    void InitMainWindow() override
    {
        auto* client = new platform::Window(nullptr);
        client->SetBkgndColor(platform::Color(212, 208, 200));
        SetMainWindow(new platform::Frame(nullptr, GetName(), client));
    }

private:
    std::string argument_;
};

}  // namespace

int main(int argc, char** argv)
{
    platform::EnsureApplication(argc, argv, false);
    resources::RegisterAll();
    ZelvoxApp app(argc > 1 ? argv[1] : "-");
    app.SetCmdShow(platform::SW_SHOWMAXIMIZED);
    return app.Run();
}
