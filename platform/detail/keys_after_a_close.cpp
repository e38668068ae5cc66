#include "platform/detail/keys_after_a_close.h"

namespace platform::detail {

namespace {

// a before b on a wrapping clock.
bool Before(std::uint32_t a, std::uint32_t b) { return static_cast<std::int32_t>(a - b) < 0; }

}  // namespace

void KeysAfterAClose::HeardStamp(std::uint32_t stamp, std::uint32_t now)
{
    if (now - periodStart_ >= kClockPeriodMs) {
        previousDistance_ = now - periodStart_ < 2 * kClockPeriodMs ? distance_ : std::nullopt;
        distance_.reset();
        periodStart_ = now;
    }
    // The event was stamped before it arrived: the shortest distance seen is
    // the nearest to the clocks' own.
    const std::uint32_t distance = now - stamp;
    if (!distance_ || Before(distance, *distance_))
        distance_ = distance;
}

std::optional<std::uint32_t> KeysAfterAClose::ClockDistance() const
{
    if (distance_ && previousDistance_)
        return Before(*previousDistance_, *distance_) ? previousDistance_ : distance_;
    return distance_ ? distance_ : previousDistance_;
}

void KeysAfterAClose::Closed(std::uint32_t now, std::uint32_t window, bool awaitNotice)
{
    watching_ = true;
    awaiting_ = awaitNotice;
    closedAt_ = now;
    goneAt_ = now;
    window_ = window;
}

void KeysAfterAClose::Gone(std::uint32_t now)
{
    if (!watching_)
        return;
    if (awaiting_ || Before(goneAt_, now))
        goneAt_ = now;
    awaiting_ = false;
}

void KeysAfterAClose::Ended(std::uint32_t now)
{
    if (awaiting_)
        Gone(now);
}

void KeysAfterAClose::Forget()
{
    watching_ = false;
    awaiting_ = false;
}

std::optional<std::uint32_t> KeysAfterAClose::GoneAt() const
{
    if (!watching_ || awaiting_)
        return std::nullopt;
    return goneAt_;
}

bool KeysAfterAClose::Drops(std::optional<std::uint32_t> stamp, std::uint32_t now)
{
    if (stamp)
        HeardStamp(*stamp, now);  // its delivery bounds the distance too
    if (!watching_)
        return false;
    if (awaiting_) {
        // Still on the screen as far as the window system has told.
        if (now - closedAt_ < kJudgedForMs)
            return true;
        awaiting_ = false;  // no notice came: counted from the close
    }
    if (now - goneAt_ >= kJudgedForMs) {
        watching_ = false;
        return false;
    }
    const std::optional<std::uint32_t> distance = ClockDistance();
    const std::uint32_t typedAt = stamp && distance ? *stamp + *distance : now;
    return static_cast<std::int32_t>(typedAt - goneAt_) < static_cast<std::int32_t>(window_);
}

}  // namespace platform::detail
