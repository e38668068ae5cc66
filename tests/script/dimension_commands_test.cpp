// The script's correlation-dimension commands typed into the script editor
// of the running program: the D2 dialog's automatic mode per column, D2 in
// moving windows, and the full calculation with its settings table.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "dimension/dimension_wrappers.h"
#include "numeric/TOutput.h"
#include "script_run_fixture.h"

namespace shelltest {
namespace {

// Iterates the Henon map with the usual 1.4 and 0.3 and drops the first 100 points, so that the
// series starts close to the attractor. The result is the same on every call, and a shorter series
// is the beginning of a longer one.
Series Henon(int n)
{
    Series x;
    double a = 0.1, b = 0.1;
    for (int i = 0; i < n + 100; ++i) {
        const double next = 1 - 1.4 * a * a + b;
        // This must read the old a, so it comes before a is replaced. The first step gives next =
        // 1 - 0.014 + 0.1 = 1.086 and b = 0.03.
        b = 0.3 * a;
        a = next;
        if (i >= 100)
            x.push_back(a);
    }
    return x;
}

// A row of a two-column report table.
std::string Row(const std::string& name, const std::string& value) { return name + "<br></td><td>" + value; }

// The report without its line ends.
std::string Flat(const std::string& html)
{
    // Line breaks inside a table row would keep the text built by Row from being found.
    std::string flat;
    for (char c : html)
        if (c != '\r' && c != '\n')
            flat += c;
    return flat;
}

class DimensionCommandsTest : public ScriptRunTest {};

TEST_F(DimensionCommandsTest, AutomaticModeRunsForEveryColumnAndOnlyOnAnExactKeyword)
{
    FillSheet({Henon(300), Henon(250)});
    const std::string text = RunScript(
        "D2/KQ7\r\nALL\r\n2\r\n3\r\n1\r\n1\r\n0\r\n20\r\n-1\r\n-1\r\n1\r\n0\r\nD2/KQ7 \r\n");
    // One heading appears for each of the two columns. The second command, with a blank after its
    // name, adds none.
    EXPECT_NE(text.find(kStart + "\r\nD2/KQ7\r\n\r\nD2/KQ7\r\n" + kEnd), std::string::npos) << text;
    const std::string& html = main->Report()->Text();
    std::size_t count = 0;
    for (std::size_t at = html.find("v1"); at != std::string::npos; at = html.find("v1", at + 1))
        ++count;
    EXPECT_GT(count, 0u);
    EXPECT_NE(html.find("v2"), std::string::npos);
}

TEST_F(DimensionCommandsTest, AMethodLineOutOfRangeIsRefusedWithTheLinesOwnNumber)
{
    FillSheet({Henon(300)});
    // The values cover numbers far beyond an int, a fraction and the first whole number above the
    // range; each must come back in the message just as it was typed.
    for (const std::string method : {"1e308", "-1e308", "0.5", "4"}) {
        const std::string text =
            RunScript("D2/KQ7\r\n1\r\n2\r\n3\r\n1\r\n1\r\n0\r\n20\r\n-1\r\n-1\r\n" + method + "\r\n0\r\n");
        EXPECT_EQ(text, kStart + "Line 11: D2/KQ7: " + method + " is out of range (1..3)\r\n" + kEnd);
    }
}

TEST_F(DimensionCommandsTest, MovingWindowColumnEqualsTheKernelAndShortColumnsAddNothing)
{
    FillSheet({Henon(80), Henon(30)});
    RunScript("D2MovingWindow\r\n1\r\n2\r\n3\r\n60\r\n1\r\nD2MovingWindow\r\n2\r\n2\r\n3\r\n60\r\n1\r\n");
    // Two input columns and one result: the second run, with 30 values for a window of 60, added
    // no column.
    ASSERT_EQ(Store().GetNumColumns(), 3);
    EXPECT_EQ(Name(3), "D2_1");
    Series want;
    D2MovingWindow(Henon(80), want, 2, 3, 60, 1);
    EXPECT_EQ(Column(3), want);
    // Windows of 60 moving by 1 over 80 values: 80 - 60 + 1 = 21.
    EXPECT_EQ(want.size(), 21u);
}

TEST_F(DimensionCommandsTest, CorrelationIntegralSettingsTableAndRefusedSettings)
{
    FillSheet({Henon(400)});
    std::string text = RunScript("CorrelationIntegral\r\n1\r\n25\r\n4\r\n2\r\n3\r\n0\r\n");
    std::string html = Flat(main->Report()->Text());
    EXPECT_NE(html.find(Row("Tau", "1")), std::string::npos) << html.substr(0, 3000);
    EXPECT_NE(html.find(Row("Theiler-Window", "4")), std::string::npos);
    text = RunScript("CorrelationIntegral\r\n1\r\n-1\r\n4\r\n2\r\n3\r\n0\r\n");
    html = Flat(main->Report()->Text());
    // The report still holds the first run's table, so the search goes backwards to reach the
    // newest Tau row.
    const std::size_t tau = html.rfind(Row("Tau", ""));
    ASSERT_NE(tau, std::string::npos);
    // The number starts right after the row's opening text, and stoi stops at the markup that
    // follows it.
    const int delay = std::stoi(html.substr(tau + Row("Tau", "").size()));
    EXPECT_GE(delay, 1);
    // The Theiler window is expected to be three times the delay found, so a delay of 2 would need
    // 6. Searching from the Tau row keeps the first table out.
    EXPECT_NE(html.find(Row("Theiler-Window", std::to_string(3 * delay)), tau), std::string::npos);
    text = RunScript("CorrelationIntegral\r\n1\r\n1\r\n-1\r\n3\r\n2\r\n0\r\n");
    // Both bad lines are reported from one run, so checking goes on after the first refusal.
    EXPECT_NE(text.find("Line 4: CorrelationIntegral: -1 is out of range"), std::string::npos) << text;
    EXPECT_NE(text.find("Line 6: CorrelationIntegral: 2 is out of range"), std::string::npos) << text;
}

}  // namespace
}  // namespace shelltest
