/*
 * Reports the end of a graph frame to its owner in two steps: Destroy signals that the window is
 * gone, the destructor that the object is.
 */
#include "graphs/series_frame.h"

SeriesFrame::SeriesFrame(platform::Window* parent, const std::string& title, platform::Window* client)
    : platform::Frame(parent, title, client)
{
    AssignMenu(kGraphMenuId);
    Responses().Command(kCloseGraphFrameCommand, [this] { CloseWindow(0); });
    // The menu that sends it belongs to this frame: it closes once the menu is done.
    Responses().Command(kGraphMenuCloseCommand, [this] { CloseLater(); });
}

SeriesFrame::~SeriesFrame()
{
    if (onDeleted_) {
        auto fn = std::move(onDeleted_);
        onDeleted_ = nullptr;
        fn();
    }
}

void SeriesFrame::Destroy(int result)
{
    // Read before the base call ends the created state; a frame whose window was never created
    // reports no close.
    const bool wasCreated = IsCreated();
    platform::Frame::Destroy(result);
    if (wasCreated && onClosed_) {
        auto fn = std::move(onClosed_);
        onClosed_ = nullptr;
        fn();
    }
}

SeriesFrame* FrameOfGraph(platform::Window* w)
{
    return w ? dynamic_cast<SeriesFrame*>(w->Parent()) : nullptr;
}
