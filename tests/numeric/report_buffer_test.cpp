// Exact HTML of the report operations of TOutput.

#include "numeric/TOutput.h"
#include "numeric/text_functions.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

struct RowCase {
    // Becomes part of the test's name through the lambda at the end of the list, so it must be
    // unique and made of letters and digits.
    const char* name;
    int kind;
    bool decimalComma;
    const char* text;
    const char* html;
};

class ReportRowTest : public ::testing::TestWithParam<RowCase> {};

// Each case writes one row into a fresh buffer with no table open, so the expected HTML holds the
// row alone, without table tags.
TEST_P(ReportRowTest, AppendsExactHtml)
{
    const RowCase& c = GetParam();
    TOutput out;
    out.SetDecimalComma(c.decimalComma);
    out.TableRow(c.text, c.kind);
    EXPECT_EQ(out.Text(), c.html);
}

// A TAB ends a cell and CR LF ends the row. Header cells keep both characters in front of their
// <br>, while data cells drop them and have a line end after the second <td> instead: "x\t1.5\r\n"
// gives "x<br></td><td>\r\n1,5<br></td></tr>\r\n". The decimal comma reaches data rows and
// kTableHeaderDecimal, but not kTableHeader. A row without a TAB stays open, and a text of one
// character leaves only the opening tags.
INSTANTIATE_TEST_SUITE_P(
    Rows, ReportRowTest,
    ::testing::Values(
        RowCase{"HeaderKeepsSeparators", kTableHeader, true, "A\tB\r\n",
                "<tr><th style=\"text-align: left;\">A\t<br></th><th>B\r\n<br></th></tr>"},
        RowCase{"HeaderKeepsPointEvenWithComma", kTableHeader, true, "v1.5\tB\r\n",
                "<tr><th style=\"text-align: left;\">v1.5\t<br></th><th>B\r\n<br></th></tr>"},
        RowCase{"DecimalHeaderGetsComma", kTableHeaderDecimal, true, "v1.5\tB\r\n",
                "<tr><th style=\"text-align: left;\">v1,5\t<br></th><th>B\r\n<br></th></tr>"},
        RowCase{"DataWithComma", kTableData, true, "x\t1.5\r\n",
                "<tr><td style=\"text-align: left;\">x<br></td><td>\r\n1,5<br></td></tr>\r\n"},
        RowCase{"DataWithoutComma", kTableData, false, "x\t1.5\r\n",
                "<tr><td style=\"text-align: left;\">x<br></td><td>\r\n1.5<br></td></tr>\r\n"},
        RowCase{"DataWithEmptyFirstCell", kTableData, false, "\t2\r\n",
                "<tr><td style=\"text-align: left;\"><br></td><td>\r\n2<br></td></tr>\r\n"},
        RowCase{"RowWithoutTabUnchanged", kTableData, true, "0.5\r\n",
                "<tr><td style=\"text-align: left;\">0,5\r\n"},
        RowCase{"OneCharacterLeavesOpeningTag", kTableData, true, "x",
                "<tr><td style=\"text-align: left;\">"},
        RowCase{"CellsFromDataAreEscaped", kTableData, false, "a<b & c>\t\"q\"\r\n",
                "<tr><td style=\"text-align: left;\">a&lt;b &amp; c&gt;<br></td><td>\r\n&quot;q&quot;"
                "<br></td></tr>\r\n"},
        RowCase{"LoneLineEndsLeaveDataCellsAndOnlyCrLfEndsTheRow", kTableData, false, "a\rb\n\tc\n\r\r\n",
                "<tr><td style=\"text-align: left;\">ab<br></td><td>\r\nc<br></td></tr>\r\n"},
        RowCase{"HeaderKeepsLoneLineEnds", kTableHeader, false, "a\rb\n\tc\r\n",
                "<tr><th style=\"text-align: left;\">a\rb\n\t<br></th><th>c\r\n<br></th></tr>"},
        RowCase{"MarkUpAtTheEndsOfCellsIsEscaped", kTableData, false, "\"\t>\r\n",
                "<tr><td style=\"text-align: left;\">&quot;<br></td><td>\r\n&gt;<br></td></tr>\r\n"},
        RowCase{"CloseWithoutOpenTable", kTableClose, true, "", "</tbody></table>  <br>  <br>"},
        RowCase{"UnknownKindAppendsNothing", 7, true, "a\tb\r\n", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// The buffer remembers whether a table is open, and whatever cannot stand inside a table closes it
// first.
TEST(ReportBuffer, TableStateClosesBeforeStyledLinesAndHeadings)
{
    TOutput out;
    out.TableRow("", kTableOpen);
    EXPECT_TRUE(out.TableOpen());
    out.TableRow("", kTableOpen);  // a second open closes the first
    // The text of this call does not reach the report, yet the open table is still closed.
    out.AppendStyled("ignored", 6);
    EXPECT_FALSE(out.TableOpen());
    out.TableRow("", kTableOpen);
    out.Heading("D2");
    EXPECT_FALSE(out.TableOpen());
    const std::string open = "<table class=\"Rstyle\"><tbody>";
    const std::string close = "</tbody></table>  <br>  <br>";
    // The three closing tags come from the second open, the styled line and the heading. The
    // heading then ends the previous section before it opens its own box.
    EXPECT_EQ(out.Text(), open + close + open + close + open + close + kReportSectionEnd +
                              "<div class=\"box\"><h1>D2</h1><br><p>\r\n");
}

TEST(ReportBuffer, StyledLinesAndDecimalComma)
{
    TOutput out;
    out.AppendStyled("r = 0.25 in 1.5 s.", kReportSubheading);
    out.AppendStyled("r = 0.25 and p = 0.001. Done", kReportWarning);
    out.AppendStyled("1.5e-3", kReportInformation);
    out.AppendStyled("12.03.2020", kReportInformation2);
    out.AppendStyled("D2 = 2.31", kReportResult);
    // The setting acts when a line is appended: the line already written keeps 2,31 and only the
    // next one shows 2.31.
    out.SetDecimalComma(false);
    out.AppendStyled("D2 = 2.31", kReportResult);
    EXPECT_EQ(out.Text(),
              "<h2>r = 0.25 in 1.5 s.<br></h2>"
              "<div class=\"warn\">r = 0,25 and p = 0,001. Done<br></div>"
              "<div class=\"inf\">1,5e-3<br></div>"
              "<div class=\"inf\">12.03.2020<br></div>"
              "<div class=\"result\">D2 = 2,31<br></div>"
              "<div class=\"result\">D2 = 2.31<br></div>");
}

// Plain text keeps its decimal point even with the comma on. Text without a line end is continued
// by the next call, so "a" lands directly behind 1.5.
TEST(ReportBuffer, PlainTextGetsBreakAfterEachLineEnd)
{
    TOutput out;
    out.AppendText("no line end 1.5");
    out.AppendText("a\r\nb\r\n");
    out.AppendText("\n");
    EXPECT_EQ(out.Text(), "no line end 1.5a\r\n<br>b\r\n<br>\n");
    // Two CR LF pairs make three lines. The lone line feed neither starts a line nor gets a <br>,
    // so it stays inside the last one.
    EXPECT_EQ(out.GetNumLines(), 3);
    EXPECT_EQ(out.GetLine(0), "no line end 1.5a");
    EXPECT_EQ(out.GetLine(1), "<br>b");
    EXPECT_EQ(out.GetLine(2), "<br>\n");
}

TEST(ReportBuffer, LongRowsAndLinesAreWrittenWhole)
{
    std::string row;
    for (int i = 0; i < 300; ++i)
        row += "1.25\t";
    row += "9\r\n";
    TOutput out;
    out.SetDecimalComma(false);
    out.TableRow(row, kTableData);
    std::string expected = "<tr><td style=\"text-align: left;\">";
    // Each of the 300 TABs closes one cell and opens the next; the final 9 is closed by the end of
    // the row.
    for (int i = 0; i < 300; ++i)
        expected += "1.25<br></td><td>\r\n";
    expected += "9<br></td></tr>\r\n";
    EXPECT_EQ(out.Text(), expected);

    TOutput plain;
    const std::string longLine(12000, 'w');
    plain.AppendStyled(longLine, kReportResult);
    EXPECT_EQ(plain.Text(), "<div class=\"result\">" + longLine + "<br></div>");
}

TEST(ReportBuffer, WritesAtTheCaret)
{
    TOutput out;
    out.AppendText("ab");
    out.AppendText("cd\r\n");
    // The caret goes behind the <br> that follows the CR LF, so "ef" continues the second line and
    // does not start a third.
    EXPECT_EQ(SendCtrlEnd(out), 1);
    out.AppendText("ef");
    EXPECT_EQ(out.Text(), "abcd\r\n<br>ef");
    EXPECT_EQ(out.GetLine(1), "<br>ef");
}

}  // namespace

// A row whose text ends without its line end (or holds no TAB, or is too
// short to convert) is closed by the next report operation, whatever it is.
TEST(ReportBuffer, RowsLeftOpenAreClosedByWhatComesNext)
{
    const std::string table = "<table class=\"Rstyle\"><tbody>";
    const std::string tableEnd = "</tbody></table>  <br>  <br>";
    const std::string th = "<tr><th style=\"text-align: left;\">";
    const std::string td = "<tr><td style=\"text-align: left;\">";
    struct Case {
        const char* name;
        // Takes the buffer by reference, so that the loop below can set it up first and compare
        // its whole text afterwards.
        std::function<void(TOutput&)> write;
        std::string html;
    };
    // The closing tags must match the row left open: a header row gets </th></tr>, a data row
    // </td></tr> and a line end. They come before the tags that close the table, or the HTML would
    // not nest.
    const Case cases[] = {
        {"HeaderBeforeClose",
         [](TOutput& o) {
             o.TableRow("", kTableOpen);
             o.TableRow("Dim\tD2", kTableHeader);
             o.TableRow("", kTableClose);
         },
         table + th + "Dim\t<br></th><th>D2<br></th></tr>" + tableEnd},
        {"DataBeforeNextRow",
         [](TOutput& o) {
             o.TableRow("2\t1.5", kTableData);
             o.TableRow("3\t2.5\r\n", kTableData);
         },
         td + "2<br></td><td>\r\n1.5<br></td></tr>\r\n" + td + "3<br></td><td>\r\n2.5<br></td></tr>\r\n"},
        {"ShortRowBeforeHeading",
         [](TOutput& o) {
             o.TableRow("", kTableOpen);
             // The one character is dropped, so an empty cell stays open. The heading then closes
             // cell, row, table and section, in that order.
             o.TableRow("x", kTableData);
             o.Heading("LLE");
         },
         table + td + "<br></td></tr>\r\n" + tableEnd + kReportSectionEnd + "<div class=\"box\"><h1>LLE</h1><br><p>\r\n"},
        {"RowWithoutTabBeforeText",
         [](TOutput& o) {
             // This row does end in CR LF, but without a TAB that does not close it; the closing
             // tags arrive only with the next text.
             o.TableRow("0.5\r\n", kTableData);
             o.AppendText("done");
         },
         td + "0.5\r\n<br></td></tr>\r\ndone"},
        {"RowBeforeStyledLineWithoutTable",
         [](TOutput& o) {
             // No table was opened here, so only the row is closed and no table end is written.
             o.TableRow("a\tb", kTableHeader);
             o.AppendStyled("r", kReportResult);
         },
         th + "a\t<br></th><th>b<br></th></tr><div class=\"result\">r<br></div>"},
        {"ClosedRowStaysAsItIs",
         [](TOutput& o) {
             o.TableRow("a\tb\r\n", kTableHeader);
             // The CR LF has already closed the row, so closing the table must not add a second
             // </tr>.
             o.TableRow("", kTableClose);
         },
         th + "a\t<br></th><th>b\r\n<br></th></tr>" + tableEnd},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TOutput out;
        // Switched off so that the numbers in the rows keep the points that the expected HTML has.
        out.SetDecimalComma(false);
        c.write(out);
        EXPECT_EQ(out.Text(), c.html);
    }
}
