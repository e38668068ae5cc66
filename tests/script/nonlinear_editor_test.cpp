// A script of the nonlinear commands typed into the script editor of the
// running program and run with its run button: the whole run text file,
// byte for byte.

#include <gtest/gtest.h>

#include <string>

#include "script_run_fixture.h"

namespace shelltest {
namespace {

TEST_F(ScriptRunTest, NonlinearCommandsFromTheEditor)
{
    const auto ref = ReadReference("nonlinear_reference.txt");
    FillSheet({ReferenceSeries(ref.at("sines")), Series{3, 1, 2, 2, 5, 4, 1, 3, 2, 5, 4, 3, 2, 1, 5}});
    const std::string text = RunScript(
        "FFT\r\n1\r\n"
        "Recurrence-Plot Kennwerte\r\n2\r\n1\r\n-1\r\n1\r\n1\r\n3\r\n0.05\r\n"
        "MutualInformation\r\n2\r\n80\r\n0\r\n"
        "BildePermutNummer\r\n2\r\n2\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n"
        "Verteilung-D\r\n2\r\n1\r\n-1\r\n");
    std::string expected = kStart + "FFT, die fünf bedeutendsten Periodenlängen\r\n";
    for (const char* t : {"32.000", "16.000", "64.000", "12.800", "8.000"})
        expected += std::string("T = ") + t + "\r\n";
    expected += "\r\nRecurrence-Plot Kennwerte\r\n";
    for (const char* m : {"RR", "DET", "LAM", "RATIO", "L", "L(max)", "TT", "V(max)", "ENTR"})
        expected += std::string(m) + " = not computable\r\n";
    expected += "\r\n\r\nBest tau = 1\r\nBildePermutNummer\r\n"
                "Line 28: Verteilung-D: 1 is out of range (2..1000000000)\r\n";
    EXPECT_EQ(text, expected + kEnd);
    // Column 2 twice is a tie in every row: both values rank 0.
    Series p = Column(5);
    ASSERT_EQ(p.size(), 15u);
    for (double v : p)
        EXPECT_EQ(v, 10000000000.0);
}

}  // namespace
}  // namespace shelltest
