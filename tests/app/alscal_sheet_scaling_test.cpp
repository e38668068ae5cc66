// Command 11349: the whole sheet scaled as a square matrix, the engine's
// report copied into the report and deleted.
#include <cmath>
#include <filesystem>
#include <fstream>

#include "app/main_command_table.h"
#include "numeric/TOutput.h"
#include "scaling/alscal/alscal.h"
#include "support/test_support.h"
#include "tests/app/shell_fixture.h"

namespace shelltest {
namespace {

TEST_F(ShellTest, ScaleSheetCopiesTheEngineReport)
{
    Start("-");
    const std::string folder = testsupport::MakeTempFolder("alscal-sheet");
    SetAlscalReportFolder(folder);
    // Eight planar points: column j holds the distances of point j.
    const double px[] = {0, 3, 1, 5, 2, 6, 4, 7}, py[] = {0, 1, 4, 2, 6, 5, 3, 0.5};
    for (long j = 1; j <= 8; ++j) {
        Series column;
        for (int i = 0; i < 8; ++i)
            column.push_back(std::hypot(px[i] - px[j - 1], py[i] - py[j - 1]));
        SheetColumnStore().AddColumn(column, nullptr, j);
    }
    // A report left from an earlier run is not what gets copied.
    { std::ofstream(folder + "ALSCAL.OUT") << "STALE\n"; }
    ASSERT_TRUE(frame->SendCommand(11349));
    SetAlscalReportFolder("");
    const std::string& text = main->Report()->Text();
    EXPECT_NE(text.find("test=64 nn=65"), std::string::npos);
    EXPECT_EQ(text.find("STALE"), std::string::npos);
    EXPECT_NE(text.find(" ITERATION HISTORY FOR THE 3  DIMENSIONAL SOLUTION"), std::string::npos);
    EXPECT_NE(text.find(" STRESS =  .000      RSQ = 1.000"), std::string::npos);
    EXPECT_NE(text.find("CONFIGURATION DERIVED IN  3  DIMENSIONS"), std::string::npos);
    EXPECT_NE(text.find("         8#        H#"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(folder + "ALSCAL.OUT"));
    // The command no longer waits.
    EXPECT_EQ(FindWaitingMainCommand(11349), nullptr);
}

}  // namespace
}  // namespace shelltest
