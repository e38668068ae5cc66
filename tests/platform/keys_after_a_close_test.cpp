// Which keys go nowhere after a window typed at closed during its run: those
// typed before the window system says it is gone or within the half second
// after, judged by the window system's own stamps on a clock apart from the
// program's; a key without a stamp by when it is delivered.

#include "platform/detail/keys_after_a_close.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace {

using platform::detail::KeysAfterAClose;

// The window system's clock stands this far from the program's, so that
// its stamps wrap around the 32-bit range within the cases.
constexpr std::uint32_t kApart = 0xfffff000u;
std::uint32_t Stamp(std::uint32_t tick) { return tick + kApart; }

constexpr std::uint32_t kClosedAt = 1000;
constexpr std::uint32_t kHalfSecond = 500;

enum class Notice { kGone, kEnded };

struct Case {
    std::string what;
    bool noticeComes;                                      // the platform tells when the window is gone
    std::vector<std::pair<Notice, std::uint32_t>> notices;  // what it tells, heard at
    std::optional<std::uint32_t> typedAt;                  // none: the key has no stamp
    std::uint32_t deliveredAt;
    bool dropped;
};

// The program heard events stamped before the run: one delivered 40 ms
// late, one 2 ms late.
KeysAfterAClose AfterAClose(const Case& c)
{
    KeysAfterAClose keys;
    keys.HeardStamp(Stamp(100), 140);
    keys.HeardStamp(Stamp(200), 202);
    keys.Closed(kClosedAt, kHalfSecond, c.noticeComes);
    for (const auto& [notice, at] : c.notices) {
        if (notice == Notice::kGone)
            keys.Gone(at);
        else
            keys.Ended(at);
    }
    return keys;
}

TEST(KeysAfterAClose, KeysTypedBeforeTheWindowSystemsNoticeOrWithinHalfASecondAfterItGoNowhere)
{
    // The window system says at 1300 that the window closed at 1000 is gone,
    // as on a loaded machine.
    const std::vector<std::pair<Notice, std::uint32_t>> late = {{Notice::kGone, 1300}};
    const std::vector<Case> cases = {
        {"typed while still on the screen, delivered before the notice", true, {}, 1250, 1290, true},
        {"typed at the window, delivered long after the close, no notice yet", true, {}, 1250, 2900, true},
        {"no notice within the limit: the user's", true, {}, 4050, 4060, false},
        {"typed 50 ms after the notice", true, late, 1350, 1360, true},
        {"typed 400 ms after the notice, past the close's half second", true, late, 1700, 1710, true},
        {"typed 480 ms after the notice, delivered 320 ms later", true, late, 1780, 2100, true},
        {"typed 520 ms after the notice", true, late, 1820, 1825, false},
        {"typed 900 ms after the notice", true, late, 2200, 2201, false},
        {"typed within, delivered past the limit: the clocks disagree", true, late, 1400, 1300 + 3000, false},
        {"no stamp, delivered 490 ms after the notice", true, late, std::nullopt, 1790, true},
        {"no stamp, delivered 510 ms after the notice", true, late, std::nullopt, 1810, false},
        {"a window manager's frame goes 200 ms after the window", true,
         {{Notice::kGone, 1300}, {Notice::kGone, 1500}}, 1950, 1960, true},
        {"the window's end after its notice moves nothing", true,
         {{Notice::kGone, 1300}, {Notice::kEnded, 1600}}, 1850, 1860, false},
        {"the window's end without a notice is the moment", true, {{Notice::kEnded, 1600}}, 2050, 2060, true},
        {"a platform with no notice counts from the close", false, {}, 1450, 1460, true},
        {"a platform with no notice counts from the close, past it", false, {}, 1550, 1560, false},
    };
    for (const Case& c : cases) {
        KeysAfterAClose keys = AfterAClose(c);
        const std::optional<std::uint32_t> stamp = c.typedAt ? std::optional(Stamp(*c.typedAt)) : std::nullopt;
        EXPECT_EQ(keys.Drops(stamp, c.deliveredAt), c.dropped) << c.what;
    }
}

// Before a close no key is dropped, and the keys teach the clocks' distance:
// a key delivered late after the close is judged by when it was typed. Once
// the watch has run out, a key with a stamp from within the half second is
// the user's again.
TEST(KeysAfterAClose, KeysBeforeACloseGoThroughAndTeachTheClock)
{
    KeysAfterAClose keys;
    EXPECT_FALSE(keys.Drops(Stamp(900), 901));
    keys.Closed(kClosedAt, kHalfSecond, true);
    keys.Gone(1100);
    EXPECT_EQ(keys.GoneAt(), std::optional<std::uint32_t>(1100));
    EXPECT_TRUE(keys.Drops(Stamp(1550), 1900)) << "typed 450 ms after the notice, delivered 800 ms after it";
    EXPECT_FALSE(keys.Drops(Stamp(1150), 1100 + KeysAfterAClose::kJudgedForMs));
    EXPECT_FALSE(keys.Watching());
}

// The clocks' distance is the shortest delivery heard. It holds for a
// period after it was last learnt; two periods without a stamped event
// forget it, and a key is then judged by when it came (its own delivery
// being all that is known).
TEST(KeysAfterAClose, TheClocksDistanceIsTheShortestDeliveryAndIsForgottenWhenOld)
{
    constexpr std::uint32_t kPeriod = KeysAfterAClose::kClockPeriodMs;
    for (const auto& [learntBefore, judgedByStamp] :
         std::vector<std::pair<std::uint32_t, bool>>{{1000, true}, {kPeriod + 1000, true}, {2 * kPeriod + 1000, false}}) {
        const std::uint32_t closedAt = 10 * kPeriod;
        KeysAfterAClose keys;
        keys.HeardStamp(Stamp(closedAt - learntBefore), closedAt - learntBefore + 300);
        keys.HeardStamp(Stamp(closedAt - learntBefore + 10), closedAt - learntBefore + 11);
        keys.Closed(closedAt, kHalfSecond, true);
        keys.Gone(closedAt);
        // Typed 450 ms after the notice, delivered 650 ms after it.
        EXPECT_EQ(keys.Drops(Stamp(closedAt + 450), closedAt + 650), judgedByStamp)
            << "clock learnt " << learntBefore << " ms before the close";
    }
}

}  // namespace
