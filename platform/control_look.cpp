#include "platform/control_look.h"

#include <QLabel>
#include <QLineEdit>

#include "platform/detail/window_impl.h"
#include "platform/edit.h"
#include "platform/static_control.h"

namespace platform {

void CentreTextVertically(Static& label)
{
    if (auto* l = qobject_cast<QLabel*>(label.Impl()->widget.data())) {
        l->setAlignment((l->alignment() & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter);
        l->setWordWrap(false);
    }
}

void RemoveFrame(Edit& edit)
{
    if (auto* e = qobject_cast<QLineEdit*>(edit.Impl()->widget.data()))
        e->setFrame(false);
}

}  // namespace platform
