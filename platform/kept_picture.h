#pragma once
// Windows whose picture takes long to draw (graphs of millions of values)
// keep it between paints: a paint shows the kept picture again until the
// window is invalidated, resized or scrolled, and a new one is drawn in
// slices of a few hundredths of a second of CPU time, the event queue
// served between them, and shown as far as it is drawn. The window's Paint
// then draws the whole area at once, onto a context that keeps what it
// draws; the picture shown is the one a grab of the window shows.

#include <functional>

namespace platform {

class Window;

// For a plain window (one that draws with Paint).
void KeepPicture(Window& window);
// False while a window that keeps its picture still draws it.
bool PictureDrawn(Window& window);

// How the drawing of a kept picture goes: told after each slice, from the
// event queue (never inside a paint), with the interface thread's CPU time
// the picture took so far (its recording included), the part drawn (0..1),
// and whether it is still being drawn; told once more, not drawing, when it
// is done or ended. A window that is not painted (hidden) tells nothing.
struct PictureDrawing {
    double cpuSeconds = 0;
    double drawn = 0;
    bool drawing = false;
};
using PictureDrawingWatch = std::function<void(const PictureDrawing&)>;
void WatchPictureDrawing(Window& window, PictureDrawingWatch watch);
// Ends the drawing of the window's picture where it is: the window shows
// what was drawn so far until it is invalidated, resized or scrolled.
void StopPictureDrawing(Window& window);

}  // namespace platform
