#pragma once
// The program-wide stop state between tests: a Stop pressed in one test must
// not end the computations of the next. Every test starts with the state
// clear, and a test that leaves a stop asked for fails (the state is
// cleared for the next one all the same).

#include <gtest/gtest.h>

namespace testsupport {

class StopFlagListener : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo& test) override;
    void OnTestEnd(const ::testing::TestInfo& test) override;
};

// For a test that pressed Stop: the press reached the program-wide flag,
// which stays set until the next computation starts; the test clears it.
void ExpectStopPressedAndClear();

}  // namespace testsupport
