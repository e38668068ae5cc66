#include "platform/busy_guard.h"

#include <QTimer>

#include "platform/detail/app_state.h"
#include "platform/detail/window_impl.h"

namespace platform {

BusyGuard::BusyGuard()
{
    if (detail::State().busyDepth++ == 0)
        detail::HoldRefusedButtonsEverywhere();
}

BusyGuard::~BusyGuard()
{
    detail::AppState& s = detail::State();
    if (--s.busyDepth > 0)
        return;
    detail::ReleaseRefusedButtons();
    if (s.whenIdle.empty())
        return;
    // The waiting closes run from the loop, after the computation's handler returned.
    auto waiting = std::move(s.whenIdle);
    s.whenIdle.clear();
    for (auto& fn : waiting)
        QTimer::singleShot(0, std::move(fn));
}

bool BusyGuard::Active() { return detail::State().busyDepth > 0; }

void BusyGuard::WhenIdle(std::function<void()> fn)
{
    if (!Active())
        fn();
    else
        detail::State().whenIdle.push_back(std::move(fn));
}

}  // namespace platform
