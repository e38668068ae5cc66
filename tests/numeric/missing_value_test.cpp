/*
 * Pins the edges of the missing-value band and of the message pump's 50 ms throttle, the latter
 * through the shared global gLastPumpTick.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "numeric/message_pump.h"
#include "numeric/missing_value.h"
#include "platform/event_pump.h"

TEST(MissingValue, BoundsAreInclusiveAndNaNIsNotMissing)
{
    EXPECT_TRUE(IsMissing(9999.990611));
    EXPECT_TRUE(IsMissing(9999.991611));
    EXPECT_TRUE(IsMissing(kMissingValue));
    EXPECT_FALSE(IsMissing(9999.9906));
    EXPECT_FALSE(IsMissing(9999.9917));
    EXPECT_FALSE(IsMissing(std::nan("")));
    EXPECT_EQ(StorableValue(std::numeric_limits<double>::infinity()), kMissingValue);
    EXPECT_EQ(StorableValue(std::nan("")), kMissingValue);
    EXPECT_EQ(StorableValue(2.5), 2.5);
}

TEST(MessagePump, SecondCallWithin50msReturnsAtOnce)
{
    // Backdating the global by 100 ms makes the first call due whatever ran before; the second
    // relies on that call having renewed it.
    gLastPumpTick = platform::TickCountMs() - 100u;
    EXPECT_EQ(PumpMessages(), 1);
    EXPECT_EQ(PumpMessages(), 0);
}
