#pragma once
// Stop for a graph window whose picture takes long to draw: once the
// drawing has taken about a second of CPU time, a progress window
// "Drawing the graph..." with a Stop button shows how far it has got.
// Stop, or closing the progress window, ends the drawing where it is: the
// graph shows what was drawn until a later paint (a resize, a change of
// the view) draws it again. No data changes. A drawing that ends by itself
// takes its progress window with it; short drawings never show one.
//
// The drawing is no computation of the program (it goes on in slices while
// the windows are served, during a computation's pumps too), so its Stop
// and the close of its progress window end only the drawing, never a run.
// Keys typed at the progress window end with it, as at every progress
// window.

#include <memory>

#include "platform/kept_picture.h"

class TFort;

namespace platform {
class Window;
}

class DrawingProgress {
public:
    static constexpr double kShownAfterCpuSeconds = 1.0;

    // window keeps its picture (platform::KeepPicture); the progress is its
    // watch while this object lives.
    explicit DrawingProgress(platform::Window& window);
    ~DrawingProgress();
    DrawingProgress(const DrawingProgress&) = delete;
    DrawingProgress& operator=(const DrawingProgress&) = delete;

    // The progress window while it is shown, else null.
    TFort* Dialog() const { return dialog_.get(); }

private:
    void Follow(const platform::PictureDrawing& drawing);
    void Stop();
    void Close();

    platform::Window& window_;
    std::unique_ptr<TFort> dialog_;
    // A dialog closed by its own Stop: deleted at the next news of the
    // drawing, outside its handler.
    std::unique_ptr<TFort> stopped_;
    bool stopping_ = false;
};
