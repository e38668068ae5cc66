// A command that runs out of memory is taken back whole and says so once,
// also when the allocation that failed was made by a command that its own
// code sent (a sheet command a dialog's OK gives after storing its
// result): that one is a part of the sender. A command that arrives as an
// event while another runs (a button, a posted command) stays a command of
// its own: its failure takes back only its own work.

#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

#include "platform/command_failure.h"
#include "platform/messages.h"
#include "platform/test_harness.h"
#include "platform/window.h"

namespace {

namespace harness = platform::harness;

// One number as the data commands change; the way back restores it as a
// mark found it.
class NumberKeeper : public platform::CommandKeeper {
public:
    long Open() noexcept override
    {
        marks_[depth_] = value;
        return depth_++;
    }
    void Close(long mark) noexcept override { depth_ = static_cast<int>(mark); }
    void Restore(long mark) noexcept override
    {
        depth_ = static_cast<int>(mark);
        value = marks_[mark];
    }
    int value = 0;

private:
    int depth_ = 0;
    int marks_[8] = {};
};

constexpr int kSender = 601, kSent = 602;

TEST(CommandWithinACommand, MemoryRunningOutInASentCommandTakesBackTheCommandThatSentIt)
{
    struct Case {
        const char* how;
        bool asAnEvent;     // posted and pumped in place of sent
        int valueAfter;     // the sender's 1 kept, or taken back to 0
    };
    const Case cases[] = {
        {"sent by the sender's own code", false, 0},
        {"posted, and taken from the queue as the sender pumps", true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        NumberKeeper keeper;
        platform::SetCommandKeeper(&keeper);
        platform::Window window(nullptr, "commands");
        ASSERT_TRUE(window.Create());
        bool sentRan = false, senderEnded = false;
        window.Responses().Command(kSender, [&] {
            keeper.value = 1;
            if (c.asAnEvent) {
                window.PostCommand(kSent, 0);
                harness::ProcessEvents();
            } else {
                window.SendCommand(kSent, 0);
            }
            senderEnded = true;
        });
        window.Responses().Command(kSent, [&] {
            sentRan = true;
            throw std::bad_alloc();
        });
        harness::ScriptedAsker asker;
        window.SendCommand(kSender, 0);
        harness::ProcessEvents();
        platform::SetCommandKeeper(nullptr);
        EXPECT_TRUE(sentRan);
        EXPECT_EQ(keeper.value, c.valueAfter);
        // The sender goes on only where the failure was not its own.
        EXPECT_EQ(senderEnded, c.asAnEvent);
        int said = 0;
        for (const platform::Question& q : asker.Asked())
            said += q.text == platform::kOutOfMemoryText ? 1 : 0;
        EXPECT_EQ(said, 1);
        EXPECT_EQ(asker.Asked().size(), 1u);
    }
}

}  // namespace
