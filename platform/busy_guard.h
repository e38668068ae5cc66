#pragma once
// Marks a computation that pumps messages. While one runs, commands whose
// table entry is BusyPolicy::Refused neither run nor show enabled, and
// closing a frame or dialog waits until the computation has returned.

#include <functional>

namespace platform {

class BusyGuard {
public:
    BusyGuard();
    ~BusyGuard();
    BusyGuard(const BusyGuard&) = delete;
    BusyGuard& operator=(const BusyGuard&) = delete;

    static bool Active();
    // Runs fn now when no computation runs, otherwise once the last guard ends.
    static void WhenIdle(std::function<void()> fn);
};

}  // namespace platform
