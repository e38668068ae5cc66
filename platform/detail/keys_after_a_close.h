#pragma once
// Which keys from the window system go nowhere after a window that was
// typed at closed during its run (internal; no Qt). A key typed while the
// window is still on the screen, or within a short time after the window
// system says it is gone, was meant for it: once it has gone, the key would
// reach the window that has the keyboard next.
//
// Both ends of that comparison are the window system's: the half time
// counts from its notice that the window is gone (not from the program's
// close, which a loaded machine carries out on the screen later), and a key
// is judged by its own stamp, the moment it was typed (not by when the
// program comes to take it). A notice carries no stamp and the window
// system's clock is not the program's: the distance between them is learnt
// from stamped events as the program hears them, the shortest delivery
// being the nearest to no delay. A key without a stamp is judged by when it
// is delivered.
//
// All times are milliseconds on 32-bit clocks that wrap around.

#include <cstdint>
#include <optional>

namespace platform::detail {

class KeysAfterAClose {
public:
    // A key delivered this long after the close or the notice is the user's,
    // whatever its stamp: no notice is that late, no key is held that long
    // (a stamp so far back would say the clocks went apart).
    static constexpr std::uint32_t kJudgedForMs = 3000;
    // The distance between the clocks is learnt anew over periods this
    // long, so that a clock that runs a little apart is followed.
    static constexpr std::uint32_t kClockPeriodMs = 10 * 60 * 1000;

    // A stamped event from the window system reached the program at now.
    void HeardStamp(std::uint32_t stamp, std::uint32_t now);

    // The program closed a shown window at now: keys typed until window ms
    // after it is gone go nowhere. With awaitNotice the window system will
    // say when it is gone; without, it is gone now.
    void Closed(std::uint32_t now, std::uint32_t window, bool awaitNotice);
    // The window system said the window is gone; the notice reached the
    // program at now. Later notices (a window manager's frame going after
    // the window) move the moment on.
    void Gone(std::uint32_t now);
    // The window's native side ended at now: gone then, unless a notice
    // said so before (its end comes when the program gets to it).
    void Ended(std::uint32_t now);
    // No window is watched any more (what was learnt of the clocks stays).
    void Forget();

    // Whether a key from the window system, delivered at now with the stamp
    // it was typed at (none: the platform gives none), goes nowhere.
    bool Drops(std::optional<std::uint32_t> stamp, std::uint32_t now);

    // The moment the window went, in the program's clock (none: no window
    // closed, or its notice has not come yet).
    std::optional<std::uint32_t> GoneAt() const;
    bool Watching() const { return watching_; }

private:
    // Program's clock minus the window system's, as far as learnt.
    std::optional<std::uint32_t> ClockDistance() const;

    bool watching_ = false;
    bool awaiting_ = false;
    std::uint32_t closedAt_ = 0;
    std::uint32_t goneAt_ = 0;
    std::uint32_t window_ = 0;

    std::uint32_t periodStart_ = 0;
    std::optional<std::uint32_t> distance_;          // this period's shortest
    std::optional<std::uint32_t> previousDistance_;  // the period before's
};

}  // namespace platform::detail
