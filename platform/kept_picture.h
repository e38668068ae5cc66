#pragma once
// Windows whose picture takes long to draw (graphs of millions of values)
// keep it between paints: a paint shows the kept picture again until the
// window is invalidated, resized or scrolled, and a new one is drawn in
// slices of a few hundredths of a second of CPU time, the event queue
// served between them, and shown as far as it is drawn. The window's Paint
// then draws the whole area at once, onto a context that keeps what it
// draws; the picture shown is the one a grab of the window shows.

namespace platform {

class Window;

// For a plain window (one that draws with Paint).
void KeepPicture(Window& window);
// False while a window that keeps its picture still draws it.
bool PictureDrawn(Window& window);

}  // namespace platform
