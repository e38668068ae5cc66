#pragma once
// The pieces of a drawing between two services of the event queue: a
// hidden window's 10 ms timer fires only when the queue is served, and the
// interface thread's CPU time between two of its fires is a piece (work a
// paint hands to worker threads meanwhile is not in it: the program's
// graph pieces test counts that too).

#include <algorithm>

#include "numeric/cpu_time.h"
#include "platform/kept_picture.h"
#include "platform/test_harness.h"
#include "platform/window.h"

class PieceWatch {
public:
    PieceWatch()
    {
        window_.Responses().OnTimer([this](unsigned) {
            if (!watching_)
                return;
            const double now = ThreadCpuSeconds();
            longest_ = std::max(longest_, now - last_);
            last_ = now;
            ++services_;
        });
        window_.Create();
        window_.SetTimer(1, 10);
    }
    ~PieceWatch() { window_.KillTimer(1); }

    // Serves the queue until w has drawn its kept picture; its CPU time.
    double DrawToEnd(platform::Window& w)
    {
        const double before = ThreadCpuSeconds();
        last_ = before;
        watching_ = true;
        platform::harness::WaitFor([&] { return platform::PictureDrawn(w); }, 600000);
        watching_ = false;
        const double after = ThreadCpuSeconds();
        longest_ = std::max(longest_, after - last_);
        return after - before;
    }
    double LongestPiece() const { return longest_; }
    long long Services() const { return services_; }

private:
    platform::Window window_{nullptr, "piece watch"};
    bool watching_ = false;
    double last_ = 0;
    double longest_ = 0;
    long long services_ = 0;
};
