#include "graphs/drawing_progress.h"

#include <cmath>

#include "numeric/TFort.h"
#include "numeric/kernel_progress.h"
#include "platform/messages.h"
#include "platform/window.h"

DrawingProgress::DrawingProgress(platform::Window& window) : window_(window)
{
    platform::WatchPictureDrawing(window_, [this](const platform::PictureDrawing& d) { Follow(d); });
}

DrawingProgress::~DrawingProgress()
{
    platform::WatchPictureDrawing(window_, nullptr);
    // The window goes: its progress window closes without serving the
    // queue, which would paint the window being destroyed.
    if (dialog_)
        dialog_->Destroy(platform::IDCANCEL);
}

void DrawingProgress::Follow(const platform::PictureDrawing& drawing)
{
    if (!stopping_)
        stopped_.reset();
    if (!drawing.drawing) {
        Close();
        return;
    }
    if (!dialog_) {
        if (drawing.cpuSeconds < kShownAfterCpuSeconds)
            return;
        auto dialog = std::make_unique<TFort>("Drawing the graph...", &window_, KernelProgress::kStoppableResourceId);
        dialog->EndKeysWithIt();
        dialog->StandBesideRuns();
        dialog->Responses().Command(KernelProgress::kStopId, [this] { Stop(); });
        dialog->Responses().Command(platform::IDCANCEL, [this] { Stop(); });
        if (!dialog->Create())
            return;
        dialog->ShowWindow(platform::SW_SHOW);
        dialog_ = std::move(dialog);
    }
    dialog_->ShowPosition(static_cast<int>(std::lround(100 * drawing.drawn)));
}

void DrawingProgress::Stop()
{
    if (!dialog_)
        return;
    stopping_ = true;
    platform::StopPictureDrawing(window_);
    stopped_ = std::move(dialog_);
    // The Stop button's own dialog: closed now, deleted later.
    if (stopped_->IsWindowVisible())
        stopped_->DropKeysMeantForIt();
    stopped_->Destroy(platform::IDCANCEL);
    stopping_ = false;
}

void DrawingProgress::Close()
{
    // Taken out first: closing serves the queue, which may tell the
    // progress again.
    std::unique_ptr<TFort> dialog = std::move(dialog_);
    dialog.reset();
}
