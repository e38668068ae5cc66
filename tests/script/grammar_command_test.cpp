// The script command "GrammarComplexity": its line in the run text file and
// its table in the report, on one column and on every column.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "numeric/TOutput.h"
#include "numeric/text_encoding.h"
#include "script/ScriptRun.h"
#include "script/script_keyword_table.h"
#include "sheet/column_store.h"
#include "support/test_support.h"

namespace {

// Runs the GrammarComplexity command through ScriptRun on a small sheet and checks the text file
// and the report it leaves. SetUp refills the shared column store with six alternating values in
// the first column and six equal ones in the second, and TearDown empties it so that no cells
// carry over. Run passes the script lines on and returns the run's text, which the tests search
// for result rows or refusals.
class GrammarCommandTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SheetColumnStore().Clear();
        const double alternating[] = {1, 2, 1, 2, 1, 2};
        for (int i = 0; i < 6; ++i) {
            SheetColumnStore().SetCell(i, 0, alternating[i]);
            SheetColumnStore().SetCell(i, 1, 4);
        }
    }
    void TearDown() override { SheetColumnStore().Clear(); }

    // The file's path comes from the run's id, so it can be read only after run.Run() and while
    // run is still in scope.
    std::string Run(const std::vector<std::string>& lines)
    {
        ScriptServices services;
        services.report = &report;
        ScriptRun run(ScriptCommands(), lines, services);
        run.Run();
        return Windows1252ToUtf8(testsupport::ReadFileText(TOutput::TextFilePath(run.State().runId)));
    }

    TOutput report;
};

TEST_F(GrammarCommandTest, OneColumnAndEveryColumn)
{
    // The figures belong together: 4 of 6 values is 66.666667 per cent, and 4 over the sorted 6 is
    // 0.666667.
    std::string text = Run({"GrammarComplexity", "1", "1", "-1", "-1", "0", "2", "3"});
    EXPECT_NE(text.find("blatt\t4.000000\t66.666667\t\t\t\t6.000000\t0.666667\t\r\n"),
              std::string::npos)
        << text;
    EXPECT_NE(report.Text().find("<h1>Grammar Complexity</h1>"), std::string::npos);

    text = Run({"GrammarComplexity", "ALL", "1", "-1", "-1", "0", "2", "3"});
    // Six equal values: complexity 4, sorted 4.
    EXPECT_NE(text.find("blatt\t4.000000\t66.666667\t\t\t\t4.000000\t1.000000\t\r\n"),
              std::string::npos)
        << text;
}

TEST_F(GrammarCommandTest, RefusedClassesAndSurrogates)
{
    // The first test passes -1 on this line and gets a result, so the refusals must leave that one
    // negative value alone.
    for (const char* classes : {"0", "-2"}) {
        const std::string text = Run({"GrammarComplexity", "1", "1", "-1", classes, "0", "2", "3"});
        EXPECT_NE(text.find(std::string("Line 5: GrammarComplexity: ") + classes + " is out of range"),
                  std::string::npos)
            << text;
        EXPECT_EQ(text.find("blatt\t"), std::string::npos);
    }
    const std::string text = Run({"GrammarComplexity", "1", "1", "-1", "-1", "-1", "2", "3"});
    EXPECT_NE(text.find("Line 6: GrammarComplexity: -1 is out of range"), std::string::npos) << text;
}

}  // namespace
