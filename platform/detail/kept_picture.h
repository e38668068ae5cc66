#pragma once
// The picture a window keeps between paints (platform/kept_picture.h): it
// is recorded by one run of the window's Paint and drawn onto the kept
// image in slices. The image is painted as a grab of the window paints it
// (the window's background, then its drawing at its scroll offset), and
// the screen shows the image as it is.

#include <QImage>
#include <QPoint>
#include <QSize>
#include <cstddef>
#include <functional>
#include <memory>

#include "platform/draw/picture_list.h"
#include "platform/kept_picture.h"

class QPainter;
class QRect;
class QWidget;

namespace platform {

class Window;

namespace detail {

class KeptPicture {
public:
    explicit KeptPicture(Window* owner);
    ~KeptPicture();

    // Forgets the picture: the next paint records it anew.
    void Forget() { ++generation_; }
    // Paints the exposed rectangle of widget from the picture, recording the
    // picture first when it is missing and drawing one slice of what
    // remains. True when parts remain to be drawn.
    bool PaintExposed(QWidget& widget, QPainter& painter, const QRect& exposed, QPoint scrollOffset);
    // Records the picture when it is missing and draws what remains at once.
    void Finish(QWidget& widget, QPoint scrollOffset);
    bool Complete(const QWidget& widget, QPoint scrollOffset) const;
    // Drops what remains to be drawn; the image keeps what was.
    void Stop();
    void Watch(std::function<void(const PictureDrawing&)> watch) { watch_ = std::move(watch); }

private:
    class ImageTarget;
    bool Current(const QWidget& widget, QPoint scrollOffset) const;
    void Record(QWidget& widget, QPoint scrollOffset);
    // Draws primitives for at most cpuSeconds of CPU time (< 0: all).
    void DrawSlice(double cpuSeconds);
    // Tells the watch, from the queue, how the drawing goes now.
    void Tell(QWidget& widget);

    Window* owner_;
    unsigned long long generation_ = 1;
    unsigned long long recorded_ = 0;  // generation of the picture kept
    QSize size_;
    QPoint offset_;
    QImage image_;
    std::unique_ptr<PictureList> list_;
    std::unique_ptr<ImageTarget> target_;
    PictureList::Place next_;
    double cpuSeconds_ = 0;  // spent on the picture being drawn
    bool told_ = false;      // whether the watch was told it is being drawn
    bool tellQueued_ = false;
    std::function<void(const PictureDrawing&)> watch_;
};

}  // namespace detail
}  // namespace platform
