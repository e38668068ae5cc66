// Command 11388: the BDS table of every marked column.

#include "builtin_fixture.h"

namespace {

using BdsCommandTest = BuiltinTest;

TEST_F(BdsCommandTest, WritesOneTableForEachMarkedColumn)
{
    Series a, b;
    for (int i = 0; i < 60; ++i) {
        a.push_back(std::sin(i * 0.7) + (i % 7) * 0.1);
        // The product is reduced modulo 11 before the shift, so values repeat every 11 rows and
        // stay within -5 to 5.
        b.push_back((i * 37 % 11) - 5.0);
    }
    Put(1, "a", a);
    Put(2, "b", b);
    // Filled but left unmarked: a command that took every filled column would write a third table.
    Put(3, "c", a);
    Mark({1, 2});
    ASSERT_TRUE(commands->Run(11388));
    const std::string& html = report.Text();
    std::size_t tables = 0;
    for (std::size_t at = html.find("<h1>BDS-Test</h1>"); at != std::string::npos; at = html.find("<h1>BDS-Test</h1>", at + 1))
        ++tables;
    EXPECT_EQ(tables, 2u);
    const Rows rows = TableRows();
    ASSERT_EQ(rows.size(), 30u);  // header and 14 dimensions per column
    EXPECT_EQ(rows[0][0], "Dim");
    // Index 0 is the header, so the first table's 14 dimension rows end here and index 15 starts
    // the second table.
    EXPECT_EQ(rows[14][0], "15");
    EXPECT_EQ(rows[15][0], "Dim");
}

}  // namespace
