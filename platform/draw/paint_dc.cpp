/*
 * Lets a DC draw on a painter owned by someone else, borrowing it between construction and
 * destruction.
 */
#include "platform/draw/paint_dc.h"

#include "platform/draw/painter_target.h"

namespace platform {

namespace {

class WindowPainterTarget : public PainterTarget {
public:
    explicit WindowPainterTarget(QPainter& painter) : painter_(painter)
    {
        // Paired with the restore in the destructor; saves made in between must be balanced.
        painter_.save();
        PreparePainter(painter_);
    }
    ~WindowPainterTarget() override { painter_.restore(); }

protected:
    QPainter& Painter() override { return painter_; }

private:
    QPainter& painter_;
};

}  // namespace

PaintDC::PaintDC(QPainter& painter) : DC(std::make_unique<WindowPainterTarget>(painter)) {}

PaintDC::~PaintDC() = default;

}  // namespace platform
