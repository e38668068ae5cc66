#include "platform/detail/kept_picture.h"
#include "platform/detail/memory_reserve.h"

#include <QPainter>
#include <QPalette>
#include <QTimer>
#include <QWidget>
#include <ctime>

#include "platform/detail/window_impl.h"
#include "platform/draw/painter_target.h"
#include "platform/draw/picture_list.h"
#include "platform/window.h"

namespace platform::detail {

namespace {

// A slice of the drawing: short enough that the windows stay served on a
// busy machine.
constexpr double kSliceCpuSeconds = 0.03;

double ThreadCpuNow()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// Records the primitives of one paint.
class ListDC : public DC {
public:
    explicit ListDC(std::unique_ptr<PictureList> list) : DC(std::move(list)) {}
    PictureList& List() { return static_cast<PictureList&>(Target()); }
};

}  // namespace

// Draws onto the kept image as the window's paint draws onto the screen:
// the same painter calls, except that solid one-pixel lines, fills and
// pixels (the same pixels either way) are written into the image's memory
// where no scroll offset moves the drawing.
class KeptPicture::ImageTarget : public PainterTarget {
public:
    ImageTarget(QImage& image, QPoint offset) : image_(image), direct_(offset.isNull())
    {
        painter_.begin(&image_);
        painter_.translate(-offset);
        PreparePainter(painter_);
    }
    ~ImageTarget() override { painter_.end(); }

protected:
    QPainter& Painter() override { return painter_; }
    QImage* DirectImage() override { return direct_ ? &image_ : nullptr; }
    bool BatchesWideLines() const override { return false; }

private:
    QImage& image_;
    bool direct_;
    QPainter painter_;
};

KeptPicture::KeptPicture(Window* owner) : owner_(owner) {}

KeptPicture::~KeptPicture() = default;

bool KeptPicture::Current(const QWidget& widget, QPoint scrollOffset) const
{
    return recorded_ == generation_ && size_ == widget.size() && offset_ == scrollOffset;
}

bool KeptPicture::Complete(const QWidget& widget, QPoint scrollOffset) const
{
    return Current(widget, scrollOffset) && !list_;
}

void KeptPicture::Record(QWidget& widget, QPoint scrollOffset)
{
    const double start = ThreadCpuNow();
    target_.reset();
    list_.reset();
    next_ = {};
    recorded_ = generation_;
    size_ = widget.size();
    offset_ = scrollOffset;
    image_ = QImage(size_.expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    // What a grab puts under the drawing: the window's background.
    image_.fill(widget.palette().brush(widget.backgroundRole()).color());
    const WindowImpl* impl = owner_->Impl();
    if (impl->background)
        image_.fill(ToQColor(*impl->background));
    target_ = std::make_unique<ImageTarget>(image_, offset_);
    ListDC dc(std::make_unique<PictureList>());
    dc.List().SpillTo(*target_);
    const Rect area{offset_.x(), offset_.y(), offset_.x() + size_.width(), offset_.y() + size_.height()};
    PaintGuarded(owner_, [&] { owner_->Paint(dc, true, area); });
    list_ = std::make_unique<PictureList>(std::move(dc.List()));
    cpuSeconds_ = ThreadCpuNow() - start;
}

void KeptPicture::DrawSlice(double cpuSeconds)
{
    if (!list_)
        return;
    const double start = ThreadCpuNow();
    next_ = list_->Draw(*target_, next_, [&] { return cpuSeconds >= 0 && ThreadCpuNow() - start > cpuSeconds; });
    cpuSeconds_ += ThreadCpuNow() - start;
    if (!list_->AtEnd(next_))
        return;
    target_.reset();
    list_.reset();
}

void KeptPicture::Stop()
{
    target_.reset();
    list_.reset();
}

void KeptPicture::Tell(QWidget& widget)
{
    if (!watch_ || tellQueued_ || (!list_ && !told_))
        return;
    // The watch may open or close windows and serve the queue: not inside
    // the paint. It hears how the drawing stands when the queue comes to it.
    tellQueued_ = true;
    Window* owner = owner_;
    QTimer::singleShot(0, &widget, [owner] {
        if (!IsLive(owner) || !owner->Impl()->keptPicture)
            return;
        KeptPicture& kept = *owner->Impl()->keptPicture;
        kept.tellQueued_ = false;
        if (!kept.watch_ || (!kept.list_ && !kept.told_))
            return;
        kept.told_ = kept.list_ != nullptr;
        const PictureDrawing now{kept.cpuSeconds_, kept.list_ ? kept.list_->Progress(kept.next_) : 1.0,
                                 kept.list_ != nullptr};
        const std::function<void(const PictureDrawing&)> watch = kept.watch_;
        watch(now);
    });
}

bool KeptPicture::PaintExposed(QWidget& widget, QPainter& painter, const QRect& exposed, QPoint scrollOffset)
{
    if (!Current(widget, scrollOffset))
        Record(widget, scrollOffset);
    DrawSlice(kSliceCpuSeconds);
    painter.drawImage(exposed.topLeft(), image_, exposed);
    Tell(widget);
    return list_ != nullptr;
}

void KeptPicture::Finish(QWidget& widget, QPoint scrollOffset)
{
    if (!Current(widget, scrollOffset))
        Record(widget, scrollOffset);
    DrawSlice(-1);
    Tell(widget);
}

}  // namespace platform::detail
