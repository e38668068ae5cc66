#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/application_host.h"
#include "support/stop_flag_listener.h"
#include "support/test_support.h"
#include "support/whole_run_sample.h"

int main(int argc, char** argv)
{
    testsupport::RemoveTempFoldersAtExit();
    ::testing::InitGoogleTest(&argc, argv);
    testsupport::NarrowWholeRunToSample();
    // No test may write into the user's own documents or application data.
    const std::string home = testsupport::MakeTempFolder("home");
    setenv("ZELVOX_DOCUMENTS_DIR", (home + "Documents").c_str(), 0);
    setenv("ZELVOX_APPDATA_DIR", (home + "AppData").c_str(), 0);
    platform::EnsureApplication(argc, argv, true);
    // After the printer, so that its end of a test sees what this one adds.
    ::testing::UnitTest::GetInstance()->listeners().Append(new testsupport::StopFlagListener);
    return RUN_ALL_TESTS();
}
