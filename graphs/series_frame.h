#pragma once
// The frame around a graph window: menu 11104, the overlapped-window style,
// and a way for the workspace that built it to hear when it closes and when
// it is deleted, so that the workspace never reaches a dead graph window.

#include <functional>
#include <string>

#include "platform/frame.h"

// Internal command (no menu item) that closes the frame after a paint found
// nothing left to draw.
inline constexpr int kCloseGraphFrameCommand = 32501;
inline constexpr int kGraphMenuId = 11104;
// File > Close of the graph menu.
inline constexpr int kGraphMenuCloseCommand = 108;

class SeriesFrame : public platform::Frame {
public:
    SeriesFrame(platform::Window* parent, const std::string& title, platform::Window* client);
    ~SeriesFrame() override;

    // Runs once, when the frame's window is destroyed (closed by the user,
    // by the program or with its owner).
    void OnClosed(std::function<void()> fn) { onClosed_ = std::move(fn); }
    // Runs when the object is deleted (also by the owner window's delete).
    void OnDeleted(std::function<void()> fn) { onDeleted_ = std::move(fn); }

    void Destroy(int result = 0) override;

    // Asks for the frame to close once the current message is handled.
    void CloseLater() { PostCommand(kCloseGraphFrameCommand); }

private:
    std::function<void()> onClosed_;
    std::function<void()> onDeleted_;
};

// The series frame that holds window w as its client, or null.
SeriesFrame* FrameOfGraph(platform::Window* w);
