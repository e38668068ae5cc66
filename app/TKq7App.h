#pragma once
// The application object "Zelvox": builds the frame with its menu and tool
// bar, sees key presses of the main loop first (F1 help, F3 find next),
// answers the about and help commands at the end of the routing chain and
// holds the program's close query.

#include <string>

#include "platform/application.h"

class TSDIDecFrame;
class TMyControlBar;

class TKq7App : public platform::Application {
public:
    static constexpr int kCmHelpContents = 2001;
    static constexpr int kCmAbout = 2009;
    static constexpr int kCmFindNext = 7657;

    explicit TKq7App(const std::string& argument);
    ~TKq7App() override;

    void InitMainWindow() override;
    bool ProcessAppMsg(platform::AppMessage& message) override;
    bool CanClose() override;

    void CmHelpContents();
    void CmAbout();

    TSDIDecFrame* Frame() const { return frame_; }
    TMyControlBar* ToolBar() const { return toolBar_; }
    const std::string& Argument() const { return argument_; }

    // The one message that stands for the help file, which cannot be shown
    // on this system.
    static const char* const kHelpNotice;

private:
    void ShowHelpNotice();

    TSDIDecFrame* frame_ = nullptr;
    TMyControlBar* toolBar_ = nullptr;
    std::string argument_;
};
