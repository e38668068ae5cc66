#include <gtest/gtest.h>

#include "platform/application_host.h"

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    platform::EnsureApplication(argc, argv, true);
    return RUN_ALL_TESTS();
}
