/*
 * Keeps tests apart by clearing the stop state around them and failing one that left it set.
 */
#include "support/stop_flag_listener.h"

#include "numeric/message_pump.h"

namespace testsupport {

void StopFlagListener::OnTestStart(const ::testing::TestInfo&) { platform::ClearStopRequests(); }

void StopFlagListener::OnTestEnd(const ::testing::TestInfo& test)
{
    if (!StopRequested())
        return;
    platform::ClearStopRequests();
    ADD_FAILURE() << test.test_suite_name() << '.' << test.name() << " leaves the stop flag set";
}

void ExpectStopPressedAndClear()
{
    // EXPECT_TRUE does not return on failure, so the state is cleared either way.
    EXPECT_TRUE(StopRequested()) << "no Stop reached the program-wide flag";
    platform::ClearStopRequests();
}

}  // namespace testsupport
