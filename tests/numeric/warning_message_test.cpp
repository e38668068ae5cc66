/*
 * Provokes a warning with samples of size 2 and checks the text, caption and icon of the box
 * through a scripted answer.
 */
#include <gtest/gtest.h>

#include "numeric/distributions.h"
#include "numeric/warning_message.h"
#include "platform/messages.h"
#include "platform/test_harness.h"

// Without a collecting handler the warning reaches the user as a box.
TEST(WarningMessage, ShownAsAWarningBoxWhenNoHandlerIsInstalled)
{
    const WarningMessageHandler previous = SetWarningMessageHandler(nullptr);
    platform::harness::ScriptedAsker asker;
    asker.AnswerButton(platform::IDOK);
    EXPECT_EQ(CompareCorrelations(0.5, 2, 0.1, 2), -1);
    // Restored before the assertion, which leaves the test on failure and would otherwise keep
    // later tests without their handler.
    SetWarningMessageHandler(previous);
    ASSERT_EQ(asker.Asked().size(), 1u);
    EXPECT_EQ(asker.Asked()[0].text, "N is to small!");
    EXPECT_EQ(asker.Asked()[0].caption, "Warning");
    EXPECT_EQ(asker.Asked()[0].flags & platform::MB_ICONMASK, unsigned(platform::MB_ICONWARNING));
}
