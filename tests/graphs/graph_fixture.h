/*
 * Builds the window side of a graph test afresh before each one and takes it down after it, so
 * that tests share neither windows nor recorded questions. Setup goes from the resources to the
 * owner and the asker and ends with the workspace, which is built on the owner. Questions asked
 * during a test collect in the asker, from which Warnings() picks the message boxes.
 */
#pragma once
// A top-level owner window for the graph frames, a workspace on it, and a
// scripted asker that records the warning boxes.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <unistd.h>

#include "graphs/Grafik.h"
#include "graphs/Grafik2.h"
#include "graphs/series_frame.h"
#include "numeric/TDataVerwaltenNew.h"
#include "platform/frame.h"
#include "platform/messages.h"
#include "platform/test_harness.h"
#include "platform/window.h"
#include "resources/register_all.h"

class GraphTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        resources::RegisterAll();
        owner = std::make_unique<platform::Window>(nullptr, "Owner");
        owner->MoveWindow(0, 0, 300, 200);
        ASSERT_TRUE(owner->Create());
        asker = std::make_unique<platform::harness::ScriptedAsker>();
        workspace = std::make_unique<TDataVerwaltenNew>(owner.get(), nullptr);
    }

    void TearDown() override
    {
        // The workspace was given a raw pointer to the owner, so it goes first. The asker goes
        // last, so that a question raised while events are processed still finds it.
        workspace.reset();
        owner.reset();
        platform::harness::ProcessEvents();
        asker.reset();
    }

    std::vector<std::string> Warnings() const
    {
        std::vector<std::string> texts;
        for (const auto& q : asker->Asked())
            if (q.kind == platform::Question::Kind::MessageBox) {
                EXPECT_EQ(q.caption, "Warning");
                EXPECT_EQ(q.flags, unsigned(platform::MB_OK | platform::MB_ICONWARNING));
                texts.push_back(q.text);
            }
        return texts;
    }

    static std::string FrameTitle() { return "Time Series-[" + std::to_string(getpid()) + "]"; }

    std::unique_ptr<platform::Window> owner;
    std::unique_ptr<platform::harness::ScriptedAsker> asker;
    std::unique_ptr<TDataVerwaltenNew> workspace;
};
